/*
 * Shows the courses that match a filter and starts the work on them: open, create, copy, delete,
 * statistic, lists and web export. The constructor builds the form and its default filter without
 * loading; aktivieren then restores the saved filter and loads. Filter_anwenden gathers the filter
 * from the tree and the fields, Kursliste_laden rebuilds the rows from it, and Auswahlstatus sets
 * the buttons to match the selection. Laden_aktiv and wiederherstellen_ hold back reloads while
 * code sets the fields, and Filter_behalten spares the filter at one re-activation. G.Kurs_ID
 * carries the course to open and the row to select after a reload.
 */
#include "courses/Kurswahl.h"

#include "core/Fehlerfalle.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Stammdaten.h"
#include "core/Zahlwert.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Exportname.h"
#include "courses/Kursduplikat.h"
#include "courses/Webexport.h"
#include "lists/KursListen.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "output/Ausgabe.h"
#include "sheets/StammDrucken.h"
#include "statistics/Einzelkursstatistik.h"

#include <QDir>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace velkaro {
namespace {

constexpr int Breite = 13700, Hoehe = 6620;
constexpr int Listenbreite = 8600; // twips of the course list when the columns are laid out
constexpr int Frage_JaNein = Frage + JaNein;

const QString Nicht_definiert = QStringLiteral(
    "Der zu duplizierende Kurs ist nicht richtig definiert, bitte wiederholen Sie die Auswahl.");

// Serves tree nodes and course rows alike. A course row gives its id as text, which is turned back
// into a number here.
int64_t tag_zahl(const QTreeWidgetItem* e) { return zahlwert(Eintrag_Tag(e)).ganzzahl(); }

// Orders of the list: a column's text under the program's collation; the start
// dates as dates, a text that is no date after them.
template <class Paar> bool vor(const Paar& a, const Paar& b) { return a.first < b.first; }
// Puts the year first so that comparing texts compares dates: 05.03.2024 becomes 2024.03.05 and
// sorts before 2024.12.01. A text that fails the check is returned as it stands.
QString Datumsschluessel(const QString& text) {
  QString d = text, normal;
  return Datum_pruefen(d, normal) ? Datum_aus_Text(normal).toString(QStringLiteral("yyyy.MM.dd")) : d;
}

// A row of the course list that shows its course's values instead of copies of
// them: 20,000 rows are made and dropped at every reload.
class Kurseintrag : public QTreeWidgetItem {
public:
  Kurseintrag(Kurszeile zeile, const QIcon& bild) : QTreeWidgetItem(UserType), z_(std::move(zeile)), bild_(bild) {}
  // The four columns, the icon and the tag are answered from the members; other roles and columns
  // go to the base class. Calling setText on one of the four columns would store a value in the
  // base class that is never shown, because the member answers first.
  QVariant data(int spalte, int rolle) const override {
    if (rolle == Qt::DisplayRole || rolle == Qt::EditRole) {
      switch (spalte) {
      case 0: return z_.nummer;
      case 1: return z_.beginn;
      case 2: return z_.bezeichnung;
      case 3: return z_.dozent;
      default: break;
      }
    } else if (spalte == 0 && rolle == Qt::DecorationRole) {
      return bild_;
    } else if (spalte == 0 && rolle == TagRolle) {
      return QString::number(z_.kur_id);
    }
    return QTreeWidgetItem::data(spalte, rolle);
  }

private:
  Kurszeile z_;
  QIcon bild_;
};

// Gives an empty text when the course no longer exists.
QString kursnummer(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [kur_nummer] from [kurse] where [kur_id] = ?;"),
            {Wert(static_cast<long long>(kur_id))});
  return q.naechste() ? q.text("kur_nummer") : QString();
}

} // namespace

// Reads the level at each call, so a changed level takes effect at the next call without
// rebuilding the form.
bool Kurswahl::Aenderungen_erlaubt() { return Ebene_erlaubt(G.Berechtigungen[0], Aenderung_Ebene); }

// Connected from here; each handler checks the level itself.
std::span<const Schreibbefehl<Kurswahl>> Kurswahl::Schreibbefehle() {
  using K = Kurswahl;
  // Static, because the returned span only points at these entries and must stay valid after the
  // function ends.
  static constexpr Schreibbefehl<K> befehle[] = {
      {"Command3", [](K& f) { f.Command3_Click(); }, Aenderung_Ebene},
      {"Command4", [](K& f) { f.Command4_Click(); }, Aenderung_Ebene},
      {"Command10", [](K& f) { f.Command10_Click(); }, Aenderung_Ebene},
      {"Command8", [](K& f) { f.Command8_Click(); }, Aenderung_Ebene},
  };
  return befehle;
}

Kurswahl::Kurswahl(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Kurswahl"));
  setWindowTitle(QStringLiteral("Kursauswahl"));
  const QStyle* stil = style();
  // Index 2 is the icon of the course rows in Kursliste_laden; the tree receives the whole list.
  bilder_ = {stil->standardIcon(QStyle::SP_DirHomeIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};
  aufbauen();
  Form_initialisieren(this, Breite, Hoehe);
  Schliessen_entfernen(this);

  // Load step: structure, lecturers, columns and default filters without reloads.
  Laden_aktiv = true;
  // With false here, the first aktivieren loads the saved filter over the defaults set below.
  Filter_behalten = false;
  Rahmen_zentrieren(this, Frame1, 6600, 2200);
  Frame1->hide();
  // Tree and lecturer box are filled in separate guarded steps, so that a failure in the first
  // does not keep the second from running.
  Fehler_melden([this] {
    // The tree's selection signal reloads without asking Laden_aktiv, so the flag alone would not
    // stop it; the signals have to be blocked.
    const QSignalBlocker sperre(TreeView1);
    Kursstruktur_aufbauen(TreeView1, bilder_, 0, 0, nullptr);
    TreeView1->clearSelection();
  });
  Fehler_melden([this] {
    int anzahl = 0;
    bool gefunden = false;
    Dozenten_in_Combo(-1, anzahl, 0, Combo1[1], Bedingung{}, gefunden);
  });
  Spalten_definieren();
  Filter_vorbelegen();
  Laden_aktiv = false;
  // Depends on the rights level alone. Auswahlstatus leaves this button untouched, so it is set
  // here and in Form_aktivieren.
  Command3->setEnabled(Aenderungen_erlaubt());
  Auswahlstatus(false);
}

Kurswahl::~Kurswahl() = default;

// The order counts: the layout, the tab order and the connections use widgets that the steps
// before them create, so Signale_verbinden comes last.
void Kurswahl::aufbauen() {
  auto* kursgruppen = new QLabel(QStringLiteral("Kursgruppen"), this);
  kursgruppen->setObjectName(QStringLiteral("Label1(0)"));
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* kurse = new QLabel(QStringLiteral("Kurse"), this);
  kurse->setObjectName(QStringLiteral("Label1(1)"));
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

  Filterfelder_anlegen();
  QGridLayout* filter = Filter_anordnen();
  Knoepfe_anlegen();

  auto* raster = new QGridLayout(this);
  raster->addWidget(kursgruppen, 0, 0);
  raster->addWidget(TreeView1, 1, 0);
  raster->addLayout(filter, 2, 0);
  raster->addWidget(kurse, 0, 1);
  raster->addWidget(ListView1, 1, 1, 2, 1);
  raster->setColumnStretch(0, 2);
  raster->setColumnStretch(1, 3);
  raster->setRowStretch(1, 1);
  raster->addLayout(
      Knopfleiste({Command7, Command6, Command4, Command3, Command10, Command5, Command2, Command11, Command1}), 3, 0,
      1, 2);

  Duplikatrahmen_aufbauen();
  Kontextmenue_aufbauen();
  Tabreihenfolge_setzen();
  Signale_verbinden();
}

void Kurswahl::Filterfelder_anlegen() {
  Option1[0] = new QRadioButton(QStringLiteral("Veranstaltungsjahr "), this);
  Option1[1] = new QRadioButton(this);
  Combo1[0] = new QComboBox(this);
  Combo1[0]->setEditable(true);
  // A typed year is not added to the list, but Filter_anwenden reads the text of the box and so
  // respects it. Typing a year that is not in the list does not change the index, so it takes
  // effect at the next reload, for example through Command7.
  Combo1[0]->setInsertPolicy(QComboBox::NoInsert);
  Combo1[1] = new QComboBox(this);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  for (int i = 0; i < 2; ++i) {
    Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    Combo1[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
    Tastensteuerung_einrichten(Option1[i]);
    Tastensteuerung_einrichten(Combo1[i]);
  }
  Tastensteuerung_einrichten(Combo2);
  for (int i = 0; i < 4; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    // Ten characters hold a full date such as 31.12.2024.
    Text1[i]->setMaxLength(10);
    // Digits and "." only, "," becomes "."; Enter moves on.
    Eingabefeld_einrichten(Text1[i], QStringLiteral("11"));
    // Lets eventFilter select the text on entering a field and check the date on leaving it.
    Text1[i]->installEventFilter(this);
  }
}

QGridLayout* Kurswahl::Filter_anordnen() {
  auto* filter = new QGridLayout;
  auto beschriftung = [&](const char* text, int zeile) {
    filter->addWidget(new QLabel(QString::fromUtf8(text), this), zeile, 0);
  };
  // A period: its caption, the first date, a dash and the second date.
  auto zeitraum = [&](const char* text, int zeile, QLineEdit* von, QLineEdit* bis) {
    beschriftung(text, zeile);
    filter->addWidget(von, zeile, 1);
    filter->addWidget(new QLabel(QStringLiteral("-"), this), zeile, 2);
    filter->addWidget(bis, zeile, 3);
  };
  filter->addWidget(Option1[0], 0, 0);
  filter->addWidget(Combo1[0], 0, 1, 1, 3);
  zeitraum("Beginndatum ", 1, Text1[0], Text1[1]);
  filter->addWidget(Option1[1], 2, 0);
  zeitraum("Enddatum ", 3, Text1[2], Text1[3]);
  beschriftung("Dozent ", 4);
  filter->addWidget(Combo1[1], 4, 1, 1, 3);
  beschriftung("Veranstaltungsort ", 5);
  filter->addWidget(Combo2, 5, 1, 1, 3);
  return filter;
}

void Kurswahl::Knoepfe_anlegen() {
  auto knopf = [this](const char* name, const char* text) {
    auto* k = new QPushButton(QString::fromUtf8(text), this);
    k->setObjectName(QString::fromLatin1(name));
    // In a dialog Enter would otherwise press an auto-default button, while Enter in the date
    // fields is meant to move on.
    k->setAutoDefault(false);
    return k;
  };
  Command7 = knopf("Command7", "A&ktualisieren");
  Command7->setToolTip(QStringLiteral("momentan angezeigte Liste aktualisieren"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("Kurslisten"), Bild_Drucken,
                          QStringLiteral("Picture4"));
  Command6->setToolTip(QStringLiteral("Kurslisten drucken"));
  Command4 = Befehlsknopf(this, QStringLiteral("Command4"), QStringLiteral("&Löschen"), Bild_Loeschen,
                          QStringLiteral("Picture3"));
  Command3 = knopf("Command3", "&Neu");
  Command10 = knopf("Command10", "Duplikat");
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("S&tatistik"), Bild_Statistik,
                          QStringLiteral("Picture5"));
  Command5->setToolTip(QStringLiteral("Statistik zum aktuellen Kurs anzeigen"));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Bearbeiten"), Bild_OK,
                          QStringLiteral("Picture2(0)"));
  Command11 = knopf("Command11", "Website-Exp.");
  Command11->setToolTip(
      QStringLiteral("Aufbereitung der Kursdaten und FPD-Upload an die WEB-Site zur automatischen Veröffentlichung."));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1(0)"));
  // The statistic waits for a chosen course.
  Command5->setEnabled(false);
}

// The duplication frame lies over the form, hidden until a copy is started.
void Kurswahl::Duplikatrahmen_aufbauen() {
  Frame1 = new QGroupBox(QStringLiteral(" Kurs duplizieren "), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  // The frame is in no layout and covers other widgets; without a filled background they would
  // show through.
  Frame1->setAutoFillBackground(true);
  auto* rahmen = new QVBoxLayout(Frame1);
  const char* const arten[] = {"Kurs teilweise duplizieren - nur Rumpfdaten übernehmen",
                               "Kurs teilweise duplizieren - alle Kursinformationen übernehmen (ohne Teilnehmer)",
                               "Kurs komplett duplizieren - Kursdaten inkl. Teilnehmer übernehmen"};
  for (int i = 0; i < 3; ++i) {
    // Frame1 as parent makes these three an exclusive group of their own. With the form as parent
    // they would share one with Option1, and choosing a kind of copy would clear the period mode.
    Option2[i] = new QRadioButton(QString::fromUtf8(arten[i]), Frame1);
    Option2[i]->setObjectName(QStringLiteral("Option2(%1)").arg(i));
    rahmen->addWidget(Option2[i]);
  }
  Command8 = Befehlsknopf(Frame1, QStringLiteral("Command8"), QStringLiteral("OK"), Bild_OK,
                          QStringLiteral("Picture2(1)"));
  Command9 = Befehlsknopf(Frame1, QStringLiteral("Command9"), QStringLiteral("Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1(1)"));
  rahmen->addLayout(Knopfleiste({Command8, Command9}));
}

void Kurswahl::Kontextmenue_aufbauen() {
  PopUp_Kurse = new QMenu(QStringLiteral("Kurse"), this);
  PopUp_Kurse->setObjectName(QStringLiteral("PopUp_Kurse"));
  // The empty first element makes the position equal to the menu index, so entry 8 here is index 8
  // in Pop_Kurse1_Click. Inserting an entry shifts the numbers tested there and in Auswahlstatus.
  const char* const eintraege[] = {nullptr,
                                   "Teilnehmerliste drucken",
                                   "Teilnehmerliste anzeigen",
                                   "Teilnehmerliste exportieren",
                                   "Teilnehmerliste drucken (Kurzform)",
                                   "Teilnehmerliste anzeigen (Kurzform)",
                                   "Teilnehmerliste exportieren (Kurzform)",
                                   "-",
                                   "Anwesenheitsliste drucken",
                                   "-",
                                   "Kursstatistik anzeigen",
                                   "-",
                                   "Kurs duplizieren"};
  for (int i = 1; i <= 12; ++i) {
    if (QByteArray(eintraege[i]) == "-") {
      Pop_Kurse1[i] = PopUp_Kurse->addSeparator();
    } else {
      Pop_Kurse1[i] = PopUp_Kurse->addAction(QString::fromUtf8(eintraege[i]));
      connect(Pop_Kurse1[i], &QAction::triggered, this,
              [this, i] { Fehler_melden([this, i] { Pop_Kurse1_Click(i); }); });
      // The lists, the attendance list, the statistic and the copy are there.
      Pop_Kurse1[i]->setEnabled(i <= 6 || i == 10 || i == 12);
    }
    Pop_Kurse1[i]->setObjectName(QStringLiteral("Pop_Kurse1(%1)").arg(i));
  }
  // The condition in the loop leaves out index 8, the attendance list, which is enabled here. Of
  // the disabled indexes 7, 9 and 11 remain, and these are separators.
  Pop_Kurse1[8]->setEnabled(true);
}

// Order of TAB (and of Enter in the date fields).
void Kurswahl::Tabreihenfolge_setzen() {
  const std::vector<QWidget*> reihe = {ListView1, TreeView1, Option1[0], Combo1[0], Option1[1], Text1[0], Text1[1],
                                       Text1[2],  Text1[3],  Combo1[1],  Combo2,    Command7,   Command6, Command4,
                                       Command3,  Command10, Command5,   Command2,  Command1,   Command11};
  // Each call places the second widget behind the first, so the pairs must be linked from front to
  // back.
  for (size_t i = 1; i < reihe.size(); ++i) QWidget::setTabOrder(reihe[i - 1], reihe[i]);
}

void Kurswahl::Signale_verbinden() {
  // Reloads without looking at the flags. Code that changes the tree's selection itself therefore
  // has to block the tree's signals, as the constructor and Command11_Click do.
  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this,
          [this] { Fehler_melden([this] { Filter_anwenden(G.Kurs_ID); }); });
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
    QTreeWidgetItem* e = nullptr;
    bool gefunden = false;
    ListView_Auswahl(ListView1, e, gefunden);
    Auswahlstatus(gefunden);
  });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, Gefangen(this, &Kurswahl::ListView1_DblClick));
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int k) { Fehler_melden([&] { ListView1_ColumnClick(k); }); });
  // The menu opens only with a chosen course. That is why Auswahlstatus can let its copy entry
  // depend on the rights level alone.
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (Ausgewaehlter_Kurs() != 0) PopUp_Kurse->popup(ListView1->viewport()->mapToGlobal(p));
  });
  for (int i = 0; i < 2; ++i) {
    connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool an) {
      // A change of mode fires toggled for both buttons, once off and once on. Reacting to "on"
      // alone gives one reload instead of two.
      if (an) Fehler_melden([this, i] { Option1_Click(i); });
    });
  }
  // Filling or presetting a box also changes its index; the two flags keep that from starting a
  // query each time.
  for (QComboBox* box : {Combo1[0], Combo1[1], Combo2})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!Laden_aktiv && !wiederherstellen_) Fehler_melden([this] { Filter_anwenden(G.Kurs_ID); });
    });
  // Command3, Command4, Command8 and Command10 are missing here on purpose of the rights check:
  // they are connected through Schreibbefehle, and a second connection would run them twice.
  const std::pair<QPushButton*, void (Kurswahl::*)()> knoepfe[] = {
      {Command1, &Kurswahl::Command1_Click},   {Command2, &Kurswahl::Command2_Click},
      {Command6, &Kurswahl::Command6_Click},   {Command5, &Kurswahl::Command5_Click},
      {Command7, &Kurswahl::Command7_Click},   {Command9, &Kurswahl::Command9_Click},
      {Command11, &Kurswahl::Command11_Click},
  };
  for (const auto& [knopf, handler] : knoepfe) connect(knopf, &QPushButton::clicked, this, Gefangen(this, handler));
  Schreibbefehle_verbinden(this, Schreibbefehle());
}

void Kurswahl::Spalten_definieren() {
  Berichtsliste_einrichten(ListView1, {{"Kursnummer", 180}, {"Kursbeginn", 180}, {"Bezeichnung", 300}, {"Dozent", 180}},
                           Listenbreite);
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSortIndicatorShown(true);
  ListView1->header()->setSortIndicator(0, Qt::AscendingOrder);
  // Has to agree with the sort indicator above, since Kursliste_laden passes it to the query.
  // Values from 0 name a column; -1 stands for sorting by start date.
  sortierspalte_ = 0;
}

void Kurswahl::Filter_vorbelegen() {
  // The last four characters are the year: 05.03.2024 gives 2024, and the start period becomes
  // 01.01.2024 to 31.12.2024.
  const int jahr = static_cast<int>(zahlwert(G.Tagesdatum.right(4)).ganzzahl());
  Jahre_in_Combo(Combo1[0], jahr);
  for (QLineEdit* t : Text1) t->clear();
  // setChecked emits toggled only on a change, so the direct call below sets the enabled state of
  // the fields in either case. Laden_aktiv is still set by the constructor, so neither reloads.
  Option1[1]->setChecked(true);
  Option1_Click(1);
  Text1[0]->setText(QStringLiteral("01.01.") + QString::number(jahr));
  Text1[1]->setText(QStringLiteral("31.12.") + QString::number(jahr));
  Combo2->clear();
  // The number behind each entry goes into t[2] in Filter_anwenden; changing the order of the
  // entries is harmless, changing the numbers alters the query.
  Combo2->addItem(QStringLiteral("ALLE"), 0);
  Combo2->addItem(QStringLiteral("extern"), 1);
  Combo2->addItem(QStringLiteral("intern"), 2);
  Combo2->setCurrentIndex(0);
}

bool Kurswahl::aktivieren() {
  try {
    // Filter_behalten is set before something is opened from here and is valid for one activation.
    // It is reset below, so that the next activation takes the saved filter again.
    if (!Filter_behalten) {
      // Restoring changes several fields one after another. The flag leaves the single reload to
      // Filter_anwenden below.
      wiederherstellen_ = true;
      Kursvorwahl_laden(Option1[0], Option1[1], Combo1[0], Combo1[1], Combo2, Text1[0], Text1[1], Text1[2], Text1[3]);
      wiederherstellen_ = false;
    }
    Filter_behalten = false;
    Filter_anwenden(G.Kurs_ID);
  } catch (const Fehler& f) {
    // Without this reset a failed restore would leave the filter boxes without effect.
    wiederherstellen_ = false;
    Meldung(f.meldung(), Kritisch);
  }
  return true;
}

// Fields left untouched keep the zero they are initialised with. kurs_id does not filter; it names
// the row to select after loading.
void Kurswahl::Filter_anwenden(int64_t kurs_id) {
  Filter_Struktur s{};
  Filter_Termin t{};
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 2);
  // The root has no parent and sets no course group, so selecting it shows the courses of all
  // groups.
  if (gefunden && knoten->parent()) {
    // A node directly below the root fills s[0]. One level deeper the parent fills s[0] and the
    // node s[1]: node 12 under group 3 gives 3 and 12.
    if (knoten->parent() == TreeView1->topLevelItem(0)) {
      s[0] = tag_zahl(knoten);
    } else {
      s[0] = tag_zahl(knoten->parent());
      s[1] = tag_zahl(knoten);
    }
  }
  // The first entry and an empty selection both mean no lecturer filter.
  if (Combo1[1]->currentIndex() > 0) s[4] = Combo1[1]->currentData().toLongLong();
  // The year and the date fields exclude each other. In year mode with an empty box neither branch
  // applies, and the period stays open.
  if (Option1[0]->isChecked() && !Combo1[0]->currentText().isEmpty()) {
    t[1] = zahlwert(Combo1[0]->currentText()).ganzzahl();
  } else if (Option1[1]->isChecked()) {
    // A date that cannot be read leaves its bound open.
    for (int i = 0; i < 4; ++i) {
      QString datum = Text1[i]->text(), normal;
      // Fields 0 and 1, the start dates, go to t[3] and t[4]; fields 2 and 3, the end dates, go to
      // t[5] and t[6].
      if (!datum.isEmpty() && Datum_pruefen(datum, normal)) t[3 + i] = Datum_in_Zahl(normal);
    }
  }
  if (Combo2->currentIndex() >= 0) t[2] = Combo2->currentData().toLongLong();
  Kursliste_laden(s, t, kurs_id);
}

// Reads first, then builds the rows in their final order and adds them in one call. A reload
// replaces the items, so pointers to earlier rows must not be kept.
void Kurswahl::Kursliste_laden(const Filter_Struktur& s, const Filter_Termin& t, int64_t kurs_id) {
  Sanduhr sanduhr;
  std::vector<Kurszeile> zeilen;
  // Stops painting while the rows are exchanged. The failure path below has to switch it on again
  // too, or the list would stay frozen.
  ListView1->setUpdatesEnabled(false);
  {
    // Clearing could report a changed selection; the buttons are set once at the end instead.
    const QSignalBlocker sperre(ListView1);
    ListView1->clear();
  }
  try {
    zeilen = Kursliste_lesen(s, t, sortierspalte_);
  } catch (const Fehler&) {
    ListView1->setUpdatesEnabled(true);
    // After a failed query the list is empty and disabled and the course buttons are off. The
    // error goes on to the caller, which reports it.
    ListView1->setEnabled(false);
    Auswahlstatus(false);
    throw;
  }
  // The rows come in the order the list shows (the list sorting 20,000 rows itself
  // would cost several times the query); only the start dates are put in order here.
  std::vector<std::pair<QString, size_t>> reihe;
  reihe.reserve(zeilen.size());
  for (size_t i = 0; i < zeilen.size(); ++i)
    reihe.emplace_back(sortierspalte_ < 0 ? Datumsschluessel(zeilen[i].beginn) : QString(), i);
  // The comparison looks at the date key alone, and the stable sort keeps courses with the same
  // start date in the order the query gave.
  if (sortierspalte_ < 0) std::stable_sort(reihe.begin(), reihe.end(), vor<std::pair<QString, size_t>>);
  QList<QTreeWidgetItem*> eintraege;
  eintraege.reserve(static_cast<qsizetype>(zeilen.size()));
  QTreeWidgetItem* gewaehlt = nullptr;
  const QIcon bild = bilder_.value(2);
  for (const auto& [schluessel, i] : reihe) {
    // Compared before the next line moves the row out of zeilen. Each index occurs once in reihe,
    // so no row is moved twice.
    const bool dieser = zeilen[i].kur_id == kurs_id;
    auto* e = new Kurseintrag(std::move(zeilen[i]), bild);
    if (dieser) gewaehlt = e;
    eintraege.push_back(e);
  }
  {
    const QSignalBlocker sperre(ListView1);
    // From here on the list owns the items and deletes them at the next clear.
    ListView1->addTopLevelItems(eintraege);
    if (gewaehlt) {
      ListView1->setCurrentItem(gewaehlt);
      gewaehlt->setSelected(true);
    }
  }
  ListView1->setUpdatesEnabled(true);
  if (gewaehlt) ListView1->scrollToItem(gewaehlt);
  ListView1->setEnabled(ListView1->topLevelItemCount() > 0);
  // The signals were blocked while selecting, so the buttons have to be brought into line by hand.
  Auswahlstatus(gewaehlt != nullptr);
}

void Kurswahl::Auswahlstatus(bool ausgewaehlt) {
  const bool erlaubt = Aenderungen_erlaubt();
  Command2->setEnabled(ausgewaehlt);
  Command4->setEnabled(ausgewaehlt && erlaubt);
  Command5->setEnabled(ausgewaehlt);
  Command10->setEnabled(ausgewaehlt && erlaubt);
  Pop_Kurse1[12]->setEnabled(erlaubt);
}

// Returns 0 when nothing is selected; the callers test for it before they act.
int64_t Kurswahl::Ausgewaehlter_Kurs() const {
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  return gefunden ? tag_zahl(e) : 0;
}

// Locks the form while the copy frame is open, and releases it afterwards. With the list locked,
// the course chosen as source cannot change until the frame closes.
void Kurswahl::Form_aktivieren(bool ein) {
  for (QWidget* w : std::initializer_list<QWidget*>{Text1[0], Text1[1], Text1[2], Text1[3], Combo1[0], Combo1[1],
                                                    Combo2, Option1[0], Option1[1], TreeView1})
    w->setEnabled(ein);
  // An empty list stays disabled, as after loading.
  ListView1->setEnabled(ein && ListView1->topLevelItemCount() > 0);
  Command1->setEnabled(ein);
  Command3->setEnabled(ein && Aenderungen_erlaubt());
  Command7->setEnabled(ein);
  Command11->setEnabled(ein);
  if (ein) {
    // The period fields follow the chosen mode again.
    Combo1[0]->setEnabled(Option1[0]->isChecked());
    for (QLineEdit* t : Text1) t->setEnabled(!Option1[0]->isChecked());
    Auswahlstatus(Ausgewaehlter_Kurs() != 0);
  } else {
    // Auswahlstatus(false) would not be enough: it leaves the copy entry of the menu to the rights
    // level, while here it has to be off as well.
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
    Command10->setEnabled(false);
    Pop_Kurse1[12]->setEnabled(false);
  }
}

void Kurswahl::Option1_Click(int index) {
  Combo1[0]->setEnabled(index == 0);
  for (QLineEdit* t : Text1) t->setEnabled(index == 1);
  // While the flags are set, only the enabled state of the fields changes.
  if (!Laden_aktiv && !wiederherstellen_) Filter_anwenden(G.Kurs_ID);
}

bool Kurswahl::Datumsfeld_verlassen(int index) {
  QLineEdit* feld = Text1[index];
  // An empty field is a valid open bound. The flag covers the time of the message box, which takes
  // the focus itself and could otherwise start the same check again.
  if (im_verlassen_ || feld->text().isEmpty()) return true;
  QString datum = feld->text(), normal;
  if (!Datum_pruefen(datum, normal)) {
    im_verlassen_ = true;
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    im_verlassen_ = false;
    // The focus change is still under way here, so the focus is put back afterwards from the event
    // loop. With the field as context the call is dropped if the field has been destroyed by then.
    QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
    return false;
  }
  // Writes the normalised date back but does not reload; the new bound counts at the next
  // Filter_anwenden.
  feld->setText(normal);
  return true;
}

bool Kurswahl::eventFilter(QObject* objekt, QEvent* ereignis) {
  for (int i = 0; i < 4; ++i) {
    if (objekt != Text1[i]) continue;
    // Deferred, because the mouse click that brings the focus places the cursor afterwards and
    // would undo the selection.
    if (ereignis->type() == QEvent::FocusIn) QTimer::singleShot(0, Text1[i], &QLineEdit::selectAll);
    else if (ereignis->type() == QEvent::FocusOut) Datumsfeld_verlassen(i);
  }
  return QDialog::eventFilter(objekt, ereignis);
}

void Kurswahl::ListView1_ColumnClick(int spalte) {
  if (spalte == 1) {
    // Remembered so that the next load puts the rows in date order as well.
    sortierspalte_ = -1;
    int reihenfolge = 0;
    ListView_Datumsortierung(ListView1, 2, 3, reihenfolge);
  } else if (spalte >= 0 && spalte < ListView1->columnCount()) {
    sortierspalte_ = spalte;
    // Taking the rows out and putting them back disturbs the selection; blocked signals keep the
    // buttons from following these steps in between.
    const QSignalBlocker sperre(ListView1);
    QTreeWidgetItem* aktuell = ListView1->currentItem();
    // Noted before the rows are taken out, since a removed row loses its selection.
    const bool gewaehlt = aktuell && aktuell->isSelected();
    std::vector<std::pair<QString, QTreeWidgetItem*>> reihe;
    // takeChildren hands over the items without deleting them. They belong to nobody until
    // addTopLevelItems returns them to the list. The key is built once per row, not at each
    // comparison.
    for (QTreeWidgetItem* e : ListView1->invisibleRootItem()->takeChildren())
      reihe.emplace_back(Vergleichsschluessel(e->text(spalte)), e);
    std::stable_sort(reihe.begin(), reihe.end(), vor<std::pair<QString, QTreeWidgetItem*>>);
    QList<QTreeWidgetItem*> eintraege;
    for (const auto& [schluessel, e] : reihe) eintraege.push_back(e);
    ListView1->addTopLevelItems(eintraege);
    if (aktuell) {
      ListView1->setCurrentItem(aktuell);
      aktuell->setSelected(gewaehlt);
    }
  }
}

// The form gets no course as an argument, so both globals have to be set before it is constructed.
// G.Kurs_ID is also the row that a later reload selects.
void Kurswahl::Kurs_oeffnen(int64_t kurs_id, int aufrufmodus) {
  G.Kurs_ID = kurs_id;
  G.Aufrufmodus_Kurs = aufrufmodus;
  Kursbearbeitung form(this);
  Modal_zeigen(form, this);
}

void Kurswahl::ListView1_DblClick() {
  const int64_t id = Ausgewaehlter_Kurs();
  if (id == 0) return;
  Filter_behalten = true;
  Kurs_oeffnen(id, 0);
}

void Kurswahl::Command2_Click() { ListView1_DblClick(); }

void Kurswahl::Command5_Click() {
  const int64_t id = Ausgewaehlter_Kurs();
  if (id == 0) return;
  Filter_behalten = true;
  Einzelkursstatistik_zeigen(id, this);
  // The preview does not run its opener's re-activation; the overview does it here.
  aktivieren();
}

void Kurswahl::Command3_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  Filter_behalten = true;
  // 0 stands for no existing course, as it does in Ausgewaehlter_Kurs.
  Kurs_oeffnen(0, 0);
}

// Three outcomes: geloescht true; grund 1 when participations exist; or geloescht false with grund
// 0 when the delete met no row, for example because the course was already gone. Count and delete
// share one transaction, and leaving early for grund 1 happens before anything is written.
void Kurswahl::Kurs_loeschen(int64_t kur_id, int& grund, bool& geloescht) {
  grund = 0;
  geloescht = false;
  Datenbank& db = Hauptdatenbank();
  const Wert id(static_cast<long long>(kur_id));
  Transaktion t(db);
  {
    Abfrage q(db, QStringLiteral("select count(*) as [anzahl] from [teilnahmen] where [tna_kurs_id] = ?;"), {id});
    if (q.naechste() && q.zahl("anzahl") > 0) {
      grund = 1;
      return;
    }
  }
  geloescht = db.ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {id}) > 0;
  t.bestaetigen();
}

void Kurswahl::Command4_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const int64_t id = Ausgewaehlter_Kurs();
  if (id == 0) return;
  if (Meldung(QStringLiteral("Möchten Sie den Kurs wirklich löschen? Sämtliche Angaben zu diesem Kurs werden damit "
                             "aus dem Datenbestand entfernt."),
              Frage_JaNein) != AntwortJa)
    return;
  QString meldung;
  // The lock is tested after the question, so that time spent on the answer does not make the
  // result stale. On refusal meldung holds the text to show.
  if (!Sperre_pruefen(Bereich::Kurse, id, meldung)) {
    Meldung(meldung, Kritisch);
    return;
  }
  int grund = 0;
  bool geloescht = false;
  Kurs_loeschen(id, grund, geloescht);
  if (geloescht) {
    // No row has the id 0, so nothing is selected after the reload and the course buttons go off.
    Filter_anwenden(0);
    Meldung(QStringLiteral("Der Kurs wurde gelöscht."), Information);
  } else if (grund == 1) {
    Meldung(QStringLiteral("Zu diesem Kurs existieren noch Teilnahmen, eine Löschung ist nicht möglich. Aktion "
                           "abgebrochen."),
            Kritisch);
  } else {
    Meldung(QStringLiteral("Beim Löschen trat ein Fehler auf."), Kritisch);
  }
}

void Kurswahl::Command7_Click() {
  if (!Laden_aktiv) Filter_anwenden(G.Kurs_ID);
}

void Kurswahl::Command1_Click() {
  // Saves the filter that aktivieren restores through Kursvorwahl_laden.
  Kursvorwahl_speichern(Option1[0], Option1[1], Combo1[0], Combo1[1], Combo2, Text1[0], Text1[1], Text1[2], Text1[3]);
  accept();
}

// Also reached from the context menu, so the check of the rights level stands here and not at the
// button alone.
void Kurswahl::Command10_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  Form_aktivieren(false);
  Frame1->show();
  Frame1->raise();
}

void Kurswahl::Command9_Click() {
  Frame1->hide();
  // Comes before setFocus, because a disabled list cannot take the focus.
  Form_aktivieren(true);
  if (ListView1->isEnabled()) ListView1->setFocus();
}

void Kurswahl::Command8_Click() {
  // The frame was opened at a level that may; the level can have changed since.
  if (!Recht_pruefen(Aenderung_Ebene)) {
    Command9_Click();
    return;
  }
  int art = 0;
  // The kind is the position plus one: the second button gives 2, and 0 means that none is chosen.
  for (int i = 0; i < 3 && art == 0; ++i)
    if (Option2[i]->isChecked()) art = i + 1;
  if (art == 0) {
    Meldung(QStringLiteral("Bitte wählen zunächst eine Übernahmeart zur Duplikatbildung."), Kritisch);
    Option2[0]->setFocus();
    return;
  }
  const int64_t quelle = Ausgewaehlter_Kurs();
  if (quelle == 0) {
    Meldung(Nicht_definiert, Kritisch);
    Command9->setFocus();
    return;
  }
  // Read before copying, because Duplikat_verwerfen later needs the source's number to tell
  // whether the copy was given one of its own.
  const QString nummer = kursnummer(quelle);
  const int64_t neu = Kurs_duplizieren(quelle, art, G.Tagesdatum);
  Frame1->hide();
  Form_aktivieren(true);
  if (neu == 0) {
    // Deleted meanwhile at another workstation: there is nothing to copy.
    Meldung(Nicht_definiert, Kritisch);
    Filter_anwenden(G.Kurs_ID);
    return;
  }
  // Keeps the filter for the aktivieren at the end, which then selects the course in G.Kurs_ID.
  Filter_behalten = true;
  G.Kurs_ID = neu;
  G.Aufrufmodus_Kurs = Kursaufruf::Bearbeiten;
  {
    Kursbearbeitung form(this);
    // Shown without naming the opener. The reload follows below, once it is settled whether the
    // copy stays.
    Modal_zeigen(form);
  }
  // A copy left without its own number was not wanted as a course.
  const Duplikatverbleib verbleib = Duplikat_verwerfen(neu, nummer);
  // The discarded copy can no longer be selected, so the reload returns to the course it was made
  // from.
  if (verbleib == Duplikatverbleib::Verworfen) G.Kurs_ID = quelle;
  if (verbleib == Duplikatverbleib::Behalten)
    Meldung(QStringLiteral("Die Kopie des Kurses %1 trägt noch dessen Kursnummer, wurde inzwischen aber "
                           "sollgestellt, abgerechnet oder gebucht. Sie wird deshalb nicht verworfen; bitte geben "
                           "Sie ihr eine eigene Kursnummer.")
                .arg(nummer),
            Ausrufezeichen);
  aktivieren();
}

void Kurswahl::Command11_Click() {
  // The steps below touch mode and dates in turn; the flag saves the reloads in between, and
  // Command7_Click does the one that counts.
  wiederherstellen_ = true;
  Option1[1]->setChecked(true);
  {
    const QSignalBlocker sperre(TreeView1);
    TreeView1->clearSelection();
    // With the root selected Filter_anwenden sets no course group, so the export is not narrowed
    // to the group chosen before. The signals are blocked because the tree does not ask the flag.
    if (QTreeWidgetItem* wurzel = TreeView1->topLevelItem(0)) wurzel->setSelected(true);
  }
  Text1[0]->clear();
  Text1[1]->clear();
  const QString stichtag = Exportstichtag(G.Tagesdatum);
  // Of the four dates only the first one of the end period is filled, which Filter_anwenden passes
  // on as t[5].
  Text1[2]->setText(stichtag);
  Text1[3]->clear();
  // Lecturer and venue stay as the user chose them; the file holds the list's rows.
  wiederherstellen_ = false;
  // Shows the changed filter at once; the load that follows keeps the event loop from painting.
  repaint();
  Command7_Click();
  std::vector<int64_t> kurse;
  kurse.reserve(ListView1->topLevelItemCount());
  // The load has finished when Command7_Click returns, so the list is complete. The ids are taken
  // in the order it shows.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) kurse.push_back(tag_zahl(ListView1->topLevelItem(i)));

  const QString pfad = Exportordner() + QString::fromLatin1(Exportdatei_Name);
  try {
    // Lives inside the try block, so it has ended before the message in the catch block appears.
    Sanduhr sanduhr;
    Webexport_schreiben(pfad, kurse);
  } catch (const Fehler& f) {
    Meldung(QStringLiteral("Die Auswertungsdatei konnte nicht erstellt werden, es wird nichts hochgeladen.\r\n") +
                f.meldung(),
            Kritisch);
    // Leaves before the upload question, so that an incomplete or older file is not offered.
    return;
  }
  // The upload is offered only when a server is set to take the file.
  if (G.FTP_Server.trimmed().isEmpty()) {
    Meldung(QStringLiteral("Die Auswertungsdatei wurde erstellt (%1).\r\n").arg(QDir::toNativeSeparators(pfad)) +
                Ohne_FTP_Server(),
            Information);
    return;
  }
  if (Meldung(QStringLiteral("Die Auswertungsdatei wurde erstellt. Soll diese Datei jetzt per FTP hochgeladen werden?"),
              Frage_JaNein) == AntwortJa)
    FTP_Upload(Exportordner(), QString::fromLatin1(Exportdatei_Name), 0);
}

void Kurswahl::Command6_Click() {
  // The dialog receives only its parent, so the kind of list has to be in the globals before it is
  // constructed.
  G.Aufrufmodus_Listen = Kurslistenart::Kursliste;
  G.Datensatz_ID = 0;
  Filter_behalten = true;
  KursListen dialog(this);
  Modal_zeigen(dialog, this);
}

void Kurswahl::Pop_Kurse1_Click(int index) {
  const int64_t kur_id = Ausgewaehlter_Kurs();
  if (kur_id == 0) return;
  // The indexes 8, 10 and 12 do their work here and then leave at the range check further down.
  if (index == 10) Command5_Click();
  if (index == 12) Command10_Click();
  if (index == 8) {
    const int64_t id = kur_id;
    Stammblatt_mit_Rueckfrage(QStringLiteral("Möchten Sie die Anwesenheitsliste auf ") + Druckername() +
                                  QStringLiteral(" ausdrucken?"),
                              QStringLiteral("Die Liste wurde gedruckt."), [id](int& status) {
                                G.Seitenzaehler = 0;
                                Anwesenheitsliste_drucken(id, status);
                              });
  }
  if (index < 1 || index > 6) return;
  // 1 to 3 the participant list, 4 to 6 its short form, each to printer, preview, file.
  const bool kurz = index >= 4;
  // Index 5 gives the short form and (5 - 1) % 3 = 1, the preview; index 3 gives the full list and
  // 2, the file. This needs the three targets to be numbered consecutively from Ziel_Drucker.
  const int ziel = Ziel_Drucker + (index - 1) % 3;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  const QString text = gefunden ? e->text(0) : QString();
  // Liste_befehlen gets its texts and the run as functions. They hold copies of kurz, kur_id and
  // text, so they do not depend on the local variables or on a later selection.
  Listenauftrag a;
  a.eltern = this;
  a.druckfrage = [kurz] {
    return (kurz ? QStringLiteral("Möchten Sie die Kurzliste der Teilnehmer dieses Kurses auf ")
                 : QStringLiteral("Möchten Sie die Liste der Teilnehmer dieses Kurses auf ")) +
           Druckername() + QStringLiteral(" ausdrucken?");
  };
  a.exportname = [kurz, text] {
    return Exportdateiname_bilden(QString::fromUtf8(kurz ? Praefix_Teilnehmer_Kurz_Uebersicht : Praefix_Teilnehmer),
                                  text, G.Tagesdatum);
  };
  a.druckmeldung = QStringLiteral("Die Liste wurde gedruckt.");
  a.exportmeldung = [kurz](const QString& pfad) {
    return kurz ? QStringLiteral("Teilnehmerliste wurde exportiert.\n\nerstellte Datei:\t") + pfad
                : QStringLiteral("Teilnehmerliste wurde exportiert. ") + Exportmeldung(pfad, 0);
  };
  a.lauf = [kurz, kur_id](int z, const QString& pfad) {
    return kurz ? Teilnehmerliste_Kontakt(z, kur_id, pfad) : Teilnehmerliste_Beitrag(z, kur_id, pfad);
  };
  // Keeps the filter for the activation that follows the preview.
  a.vor_anzeige = [this] {
    Filter_behalten = true;
    G.Anzeige_KursID = 0;
  };
  Liste_befehlen(ziel, a);
}

} // namespace velkaro
