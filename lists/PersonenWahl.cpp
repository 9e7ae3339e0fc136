/*
 * Builds and runs the dialog that lists participants or lecturers and starts statements, letters
 * or master data for the marked ones. Choosing a person kind in Combo1 fills the evaluations,
 * switches the filter frame and loads the list; a filter then replaces the list through the same
 * Liste_laden. Marking entries leads through Liste_geklickt to Form_aktivieren, which enables the
 * commands that fit Auswertungsart. The commands read the marks from the list when they run, so no
 * second copy of the selection has to be kept in step. Arguments for other windows travel through
 * the global G and are set before the window opens.
 */
#include "lists/PersonenWahl.h"

#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Datumsfeld.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Fensterlage.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "lists/ListenDrucken.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Vorlagen.h"

#include <QComboBox>
#include <QStyle>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {

namespace {

// The codes are stored as item data and decide which inputs a row shows: 10, 20 and 50 take one
// text, 30 and 60 a date range, 40 a course group. "keine" must stay first, because index 0 is
// read as code 0 without looking at the data. The constructor fills both boxes in one loop over
// seven entries, so the two tables must keep the same length.
const std::pair<int, const char*> Kriterien1[] = {
    {0, "keine"},    {10, "Name"},        {20, "Nummer"}, {30, "Beginn eines Kurses"}, {40, "Teilnahme an Kursgruppe"},
    {50, "Wohnort"}, {60, "Geburtsdatum"}};
// Same codes in the same order as Kriterien1; Selektierung_anwenden compares the codes of both
// rows to detect a criterion chosen twice.
const std::pair<int, const char*> Kriterien2[] = {
    {0, "keine"},    {10, "Name"},        {20, "Nummer"}, {30, "Kursbeginn"}, {40, "Teilnahme an Kursgruppe"},
    {50, "Wohnort"}, {60, "Geburtsdatum"}};

} // namespace

// The order matters: aufbauen connects the signals, so the index change inside Personenart_fuellen
// already runs Datenbereich_gewaehlt and loads the first list.
PersonenWahl::PersonenWahl(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("PersonenWahl"));
  setWindowTitle(QStringLiteral("Personenwahl"));
  aufbauen();
  Form_initialisieren(this, 8860, 6340);
  Schliessen_entfernen(this);
  Personenart_fuellen(G.Aufrufmodus_Listen);
  Vorauswahl_ID = G.Datensatz_ID;
  Form_aktivieren(false, 0);
  for (int i = 0; i < 7; ++i) {
    Combo3->addItem(QString::fromUtf8(Kriterien1[i].second), Kriterien1[i].first);
    Combo4->addItem(QString::fromUtf8(Kriterien2[i].second), Kriterien2[i].first);
  }
  Combo3->setCurrentIndex(0);
  Combo4->setCurrentIndex(0);
  // setCurrentIndex(0) emits nothing when the box already stands at 0, so both rows are put into
  // their "keine" state, with all value inputs hidden, by direct calls.
  Kriterium_gewaehlt(0);
  Kriterium_gewaehlt(1);
}

// Creates the widgets first, then places them, then connects them: anordnen and Signale_verbinden
// use the member pointers and would meet null ones if they ran earlier.
void PersonenWahl::aufbauen() {
  Liste_anlegen();
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Kriterienrahmen_anlegen();
  Buchstabenrahmen_anlegen();
  Knoepfe_anlegen();
  PopUp_Person = new QMenu(QStringLiteral("Personen"), this);
  PopUp_Person->setObjectName(QStringLiteral("PopUp_Person"));
  Pop_Person1 = PopUp_Person->addAction(QStringLiteral("Stammdaten anzeigen"));
  Pop_Person1->setObjectName(QStringLiteral("Pop_Person1(1)"));
  anordnen();
  Signale_verbinden();
}

void PersonenWahl::Liste_anlegen() {
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setHeaderLabels({QStringLiteral("Teilnehmer"), QStringLiteral("Ort"), QStringLiteral("ID")});
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  ListView1->header()->setStretchLastSection(false);
  // Beside the lecturers' letter buttons the list keeps room for a name, a place and an id.
  ListView1->setMinimumWidth(ListView1->fontMetrics().averageCharWidth() * 45);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The columns keep their shares of the list's width whenever it is resized.
  ListView1->installEventFilter(this);
  // One small picture per person kind: participants, lecturers.
  QStyle* stil = style();
  // fromTheme falls back to the style's standard icon when the icon theme lacks the name.
  // Liste_laden reads position 0 for participants and 1 for lecturers.
  ImageList1 = {QIcon::fromTheme(QStringLiteral("avatar-default"), stil->standardIcon(QStyle::SP_FileDialogInfoView)),
                QIcon::fromTheme(QStringLiteral("system-users"), stil->standardIcon(QStyle::SP_FileDialogDetailedView))};
}

// Two rows of criteria: the kind, then two values with "bis" or a course group in their place.
void PersonenWahl::Kriterienrahmen_anlegen() {
  Frame2 = new QGroupBox(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  auto* kriterien = new QGridLayout(Frame2);
  // Builds one criteria row and stores its widgets in the members passed by reference. Row r takes
  // the grid rows 2r and 2r + 1, so r = 1 uses 2 and 3 and leaves row 4 for the apply button.
  auto zeile = [&](int r, const char* titel, QComboBox*& box, std::array<QLineEdit*, 2>& texte, QLabel*& bis,
                   QComboBox*& gruppe, const char* name_box, const char* name_text, const char* name_gruppe) {
    kriterien->addWidget(new QLabel(QString::fromUtf8(titel), Frame2), 2 * r, 0);
    box = new QComboBox(Frame2);
    box->setObjectName(QString::fromLatin1(name_box));
    kriterien->addWidget(box, 2 * r, 1, 1, 3);
    for (int i = 0; i < 2; ++i) {
      texte[i] = new QLineEdit(Frame2);
      texte[i]->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name_text)).arg(i));
      Eingabefeld_einrichten(texte[i], QString());
      // Needed for the date check on leaving the box, which eventFilter does for boxes whose "Tag"
      // property is "11".
      texte[i]->installEventFilter(this);
    }
    bis = new QLabel(QStringLiteral("bis"), Frame2);
    gruppe = new QComboBox(Frame2);
    gruppe->setObjectName(QString::fromLatin1(name_gruppe));
    kriterien->addWidget(texte[0], 2 * r + 1, 1);
    kriterien->addWidget(bis, 2 * r + 1, 2);
    kriterien->addWidget(texte[1], 2 * r + 1, 3);
    // Shares its cells with the two text boxes and "bis"; Kriterium_gewaehlt shows either these or
    // the group, never both.
    kriterien->addWidget(gruppe, 2 * r + 1, 1, 1, 3);
  };
  zeile(0, "Selektierung 1", Combo3, Text1, Label1, Combo5, "Combo3", "Text1", "Combo5");
  zeile(1, "Selektierung 2", Combo4, Text2, Label3, Combo6, "Combo4", "Text2", "Combo6");
  Command8 = new QPushButton(QStringLiteral("Selektierung anwenden"), Frame2);
  Command8->setObjectName(QStringLiteral("Command8"));
  kriterien->addWidget(Command8, 4, 0, 1, 4);
}

void PersonenWahl::Buchstabenrahmen_anlegen() {
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* buchstaben = new QGridLayout(Frame1);
  buchstaben->addWidget(new QLabel(QStringLiteral("Selektierung"), Frame1), 0, 0, 1, 7);
  for (int i = 0; i < 26; ++i) {
    Command4[i] = new QPushButton(QString(QChar(u'A' + i)), Frame1);
    Command4[i]->setObjectName(QStringLiteral("Command4(%1)").arg(i));
    // Seven letters to a row below the caption: "Z" (i = 25) lands in row 4, column 4, which
    // leaves columns 5 and 6 of that row for "Alle".
    buchstaben->addWidget(Command4[i], 1 + i / 7, i % 7);
    connect(Command4[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { Buchstabe_waehlen(i); }); });
  }
  Command5 = new QPushButton(QStringLiteral("Alle"), Frame1);
  Command5->setObjectName(QStringLiteral("Command5"));
  buchstaben->addWidget(Command5, 4, 5, 1, 2);
}

void PersonenWahl::Knoepfe_anlegen() {
  Command6 = new QPushButton(this);
  Command6->setObjectName(QStringLiteral("Command6"));
  Command6->setToolTip(QStringLiteral("Serienbrief an alle markierten Teilnehmer versenden"));
  Command6->setIcon(QIcon(Befehlsbild(Bild_Speichern)));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture2"));
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("&Anzeigen"), Bild_Anzeigen,
                          QStringLiteral("Picture3"));
  Command7 = Befehlsknopf(this, QStringLiteral("Command7"), QStringLiteral("&Export"), Bild_Speichern,
                          QStringLiteral("Picture4"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
}

// The list on the left, the choices on the right, the commands below.
void PersonenWahl::anordnen() {
  auto* rechts = new QVBoxLayout;
  rechts->addWidget(new QLabel(QStringLiteral("Datenbereich"), this));
  rechts->addWidget(Combo1);
  rechts->addWidget(new QLabel(QStringLiteral("Auswertung"), this));
  rechts->addWidget(Combo2);
  rechts->addWidget(Frame2);
  rechts->addWidget(Frame1);
  rechts->addStretch();
  rechts->addWidget(Command6);
  auto* oben = new QHBoxLayout;
  oben->addWidget(ListView1, 2);
  oben->addLayout(rechts, 1);
  auto* unten = new QHBoxLayout;
  for (QPushButton* k : {Command2, Command3, Command7}) unten->addWidget(k);
  unten->addStretch();
  unten->addWidget(Command1);
  auto* aussen = new QVBoxLayout(this);
  aussen->addLayout(oben);
  aussen->addLayout(unten);
}

// Stores the new kind in Datenbereich, which the letter buttons, "Alle" and the commands rely on
// later, and starts with the same unfiltered query as Alle_waehlen. With no kind chosen the
// evaluations are emptied, while the list and Datenbereich stay as they were.
void PersonenWahl::Datenbereich_gewaehlt() {
  if (Combo1->currentIndex() >= 0) {
    const int art = Combo1->currentData().toInt();
    Auswertung_fuellen(art, G.Aufrufmodus_Listen);
    Datenbereich = art;
    Liste_laden(art, art == Empfaengerart::Teilnehmer ? Personen_SQL_bilden({}, {}) : Dozenten_SQL_bilden(QChar()));
  } else {
    Auswertung_fuellen(0, G.Aufrufmodus_Listen);
  }
  Form_aktivieren(false, 0);
  if (Datenbereich == Empfaengerart::Teilnehmer) setWindowTitle(QStringLiteral("Teilnehmerauswahl"));
  if (Datenbereich == Empfaengerart::Dozenten) setWindowTitle(QStringLiteral("Dozentauswahl"));
}

void PersonenWahl::Signale_verbinden() {
  connect(Combo1, &QComboBox::currentIndexChanged, this, Gefangen(this, &PersonenWahl::Datenbereich_gewaehlt));
  // A change of evaluation disables the commands; the next change of the selection enables those
  // belonging to the new evaluation.
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this] {
    Auswertungsart = Combo2->currentIndex() >= 0 ? Combo2->currentData().toInt() : 0;
    Form_aktivieren(false, 0);
  });
  connect(Combo3, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Kriterium_gewaehlt(0); }); });
  connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Kriterium_gewaehlt(1); }); });
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, Gefangen(this, &PersonenWahl::Liste_geklickt));
  // The position arrives in viewport coordinates, so it is the viewport that maps it to the
  // screen. Without a marked entry no menu opens, as its action would have no person to show.
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!markiert().empty()) PopUp_Person->popup(ListView1->viewport()->mapToGlobal(p));
  });
  connect(Pop_Person1, &QAction::triggered, this, Gefangen(this, &PersonenWahl::Stammdaten_anzeigen));
  connect(Command8, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Selektierung_anwenden));
  connect(Command5, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Alle_waehlen));
  connect(Command2, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Drucken));
  connect(Command3, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Anzeigen));
  connect(Command7, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Exportieren));
  connect(Command6, &QPushButton::clicked, this, Gefangen(this, &PersonenWahl::Serienbrief));
  // The qualified call bypasses the empty override below; a plain reject() would dispatch to it
  // and leave the dialog open.
  connect(Command1, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// QDialog sends the Escape key and the closing of the window through this virtual method, so the
// empty body stops both.
void PersonenWahl::reject() {
  // Only "Abbrechen" closes the dialog.
}

// The tens of the mode choose the kind: 11 gives participants, 20 lecturers. A mode outside 10 to
// 29 gives 0, which matches no entry, so the box stays without a choice and no list is loaded.
void PersonenWahl::Personenart_fuellen(int modus) {
  const int art = modus >= 10 && modus <= 19   ? Empfaengerart::Teilnehmer
                  : modus >= 20 && modus <= 29 ? Empfaengerart::Dozenten
                                               : 0;
  Combo1->blockSignals(true);
  Combo1->clear();
  Combo1->addItem(QStringLiteral("Teilnehmer"), Empfaengerart::Teilnehmer);
  Combo1->addItem(QStringLiteral("Dozenten"), Empfaengerart::Dozenten);
  // Adding the first entry moves the box to index 0 by itself. Going back to -1 while signals are
  // blocked makes the final setCurrentIndex a real change, so the list is loaded exactly once, for
  // participants too.
  Combo1->setCurrentIndex(-1);
  Combo1->blockSignals(false);
  Combo1->setCurrentIndex(Combo1->findData(art));
}

// Offers the evaluations of the person kind, shows the filter frame that goes with it and
// preselects the evaluation asked for by the ones digit of the mode.
void PersonenWahl::Auswertung_fuellen(int art, int modus) {
  // The ones digit is the evaluation less one: mode 10 asks for 1 (Kontoauszug), mode 11 for 2
  // (Schriftverkehr).
  const int gewuenscht = modus % 10 + 1;
  Combo2->blockSignals(true);
  Combo2->clear();
  if (art == Empfaengerart::Teilnehmer) {
    Combo2->addItem(QStringLiteral("Kontoauszug"), 1);
    Combo2->addItem(QStringLiteral("Schriftverkehr"), 2);
    Frame2->show();
    Frame1->hide();
  } else if (art == Empfaengerart::Dozenten) {
    Combo2->addItem(QStringLiteral("Schriftverkehr"), 2);
    Frame2->hide();
    Frame1->show();
  }
  Combo2->setCurrentIndex(-1);
  Combo2->blockSignals(false);
  const int i = Combo2->findData(gewuenscht);
  // Falls back to the first entry when the kind lacks the evaluation. Mode 20 asks for 1, which
  // lecturers do not have, and so ends at Schriftverkehr. An empty box stays at -1.
  Combo2->setCurrentIndex(i >= 0 ? i : Combo2->count() > 0 ? 0 : -1);
  // Set directly as well, because an empty box stays at -1 and sends no signal that would reset
  // the old value.
  Auswertungsart = Combo2->currentIndex() >= 0 ? Combo2->currentData().toInt() : 0;
}

// Without marked entries all four commands go off and auswertung is ignored, which is why callers
// pass 0 with false. With marks, evaluation 1 enables print, preview and export, evaluation 2 the
// serial letter; another value leaves the buttons as they are.
void PersonenWahl::Form_aktivieren(bool markiert_, int auswertung) {
  if (!markiert_) {
    for (QPushButton* k : {Command2, Command3, Command7, Command6}) k->setEnabled(false);
    return;
  }
  if (auswertung != 1 && auswertung != 2) return;
  for (QPushButton* k : {Command2, Command3, Command7}) k->setEnabled(auswertung == 1);
  Command6->setEnabled(auswertung == 2);
}

// Replaces the whole list with the result of one query. The old entries are removed and the
// commands disabled before the query runs, so a query that ends in an exception leaves an empty
// list with nothing to start.
void PersonenWahl::Liste_laden(int art, const Listenabfrage& abfrage) {
  // 14 lecturers and 300 participants need widths of their own.
  Listenart_setzen(ListView1, art == Empfaengerart::Teilnehmer ? QStringLiteral("Teilnehmer") : QStringLiteral("Dozenten"));
  ListView1->clear();
  Form_aktivieren(false, 0);
  std::vector<Personeneintrag> personen;
  {
    Sanduhr sanduhr;
    personen = Personen_laden(art, abfrage);
  }
  ListView1->setEnabled(!personen.empty());
  // Keeps Liste_geklickt from running while entries are inserted and the preselected one is
  // marked. The commands therefore stay disabled until the selection next changes.
  ListView1->blockSignals(true);
  for (const Personeneintrag& p : personen) {
    auto* e = new QTreeWidgetItem(ListView1, {p.name, p.ort, QString::number(p.id)});
    e->setIcon(0, ImageList1.value(art == Empfaengerart::Teilnehmer ? 0 : 1));
    e->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The id is kept as item data besides its visible column; the commands fetch it through
    // Eintrag_Tag and do not parse the column text.
    e->setData(0, TagRolle, QString::number(p.id));
    // 0 means no preselection. Otherwise the person is marked in each list loaded until
    // Selektierung_anwenden clears the id.
    if (Vorauswahl_ID != 0 && p.id == Vorauswahl_ID) e->setSelected(true);
  }
  ListView1->blockSignals(false);
  Form_aktivieren(false, 0);
}

void PersonenWahl::Liste_geklickt() { Form_aktivieren(!markiert().empty(), Auswertungsart); }

// Walks the entries from top to bottom, so the result is in list order. That order decides the
// sequence of the printed, previewed and exported statements and which person Stammdaten_anzeigen
// opens.
std::vector<QTreeWidgetItem*> PersonenWahl::markiert() const {
  std::vector<QTreeWidgetItem*> liste;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    if (ListView1->topLevelItem(i)->isSelected()) liste.push_back(ListView1->topLevelItem(i));
  return liste;
}

// Sets up the inputs of one criteria row (0 or 1) for the chosen criterion. Old values are cleared
// first, so a name cannot remain behind as a date. The visibility set here also steers
// Selektierung_anwenden, which demands a value from each input that is not hidden.
void PersonenWahl::Kriterium_gewaehlt(int zeile) {
  QComboBox* box = zeile == 0 ? Combo3 : Combo4;
  auto& texte = zeile == 0 ? Text1 : Text2;
  QLabel* bis = zeile == 0 ? Label1 : Label3;
  QComboBox* gruppe = zeile == 0 ? Combo5 : Combo6;
  for (QLineEdit* t : texte) t->clear();
  gruppe->clear();
  const int code = box->currentIndex() > 0 ? box->currentData().toInt() : 0;
  const bool text = code == 10 || code == 20 || code == 50, bereich = code == 30 || code == 60;
  texte[0]->setVisible(text || bereich);
  texte[1]->setVisible(bereich);
  bis->setVisible(bereich);
  gruppe->setVisible(code == 40);
  if (text) {
    texte[0]->setMaxLength(code == 20 ? 5 : 50);
    // The tag must be rewritten even for plain text: after a date criterion it still holds "11",
    // and a name would then be checked as a date.
    texte[0]->setProperty("Tag", code == 20 ? QStringLiteral("50") : QString());
  }
  if (bereich)
    for (QLineEdit* t : texte) {
      t->setMaxLength(10);
      t->setProperty("Tag", QStringLiteral("11"));
    }
  if (code == 40) {
    Kursarten_in_Combo(gruppe);
    // Starts without a choice, so that Selektierung_anwenden can tell a group the user picked from
    // one that merely came first.
    gruppe->setCurrentIndex(-1);
  }
}

// Gives the three columns 40, 29 and 9 percent of the list's width: at 1000 pixels they get 400,
// 290 and 90. The remaining 220 stay free, since the last section is not stretched.
void PersonenWahl::Spalten_definieren() {
  const int breite = ListView1->width();
  // The shares are the window's, not widths the user chose.
  ListView1->setProperty("Spalten_passend", true);
  ListView1->setColumnWidth(0, int(breite * 0.4));
  ListView1->setColumnWidth(1, int(breite * 0.29));
  ListView1->setColumnWidth(2, int(breite * 0.09));
  ListView1->setProperty("Spalten_passend", false);
}

// Watches the list for resizing and the criteria boxes for loss of focus. The events are passed on
// to QDialog in either case and are not swallowed.
bool PersonenWahl::eventFilter(QObject* o, QEvent* e) {
  if (o == ListView1 && e->type() == QEvent::Resize) Spalten_definieren();
  // Leaving a date box checks the date: normalised, or the date error and back.
  auto* feld = qobject_cast<QLineEdit*>(o);
  if (feld && e->type() == QEvent::FocusOut && feld->property("Tag").toString() == u"11" && !pruefend_) {
    // The message box of a failed check takes the focus and can cause another FocusOut before this
    // one is finished; the flag keeps that from starting a second check.
    pruefend_ = true;
    if (!Datumsfeld_pruefen(feld)) feld->setFocus();
    pruefend_ = false;
  }
  return QDialog::eventFilter(o, e);
}

// Checks both rows completely before anything is loaded. The first failure puts the focus on the
// input concerned and returns false, with the list and the preselection unchanged.
bool PersonenWahl::Selektierung_anwenden() {
  // Returns false so that a check can report, set the focus and leave in a single return
  // statement.
  auto abweisen = [](const QString& text, QWidget* feld) {
    Meldung(text, Kritisch);
    feld->setFocus();
    return false;
  };
  struct Zeile {
    QComboBox* box;
    std::array<QLineEdit*, 2>& texte;
    QComboBox* gruppe;
  };
  const Zeile zeilen[] = {{Combo3, Text1, Combo5}, {Combo4, Text2, Combo6}};
  for (const Zeile& z : zeilen) {
    // isHidden asks whether the box itself was hidden by Kriterium_gewaehlt; isVisible would also
    // depend on whether the dialog and its frame are on screen.
    for (QLineEdit* t : z.texte)
      if (!t->isHidden() && t->text().isEmpty())
        return abweisen(QString::fromUtf8("Bitte füllen Sie alle Sichfelder aus."), t);
    if (!z.gruppe->isHidden() && z.gruppe->currentIndex() < 0)
      return abweisen(QString::fromUtf8("Bitte wählen Sie eine Vorgabe."), z.gruppe);
  }
  Personenkriterium k[2];
  for (int i = 0; i < 2; ++i) {
    const Zeile& z = zeilen[i];
    k[i].code = z.box->currentIndex() > 0 ? z.box->currentData().toInt() : 0;
    for (int j = 0; j < 2; ++j) {
      // A hidden box may still carry the tag "11" from an earlier date criterion, so the tag alone
      // does not show that a date is wanted.
      if (z.texte[j]->isHidden() || z.texte[j]->property("Tag").toString() != u"11") continue;
      // Every date box is checked here too; a save never relies on leaving the box.
      if (!Datumsfeld_pruefen(z.texte[j])) {
        z.texte[j]->setFocus();
        return false;
      }
      (j == 0 ? k[i].von : k[i].bis) = Datum_in_Zahl(z.texte[j]->text());
    }
    // Equal dates pass, so a range can cover a single day.
    if ((k[i].code == 30 || k[i].code == 60) && k[i].von > k[i].bis)
      return abweisen(QStringLiteral("Bitte erfassen Sie die Datumfelder chronologisch."), z.texte[1]);
    // The text must read as a whole number once outer blanks are removed: "12a" is refused. The
    // five characters the box accepts keep typed numbers far from overflow.
    if (k[i].code == 20) {
      bool zahl = false;
      z.texte[0]->text().trimmed().toLongLong(&zahl);
      if (!zahl) return abweisen(QStringLiteral("Bitte erfassen Sie die Nummer als Zahl."), z.texte[0]);
    }
    k[i].text = z.texte[0]->text();
    if (k[i].code == 40) k[i].gruppe = z.gruppe->currentData().toLongLong();
  }
  // A single criterion has to stand in the first row. With both rows at "keine" this test and the
  // next one pass, and the list is loaded without a criterion.
  if (k[0].code == 0 && k[1].code != 0)
    return abweisen(QStringLiteral("Bei nur einem Selektierkriterium verwenden Sie hierfür bitte 'Selektierung1'"),
                    Combo3);
  if (k[0].code != 0 && k[0].code == k[1].code)
    return abweisen(QStringLiteral("Die beiden Suchkriterien müssen unterschiedlich sein"), Combo3);
  // A selection made by criteria ends the preselection; otherwise the person the dialog was opened
  // for would be marked again in the new list.
  Vorauswahl_ID = 0;
  // The criteria frame is shown for participants and hidden for lecturers, hence the fixed kind 1.
  Liste_laden(1, Personen_SQL_bilden(k[0], k[1]));
  return true;
}

// Counts from "A": index 2 loads the lecturers for "C".
void PersonenWahl::Buchstabe_waehlen(int index) { Liste_laden(Datenbereich, Dozenten_SQL_bilden(QChar(u'A' + index))); }

void PersonenWahl::Alle_waehlen() {
  Liste_laden(Datenbereich,
              Datenbereich == Empfaengerart::Teilnehmer ? Personen_SQL_bilden({}, {}) : Dozenten_SQL_bilden(QChar()));
}

// Prints one statement per marked entry after a confirmation. A failed statement does not stop the
// others: if the second of three fails, the third is still tried, but the success message is left
// out and the result is false. No further message is needed then, because the failed run has
// already told the user.
bool PersonenWahl::Drucken() {
  if (Meldung(QStringLiteral("Möchten Sie für alle markierten Teilnehmer einen Kontoauszug auf ") + Druckername() +
                  QStringLiteral(" erstellen?"),
              Frage + JaNein) != AntwortJa)
    return false;
  const auto liste = markiert();
  if (liste.empty()) return false;
  bool fehler = false;
  for (QTreeWidgetItem* e : liste) {
    Sanduhr sanduhr;
    // Each statement is a print job of its own, numbered from page 1.
    if (Kontoauszug_ausgeben(Ziel_Drucker, Eintrag_Tag(e).toLongLong(), {}) != Listenergebnis::Ausgegeben)
      fehler = true;
  }
  if (!fehler) Meldung(QStringLiteral("Ausdruck wurde erstellt."), Information);
  return !fehler;
}

void PersonenWahl::Anzeigen() {
  const auto liste = markiert();
  if (liste.empty()) return;
  {
    // The inner block ends the recording before the preview window opens. The statements run for
    // the printer target, and it is aufnahme that turns them into preview pages; it must therefore
    // exist before the first one and outlive the last.
    Sanduhr sanduhr;
    // Each statement as it would be printed, one after the other.
    Vorschauaufnahme aufnahme;
    for (QTreeWidgetItem* e : liste) Kontoauszug_ausgeben(Ziel_Drucker, Eintrag_Tag(e).toLongLong(), {});
  }
  G.Anzeige_Auswertung = 0;
  Anzeige_zeigen(this);
}

// Writes one file per marked entry. A file that was declined or cannot be prepared is skipped and
// does not count as an error, whereas a failed statement does: with three entries, one declined
// and two written, the result is true.
bool PersonenWahl::Exportieren() {
  if (Meldung(QStringLiteral("Möchten Sie für jeden markierten Teilnehmer einen Kontoauszug exportieren?"),
              Frage + JaNein) != AntwortJa)
    return false;
  const auto liste = markiert();
  if (liste.empty()) return false;
  bool fehler = false;
  QString letzter;
  // Lives outside the loop so that one set of names accompanies the whole run; a set created per
  // participant would start empty each time.
  QSet<QString> vergeben;
  {
    Sanduhr sanduhr;
    for (QTreeWidgetItem* e : liste) {
      const int64_t id = Eintrag_Tag(e).toLongLong();
      QString datei = Kontoauszug_Dateiname(e->text(0), id, vergeben);
      int status = 0;
      Exportdatei_vorbereiten(datei, status);
      // Declined or not possible: this participant is left out, the run goes on.
      if (status != 0) continue;
      // Remembers the latest file that was attempted. The closing message names it only when no
      // statement failed, because the error branch returns first.
      letzter = datei;
      if (Kontoauszug_ausgeben(Ziel_Export, id, datei) != Listenergebnis::Ausgegeben) fehler = true;
    }
  }
  if (fehler) {
    Meldung(QString::fromUtf8("Beim Export trat mindestens ein Fehler auf, der Exportbestand ist wahrscheinlich "
                              "unvollständig."),
            Kritisch);
    return false;
  }
  // Every file declined: there is no file to name.
  if (letzter.isEmpty()) {
    Meldung(QStringLiteral("Es wurde kein Kontoauszug exportiert."), Information);
    return true;
  }
  Meldung(QStringLiteral("Die Exportdateien wurde erstellt.") + Exportmeldung(letzter, -1), Information);
  return true;
}

// Hands the list over to the letter form: the old recipient file is deleted, the hand-over values
// in G are set, the new file is written, and then the form opens. A failed deletion or writing
// returns false before the form exists.
bool PersonenWahl::Serienbrief() {
  if (Datenbereich != Empfaengerart::Teilnehmer && Datenbereich != Empfaengerart::Dozenten) return false;
  G.Empfaenger_vorgegeben = 1;
  if (!Empfaengerdatei_loeschen()) return false;
  // Clears all slots so that nothing from an earlier hand-over remains beside the origin set in
  // slot 0.
  G.Vorlagenuebergabe.fill(0);
  const bool teilnehmer = Datenbereich == Empfaengerart::Teilnehmer;
  G.Aufrufmodus_Vorlagen = teilnehmer ? Personenart::Teilnehmer : Personenart::Dozenten;
  G.Vorlagenuebergabe[0] = teilnehmer ? Vorlagenherkunft::Personenauswahl_Teilnehmer
                                      : Vorlagenherkunft::Personenauswahl_Dozenten;
  std::vector<Empfaengereintrag> liste;
  // Passes all entries of the list, not just the marked ones; the flag beside each id tells which
  // are marked.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* e = ListView1->topLevelItem(i);
    liste.push_back({Eintrag_Tag(e), e->isSelected()});
  }
  int fehler = 0;
  Empfaengerdatei_schreiben(Datenbereich, liste, fehler, 0, 0);
  // Without its recipients the letter form has nothing to merge: the message has been
  // shown, the form is not opened.
  if (fehler != 0) return false;
  // The form lives on the stack, so it has to be shown modally: it is destroyed as soon as this
  // method returns.
  Vorlagen form(this);
  Modal_zeigen(form);
  return true;
}

// Opens the master data of the first marked entry in list order, even if several are marked. The
// id and the calling mode are placed in G before Fenster_zeigen is called.
void PersonenWahl::Stammdaten_anzeigen() {
  const auto liste = markiert();
  if (liste.empty()) return;
  G.Datensatz_ID = Eintrag_Tag(liste.front()).toLongLong();
  if (Datenbereich == Empfaengerart::Teilnehmer) {
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Personenwahl;
    Fenster_zeigen(Fensterart::Teilnehmer, this);
  } else if (Datenbereich == Empfaengerart::Dozenten) {
    G.Aufrufmodus_Dozenten = Personenaufruf::Personenwahl;
    Fenster_zeigen(Fensterart::Dozenten, this);
  }
}

} // namespace velkaro
