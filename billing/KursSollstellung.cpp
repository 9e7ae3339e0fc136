/*
 * Lists the courses that await a first or a follow-up debit and starts the debit or a printed,
 * shown or exported list for the selected one. The filter controls are read into criteria, these
 * become a condition with bound values, and the courses found fill ListView1. Its rows carry the
 * course id as tag, from which the actions read it back. The constructor presets the filters, but
 * the list is first read in aktivieren(), once the right has been checked. Until then laedt_ is
 * set and holds back the refresh started by the filter controls.
 */
#include "billing/KursSollstellung.h"

#include "core/Datumsfeld.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Sperrensatz.h"
#include "billing/Sollstellung.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "core/Fehlerfalle.h"
#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "core/Stammdaten.h"
#include "core/Zahlwert.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace velkaro {
namespace ku = db::kurse;

// Adds a part for each filter that has a value and binds the values in the order of their "?". A
// class without a group does not show up here: Sollstellung_Kurse_lesen compares it row by row,
// because courses with a missing group must pass.
Bedingung Sollstellung_Kurse_SQL(const Sollstellungskriterien& k, bool folge) {
  Bedingung b;
  if (k.klasse > 0 && k.gruppe > 0)
    Bedingung_anhaengen(b, QStringLiteral("[kur_kursart_id] = ? "), 1, {Wert(k.gruppe)});
  if (k.jahr > 0) {
    // The year becomes a span of date numbers: 2024 gives 20240101 to 20241231. Beginning or
    // ending in it is enough, so a course from December 2023 to January 2024 is found under both
    // years.
    const int64_t von = int64_t{k.jahr} * 10000 + 101, bis = int64_t{k.jahr} * 10000 + 1231;
    Bedingung_anhaengen(b,
                        QStringLiteral("(([kur_beginndatum_def] >= ? and [kur_beginndatum_def] <= ?) or "
                                       "([kur_endedatum_def] >= ? and [kur_endedatum_def] <= ?)) "),
                        1, {Wert(von), Wert(bis), Wert(von), Wert(bis)});
  } else {
    // These limits count just when no year is given. They are independent of each other, and one
    // that is 0 is left out, so a period may be open at either end.
    const std::pair<const char*, int32_t> grenzen[] = {{"[kur_beginndatum_def] >= ? ", k.beginn_von},
                                                       {"[kur_beginndatum_def] <= ? ", k.beginn_bis},
                                                       {"[kur_endedatum_def] >= ? ", k.ende_von},
                                                       {"[kur_endedatum_def] <= ? ", k.ende_bis}};
    for (const auto& [teil, wert] : grenzen)
      if (wert > 0) Bedingung_anhaengen(b, QString::fromLatin1(teil), 1, {Wert(wert)});
  }
  // The values are those stored in Combo2: 1 external, 2 internal. The 0 of ALLE adds no
  // condition.
  if (k.ort == 1) Bedingung_anhaengen(b, QStringLiteral("[kur_extern] <> 0 "), 1);
  if (k.ort == 2) Bedingung_anhaengen(b, QStringLiteral("[kur_extern] = 0 "), 1);
  if (k.doz_id > 0) Bedingung_anhaengen(b, QStringLiteral("[kur_dozent_id] = ? "), 1, {Wert(k.doz_id)});
  if (folge) Bedingung_anhaengen(b, QStringLiteral("[Mehrfachsollstellung] <> 0 "), 1);
  return b;
}

// Reads the courses sorted by name and sifts them further in code. The subquery counts the
// participants whose first debit is still open; the left joins keep a course in the result even
// when its group or lecturer record is missing.
std::vector<Sollstellungskurs> Sollstellung_Kurse_lesen(const Sollstellungskriterien& k, bool folge) {
  const Bedingung b = Sollstellung_Kurse_SQL(k, folge);
  // True when the tree shows a whole class as chosen and no single group in it.
  const bool klassenmodus = k.klasse > 0 && k.gruppe == 0;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [kurse].*, (select count(*) from [teilnahmen] where [tna_kurs_id] = [kur_id] "
                           "and [tna_sollstellung] = 0) as [offen], [kursart].[art_id] as [gruppe_da], "
                           "[kursart].[art_zuordnung] as [gruppe_klasse], [dozent].[doz_id] as [dozent_da], "
                           "[dozent].[doz_name], [dozent].[doz_vorname] from [kurse] "
                           "left join [kursart] on [kursart].[art_id] = [kurse].[kur_kursart_id] "
                           "left join [dozent] on [dozent].[doz_id] = [kurse].[kur_dozent_id]") +
                b.klausel + QStringLiteral(" order by [kur_bezeichnung];"),
            b.werte);
  std::vector<Sollstellungskurs> kurse;
  while (q.naechste()) {
    if (q.istNull(ku::kur_id)) continue;
    const bool offen = q.zahl("offen") > 0;
    // The first debit wants courses with open participants, the follow-up those without. A course
    // with 3 open participants is therefore offered for the first debit and left out of the
    // follow-up until the count is 0.
    if (offen == folge) continue;
    // A course without a group is left out, whether its group id is null or -1.
    if (q.istNull(ku::kur_kursart_id) || q.zahl(ku::kur_kursart_id) == -1) continue;
    // A course whose group is missing is listed whatever the tree shows.
    if (!q.istNull("gruppe_da") && klassenmodus && q.zahl("gruppe_klasse") != k.klasse) continue;
    Sollstellungskurs s;
    s.kur_id = q.zahl(ku::kur_id);
    s.nummer = q.text(ku::kur_nummer);
    s.beginn = q.istNull(ku::kur_beginndatum) ? QStringLiteral("o.A.") : q.text(ku::kur_beginndatum);
    s.bezeichnung = q.text(ku::kur_bezeichnung);
    // Without a lecturer record the text stays empty; without a first name the surname stands
    // alone, with no comma behind it.
    if (!q.istNull("dozent_da")) {
      s.dozent = q.text(db::dozent::doz_name);
      if (!q.istNull(db::dozent::doz_vorname)) s.dozent += QStringLiteral(", ") + q.text(db::dozent::doz_vorname);
    }
    kurse.push_back(s);
  }
  return kurse;
}

// Connected from here; each handler checks the level itself.
std::span<const Schreibbefehl<KursSollstellung>> KursSollstellung::Schreibbefehle() {
  using K = KursSollstellung;
  // Ties the object name of a button to its handler, the level needed and the text of a refusal.
  // The names must equal those set in Knoepfe_anlegen. The table is static, so the returned span
  // stays valid after the return.
  static constexpr Schreibbefehl<K> befehle[] = {
      {"Command2(0)", [](K& f) { f.Sollstellung_durchfuehren(Erstsollstellung); }, Geldbewegung_Ebene,
       Geldbewegung_verweigert},
      {"Command2(1)", [](K& f) { f.Sollstellung_durchfuehren(Folgesollstellung); }, Geldbewegung_Ebene,
       Geldbewegung_verweigert},
  };
  return befehle;
}

// The steps build on each other: layout, menu and signals need the widgets of the first three, and
// laden() comes last because it fills them.
KursSollstellung::KursSollstellung(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("KursSollstellung"));
  setWindowTitle(QStringLiteral("Kurs-Sollstellung"));
  const QStyle* stil = style();
  // The tree gets this list as a whole, while the course rows take entry 0.
  bilder_ = {stil->standardIcon(QStyle::SP_FileIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};

  Listen_anlegen();
  Filterfelder_anlegen();
  Knoepfe_anlegen();
  anordnen();
  Kontextmenue_anlegen();
  Form_initialisieren(this, 12000, 6600);
  Signale_verbinden();

  Fehler_melden([this] { laden(); });
}

namespace {
QLabel* Beschriftung(QWidget* form, const char* text) { return new QLabel(QString::fromUtf8(text), form); }
} // namespace

void KursSollstellung::Listen_anlegen() {
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Berichtsliste_einrichten(ListView1, {{"Kursnummer", 180}, {"Kursbeginn", 120}, {"Bezeichnung", 300}, {"Dozent", 190}},
                           6975 + 350);
  // With this policy Qt sends customContextMenuRequested instead of a menu of its own;
  // Signale_verbinden answers it.
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void KursSollstellung::Filterfelder_anlegen() {
  // Both buttons have the dialog as parent and so exclude each other: button 0 filters by year,
  // button 1 by the date limits.
  for (int i = 0; i < 2; ++i) {
    Option1[i] = new QRadioButton(this);
    Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    Tastensteuerung_einrichten(Option1[i]);
    Combo1[i] = new QComboBox(this);
    Combo1[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
    Tastensteuerung_einrichten(Combo1[i]);
  }
  // A year that is not in the list may be typed; Kriterien_lesen therefore reads the text and not
  // the index.
  Combo1[0]->setEditable(true);
  for (int i = 0; i < 4; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    Datumsfeld_einrichten(Text1[i], u'.');
  }
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Tastensteuerung_einrichten(Combo2);
  Combo3 = new QComboBox(this);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Tastensteuerung_einrichten(Combo3);
}

void KursSollstellung::Knoepfe_anlegen() {
  const QString tipp = QStringLiteral("Sollstellung für den markierten Kurs durchführen");
  Command2[0] = Befehlsknopf(this, QStringLiteral("Command2(0)"), QStringLiteral("&Sollstellung"), Bild_Sollstellung,
                             QStringLiteral("Picture2(0)"));
  Command2[1] = Befehlsknopf(this, QStringLiteral("Command2(1)"), QStringLiteral("Folgesollstellung"),
                             Bild_Sollstellung, QStringLiteral("Picture2(1)"));
  for (QPushButton* k : Command2) k->setToolTip(tipp);
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture3"));
  Command3->setToolTip(QStringLiteral("Sollstellungsliste drucken"));
  Command4 = Befehlsknopf(this, QStringLiteral("Command4"), QStringLiteral("Export"), Bild_Speichern,
                          QStringLiteral("Picture4"));
  Command7 = new QPushButton(QStringLiteral("A&ktualisieren"), this);
  Command7->setObjectName(QStringLiteral("Command7"));
  // In a QDialog a push button is otherwise a candidate for the Enter key; this takes it out, so
  // Enter in a field does not refresh the list through it.
  Command7->setAutoDefault(false);
  Command7->setToolTip(QStringLiteral("momentan angezeigte Liste aktualisieren"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
}

// Laid out, not placed: the captions must fit in whatever font the desktop gives.
QGridLayout* KursSollstellung::Kriterien_anordnen() {
  auto* kriterien = new QGridLayout;
  kriterien->addWidget(Beschriftung(this, "Veranstaltungsjahr "), 0, 0);
  kriterien->addWidget(Option1[0], 0, 1);
  kriterien->addWidget(Combo1[0], 0, 2);
  kriterien->addWidget(Beschriftung(this, "Beginndatum "), 1, 0);
  // Spans two rows, because this one button stands for the begin and the end limits together.
  kriterien->addWidget(Option1[1], 1, 1, 2, 1);
  kriterien->addWidget(Beschriftung(this, "Enddatum "), 2, 0);
  // i is the first field of a pair: fields 0 and 1 go to row 1 as begin, fields 2 and 3 to row 1 +
  // 2 / 2 = 2 as end.
  for (int i = 0; i < 4; i += 2) {
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(Text1[i]);
    zeile->addWidget(Beschriftung(this, "-"));
    zeile->addWidget(Text1[i + 1]);
    kriterien->addLayout(zeile, 1 + i / 2, 2);
  }
  kriterien->addWidget(Beschriftung(this, "Dozent "), 3, 0);
  kriterien->addWidget(Combo1[1], 3, 1, 1, 2);
  kriterien->addWidget(Beschriftung(this, "Veranstaltungsort "), 4, 0);
  kriterien->addWidget(Combo2, 4, 1, 1, 2, Qt::AlignLeft);
  kriterien->addWidget(Beschriftung(this, "Sollstellungsart "), 5, 0);
  kriterien->addWidget(Combo3, 5, 1, 1, 2, Qt::AlignLeft);
  return kriterien;
}

void KursSollstellung::anordnen() {
  QGridLayout* kriterien = Kriterien_anordnen();
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addWidget(Command7);
  knoepfe->addStretch();
  knoepfe->addWidget(Command3);
  knoepfe->addWidget(Command4);
  knoepfe->addStretch();
  for (QPushButton* k : {Command2[0], Command2[1], Command1}) knoepfe->addWidget(k);
  auto* raster = new QGridLayout(this);
  raster->addWidget(Beschriftung(this, "Kursgruppen"), 0, 0);
  raster->addWidget(Beschriftung(this, "Kurse mit noch offenen Teilnehmer-Sollstellungen"), 0, 1);
  raster->addWidget(TreeView1, 1, 0);
  raster->addLayout(kriterien, 2, 0);
  raster->addWidget(ListView1, 1, 1, 2, 1);
  raster->addLayout(knoepfe, 3, 0, 1, 2);
  raster->setColumnStretch(1, 3);
  raster->setColumnStretch(0, 2);
}

void KursSollstellung::Kontextmenue_anlegen() {
  PopUp_Kurse = new QMenu(QStringLiteral("Kurse"), this);
  PopUp_Kurse->setObjectName(QStringLiteral("PopUp_Kurse"));
  // Entry 0 is a filler, so that the positions match the names Pop_Kurse1(1) to Pop_Kurse1(5).
  // Entry 2 becomes a separator whatever its text.
  const char* punkte[] = {"",
                          "Kursdaten anzeigen",
                          "-",
                          "Sollstellungsliste drucken",
                          "Sollstellungsliste anzeigen",
                          "Sollstellungsliste exportieren"};
  for (int i = 1; i <= 5; ++i) {
    Pop_Kurse1[i] = i == 2 ? PopUp_Kurse->addSeparator() : PopUp_Kurse->addAction(QString::fromUtf8(punkte[i]));
    Pop_Kurse1[i]->setObjectName(QStringLiteral("Pop_Kurse1(%1)").arg(i));
  }
}

void KursSollstellung::Signale_verbinden() {
  // Does nothing while laedt_ is set. G.Kurs_ID is passed so that the course noted there is
  // selected again if the new list still contains it.
  const auto auffrischen = [this] {
    if (!laedt_) Fehler_melden([this] { Kursliste_aktualisieren(G.Kurs_ID); });
  };
  // activated reports a choice by the user and not a setCurrentIndex in code, so presetting the
  // boxes starts no query.
  connect(Combo1[0], &QComboBox::activated, this, auffrischen);
  connect(Combo1[1], &QComboBox::activated, this, auffrischen);
  connect(Combo2, &QComboBox::activated, this, auffrischen);
  connect(Combo3, &QComboBox::activated, this, auffrischen);
  connect(Command7, &QPushButton::clicked, this, auffrischen);
  connect(TreeView1, &QTreeWidget::itemClicked, this,
          [this] { Fehler_melden([this] { Kursliste_aktualisieren(G.Kurs_ID); }); });
  // clicked also fires for the button already chosen; that simply reads the list again.
  for (int i = 0; i < 2; ++i)
    connect(Option1[i], &QRadioButton::clicked, this, [this, i, auffrischen] {
      Filtermodus(i);
      auffrischen();
    });
  // Print, export and debit need a course, so the buttons follow the selection.
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { Knoepfe_setzen(auswahl() != nullptr); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int s) { Fehler_melden([&] { spalte_geklickt(s); }); });
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // An item view reports positions relative to its viewport, so the mapping starts there.
    // Without a selected course no menu opens.
    if (auswahl()) PopUp_Kurse->popup(ListView1->viewport()->mapToGlobal(p));
  });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command3, &QPushButton::clicked, this, Gefangen(this, &KursSollstellung::Liste_drucken));
  // The flag tells the button from the menu entry; it changes the wording of the export question
  // and nothing else.
  connect(Command4, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Liste_exportieren(false); }); });
  connect(Command1, &QPushButton::clicked, this, Gefangen(this, &KursSollstellung::schliessen));
  connect(Pop_Kurse1[1], &QAction::triggered, this, Gefangen(this, &KursSollstellung::Kurs_anzeigen));
  connect(Pop_Kurse1[3], &QAction::triggered, this, Gefangen(this, &KursSollstellung::Liste_drucken));
  connect(Pop_Kurse1[4], &QAction::triggered, this, Gefangen(this, &KursSollstellung::Liste_anzeigen));
  connect(Pop_Kurse1[5], &QAction::triggered, this, [this] { Fehler_melden([this] { Liste_exportieren(true); }); });
}

// The order matters: the defaults are set before Kursvorwahl_laden gets the same controls, and
// Filtermodus follows both because it goes by the button checked in the end. laedt_ stays set on
// return; aktivieren() clears it after reading the list.
void KursSollstellung::laden() {
  laedt_ = true;
  Kursstruktur_aufbauen(TreeView1, bilder_, 0, 0, nullptr);
  TreeView1->clearSelection();
  int anzahl = 0;
  bool gefunden = false;
  Dozenten_in_Combo(-1, anzahl, 0, Combo1[1], {}, gefunden);
  // Index 0 means no restriction to a lecturer; Kriterien_lesen takes entries above it.
  Combo1[1]->setCurrentIndex(0);
  Filter_vorbelegen();
  Kursvorwahl_laden(Option1[0], Option1[1], Combo1[0], Combo1[1], Combo2, Text1[0], Text1[1], Text1[2], Text1[3]);
  Filtermodus(Option1[0]->isChecked() ? 0 : 1);
  // Without this permission the second button is hidden and Combo3 gets one entry, so the list
  // stays with the first debit.
  Command2[1]->setVisible(G.Mehrfachsollstellung_erlaubt);
  Combo3->clear();
  Combo3->addItem(QStringLiteral("Erstsollstellung"), 0);
  if (G.Mehrfachsollstellung_erlaubt) Combo3->addItem(QStringLiteral("Folgesollstellung"), 1);
  Combo3->setCurrentIndex(0);
}

// With a Tagesdatum in 2024 the begin is limited to 01.01.2024 to 31.12.2024 and the end is left
// open. The date limits are the chosen mode, with the year box filled for a switch to the other
// one.
void KursSollstellung::Filter_vorbelegen() {
  const int jahr = static_cast<int>(zahlwert(G.Tagesdatum.right(4)).ganzzahl());
  Jahre_in_Combo(Combo1[0], jahr);
  for (QLineEdit* t : Text1) t->clear();
  Option1[1]->setChecked(true);
  Text1[0]->setText(QStringLiteral("01.01.") + QString::number(jahr));
  Text1[1]->setText(QStringLiteral("31.12.") + QString::number(jahr));
  Combo2->clear();
  Combo2->addItem(QStringLiteral("ALLE"), 0);
  Combo2->addItem(QStringLiteral("extern"), 1);
  Combo2->addItem(QStringLiteral("intern"), 2);
  Combo2->setCurrentIndex(0);
}

// The disabled inputs keep their text. It has no effect, because Kriterien_lesen goes by the
// checked button and does not read the inputs of the other mode.
void KursSollstellung::Filtermodus(int index) {
  Combo1[0]->setEnabled(index == 0);
  for (QLineEdit* t : Text1) t->setEnabled(index == 1);
}

// Without the right it returns false and reads nothing. The first call that passes reads the list
// and clears laedt_, from when on the filter controls refresh it; later calls leave the list as it
// is.
bool KursSollstellung::aktivieren() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  if (laedt_) {
    Fehler_melden([this] { Kursliste_aktualisieren(G.Kurs_ID); });
    laedt_ = false;
  }
  return true;
}

Sollstellungskriterien KursSollstellung::Kriterien_lesen() const {
  Sollstellungskriterien k;
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 0);
  if (gefunden) {
    // A class node sets the class alone. A node below another takes the class from its parent and
    // the group from itself, which is how the query tells the two cases apart. Any other node
    // without a parent restricts nothing.
    const bool klasse = Strukturknoten_Art(Knoten_Schluessel(knoten)) == Knotenart::Klasse;
    if (klasse) {
      k.klasse = zahlwert(Eintrag_Tag(knoten)).ganzzahl();
    } else if (knoten->parent()) {
      k.klasse = zahlwert(Eintrag_Tag(knoten->parent())).ganzzahl();
      k.gruppe = zahlwert(Eintrag_Tag(knoten)).ganzzahl();
    }
  }
  if (Combo1[1]->currentIndex() > 0) k.doz_id = Combo1[1]->currentData().toLongLong();
  // Year and date limits exclude each other. An empty year or date field leaves its criterion at
  // the default.
  if (Option1[0]->isChecked()) {
    if (!Combo1[0]->currentText().isEmpty()) k.jahr = static_cast<int>(zahlwert(Combo1[0]->currentText()).ganzzahl());
  } else {
    // The pointers must stand in the order of Text1: 0 and 1 limit the begin, 2 and 3 the end.
    int32_t* grenzen[4] = {&k.beginn_von, &k.beginn_bis, &k.ende_von, &k.ende_bis};
    for (int i = 0; i < 4; ++i)
      if (!Text1[i]->text().isEmpty()) *grenzen[i] = Datum_in_Zahl(Text1[i]->text());
  }
  if (Combo2->currentIndex() >= 0) k.ort = Combo2->currentData().toInt();
  return k;
}

// Rebuilds the list for the current filters and selects the course `kur_id` again if it is among
// the rows; otherwise nothing is selected and the buttons stay off. The kind of debit decides
// which of the two debit buttons is visible.
void KursSollstellung::Kursliste_aktualisieren(int64_t kur_id) {
  const bool folge = Combo3->currentIndex() > 0;
  Command2[0]->setVisible(!folge);
  Command2[1]->setVisible(folge);
  // The lambda limits the hourglass to the query; the rows are built after it is gone.
  const std::vector<Sollstellungskurs> kurse = [&] {
    Sanduhr sanduhr;
    return Sollstellung_Kurse_lesen(Kriterien_lesen(), folge);
  }();
  // clear() and the new selection would fire itemSelectionChanged and switch the buttons halfway
  // through. With the signals blocked, the button states have to be set by hand at the end.
  const QSignalBlocker sperre(ListView1);
  ListView1->clear();
  QTreeWidgetItem* gewaehlt = nullptr;
  for (const Sollstellungskurs& k : kurse) {
    auto* e = new QTreeWidgetItem(ListView1, {k.nummer, k.beginn, k.bezeichnung, k.dozent});
    e->setIcon(0, bilder_.value(0));
    // The id is stored as text; ausgewaehlter_kurs turns it back into a number.
    e->setData(0, TagRolle, QString::number(k.kur_id));
    if (k.kur_id == kur_id) gewaehlt = e;
  }
  // The query delivers the rows by name, but the column clicked last decides the order shown.
  sortieren();
  if (gewaehlt) {
    ListView1->setCurrentItem(gewaehlt);
    gewaehlt->setSelected(true);
  }
  ListView1->setEnabled(!kurse.empty());
  Knoepfe_setzen(false);
  // A course found again leaves its first debit, print and export usable.
  if (gewaehlt) {
    Command2[0]->setEnabled(true);
    Command3->setEnabled(true);
    Command4->setEnabled(true);
  }
}

// Sets the hidden debit button as well, so its state fits when the other kind of debit brings it
// up.
void KursSollstellung::Knoepfe_setzen(bool freigabe) {
  for (QPushButton* k : Command2) k->setEnabled(freigabe);
  Command3->setEnabled(freigabe);
  Command4->setEnabled(freigabe);
}

// Column 1 holds the begin as text, where 02.01.2025 would come before 15.03.2024, so it gets a
// sort of its own. The other columns are sorted as text.
void KursSollstellung::sortieren() {
  if (sortierspalte_ == 1) {
    int reihenfolge = 0;
    ListView_Datumsortierung(ListView1, 2, 3, reihenfolge);
  } else {
    ListView1->sortItems(sortierspalte_, Qt::AscendingOrder);
  }
}

// The column is kept, so the next refresh sorts the new rows the same way.
void KursSollstellung::spalte_geklickt(int spalte) {
  sortierspalte_ = spalte;
  sortieren();
}

QTreeWidgetItem* KursSollstellung::auswahl() const {
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  return gefunden ? e : nullptr;
}

// 0 stands for no selection; the callers do nothing for a value that is not above 0.
int64_t KursSollstellung::ausgewaehlter_kurs() const {
  QTreeWidgetItem* e = auswahl();
  return e ? zahlwert(Eintrag_Tag(e)).ganzzahl() : 0;
}

void KursSollstellung::Sollstellung_durchfuehren(int art) {
  // The right is checked again at the moment of the debit, not just when the dialog is activated.
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return;
  const int64_t kur_id = ausgewaehlter_kurs();
  if (kur_id <= 0) return;
  // The list is read again when the call gives true, since the debit changes which courses belong
  // in it. The 0 leaves no course selected.
  if (Kurs_sollstellen_gesperrt(kur_id, art)) Kursliste_aktualisieren(0);
}

// Serves the printer, the preview and the export with one order: questions, file name and run are
// handed over as functions, and Liste_befehlen gets the target.
void KursSollstellung::Liste_ausgeben(int ziel, bool aus_menue) {
  QTreeWidgetItem* e = auswahl();
  if (!e) return;
  const int64_t kur_id = zahlwert(Eintrag_Tag(e)).ganzzahl();
  if (kur_id <= 0) return;
  // Number and id are taken out of the row here and captured by value, so the functions below do
  // not depend on the row still being in the list.
  const QString nummer = e->text(0);
  Listenauftrag a;
  a.eltern = this;
  // As a function, the question fetches the printer name when it is asked for, not when the order
  // is built.
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie die Liste der Sollstellungen zu diesem Kurs auf ") + Druckername() +
           QStringLiteral(" ausgeben?");
  };
  a.exportfrage = [aus_menue] {
    return aus_menue ? QStringLiteral("Möchten Sie die Liste der Sollstellungen zu diesem Kurs exportieren?")
                     : QStringLiteral("Möchten Sie die Sollstellungsliste zu diesem Kurs exportieren??");
  };
  a.exportname = [nummer] { return Sollstellungsliste_Dateiname(nummer); };
  a.exportvorsatz = QStringLiteral("Teilnehmerliste wurde exportiert. ");
  // The inner `ziel` hides the parameter of the method: the run uses the target passed to it when
  // it is called.
  a.lauf = [kur_id](int ziel, const QString& pfad) { return Sollstellungsliste_Kurs(ziel, kur_id, pfad); };
  Liste_befehlen(ziel, a);
}

void KursSollstellung::Liste_drucken() { Liste_ausgeben(Ziel_Drucker, false); }

void KursSollstellung::Liste_anzeigen() { Liste_ausgeben(Ziel_Anzeige, false); }

void KursSollstellung::Liste_exportieren(bool aus_menue) { Liste_ausgeben(Ziel_Export, aus_menue); }

void KursSollstellung::Kurs_anzeigen() {
  const int64_t kur_id = ausgewaehlter_kurs();
  if (kur_id <= 0) return;
  // The id is handed over through the global, so it must be set before the window opens. The next
  // refresh also uses it to select this course again.
  G.Kurs_ID = kur_id;
  G.Aufrufmodus_Kurs = Kursaufruf::Fremdformular;
  Fenster_zeigen(Fensterart::Kursbearbeitung, this, this);
}

// Saves the filters that laden() gets back through Kursvorwahl_laden. The base class has to be
// named in the call, because the override below does nothing.
void KursSollstellung::schliessen() {
  Kursvorwahl_speichern(Option1[0], Option1[1], Combo1[0], Combo1[1], Combo2, Text1[0], Text1[1], Text1[2], Text1[3]);
  QDialog::reject();
}

// In a QDialog the Escape key and the close button of the window both end in reject(), so the
// empty override keeps the dialog open for them.
void KursSollstellung::reject() {
  // Only "Abbrechen" closes the dialog.
}

// G.Kurs_ID is set first, because aktivieren() selects that course when it reads the list for the
// first time.
int KursSollstellung_zeigen(QWidget* eltern, int64_t kur_id, Aktivierbar* oeffner) {
  G.Kurs_ID = kur_id;
  KursSollstellung dialog(eltern);
  return Modal_zeigen(dialog, oeffner);
}

} // namespace velkaro
