/*
 * Lets the user choose a class or group in a tree, a surname, a sort field and a printer, and
 * sends the waiting list to printer, preview or export. The three output buttons meet in Ausgeben,
 * which freezes the choices through Parameter_sammeln and hands the run to Liste_befehlen as
 * callbacks. Klasse_gewaehlt is the state shared by tree and form: while it is set, the sort field
 * stays locked on class and group. The options frame works like a small modal form, since the
 * other controls are disabled while it is open.
 */
#include "lists/WarteListe.h"

#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "lists/Listenausgabe.h"
#include "lists/Listenfelder.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {

WarteListe::WarteListe(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("WarteListe"));
  setWindowTitle(QStringLiteral("Warteliste"));
  // The widgets must exist before the calls below, which receive or fill them.
  aufbauen();
  Form_initialisieren(this, 10680, 5140);
  Schliessen_entfernen(this);
  // The tree setup also reports whether a class counts as chosen from the start.
  Klasse_gewaehlt = Strukturbaum_einrichten(TreeView1, Text1[0], Text1[1]);
  // The number behind each text is the sort code that Parameter_sammeln reads back and
  // Warteliste_SQL_bilden switches on, so the texts can change freely but the codes cannot.
  const std::pair<const char*, int> sortierungen[] = {{"keine Sortierung", -1},
                                                      {"Nachname, Vorname", 1},
                                                      {"Ort", 3},
                                                      {"Postleitzahl", 4},
                                                      {"Kursklasse / Kursguppe", 20}};
  for (const auto& [text, code] : sortierungen) Combo3[0]->addItem(QString::fromUtf8(text), code);
  Combo3[0]->setCurrentIndex(0);
  Druckerwahl_einrichten(Combo4);
  Text2->clear();
}

void WarteListe::aufbauen() {
  auto* rahmen = new QGroupBox(this);
  rahmen->setObjectName(QStringLiteral("Frame1"));
  auto* raster = new QGridLayout(rahmen);
  TreeView1 = new QTreeWidget(rahmen);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // The tree spans nine rows of column 0, beside the headings and fields that are stacked in
  // columns 1 to 3.
  raster->addWidget(TreeView1, 0, 0, 9, 1);
  for (int i = 0; i < 2; ++i) {
    Text1[i] = new QLineEdit(rahmen);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    Text1[i]->setReadOnly(true);
    Command4[i] = new QPushButton(QStringLiteral("Optionen"), rahmen);
    Command4[i]->setObjectName(QStringLiteral("Command4(%1)").arg(i));
  }
  Text2 = new QLineEdit(rahmen);
  Text2->setObjectName(QStringLiteral("Text2"));
  Eingabefeld_einrichten(Text2, QString());
  Combo3[0] = new QComboBox(rahmen);
  Combo3[0]->setObjectName(QStringLiteral("Combo3(0)"));
  Combo4 = new QComboBox(rahmen);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  for (QWidget* w : {static_cast<QWidget*>(Combo3[0]), static_cast<QWidget*>(Combo4)}) Tastensteuerung_einrichten(w);
  int zeile = 0;
  // Puts one labelled field in the current row and moves on. It shares the row counter by
  // reference with the headings below, so the order of the calls is the order on screen.
  auto feld = [&](const char* text, QWidget* w, QWidget* daneben = nullptr) {
    raster->addWidget(new QLabel(QString::fromUtf8(text), rahmen), zeile, 1);
    raster->addWidget(w, zeile, 2);
    if (daneben) raster->addWidget(daneben, zeile, 3);
    ++zeile;
  };
  raster->addWidget(new QLabel(QStringLiteral("Selektierung"), rahmen), zeile++, 1);
  feld("Kursklasse ", Text1[0]);
  feld("Kursgruppe ", Text1[1]);
  feld("Nachname ", Text2, Command4[0]);
  raster->addWidget(new QLabel(QStringLiteral("Sortierung"), rahmen), zeile++, 1);
  feld("Hauptsortierung ", Combo3[0], Command4[1]);
  raster->addWidget(new QLabel(QStringLiteral("Ausgabegerät"), rahmen), zeile++, 1);
  feld("Drucker ", Combo4);

  // Besides returning the frame, this call supplies Combo1, Option1 and Command6, which are used
  // below and in Parameter_sammeln.
  Frame2 = Optionsrahmen(this, QStringLiteral("Combo1"), Combo1, Option1, Command6, QStringLiteral("Picture5"));

  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture2"));
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("An&zeigen"), Bild_Anzeigen,
                          QStringLiteral("Picture3"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Export"), Bild_Speichern,
                          QStringLiteral("Picture4"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(rahmen);
  aussen->addWidget(Frame2);
  aussen->addLayout(Knopfleiste({Command2, Command3, Command5, Command1}));

  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { Fehler_melden([this] { Baum_gewaehlt(); }); });
  // Both "Optionen" buttons open the same frame. "Abbrechen" is disabled meanwhile as well, so
  // Command6 is the way back to the form.
  for (QPushButton* k : Command4)
    connect(k, &QPushButton::clicked, this, [this] {
      Form_aktivieren(false);
      Frame2->show();
    });
  connect(Command6, &QPushButton::clicked, this, [this] {
    Form_aktivieren(true);
    Frame2->hide();
  });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Drucken(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Anzeigen(); }); });
  connect(Command5, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Exportieren(); }); });
  // The base class is named explicitly because the override of reject is empty; a plain reject()
  // here would leave the dialog open.
  connect(Command1, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// Qt routes the Escape key and the window's close request through this virtual method, so the
// empty body stops both.
void WarteListe::reject() {
  // Only "Abbrechen" closes the dialog.
}

void WarteListe::Baum_gewaehlt() {
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 1);
  // Without a hit in the tree the fields and Klasse_gewaehlt keep their last state.
  if (gefunden) Klasse_gewaehlt = Strukturauswahl_uebernehmen(knoten, Text1[0], Text1[1]);
  // A class is always listed group by group.
  if (Klasse_gewaehlt) {
    // The entry is looked up by its code 20, not by its position. When the class is given up
    // later, the field is unlocked but stays on this entry until the user changes it.
    Combo3[0]->setCurrentIndex(Combo3[0]->findData(20));
    Combo3[0]->setEnabled(false);
  } else {
    Combo3[0]->setEnabled(true);
  }
}

// The frame with the options is left out of the list so that it stays usable while the rest is
// off.
void WarteListe::Form_aktivieren(bool an) {
  for (QWidget* w :
       {static_cast<QWidget*>(Text2), static_cast<QWidget*>(Combo4), static_cast<QWidget*>(TreeView1),
        static_cast<QWidget*>(Command4[0]), static_cast<QWidget*>(Command4[1]), static_cast<QWidget*>(Command1),
        static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command5)})
    w->setEnabled(an);
  // The sort field needs the extra condition: with a class chosen, closing the options calls this
  // with true, and the field must still stay locked.
  Combo3[0]->setEnabled(an && !Klasse_gewaehlt);
}

Wartelistenwahl WarteListe::Parameter_sammeln() const {
  Wartelistenwahl w;
  // Only the code 2 means descending; a combo box without a current entry yields 0 and so sorts
  // ascending.
  w.absteigend = Combo1->currentData().toInt() == 2;
  w.klasse = Struktur_ID(Text1[0]);
  w.gruppe = Struktur_ID(Text1[1]);
  w.name = Text2->text();
  // Without a current entry the default 0 remains, which adds no ORDER BY.
  if (Combo3[0]->currentIndex() >= 0) w.sortierung = Combo3[0]->currentData().toInt();
  w.volltext = Option1[1]->isChecked();
  return w;
}

Listenergebnis WarteListe::Ausgeben(int ziel) {
  // The choices are copied once, so the statement, the row filter and the head all work from the
  // same values. The run below refers to this local by reference and must be finished when the
  // method returns.
  const Wartelistenwahl wahl = Parameter_sammeln();
  Listenauftrag a;
  a.eltern = this;
  // The printer's name is fetched when the question is asked, not when the job is put together.
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie die gewünschte liste auf ") + Druckername() + QStringLiteral(" ausgeben?");
  };
  a.exportfrage = [] { return QStringLiteral("Möchten Sie die gewählte Liste exportieren?"); };
  a.exportname = [] { return Warteliste_Dateiname_bilden(); };
  // The statement is built only when the run starts. The target comes from Liste_befehlen through
  // z, not from the outer ziel.
  a.lauf = [&](int z, const QString& pfad) { return Warteliste_ausgeben(z, Warteliste_SQL_bilden(wahl), wahl, pfad); };
  return Liste_befehlen(ziel, a);
}

// The error reporting sits in the button connections, so code that calls these three methods
// directly receives exceptions itself.
Listenergebnis WarteListe::Drucken() { return Ausgeben(Ziel_Drucker); }
Listenergebnis WarteListe::Anzeigen() { return Ausgeben(Ziel_Anzeige); }
Listenergebnis WarteListe::Exportieren() { return Ausgeben(Ziel_Export); }

} // namespace velkaro
