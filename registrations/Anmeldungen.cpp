/*
 * Drives the dialog that lists course registrations and lets the user process them. The
 * constructor builds the widgets, connects the signals and then loads the saved settings, which
 * ends in the first read of the list. From then on the filter widgets are gathered by Filter(),
 * turned into a query by Anmeldeabfrage_bauen and loaded into Liste1. Three frames lie over the
 * list for editing one registration, writing workbooks per course and registering by hand; while
 * one is open, Werkbank_sperren disables the controls behind it. Handlers share state through the
 * widgets themselves, through Pruef_Teilnehmer_ID and through the global G, and run their work
 * inside Fehler_melden, so most steps have to follow its result.
 */
#include "registrations/Anmeldungen.h"

#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Zahlwert.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/Anmeldeexcel.h"
#include "registrations/Teilnehmer_Pruefung.h"
#include "registrations/Uebernahme.h"
#include "core/AussenProgramme.h"
#include "core/Fensterregister.h"
#include "persons/Teilnehmer.h"
#include "registrations/Manuelle_Anmeldung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace velkaro {
namespace {

// Form units, not pixels: Spalten_definieren passes a width derived from Breite through Pixel()
// before using it.
constexpr int Breite = 15000, Hoehe = 11000;

// New participants are created from registrations by the levels that may create them
// in the main menu.
bool Neuanlage_erlaubt() { return Ebene_erlaubt(G.Berechtigungen[0], Anmeldung_Neuanlage_Ebene); }

// The list holds names, birth dates and IBANs: it is written into a folder of this
// user's profile that only he can read, never into the facility's shared temp folder.
QString Listenexportordner() {
  // With no profile folder set, the velkaro folder below the user's own configuration location
  // takes its place.
  const QString profil = G.Profilordner.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                   QStringLiteral("/velkaro/")
                             : G.Profilordner;
  const QString ordner = QDir(profil).filePath(QStringLiteral("Anmeldungslisten"));
  // mkpath also succeeds when the folder already exists, and the permissions are set on every
  // call, so a folder that was there before is narrowed to its owner too. A failure of either step
  // throws, so callers have to run where a DateiFehler is caught.
  if (!QDir().mkpath(ordner) ||
      !QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    throw DateiFehler(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(ordner)));
  // The trailing slash lets Daten_nach_Excel append file names directly.
  return ordner + u'/';
}
const QString Abschnitt = QStringLiteral("letzte Einstellungen");
// The file name is appended without a separator, so G.Einrichtungsordner has to end in one.
QString Einstellungsdatei() { return G.Einrichtungsordner + QStringLiteral("Velkaro.ini"); }

// One selectable filter field. The row number in the table below is the item data of Combo5, the
// value put into the filter and the number stored in the settings file. Inserting a row in the
// middle would therefore change the meaning of saved settings, and also of the fixed numbers 1, 7
// and 12 tested in Text1_Validate.
struct Selektierfeld {
  const char* text;
  int laenge;
  const char* art;
};
// By value 0..12: the text, the length of the selection box and its input kind.
constexpr Selektierfeld Selektierfelder[] = {
    {"keine Selektierung", 0, "0"},
    {"Anmeldetag", 10, "11"},
    {"Nachname", 100, "0"},
    {"Vorname", 100, "0"},
    {"Straße", 100, "0"},
    {"PLZ", 5, "9"},
    {"Ort", 100, "0"},
    {"Geburtstag", 10, "11"},
    {"Telefon priv", 50, "0"},
    {"Telefon mobil", 50, "0"},
    {"Mail", 100, "0"},
    {"IBAN", 30, "0"},
    {"in Kurs übernommen", 1, "0"},
};

// Gives the item data, not the position: in Combo3 the entry for 2017 sits at position 0 but
// yields 2017. Without a selection the result is "ohne", which by default equals the value 0 of
// entries such as "alle" or "keine Selektierung".
int gewaehlt(const QComboBox* box, int ohne = 0) { return box->currentIndex() < 0 ? ohne : box->currentData().toInt(); }

// Takes the last four characters, so the date has to end in the year: "31.12.2024" gives 2024.
// Text that is no number gives 0.
int aktuelles_Jahr() { return G.Tagesdatum.right(4).toInt(); }

QLabel* Wertfeld(QWidget* eltern, const QString& name) {
  auto* l = new QLabel(eltern);
  l->setObjectName(name);
  l->setAutoFillBackground(true);
  l->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
  return l;
}

} // namespace

// Connected from here; each handler checks its level itself.
std::span<const Schreibbefehl<Anmeldungen>> Anmeldungen::Schreibbefehle() {
  using A = Anmeldungen;
  // Static, because the returned span only points at the table and is read after this function has
  // returned. The commands listed here are left out of the button table in Signale_verbinden; a
  // button in both would run its handler twice per click.
  static constexpr Schreibbefehl<A> befehle[] = {
      {"Command4", [](A& f) { f.Command4_Click(); }, Aenderung_Ebene},
      {"Command15", [](A& f) { f.Command15_Click(); }, Aenderung_Ebene},
      {"Command16", [](A& f) { f.Command16_Click(); }, Aenderung_Ebene},
      {"Command7", [](A& f) { f.Command7_Click(); }, Anmeldung_Neuanlage_Ebene},
      {"Command8", [](A& f) { f.Command8_Click(); }, Aenderung_Ebene},
  };
  return befehle;
}

Anmeldungen::Anmeldungen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Anmeldungen"));
  setWindowTitle(QStringLiteral("Anmeldungen"));
  aufbauen();
  // Filling and selecting in the combo boxes emits change signals that are already connected.
  // While this flag is down, the filter handlers do not read the list, so loading the settings
  // causes one read at its end instead of one per restored filter. It is raised again even if
  // loading fails, because Fehler_melden reports the error and returns.
  Liste_bereit = false;
  Form_initialisieren(this, Breite, Hoehe);
  Schliessen_entfernen(this);
  Rahmen_zentrieren(this, Frame5, 13000, 7000);
  Rahmen_zentrieren(this, Frame1, 8000, 4600);
  Rahmen_zentrieren(this, Frame4, 6000, 3200);
  Frame1->hide();
  Frame4->hide();
  Frame5->hide();
  Spalten_definieren();
  Fehler_melden([this] { Einstellungen_laden(); });
  Liste_bereit = true;
}

Anmeldungen::~Anmeldungen() = default;

// Makes a date field with room for ten characters, as in "01.01.2024". The check on leaving is
// done in eventFilter, which knows the fields by a fixed list of pointers; a further field made
// here must be added to that list or it is never checked.
QLineEdit* Anmeldungen::Datumsfeld(QWidget* eltern, const QString& name) {
  auto* feld = new QLineEdit(eltern);
  feld->setObjectName(name);
  feld->setMaxLength(10);
  // The date kind: digits and "." only; Enter moves on. Leaving checks the date.
  Eingabefeld_einrichten(feld, QStringLiteral("11"));
  feld->installEventFilter(this);
  return feld;
}

// The order matters at the end: Signale_verbinden uses the member pointers of all frames, so every
// frame has to be built before it. The first three parts go into the layout; the three frames do
// not and are placed by Rahmen_zentrieren.
void Anmeldungen::aufbauen() {
  auto* aufbau = new QVBoxLayout(this);
  aufbau->addLayout(Filterleiste_aufbauen());
  Liste_aufbauen(aufbau);
  aufbau->addLayout(Knopfleiste_aufbauen());
  Bearbeitungsrahmen_aufbauen();
  Dateirahmen_aufbauen();
  Anmelderahmen_aufbauen();
  Signale_verbinden();
  Command9->setEnabled(Neuanlage_erlaubt());
}

// The layout has no parent yet; addLayout in aufbauen takes it over. Combo2 differs from the other
// boxes: it is a Nachladewahl, which reads its course numbers when it gets the focus or is opened.
QGridLayout* Anmeldungen::Filterleiste_aufbauen() {
  auto* filter = new QGridLayout;
  auto box = [this](const char* name) {
    auto* b = Steuerelement<QComboBox>(this, name);
    Tastensteuerung_einrichten(b);
    return b;
  };
  Combo1 = box("Combo1");
  Combo2 = new Nachladewahl(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Tastensteuerung_einrichten(Combo2);
  Combo3 = box("Combo3");
  Combo5 = box("Combo5");
  Text1 = Steuerelement<QLineEdit>(this, "Text1");
  Eingabefeld_einrichten(Text1, QStringLiteral("0"));
  for (int i = 0; i < 2; ++i) Text3[i] = Datumsfeld(this, QStringLiteral("Text3(%1)").arg(i));
  // Lets eventFilter see Enter and the loss of focus in this field. The date fields get the same
  // filter in Datumsfeld.
  Text1->installEventFilter(this);
  // Each filter under its caption; the period takes three columns of its own.
  auto spalte = [&](const char* text, QWidget* feld, int nummer) {
    filter->addWidget(new QLabel(QString::fromUtf8(text), this), 0, nummer);
    filter->addWidget(feld, 1, nummer);
  };
  spalte("Verarbeitungsstatus", Combo1, 0);
  spalte("Kursnummer", Combo2, 1);
  spalte("Anmeldejahr", Combo3, 2);
  filter->addWidget(new QLabel(QStringLiteral("Kursbeginnzeitraum"), this), 0, 3, 1, 3);
  filter->addWidget(Text3[0], 1, 3);
  filter->addWidget(new QLabel(QStringLiteral("-"), this), 1, 4);
  filter->addWidget(Text3[1], 1, 5);
  spalte("Selektierfeld", Combo5, 6);
  spalte("Selektierinhalt", Text1, 7);
  Command1 = Steuerelement<QPushButton>(this, "Command1", QStringLiteral("neu laden"));
  filter->addWidget(Command1, 1, 8);
  return filter;
}

void Anmeldungen::Liste_aufbauen(QVBoxLayout* aufbau) {
  // The count signals are connected before anything is loaded, so the first read from
  // Einstellungen_laden already updates Label2. Label2 itself is created further down, which is
  // fine as long as nothing fills the model inside this method.
  ListView1 = new Anmeldelistenansicht(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Liste1 = new Anmeldelistenmodell(this);
  ListView1->setModel(Liste1);
  // The count follows the list, also when it is found shorter while scrolling.
  connect(Liste1, &QAbstractItemModel::modelReset, this, &Anmeldungen::Anzahl_zeigen);
  connect(Liste1, &QAbstractItemModel::rowsRemoved, this, &Anmeldungen::Anzahl_zeigen);
  connect(Liste1, &QAbstractItemModel::rowsInserted, this, &Anmeldungen::Anzahl_zeigen);
  aufbau->addWidget(ListView1, 1);
  Label2 = Steuerelement<QLabel>(this, "Label2", QStringLiteral("Datensätze: 0"));
  aufbau->addWidget(Label2);
}

QHBoxLayout* Anmeldungen::Knopfleiste_aufbauen() {
  auto knopf = [this](const char* name, const QString& text) { return Steuerelement<QPushButton>(this, name, text); };
  Command16 = knopf("Command16", QStringLiteral("Kursbeginndatum"));
  Command16->setToolTip(
      QStringLiteral("Das Kursbeginndatum wird bei allen Anmeldungen neu ermittelt und ggf. aktualisiert"));
  Command13 = knopf("Command13", QStringLiteral("manuelle Anmeldung"));
  Command13->setToolTip(QStringLiteral("Einen Anmeldung manuell hinzufügen (aus bestehendem Teilnehmerdatensatz)."));
  Command10 = knopf("Command10", QStringLiteral("Anmeldedateien erstellen"));
  Command3 = knopf("Command3", QStringLiteral("Excel"));
  Command9 = knopf("Command9", QStringLiteral("Serienverarbeitung"));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1(0)"));
  Command3->setToolTip(QStringLiteral("Übertragung der angezeigten Liste nach Excel"));
  return Knopfleiste({Command16, Command13, Command10, Command3, Command9, Command2});
}

// Processing of one registration.
void Anmeldungen::Bearbeitungsrahmen_aufbauen() {
  Frame1 = Steuerelement<QGroupBox>(this, "Frame1", QStringLiteral("Anmeldungsbearbeitung"));
  // The frame belongs to no layout and lies on top of the list, so it has to paint its own
  // background; otherwise the list would show through. The same holds for Frame4 and Frame5.
  Frame1->setAutoFillBackground(true);
  Label4 = Steuerelement<QLabel>(Frame1, "Label4");
  Label5 = Steuerelement<QLabel>(Frame1, "Label5");
  // Created here as a child of Frame1, but Pruefrahmen_aufbauen adds it to its own layout, which
  // moves it into Frame2. It must exist before that call.
  Label6 = Steuerelement<QLabel>(Frame1, "Label6");
  auto* frame2 = Pruefrahmen_aufbauen();
  auto* frame3 = Aenderungsrahmen_aufbauen();
  Command5 = Steuerelement<QPushButton>(Frame1, "Command5", QStringLiteral("Schließen"));
  auto* f1 = new QGridLayout(Frame1);
  f1->addWidget(Label4, 0, 0);
  f1->addWidget(Label5, 0, 1);
  f1->addWidget(frame2, 1, 0);
  f1->addWidget(frame3, 1, 1);
  f1->addWidget(Command5, 2, 1, Qt::AlignRight);
  // Command7 and Command8 are created by Pruefrahmen_aufbauen, so their tooltips can be set no
  // earlier than here.
  Command7->setToolTip(QStringLiteral("Die Anmeldedaten werden als Neuanlage in die Teinhehmermaske eingestellt."));
  Command8->setToolTip(QStringLiteral("Der gefundene Datensatz wird aktualisiert und die Anmeldedaten als  "
                                      "verarbeitet gekennzeichnet."));
  Label6->setWordWrap(true);
}

QGroupBox* Anmeldungen::Pruefrahmen_aufbauen() {
  auto* frame2 = Steuerelement<QGroupBox>(Frame1, "Frame2", QStringLiteral("Teinnehmerprüfung"));
  Command6 = Steuerelement<QPushButton>(frame2, "Command6", QStringLiteral("Teilnehmerprüfung vornehmen"));
  Command7 = Steuerelement<QPushButton>(frame2, "Command7", QStringLiteral("neu anlegen"));
  Command8 = Steuerelement<QPushButton>(frame2, "Command8", QStringLiteral("aktualisieren"));
  auto* f2 = new QVBoxLayout(frame2);
  for (QWidget* w : std::initializer_list<QWidget*>{Label6, Command6, Command7, Command8}) f2->addWidget(w);
  return frame2;
}

QGroupBox* Anmeldungen::Aenderungsrahmen_aufbauen() {
  auto* frame3 = Steuerelement<QGroupBox>(Frame1, "Frame3", QStringLiteral("manuelle Änderung"));
  Combo4 = Steuerelement<QComboBox>(frame3, "Combo4");
  Text2 = Steuerelement<QLineEdit>(frame3, "Text2");
  Check1 = Steuerelement<QCheckBox>(frame3, "Check1", QStringLiteral("In Kurs übernommen"));
  Command4 = Steuerelement<QPushButton>(frame3, "Command4", QStringLiteral("Übernehmen"));
  auto* f3 = new QVBoxLayout(frame3);
  f3->addWidget(new QLabel(QStringLiteral("neuer Status:"), frame3));
  f3->addWidget(Combo4);
  f3->addWidget(new QLabel(QStringLiteral("Bearbeitungsbemerkung"), frame3));
  f3->addWidget(Text2);
  f3->addWidget(Check1);
  f3->addWidget(Command4);
  return frame3;
}

// The workbooks per course.
void Anmeldungen::Dateirahmen_aufbauen() {
  Frame4 = Steuerelement<QGroupBox>(this, "Frame4", QStringLiteral("Anmeldedateien"));
  Frame4->setAutoFillBackground(true);
  auto* label8 = Steuerelement<QLabel>(Frame4, "Label8",
                                       QStringLiteral("Es werden für alle im angegeben Zeitraum beginnende Kurse die "
                                                      "entsprechenden Anmeldedateien in Excelform erstellt."));
  label8->setWordWrap(true);
  for (int i = 0; i < 2; ++i) Text10[i] = Datumsfeld(Frame4, QStringLiteral("Text10(%1)").arg(i));
  Command11 = Steuerelement<QPushButton>(Frame4, "Command11", QStringLiteral("Dateien erstellen"));
  Command12 = Steuerelement<QPushButton>(Frame4, "Command12", QStringLiteral("Schließen"));
  ProgressBar1 = Steuerelement<QProgressBar>(Frame4, "ProgressBar1");
  auto* f4 = new QGridLayout(Frame4);
  f4->addWidget(label8, 0, 0, 1, 4);
  f4->addWidget(new QLabel(QStringLiteral("Kursbeginn von"), Frame4), 1, 0);
  f4->addWidget(Text10[0], 1, 1);
  f4->addWidget(new QLabel(QStringLiteral("bis"), Frame4), 1, 2);
  f4->addWidget(Text10[1], 1, 3);
  f4->addWidget(ProgressBar1, 2, 0, 1, 4);
  f4->addWidget(Command11, 3, 1);
  f4->addWidget(Command12, 3, 3);
}

// Manual registration: the participants on the left, the chosen one and his course on the right.
void Anmeldungen::Anmelderahmen_aufbauen() {
  Frame5 = Steuerelement<QGroupBox>(this, "Frame5", QStringLiteral("manuelle Anmeldung"));
  Frame5->setAutoFillBackground(true);
  Frame5->setStyleSheet(QStringLiteral("QGroupBox#Frame5 { background-color: #FFFFC0; }"));
  ListView3 = Steuerelement<Anmeldelistenansicht>(Frame5, "ListView3");
  // The view is the parent of the model and deletes it together with itself.
  Personen3 = new Anmeldepersonenmodell(ListView3);
  ListView3->setModel(Personen3);
  ListView3->setUniformRowHeights(true);
  // The typed text goes to the model rather than to the rows in the view, because participants are
  // read in blocks and a matching name may not have been read yet.
  ListView3->suche_setzen([this](const QString& getippt, int, int) { return Personen3->anfang_finden(getippt); });
  Combo7 = Steuerelement<QComboBox>(Frame5, "Combo7");
  Combo6 = Steuerelement<QComboBox>(Frame5, "Combo6");
  Combo6->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
  Label11 = Wertfeld(Frame5, QStringLiteral("Label11"));
  Label12 = Wertfeld(Frame5, QStringLiteral("Label12"));
  Label13 = Wertfeld(Frame5, QStringLiteral("Label13"));
  Label14 = Wertfeld(Frame5, QStringLiteral("Label14"));
  Label15 = Wertfeld(Frame5, QStringLiteral("Label15"));
  Label16 = Wertfeld(Frame5, QStringLiteral("Label16"));
  Command15 = Steuerelement<QPushButton>(Frame5, "Command15", QStringLiteral("Anmeldung speichern"));
  Command14 = Steuerelement<QPushButton>(Frame5, "Command14", QStringLiteral("Schließen"));
  auto* f5 = new QHBoxLayout(Frame5);
  f5->addWidget(ListView3, 3);
  f5->addLayout(Anmeldeangaben_anordnen(), 2);
}

// Places widgets that Anmelderahmen_aufbauen has created just before; calling it earlier would
// hand null pointers to the layout.
QGridLayout* Anmeldungen::Anmeldeangaben_anordnen() {
  auto* rechts = new QGridLayout;
  auto* kopf = Steuerelement<QLabel>(Frame5, "Label10", QStringLiteral("Anmeldung von:"));
  kopf->setStyleSheet(QStringLiteral("font-weight: bold;"));
  rechts->addWidget(kopf, 0, 0, 1, 4);
  rechts->addWidget(new QLabel(QStringLiteral("Kursjahr:"), Frame5), 1, 0);
  rechts->addWidget(Combo7, 1, 1);
  rechts->addWidget(new QLabel(QStringLiteral("Teilnehmer:"), Frame5), 2, 0);
  rechts->addWidget(Label11, 2, 1);
  rechts->addWidget(Label12, 3, 1, 1, 3);
  rechts->addWidget(Label13, 4, 1);
  rechts->addWidget(new QLabel(QStringLiteral("Kurs:"), Frame5), 5, 0);
  rechts->addWidget(Combo6, 5, 1);
  rechts->addWidget(Label14, 6, 1, 1, 3);
  rechts->addWidget(Label15, 7, 1);
  rechts->addWidget(new QLabel(QStringLiteral("bis"), Frame5), 7, 2);
  rechts->addWidget(Label16, 7, 3);
  rechts->addWidget(Command15, 8, 1);
  rechts->addWidget(Command14, 8, 3);
  rechts->setRowStretch(9, 1);
  return rechts;
}

// currentIndexChanged also fires when code changes the selection, not just the user. That is why
// the methods that fill boxes use QSignalBlocker or lower Liste_bereit; a new piece of code that
// fills one of these boxes has to do the same or it triggers reads.
void Anmeldungen::Signale_verbinden() {
  using Handler = void (Anmeldungen::*)();
  auto gefangen = [this](Handler h) { return Gefangen(this, h); };
  const std::pair<QComboBox*, Handler> auswahlen[] = {
      {Combo1, &Anmeldungen::Combo1_Click}, {Combo2, &Anmeldungen::Combo2_Click}, {Combo3, &Anmeldungen::Combo3_Click},
      {Combo5, &Anmeldungen::Combo5_Click}, {Combo6, &Anmeldungen::Combo6_Click}, {Combo7, &Anmeldungen::Combo7_Click},
  };
  for (const auto& [box, h] : auswahlen) connect(box, &QComboBox::currentIndexChanged, this, gefangen(h));
  const std::pair<QPushButton*, Handler> knoepfe[] = {
      {Command1, &Anmeldungen::Command1_Click},   {Command2, &Anmeldungen::Command2_Click},
      {Command5, &Anmeldungen::Command5_Click},   {Command13, &Anmeldungen::Command13_Click},
      {Command14, &Anmeldungen::Command14_Click}, {Command3, &Anmeldungen::Command3_Click},
      {Command6, &Anmeldungen::Command6_Click},   {Command9, &Anmeldungen::Command9_Click},
      {Command10, &Anmeldungen::Command10_Click}, {Command11, &Anmeldungen::Command11_Click},
      {Command12, &Anmeldungen::Command12_Click},
  };
  for (const auto& [knopf, h] : knoepfe) connect(knopf, &QPushButton::clicked, this, gefangen(h));
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(ListView1, &QTreeView::doubleClicked, this, gefangen(&Anmeldungen::ListView1_DblClick));
  connect(ListView3, &QTreeView::doubleClicked, this, gefangen(&Anmeldungen::ListView3_DblClick));
  // Qt counts header sections from 0, while ListView1_ColumnClick counts columns from 1, hence the
  // added one.
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int i) { Fehler_melden([&] { ListView1_ColumnClick(i + 1); }); });
}

void Anmeldungen::Spalten_definieren() {
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSortingEnabled(false);
  ListView1->header()->setSectionsClickable(true);
  // The column widths are shares of this width in thousandths. With 900 usable pixels, a column of
  // 55 gets 900 * 55 / 1000 = 49 pixels, since the integer division rounds down.
  const int nutzbar = Pixel(Breite - 600 - 350);
  for (int i = 0; i < Anmeldespalten; ++i)
    ListView1->setColumnWidth(i, nutzbar * Anmeldelistenspalten[i].promille / 1000);
  Berichtsliste_einrichten(
      ListView3, {{"Nr", 60}, {"Name", 200}, {"Vorname", 200}, {"Geb-Datum", 140}, {"Straße", 300}}, 8000 + 350);
}

// Restores the filters saved by Command2_Click and reads the list once. The order is fixed by
// dependencies: the selection field before its content, and year and period before the course
// number, which is looked up within them.
void Anmeldungen::Einstellungen_laden() {
  const Ini_Abbild ini(Einstellungsdatei());
  auto zahl = [&](const char* schluessel, const char* vorgabe) {
    return static_cast<int>(zahlwert(ini.lesen(Abschnitt, QLatin1String(schluessel), QLatin1String(vorgabe))).ganzzahl());
  };
  {
    const QSignalBlocker s(Combo5);
    for (int i = 0; i < 13; ++i) Combo5->addItem(QString::fromUtf8(Selektierfelder[i].text), i);
    // Adding the first item to an empty box selects it, here silently because of the blocker.
    // Going back to -1 makes the selection below a real change even for entry 0, so Combo5_Click
    // runs and sets up or disables Text1.
    Combo5->setCurrentIndex(-1);
  }
  Combo_auswaehlen(Combo5, Combowahl::Daten, {}, 0, zahl("Anmeldungen_Selektierfeld", "0"));
  if (Combo5->currentIndex() < 0) Combo5->setCurrentIndex(0);
  // Has to come after the field is selected: Combo5_Click clears Text1 and sets its maximum
  // length. Set earlier, the remembered content would be lost.
  Text1->setText(ini.lesen(Abschnitt, QStringLiteral("Anmeldungen_Selektierinhalt"), {}));

  {
    const QSignalBlocker s1(Combo1), s4(Combo4);
    // The item data carries the status, with -1 as a fifth choice that exists for filtering alone.
    // Settings store this value and not the position.
    for (int status : {0, 1, 2, 3, -1}) Combo1->addItem(Status_Auswahltext(status), status);
    // Only the four real states can be stored.
    for (int status : {0, 1, 2, 3}) Combo4->addItem(Status_Auswahltext(status), status);
    // Because 0 to 3 are added in order, position and status value are the same in this box.
    // ListView1_DblClick relies on that when it passes a status to setCurrentIndex.
    Combo4->setCurrentIndex(0);
  }
  Combo_auswaehlen(Combo1, Combowahl::Daten, {}, 0, zahl("Anmeldungen_Verarbeitungsstatus", "0"));
  if (Combo1->currentIndex() < 0) Combo1->setCurrentIndex(0);

  const int jahr = aktuelles_Jahr();
  {
    // The course year of the manual registration is chosen silently: its courses are
    // read when that frame opens.
    const QSignalBlocker s3(Combo3), s7(Combo7);
    Combo3->clear();
    Combo7->clear();
    // Runs up to next year: with a current year of 2024 the entries are 2017 to 2025.
    for (int j = 2017; j <= jahr + 1; ++j) {
      Combo3->addItem(QString::number(j), j);
      Combo7->addItem(QString::number(j), j);
    }
    // Must stay the last entry, since the fallback below selects the last position when the saved
    // year is not offered. Its value 0 also matches the default used when no year was saved.
    // Combo7 does not get it, as a manual registration needs one definite year.
    Combo3->addItem(QStringLiteral("alle"), 0);
  }
  {
    const QSignalBlocker s7(Combo7);
    Combo_auswaehlen(Combo7, Combowahl::Daten, {}, 0, jahr);
  }
  Combo_auswaehlen(Combo3, Combowahl::Daten, {}, 0, zahl("Anmeldungen_Jahr", "0"));
  if (Combo3->currentIndex() < 0) Combo3->setCurrentIndex(Combo3->count() - 1);
  Text3[0]->setText(ini.lesen(Abschnitt, QStringLiteral("Anmeldungen_Kursbeginn_von"), {}));
  Text3[1]->setText(ini.lesen(Abschnitt, QStringLiteral("Anmeldungen_Kursbeginn_bis"), {}));
  // Leaves "alle" as the single entry of Combo2 and notes the rest for later. It has to run before
  // the remembered number is added, because it empties the box.
  kurse_bestimmen_inCombo(Text3[0]->text(), Text3[1]->text(), gewaehlt(Combo3));
  {
    // The remembered number alone is looked up; the others wait until Combo2 is opened.
    const QString gemerkt = ini.lesen(Abschnitt, QStringLiteral("Anmeldungen_Kursnummer"), QStringLiteral("Alle"));
    const QSignalBlocker s2(Combo2);
    if (gemerkt.compare(u"alle", Qt::CaseInsensitive) != 0)
      if (const auto nummer = Anmeldekursnummer_finden(gemerkt, Text3[0]->text(), Text3[1]->text(), gewaehlt(Combo3)))
        Combo2->addItem(*nummer);
    Combo_auswaehlen(Combo2, Combowahl::Text, gemerkt, 0, 0);
    if (Combo2->currentIndex() < 0) Combo2->setCurrentIndex(0);
  }
  // The first read. It takes its filter straight from the widgets, so all of them must be restored
  // by now.
  Liste_lesen();
}

// Resets Combo2 to "alle" without triggering Combo2_Click and postpones the reading of the course
// numbers. Any number chosen before is dropped, since it may not belong to the new year or period.
void Anmeldungen::kurse_bestimmen_inCombo(const QString& von, const QString& bis, int jahr) {
  {
    const QSignalBlocker s(Combo2);
    Combo2->clear();
    Combo2->addItem(QStringLiteral("alle"));
    Combo2->setCurrentIndex(0);
  }
  // The filter values are captured by value, so the delayed fill uses the period and year of this
  // call, even if the fields are edited before the box is opened.
  Combo2->spaeter_fuellen([this, von, bis, jahr] { Kursnummern_fuellen(von, bis, jahr); });
  // A box that already has the focus gets no further focus event, so it is filled at once.
  if (Combo2->hasFocus()) Combo2->fuellen();
}

// Replaces the entries but keeps the shown choice. If "alle" and three numbers are read and the
// shown text is the second number, indexOf gives 2 and it stays selected; a text no longer present
// gives -1, which max turns into 0, the entry "alle". The blocker keeps this from reading the
// list.
void Anmeldungen::Kursnummern_fuellen(const QString& von, const QString& bis, int jahr) {
  QStringList eintraege{QStringLiteral("alle")};
  for (QString& nummer : Anmeldekursnummern(von, bis, jahr)) eintraege << std::move(nummer);
  const QString gezeigt = Combo2->currentText();
  const QSignalBlocker s(Combo2);
  Combo2->clear();
  Combo2->addItems(eintraege);
  Combo2->setCurrentIndex(std::max(0, static_cast<int>(eintraege.indexOf(gezeigt))));
}

// Replaces a filler that is still pending, so just the latest filter values are ever read.
void Nachladewahl::spaeter_fuellen(std::function<void()> fuellen) { fuellen_ = std::move(fuellen); }

// Runs the pending filler at most once. It is taken out of the member before it is called, so a
// focus event or an opening that arrives during the read finds nothing to do. If the read fails,
// the error is reported and there is no second attempt until spaeter_fuellen is called again.
void Nachladewahl::fuellen() {
  if (!fuellen_) return;
  const std::function<void()> f = std::move(fuellen_);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly for
  // the test above.
  fuellen_ = nullptr;
  Fehler_melden(f);
}

void Nachladewahl::showPopup() {
  // Filled before the base class opens the popup, so that the popup already shows the full set of
  // entries.
  fuellen();
  QComboBox::showPopup();
}

void Nachladewahl::focusInEvent(QFocusEvent* ereignis) {
  // Covers keyboard use: arrow keys and typed letters work on a closed box and would otherwise
  // meet nothing but the entries present so far.
  fuellen();
  QComboBox::focusInEvent(ereignis);
}

// A snapshot of the filter widgets as they stand. The texts are passed on unchanged; checking and
// normalising dates happens when their fields are left.
Anmeldefilter Anmeldungen::Filter() const {
  Anmeldefilter f;
  f.status = gewaehlt(Combo1);
  f.jahr = gewaehlt(Combo3);
  f.kursnummer = Combo2->currentIndex() < 0 ? QStringLiteral("alle") : Combo2->currentText();
  f.von = Text3[0]->text();
  f.bis = Text3[1]->text();
  f.selektierfeld = gewaehlt(Combo5);
  f.inhalt = Text1->text();
  return f;
}

void Anmeldungen::Liste_lesen() {
  // The other overload writes the default sort field back into its argument, so it needs a
  // variable. An empty one means sorting by registration time.
  QString leer;
  Liste_lesen(leer);
}

// Reads the list under the current filter. A non-empty "abbruch" stops before reading and leaves
// the old rows in place, while a "hinweis" is shown and the read goes on. An empty Sortierfeld is
// replaced by the default and so changed for the caller too.
void Anmeldungen::Liste_lesen(QString& Sortierfeld) {
  if (Sortierfeld.isEmpty()) Sortierfeld = QStringLiteral("Anmeldezeitpunkt");
  const Anmeldeabfrage abfrage = Anmeldeabfrage_bauen(Filter(), Sortierfeld);
  if (!abfrage.abbruch.isEmpty()) {
    Meldung(abfrage.abbruch, Kritisch);
    return;
  }
  if (!abfrage.hinweis.isEmpty()) Meldung(abfrage.hinweis, Kritisch);
  // The sort column goes along so that an order chosen by a header click outlasts a reload. When
  // loading fails, sortierfeld_ keeps the name of the last field that was loaded with success.
  if (!Fehler_melden([&] { Liste1->laden(abfrage, sortierspalte_); })) return;
  sortierfeld_ = Sortierfeld;
}

void Anmeldungen::Anzahl_zeigen() { Label2->setText(QStringLiteral("Datensätze: %1").arg(Liste1->zeilen())); }

void Anmeldungen::Zeile_auffrischen(int64_t id) {
  Fehler_melden([&] { Liste1->zeile_erneuern(id); });
}

// Gives the selected row or -1. The value is passed straight to Liste1->zeile, and the caller
// tests the pointer that comes back.
int Anmeldungen::Auswahlzeile() const {
  const QModelIndexList gewaehlt = ListView1->selectionModel()->selectedRows();
  return gewaehlt.isEmpty() ? -1 : gewaehlt.front().row();
}

void Anmeldungen::ListView1_ColumnClick(int spalte) {
  // These two columns are ordered by the query through a field name; the others are sorted by the
  // model. The sort column is set to -1 first because Liste_lesen hands it to the model, which
  // would otherwise be given the previous column along with the new query order.
  if (spalte == 1 || spalte == 12) {
    sortierspalte_ = -1;
    QString feld = spalte == 1 ? QStringLiteral("Anmeldezeitpunkt") : QStringLiteral("Geburtstag");
    Liste_lesen(feld);
  } else {
    // Back to counting from 0: a click on the third header arrives as 3 and sorts column 2.
    Liste1->sortieren(spalte - 1);
  }
  // The order the list really has, also when reading it failed.
  sortierspalte_ = Liste1->spalte();
}

void Anmeldungen::Combo1_Click() {
  if (Liste_bereit) Liste_lesen();
}
void Anmeldungen::Combo2_Click() {
  if (Liste_bereit) Liste_lesen();
}

void Anmeldungen::Combo3_Click() {
  if (!Liste_bereit) return;
  // Held down while Combo2 is rebuilt, so that the list is read once, after the year and the
  // course box fit together. Fehler_melden keeps an error from skipping the line that raises it
  // again.
  Liste_bereit = false;
  Fehler_melden([this] { kurse_bestimmen_inCombo(Text3[0]->text(), Text3[1]->text(), gewaehlt(Combo3)); });
  Liste_bereit = true;
  Liste_lesen();
}

void Anmeldungen::Combo5_Click() {
  // The old content is cleared on every change of field, because a text entered for a name makes
  // no sense as a date or postal code.
  Text1->setEnabled(true);
  Text1->clear();
  const int feld = gewaehlt(Combo5);
  // Without a field to select by, the content box is disabled and the list is read at once. For
  // the other fields nothing is read yet: that waits until a content is confirmed with Enter or
  // the reload button is pressed.
  if (feld <= 0 || feld > 12) {
    Text1->setEnabled(false);
    if (Combo1->currentIndex() >= 0 && Liste_bereit) {
      Liste_lesen();
      Command1->setFocus();
    }
    return;
  }
  // Length and input kind come from the table row: field 5, "PLZ", allows 5 characters of kind
  // "9", field 7, "Geburtstag", 10 characters of kind "11".
  Text1->setMaxLength(Selektierfelder[feld].laenge);
  Eingabefeld_einrichten(Text1, QLatin1String(Selektierfelder[feld].art));
}

// Normalises the content to suit the chosen field. Returning false makes eventFilter put the focus
// back into the box. For the date fields 1 and 7 a recognised date is rewritten in its normal
// form; other text stays as typed and is accepted as well.
bool Anmeldungen::Text1_Validate() {
  const int feld = gewaehlt(Combo5);
  if (feld == 1 || feld == 7) {
    QString t = Text1->text(), normal;
    if (Datum_pruefen(t, normal)) Text1->setText(normal);
    return true;
  }
  // Yes and no are reduced to one letter each: "j" and "1" become "J", "n" and "0" become "N".
  if (feld == 12) {
    const QString t = Text1->text().toUpper();
    if (t == u"J" || t == u"1") Text1->setText(QStringLiteral("J"));
    else if (t == u"N" || t == u"0") Text1->setText(QStringLiteral("N"));
    else {
      Text1->clear();
      Meldung(QStringLiteral("Es sind nur 'J' oder '1' für 'ja' oder 'N' oder '0' für 'Nein' als "
                             "Eingabe erlaubt."),
              Kritisch);
      return false;
    }
  }
  return true;
}

bool Anmeldungen::Text3_LostFocus(int index) { return Datumsfeld_verlassen(Text3[index]); }

bool Anmeldungen::Datumsfeld_verlassen(QLineEdit* feld) {
  // An empty date field is valid and means that this end of the period was not given.
  if (feld->text().isEmpty()) return true;
  QString datum = feld->text(), normal;
  if (!Datum_pruefen(datum, normal)) {
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    // Postponed to the event loop, because this runs while the focus is still on its way to
    // another widget; setting it directly would be undone by that change.
    QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
    return false;
  }
  feld->setText(normal);
  return true;
}

bool Anmeldungen::eventFilter(QObject* objekt, QEvent* ereignis) {
  // Message boxes opened by the checks below take the focus themselves and cause new focus events.
  // While a check is running these go to the base class, otherwise the same check would start
  // again inside itself.
  if (im_verlassen_) return QDialog::eventFilter(objekt, ereignis);
  if (objekt == Text1) {
    if (ereignis->type() == QEvent::KeyPress) {
      const auto* taste = static_cast<QKeyEvent*>(ereignis);
      if (taste->key() == Qt::Key_Return || taste->key() == Qt::Key_Enter) {
        im_verlassen_ = true;
        Text1_Validate();
        im_verlassen_ = false;
        Liste_lesen();
        Command1->setFocus();
        // Enter is consumed here, so the dialog does not also treat it as a press of its default
        // button.
        return true;
      }
    } else if (ereignis->type() == QEvent::FocusOut && Text1->isEnabled()) {
      im_verlassen_ = true;
      const bool ok = Text1_Validate();
      im_verlassen_ = false;
      if (!ok) QTimer::singleShot(0, Text1, [this] { Text1->setFocus(); });
    }
  }
  for (QLineEdit* feld : {Text3[0], Text3[1], Text10[0], Text10[1]}) {
    if (objekt != feld) continue;
    if (ereignis->type() == QEvent::FocusIn) {
      // Postponed, because when the field is entered with the mouse, the press is handled after
      // the focus event and would remove the selection again.
      QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    } else if (ereignis->type() == QEvent::FocusOut) {
      im_verlassen_ = true;
      Datumsfeld_verlassen(feld);
      im_verlassen_ = false;
    }
  }
  return QDialog::eventFilter(objekt, ereignis);
}

// The period fields do not renew the course numbers when they are edited, so this is done here
// before reading. As a result Combo2 goes back to "alle" with every reload.
void Anmeldungen::Command1_Click() {
  Fehler_melden([this] { kurse_bestimmen_inCombo(Text3[0]->text(), Text3[1]->text(), gewaehlt(Combo3)); });
  Liste_lesen();
}

// Despite its caption this is the regular way out: it saves the filters before closing. The keys
// must match those in Einstellungen_laden. Boxes are stored by value, except the course number,
// which has just its text.
void Anmeldungen::Command2_Click() {
  const bool gespeichert = Fehler_melden([this] {
    const QString datei = Einstellungsdatei();
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Jahr"), QString::number(gewaehlt(Combo3)), datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Kursbeginn_von"), Text3[0]->text(), datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Kursbeginn_bis"), Text3[1]->text(), datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Verarbeitungsstatus"), QString::number(gewaehlt(Combo1)),
                  datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Kursnummer"), Combo2->currentText(), datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Selektierfeld"), QString::number(gewaehlt(Combo5)), datei);
    INI_schreiben(Abschnitt, QStringLiteral("Anmeldungen_Selektierinhalt"), Text1->text(), datei);
  });
  (void)gespeichert; // the window closes even when the settings could not be stored
  reject();
}

// Locks or frees the controls behind an open frame. Opening and closing must pass the same
// "manuell": with true, as Frame5 does, Command13 is switched too; with false it is left as it is.
void Anmeldungen::Werkbank_sperren(bool sperren, bool manuell) {
  for (QWidget* w : std::initializer_list<QWidget*>{ListView1, Combo1, Combo2, Combo3, Combo5, Command1, Command2,
                                                    Command3, Command9, Command10, Command16})
    w->setEnabled(!sperren);
  // Corrects the loop above, which enables by the lock alone. The batch button also depends on the
  // user's level, and the content box on a field being selected.
  Command9->setEnabled(!sperren && Neuanlage_erlaubt());
  Text1->setEnabled(!sperren && gewaehlt(Combo5) > 0);
  if (manuell) Command13->setEnabled(!sperren);
}

void Anmeldungen::ListView1_DblClick() {
  const Anmeldelisteneintrag* gewaehlt = Liste1->zeile(Auswahlzeile());
  if (!gewaehlt) return;
  const Anmeldelisteneintrag& zeile = *gewaehlt;
  Rahmen_zentrieren(this, Frame1, 8000, 4600);
  Frame1->show();
  // Both stay off until Command6_Click has run a check, since updating needs the participant found
  // by it.
  Command7->setEnabled(false);
  Command8->setEnabled(false);
  Label6->setText(QStringLiteral("noch keine Prüfung durchgeführt"));
  Werkbank_sperren(true, false);
  Label4->setText(zeile.spalte(4).toString() + u' ' + zeile.spalte(3).toString());
  // From here on the label holds the id of the registration being edited. Command4_Click,
  // Command6_Click and Uebernahme read it back from this text, so it must remain the bare number.
  Label5->setText(QString::number(zeile.id));
  const QStringView status = zeile.spalte(1);
  // The row carries the status as text, so its number is found by comparing with the text of each
  // state. The participant check is offered for open registrations and refused for those already
  // dealt with.
  for (int s = Status_offen; s <= Status_abgewiesen; ++s) {
    if (status != Status_Listentext(s)) continue;
    Combo4->setCurrentIndex(s);
    Command6->setEnabled(s == Status_offen);
  }
  Text2->setText(zeile.spalte(21).toString());
  Check1->setChecked(zeile.spalte(20).compare(u"JA", Qt::CaseInsensitive) == 0);
}

void Anmeldungen::Command4_Click() {
  // Level 5 reads only: the status stays as it is.
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const int64_t id = zahlwert(Label5->text()).ganzzahl();
  Fehler_melden([&] { Status_aendern(id, gewaehlt(Combo4), Text2->text(), Check1->isChecked()); });
  // Reads the one row again instead of the whole list. It also runs after a failed save, so the
  // row shows what is really stored.
  Zeile_auffrischen(id);
  Command5_Click();
}

void Anmeldungen::Command5_Click() {
  Frame1->hide();
  Werkbank_sperren(false, false);
}

void Anmeldungen::Command16_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  if (Meldung(QStringLiteral("Soll bei allen Anmeldungen das Kursbeginndatum geprüft und ggf. "
                             "eingesetzt werden?"),
              Frage + JaNein) != AntwortJa)
    return;
  int anzahl = 0;
  // Kept apart from the count, because a failed run also leaves the count at 0 and would otherwise
  // be announced as "all up to date".
  bool ok = false;
  {
    Sanduhr sanduhr;
    ok = Fehler_melden([&] { anzahl = Kursbeginn_auffrischen(); });
  }
  if (ok)
    Meldung(anzahl == 0 ? QStringLiteral("Alle Kursbeginndaten sind aktuell.")
                        : QStringLiteral("Es wurden %1 Kursbeginndaten in die Anmeldungsdatenbank "
                                         "übernommen bzw. aktualisiert.")
                              .arg(anzahl),
            Information);
  Liste_lesen();
}

// ---- Manual registration ----

void Anmeldungen::Command13_Click() {
  Sanduhr sanduhr;
  // Here the button that opens the frame is locked as well; Command14_Click frees it with the same
  // flag.
  Werkbank_sperren(true, true);
  // Command15_Click takes an empty Label11 as "no participant chosen", so a name left from an
  // earlier opening must not remain.
  for (QLabel* l : {Label14, Label15, Label16, Label11, Label12, Label13}) l->clear();
  // The first block only; the rest is read as the list scrolls or a name is typed.
  Fehler_melden([this] { Personen3->laden(); });
  // The courses of the chosen year are read now that the frame opens.
  Combo7_Click();
  Rahmen_zentrieren(this, Frame5, 13000, 7000);
  Frame5->show();
}

// Reads the courses of the chosen year. It is also called directly: on opening the frame, and
// after a save attempt to reset the course choice.
void Anmeldungen::Combo7_Click() {
  Sanduhr sanduhr;
  {
    const QSignalBlocker s(Combo6);
    Combo6->clear();
  }
  for (QLabel* l : {Label14, Label15, Label16}) l->clear();
  if (Combo7->currentIndex() < 0) return;
  Fehler_melden([this] {
    const QSignalBlocker s(Combo6);
    for (const Anmeldekurs& k : Anmeldekurse_im_Jahr(Combo7->currentText().toInt()))
      Combo6->addItem(k.nummer, QVariant::fromValue<qlonglong>(k.kur_id));
    // The first added item becomes the current one by itself. Removing the selection forces a
    // deliberate choice, which Command15_Click checks for.
    Combo6->setCurrentIndex(-1);
  });
}

void Anmeldungen::Combo6_Click() {
  if (Combo6->currentIndex() < 0) return;
  Fehler_melden([this] {
    const Anmeldekurs k = Anmeldekurs_lesen(Combo6->currentData().toLongLong());
    // An id of 0 is taken as no course found, so there is nothing to show.
    if (k.kur_id == 0) return;
    Label14->setText(k.bezeichnung);
    Label15->setText(k.beginn);
    Label16->setText(k.ende);
  });
}

void Anmeldungen::ListView3_DblClick() {
  const QModelIndex i = ListView3->currentIndex();
  // A view can have a current row that is not selected, so both are tested before a participant is
  // taken over.
  if (!i.isValid() || !ListView3->selectionModel()->isRowSelected(i.row(), {})) return;
  const int z = i.row();
  auto text = [&](int spalte) { return Personen3->index(z, spalte).data().toString(); };
  Label11->setText(text(0));
  // The id itself, so that ids of more than five digits stay whole.
  Label11->setProperty("tln_id", Personen3->index(z, 0).data(TagRolle));
  Label12->setText(text(1) + QStringLiteral(", ") + text(2));
  Label13->setText(text(3));
}

void Anmeldungen::Command15_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  // Both halves are needed: the course comes from the box, the participant from the labels filled
  // by ListView3_DblClick.
  if (Combo6->currentIndex() < 0 || Label11->text().isEmpty()) {
    Meldung(QStringLiteral("Bitte wählen Sie einen Teilnehmer und einen Kurs aus!"), Kritisch);
    return;
  }
  if (Meldung(QStringLiteral("Möchten Sie eine Anmeldung der gewählten Person für den angezeigten "
                             "Kurs endgültig erfassen / speichern?"),
              Frage + JaNein) == AntwortJa) {
    const int64_t tln_id = zahlwert(Label11->property("tln_id").toString()).ganzzahl();
    const int64_t kur_id = Combo6->currentData().toLongLong();
    // Stays false both when saving throws and when the function itself reports that nothing was
    // saved, so the success message appears in neither case.
    bool gespeichert = false;
    Fehler_melden([&] { gespeichert = Manuelle_Anmeldung_speichern(tln_id, kur_id); });
    if (gespeichert) Meldung(QStringLiteral("Die Anmeldung wurde gespeichert."), Information);
  }
  // Course and participant are reset whatever the answer or outcome was, so a second click cannot
  // record the same registration again without a new choice.
  Combo7_Click();
  for (QLabel* l : {Label11, Label12, Label13}) l->clear();
  Label11->setProperty("tln_id", QVariant());
}

void Anmeldungen::Command14_Click() {
  Frame5->hide();
  Werkbank_sperren(false, true);
  // Entries saved while the frame was open appear in the list only through this read.
  Liste_lesen();
}

// ---- Participant check and take-over ----

void Anmeldungen::Command6_Click() {
  Label6->setText(QStringLiteral("Prüfe..."));
  const int64_t id = zahlwert(Label5->text()).ganzzahl();
  Pruefergebnis_Zeilen zeilen;
  bool identisch = false;
  bool gefunden = false;
  // On a match this also provides the participant id in Pruef_Teilnehmer_ID, which Uebernahme
  // opens for an update. That is why Command8 is enabled in the branch for a match and nowhere
  // else.
  Fehler_melden([&] { gefunden = Teilnehmer_Pruefung(id, zeilen, Pruef_Teilnehmer_ID, identisch); });
  if (gefunden) {
    QString text;
    // The result lines are counted from 1; element 0 is not shown. A line break is added once
    // there is text, so empty lines at the start vanish: "", "A", "B" become "A" and "B" on two
    // lines, while an empty line further down stays as a gap.
    for (int i = 1; i <= 8; ++i) {
      if (!text.isEmpty()) text += u'\n';
      text += zeilen[static_cast<size_t>(i)];
    }
    Label6->setText(text);
    // Creating stays possible after a match as well, because the person found may still be someone
    // else.
    Command7->setEnabled(Neuanlage_erlaubt());
    Command8->setEnabled(true);
  } else {
    Label6->setText(QStringLiteral("Keine Übereinstimmung gefunden."));
    Command7->setEnabled(Neuanlage_erlaubt());
    Command8->setEnabled(false);
  }
}

void Anmeldungen::Command7_Click() { Uebernahme(QStringLiteral("1")); }
void Anmeldungen::Command8_Click() { Uebernahme(QStringLiteral("2")); }

// Takes a registration over into the participant form, "1" as a new record and "2" into the one
// found. The data goes there through G, the form reports back through G, and only after a
// confirmed take-over is the registration marked.
void Anmeldungen::Uebernahme(const QString& art) {
  const bool neu = art == u"1";
  if (!Recht_pruefen(neu ? Anmeldung_Neuanlage_Ebene : Aenderung_Ebene)) return;
  const int64_t id = zahlwert(Label5->text()).ganzzahl();
  if (!Fehler_melden([&] { G.Anmeldungsuebergabe = Anmeldungsuebergabe_fuellen(id, art); })) return;
  // Cleared before the form opens, so that a 1 found afterwards can come from this opening alone.
  G.Anmeldung_uebernommen = 0;
  G.Aufrufmodus_Teilnehmer = neu ? -1 : 0;
  // A new record starts with id 0; an update opens the participant found by the last check.
  G.Datensatz_ID = neu ? 0 : Pruef_Teilnehmer_ID;
  // The lines below evaluate what the form left in G, so this call must not return before the form
  // has been closed.
  Formoeffner<Teilnehmer>()(this, nullptr);
  // Whatever the form left unapplied is not handed to a later opening.
  G.Anmeldungsuebergabe = {};
  // A form closed without taking over leaves the registration, the frame and the chosen status
  // unchanged, and the user can try again.
  if (G.Anmeldung_uebernommen != 1) return;
  const int status = neu ? Status_uebernommen : Status_aktualisiert;
  Combo_auswaehlen(Combo4, Combowahl::Daten, {}, 0, status);
  // The remark and the check mark are stored as they stand in the frame, along with the id of the
  // participant reported by the form.
  const bool gespeichert = Fehler_melden(
      [&] { Uebernahme_kennzeichnen(id, status, Text2->text(), Check1->isChecked(), G.Anmeldung_Teilnehmer_ID); });
  Zeile_auffrischen(id);
  Command5_Click();
  if (gespeichert)
    Meldung(neu ? QStringLiteral("Die Anmeldung wurde als 'Teilnehmerdaten übernommen' gekennzeichnet.")
                : QStringLiteral("Die Anmeldung wurde als 'Teilnehmerdaten aktualisiert' gekennzeichnet."),
            Information);
}

// ---- Batch run ----

void Anmeldungen::Command9_Click() {
  // The button is already disabled for users without this right; the test keeps the rule in force
  // for any other way into the handler.
  if (!Neuanlage_erlaubt()) return;
  const QString frage =
      QStringList{QStringLiteral("Wenn Sie diesen Programmteil auführen, werden:"),
                  QString(),
                  QStringLiteral("a.) Alle bereits eindeutig vorhandenen Teilnehmer, deren bereits erfasste Daten "
                                 "vollständig mit denen der neuen Anmeldung überein stimmen, als aktualisiert "
                                 "gekennzeichnet"),
                  QStringLiteral("b.) Alle nicht im Bestand gefundenen Teilnehmer in den  Bestand übernommen und "
                                 "gleichermaßen gekennzeichnet."),
                  QStringLiteral("c.) Alle gefundenen aber mit abweichenden Daten geführten Teilnehmer zur weiteren "
                                 "Bearbeitung als 'offen' belassen."),
                  QString(),
                  QStringLiteral("Verarbeitung für die offenen angezeigten Datensätze starten?")}
          .join(u'\n');
  Serienergebnis ergebnis;
  if (Meldung(frage, Frage + JaNein) == AntwortJa) {
    Sanduhr sanduhr;
    // The rows are read whole first; the statement is done before the run writes.
    Fehler_melden([&] { ergebnis = Serienverarbeitung(Liste1->alle_zeilen(), Pruef_Teilnehmer_ID); });
  }
  Meldung(Serienergebnis_Text(ergebnis), Information);
  Liste_lesen();
}

// ---- Excel ----

void Anmeldungen::Command3_Click() { Daten_nach_Excel(); }

// Writes the rows of the current list, with the filter settings as a heading, into a workbook and
// opens it. The heading is taken from the widgets, so it describes the filter as it is shown now.
bool Anmeldungen::Daten_nach_Excel() {
  Anmeldemappe m;
  const QString zeitraum = Text3[0]->text().isEmpty() ? QStringLiteral("nicht ausgewählt")
                                                      : Text3[0]->text() + QStringLiteral(" - ") + Text3[1]->text();
  // Compared by text, so this literal must stay equal to the first entry of Selektierfelder.
  const QString selektierung = Combo5->currentText() == u"keine Selektierung"
                                   ? QStringLiteral("nicht ausgewählt")
                                   : Combo5->currentText() + QStringLiteral(" = ") + Text1->text();
  m.info = {{QStringLiteral("Anmeldejahr:"), Combo3->currentText()},
            {QStringLiteral("Kursbeginnzeitraum:"), zeitraum},
            {QStringLiteral("Verarbeitungsstatus:"), Combo1->currentText()},
            {QStringLiteral("Kursnummer:"), Combo2->currentText()},
            {QStringLiteral("Selektierung:"), selektierung},
            {QStringLiteral("Stand:"), G.Tagesdatum}};
  for (Anmeldezeile& z : Liste1->alle_zeilen()) m.zeilen.push_back(std::move(z.spalten));
  // A file of its own for every export, so an export still open is never overwritten.
  const QString ordner = Listenexportordner();
  // The time down to the millisecond makes the name: 31 January 2024, 09:15:02.123 gives
  // Anmeldungsliste_20240131_091502_123.xlsx. The clean-up below finds old exports by the same
  // beginning, so the two must be changed together.
  const QString pfad = ordner + QStringLiteral("Anmeldungsliste_%1.xlsx")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
  QString fehler;
  // Old exports are removed after this step has succeeded, so a failed export leaves the previous
  // one in place. An old file that cannot be deleted is passed over and tried again at the next
  // export.
  if (!Anmeldemappe_schreiben(pfad, m, fehler, Dateirechte::Besitzer)) {
    Meldung(QStringLiteral("Die Excel-Datei %1 konnte nicht erstellt werden: %2").arg(pfad, fehler), Kritisch);
    return false;
  }
  // Earlier exports are not kept: the list is made anew whenever it is wanted.
  for (const QString& alt : QDir(ordner).entryList({QStringLiteral("Anmeldungsliste_*.xlsx")}, QDir::Files))
    if (ordner + alt != pfad) QFile::remove(ordner + alt);
  // The list lies in the user's profile, not where the facility's files lie: the
  // notice says where, whether a program shows it or not.
  if (Aussenprogramm({Aussenauftrag::Art::Oeffnen, pfad, {}}) == AussenOK)
    Hinweis(QStringLiteral("Die Anmeldungsliste wurde als Excel-Datei gespeichert.\n\nDatei:\t%1\nOrdner:\t%2")
                .arg(QFileInfo(pfad).fileName(), QDir::toNativeSeparators(QFileInfo(pfad).absolutePath())));
  else Ohne_Programm_melden(pfad);
  // True says that the file was written, not that a program could open it.
  return true;
}

void Anmeldungen::Command10_Click() {
  Frame1->hide();
  Command7->setEnabled(false);
  Command8->setEnabled(false);
  Werkbank_sperren(true, false);
  // The suggested period is the whole current year, for 2024 from 01.01.2024 to 31.12.2024.
  const QString jahr = QString::number(aktuelles_Jahr());
  Text10[0]->setText(QStringLiteral("01.01.") + jahr);
  Text10[1]->setText(QStringLiteral("31.12.") + jahr);
  ProgressBar1->hide();
  Rahmen_zentrieren(this, Frame4, 6000, 3200);
  Frame4->show();
}

void Anmeldungen::Command11_Click() {
  // As numbers the dates can be compared by size, which the text form with the day in front would
  // not allow. Equal dates pass the check, so a single day is a valid period.
  const int32_t von = Datum_in_Zahl(Text10[0]->text()), bis = Datum_in_Zahl(Text10[1]->text());
  if (bis < von) {
    Meldung(QStringLiteral("Der Zeitraum wurde nicht korrekt eingegeben."), Kritisch);
    return;
  }
  std::vector<Beginnkurs> kurse;
  // Ends without a closing message if the read failed, which has been reported already, or if no
  // course begins in the period.
  if (!Fehler_melden([&] { kurse = Kurse_bestimmen_im_Beginnjahr(von, bis); }) || kurse.empty()) return;
  ProgressBar1->setRange(0, static_cast<int>(kurse.size()));
  ProgressBar1->show();
  QStringList fehler, geschrieben;
  {
    Sanduhr sanduhr;
    Fehler_melden([&] {
      geschrieben = Kursdateien_erstellen(kurse, fehler, [this](int i) {
        ProgressBar1->setValue(i);
        // The event loop does not run while the files are being written, so the frame has to be
        // redrawn directly for the progress to be seen.
        Frame4->repaint();
      });
    });
  }
  ProgressBar1->hide();
  QString text = QStringLiteral("Es wurden %1 Dateien im Verzeichnis %2 erstellt.")
                     .arg(geschrieben.size())
                     .arg(QDir::toNativeSeparators(Anmeldedateiordner()));
  // Courses whose file failed are listed below the count, and the message then carries the warning
  // symbol instead of the information one.
  if (!fehler.isEmpty()) text += QStringLiteral("\n\nNicht erstellt:\n") + fehler.join(u'\n');
  Meldung(text, fehler.isEmpty() ? Information : Ausrufezeichen);
}

void Anmeldungen::Command12_Click() {
  Frame4->hide();
  // Uses the same flag as Command10_Click, so Command13 is left alone on opening and closing
  // alike.
  Werkbank_sperren(false, false);
}

} // namespace velkaro
