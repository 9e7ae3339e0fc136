#include "persons/Dozenten.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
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
// Handlers show the typed errors of core and keep the input.
QLineEdit* zeile(QWidget* eltern, const QString& name, int laenge) {
  auto* t = new QLineEdit(eltern);
  t->setObjectName(name);
  t->setMaxLength(laenge);
  return t;
}

QPushButton* knopf(QWidget* eltern, const QString& name, const QString& text, const QString& tipp = {}) {
  auto* k = new QPushButton(text, eltern);
  k->setObjectName(name);
  k->setAutoDefault(false);
  if (!tipp.isEmpty()) k->setToolTip(tipp);
  return k;
}

QLabel* beschriftung(QWidget* eltern, const QString& text) { return new QLabel(text, eltern); }

const QString Seitentitel[6] = {QString(), QStringLiteral("Honorare"), QStringLiteral("Bankverbindung"),
                                QStringLiteral("Kursgruppen"), QStringLiteral("gehaltene Kurse"),
                                QStringLiteral("Sonstiges")};
} // namespace

Dozenten::Dozenten(QWidget* eltern) : QDialog(eltern), satz_(QString::fromUtf8(dz::tabelle), QString::fromUtf8(dz::doz_id)) {
  setObjectName(QStringLiteral("Dozenten"));
  setWindowTitle(QStringLiteral("Dozenten"));
  const QStyle* stil = style();
  bilder_ = {stil->standardIcon(QStyle::SP_DirHomeIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};
  aufbauen();
}

Dozenten::~Dozenten() {
  try {
    sperre_freigeben();
  } catch (...) {
    // The next start or exit of the program on this workstation clears the lock.
  }
}

void Dozenten::aufbauen() {
  auto markieren = [this] { geaendert(); };

  Frame1 = new QGroupBox(QStringLiteral("Suchassistent"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  liste_ = new Dozentenlistenmodell(this);
  Combo1->setModel(liste_);
  Tastensteuerung_einrichten(Combo1);
  Command2 = knopf(Frame1, QStringLiteral("Command2"), QStringLiteral("Suchen"));
  auto* such = new QHBoxLayout(Frame1);
  such->addWidget(Combo1, 1);
  such->addWidget(Command2);

  Frame4 = new QGroupBox(this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setAutoFillBackground(true);
  auto* buchstaben = new QGridLayout(Frame4);
  buchstaben->setSpacing(1);
  for (int i = 0; i < Buchstabenknoepfe; ++i) {
    Command11[i] = knopf(Frame4, QStringLiteral("Command11(%1)").arg(i), Buchstabe(i));
    Command11[i]->setFixedWidth(Pixel(i == Buchstabenknoepfe - 1 ? 600 : 420));
    buchstaben->addWidget(Command11[i], i / 15, i % 15);
    connect(Command11[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { buchstabe(i); }); });
  }
  Command12 = knopf(Frame4, QStringLiteral("Command12"), QStringLiteral("Schließen"));
  buchstaben->addWidget(Command12, 0, 15, 2, 1);
  Frame4->hide();

  Text6 = zeile(this, QStringLiteral("Text6"), 7);
  Dozententasten_einrichten(Text6, Dozentenfeldart::Kennung, {}, [this] { Fehler_melden([this] { springen(); }); });
  Text6->installEventFilter(this);

  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Dozententasten_einrichten(Combo2, Dozentenfeldart::Anrede, markieren);
  Command17 = knopf(this, QStringLiteral("Command17"), QStringLiteral("x"));
  Command17->setMaximumWidth(Pixel(300));

  const char* adressnamen[9] = {"Nachname ", "Vorname ", "Staße ", "Plz / Ort ", "", "Telefon ", "Mobil ", "Telefax ", "EMail "};
  const int adresslaengen[9] = {30, 20, 30, 5, 40, 20, 20, 20, 50};
  for (int i = 0; i < 9; ++i) {
    Text1[i] = zeile(this, QStringLiteral("Text1(%1)").arg(i), adresslaengen[i]);
    Dozentenfeldart art = Dozentenfeldart::Text;
    if (i == 3) art = Dozentenfeldart::Postleitzahl;
    if (i >= 5 && i <= 7) art = Dozentenfeldart::Telefon;
    Dozententasten_einrichten(Text1[i], art, markieren);
    Text1[i]->installEventFilter(this);
  }
  Check1 = new QCheckBox(QStringLiteral("interner Mitarbeiter "), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  Dozententasten_einrichten(Check1, Dozentenfeldart::Haken, markieren);
  Check1->installEventFilter(this);
  connect(Check1, &QCheckBox::clicked, this, markieren);
  for (int i = 0; i < 2; ++i) {
    Label5[i] = new QLabel(i == 0 ? QStringLiteral(">") : QStringLiteral("<"), this);
    Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
    Label5[i]->hide();
  }

  TabStrip1 = new QTabBar(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  seiten_ = new QStackedWidget(this);
  for (int i = 1; i <= 5; ++i) {
    TabStrip1->addTab(Seitentitel[i]);
    Frame3[i] = new QWidget(seiten_);
    Frame3[i]->setObjectName(QStringLiteral("Frame3(%1)").arg(i));
    seiten_->addWidget(Frame3[i]);
  }
  connect(TabStrip1, &QTabBar::currentChanged, seiten_, &QStackedWidget::setCurrentIndex);

  // 1 "Honorare"
  auto* honorare = new QGridLayout(Frame3[1]);
  const char* satznamen[4] = {"pro 45 Min", "pro 60 Min", "pro 90 Min", ""};
  for (int i = 0; i < 4; ++i) {
    Text2[i] = zeile(Frame3[1], QStringLiteral("Text2(%1)").arg(i), 6);
    Text2[i]->setAlignment(Qt::AlignRight);
    Dozententasten_einrichten(Text2[i], Dozentenfeldart::Betrag, markieren);
    Text2[i]->installEventFilter(this);
    honorare->addWidget(beschriftung(Frame3[1], i < 3 ? QStringLiteral("Regelhonorar ") : QStringLiteral("sonst. Auslagen ")), i, 0);
    honorare->addWidget(Text2[i], i, 1);
    honorare->addWidget(beschriftung(Frame3[1], QString::fromUtf8(satznamen[i])), i, 2);
  }
  for (int i = 0; i < 2; ++i) {
    Text3[i] = zeile(Frame3[1], QStringLiteral("Text3(%1)").arg(i), 7);
    Text3[i]->setAlignment(Qt::AlignRight);
    // Only the lecturer settlement of the course form adds to the totals.
    Text3[i]->setReadOnly(true);
    Dozententasten_einrichten(Text3[i], Dozentenfeldart::Summe, {});
    honorare->addWidget(beschriftung(Frame3[1], i == 0 ? QStringLiteral("ges. Honorar ") : QStringLiteral("ges. Fahrtkosten ")), i, 3);
    honorare->addWidget(Text3[i], i, 4);
  }
  honorare->setRowStretch(4, 1);

  // 2 "Bankverbindung"
  auto* bank = new QGridLayout(Frame3[2]);
  const char* banknamen[6] = {"Bank ", "BLZ ", "Kontonummer ", "Kontoinhaber ", "BIC ", "IBAN "};
  const int banklaengen[6] = {27, 8, 10, 27, 11, 34};
  const Dozentenfeldart bankarten[6] = {Dozentenfeldart::Bankname, Dozentenfeldart::Bankziffern,
                                        Dozentenfeldart::Bankziffern, Dozentenfeldart::Kontoinhaber,
                                        Dozentenfeldart::Bankcode, Dozentenfeldart::Bankcode};
  for (int i = 0; i < 6; ++i) {
    Text4[i] = zeile(Frame3[2], QStringLiteral("Text4(%1)").arg(i), banklaengen[i]);
    Dozententasten_einrichten(Text4[i], bankarten[i], markieren);
    Text4[i]->installEventFilter(this);
    bank->addWidget(beschriftung(Frame3[2], QString::fromUtf8(banknamen[i])), i, 0);
    bank->addWidget(Text4[i], i, 1);
  }
  Command18 = knopf(Frame3[2], QStringLiteral("Command18"), QStringLiteral("->"),
                    QStringLiteral("IBAN und BIC aus Kto-Nr. und BLZ berechnen."));
  bank->addWidget(Command18, 2, 2);
  bank->setRowStretch(6, 1);

  // 3 "Kursgruppen"
  auto* gruppen = new QGridLayout(Frame3[3]);
  gruppen->addWidget(beschriftung(Frame3[3], QStringLiteral("Definieren Sie hier, für welche Kursgruppen bzw. "
                                                            "Kursarten der Dozent eingesetzt wird.")),
                     0, 0);
  TreeView1 = new QTreeWidget(Frame3[3]);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  gruppen->addWidget(TreeView1, 1, 0);
  Command3 = knopf(Frame3[3], QStringLiteral("Command3"), QStringLiteral("..."), QStringLiteral("Zuordnung der Kursgruppen"));
  gruppen->addWidget(Command3, 1, 1, Qt::AlignTop);

  // 4 "gehaltene Kurse"
  auto* kurse = new QVBoxLayout(Frame3[4]);
  ListView1 = new QTreeWidget(Frame3[4]);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  kurse->addWidget(ListView1);
  Command15 = knopf(Frame3[4], QStringLiteral("Command15"), QStringLiteral("&Drucken"));
  kurse->addWidget(Command15, 0, Qt::AlignRight);

  // 5 "Sonstiges"
  auto* sonst = new QGridLayout(Frame3[5]);
  Combo3 = new QComboBox(Frame3[5]);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Combo3->setEditable(true);
  Combo3->setInsertPolicy(QComboBox::NoInsert);
  Dozententasten_einrichten(Combo3, Dozentenfeldart::Briefanrede, markieren);
  Combo3->lineEdit()->installEventFilter(this);
  sonst->addWidget(beschriftung(Frame3[5], QStringLiteral("Briefanrede ")), 0, 0);
  sonst->addWidget(Combo3, 0, 1);
  const char* sonstnamen[4] = {"Einstellungsdatum ", "Ausbildung / Beruf ", "Bemerkung ", ""};
  const int sonstlaengen[4] = {10, 30, 50, 50};
  for (int i = 0; i < 4; ++i) {
    Text5[i] = zeile(Frame3[5], QStringLiteral("Text5(%1)").arg(i), sonstlaengen[i]);
    Dozententasten_einrichten(Text5[i], i == 0 ? Dozentenfeldart::Datum : Dozentenfeldart::Text, markieren);
    Text5[i]->installEventFilter(this);
    sonst->addWidget(beschriftung(Frame3[5], QString::fromUtf8(sonstnamen[i])), i + 1, 0);
    sonst->addWidget(Text5[i], i + 1, 1);
  }
  sonst->setRowStretch(5, 1);

  // The course-group dialog over the form.
  Frame2 = new QFrame(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setFrameShape(QFrame::Panel);
  Frame2->setAutoFillBackground(true);
  auto* dialog = new QGridLayout(Frame2);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("Für welche Kursarten soll dieser Dozent eingesetzt werden?")), 0, 0, 1, 3);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("Kursgruppenstruktur")), 1, 0);
  dialog->addWidget(beschriftung(Frame2, QStringLiteral("zugewiesene Kursgruppen")), 1, 2);
  TreeView2 = new QTreeWidget(Frame2);
  TreeView2->setObjectName(QStringLiteral("TreeView2"));
  TreeView3 = new QTreeWidget(Frame2);
  TreeView3->setObjectName(QStringLiteral("TreeView3"));
  for (QTreeWidget* b : {TreeView2, TreeView3}) {
    b->setHeaderHidden(true);
    b->setSelectionMode(QAbstractItemView::SingleSelection);
    b->installEventFilter(this);
  }
  dialog->addWidget(TreeView2, 2, 0, 2, 1);
  dialog->addWidget(TreeView3, 2, 2, 2, 1);
  Command10[0] = knopf(Frame2, QStringLiteral("Command10(0)"), QStringLiteral(">"));
  Command10[1] = knopf(Frame2, QStringLiteral("Command10(1)"), QStringLiteral("<"));
  dialog->addWidget(Command10[0], 2, 1, Qt::AlignBottom);
  dialog->addWidget(Command10[1], 3, 1, Qt::AlignTop);
  Command9 = Befehlsknopf(Frame2, QStringLiteral("Command9"), QStringLiteral("&OK"), 3, QStringLiteral("Picture5"));
  Command8 = Befehlsknopf(Frame2, QStringLiteral("Command8"), QStringLiteral("&Abbrechen"), 1, QStringLiteral("Picture4"));
  dialog->addLayout(Knopfleiste({Command9, Command8}), 4, 0, 1, 3);
  Frame2->hide();

  // Record buttons and outputs.
  Command4 = knopf(this, QStringLiteral("Command4"), QStringLiteral("Än&dern"));
  Command7 = knopf(this, QStringLiteral("Command7"), QStringLiteral("&Neu"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Speichern"), 5, QStringLiteral("Picture2"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Löschen"), 7, QStringLiteral("Picture3"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), 1, QStringLiteral("Picture1"));
  Command13 = knopf(this, QStringLiteral("Command13"), QStringLiteral("EMail"), QStringLiteral("EMail an den Dozenten versenden"));
  Command14 = knopf(this, QStringLiteral("Command14"), QStringLiteral("Stammblatt"), QStringLiteral("Stammdatenblatt drucken"));
  Command16 = knopf(this, QStringLiteral("Command16"), QStringLiteral("Vorlagen"),
                    QStringLiteral("MSWord-Vorlagenverwaltung öffnen und Dokument erstellen"));

  auto* raster = new QGridLayout(this);
  raster->addWidget(Frame1, 0, 0, 1, 4);
  raster->addWidget(beschriftung(this, QStringLiteral("Datensatz ID ")), 0, 4);
  raster->addWidget(Text6, 0, 5);
  raster->addWidget(beschriftung(this, QStringLiteral("Anrede ")), 1, 0);
  auto* anrede = new QHBoxLayout;
  anrede->addWidget(Combo2, 1);
  anrede->addWidget(Command17);
  raster->addLayout(anrede, 1, 1);
  raster->addWidget(Check1, 1, 3);
  // Row, column and width of each address field; its caption stands left of it.
  const int platz[9][3] = {{2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {5, 2, 2}, {2, 3, 1}, {3, 3, 1}, {4, 3, 1}, {6, 1, 3}};
  for (int i = 0; i < 9; ++i) {
    if (adressnamen[i][0]) raster->addWidget(beschriftung(this, QString::fromUtf8(adressnamen[i])), platz[i][0], platz[i][1] - 1);
    raster->addWidget(Text1[i], platz[i][0], platz[i][1], 1, platz[i][2]);
  }
  raster->addWidget(TabStrip1, 7, 0, 1, 6);
  raster->addWidget(seiten_, 8, 0, 1, 6);
  auto* ausgaben = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(Command13), static_cast<QWidget*>(Command14), static_cast<QWidget*>(Command16)})
    ausgaben->addWidget(w);
  ausgaben->addStretch(1);
  raster->addLayout(ausgaben, 9, 0, 1, 2);
  raster->addLayout(Knopfleiste({Command4, Command7, Command5, Command6, Command1}), 9, 2, 1, 4);
  raster->setRowStretch(8, 1);
  Form_initialisieren(this, 8740, 9100);

  connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    Dozent_ID = liste_->id(i);
    Fehler_melden([this] { Dozent_anzeigen(Dozent_ID); });
    // Stepped to an end of what is read: the next block there, once the step is done.
    if ((i == 0 && liste_->mehr_davor()) || (i + 1 == liste_->rowCount() && liste_->canFetchMore({})))
      QTimer::singleShot(0, this, [this] { Fehler_melden([this] { liste_erweitern(); }); });
  });
  // At the top of the open list the rows before it are read; the row shown first stays.
  connect(Combo1->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int wert) {
    if (wert != Combo1->view()->verticalScrollBar()->minimum() || !liste_->mehr_davor()) return;
    Fehler_melden([this] {
      const QSignalBlocker stumm(Combo1);
      if (const int n = liste_->davor_laden(); n > 0)
        Combo1->view()->scrollTo(liste_->index(n, 0), QAbstractItemView::PositionAtTop);
    });
  });
  connect(Combo2, &QComboBox::activated, this, [this] {
    if (Bearbeitungsmodus) geaendert();
  });
  connect(Combo3, &QComboBox::activated, this, markieren);
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { suchen(); }); });
  connect(Command12, &QPushButton::clicked, Frame4, &QWidget::hide);
  connect(Command17, &QPushButton::clicked, this, [this] { Fehler_melden([this] { anrede_loeschen(); }); });
  connect(Command18, &QPushButton::clicked, this, [this] { Fehler_melden([this] { iban_berechnen(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_oeffnen(); }); });
  connect(Command10[0], &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnen(); }); });
  connect(Command10[1], &QPushButton::clicked, this, [this] { Fehler_melden([this] { entfernen(); }); });
  connect(Command9, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_schliessen(true); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { Fehler_melden([this] { zuordnung_schliessen(false); }); });
  connect(Command4, &QPushButton::clicked, this, [this] { Fehler_melden([this] { aendern(); }); });
  connect(Command7, &QPushButton::clicked, this, [this] { Fehler_melden([this] { neu(); }); });
  connect(Command5, &QPushButton::clicked, this, [this] { Fehler_melden([this] { speichern(); }); });
  connect(Command6, &QPushButton::clicked, this, [this] { Fehler_melden([this] { loeschen(); }); });
  connect(Command1, &QPushButton::clicked, this, [this] { Fehler_melden([this] { abbrechen(); }); });
  connect(Command13, &QPushButton::clicked, this, [this] { Fehler_melden([this] { mail(); }); });
  connect(Command14, &QPushButton::clicked, this, [this] { Fehler_melden([this] { stammblatt(); }); });
  connect(Command15, &QPushButton::clicked, this, [this] { Fehler_melden([this] { gehaltene_Kurse_drucken(); }); });
  connect(Command16, &QPushButton::clicked, this, [this] { Fehler_melden([this] { vorlagen(); }); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { kurs_oeffnen(); }); });

  // Bound inputs; the salutations, totals and course groups are written in code.
  for (int i = 0; i < 9; ++i) {
    static const char* felder[9] = {dz::doz_name,    dz::doz_vorname, dz::doz_strasse, dz::doz_plz,  dz::doz_ort,
                                    dz::doz_telefon, dz::doz_mobil,   dz::doz_telefax, dz::doz_email};
    satz_.text(Text1[i], felder[i]);
  }
  satz_.janein(Check1, dz::doz_intern_extern);
  static const char* bankfelder[6] = {dz::doz_bank, dz::doz_bankleitzahl, dz::doz_kontonummer, dz::doz_kontoinhaber,
                                      dz::Doz_BIC, dz::Doz_IBAN};
  for (int i = 0; i < 6; ++i) satz_.text(Text4[i], bankfelder[i]);
  satz_.datum(Text5[0], dz::doz_beginndatum, dz::doz_beginndatum_def);
  satz_.text(Text5[1], dz::doz_ausbildung);
  satz_.text(Text5[2], dz::doz_bemerkung1);
  satz_.text(Text5[3], dz::doz_bemerkung2);
  static const char* satzfelder[4] = {dz::doz_honorar45, dz::doz_honorar60, dz::doz_honorar90, dz::doz_sonst_auslagen};
  for (int i = 0; i < 4; ++i) satz_.betrag(Text2[i], satzfelder[i]);
}

void Dozenten::laden() {
  Dozent_ID = G.Datensatz_ID;
  Filterbedingung = {};
  Bearbeitungsmodus = Neuer_Datensatz = Schliessen_bestaetigt = Aktivierung_uebergehen = false;
  Filtermodus = 0;
  Liste_einrichten();
  Anreden_laden();
  Kursstruktur_aufbauen(TreeView2, bilder_, 0, 0, nullptr);
  TreeView2->clearSelection();
  Command10[0]->setEnabled(false);
  Command10[1]->setEnabled(false);
  // Nothing is editable before the open mode says so.
  Form_aktivieren(Dozentenmodus::Pflege, 0);
  geladen_ = true;
}

bool Dozenten::aktivieren() {
  try {
    if (!geladen_) laden();
    if (Aktivierung_uebergehen) {
      // Back from the course form opened here: nothing is reloaded.
      Aktivierung_uebergehen = false;
      return true;
    }
    bool gefunden = false;
    liste_fuellen(Filtermodus, Dozent_ID, Filterbedingung, gefunden);
    Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
    if (Dozentenanzahl == 0 || G.Aufrufmodus_Dozenten == -1) {
      if (darf_bearbeiten()) {
        G.Aufrufmodus_Dozenten = -1;
        neu();
      } else {
        // A user who may not create lecturers browses what there is.
        G.Aufrufmodus_Dozenten = 0;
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
  int zeile = -1;
  {
    const QSignalBlocker stumm(Combo1);
    liste_->bedingung_setzen(modus == 0 ? nullptr : &bedingung);
    zeile = liste_->laden_bei(id);
  }
  gefunden = zeile >= 0;
  Dozentenanzahl = liste_->rowCount();
  auswaehlen(gefunden ? zeile : (Dozentenanzahl > 0 ? 0 : -1));
}

void Dozenten::auswaehlen(int zeile) {
  {
    const QSignalBlocker stumm(Combo1);
    Combo1->setCurrentIndex(zeile);
  }
  if (zeile < 0) return;
  Dozent_ID = liste_->id(zeile);
  Dozent_anzeigen(Dozent_ID);
}

// After a save only the saved row changes. Outside what is read, or outside the
// letter filter, the list is read around him, then without the filter.
void Dozenten::liste_nach_speichern(int64_t id) {
  int zeile = -1;
  if (liste_->gefiltert() == (Filtermodus != 0)) {
    const QSignalBlocker stumm(Combo1);
    liste_->zeile_erneuern(id);
    zeile = liste_->zeile_von(id);
  }
  if (zeile >= 0) {
    Dozentenanzahl = liste_->rowCount();
    auswaehlen(zeile);
    return;
  }
  bool gefunden = false;
  liste_fuellen(Filtermodus, id, Filterbedingung, gefunden);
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
    if (liste_->rowCount() > 0 || !liste_->canFetchMore({})) {
      Dozentenanzahl = liste_->rowCount();
      auswaehlen(Dozentenanzahl > 0 ? 0 : -1);
      return;
    }
  }
  bool gefunden = false;
  liste_fuellen(0, 0, {}, gefunden);
}

void Dozenten::liste_erweitern() {
  const QSignalBlocker stumm(Combo1);
  const int i = Combo1->currentIndex();
  if (i == 0 && liste_->mehr_davor()) liste_->davor_laden();
  if (i >= 0 && Combo1->currentIndex() + 1 == liste_->rowCount() && liste_->canFetchMore({})) liste_->fetchMore({});
  Dozentenanzahl = liste_->rowCount();
}

void Dozenten::schalten(Dozentengruppe gruppe, const std::vector<QWidget*>& felder, int modus, int anzahl) {
  const Dozentenlage lage{modus, G.Berechtigungen[0], anzahl, ListView1->property("Tag").toString().toInt() == 1};
  const std::optional<bool> ein = Dozenten_Schaltung(gruppe, lage);
  if (!ein) return;
  for (QWidget* w : felder) w->setEnabled(*ein);
}

void Dozenten::Form_aktivieren(int modus, int anzahl) {
  using G_ = Dozentengruppe;
  if (!Dozenten_Schaltung(G_::Abbrechen, {modus, 5, 0, false})) return;
  schalten(G_::IdFeld, {Text6}, modus, anzahl);
  schalten(G_::Suche, {Combo1, Command2}, modus, anzahl);
  std::vector<QWidget*> eingaben = {Combo2, Combo3, Check1};
  for (auto* t : Text1) eingaben.push_back(t);
  for (auto* t : Text2) eingaben.push_back(t);
  for (auto* t : Text4) eingaben.push_back(t);
  for (auto* t : Text5) eingaben.push_back(t);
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
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie das Liste der gehaltenen Kurse auf Drucker ") + Druckername() +
           QStringLiteral(" ausgeben?");
  };
  a.druckmeldung = QStringLiteral("Kursliste wurde gedruckt.");
  const int64_t id = Dozent_ID;
  a.lauf = [id](int, const QString&) { return Liste_gehaltene_Kurse(id); };
  Liste_befehlen(Ziel_Drucker, a);
}

void Dozenten::Liste_einrichten() {
  Berichtsliste_einrichten(ListView1, {{"Kursgruppe", 180}, {"Zeitraum", 230}, {"KursNr", 140}, {"Bezeichnung", 250}},
                           8340);
}

void Dozenten::Anreden_laden() {
  Combo2->clear();
  Combo2->addItems({QStringLiteral("Frau"), QStringLiteral("Herr")});
  Combo2->setCurrentIndex(-1);
  const QString auf = G.Platzhalterklammern[1], zu = G.Platzhalterklammern[2];
  Combo3->clear();
  Combo3->addItems({QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu + u' ' + auf +
                        QStringLiteral("Nachname") + zu,
                    QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu,
                    QStringLiteral("Sehr geehrte Damen und Herren")});
  Combo3->setCurrentIndex(-1);
  Combo3->setEditText({});
  for (auto* t : Text2) t->clear();
  for (auto* t : Text3) t->clear();
  Kursstruktur_Wurzel(TreeView1, bilder_, 0, nullptr);
  ListView1->clear();
}

void Dozenten::Dozent_anzeigen(int64_t id) {
  Kursarten_Text.clear();
  if (!satz_.laden(id)) {
    // Deleted at another workstation since the list was filled: nothing to show.
    Text6->clear();
    Combo2->setCurrentIndex(-1);
    Combo3->setEditText({});
    for (auto* t : Text3) t->clear();
    Kursstruktur_Wurzel(TreeView1, bilder_, 0, nullptr);
    gehaltene_Kurse(0);
    return;
  }
  Text6->setText(QString::number(id));
  Combo2->setCurrentIndex(-1);
  if (!satz_.gelesen_null(dz::doz_anrede)) Combo2->setCurrentIndex(Combo2->findText(satz_.gelesen_text(dz::doz_anrede)));
  Combo3->setEditText(satz_.gelesen_text(dz::doz_briefanrede));
  Text3[0]->setText(Betrag_aus_Cent(satz_.gelesen_zahl(dz::doz_gesamt_honorar)));
  Text3[1]->setText(Betrag_aus_Cent(satz_.gelesen_zahl(dz::doz_gesamt_fahrtkosten)));
  Kursarten_Text = satz_.gelesen_text(dz::doz_kursarten);
  Kursarten_einlesen(TreeView1, TreeView2, Kursarten_zerlegen(Kursarten_Text), false, bilder_);
  gehaltene_Kurse(id);
}

void Dozenten::gehaltene_Kurse(int64_t id) {
  ListView1->clear();
  const std::vector<Gehaltener_Kurs> kurse = id > 0 ? Gehaltene_Kurse(id) : std::vector<Gehaltener_Kurs>{};
  for (const Gehaltener_Kurs& k : kurse) {
    auto* e = new QTreeWidgetItem(ListView1, {k.gruppe, k.zeitraum, k.nummer, k.bezeichnung});
    e->setData(0, TagRolle, QString::number(k.kur_id));
    e->setData(0, BildRolle, 3);
    e->setIcon(0, bilder_[2]);
  }
  ListView1->setProperty("Tag", kurse.empty() ? QStringLiteral("0") : QStringLiteral("1"));
  ListView1->setEnabled(!kurse.empty());
}

bool Dozenten::darf_bearbeiten() const { return Dozenten_bearbeitbar(G.Berechtigungen[0]); }

void Dozenten::aendern() {
  // The rights and the mode are checked here too, not only by the enabled button.
  const int modus = G.Aufrufmodus_Dozenten;
  if (Bearbeitungsmodus || !darf_bearbeiten() || (modus != 0 && modus != 5)) return;
  if (satz_.zustand() != Datensatzbinder::Zustand::Anzeige) return;
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, Dozent_ID, Bereich::Dozenten, ok, meldung, false);
  if (!ok) {
    Meldung(meldung, Kritisch);
    return;
  }
  sperre_ = true;
  sperre_inhaber_ = G.Benutzername;
  sperre_platz_ = Rechnername();
  // The edit starts from the row as it is stored now.
  Dozent_anzeigen(Dozent_ID);
  if (!satz_.bearbeiten()) {
    sperre_freigeben();
    Meldung(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht."), Kritisch);
    return;
  }
  Bearbeitungsmodus = true;
  Form_aktivieren(Dozentenmodus::Bearbeiten, Dozentenanzahl);
  Combo2->setFocus();
  Daten_geaendert = false;
}

void Dozenten::neu() {
  const int modus = G.Aufrufmodus_Dozenten;
  if (Bearbeitungsmodus || !darf_bearbeiten() || (modus != 0 && modus != -1)) return;
  Bearbeitungsmodus = Neuer_Datensatz = true;
  Form_aktivieren(Dozentenmodus::Neu, Dozentenanzahl);
  Anreden_laden();
  Combo2->setFocus();
  Combo1->setCurrentIndex(-1);
  satz_.neu();
  Text6->clear();
  for (auto* t : Text2) t->setText(Betrag_formatieren(QStringLiteral("0"), 2));
  for (auto* t : Text3) t->setText(Betrag_formatieren(QStringLiteral("0"), 2));
  Daten_geaendert = false;
}

void Dozenten::PlausiKontrolle(int& fehler) {
  Dozenteneingabe e;
  e.anrede_gewaehlt = Combo2->currentIndex() >= 0;
  e.briefanrede = Combo3->currentText();
  for (int i = 0; i < 5; ++i) e.adresse[i] = Text1[i]->text();
  for (int i = 0; i < 6; ++i) e.bank[i] = Text4[i]->text();
  e.beginndatum = Text5[0]->text();
  for (int i = 0; i < 3; ++i) e.honorare[i] = Text2[i]->text();
  e.kursgruppenknoten = Knotenanzahl(TreeView1);
  const Dozentenfehler f = Dozent_pruefen(e);
  if (!f.abgelehnt()) return;
  fehler = 1;
  fokus(f.feld, f.seite);
}

void Dozenten::fokus(Dozentenfeld feld, int seite) {
  if (seite >= 1 && seite <= 5) TabStrip1->setCurrentIndex(seite - 1);
  QWidget* ziel = nullptr;
  switch (feld) {
  case Dozentenfeld::Keins: return;
  case Dozentenfeld::Anrede: ziel = Combo2; break;
  case Dozentenfeld::Name: ziel = Text1[0]; break;
  case Dozentenfeld::Vorname: ziel = Text1[1]; break;
  case Dozentenfeld::Strasse: ziel = Text1[2]; break;
  case Dozentenfeld::PLZ: ziel = Text1[3]; break;
  case Dozentenfeld::Ort: ziel = Text1[4]; break;
  case Dozentenfeld::Bank: ziel = Text4[0]; break;
  case Dozentenfeld::BLZ: ziel = Text4[1]; break;
  case Dozentenfeld::Konto: ziel = Text4[2]; break;
  case Dozentenfeld::Inhaber: ziel = Text4[3]; break;
  case Dozentenfeld::BIC: ziel = Text4[4]; break;
  case Dozentenfeld::IBAN: ziel = Text4[5]; break;
  case Dozentenfeld::Beginndatum: ziel = Text5[0]; break;
  case Dozentenfeld::Honorar45: ziel = Text2[0]; break;
  case Dozentenfeld::Honorar60: ziel = Text2[1]; break;
  case Dozentenfeld::Honorar90: ziel = Text2[2]; break;
  case Dozentenfeld::Kursgruppen: ziel = TreeView1; break;
  }
  ziel->setFocus();
}

void Dozenten::seite_zeigen(QWidget* feld) {
  for (int i = 1; i <= 5; ++i)
    if (Frame3[i]->isAncestorOf(feld)) TabStrip1->setCurrentIndex(i - 1);
  feld->setFocus();
}

void Dozenten::speichern() {
  if (!Bearbeitungsmodus || !darf_bearbeiten()) return;
  int fehler = 0;
  PlausiKontrolle(fehler);
  if (fehler != 0) return;
  const QString text = Kursarten_zusammenstellen(TreeView1);
  const int groesse = Kursarten_Feldgroesse();
  if (groesse > 0 && text.size() > groesse) {
    // Every assigned group is stored or none: the user decides what to leave out.
    Meldung(QStringLiteral("Dem Dozenten sind zu viele Kursgruppen zugeordnet, um sie vollständig zu speichern. "
                           "Bitte ordnen Sie statt einzelner Kursgruppen die ganze Kursklasse zu oder entfernen "
                           "Sie Kursgruppen. Der Dozent wurde nicht gespeichert."),
            Kritisch);
    fokus(Dozentenfeld::Kursgruppen, 3);
    return;
  }
  const Datensatzbinder::Feldwerte werte = {
      {QString::fromUtf8(dz::doz_anrede), Wert(Combo2->currentIndex() >= 0 ? Combo2->currentText() : QString())},
      {QString::fromUtf8(dz::doz_briefanrede), Wert(Feldlaenge_begrenzen(Combo3->currentText(), dz::doz_briefanrede))},
      {QString::fromUtf8(dz::doz_kursarten), Wert(text)},
  };
  int64_t id = 0;
  try {
    id = satz_.speichern(werte);
  } catch (const Eingabefehler& f) {
    Meldung(f.meldung(), Kritisch);
    if (f.feld()) seite_zeigen(f.feld());
    return;
  }
  Kursarten_Text = text;
  if (G.Aufrufmodus_Dozenten == -1) G.Aufrufmodus_Dozenten = 0;
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  sperre_freigeben();
  // A new lecturer is shown as saved.
  Dozent_ID = id;
  liste_nach_speichern(id);
  Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
}

void Dozenten::loeschen() {
  if (!Bearbeitungsmodus || Neuer_Datensatz || !darf_bearbeiten()) return;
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
  satz_.laden(0);
  Anreden_laden();
  Text6->clear();
  liste_nach_loeschen(Dozent_ID);
  Form_aktivieren(Dozentenmodus::Pflege, Dozentenanzahl);
}

void Dozenten::abbrechen() {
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
  const bool neu_begonnen = Neuer_Datensatz;
  satz_.verwerfen();
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
  if (!neu_begonnen) {
    Dozent_anzeigen(Dozent_ID);
  } else if (G.Aufrufmodus_Dozenten != -1) {
    G.Aufrufmodus_Dozenten = 0;
    if (liste_->mehr_davor()) {
      bool gefunden = false;
      liste_fuellen(Filtermodus, 0, Filterbedingung, gefunden);
    } else {
      auswaehlen(liste_->rowCount() > 0 ? 0 : -1);
    }
    Form_aktivieren(G.Aufrufmodus_Dozenten, Dozentenanzahl);
  } else {
    Schliessen_bestaetigt = true;
    reject();
  }
}

void Dozenten::reject() {
  if (!Schliessen_bestaetigt) {
    bool darf = false;
    Abbruch_bestaetigen(darf, Daten_geaendert);
    if (!darf) return;
  }
  Schliessen_bestaetigt = true;
  QDialog::reject();
}

void Dozenten::done(int ergebnis) {
  // Whatever way the form closes, the lecturer it edited is free again.
  Fehler_melden([this] { sperre_freigeben(); });
  QDialog::done(ergebnis);
}

void Dozenten::sperre_freigeben() {
  if (!sperre_) return;
  // Only the lecturer lock: a course form that opened this one keeps its own.
  Sperre_aufheben(sperre_inhaber_, G.Benutzernummer, Bereich::Dozenten, sperre_platz_);
  sperre_ = false;
}

void Dozenten::zuordnung_oeffnen() {
  if (!Bearbeitungsmodus) return;
  Form_aktivieren(Dozentenmodus::Zuordnung, Dozentenanzahl);
  Rahmen_zentrieren(this, Frame2, 7000, 5000);
  Frame2->show();
  Frame2->raise();
  Baum_kopieren(TreeView1, TreeView3, bilder_);
  Command8->setFocus();
}

void Dozenten::zuordnung_schliessen(bool uebernehmen) {
  if (!Frame2->isVisible()) return;
  Frame2->hide();
  if (uebernehmen) {
    Daten_geaendert = true;
    Baum_kopieren(TreeView3, TreeView1, bilder_);
  }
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
  Frame4->setGeometry(r.left(), r.top(), std::max(r.width(), noetig.width()), std::max(r.height(), noetig.height()));
  Command12->setEnabled(true);
  Frame4->show();
  Frame4->raise();
}

void Dozenten::buchstabe(int knopf) {
  Filterbedingung = Buchstabenfilter(knopf, Command11[knopf]->text(), Filtermodus);
  bool gefunden = false;
  liste_fuellen(Filtermodus, Dozent_ID, Filterbedingung, gefunden);
  if (Dozentenanzahl < 1) {
    Meldung(QStringLiteral("Zu diesem Kriterium existieren keine Datensätze."), Kritisch);
    Command12->setEnabled(false);
    return;
  }
  Frame4->hide();
}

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
  if (!Bearbeitungsmodus || Combo2->currentIndex() < 0) return;
  if (Meldung(QStringLiteral("Möchten Sie die eingestellte Anrede löschen?"), Frage + JaNein) != AntwortJa) return;
  Combo2->setCurrentIndex(-1);
  geaendert();
}

void Dozenten::iban_berechnen() {
  if (!Bearbeitungsmodus) return;
  if (Meldung(QStringLiteral("Sollen IBAN und BIC aus den Kontodaten berechnet werden? Evtl. bereits eingegebene "
                             "Werte werden überschrieben."),
              Frage + JaNein) != AntwortJa)
    return;
  Bankdaten_bereitstellen();
  QString bic, iban;
  const int ergebnis = IBAN_berechnen(Text4[1]->text(), Text4[2]->text(), bic, iban);
  if (ergebnis == Bank_OK || ergebnis == Bank_IBAN_pruefen) {
    Text4[5]->setText(iban.left(22));
    Text4[4]->setText(bic.left(11));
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

void Dozenten::mail() { Mail_an_Person(Text1[8]->text()); }

void Dozenten::vorlagen() {
  // The list is reloaded on return.
  Aktivierung_uebergehen = false;
  Vorlagen_mit_Empfaengern_zeigen(this, this, 20, {0, 0, Dozent_ID, 0});
}

void Dozenten::kurs_oeffnen() {
  // Opened from the course form, the course form is not opened a second time.
  if (G.Aufrufmodus_Dozenten == 5 || Bearbeitungsmodus) return;
  QTreeWidgetItem* eintrag = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, eintrag, gefunden);
  if (!gefunden) return;
  G.Kurs_ID = zahlwert(Eintrag_Tag(eintrag)).ganzzahl();
  G.Aufrufmodus_Kurs = 10;
  Aktivierung_uebergehen = true;
  Fenster_zeigen(Fensterart::Kursbearbeitung, this, this);
}

bool Dozenten::eventFilter(QObject* o, QEvent* e) {
  const bool hinein = e->type() == QEvent::FocusIn;
  const bool hinaus = e->type() == QEvent::FocusOut;
  if (!hinein && !hinaus) return false;
  const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
  if (o == TreeView2 || o == TreeView3) {
    if (hinein) {
      Command10[0]->setEnabled(o == TreeView2);
      Command10[1]->setEnabled(o == TreeView3);
    }
    return false;
  }
  if (o == Check1) {
    Label5[0]->setVisible(hinein);
    Label5[1]->setVisible(hinein);
    if (hinein) {
      const QRect r = Check1->geometry();
      Label5[0]->move(r.left() - Pixel(200), r.top());
      Label5[1]->move(r.right() + Pixel(300), r.top());
      Label5[0]->raise();
      Label5[1]->raise();
    }
    return false;
  }
  auto* feld = qobject_cast<QLineEdit*>(o);
  if (!feld) return false;
  const bool betrag = std::find(Text2.begin(), Text2.end(), feld) != Text2.end();
  if (hinein) {
    if (betrag && !feld->isReadOnly()) {
      QString t = feld->text();
      feld->setText(Betrag_bereinigen(t));
    }
    QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    return false;
  }
  // A message box or a menu taking the focus is no leaving of the field.
  if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason) return false;
  if (betrag) {
    if (Bearbeitungsmodus) feld->setText(Betrag_formatieren(feld->text(), 2));
  } else if (feld == Text5[0] && !feld->text().isEmpty() && Bearbeitungsmodus) {
    QString kopie = feld->text(), norm;
    if (Datum_pruefen(kopie, norm)) {
      feld->setText(norm);
    } else {
      Meldung(G.Meldung_Datumsfehler, Kritisch);
      QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
    }
  }
  return false;
}

} // namespace velkaro
