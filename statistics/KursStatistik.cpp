/*
 * Turns the dialog's typed criteria and the chosen tree node into a Gruppenauswahl, lists the
 * courses it covers and starts the statistics. Changes to the criteria or the node lead through
 * Liste_lesen, which obtains the selection from Auswahl, runs the query and lastly sets the
 * buttons. StatistikAufruf builds the selection anew from the same boxes instead of taking it from
 * the list. G.Kurs_ID is shared with the rest of the program and decides which listed course
 * becomes current again. aktivieren must have run once before the tree and the year and lecturer
 * boxes have entries.
 */
#include "statistics/KursStatistik.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "output/Ausgabe.h"
#include "statistics/Einzelkursstatistik.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {
namespace {
namespace k = db::kurse;

// Both an entry of the boxes and the word Statistikauswahl compares the year with, so the two must
// stay the same text.
const QString Alle = QStringLiteral("alle");

// A typed date as its number; an empty box is 0, an unreadable one refused.
bool Datumszahl(const QString& text, const QString& name, int32_t& zahl, QString& fehler) {
  // Cleared before anything else: an empty box then means no bound, and a refused date leaves no
  // old number behind.
  zahl = 0;
  if (text.trimmed().isEmpty()) return true;
  QString eingabe = text.trimmed(), normal;
  if (!Datum_pruefen(eingabe, normal)) {
    fehler = QStringLiteral("Das Datum \"%1\" (%2) ist ungültig.").arg(text.trimmed(), name);
    return false;
  }
  // Converts the text normalised by Datum_pruefen, not the raw input.
  zahl = Datum_in_Zahl(normal);
  return true;
}

} // namespace

// The node id goes into exactly one of the two fields, chosen by klasse. With art_id 0 both stay
// 0, which selects every course. On refusal the result is empty and fehler holds the message; on
// success fehler is not touched.
std::optional<Gruppenauswahl> Statistikauswahl(const Statistikeingaben& e, int64_t art_id, bool klasse, QString& fehler) {
  Gruppenauswahl a;
  (klasse ? a.kursklasse : a.kursgruppe) = art_id;
  a.ort = e.ort;
  a.dozent = e.dozent;
  const QString jahr = e.jahr.trimmed();
  if (!jahr.isEmpty() && jahr.compare(Alle, Qt::CaseInsensitive) != 0) {
    QString vierstellig;
    if (!Jahr_pruefen(jahr, vierstellig)) {
      fehler = QStringLiteral("Das Jahr \"%1\" ist ungültig.").arg(jahr);
      return std::nullopt;
    }
    a.jahr = vierstellig.toInt();
    // A year ends the work here, so the date boxes are not even parsed: an unreadable date in them
    // does not block a selection by year.
    return a;
  }
  // The chain stops at the first unreadable date, so fehler names that box and the later ones are
  // not examined.
  if (!Datumszahl(e.beginn_von, QStringLiteral("Kursbeginn ab"), a.beginn_von, fehler) ||
      !Datumszahl(e.beginn_bis, QStringLiteral("Kursbeginn bis"), a.beginn_bis, fehler) ||
      !Datumszahl(e.ende_von, QStringLiteral("Kursende ab"), a.ende_von, fehler) ||
      !Datumszahl(e.ende_bis, QStringLiteral("Kursende bis"), a.ende_bis, fehler))
    return std::nullopt;
  // A range is checked only when both its bounds are set, since 0 means open. As yyyymmdd numbers
  // the dates compare in calendar order: 20240301 to 20240229 is refused, while the same day twice
  // is a valid range of one day.
  if ((a.beginn_von && a.beginn_bis && a.beginn_bis < a.beginn_von) ||
      (a.ende_von && a.ende_bis && a.ende_bis < a.ende_von)) {
    fehler = QStringLiteral("Das Ende eines Zeitraums liegt vor seinem Anfang.");
    return std::nullopt;
  }
  return a;
}

KursStatistik::KursStatistik(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("KursStatistik"));
  setWindowTitle(QStringLiteral("Kursstatistiken"));
  QStyle* stil = QApplication::style();
  bilder_ = {stil->standardIcon(QStyle::SP_DirHomeIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  // The order is the coding of the venue: Auswahl takes the index itself as ort, 0 for all, 1
  // extern, 2 intern. Reordering the entries would change the query.
  Combo2->addItems({Alle, QStringLiteral("extern"), QStringLiteral("intern")});
  Combo3 = new QComboBox(this);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  // Auswahl reads these by position: 0 and 1 bound the beginning, 2 and 3 the end.
  for (int i = 0; i < 4; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
  }
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setHeaderLabels({QStringLiteral("Kurs Nr"), QStringLiteral("Bezeichnung"), QStringLiteral("Beginn")});
  ListView1->setRootIsDecorated(false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Command1 = new QPushButton(QStringLiteral("&Einzelkursstatistik"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("&Gruppenstatistik"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command3 = new QPushButton(QStringLiteral("&Schließen"), this);
  Command3->setObjectName(QStringLiteral("Command3"));

  auto* kriterien = new QGridLayout;
  kriterien->addWidget(new QLabel(QStringLiteral("Jahr"), this), 0, 0);
  kriterien->addWidget(Combo1, 0, 1);
  kriterien->addWidget(new QLabel(QStringLiteral("Kursbeginn ab"), this), 1, 0);
  kriterien->addWidget(Text1[0], 1, 1);
  kriterien->addWidget(new QLabel(QStringLiteral("bis"), this), 1, 2);
  kriterien->addWidget(Text1[1], 1, 3);
  kriterien->addWidget(new QLabel(QStringLiteral("Kursende ab"), this), 2, 0);
  kriterien->addWidget(Text1[2], 2, 1);
  kriterien->addWidget(new QLabel(QStringLiteral("bis"), this), 2, 2);
  kriterien->addWidget(Text1[3], 2, 3);
  kriterien->addWidget(new QLabel(QStringLiteral("Ort"), this), 3, 0);
  kriterien->addWidget(Combo2, 3, 1);
  kriterien->addWidget(new QLabel(QStringLiteral("Dozent"), this), 4, 0);
  kriterien->addWidget(Combo3, 4, 1, 1, 3);
  auto* rechts = new QVBoxLayout;
  rechts->addLayout(kriterien);
  rechts->addWidget(ListView1, 1);
  rechts->addWidget(Label1);
  auto* oben = new QHBoxLayout;
  oben->addWidget(TreeView1, 2);
  oben->addLayout(rechts, 3);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch();
  knoepfe->addWidget(Command1);
  knoepfe->addWidget(Command2);
  knoepfe->addWidget(Command3);
  auto* gesamt = new QVBoxLayout(this);
  gesamt->addLayout(oben, 1);
  gesamt->addLayout(knoepfe);
  resize(820, 520);

  // One handler for all criteria. Reading queries the database and can throw, and an exception
  // must not leave a Qt slot, so the call runs inside Fehler_melden.
  const auto neu_lesen = [this] { Fehler_melden([this] { Liste_lesen(); }); };
  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, neu_lesen);
  // activated is emitted for a choice by the user only, so filling the boxes in aktivieren starts
  // no query. A typed year is taken on Return through the next connection.
  connect(Combo1, &QComboBox::activated, this, neu_lesen);
  connect(Combo1->lineEdit(), &QLineEdit::returnPressed, this, neu_lesen);
  connect(Combo2, &QComboBox::activated, this, neu_lesen);
  connect(Combo3, &QComboBox::activated, this, neu_lesen);
  for (QLineEdit* t : Text1) connect(t, &QLineEdit::editingFinished, this, neu_lesen);
  // Choosing a course changes only what the buttons allow; the list is not read again.
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { Knopfzustand(); });
  connect(Command1, &QPushButton::clicked, this, [this] {
    Fehler_melden([this] {
      QTreeWidgetItem* e = ListView1->currentItem();
      if (!e) return;
      // Storing the id globally also makes Liste_lesen select this course again after the next
      // refresh.
      G.Kurs_ID = e->data(0, TagRolle).toLongLong();
      Einzelkursstatistik_zeigen(G.Kurs_ID, this);
    });
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    Fehler_melden([this] {
      bool klasse = false;
      // Called for its klasse result alone; StatistikAufruf determines the id again through
      // Auswahl.
      Knoten_art_id(klasse);
      StatistikAufruf(klasse ? 12 : 11, Ziel_Anzeige);
    });
  });
  connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

// The tree and boxes are filled on the first call only, so later activations keep the user's
// criteria and expanded nodes. The course list is read on each call.
bool KursStatistik::aktivieren() {
  return Fehler_melden([this] {
    if (TreeView1->topLevelItemCount() == 0) {
      Kursstruktur_aufbauen(TreeView1, bilder_, 0, 0, nullptr);
      TreeView1->expandAll();
      Combo1->clear();
      Combo1->addItem(Alle);
      // The years go into a temporary box first and are then appended, which keeps "alle" as the
      // first entry of Combo1 whatever Jahre_in_Combo does with its target.
      QComboBox jahre;
      // The program's working date decides the year; the system date steps in only when that text
      // is no valid date.
      Jahre_in_Combo(&jahre, Datum_aus_Text(G.Tagesdatum).isValid() ? Datum_aus_Text(G.Tagesdatum).year()
                                                                    : QDate::currentDate().year());
      for (int i = 0; i < jahre.count(); ++i) Combo1->addItem(jahre.itemText(i));
      int anzahl = 0;
      bool gefunden = false;
      Dozenten_in_Combo(-1, anzahl, 0, Combo3, Bedingung{}, gefunden);
    }
    Liste_lesen();
  });
}

// Returns 0 both without a current node and for the root. klasse is set on every path and is true
// only for a class node, so a caller needs both results to tell group from class.
int64_t KursStatistik::Knoten_art_id(bool& klasse) const {
  klasse = false;
  const QTreeWidgetItem* knoten = TreeView1->currentItem();
  if (!knoten) return 0;
  const Knotenart art = Strukturknoten_Art(Knoten_Schluessel(knoten));
  if (art == Knotenart::Wurzel) return 0;
  klasse = art == Knotenart::Klasse;
  return Eintrag_Tag(knoten).toLongLong();
}

std::optional<Gruppenauswahl> KursStatistik::Auswahl(bool mit_meldung) {
  Statistikeingaben e;
  e.jahr = Combo1->currentText();
  e.beginn_von = Text1[0]->text();
  e.beginn_bis = Text1[1]->text();
  e.ende_von = Text1[2]->text();
  e.ende_bis = Text1[3]->text();
  // A box without a current entry has index -1, which is read as no restriction.
  e.ort = Combo2->currentIndex() < 0 ? 0 : Combo2->currentIndex();
  // Without an entry the data is an invalid variant and converts to 0, meaning every lecturer.
  e.dozent = Combo3->currentData().toLongLong();
  bool klasse = false;
  const int64_t art_id = Knoten_art_id(klasse);
  QString fehler;
  auto a = Statistikauswahl(e, art_id, klasse, fehler);
  if (!a && mit_meldung) Meldung(fehler, Ausrufezeichen);
  return a;
}

void KursStatistik::Liste_lesen() {
  // Emptied before the criteria are checked, so a refused selection shows 0 courses instead of the
  // previous result.
  ListView1->clear();
  const auto auswahl = Auswahl(true);
  if (auswahl) {
    std::vector<Wert> werte;
    Abfrage q(Hauptdatenbank(), Statistik_Kursabfrage(*auswahl, werte), werte);
    while (q.naechste()) {
      auto* e = new QTreeWidgetItem(ListView1,
                                    {q.text(k::kur_nummer), q.text(k::kur_bezeichnung), q.text(k::kur_beginndatum)});
      // The id travels with the row in column 0, where the handler of Command1 picks it up.
      e->setData(0, TagRolle, QVariant::fromValue<qlonglong>(q.zahl(k::kur_id)));
      if (q.zahl(k::kur_id) == G.Kurs_ID) ListView1->setCurrentItem(e);
    }
  }
  Label1->setText(QStringLiteral("%1 Kurse").arg(ListView1->topLevelItemCount()));
  // Must follow the filling, because the buttons depend on the row count and the current row.
  Knopfzustand();
}

void KursStatistik::Knopfzustand() {
  bool klasse = false;
  const int64_t art_id = Knoten_art_id(klasse);
  Command1->setEnabled(ListView1->currentItem() != nullptr);
  Command2->setText(klasse ? QStringLiteral("&Klassenstatistik") : QStringLiteral("&Gruppenstatistik"));
  // The root has id 0 and therefore offers no statistic although its courses are listed. A class
  // passes directly; any other node must also satisfy Gruppenstatistik_moeglich.
  Command2->setEnabled(art_id > 0 && ListView1->topLevelItemCount() > 0 && (klasse || Gruppenstatistik_moeglich(art_id)));
}

// art picks only the function, while the selection's group or class comes from the tree. The two
// must agree, as they do when art is derived from Knoten_art_id.
void KursStatistik::StatistikAufruf(int art, int ziel) {
  const auto auswahl = Auswahl(true);
  // A refused selection has already shown its message in Auswahl; a missing node or the root ends
  // silently.
  if (!auswahl || (auswahl->kursgruppe == 0 && auswahl->kursklasse == 0)) return;
  if (ziel == Ziel_Anzeige) {
    (art == 12 ? Klassenstatistik_zeigen : Gruppenstatistik_zeigen)(*auswahl, this);
    return;
  }
  // Needed on the printing path only, since the preview functions reset the counter themselves.
  G.Seitenzaehler = 0;
  Sanduhr sanduhr;
  (art == 12 ? Klassenstatistik : Gruppenstatistik)(ziel, *auswahl);
}

} // namespace velkaro
