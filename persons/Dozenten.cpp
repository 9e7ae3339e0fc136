/*
 * Runs the dialog in which lecturer records are browsed, created, edited and deleted. Its fields
 * are built from the table Dozentenfelder and bound to satz_; salutations, course groups and
 * totals are moved between controls and record by hand. aktivieren() loads once and fills the
 * list, and picking a row sets Dozent_ID and leads to Dozent_anzeigen(). Bearbeitungsmodus,
 * Neuer_Datensatz and Daten_geaendert carry the edit from aendern() or neu() to speichern(),
 * loeschen() or abbrechen(), with Form_aktivieren() switching the controls at each change of mode.
 * An existing record stays locked in sperren_ from aendern() until the edit ends or the form
 * closes.
 */
#include "persons/Dozenten.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Feldtabelle.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "debit/Bankdaten.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "persons/Dozentendaten.h"
#include "persons/Dozentenkursarten.h"
#include "persons/Dozentenmodus.h"
#include "persons/Dozentenpruefung.h"
#include "persons/Dozententasten.h"
#include "sheets/StammDrucken.h"

#include "templates/Vorlagen.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {
namespace dz = db::dozent;

namespace {
using F = Dozentenfeld;
using A = Dozentenfeldart;
namespace S = Dozentenseite;

// Auto-default is switched off because a push button in a QDialog has it on by default, and Enter
// in an input field would then press one of the buttons. The object names matter too:
// Schreibbefehle() refers to four of the buttons by theirs.
QPushButton* knopf(QWidget* eltern, const QString& name, const QString& text, const QString& tipp = {}) {
  auto* k = new QPushButton(text, eltern);
  k->setObjectName(name);
  k->setAutoDefault(false);
  if (!tipp.isEmpty()) k->setToolTip(tipp);
  return k;
}

QLabel* beschriftung(QWidget* eltern, const QString& text) { return new QLabel(text, eltern); }

// The position of a title is also the index of its tab, its Frame3 widget and its grid, so the
// order here has to agree with the page constants in Dozentenseite that index the same arrays.
const QString Seitentitel[] = {QStringLiteral("Honorare"), QStringLiteral("Bankverbindung"),
                               QStringLiteral("Kursgruppen"), QStringLiteral("gehaltene Kurse"),
                               QStringLiteral("Sonstiges")};
// Follows the number of titles, at present 5. fokus() has its range of 1 to 5 written out, so a
// further page needs a change there as well.
constexpr int Seitenzahl = static_cast<int>(std::size(Seitentitel));

// The markers beside the check box while it has the focus.
enum Marke { Links, Rechts };
// The arrows of the course-group dialog.
enum Pfeil { Hinzu, Weg };
} // namespace

// Connected from here; each handler checks the level itself.
std::span<const Schreibbefehl<Dozenten>> Dozenten::Schreibbefehle() {
  using D = Dozenten;
  // Static storage keeps the array alive after the return: the span only points at it and would
  // dangle over a local array.
  static constexpr Schreibbefehl<D> befehle[] = {
      {"Command4", [](D& f) { f.aendern(); }, Aenderung_Ebene},
      {"Command7", [](D& f) { f.neu(); }, Aenderung_Ebene},
      {"Command5", [](D& f) { f.speichern(); }, Aenderung_Ebene},
      {"Command6", [](D& f) { f.loeschen(); }, Aenderung_Ebene},
  };
  return befehle;
}

// Builds every control but shows no record; that waits for the first aktivieren(). The database is
// asked here only for the width of the salutation column, with a fixed length as the way out when
// that fails. bilder_[2], the file icon, later marks the rows of the held courses.
Dozenten::Dozenten(QWidget* eltern)
    : QDialog(eltern), satz_(QString::fromUtf8(dz::tabelle), QString::fromUtf8(dz::doz_id)) {
  setObjectName(QStringLiteral("Dozenten"));
  setWindowTitle(QStringLiteral("Dozenten"));
  const QStyle* stil = style();
  bilder_ = {stil->standardIcon(QStyle::SP_DirHomeIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};
  aufbauen();
}

// The lock set gives the lecturer lock back when the form goes.
Dozenten::~Dozenten() = default;

// felder_ is filled by felder_anlegen(), so this and the three accessors below it work only once
// aufbauen() has made the pages.
QWidget* Dozenten::feld(Dozentenfeld f) const { return felder_[Dozentenfeldindex(f)]; }
// The casts here and below are unchecked. textfeld() may be asked only for rows that
// steuerelement_anlegen() turns into a QLineEdit, auswahl() only for the two salutations; a wrong
// field gives undefined behaviour, not a null pointer. Code that walks over mixed fields uses
// qobject_cast instead.
QLineEdit* Dozenten::textfeld(Dozentenfeld f) const { return static_cast<QLineEdit*>(feld(f)); }
QComboBox* Dozenten::auswahl(Dozentenfeld f) const { return static_cast<QComboBox*>(feld(f)); }
QCheckBox* Dozenten::haken() const { return static_cast<QCheckBox*>(feld(F::Intern)); }

// Without an argument it returns the editable amounts and the totals together, which is what
// emptying or zeroing the form needs. With one it returns that kind alone, as when a vanished
// record leaves only the totals to be cleared by hand.
std::vector<QLineEdit*> Dozenten::betragsfelder(std::optional<Dozentenfeldart> art) const {
  std::vector<QLineEdit*> t;
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i) {
    const Dozentenfeldart a = Dozentenfelder[i].taste;
    if (art ? a == *art : (a == A::Betrag || a == A::Summe)) t.push_back(static_cast<QLineEdit*>(felder_[i]));
  }
  return t;
}

// Totals do not count as amounts here. The event filter reformats what this accepts, and a total
// is read-only and must keep the text Dozent_anzeigen() gave it.
bool Dozenten::ist_betrag(const QObject* o) const {
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i)
    if (felder_[i] == o) return Dozentenfelder[i].taste == A::Betrag;
  return false;
}

// The controls are made in the order of the form's tab chain: search, record id, the
// fields above the pages, then page by page.
void Dozenten::aufbauen() {
  auto* raster = new QGridLayout(this);
  suchleiste_anlegen();
  Text6 = Textfeld_anlegen(this, "Text6", 7);
  // The record fields pass geaendert() as their callback, the id box passes none: typing an id to
  // jump to is no change of the record.
  Dozententasten_einrichten(Text6, A::Kennung, {}, [this] { Fehler_melden([this] { springen(); }); });
  Text6->installEventFilter(this);
  felder_anlegen(S::Kopf, raster);
  // The two markers belong to no layout. They stay hidden until the event filter places them
  // beside the check box.
  for (int i : {Links, Rechts}) {
    Label5[i] = new QLabel(i == Links ? QStringLiteral(">") : QStringLiteral("<"), this);
    Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
    Label5[i]->hide();
  }
  seiten_anlegen();
  zuordnungsdialog_anlegen();

  raster->addWidget(Frame1, 0, 0, 1, 4);
  raster->addWidget(beschriftung(this, QStringLiteral("Datensatz ID ")), 0, 4);
  raster->addWidget(Text6, 0, 5);
  raster->addWidget(TabStrip1, 7, 0, 1, 6);
  raster->addWidget(seiten_, 8, 0, 1, 6);
  knoepfe_anlegen(raster);
  raster->setRowStretch(8, 1);
  Form_initialisieren(this, 8740, 9100);
  // These two come last because they dereference the controls: each button, list and entry of
  // felder_ they touch has to exist by now.
  verbinden();
  binden();
}

void Dozenten::suchleiste_anlegen() {
  Frame1 = new QGroupBox(QStringLiteral("Suchassistent"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  // The box shows a model of its own and not items copied into it. The model reads the lecturers
  // in blocks and can grow at both ends, so a row number is valid only until rows are read in
  // front of it.
  liste_ = new Dozentenlistenmodell(this);
  Combo1->setModel(liste_);
  Tastensteuerung_einrichten(Combo1);
  Command2 = knopf(Frame1, QStringLiteral("Command2"), QStringLiteral("Suchen"));
  auto* such = new QHBoxLayout(Frame1);
  such->addWidget(Combo1, 1);
  such->addWidget(Command2);

  // The letter panel is in no layout. It lies over the search frame, and suchen() gives it place
  // and size each time it opens.
  Frame4 = new QGroupBox(this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setAutoFillBackground(true);
  auto* buchstaben = new QGridLayout(Frame4);
  buchstaben->setSpacing(1);
  // Fifteen buttons fill a row: button 17 goes to row 17 / 15 = 1, column 17 % 15 = 2. Column 15
  // stays free for the close button, which spans both rows. The index is captured by value, since
  // the loop variable is gone when a button is clicked.
  for (int i = 0; i < Buchstabenknoepfe; ++i) {
    Command11[i] = knopf(Frame4, QStringLiteral("Command11(%1)").arg(i), Buchstabe(i));
    Command11[i]->setFixedWidth(Pixel(i == Buchstabenknoepfe - 1 ? 600 : 420));
    buchstaben->addWidget(Command11[i], i / 15, i % 15);
    connect(Command11[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { buchstabe(i); }); });
  }
  Command12 = knopf(Frame4, QStringLiteral("Command12"), QStringLiteral("Schließen"));
  buchstaben->addWidget(Command12, 0, 15, 2, 1);
  Frame4->hide();
}

// Makes one control as its table row asks: the kind in z.taste decides between combo box, check
// box and line edit. Name, key handling and focus filter are then added in one place for all of
// them, so a new kind needs a case here and a look at the exceptions below the switch.
QWidget* Dozenten::steuerelement_anlegen(QWidget* eltern, const Dozentenfeldzeile& z) {
  const std::function<void()> markieren = [this] { geaendert(); };
  QWidget* w = nullptr;
  switch (z.taste) {
  case A::Anrede:
  case A::Briefanrede: {
    auto* c = new QComboBox(eltern);
    if (z.taste == A::Briefanrede) {
      // The salutation can be a preset or free text. NoInsert keeps a text confirmed with Enter
      // from being added to the presets.
      c->setEditable(true);
      c->setInsertPolicy(QComboBox::NoInsert);
      c->lineEdit()->installEventFilter(this);
      // The column's width: the save would cut a longer salutation without a word.
      try {
        c->lineEdit()->setMaxLength(Feldlaenge(Hauptdatenbank(), QString::fromUtf8(dz::tabelle), dz::doz_briefanrede, 30));
      } catch (const Fehler&) {
        c->lineEdit()->setMaxLength(30);
      }
    }
    w = c;
    break;
  }
  case A::Haken: w = new QCheckBox(QString::fromUtf8(z.beschriftung), eltern); break;
  default: {
    auto* t = Textfeld_anlegen(eltern, z.steuerelement, z.laenge);
    if (z.taste == A::Betrag || z.taste == A::Summe) t->setAlignment(Qt::AlignRight);
    // Only the lecturer settlement of the course form adds to the totals.
    t->setReadOnly(z.taste == A::Summe);
    w = t;
  }
  }
  w->setObjectName(QString::fromUtf8(z.steuerelement));
  // A total gets an empty callback, since nothing the user does in it can change the record.
  Dozententasten_einrichten(w, z.taste, z.taste == A::Summe ? std::function<void()>{} : markieren);
  // Totals need no filter because they are never reformatted, and the two salutations are left out
  // as whole boxes; the editable one had its inner line edit registered above.
  if (z.taste != A::Anrede && z.taste != A::Briefanrede && z.taste != A::Summe) w->installEventFilter(this);
  // clicked comes only from the user. toggled would also fire when a record is loaded into the box
  // and would mark it as changed at once.
  if (z.taste == A::Haken) connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, markieren);
  return w;
}

// The fields of one page (or above the pages) from the table, each with its caption
// left and its unit right of it.
void Dozenten::felder_anlegen(int seite, QGridLayout* raster) {
  // Fields above the pages are children of the form itself. For the others Frame3[seite] must
  // already exist, which is why seiten_anlegen() makes the frames before it asks for their fields.
  QWidget* eltern = seite == S::Kopf ? static_cast<QWidget*>(this) : Frame3[seite];
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i) {
    const Dozentenfeldzeile& z = Dozentenfelder[i];
    if (z.seite != seite) continue;
    QWidget* w = felder_[i] = steuerelement_anlegen(eltern, z);
    const Feldplatz& p = z.platz;
    // The caption goes one column left of its control, so a captioned field needs at least column
    // 1. A check box carries its caption itself and would otherwise show it twice.
    if (z.beschriftung && z.taste != A::Haken)
      raster->addWidget(beschriftung(eltern, QString::fromUtf8(z.beschriftung)), p.zeile, p.spalte - 1);
    if (p.breite > 0) raster->addWidget(w, p.zeile, p.spalte, 1, p.breite);
    // A control in column 2 has its caption in column 1 and its unit in column 3. A unit therefore
    // suits only a control one column wide; a wider one would share the cell with it.
    if (z.einheit) raster->addWidget(beschriftung(eltern, QString::fromUtf8(z.einheit)), p.zeile, p.spalte + 1);
    // The salutation and the button that clears it share one cell through a small layout of their
    // own.
    if (z.feld == F::Anrede) {
      Command17 = knopf(this, QStringLiteral("Command17"), QStringLiteral("x"));
      Command17->setMaximumWidth(Pixel(300));
      auto* anrede = new QHBoxLayout;
      anrede->addWidget(w, 1);
      anrede->addWidget(Command17);
      raster->addLayout(anrede, p.zeile, p.spalte);
    }
  }
}

void Dozenten::seiten_anlegen() {
  TabStrip1 = new QTabBar(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  seiten_ = new QStackedWidget(this);
  std::array<QGridLayout*, Seitenzahl> raster{};
  // Frames are indexed from 0 but named from 1, so Frame3[0] is called Frame3(1). fokus() takes
  // page numbers that count from 1 as well.
  for (int i = 0; i < Seitenzahl; ++i) {
    TabStrip1->addTab(Seitentitel[i]);
    Frame3[i] = new QWidget(seiten_);
    Frame3[i]->setObjectName(QStringLiteral("Frame3(%1)").arg(i + 1));
    seiten_->addWidget(Frame3[i]);
    raster[i] = new QGridLayout(Frame3[i]);
  }
  // From here on the tab bar leads: fokus() and seite_zeigen() set only the tab and the page
  // follows. The connection can wait until the tabs are in, because both sides start at page 0.
  connect(TabStrip1, &QTabBar::currentChanged, seiten_, &QStackedWidget::setCurrentIndex);

  felder_anlegen(S::Honorare, raster[S::Honorare]);
  raster[S::Honorare]->setRowStretch(4, 1);

  felder_anlegen(S::Bankverbindung, raster[S::Bankverbindung]);
  Command18 = knopf(Frame3[S::Bankverbindung], QStringLiteral("Command18"), QStringLiteral("->"),
                    QStringLiteral("IBAN und BIC aus Kto-Nr. und BLZ berechnen."));
  raster[S::Bankverbindung]->addWidget(Command18, 2, 2);
  raster[S::Bankverbindung]->setRowStretch(6, 1);

  QWidget* gruppen = Frame3[S::Kursgruppen];
  raster[S::Kursgruppen]->addWidget(
      beschriftung(gruppen, QStringLiteral("Definieren Sie hier, für welche Kursgruppen bzw. "
                                           "Kursarten der Dozent eingesetzt wird.")),
      0, 0);
  TreeView1 = new QTreeWidget(gruppen);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  raster[S::Kursgruppen]->addWidget(TreeView1, 1, 0);
  Command3 = knopf(gruppen, QStringLiteral("Command3"), QStringLiteral("..."),
                   QStringLiteral("Zuordnung der Kursgruppen"));
  raster[S::Kursgruppen]->addWidget(Command3, 1, 1, Qt::AlignTop);

  ListView1 = new QTreeWidget(Frame3[S::Kurse]);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  raster[S::Kurse]->addWidget(ListView1, 0, 0);
  Command15 = knopf(Frame3[S::Kurse], QStringLiteral("Command15"), QStringLiteral("&Drucken"));
  raster[S::Kurse]->addWidget(Command15, 1, 0, Qt::AlignRight);

  felder_anlegen(S::Sonstiges, raster[S::Sonstiges]);
  raster[S::Sonstiges]->setRowStretch(5, 1);
}

// The course-group dialog over the form.
void Dozenten::zuordnungsdialog_anlegen() {
  // This is a child frame and not a modal window, so it blocks nothing by itself. While it is
  // open, the controls behind it are set by Form_aktivieren() with the mode Zuordnung.
  Frame2 = new QFrame(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setFrameShape(QFrame::Panel);
  Frame2->setAutoFillBackground(true);
  auto* dialog = new QGridLayout(Frame2);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("Für welche Kursarten soll dieser Dozent eingesetzt werden?")),
                    0, 0, 1, 3);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("Kursgruppenstruktur")), 1, 0);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("zugewiesene Kursgruppen")), 1, 2);
  // TreeView2 holds the complete course structure to choose from, TreeView3 a working copy of the
  // lecturer's groups. The tree on the page, TreeView1, is written only when the frame is closed
  // with OK.
  TreeView2 = new QTreeWidget(Frame2);
  TreeView2->setObjectName(QStringLiteral("TreeView2"));
  TreeView3 = new QTreeWidget(Frame2);
  TreeView3->setObjectName(QStringLiteral("TreeView3"));
  for (QTreeWidget* b : {TreeView2, TreeView3}) {
    b->setHeaderHidden(true);
    b->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter is what switches the arrow buttons: the tree that has the focus decides which of
    // the two can be used.
    b->installEventFilter(this);
  }
  dialog->addWidget(TreeView2, 2, 0, 2, 1);
  dialog->addWidget(TreeView3, 2, 2, 2, 1);
  Command10[Hinzu] = knopf(Frame2, QStringLiteral("Command10(0)"), QStringLiteral(">"));
  Command10[Weg] = knopf(Frame2, QStringLiteral("Command10(1)"), QStringLiteral("<"));
  dialog->addWidget(Command10[Hinzu], 2, 1, Qt::AlignBottom);
  dialog->addWidget(Command10[Weg], 3, 1, Qt::AlignTop);
  Command9 = Befehlsknopf(Frame2, QStringLiteral("Command9"), QStringLiteral("&OK"), Bild_OK,
                          QStringLiteral("Picture5"));
  Command8 = Befehlsknopf(Frame2, QStringLiteral("Command8"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture4"));
  dialog->addLayout(Knopfleiste({Command9, Command8}), 4, 0, 1, 3);
  Frame2->hide();
}

void Dozenten::knoepfe_anlegen(QGridLayout* raster) {
  // Record buttons and outputs.
  Command4 = knopf(this, QStringLiteral("Command4"), QStringLiteral("Än&dern"));
  Command7 = knopf(this, QStringLiteral("Command7"), QStringLiteral("&Neu"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Speichern"), Bild_Speichern,
                          QStringLiteral("Picture2"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Löschen"), Bild_Loeschen,
                          QStringLiteral("Picture3"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  Command13 = knopf(this, QStringLiteral("Command13"), QStringLiteral("EMail"),
                    QStringLiteral("EMail an den Dozenten versenden"));
  Command14 = knopf(this, QStringLiteral("Command14"), QStringLiteral("Stammblatt"),
                    QStringLiteral("Stammdatenblatt drucken"));
  Command16 = knopf(this, QStringLiteral("Command16"), QStringLiteral("Vorlagen"),
                    QStringLiteral("MSWord-Vorlagenverwaltung öffnen und Dokument erstellen"));

  auto* ausgaben = new QHBoxLayout;
  for (QWidget* w :
       {static_cast<QWidget*>(Command13), static_cast<QWidget*>(Command14), static_cast<QWidget*>(Command16)})
    ausgaben->addWidget(w);
  ausgaben->addStretch(1);
  raster->addLayout(ausgaben, 9, 0, 1, 2);
  raster->addLayout(Knopfleiste({Command4, Command7, Command5, Command6, Command1}), 9, 2, 1, 4);
}

// Handlers with real work are handed to Fehler_melden and not called directly, because an
// exception must not leave a slot: Qt's event loop does not carry it on. A new connection should
// follow the same pattern.
void Dozenten::verbinden() {
  auto markieren = [this] { geaendert(); };
  // Meant for choices made by the user. Code that moves the selection itself mostly blocks the
  // signal and calls auswaehlen(), so that a record is not loaded twice.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int i) {
    // -1 arrives when neu() takes the selection away. Dozent_ID and the fields are left alone
    // then.
    if (i < 0) return;
    Dozent_ID = liste_->id(i);
    Fehler_melden([this] { Dozent_anzeigen(Dozent_ID); });
    // Stepped to an end of what is read: the next block there, once the step is done.
    if ((i == 0 && liste_->mehr_davor()) || (i + 1 == liste_->rowCount() && liste_->canFetchMore({})))
      QTimer::singleShot(0, this, [this] { Fehler_melden([this] { liste_erweitern(); }); });
  });
  // At the top of the open list the rows before it are read; the row shown first stays.
  connect(Combo1->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int wert) {
    // valueChanged comes for each movement of the list, so all but the arrival at the very top is
    // turned away before anything is read.
    if (wert != Combo1->view()->verticalScrollBar()->minimum() || !liste_->mehr_davor()) return;
    Fehler_melden([this] {
      // Rows put in front of the current one raise its number, and the box reports that as a
      // change of index. Unblocked, scrolling alone would load the record again.
      const QSignalBlocker stumm(Combo1);
      // The result is the number of rows that came in, which is also the new index of the row that
      // was first. After 40 new rows the former row 0 is row 40, and it is scrolled back to the
      // top.
      if (const int n = liste_->davor_laden(); n > 0)
        Combo1->view()->scrollTo(liste_->index(n, 0), QAbstractItemView::PositionAtTop);
    });
  });
  // activated fires only for a choice by the user, not for setCurrentIndex, so showing a record
  // does not mark it as changed.
  connect(auswahl(F::Anrede), &QComboBox::activated, this, [this] {
    if (Bearbeitungsmodus) geaendert();
  });
  connect(auswahl(F::Briefanrede), &QComboBox::activated, this, markieren);
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { suchen(); }); });
  connect(Command12, &QPushButton::clicked, Frame4, &QWidget::hide);
  connect(Command17, &QPushButton::clicked, this, [this] { Fehler_melden([this] { anrede_loeschen(); }); });
  connect(Command18, &QPushButton::clicked, this, [this] { Fehler_melden([this] { iban_berechnen(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_oeffnen(); }); });
  connect(Command10[Hinzu], &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnen(); }); });
  connect(Command10[Weg], &QPushButton::clicked, this, [this] { Fehler_melden([this] { entfernen(); }); });
  connect(Command9, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_schliessen(true); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_schliessen(false); }); });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command1, &QPushButton::clicked, this, [this] { Fehler_melden([this] { abbrechen(); }); });
  connect(Command13, &QPushButton::clicked, this, [this] { Fehler_melden([this] { mail(); }); });
  connect(Command14, &QPushButton::clicked, this, [this] { Fehler_melden([this] { stammblatt(); }); });
  connect(Command15, &QPushButton::clicked, this, [this] { Fehler_melden([this] { gehaltene_Kurse_drucken(); }); });
  connect(Command16, &QPushButton::clicked, this, [this] { Fehler_melden([this] { vorlagen(); }); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { kurs_oeffnen(); }); });
}

// Bound inputs from the table; the salutations and course groups are written by the
// save, the totals only shown.
void Dozenten::binden() {
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i) {
    const Dozentenfeldzeile& z = Dozentenfelder[i];
    // Each field is registered, with its kind of binding telling the binder what to do with it.
    // Those of the kind Anzeige get their text from Dozent_anzeigen().
    Feld_binden(satz_, felder_[i], z.bindung, z.datenbankfeld, z.nebenfeld);
  }
}

// Runs once, at the first activation, and starts from the lecturer whose id the caller left in
// G.Datensatz_ID. The letter filter begins switched off.
void Dozenten::laden() {
  Dozent_ID = G.Datensatz_ID;
  Filterbedingung = {};
  Bearbeitungsmodus = Neuer_Datensatz = Schliessen_bestaetigt = Aktivierung_uebergehen = false;
  Filtermodus = 0;
  // The boxes take what their columns hold.
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i)
    if (auto* t = qobject_cast<QLineEdit*>(felder_[i]))
      t->setMaxLength(Feldlaenge(Hauptdatenbank(), QString::fromUtf8(dz::tabelle), Dozentenfelder[i].datenbankfeld,
                                 Dozentenfelder[i].laenge));
  Liste_einrichten();
  Anreden_laden();
  // The structure has to stand before a record is shown, because Dozent_anzeigen() builds the
  // lecturer's own tree with the help of this one.
  Kursstruktur_aufbauen(TreeView2, bilder_, 0, 0, nullptr);
  TreeView2->clearSelection();
  Command10[Hinzu]->setEnabled(false);
  Command10[Weg]->setEnabled(false);
  // Nothing is editable before the open mode says so.
  Form_aktivieren(Dozentenmodus::Pflege, 0);
  // Set last, so that an error on the way leaves it false and the next activation tries the whole
  // loading again.
  geladen_ = true;
}

// Returns false only when the first loading failed. An error after that is told, but the form
// stays usable with what it has.
bool Dozenten::aktivieren() {
  try {
    if (!geladen_) laden();
    // The flag serves for one activation. kurs_oeffnen() sets it, and it is taken back here at
    // once so that the next activation reads the list again.
    if (Aktivierung_uebergehen) {
      // Back from the course form opened here: nothing is reloaded.
      Aktivierung_uebergehen = false;
      return true;
    }
    bool gefunden = false;
    liste_fuellen(Filtermodus, Dozent_ID, Filterbedingung, gefunden);
    Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
    // An empty table leads into a new record as well, since there is nothing to browse.
    if (Dozentenanzahl == 0 || G.Aufrufmodus_Dozenten == Personenaufruf::Neu) {
      if (darf_bearbeiten()) {
        // Set before neu(), which checks the mode itself. It also decides what a cancel does: in
        // the mode Neu abbrechen() closes the form, as there is no list to return to.
        G.Aufrufmodus_Dozenten = Personenaufruf::Neu;
        neu();
      } else {
        // A user who may not create lecturers browses what there is.
        G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
        Form_aktivieren(Dozentenmodus::Pflege, Dozentenanzahl);
      }
    }
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return geladen_;
  }
  return true;
}

// The list is read around the lecturer (a screen of rows, whatever the size of the
// table); it is shown, or the first listed one when he is not listed.
void Dozenten::liste_fuellen(int modus, int64_t id, const Bedingung& bedingung, bool& gefunden) {
  // The signal is blocked while the rows are exchanged, and auswaehlen() then loads the record
  // exactly once. gefunden tells the caller whether id is listed; callers that just want the start
  // of the list pass the id 0.
  int zeile = -1;
  {
    const QSignalBlocker stumm(Combo1);
    liste_->bedingung_setzen(modus == 0 ? nullptr : &bedingung);
    zeile = liste_->laden_bei(id);
  }
  gefunden = zeile >= 0;
  // This counts the rows read so far, not the lecturers in the table. It is good for telling an
  // empty list from a filled one, but not as a total.
  Dozentenanzahl = liste_->rowCount();
  auswaehlen(gefunden ? zeile : (Dozentenanzahl > 0 ? 0 : -1));
}

// The index is set silently and the record is loaded by a direct call. Relying on the signal would
// fail when the row number stays the same, for instance when row 0 is chosen again after the list
// was read anew.
void Dozenten::auswaehlen(int zeile) {
  {
    const QSignalBlocker stumm(Combo1);
    Combo1->setCurrentIndex(zeile);
  }
  // With -1 only the selection goes; Dozent_ID and the fields keep their contents, so a caller
  // that wants an empty form has to clear it beforehand.
  if (zeile < 0) return;
  Dozent_ID = liste_->id(zeile);
  Dozent_anzeigen(Dozent_ID);
}

// After a save only the saved row changes. Outside what is read, or outside the
// letter filter, the list is read around him, then without the filter.
void Dozenten::liste_nach_speichern(int64_t id, bool anzeigen) {
  int zeile = -1;
  // The shortcut is taken only if the list matches the current filter. springen() reads without
  // one and leaves Filtermodus as it was, so afterwards the two can differ and the list is read
  // anew.
  if (liste_->gefiltert() == (Filtermodus != 0)) {
    const QSignalBlocker stumm(Combo1);
    liste_->zeile_erneuern(id);
    zeile = liste_->zeile_von(id);
  }
  if (zeile >= 0) {
    Dozentenanzahl = liste_->rowCount();
    if (anzeigen) {
      auswaehlen(zeile);
    } else {
      // The form shows him as the save left him; his held courses are the same.
      const QSignalBlocker stumm(Combo1);
      Combo1->setCurrentIndex(zeile);
    }
    return;
  }
  bool gefunden = false;
  liste_fuellen(Filtermodus, id, Filterbedingung, gefunden);
  // A changed name may no longer fit the chosen letter. The second reading, without a filter,
  // brings the saved lecturer back into view.
  if (!gefunden) liste_fuellen(0, id, {}, gefunden);
}

// After a delete the list shows every lecturer from the first one on: only the row
// goes when that is what it shows already.
void Dozenten::liste_nach_loeschen(int64_t id) {
  if (!liste_->gefiltert() && !liste_->mehr_davor()) {
    {
      const QSignalBlocker stumm(Combo1);
      liste_->zeile_erneuern(id);
    }
    // If the deleted row was the only one read but more can be fetched, row 0 does not exist
    // although lecturers remain. That case drops through to the full reading below; a list that is
    // really empty gets the selection -1.
    if (liste_->rowCount() > 0 || !liste_->canFetchMore({})) {
      Dozentenanzahl = liste_->rowCount();
      auswaehlen(Dozentenanzahl > 0 ? 0 : -1);
      return;
    }
  }
  bool gefunden = false;
  liste_fuellen(0, 0, {}, gefunden);
}

// Adds the next block at whichever end the current row touches. It runs from a timer after the
// selection has changed, so the model does not grow in the middle of its own box's signal.
void Dozenten::liste_erweitern() {
  const QSignalBlocker stumm(Combo1);
  const int i = Combo1->currentIndex();
  if (i == 0 && liste_->mehr_davor()) liste_->davor_laden();
  // The index is asked again because rows read in front have moved it: row 0 is row 40 after 40
  // new ones. The test of i keeps an empty list out, where -1 + 1 would equal the row count 0.
  if (i >= 0 && Combo1->currentIndex() + 1 == liste_->rowCount() && liste_->canFetchMore({})) liste_->fetchMore({});
  Dozentenanzahl = liste_->rowCount();
}

// Asks the switching rules once for the whole group. An answer without a value leaves the controls
// as they are, which is different from switching them off. Whether the lecturer has held courses
// comes from the property Tag, so gehaltene_Kurse() has to run before the switching for it to
// count.
void Dozenten::schalten(Dozentengruppe gruppe, const std::vector<QWidget*>& felder, int modus, int anzahl) {
  const Dozentenlage lage{modus, G.Berechtigungen[0], anzahl, ListView1->property("Tag").toString().toInt() == 1};
  const std::optional<bool> ein = Dozenten_Schaltung(gruppe, lage);
  if (!ein) return;
  for (QWidget* w : felder) w->setEnabled(*ein);
}

void Dozenten::Form_aktivieren(int modus, int anzahl) {
  using G_ = Dozentengruppe;
  // A probe with fixed values: a mode for which the rules give no answer even for the cancel
  // button is taken as unknown, and then nothing on the form is switched.
  if (!Dozenten_Schaltung(G_::Abbrechen, {modus, 5, 0, false})) return;
  schalten(G_::IdFeld, {Text6}, modus, anzahl);
  schalten(G_::Suche, {Combo1, Command2}, modus, anzahl);
  std::vector<QWidget*> eingaben;
  // Totals are left out. They are read-only in each mode and need no switching.
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i)
    if (Dozentenfelder[i].taste != A::Summe) eingaben.push_back(felder_[i]);
  schalten(G_::Eingaben, eingaben, modus, anzahl);
  schalten(G_::Zuordnen, {Command3, Command18}, modus, anzahl);
  schalten(G_::Abbrechen, {Command1}, modus, anzahl);
  schalten(G_::Aendern, {Command4}, modus, anzahl);
  schalten(G_::Speichern, {Command5}, modus, anzahl);
  schalten(G_::Neu, {Command7}, modus, anzahl);
  schalten(G_::Loeschen, {Command6}, modus, anzahl);
  schalten(G_::Kursliste, {ListView1, Command15}, modus, anzahl);
  schalten(G_::AnredeLoeschen, {Command17}, modus, anzahl);
  schalten(G_::Stammblatt, {Command14}, modus, anzahl);
  schalten(G_::Vorlagen, {Command16}, modus, anzahl);
}

void Dozenten::gehaltene_Kurse_drucken() {
  Listenauftrag a;
  a.eltern = this;
  // Passed as a function, so the printer's name is looked up when the question is put and not when
  // the order is made.
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie das Liste der gehaltenen Kurse auf Drucker ") + Druckername() +
           QStringLiteral(" ausgeben?");
  };
  a.druckmeldung = QStringLiteral("Kursliste wurde gedruckt.");
  // The id is copied, not read through this, so the list printed belongs to the lecturer shown at
  // the click.
  const int64_t id = Dozent_ID;
  a.lauf = [id](int, const QString&) { return Liste_gehaltene_Kurse(id); };
  Liste_befehlen(Ziel_Drucker, a);
}

void Dozenten::Liste_einrichten() {
  Berichtsliste_einrichten(ListView1, {{"Kursgruppe", 180}, {"Zeitraum", 230}, {"KursNr", 140}, {"Bezeichnung", 250}},
                           8340);
}

// Does more than fill the two salutation boxes: it also empties amounts, the course-group tree and
// the course list. laden(), neu() and loeschen() use it to get a blank form.
void Dozenten::Anreden_laden() {
  auswahl(F::Anrede)->clear();
  auswahl(F::Anrede)->addItems({QStringLiteral("Frau"), QStringLiteral("Herr")});
  // Adding items to an empty box selects the first one, so without this step every new lecturer
  // would start as "Frau".
  auswahl(F::Anrede)->setCurrentIndex(-1);
  // The brackets around the placeholders are a setting. With [ and ] the first salutation would
  // read "Liebe/r [Vorname] [Nachname]".
  const QString auf = G.Platzhalterklammern[1], zu = G.Platzhalterklammern[2];
  auswahl(F::Briefanrede)->clear();
  auswahl(F::Briefanrede)
      ->addItems({QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu + u' ' + auf +
                      QStringLiteral("Nachname") + zu,
                  QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu,
                  QStringLiteral("Sehr geehrte Damen und Herren")});
  auswahl(F::Briefanrede)->setCurrentIndex(-1);
  auswahl(F::Briefanrede)->setEditText({});
  for (QLineEdit* t : betragsfelder()) t->clear();
  Kursstruktur_Wurzel(TreeView1, bilder_, 0, nullptr);
  ListView1->clear();
}

// satz_ fills the bound fields; what is not bound follows here: id, salutations, totals, course
// groups and held courses. Each of them must also be handled in the branch for a missing record,
// or the previous lecturer's values would stay visible.
void Dozenten::Dozent_anzeigen(int64_t id) {
  Kursarten_Text.clear();
  if (!satz_.laden(id)) {
    // Deleted at another workstation since the list was filled: nothing to show.
    Text6->clear();
    auswahl(F::Anrede)->setCurrentIndex(-1);
    auswahl(F::Briefanrede)->setEditText({});
    for (QLineEdit* t : betragsfelder(A::Summe)) t->clear();
    Kursstruktur_Wurzel(TreeView1, bilder_, 0, nullptr);
    gehaltene_Kurse(0);
    return;
  }
  Text6->setText(QString::number(id));
  auswahl(F::Anrede)->setCurrentIndex(-1);
  // A stored salutation that is not among the choices gives -1 from findText, so the box stays
  // without a selection, just as for a null column.
  if (!satz_.gelesen_null(dz::doz_anrede))
    auswahl(F::Anrede)->setCurrentIndex(auswahl(F::Anrede)->findText(satz_.gelesen_text(dz::doz_anrede)));
  auswahl(F::Briefanrede)->setEditText(satz_.gelesen_text(dz::doz_briefanrede));
  // Totals are read as whole cents and turned into text only for display. They do not go back to
  // the record from here.
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i)
    if (Dozentenfelder[i].bindung == Feldbindung::Anzeige)
      static_cast<QLineEdit*>(felder_[i])->setText(Betrag_aus_Cent(satz_.gelesen_zahl(Dozentenfelder[i].datenbankfeld)));
  Kursarten_Text = satz_.gelesen_text(dz::doz_kursarten);
  Kursarten_einlesen(TreeView1, TreeView2, Kursarten_zerlegen(Kursarten_Text), false, bilder_);
  gehaltene_Kurse(id);
}

// An id of 0 empties the list without asking the database, which is how a vanished lecturer is
// shown.
void Dozenten::gehaltene_Kurse(int64_t id) {
  ListView1->clear();
  const std::vector<Gehaltener_Kurs> kurse = id > 0 ? Gehaltene_Kurse(id) : std::vector<Gehaltener_Kurs>{};
  for (const Gehaltener_Kurs& k : kurse) {
    auto* e = new QTreeWidgetItem(ListView1, {k.gruppe, k.zeitraum, k.nummer, k.bezeichnung});
    // The course id travels with the row as text; kurs_oeffnen() reads it back from there after a
    // double click.
    e->setData(0, TagRolle, QString::number(k.kur_id));
    e->setData(0, BildRolle, 3);
    e->setIcon(0, bilder_[2]);
  }
  // The property keeps for later calls of Form_aktivieren() what this call found, so they can
  // switch the list without a new query.
  ListView1->setProperty("Tag", kurse.empty() ? QStringLiteral("0") : QStringLiteral("1"));
  ListView1->setEnabled(!kurse.empty());
}

bool Dozenten::darf_bearbeiten() const { return Dozenten_bearbeitbar(G.Berechtigungen[0]); }

// The order matters: lock, read again, then edit. With the lock taken only after the reading,
// another workstation could save in between and its changes would be overwritten.
void Dozenten::aendern() {
  // The rights and the mode are checked here too, not only by the enabled button.
  const int modus = G.Aufrufmodus_Dozenten;
  if (!Recht_pruefen(Aenderung_Ebene) || Bearbeitungsmodus || (modus != 0 && modus != 5)) return;
  if (satz_.zustand() != Datensatzbinder::Zustand::Anzeige) return;
  if (!sperren_.nehmen(Dozent_ID, Bereich::Dozenten)) return;
  // The edit starts from the row as it is stored now.
  Dozent_anzeigen(Dozent_ID);
  // Fails when the row has gone in the meantime. The lock is already held at this point and has to
  // be given back before leaving.
  if (!satz_.bearbeiten()) {
    sperre_freigeben();
    Meldung(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht."), Kritisch);
    return;
  }
  Bearbeitungsmodus = true;
  Form_aktivieren(Dozentenmodus::Bearbeiten, Dozentenanzahl);
  auswahl(F::Anrede)->setFocus();
  // Reset at the very end, so that nothing done while the form is prepared counts as a change by
  // the user.
  Daten_geaendert = false;
}

// No lock is taken, as there is no row yet that another workstation could open.
void Dozenten::neu() {
  const int modus = G.Aufrufmodus_Dozenten;
  if (!Recht_pruefen(Aenderung_Ebene) || Bearbeitungsmodus || (modus != 0 && modus != -1)) return;
  Bearbeitungsmodus = Neuer_Datensatz = true;
  Form_aktivieren(Dozentenmodus::Neu, Dozentenanzahl);
  Anreden_laden();
  auswahl(F::Anrede)->setFocus();
  // The handler ignores -1, so Dozent_ID keeps the lecturer shown before.
  Combo1->setCurrentIndex(-1);
  satz_.neu();
  Text6->clear();
  // Anreden_laden() above has left the amounts empty; a new lecturer starts with zero, formatted
  // to two decimals.
  for (QLineEdit* t : betragsfelder()) t->setText(Betrag_formatieren(QStringLiteral("0"), 2));
  Daten_geaendert = false;
}

// Gathers the inputs into a plain structure and leaves the judgement to Dozent_pruefen(). fehler
// is set to 1 on a rejection but never back to 0, so the caller has to start it at 0.
void Dozenten::PlausiKontrolle(int& fehler) {
  Dozenteneingabe e;
  e.anrede_gewaehlt = auswahl(F::Anrede)->currentIndex() >= 0;
  e.briefanrede = auswahl(F::Briefanrede)->currentText();
  for (std::size_t i = 0; i < Dozentenfeldanzahl; ++i)
    if (auto* t = qobject_cast<QLineEdit*>(felder_[i])) e.texte[Dozentenfelder[i].feld] = t->text();
  e.kursgruppenknoten = Knotenanzahl(TreeView1);
  const Dozentenfehler f = Dozent_pruefen(e);
  if (!f.abgelehnt()) return;
  fehler = 1;
  fokus(f.feld, f.seite);
}

void Dozenten::fokus(Dozentenfeld feld, int seite) {
  // Pages are counted from 1 here and tabs from 0: page 3 is tab 2, the course groups. Other
  // values leave the page as it is, which suits fields above the pages. The page is turned first,
  // because a control on a hidden page cannot take the focus at once.
  if (seite >= 1 && seite <= 5) TabStrip1->setCurrentIndex(seite - 1);
  if (feld == Dozentenfeld::Keins) return;
  QWidget* ziel = feld == Dozentenfeld::Kursgruppen ? static_cast<QWidget*>(TreeView1) : this->feld(feld);
  ziel->setFocus();
}

// The counterpart of fokus() for a known control without a page number: the page is the frame that
// contains it. A control above the pages is found in none, and the tab stays.
void Dozenten::seite_zeigen(QWidget* feld) {
  for (int i = 0; i < Seitenzahl; ++i)
    if (Frame3[i]->isAncestorOf(feld)) TabStrip1->setCurrentIndex(i);
  feld->setFocus();
}

// Each early return leaves the edit mode, the inputs and the lock as they are, so the user can
// correct and save again. The flags fall only after the record has been written.
void Dozenten::speichern() {
  if (!Recht_pruefen(Aenderung_Ebene) || !Bearbeitungsmodus) return;
  int fehler = 0;
  PlausiKontrolle(fehler);
  if (fehler != 0) return;
  const QString text = Kursarten_zusammenstellen(TreeView1);
  const int groesse = Kursarten_Feldgroesse();
  // A size of 0 or less switches the check off. Otherwise the text must fit whole: a size of 250
  // accepts 250 characters and rejects 251.
  if (groesse > 0 && text.size() > groesse) {
    // Every assigned group is stored or none: the user decides what to leave out.
    Meldung(QStringLiteral("Dem Dozenten sind zu viele Kursgruppen zugeordnet, um sie vollständig zu speichern. "
                           "Bitte ordnen Sie statt einzelner Kursgruppen die ganze Kursklasse zu oder entfernen "
                           "Sie Kursgruppen. Der Dozent wurde nicht gespeichert."),
            Kritisch);
    fokus(Dozentenfeld::Kursgruppen, 3);
    return;
  }
  // These columns are not bound, so their values are handed over explicitly and go into the same
  // save as the bound fields. Without a chosen salutation a null text is passed.
  const Datensatzbinder::Feldwerte werte = {
      {QString::fromUtf8(dz::doz_anrede),
       Wert(auswahl(F::Anrede)->currentIndex() >= 0 ? auswahl(F::Anrede)->currentText() : QString())},
      {QString::fromUtf8(dz::doz_briefanrede),
       Wert(Feldlaenge_begrenzen(auswahl(F::Briefanrede)->currentText(), dz::doz_briefanrede))},
      {QString::fromUtf8(dz::doz_kursarten), Wert(text)},
  };
  int64_t id = 0;
  // Kept in a local because Neuer_Datensatz is cleared before the list is brought up to date,
  // which still has to know whether to show the record anew.
  const bool neu = Neuer_Datensatz;
  try {
    id = satz_.speichern(werte);
  } catch (const Eingabefehler& f) {
    Meldung(f.meldung(), Kritisch);
    if (f.feld()) seite_zeigen(f.feld());
    return;
  }
  Kursarten_Text = text;
  // Once a record exists, the form opened for a new one goes on as an ordinary one; a later cancel
  // then no longer closes it on the ground of that mode.
  if (G.Aufrufmodus_Dozenten == Personenaufruf::Neu) G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  sperre_freigeben();
  // A new lecturer is shown as saved.
  Dozent_ID = id;
  liste_nach_speichern(id, neu);
  Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
}

void Dozenten::loeschen() {
  // Deleting is possible only from within an edit, where aendern() has already locked the
  // lecturer. A new record has no row to delete.
  if (!Recht_pruefen(Aenderung_Ebene) || !Bearbeitungsmodus || Neuer_Datensatz) return;
  if (Meldung(QStringLiteral("Möchten Sie diesen Dozenten löschen?"), Frage + JaNein) != AntwortJa) return;
  int grund = 0;
  if (!Dozent_loeschen(Dozent_ID, grund)) {
    Meldung(grund == 1 ? QStringLiteral("Zu diesem Dozenten existieren geleitete Kurse, eine Löschung ist nicht "
                                        "möglich. Aktion abgebrochen.")
                       : QStringLiteral("Beim Löschen trat ein Fehler auf."),
            Kritisch);
    return;
  }
  Meldung(QStringLiteral("Der Dozent wurde gelöscht."), Information);
  sperre_freigeben();
  Bearbeitungsmodus = Daten_geaendert = false;
  // The form is emptied before the list is renewed. If the last lecturer was deleted,
  // auswaehlen(-1) touches no field, and the old values would remain on the form.
  satz_.laden(0);
  Anreden_laden();
  Text6->clear();
  liste_nach_loeschen(Dozent_ID);
  Form_aktivieren(Dozentenmodus::Pflege, Dozentenanzahl);
}

// Has four outcomes. Outside an edit it closes the form. A cancelled change shows the stored
// record again. A cancelled new record goes back to the first lecturer or, if the form was opened
// just for it, closes the form.
void Dozenten::abbrechen() {
  // Outside an edit there is nothing to lose, so a leftover mark must not bring up the question.
  if (!Bearbeitungsmodus) Daten_geaendert = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, Daten_geaendert);
  if (!darf) return;
  sperre_freigeben();
  if (!Bearbeitungsmodus) {
    Schliessen_bestaetigt = true;
    reject();
    return;
  }
  // Kept before the flags are cleared, since the way back depends on it.
  const bool neu_begonnen = Neuer_Datensatz;
  satz_.verwerfen();
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
  if (!neu_begonnen) {
    Dozent_anzeigen(Dozent_ID);
  } else if (G.Aufrufmodus_Dozenten != Personenaufruf::Neu) {
    G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
    // Row 0 is the first lecturer only when nothing is left unread in front of it. Otherwise the
    // list is read again from the start, with the filter still in force.
    if (liste_->mehr_davor()) {
      bool gefunden = false;
      liste_fuellen(Filtermodus, 0, Filterbedingung, gefunden);
    } else {
      auswaehlen(liste_->rowCount() > 0 ? 0 : -1);
    }
    Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
  } else {
    // The question has been answered above; the flag keeps reject() from putting it a second time.
    Schliessen_bestaetigt = true;
    reject();
  }
}

// Escape and the window's close button end here as well, since QDialog sends both to reject().
// Unsaved inputs are thus asked about on these ways too.
void Dozenten::reject() {
  if (Schliessen_bestaetigen(Schliessen_bestaetigt, Daten_geaendert)) QDialog::reject();
}

void Dozenten::done(int ergebnis) {
  // Whatever way the form closes, the lecturer it edited is free again.
  Fehler_melden([this] { sperre_freigeben(); });
  QDialog::done(ergebnis);
}

// Only the lecturer lock: a course form that opened this one keeps its own.
void Dozenten::sperre_freigeben() { sperren_.freigeben(); }

void Dozenten::zuordnung_oeffnen() {
  if (!Bearbeitungsmodus) return;
  Form_aktivieren(Dozentenmodus::Zuordnung, Dozentenanzahl);
  Rahmen_zentrieren(this, Frame2, 7000, 5000);
  Frame2->show();
  Frame2->raise();
  // The dialog works on a copy. Cancelling only hides the frame, and the next opening overwrites
  // the copy with the lecturer's groups as they are on the page.
  Baum_kopieren(TreeView1, TreeView3, bilder_);
  Command8->setFocus();
}

void Dozenten::zuordnung_schliessen(bool uebernehmen) {
  if (!Frame2->isVisible()) return;
  Frame2->hide();
  if (uebernehmen) {
    // The tree reports no change by itself, so the mark is set here. speichern() then builds the
    // stored text from TreeView1, which now holds the new groups.
    Daten_geaendert = true;
    Baum_kopieren(TreeView3, TreeView1, bilder_);
  }
  // The frame opens only during an edit, so the mode to return to is one of two, and
  // Neuer_Datensatz tells which.
  Form_aktivieren(Neuer_Datensatz ? Dozentenmodus::Neu : Dozentenmodus::Bearbeiten, Dozentenanzahl);
}

void Dozenten::zuordnen() {
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView2, knoten, gefunden, 2);
  if (gefunden) Kursgruppe_zuordnen(TreeView2, TreeView3, knoten, true);
}

void Dozenten::entfernen() {
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView3, knoten, gefunden, 2);
  if (gefunden) Zuordnung_entfernen(TreeView3, knoten);
}

void Dozenten::suchen() {
  // Over the search frame, as wide as the letters need.
  const QRect r = Frame1->geometry();
  const QSize noetig = Frame4->sizeHint();
  // The larger value wins in each direction: over a frame 500 pixels wide, letters that need 640
  // get 640, and a wider frame is still covered completely.
  Frame4->setGeometry(r.left(), r.top(), std::max(r.width(), noetig.width()), std::max(r.height(), noetig.height()));
  // buchstabe() may have disabled the button after an empty result, so it is enabled at each
  // opening.
  Command12->setEnabled(true);
  Frame4->show();
  Frame4->raise();
}

void Dozenten::buchstabe(int knopf) {
  // The filter is kept in members and not just used once: aktivieren(), liste_nach_speichern() and
  // abbrechen() read the list again with it.
  Filterbedingung = Buchstabenfilter(knopf, Command11[knopf]->text(), Filtermodus);
  bool gefunden = false;
  liste_fuellen(Filtermodus, Dozent_ID, Filterbedingung, gefunden);
  if (Dozentenanzahl < 1) {
    Meldung(QStringLiteral("Zu diesem Kriterium existieren keine Datensätze."), Kritisch);
    // With no lecturer listed the letters stay open and their close button is disabled, so the
    // user goes on by choosing another letter.
    Command12->setEnabled(false);
    return;
  }
  Frame4->hide();
}

// Searches all lecturers, whatever letter is set. The id is taken into a local first, because a
// failed search shows the first lecturer and writes his id into Text6; the message still has to
// name the one that was typed.
void Dozenten::springen() {
  const int64_t id = zahlwert(Text6->text()).ganzzahl();
  bool gefunden = false;
  liste_fuellen(0, id, {}, gefunden);
  if (gefunden) {
    Taste_senden(TasteTab, 0, 1);
    return;
  }
  Command1->setFocus();
  Meldung(QStringLiteral("Der Dozent mit der ID ") + QString::number(id) +
              QStringLiteral(" kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe."),
          Kritisch);
  Text6->setFocus();
  Text6->selectAll();
}

void Dozenten::anrede_loeschen() {
  if (!Bearbeitungsmodus || auswahl(F::Anrede)->currentIndex() < 0) return;
  if (Meldung(QStringLiteral("Möchten Sie die eingestellte Anrede löschen?"), Frage + JaNein) != AntwortJa) return;
  auswahl(F::Anrede)->setCurrentIndex(-1);
  geaendert();
}

// The old values are replaced only when the calculation gives a result. Each failure ends in a
// message and leaves IBAN and BIC as they were.
void Dozenten::iban_berechnen() {
  if (!Bearbeitungsmodus) return;
  if (Meldung(QStringLiteral("Sollen IBAN und BIC aus den Kontodaten berechnet werden? Evtl. bereits eingegebene "
                             "Werte werden überschrieben."),
              Frage + JaNein) != AntwortJa)
    return;
  Bankdaten_bereitstellen();
  QString bic, iban;
  const int ergebnis = IBAN_berechnen(textfeld(F::BLZ)->text(), textfeld(F::Konto)->text(), bic, iban);
  // Two results count as success. The second fills the fields in the same way but asks the user to
  // check them, because the account details were ambiguous.
  if (ergebnis == Bank_OK || ergebnis == Bank_IBAN_pruefen) {
    // A German IBAN has 22 characters and a BIC at most 11, so nothing longer gets into the
    // fields. The change is marked by hand, as the texts are set by code and not typed.
    textfeld(F::IBAN)->setText(iban.left(22));
    textfeld(F::BIC)->setText(bic.left(11));
    geaendert();
    if (ergebnis == Bank_IBAN_pruefen)
      Meldung(QStringLiteral("IBAN und BIC konnten gebildet werden, müssen jedoch überprüft werden, da die "
                             "Kontoinformationen nicht eindeutig sind."),
              Information);
    return;
  }
  QString text;
  switch (ergebnis) {
  case Bank_IBAN_nicht_berechenbar: text = QStringLiteral("Prüfziffer kann nicht berechnet werden"); break;
  case Bank_Initialisierungsfehler: text = QStringLiteral("Initialisierungsfehler"); break;
  case Bank_BLZ_Format: text = QStringLiteral("Format der Bankleitzahl fehlerhaft"); break;
  case Bank_unbekannt: text = QStringLiteral("Bankleitzahl existiert nicht"); break;
  case Bank_Verzeichnis_fehlt: text = QStringLiteral("Bankleitzahlenverzeichnis nicht auffindbar"); break;
  case Bank_Kontonummer_fehlerhaft:
  case Bank_Kontonummer_zu_lang: text = QStringLiteral("Ungültige Kontonummer"); break;
  default: text = QStringLiteral("Sonstiger Fehler."); break;
  }
  Meldung(text, Kritisch);
}

void Dozenten::stammblatt() {
  const int64_t id = Dozent_ID;
  Stammblatt_mit_Rueckfrage(Stammblatt_Frage(), QStringLiteral("Stammdatenblatt wurde gedruckt."),
                            [id](int& status) { Dozentenstammblatt_drucken(id, status); });
}

void Dozenten::mail() { Mail_an_Person(textfeld(F::Email)->text()); }

void Dozenten::vorlagen() {
  // The list is reloaded on return.
  Aktivierung_uebergehen = false;
  Vorlagen_mit_Empfaengern_zeigen(this, this, Personenart::Dozenten, {0, 0, Dozent_ID, 0});
}

void Dozenten::kurs_oeffnen() {
  // Opened from the course form, the course form is not opened a second time.
  if (G.Aufrufmodus_Dozenten == Personenaufruf::Fremdformular || Bearbeitungsmodus) return;
  QTreeWidgetItem* eintrag = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, eintrag, gefunden);
  if (!gefunden) return;
  // Id and mode go to the course form through G and must be set before it is shown. The skip flag
  // keeps the return from reading the list anew, so the lecturer and his row stay as they were
  // left.
  G.Kurs_ID = zahlwert(Eintrag_Tag(eintrag)).ganzzahl();
  G.Aufrufmodus_Kurs = Kursaufruf::Fremdformular;
  Aktivierung_uebergehen = true;
  Fenster_zeigen(Fensterart::Kursbearbeitung, this, this);
}

// Watches focus changes only and always returns false, so each control still handles the event
// itself. The cast to QFocusEvent is valid only behind the test of the type.
bool Dozenten::eventFilter(QObject* o, QEvent* e) {
  const bool hinein = e->type() == QEvent::FocusIn;
  const bool hinaus = e->type() == QEvent::FocusOut;
  if (!hinein && !hinaus) return false;
  const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
  if (o == TreeView2 || o == TreeView3) {
    // Only gaining the focus switches the arrows. A click on an arrow can take the focus from the
    // tree, and reacting to that loss would disable the button being pressed.
    if (hinein) {
      Command10[Hinzu]->setEnabled(o == TreeView2);
      Command10[Weg]->setEnabled(o == TreeView3);
    }
    return false;
  }
  if (o == haken()) {
    // Shown on gaining and hidden on losing the focus. The place is worked out each time, since
    // the check box moves when the form is resized.
    Label5[Links]->setVisible(hinein);
    Label5[Rechts]->setVisible(hinein);
    if (hinein) {
      const QRect r = haken()->geometry();
      Label5[Links]->move(r.left() - Pixel(200), r.top());
      Label5[Rechts]->move(r.right() + Pixel(300), r.top());
      Label5[Links]->raise();
      Label5[Rechts]->raise();
    }
    return false;
  }
  auto* feld = qobject_cast<QLineEdit*>(o);
  if (!feld) return false;
  const bool betrag = ist_betrag(feld);
  if (hinein) {
    // An amount is cleaned for typing when the field is entered and formatted with two decimals
    // when it is left.
    if (betrag && !feld->isReadOnly()) {
      QString t = feld->text();
      feld->setText(Betrag_bereinigen(t));
    }
    // Delayed until the event is done: a mouse click that gives the focus also sets the cursor,
    // and that would undo a selection made right now.
    QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    return false;
  }
  // A message box or a menu taking the focus is no leaving of the field.
  if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason) return false;
  if (betrag) {
    // Outside an edit the text stays as it is shown, so walking through the fields changes
    // nothing.
    if (Bearbeitungsmodus) feld->setText(Betrag_formatieren(feld->text(), 2));
  } else if (feld == textfeld(F::Beginndatum) && !feld->text().isEmpty() && Bearbeitungsmodus) {
    QString kopie = feld->text(), norm;
    if (Datum_pruefen(kopie, norm)) {
      feld->setText(norm);
    } else {
      Meldung(G.Meldung_Datumsfehler, Kritisch);
      // The focus is still on its way to another control while this event runs. Taking it back at
      // once would be overtaken by that change, so it waits for the next turn of the event loop.
      QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
    }
  }
  return false;
}

} // namespace velkaro
