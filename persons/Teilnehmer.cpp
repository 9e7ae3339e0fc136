#include "persons/Teilnehmer.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Texte.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "persons/Anmeldungsuebernahme.h"
#include "persons/Bankeingabe.h"
#include "persons/Mandat.h"
#include "persons/Teilnehmerliste.h"
#include "persons/Teilnehmerloeschung.h"
#include "persons/Teilnehmermodus.h"
#include "persons/Teilnehmerpruefung.h"
#include "sheets/StammDrucken.h"

#include "templates/Vorlagen.h"
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace velkaro {
namespace {
namespace tf = db::teilnehmer;

constexpr int Breite = 12150;
constexpr int Hoehe = 8400;
constexpr int Listenbreite = 4200;
constexpr int Kontobreite = 7000;
constexpr int BereichTeilnehmer = Bereich::Teilnehmer;

// Which typed characters a box takes. Only what the user types or pastes is
// filtered: a stored value is shown as it is.
enum class Tastenart { Ziffern, Telefon, Datum, Bankname, Kontoinhaber };

bool zeichen_ok(Tastenart art, QChar& c) {
  const bool ziffer = c >= u'0' && c <= u'9';
  switch (art) {
  case Tastenart::Ziffern: return ziffer;
  case Tastenart::Telefon: return ziffer || c == u'-' || c == u'/';
  case Tastenart::Datum:
    if (c == u'.') c = u',';
    return ziffer || c == u',';
  case Tastenart::Bankname: return Zeichen_erlaubt(c.unicode());
  case Tastenart::Kontoinhaber: return Inhaberzeichen_erlaubt(c.unicode());
  }
  return false;
}

// The key rules of each kind of box; the context menu stays off, as before.
void teilnehmertasten(Tastenart art, QLineEdit* feld) {
  feld->setContextMenuPolicy(Qt::NoContextMenu);
  Tastenfilter_einrichten(feld, {[art](const Feldzustand& f, int taste) -> Tastenwirkung {
                                   // Enter, Escape and Backspace keep their use in the form.
                                   if (taste == TasteEnter || taste == TasteEscape || taste == TasteRueck) return {};
                                   if (f.schreibgeschuetzt) return {Tastenwirkung::Schlucken};
                                   QChar c(taste);
                                   if (!zeichen_ok(art, c)) return {Tastenwirkung::Schlucken};
                                   return {Tastenwirkung::Durchlassen, c.unicode()};
                                 },
                                 {}, {}, {}});
}

QLineEdit* textfeld(QWidget* eltern, const QString& name, int laenge) {
  auto* t = new QLineEdit(eltern);
  t->setObjectName(name);
  t->setMaxLength(laenge);
  return t;
}

QComboBox* auswahlfeld(QWidget* eltern, const QString& name, bool editierbar = false) {
  auto* c = new QComboBox(eltern);
  c->setObjectName(name);
  c->setEditable(editierbar);
  return c;
}

int auswahlcode(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

// Selects the entry of the code; a code without entry selects the first one.
void code_oder_erster(QComboBox* c, int64_t code) {
  const int i = c->findData(QVariant::fromValue<qlonglong>(code));
  c->setCurrentIndex(i >= 0 ? i : (c->count() > 0 ? 0 : -1));
}

void farbe(QLabel* l, const QColor& f) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, f);
  l->setPalette(p);
}

QString Nicht_gefunden(int64_t id) {
  return QStringLiteral("Der Teilnehmer mit der ID ") + QString::number(id) +
         QStringLiteral(" kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe.");
}

// The key the next new row gets was other than assumed: the save starts over.
class Schluesselwechsel : public Fehler {
public:
  Schluesselwechsel() : Fehler(QStringLiteral("Schlüssel vergeben")) {}
};

} // namespace

Teilnehmer::Teilnehmer(QWidget* eltern)
    : QDialog(eltern), binder_(QString::fromUtf8(tf::tabelle), QString::fromUtf8(tf::tln_id)) {
  setObjectName(QStringLiteral("Teilnehmer"));
  setWindowTitle(QStringLiteral("Kursteilnehmer"));
  Teilnehmer_ID = G.Datensatz_ID;
  aufbauen();
  binden();
  Form_initialisieren(this, Breite, Hoehe);
  Schliessen_entfernen(this);
  Spalten_definieren();
  Fehler_melden([this] { Kursarten_laden(); });
  Text7->clear();
  Combo6->addItem(QStringLiteral("Erstlastschrift"), int{Lastschriftfolge::Erstlastschrift});
  Combo6->addItem(QStringLiteral("Folgelastschrift"), int{Lastschriftfolge::Folgelastschrift});
  Combo7->addItem(QStringLiteral("Einzelmandat"), int{Mandatsart::Einzelmandat});
  Combo7->addItem(QStringLiteral("Dauermandat"), int{Mandatsart::Dauermandat});
}

Teilnehmer::~Teilnehmer() {
  // However the window goes, the participant's lock goes with it.
  try {
    sperre_freigeben();
  } catch (const Fehler&) {
  }
}

void Teilnehmer::aufbauen() {
  auto* raster = new QGridLayout(this);

  // Left: letters, the participant list, the search line.
  auto* links = new QGridLayout;
  links->setHorizontalSpacing(1);
  for (int i = 0; i < 26; ++i) {
    auto* b = new QPushButton(QString(QChar(u'A' + i)), this);
    b->setObjectName(QStringLiteral("CmdBuchstaben(%1)").arg(i));
    b->setFixedWidth(Pixel(330));
    b->setFocusPolicy(Qt::NoFocus);
    links->addWidget(b, i / 13, i % 13);
    connect(b, &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { CmdBuchstaben_Click(i); }); });
    CmdBuchstaben[i] = b;
  }
  ListView3 = new QTreeView(this);
  ListView3->setObjectName(QStringLiteral("ListView3"));
  ListView3->setUniformRowHeights(true);
  liste_ = new Teilnehmerlistenmodell(this);
  ListView3->setModel(liste_);
  links->addWidget(ListView3, 2, 0, 1, 13);
  Label8 = new QLabel(QStringLiteral("Suchen:"), this);
  Label8->setObjectName(QStringLiteral("Label8"));
  Text7 = textfeld(this, QStringLiteral("Text7"), 10);
  Command2 = new QPushButton(QStringLiteral("Suche"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setToolTip(QStringLiteral("Volltextsuche in Name, Vorname und Anzeige der Ergebnisse zu Beginn der Liste"));
  links->addWidget(Label8, 3, 0, 1, 3);
  links->addWidget(Text7, 3, 3, 1, 7);
  links->addWidget(Command2, 3, 10, 1, 3);
  raster->addLayout(links, 0, 0, 2, 1);

  // Right: id, salutation, name and address, then the tab pages.
  auto* kopf = new QGridLayout;
  int z = 0;
  auto zeile = [&](const QString& titel, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
    kopf->addWidget(new QLabel(titel, this), z, 0);
    kopf->addWidget(a, z, 1, 1, b ? 1 : 3);
    if (b) kopf->addWidget(b, z, 2, 1, c ? 1 : 2);
    if (c) kopf->addWidget(c, z, 3);
    ++z;
  };
  Text6 = textfeld(this, QStringLiteral("Text6"), 8);
  teilnehmertasten(Tastenart::Ziffern, Text6);
  zeile(QStringLiteral("Datensatz ID "), Text6);
  Combo2 = auswahlfeld(this, QStringLiteral("Combo2"));
  Command17 = new QPushButton(QStringLiteral("x"), this);
  Command17->setObjectName(QStringLiteral("Command17"));
  Command17->setToolTip(QStringLiteral("Löschen der eingestellten Anrede"));
  Command17->setFixedWidth(Pixel(375));
  zeile(QStringLiteral("Anrede "), Combo2, Command17);
  const int laengen1[6] = {50, 20, 30, 5, 40, 10};
  for (int i = 0; i < 6; ++i) Text1[i] = textfeld(this, QStringLiteral("Text1(%1)").arg(i), laengen1[i]);
  zeile(QStringLiteral("Nachname "), Text1[0]);
  zeile(QStringLiteral("Vorname "), Text1[1]);
  zeile(QStringLiteral("Straße "), Text1[2]);
  zeile(QStringLiteral("PLZ / Ort "), Text1[3], Text1[4]);
  Check1 = new QCheckBox(QStringLiteral("interner Mitarbeiter "), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  zeile(QStringLiteral("Geburtsdatum "), Text1[5], Check1);
  for (int i = 0; i < 2; ++i) {
    Label5[i] = new QLabel(i == 0 ? QStringLiteral(">") : QStringLiteral("<"), this);
    Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
    Label5[i]->hide();
  }
  raster->addLayout(kopf, 0, 1);

  TabStrip1 = new QTabWidget(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  const char* titel[6] = {"Abrechnung", "Kommunikation", "Kontoauszug", "Kursteilnahmen", "Sonstiges", "Warteliste"};
  const char* rahmen[6] = {"Abrechnung", "Kommunikation", "Konto", "Kursteilnahmen", "Sonstiges", "Warteliste"};
  QGridLayout* seite[6];
  for (int i = 0; i < 6; ++i) {
    auto* f = new QFrame(TabStrip1);
    f->setObjectName(QStringLiteral("Frame3(%1)").arg(i + 1));
    f->setAccessibleName(QString::fromUtf8(rahmen[i]));
    seite[i] = new QGridLayout(f);
    TabStrip1->addTab(f, QString::fromUtf8(titel[i]));
  }
  // Every tab in sight: the form widens rather than hide one behind the scroll arrows.
  TabStrip1->setMinimumWidth(TabStrip1->tabBar()->sizeHint().width() + 4);
  auto feldzeile = [&](QGridLayout* r, int zz, const QString& t, QWidget* a, int spalte = 0) {
    r->addWidget(new QLabel(t, this), zz, spalte);
    r->addWidget(a, zz, spalte + 1);
  };

  // "Abrechnung"
  Combo3 = auswahlfeld(this, QStringLiteral("Combo3"));
  const int laengen4[8] = {50, 8, 10, 50, 11, 34, Mandatsrest_Laenge, 10};
  for (int i = 0; i < 8; ++i) Text4[i] = textfeld(this, QStringLiteral("Text4(%1)").arg(i), laengen4[i]);
  Command18 = new QPushButton(QStringLiteral("->"), this);
  Command18->setObjectName(QStringLiteral("Command18"));
  Command18->setToolTip(QStringLiteral("IBAN und BIC aus Kto-Nr. und BLZ berechnen."));
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Combo6 = auswahlfeld(this, QStringLiteral("Combo6"));
  Combo7 = auswahlfeld(this, QStringLiteral("Combo7"));
  QGridLayout* a = seite[0];
  auto breit = [&](int zz, const QString& t, QWidget* w) {
    a->addWidget(new QLabel(t, this), zz, 0);
    a->addWidget(w, zz, 1, 1, 4);
  };
  feldzeile(a, 0, QStringLiteral("Zahlungsweise "), Combo3);
  breit(1, QStringLiteral("Bank "), Text4[0]);
  breit(2, QStringLiteral("Kontoinhaber "), Text4[3]);
  feldzeile(a, 3, QStringLiteral("Konto-Nr "), Text4[2]);
  feldzeile(a, 3, QStringLiteral("BLZ "), Text4[1], 2);
  a->addWidget(Command18, 3, 4);
  breit(4, QStringLiteral("IBAN "), Text4[5]);
  feldzeile(a, 5, QStringLiteral("BIC "), Text4[4]);
  feldzeile(a, 5, QStringLiteral("Mandats-Datum "), Text4[7], 2);
  a->addWidget(new QLabel(QStringLiteral("Mand.-Nr "), this), 6, 0);
  auto* nummer = new QHBoxLayout;
  nummer->addWidget(Label2);
  nummer->addWidget(new QLabel(QStringLiteral("."), this));
  nummer->addWidget(Text4[6]);
  a->addLayout(nummer, 6, 1);
  feldzeile(a, 6, QStringLiteral("Mand-Art "), Combo7, 2);
  feldzeile(a, 7, QStringLiteral("Nächste LS ist "), Combo6);
  a->setColumnStretch(1, 1);
  a->setColumnStretch(3, 1);
  Command18->setFixedWidth(Pixel(450));

  // "Kommunikation"
  const int laengen2[5] = {20, 20, 20, 50, 20};
  for (int i = 0; i < 5; ++i) Text2[i] = textfeld(this, QStringLiteral("Text2(%1)").arg(i), laengen2[i]);
  Combo5 = auswahlfeld(this, QStringLiteral("Combo5"), true);
  Combo5->lineEdit()->setMaxLength(30);
  feldzeile(seite[1], 0, QStringLiteral("Telefon (privat) "), Text2[0]);
  feldzeile(seite[1], 1, QStringLiteral("Telefon (gesch.) "), Text2[4]);
  feldzeile(seite[1], 2, QStringLiteral("Mobil "), Text2[1]);
  feldzeile(seite[1], 3, QStringLiteral("Telefax "), Text2[2]);
  feldzeile(seite[1], 4, QStringLiteral("EMail "), Text2[3]);
  Command9 = new QPushButton(QStringLiteral("EMail"), this);
  Command9->setObjectName(QStringLiteral("Command9"));
  Command9->setToolTip(QStringLiteral("EMail an den Teilnehmer/die Teilnehmerin versenden"));
  seite[1]->addWidget(Command9, 4, 2);
  feldzeile(seite[1], 5, QStringLiteral("Briefanrede "), Combo5);

  // "Kontoauszug"
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Command3 = new QPushButton(QStringLiteral("&Drucken"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setToolTip(QStringLiteral("Ausdruck des Kontoauszuges"));
  seite[2]->addWidget(ListView1, 0, 0, 1, 3);
  feldzeile(seite[2], 1, QStringLiteral("Gebührensaldo "), Label4);
  seite[2]->addWidget(Command3, 1, 2);

  // "Kursteilnahmen"
  ListView2 = new QTreeWidget(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  Command8 = new QPushButton(QStringLiteral("&Drucken"), this);
  Command8->setObjectName(QStringLiteral("Command8"));
  Command8->setToolTip(QStringLiteral("Drucken einer Liste der bisherigen Kursteilnahmen"));
  seite[3]->addWidget(ListView2, 0, 0);
  seite[3]->addWidget(Command8, 1, 0);

  // "Sonstiges"
  const int laengen5[4] = {30, 20, 50, 50};
  for (int i = 0; i < 4; ++i) Text5[i] = textfeld(this, QStringLiteral("Text5(%1)").arg(i), laengen5[i]);
  feldzeile(seite[4], 0, QStringLiteral("Krankenkasse "), Text5[0]);
  feldzeile(seite[4], 1, QStringLiteral("KK-Nummer "), Text5[1]);
  feldzeile(seite[4], 2, QStringLiteral("Bemerkung "), Text5[2]);
  seite[4]->addWidget(Text5[3], 3, 1);

  // "Warteliste"
  for (int i = 0; i < 3; ++i) {
    Combo4[i] = auswahlfeld(this, QStringLiteral("Combo4(%1)").arg(i));
    Command14[i] = new QPushButton(QStringLiteral("x"), this);
    Command14[i]->setObjectName(QStringLiteral("Command14(%1)").arg(i));
    Text3[i] = textfeld(this, QStringLiteral("Text3(%1)").arg(i), 50);
    Text3[i]->setToolTip(QStringLiteral("Begründung/Erläuterung zum Wartekennzeichen"));
    seite[5]->addWidget(Combo4[i], i * 2, 0);
    seite[5]->addWidget(Command14[i], i * 2, 1);
    seite[5]->addWidget(Text3[i], i * 2 + 1, 0, 1, 2);
  }
  raster->addWidget(TabStrip1, 1, 1);

  // Buttons
  Command7 = new QPushButton(QStringLiteral("&Neu"), this);
  Command7->setObjectName(QStringLiteral("Command7"));
  Command4 = new QPushButton(QStringLiteral("Än&dern"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Speichern"), 5, QStringLiteral("Picture2"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Löschen"), 7, QStringLiteral("Picture3"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), 1, QStringLiteral("Picture1"));
  Command10 = new QPushButton(QStringLiteral("Kursarten"), this);
  Command10->setObjectName(QStringLiteral("Command10"));
  Command10->setToolTip(QStringLiteral("Zur Definition der Kursarten wechseln"));
  Command13 = new QPushButton(QStringLiteral("Stammblatt"), this);
  Command13->setObjectName(QStringLiteral("Command13"));
  Command13->setToolTip(QStringLiteral("Stammdatenblatt drucken"));
  Command15 = new QPushButton(QStringLiteral("Word"), this);
  Command15->setObjectName(QStringLiteral("Command15"));
  Command15->setToolTip(QStringLiteral("MSWord-Vorlagenverwaltung öffnen und Dokument erstellen"));
  auto* knoepfe = Knopfleiste({Command7, Command4, Command5, Command6, Command1});
  for (QPushButton* b : {Command15, Command13, Command10}) knoepfe->insertWidget(0, b);
  raster->addLayout(knoepfe, 2, 0, 1, 2);
  raster->setColumnStretch(1, 1);

  // Wiring: buttons and lists.
  connect(Command1, &QPushButton::clicked, this, &Teilnehmer::Command1_Click);
  connect(Command4, &QPushButton::clicked, this, &Teilnehmer::Command4_Click);
  connect(Command9, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Mail_an_Person(Text2[3]->text()); }); });
  connect(Command10, &QPushButton::clicked, this, &Teilnehmer::Command10_Click);
  connect(Command13, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command13_Click(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command8_Click(); }); });
  connect(Command15, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command15_Click(); }); });
  connect(Command5, &QPushButton::clicked, this, &Teilnehmer::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &Teilnehmer::Command6_Click);
  connect(Command7, &QPushButton::clicked, this, &Teilnehmer::Command7_Click);
  connect(Command18, &QPushButton::clicked, this, &Teilnehmer::Command18_Click);
  connect(Command2, &QPushButton::clicked, this, &Teilnehmer::Command2_Click);
  connect(Command17, &QPushButton::clicked, this, &Teilnehmer::Command17_Click);
  for (int i = 0; i < 3; ++i) connect(Command14[i], &QPushButton::clicked, this, [this, i] { Command14_Click(i); });
  connect(ListView3, &QTreeView::clicked, this, [this] { Fehler_melden([this] { ListView3_Click(); }); });
  connect(ListView3, &QTreeView::doubleClicked, this, [this] { Fehler_melden([this] { ListView3_DblClick(); }); });
  // At the top of the window the rows before it are read; the row shown first stays.
  connect(ListView3->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int wert) {
    if (wert != ListView3->verticalScrollBar()->minimum() || !liste_->mehr_davor()) return;
    Fehler_melden([this] {
      if (const int n = liste_->davor_laden(); n > 0)
        ListView3->scrollTo(liste_->index(n, 0), QAbstractItemView::PositionAtTop);
    });
  });
  connect(ListView3->header(), &QHeaderView::sectionClicked, this, &Teilnehmer::ListView3_ColumnClick);
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { ListView2_DblClick(); }); });
  connect(Text7, &QLineEdit::textChanged, this, &Teilnehmer::Text7_Change);

  // Input: Enter moves on, Escape back; what the user changes marks the data.
  for (QLineEdit* t : {Text1[0], Text1[1], Text1[2], Text1[3], Text1[4], Text1[5], Text2[0], Text2[1],
                       Text2[2], Text2[3], Text2[4], Text3[0], Text3[1], Text3[2], Text4[0], Text4[1],
                       Text4[2], Text4[3], Text4[4], Text4[5], Text4[6], Text4[7], Text5[0], Text5[1],
                       Text5[2], Text5[3], Text7}) {
    Tastensteuerung_einrichten(t);
    t->installEventFilter(this);
    if (t != Text7) connect(t, &QLineEdit::textEdited, this, [this] { Fehler_melden([this] { markieren(); }); });
  }
  Text6->installEventFilter(this);
  teilnehmertasten(Tastenart::Ziffern, Text1[3]);
  teilnehmertasten(Tastenart::Datum, Text1[5]);
  for (int i : {0, 1, 2, 4}) teilnehmertasten(Tastenart::Telefon, Text2[i]);
  teilnehmertasten(Tastenart::Bankname, Text4[0]);
  teilnehmertasten(Tastenart::Kontoinhaber, Text4[3]);
  for (int i : {1, 2}) teilnehmertasten(Tastenart::Ziffern, Text4[i]);
  Tastensteuerung_einrichten(Combo5->lineEdit());
  Combo5->lineEdit()->installEventFilter(this);
  connect(Combo5->lineEdit(), &QLineEdit::textEdited, this, [this] { Fehler_melden([this] { markieren(); }); });
  Tastensteuerung_einrichten(Combo2, Escape::Formular);
  for (QWidget* w : {static_cast<QWidget*>(Combo3), static_cast<QWidget*>(Combo5),
                     static_cast<QWidget*>(Combo6), static_cast<QWidget*>(Combo7),
                     static_cast<QWidget*>(Check1), static_cast<QWidget*>(Combo4[0]),
                     static_cast<QWidget*>(Combo4[1]), static_cast<QWidget*>(Combo4[2])})
    Tastensteuerung_einrichten(w);
  Combo2->installEventFilter(this);
  Check1->installEventFilter(this);
  // Every choice the user makes is a change of the data.
  for (QComboBox* c : {Combo2, Combo3, Combo5, Combo6, Combo7, Combo4[0], Combo4[1], Combo4[2]})
    connect(c, &QComboBox::activated, this, [this] { Fehler_melden([this] { markieren(); }); });
  connect(Check1, &QCheckBox::clicked, this, [this] { Fehler_melden([this] { markieren(); }); });
}

void Teilnehmer::binden() {
  const char* namen1[5] = {tf::tln_name, tf::tln_vorname, tf::tln_strasse, tf::tln_plz, tf::tln_ort};
  for (int i = 0; i < 5; ++i) binder_.text(Text1[i], namen1[i]);
  binder_.datum(Text1[5], tf::tln_geburtsdatum, tf::tln_geburtsdatum_def);
  binder_.janein(Check1, tf::tln_intern_extern);
  const char* namen2[5] = {tf::tln_telefon, tf::tln_mobil, tf::tln_telefax, tf::tln_email, tf::tln_telefon_gesch};
  for (int i = 0; i < 5; ++i) binder_.text(Text2[i], namen2[i]);
  const char* namen3[3] = {tf::tln_warte1_text, tf::tln_warte2_text, tf::tln_warte3_text};
  for (int i = 0; i < 3; ++i) binder_.text(Text3[i], namen3[i]);
  const char* namen4[6] = {tf::tln_bank, tf::tln_bankleitzahl, tf::Tln_Kontonummer, tf::tln_kontoinhaber,
                           tf::Tln_BIC, tf::TLn_IBAN};
  for (int i = 0; i < 6; ++i) binder_.text(Text4[i], namen4[i]);
  const char* namen5[4] = {tf::tln_krankenkasse, tf::tln_krankenkasse_nr, tf::tln_bemerkung1, tf::tln_bemerkung2};
  for (int i = 0; i < 4; ++i) binder_.text(Text5[i], namen5[i]);
  binder_.auswahl(Combo3, tf::tln_zahlungsart, Datensatzbinder::Kombiart::Daten, 0);
  const char* warte[3] = {tf::tln_warte1, tf::tln_warte2, tf::tln_warte3};
  for (int i = 0; i < 3; ++i) binder_.auswahl(Combo4[i], warte[i], Datensatzbinder::Kombiart::Daten, 0);
}

// ---- Opening and activation ----

bool Teilnehmer::aktivieren() {
  if (Aktivierung_uebergehen) {
    Aktivierung_uebergehen = false;
    return true;
  }
  bool gefunden = false;
  const int64_t gesucht = Teilnehmer_ID;
  const bool ok = Fehler_melden([&] {
    Felder_initialisieren();
    Liste_laden(false, Teilnehmeranzahl, gesucht, {}, gefunden);
  });
  if (ok && gesucht != 0 && !gefunden) {
    // A handed-over id that is not listed: nothing to show and nothing to edit.
    leer_zeigen();
    Meldung(Nicht_gefunden(gesucht), Kritisch);
  }
  Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
  if ((Teilnehmeranzahl == 0 || G.Aufrufmodus_Teilnehmer == -1) && !darf_bearbeiten()) {
    // A user who may not create participants browses what there is.
    G.Aufrufmodus_Teilnehmer = 0;
    G.Anmeldungsuebergabe = {};
    Form_aktivieren(Teilnehmermodus::Pflege, Teilnehmeranzahl);
  } else if (Teilnehmeranzahl == 0 || G.Aufrufmodus_Teilnehmer == -1) {
    G.Aufrufmodus_Teilnehmer = -1;
    Command7_Click();
    if (G.Anmeldungsuebergabe[0] == u"1") uebernahme_neu();
  } else if (G.Anmeldungsuebergabe[0] == u"2") {
    uebernahme_abgleich();
  }
  return true;
}

void Teilnehmer::Spalten_definieren() {
  Berichtsliste_einrichten(ListView1, {{"Datum", 120}, {"Umsatz", 540}, {"Betrag", 180}}, Kontobreite);
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight);
  Berichtsliste_einrichten(ListView2, {{"Kursgruppe", 180}, {"Zeitraum", 230}, {"KursNr", 140}, {"Bezeichnung", 250}},
                           Kontobreite);
  Berichtsliste_einrichten(ListView3, {{"Nr", 100}, {"Name", 280}, {"Vorname", 250}, {"Select", 0}},
                           Listenbreite);
  ListView3->setColumnHidden(3, true);
  // Room for a five-digit number whatever the font.
  ListView3->setColumnWidth(0, std::max(ListView3->columnWidth(0), fontMetrics().horizontalAdvance(QStringLiteral("0000000"))));
  ListView3->header()->setSectionsClickable(true);
}

void Teilnehmer::Felder_initialisieren() {
  Combo2->clear();
  Combo2->addItems({QStringLiteral("Frau"), QStringLiteral("Herr")});
  Combo2->setCurrentIndex(-1);
  const QString& auf = G.Platzhalterklammern[1];
  const QString& zu = G.Platzhalterklammern[2];
  Combo5->clear();
  Combo5->addItems({QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu + u' ' + auf +
                        QStringLiteral("Nachname") + zu,
                    QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu,
                    QStringLiteral("Sehr geehrte Damen und Herren")});
  Combo5->setCurrentIndex(-1);
  Combo5->setEditText({});
  farbe(Label4, QColor(0, 255, 0));
  Label4->setText(Betrag_aus_Cent(0));
  for (QTreeWidget* l : {ListView1, ListView2}) {
    l->clear();
    l->setEnabled(false);
  }
  Command3->setEnabled(false);
  Command8->setEnabled(false);
  Zahlungsart_in_Combo(Combo3, 0);
  for (QComboBox* c : Combo4) c->setCurrentIndex(-1);
}

void Teilnehmer::Command13_Click() {
  if (Teilnehmer_ID == 0) {
    Meldung(QStringLiteral("Bitte markieren Sie zunächst einen Teilnehmer."), Information);
    return;
  }
  const int64_t id = Teilnehmer_ID;
  Stammblatt_mit_Rueckfrage(Stammblatt_Frage(), QStringLiteral("Stammdatenblatt wurde gedruckt."),
                            [id](int& status) { Teilnehmerstammblatt_drucken(id, status); });
}

void Teilnehmer::Command3_Click() {
  Listenauftrag a;
  a.eltern = this;
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie einen Kontoauszug auf Drucker ") + Druckername() + QStringLiteral(" ausgeben?");
  };
  a.druckmeldung = QStringLiteral("Der Kontoauszug wurde gedruckt.");
  const int64_t id = Teilnehmer_ID;
  a.lauf = [id](int ziel, const QString& pfad) { return Kontoauszug_ausgeben(ziel, id, pfad); };
  Liste_befehlen(Ziel_Drucker, a);
}

void Teilnehmer::Command8_Click() {
  Listenauftrag a;
  a.eltern = this;
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie eine Liste der Kursteilnahmen auf Drucker ") + Druckername() +
           QStringLiteral(" ausgeben?");
  };
  a.druckmeldung = QStringLiteral("Liste der Kursteilnahmen wurde gedruckt.");
  const int64_t id = Teilnehmer_ID;
  a.lauf = [id](int, const QString&) { return Liste_Kursteilnahmen(id); };
  Liste_befehlen(Ziel_Drucker, a);
}

void Teilnehmer::Command10_Click() {
  // The structure is only looked at from here, without its lock.
  G.Aufrufmodus_Kursart = 5;
  Aktivierung_uebergehen = true;
  Fenster_zeigen(Fensterart::Kursart, this, this);
  Fehler_melden([this] { Kursarten_laden(); });
  // The reloaded lists lost the shown participant's waiting slots.
  if (gezeigt_ && !Bearbeitungsmodus) Teilnehmer_anzeigen(Teilnehmer_ID);
}

void Teilnehmer::Kursarten_laden() {
  const std::vector<Kursgruppe> gruppen = Kursgruppen_lesen(Hauptdatenbank());
  for (QComboBox* c : Combo4) {
    c->clear();
    for (const Kursgruppe& g : gruppen) c->addItem(g.text, QVariant::fromValue<qlonglong>(g.id));
    c->setCurrentIndex(-1);
  }
}

// ---- Showing one participant ----

void Teilnehmer::Teilnehmer_anzeigen(int64_t id) {
  Fehler_melden([&] {
    if (!binder_.laden(id)) {
      // Deleted at another workstation since the list was read.
      leer_zeigen();
      Meldung(Nicht_gefunden(id), Kritisch);
      return;
    }
    gezeigt_ = true;
    Text6->setText(QString::number(id));
    codefelder_zeigen();
    konto_zeigen(id);
  });
}

void Teilnehmer::codefelder_zeigen() {
  Combo2->setCurrentIndex(-1);
  if (!binder_.gelesen_null(tf::tln_anrede))
    Combo2->setCurrentIndex(Combo2->findText(binder_.gelesen_text(tf::tln_anrede), Qt::MatchFixedString));
  code_oder_erster(Combo6, binder_.gelesen_zahl(tf::Tln_SEPA_ErstFolgeLS));
  code_oder_erster(Combo7, binder_.gelesen_zahl(tf::Tln_SEPA_Mandatsart));
  Combo5->setCurrentIndex(-1);
  Combo5->setEditText(binder_.gelesen_text(tf::tln_briefanrede));
  const int64_t saldo = binder_.gelesen_zahl(tf::tln_saldo);
  Label4->setText(Betrag_aus_Cent(saldo));
  farbe(Label4, saldo < 0 ? QColor(255, 0, 0) : QColor(0, 192, 0));
  const QDate mandat = QDate::fromString(binder_.gelesen_text(tf::TLn_SEPA_Mandat_Datum).left(10), Qt::ISODate);
  Text4[7]->setText(mandat.isValid() ? mandat.toString(u"dd.MM.yyyy") : QString());
  Text4[6]->setText(Mandatsrest(binder_.gelesen_text(tf::TLn_SEPA_Mandat_Nr)));
  Text4[6]->setMaxLength(Mandatsrest_Hoechstlaenge(binder_.id()));
  Label2->setText(Mandatsnummer_Stamm(binder_.id()));
  letzte_mandat_nr_ = binder_.gelesen_text(tf::TLn_SEPA_letzte_Mandat_Nr);
}

void Teilnehmer::konto_zeigen(int64_t id) {
  Datenbank& db = Hauptdatenbank();
  ListView1->clear();
  for (const Buchungszeile& b : Buchungen_lesen(db, id)) {
    auto* e = new QTreeWidgetItem(ListView1);
    e->setText(0, b.datum);
    e->setText(1, b.text);
    if (b.betrag) e->setText(2, Betrag_aus_Cent(*b.betrag));
    e->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    e->setData(0, TagRolle, QString::number(b.id));
  }
  ListView2->clear();
  for (const Teilnahmezeile& t : Teilnahmen_lesen(db, id)) {
    auto* e = new QTreeWidgetItem(ListView2, {t.gruppe, t.zeitraum, t.nummer, t.titel});
    e->setData(0, TagRolle, QString::number(t.kurs_id));
  }
  for (auto [liste, knopf] : {std::pair{ListView1, Command3}, std::pair{ListView2, Command8}}) {
    const bool zeilen = liste->topLevelItemCount() > 0;
    liste->setProperty("Tag", zeilen ? QStringLiteral("1") : QStringLiteral("0"));
    liste->setEnabled(zeilen);
    knopf->setEnabled(zeilen);
  }
}

void Teilnehmer::leer_zeigen() {
  binder_.neu();
  binder_.verwerfen();
  gezeigt_ = false;
  Felder_initialisieren();
  for (QLineEdit* t : {Text4[6], Text4[7]}) t->clear();
  Label2->clear();
  Text6->clear();
  ListView1->setProperty("Tag", QStringLiteral("0"));
  ListView2->setProperty("Tag", QStringLiteral("0"));
}

// ---- The participant list and its search ----

void Teilnehmer::Liste_laden(bool mit_bedingung, int& anzahl, int64_t id, const Bedingung& bedingung,
                             bool& gefunden) {
  gefunden = false;
  Sanduhr sanduhr;
  liste_->bedingung_setzen(mit_bedingung ? &bedingung : nullptr);
  int ziel = -1;
  if (id == 0) {
    liste_->laden();
    if (liste_->rowCount() > 0 && liste_->id(0) != 0) ziel = 0;
  } else {
    ziel = liste_->laden_bei(id);
    gefunden = ziel >= 0;
  }
  anzahl = liste_->rowCount();
  if (ziel >= 0) {
    listenzeile_waehlen(ziel);
    ListView3_Click();
  }
}

void Teilnehmer::liste_zeile_erneuern(int64_t id) {
  // Marks belong to the list as it was read; a save reads it anew without them.
  if (liste_->markiert()) {
    liste_->laden_bei(id);
  } else {
    liste_->zeile_erneuern(id);
    if (liste_->zeile_von(id) < 0) liste_->laden_bei(id);
  }
  Teilnehmeranzahl = liste_->rowCount();
  const int zeile = liste_->zeile_von(id);
  if (zeile < 0) return;
  listenzeile_waehlen(zeile);
  ListView3_Click();
}

void Teilnehmer::listenzeile_waehlen(int zeile) {
  const QModelIndex i = liste_->index(zeile, 0);
  ListView3->setCurrentIndex(i);
  ListView3->scrollTo(i);
}

void Teilnehmer::liste_sortieren(int spalte) {
  int zeile = -1;
  bool gefunden = false;
  teilnehmerzeile(zeile, gefunden);
  const int64_t aktuell = gefunden ? liste_->id(zeile) : 0;
  const int neu = liste_->sortieren(spalte, aktuell);
  if (neu >= 0) ListView3->setCurrentIndex(liste_->index(neu, 0));
}

void Teilnehmer::teilnehmerzeile(int& zeile, bool& gefunden) const {
  const QModelIndex i = ListView3->currentIndex();
  zeile = i.isValid() ? i.row() : -1;
  gefunden = i.isValid() && ListView3->selectionModel()->isRowSelected(i.row(), {});
}

void Teilnehmer::ListView3_Click() {
  int zeile = -1;
  bool gefunden = false;
  teilnehmerzeile(zeile, gefunden);
  if (!gefunden) return;
  Teilnehmer_ID = liste_->id(zeile);
  Teilnehmer_anzeigen(Teilnehmer_ID);
}

void Teilnehmer::ListView3_DblClick() {
  ListView3_Click();
  Command4_Click();
}

void Teilnehmer::ListView3_ColumnClick(int spalte) { liste_sortieren(spalte); }

void Teilnehmer::CmdBuchstaben_Click(int index) {
  liste_sortieren(1);
  const int zeile = liste_->buchstabe_finden(QChar(u'A' + index));
  if (zeile < 0) return;
  ListView3->scrollTo(liste_->index(zeile, 0), QAbstractItemView::PositionAtTop);
  ListView3->setCurrentIndex(liste_->index(zeile, 0));
}

void Teilnehmer::Command2_Click() {
  const QString such = Text7->text();
  int zeile = -1;
  bool gefunden = false;
  teilnehmerzeile(zeile, gefunden);
  const int64_t aktuell = gefunden ? liste_->id(zeile) : 0;
  if (!such.isEmpty())
    liste_->markieren(such);
  else
    liste_->sortieren(3);
  // The search selects nothing: a row that was selected stays so when it is still read.
  if (const int z = liste_->zeile_von(aktuell); aktuell != 0 && z >= 0)
    ListView3->setCurrentIndex(liste_->index(z, 0));
  if (liste_->rowCount() > 0) ListView3->scrollTo(liste_->index(0, 0));
}

void Teilnehmer::Text7_Change() {
  const QString getippt = Text7->text();
  if (getippt.isEmpty()) return;
  const int zeile = liste_->anfang_finden(getippt);
  if (zeile < 0) return;
  ListView3->scrollTo(liste_->index(liste_->rowCount() - 1, 0));
  ListView3->scrollTo(liste_->index(zeile, 0), QAbstractItemView::PositionAtTop);
}

void Teilnehmer::Text6_Enter() {
  const int64_t id = Text6->text().toLongLong();
  bool gefunden = false;
  if (!Fehler_melden([&] { Liste_laden(false, Teilnehmeranzahl, id, {}, gefunden); })) return;
  if (gefunden) {
    Teilnehmer_ID = id;
    Taste_senden(TasteTab, 0, 1);
    return;
  }
  Command1->setFocus();
  Meldung(Nicht_gefunden(id), Kritisch);
  Text6->setFocus();
  Text6->selectAll();
}

void Teilnehmer::ListView2_DblClick() {
  if (G.Aufrufmodus_Teilnehmer == Teilnehmermodus::Fremdformular) return;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, e, gefunden);
  if (!gefunden) return;
  Aktivierung_uebergehen = true;
  G.Kurs_ID = Eintrag_Tag(e).toLongLong();
  G.Aufrufmodus_Kurs = 10;
  Fenster_zeigen(Fensterart::Kursbearbeitung, this, this);
}

// ---- Modes ----

void Teilnehmer::Form_aktivieren(int modus, int anzahl) {
  Teilnehmerlage lage;
  lage.modus = modus;
  lage.ebene = G.Berechtigungen[0];
  lage.anzahl = anzahl;
  lage.aufrufmodus = G.Aufrufmodus_Teilnehmer;
  lage.gezeigt = gezeigt_;
  auto schalten = [&](Teilnehmergruppe g, std::initializer_list<QWidget*> felder) {
    const std::optional<bool> an = Teilnehmer_Schaltung(g, lage);
    if (!an) return;
    for (QWidget* w : felder) w->setEnabled(*an);
  };
  schalten(Teilnehmergruppe::IdFeld, {Text6});
  QList<QWidget*> suche{ListView3, Text7, Command2, Label8};
  for (QPushButton* b : CmdBuchstaben) suche << b;
  if (const auto an = Teilnehmer_Schaltung(Teilnehmergruppe::Suche, lage))
    for (QWidget* w : suche) w->setEnabled(*an);
  QList<QWidget*> eingaben{Combo2, Combo3, Combo5, Combo6, Combo7, Check1, Command18};
  for (int i = 0; i < 3; ++i) eingaben << Combo4[i] << Command14[i] << Text3[i];
  for (QLineEdit* t : Text1) eingaben << t;
  for (QLineEdit* t : Text2) eingaben << t;
  for (QLineEdit* t : Text4) eingaben << t;
  for (QLineEdit* t : Text5) eingaben << t;
  if (const auto an = Teilnehmer_Schaltung(Teilnehmergruppe::Eingaben, lage))
    for (QWidget* w : eingaben) w->setEnabled(*an);
  schalten(Teilnehmergruppe::Abbrechen, {Command1});
  schalten(Teilnehmergruppe::Aendern, {Command4});
  schalten(Teilnehmergruppe::Speichern, {Command5});
  schalten(Teilnehmergruppe::Loeschen, {Command6});
  schalten(Teilnehmergruppe::Neu, {Command7});
  schalten(Teilnehmergruppe::Kursarten, {Command10});
  schalten(Teilnehmergruppe::Stammblatt, {Command13});
  schalten(Teilnehmergruppe::Vorlagen, {Command15});
  schalten(Teilnehmergruppe::AnredeLoeschen, {Command17});
  for (QTreeWidget* l : {ListView1, ListView2}) {
    lage.liste_hat_zeilen = l->property("Tag").toString().toInt() == 1;
    schalten(Teilnehmergruppe::Listen, {l});
  }
}

void Teilnehmer::Command15_Click() {
  if (Teilnehmer_ID == 0) {
    Meldung(QStringLiteral("Bitte markieren Sie zunächst einen Teilnehmer."), Information);
    return;
  }
  // The form stays as it was, unsaved input included.
  Aktivierung_uebergehen = true;
  Vorlagen_mit_Empfaengern_zeigen(this, this, 10, {0, Teilnehmer_ID, 0, 0});
}

// ---- Editing ----

bool Teilnehmer::darf_bearbeiten() const { return Teilnehmer_bearbeitbar(G.Berechtigungen[0]); }

void Teilnehmer::Command4_Click() {
  // The rights are checked here too: a double click or a take-over reaches this without the button.
  if (!gezeigt_ || Bearbeitungsmodus || !darf_bearbeiten()) return;
  bool ok = false;
  QString meldung;
  if (!Fehler_melden([&] { Sperre_setzen(G.Benutzername, G.Benutzernummer, Teilnehmer_ID, BereichTeilnehmer, ok, meldung, false); }))
    return;
  if (!ok) {
    Meldung(meldung, Kritisch);
    return;
  }
  sperre_ = true;
  bool da = false;
  Fehler_melden([&] { da = binder_.bearbeiten(); });
  if (!da) {
    // The row went while it was shown: nothing to edit.
    Fehler_melden([this] { sperre_freigeben(); });
    leer_zeigen();
    Meldung(Nicht_gefunden(Teilnehmer_ID), Kritisch);
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
    return;
  }
  codefelder_zeigen();
  Bearbeitungsmodus = true;
  Daten_geaendert = false;
  Form_aktivieren(Teilnehmermodus::Bearbeiten, Teilnehmeranzahl);
  Combo2->setFocus();
}

void Teilnehmer::Command7_Click() {
  if (Bearbeitungsmodus || !darf_bearbeiten()) return;
  Bearbeitungsmodus = true;
  Neuer_Datensatz = true;
  Daten_geaendert = false;
  uebernahme_offen_ = false;
  Form_aktivieren(Teilnehmermodus::Neu, Teilnehmeranzahl);
  Felder_initialisieren();
  Combo2->setFocus();
  binder_.neu();
  Text4[6]->clear();
  Text4[7]->clear();
  Label2->clear();
  Text6->clear();
  Combo3->setCurrentIndex(-1);
  Combo6->setCurrentIndex(-1);
  Combo7->setCurrentIndex(-1);
  letzte_mandat_nr_.clear();
}

void Teilnehmer::Command1_Click() {
  if (!Bearbeitungsmodus) Daten_geaendert = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, Daten_geaendert);
  if (!darf) return;
  Fehler_melden([this] { sperre_freigeben(); });
  uebernahme_offen_ = false;
  binder_.verwerfen();
  if (!Bearbeitungsmodus) {
    schliessen();
    return;
  }
  const bool neu = Neuer_Datensatz;
  Schliessen_bestaetigt = Neuer_Datensatz = Bearbeitungsmodus = Daten_geaendert = false;
  if (!neu) {
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
    // The participant that was edited is shown again, also when no list row is selected.
    Teilnehmer_anzeigen(Teilnehmer_ID);
  } else if (G.Aufrufmodus_Teilnehmer == -1) {
    schliessen();
  } else {
    G.Aufrufmodus_Teilnehmer = 0;
    leer_zeigen();
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
  }
}

void Teilnehmer::schliessen() {
  Schliessen_bestaetigt = true;
  G.Anmeldungsuebergabe = {};
  QDialog::reject();
}

void Teilnehmer::sperre_freigeben() {
  if (!sperre_) return;
  // Only the participant lock this form took; the opener's locks stay.
  Sperre_aufheben(G.Benutzername, G.Benutzernummer, BereichTeilnehmer, QString());
  sperre_ = false;
}

void Teilnehmer::closeEvent(QCloseEvent* e) {
  if (!Schliessen_bestaetigt) {
    bool darf = false;
    Abbruch_bestaetigen(darf, Daten_geaendert);
    if (!darf) {
      e->ignore();
      return;
    }
  }
  Fehler_melden([this] { sperre_freigeben(); });
  e->accept();
}

void Teilnehmer::reject() {
  if (!Schliessen_bestaetigt) {
    bool darf = false;
    Abbruch_bestaetigen(darf, Daten_geaendert);
    if (!darf) return;
  }
  Fehler_melden([this] { sperre_freigeben(); });
  QDialog::reject();
}

// ---- Entries ----

Teilnehmerwerte Teilnehmer::eingaben() const {
  Teilnehmerwerte w;
  w.id = Neuer_Datensatz ? 0 : Teilnehmer_ID;
  w.anrede = Combo2->currentIndex() < 0 ? QString() : Combo2->currentText();
  w.briefanrede = Combo5->currentText();
  QString* t1[6] = {&w.name, &w.vorname, &w.strasse, &w.plz, &w.ort, &w.geburtsdatum};
  for (int i = 0; i < 6; ++i) *t1[i] = Text1[i]->text();
  w.intern = Check1->isChecked();
  w.zahlungsart = auswahlcode(Combo3);
  QString* t4[8] = {&w.bank, &w.blz, &w.konto, &w.inhaber, &w.bic, &w.iban, &w.mandat_rest, &w.mandat_datum};
  for (int i = 0; i < 8; ++i) *t4[i] = Text4[i]->text();
  w.folge = auswahlcode(Combo6);
  w.mandatsart = auswahlcode(Combo7);
  w.letzte_mandat_nr = letzte_mandat_nr_;
  QString* t2[5] = {&w.telefon, &w.mobil, &w.telefax, &w.email, &w.telefon_gesch};
  for (int i = 0; i < 5; ++i) *t2[i] = Text2[i]->text();
  QString* t5[4] = {&w.krankenkasse, &w.kk_nr, &w.bemerkung1, &w.bemerkung2};
  for (int i = 0; i < 4; ++i) *t5[i] = Text5[i]->text();
  for (int i = 0; i < 3; ++i) {
    w.warte[i] = Combo4[i]->currentIndex() < 0 ? 0 : Combo4[i]->currentData().toLongLong();
    w.warte_text[i] = Text3[i]->text();
  }
  return w;
}

void Teilnehmer::eingaben_zeigen(const Teilnehmerwerte& w) {
  Combo2->setCurrentIndex(w.anrede.isEmpty() ? -1 : Combo2->findText(w.anrede, Qt::MatchFixedString));
  Combo5->setEditText(w.briefanrede);
  const QString* t1[6] = {&w.name, &w.vorname, &w.strasse, &w.plz, &w.ort, &w.geburtsdatum};
  for (int i = 0; i < 6; ++i) Text1[i]->setText(*t1[i]);
  Check1->setChecked(w.intern);
  Combo_auswaehlen(Combo3, 3, {}, 0, w.zahlungsart);
  const QString* t4[8] = {&w.bank, &w.blz, &w.konto, &w.inhaber, &w.bic, &w.iban, &w.mandat_rest, &w.mandat_datum};
  for (int i = 0; i < 8; ++i) Text4[i]->setText(*t4[i]);
  Combo_auswaehlen(Combo6, 3, {}, 0, w.folge);
  Combo_auswaehlen(Combo7, 3, {}, 0, w.mandatsart);
  const QString* t2[5] = {&w.telefon, &w.mobil, &w.telefax, &w.email, &w.telefon_gesch};
  for (int i = 0; i < 5; ++i) Text2[i]->setText(*t2[i]);
  const QString* t5[4] = {&w.krankenkasse, &w.kk_nr, &w.bemerkung1, &w.bemerkung2};
  for (int i = 0; i < 4; ++i) Text5[i]->setText(*t5[i]);
  for (int i = 0; i < 3; ++i) {
    Combo_auswaehlen(Combo4[i], 3, {}, 0, w.warte[i]);
    Text3[i]->setText(w.warte_text[i]);
  }
}

bool Teilnehmer::eventFilter(QObject* o, QEvent* e) {
  auto* feld = qobject_cast<QLineEdit*>(o);
  if (e->type() == QEvent::FocusIn && feld) {
    // Entering a box selects its whole text.
    QTimer::singleShot(0, feld, [feld] { feld->selectAll(); });
  } else if (e->type() == QEvent::FocusOut && feld) {
    // A message box or a menu taking the focus for a moment is no leaving of the box.
    const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
    if (grund != Qt::ActiveWindowFocusReason && grund != Qt::PopupFocusReason) feld_verlassen(feld);
  } else if ((o == Text6 || o == Text7) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Enter in the search box runs the search at once.
      if (o == Text6) Text6_Enter();
      else {
        Command2->setFocus();
        Command2_Click();
      }
      return true;
    }
  } else if (o == Combo2 && e->type() == QEvent::KeyPress) {
    // The salutation is chosen from its list only; Escape does nothing there.
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape || (!k->text().isEmpty() && k->text().at(0).isPrint())) return true;
  } else if (o == Check1 && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
    const bool an = e->type() == QEvent::FocusIn;
    Label5[0]->move(Check1->x() - Pixel(200), Check1->y());
    Label5[1]->move(Check1->x() + Check1->width() + Pixel(300), Check1->y());
    for (QLabel* l : Label5) l->setVisible(an);
  }
  return QDialog::eventFilter(o, e);
}

void Teilnehmer::feld_verlassen(QLineEdit* feld) {
  if (im_verlassen_ || !Bearbeitungsmodus || !feld->isEnabled()) return;
  if (feld != Text1[5] && feld != Text4[5] && feld != Text4[7]) return;
  im_verlassen_ = true;
  bool ok = true;
  if (feld == Text4[5]) {
    Bankfelder b{Text4[0]->text(), Text4[1]->text(), Text4[2]->text(), Text4[3]->text(), Text4[4]->text(), Text4[5]->text()};
    ok = Fehler_melden([&] { ok = IBAN_verlassen(b); }) && ok;
    if (b.bic != Text4[4]->text() || b.bank != Text4[0]->text()) {
      Text4[4]->setText(b.bic);
      Text4[0]->setText(b.bank);
      markieren();
    }
  } else {
    QString t = feld->text();
    ok = Datumsfeld_verlassen(t);
    if (ok) feld->setText(t);
  }
  if (!ok) QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
  im_verlassen_ = false;
}

void Teilnehmer::Command17_Click() {
  if (Combo2->currentIndex() < 0) return;
  if (Meldung(QStringLiteral("Möchten Sie die eingestellte Anrede löschen?"), Frage | JaNein) != AntwortJa) return;
  Combo2->setCurrentIndex(-1);
  markieren();
}

void Teilnehmer::Command14_Click(int index) {
  // The reason goes with its slot, so no reason is saved without a course group.
  Combo4[index]->setCurrentIndex(-1);
  Text3[index]->clear();
  markieren();
}

void Teilnehmer::Command18_Click() {
  Bankfelder b{Text4[0]->text(), Text4[1]->text(), Text4[2]->text(), Text4[3]->text(), Text4[4]->text(), Text4[5]->text()};
  bool geaendert = false;
  Fehler_melden([&] { geaendert = IBAN_BIC_berechnen_lassen(b); });
  if (!geaendert) return;
  Text4[0]->setText(b.bank);
  Text4[4]->setText(b.bic);
  Text4[5]->setText(b.iban);
  markieren();
}

// ---- Saving ----

void Teilnehmer::Command5_Click() {
  if (!Bearbeitungsmodus || !darf_bearbeiten()) return;
  Teilnehmerpruefung p;
  if (!Fehler_melden([&] { p = Teilnehmer_pruefen(eingaben(), G.Tagesdatum); })) return;
  if (!p.ok) {
    if (p.abrechnung) TabStrip1->setCurrentIndex(0);
    if (auto* w = findChild<QWidget*>(Teilnehmerfeld_Name(p.feld))) w->setFocus();
    return;
  }
  if (!speichern_ausfuehren()) return;

  // A registration handed over is linked to the participant saved from it, once.
  if (uebernahme_offen_ && (uebernahme_id_ == 0 || uebernahme_id_ == Teilnehmer_ID)) {
    G.Anmeldung_uebernommen = 1;
    G.Anmeldung_Teilnehmer_ID = Teilnehmer_ID;
  }
  uebernahme_offen_ = false;
  if (G.Aufrufmodus_Teilnehmer == -1) G.Aufrufmodus_Teilnehmer = 0;
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  Fehler_melden([this] { sperre_freigeben(); });
  Fehler_melden([this] {
    liste_->bedingung_setzen(Filtermodus != 0 ? &Filterbedingung : nullptr);
    liste_zeile_erneuern(Teilnehmer_ID);
  });
  Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
}

bool Teilnehmer::speichern_ausfuehren() {
  const Teilnehmerwerte w = eingaben();
  QString mandatsdatum = w.mandat_datum.trimmed(), fertig;
  if (!mandatsdatum.isEmpty() && !Datum_pruefen(mandatsdatum, fertig)) {
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    TabStrip1->setCurrentIndex(0);
    Text4[7]->setFocus();
    return false;
  }
  const QString tabelle = QString::fromUtf8(tf::tabelle);
  try {
    Datenbank& db = Hauptdatenbank();
    auto begrenzt = [&](const char* feld, const QString& text) {
      const int groesse = db.feldgroesse(tabelle, QString::fromUtf8(feld));
      return Wert(groesse > 0 ? text.left(groesse) : text);
    };
    const QString bank = Bankname_bereinigen(w.bank, db.feldgroesse(tabelle, QString::fromUtf8(tf::tln_bank)));
    const QString iban = IBAN_bereinigen(w.iban);
    for (int versuch = 0; versuch < 5; ++versuch) {
      const int64_t id = Neuer_Datensatz ? Naechste_Teilnehmer_ID(db) : Teilnehmer_ID;
      const Datensatzbinder::Feldwerte code = {
          {QString::fromUtf8(tf::tln_anrede), begrenzt(tf::tln_anrede, w.anrede)},
          {QString::fromUtf8(tf::tln_briefanrede), begrenzt(tf::tln_briefanrede, w.briefanrede)},
          {QString::fromUtf8(tf::Tln_SEPA_ErstFolgeLS), Wert(w.folge)},
          {QString::fromUtf8(tf::Tln_SEPA_Mandatsart), Wert(w.mandatsart)},
          {QString::fromUtf8(tf::TLn_SEPA_Mandat_Nr), Wert(Mandatsnummer(id, w.mandat_rest))},
          {QString::fromUtf8(tf::TLn_SEPA_Mandat_Datum), Wert(Datum_aus_Text(fertig))},
          {QString::fromUtf8(tf::tln_bank), Wert(bank)},
          {QString::fromUtf8(tf::TLn_IBAN), Wert(iban)},
      };
      const bool neu = Neuer_Datensatz;
      try {
        // Inside the transaction: the new row gets exactly the id its reference names.
        Teilnehmer_ID = binder_.speichern(code, [&](Datenbank& d) {
          if (neu && Naechste_Teilnehmer_ID(d) != id) throw Schluesselwechsel();
        });
      } catch (const Schluesselwechsel&) {
        continue;  // another workstation added a participant meanwhile
      }
      Text4[0]->setText(bank);
      Text4[5]->setText(iban);
      return true;
    }
    Meldung(QStringLiteral("Der Teilnehmer konnte nicht gespeichert werden. Bitte versuchen Sie es noch einmal."),
            Kritisch);
  } catch (const Eingabefehler& e) {
    Meldung(e.meldung(), Kritisch);
    if (e.feld()) e.feld()->setFocus();
  } catch (const Fehler& e) {
    Meldung(e.meldung(), Kritisch);
  }
  return false;
}

// ---- Deleting ----

void Teilnehmer::Command6_Click() {
  if (!Bearbeitungsmodus || Neuer_Datensatz || !darf_bearbeiten()) return;
  if (Meldung(QStringLiteral("Möchten Sie den Teilnehmer löschen?"), Frage | JaNein) != AntwortJa) return;
  Loeschergebnis ergebnis = Loeschergebnis::NichtGefunden;
  if (!Fehler_melden([&] { ergebnis = Teilnehmer_loeschen(Hauptdatenbank(), Teilnehmer_ID); })) return;
  int stil = 0;
  const QString text = Loeschmeldung(ergebnis, stil);
  if (ergebnis != Loeschergebnis::Endgueltig && ergebnis != Loeschergebnis::Weich) {
    Meldung(text, stil);
    return;
  }
  Fehler_melden([this] { sperre_freigeben(); });
  Meldung(text, stil);
  binder_.verwerfen();
  Bearbeitungsmodus = Daten_geaendert = false;
  uebernahme_offen_ = false;
  gezeigt_ = false;
  Fehler_melden([this] {
    const int64_t weg = Teilnehmer_ID;
    liste_->bedingung_setzen(nullptr);
    liste_->zeile_erneuern(weg);
    // Then the first participant of the list is shown.
    if (liste_->mehr_davor() || liste_->markiert()) liste_->laden();
    Teilnehmeranzahl = liste_->rowCount();
    if (Teilnehmeranzahl > 0 && liste_->id(0) != 0) {
      listenzeile_waehlen(0);
      ListView3_Click();
    }
  });
  if (Teilnehmeranzahl == 0) leer_zeigen();
  Form_aktivieren(Teilnehmermodus::Pflege, Teilnehmeranzahl);
}

// ---- Take-over of an online registration ----

void Teilnehmer::uebernahme_neu() {
  Teilnehmerwerte w = eingaben();
  Anmeldung_als_neuer_Teilnehmer(w, G.Anmeldungsuebergabe);
  eingaben_zeigen(w);
  G.Anmeldungsuebergabe = {};
  uebernahme_offen_ = true;
  uebernahme_id_ = 0;
  Daten_geaendert = true;
}

void Teilnehmer::uebernahme_abgleich() {
  const int64_t id = Teilnehmer_ID;
  if (gezeigt_) Command4_Click();
  if (!Bearbeitungsmodus) {
    // Not shown or locked elsewhere: the record is not touched and nothing is reported.
    G.Anmeldungsuebergabe = {};
    return;
  }
  Teilnehmerwerte w = eingaben();
  const bool geaendert = Anmeldung_abgleichen(w, G.Anmeldungsuebergabe);
  G.Anmeldungsuebergabe = {};
  if (!geaendert) {
    Meldung(QStringLiteral("Die Anmeldedaten entsprechen dem gespeicherten Datensatz. Eine Aktualisierung "
                           "ist nicht erforderlich."),
            Information);
    G.Anmeldung_uebernommen = 1;
    G.Anmeldung_Teilnehmer_ID = id;
    Command1_Click();
    return;
  }
  eingaben_zeigen(w);
  uebernahme_offen_ = true;
  uebernahme_id_ = id;
  Daten_geaendert = true;
}

} // namespace velkaro
