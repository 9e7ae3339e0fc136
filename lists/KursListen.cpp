/*
 * Turns a user's course filter into a printed, previewed or exported list. The constructor builds
 * the widgets first and fills them afterwards; a click in the tree sets class or group and,
 * through Klasse_gewaehlt, the main sort. The command buttons lead through Fehler_melden to
 * Ausgeben, which hands Liste_befehlen a set of callbacks. These share one Kurslistenwahl: the
 * check fills it from the widgets, the file name and the list run read it, so the check has to
 * come first.
 */
#include "lists/KursListen.h"

#include "core/Datum.h"
#include "core/Datumsfeld.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "lists/Listenausgabe.h"
#include "lists/Listenfelder.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {

// aufbauen() has to run first: the calls after it use the member pointers, which are null until
// then.
KursListen::KursListen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("KursListen"));
  setWindowTitle(QStringLiteral("Kurslisten"));
  aufbauen();
  Form_initialisieren(this, 9580, 7900);
  Schliessen_entfernen(this);
  Klasse_gewaehlt = Strukturbaum_einrichten(TreeView1, Text1[0], Text1[1]);
  Combo3[0]->setEnabled(true);
  int anzahl = 0;
  bool gefunden = false;
  Dozenten_in_Combo(-1, anzahl, 0, Combo2, Bedingung{}, gefunden);
  for (QLineEdit* t : Text2) t->clear();
  Kurslisten_Felder_fuellen(G.Aufrufmodus_Listen);
}

void KursListen::aufbauen() {
  auto* rahmen = new QGroupBox(this);
  rahmen->setObjectName(QStringLiteral("Frame1"));
  auto* raster = new QGridLayout(rahmen);
  TreeView1 = new QTreeWidget(rahmen);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  raster->addWidget(TreeView1, 0, 0, 16, 1);
  int zeile = 0;
  // Puts a caption, its field and, if given, a second field after "bis" into the current row, then
  // moves on. zeile is shared with ueberschrift, so the order of the calls further down is the
  // order on screen.
  auto beschriftung = [&](const char* text, QWidget* feld, QWidget* bis = nullptr) {
    raster->addWidget(new QLabel(QString::fromUtf8(text), rahmen), zeile, 1);
    raster->addWidget(feld, zeile, 2);
    if (bis) {
      raster->addWidget(new QLabel(QStringLiteral("bis"), rahmen), zeile, 3);
      raster->addWidget(bis, zeile, 4);
    }
    ++zeile;
  };
  // The "bis" boxes take dates and course numbers as wide as the "von" boxes.
  raster->setColumnStretch(2, 1);
  raster->setColumnStretch(4, 1);
  auto ueberschrift = [&](const char* text) {
    raster->addWidget(new QLabel(QString::fromUtf8(text), rahmen), zeile++, 1);
  };
  auto combo = [&](const QString& name) {
    auto* c = new QComboBox(rahmen);
    c->setObjectName(name);
    return c;
  };
  Combo5 = combo(QStringLiteral("Combo5"));
  for (int i = 0; i < 2; ++i) {
    Text1[i] = new QLineEdit(rahmen);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    Text1[i]->setReadOnly(true);
    Combo1[i] = combo(QStringLiteral("Combo1(%1)").arg(i));
    Combo3[i] = combo(QStringLiteral("Combo3(%1)").arg(i));
  }
  for (int i = 0; i < 6; ++i) {
    Text2[i] = new QLineEdit(rahmen);
    Text2[i]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
    if (i < 2) {
      Text2[i]->setMaxLength(15);
      Tastensteuerung_einrichten(Text2[i]);
    } else {
      Datumsfeld_einrichten(Text2[i], u'.');
    }
  }
  Combo2 = combo(QStringLiteral("Combo2"));
  Combo4 = combo(QStringLiteral("Combo4"));
  Jahresfeld_einrichten(Combo1[0]);
  for (QWidget* w : {static_cast<QWidget*>(Combo1[0]), static_cast<QWidget*>(Combo1[1]), static_cast<QWidget*>(Combo2),
                     static_cast<QWidget*>(Combo3[0]), static_cast<QWidget*>(Combo3[1]), static_cast<QWidget*>(Combo4)})
    Tastensteuerung_einrichten(w);
  ueberschrift("Listentyp");
  beschriftung("Listentyp ", Combo5);
  ueberschrift("Kursklasse / Kursart");
  beschriftung("Kursklasse ", Text1[0]);
  beschriftung("Kursgruppe ", Text1[1]);
  ueberschrift("Selektierung");
  beschriftung("Kursnummer ", Text2[0], Text2[1]);
  beschriftung("Veranstaltungsjahr ", Combo1[0]);
  beschriftung("Beginndatum ", Text2[2], Text2[3]);
  beschriftung("Enddatum ", Text2[4], Text2[5]);
  beschriftung("Dozent ", Combo2);
  beschriftung("Veranstaltungsort ", Combo1[1]);
  ueberschrift("Sortierung");
  beschriftung("Hauptkriterium ", Combo3[0]);
  beschriftung("Nebenkriterium ", Combo3[1]);
  ueberschrift("Ausgabegerät");
  beschriftung("Drucker ", Combo4);

  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture3"));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("An&zeigen"), Bild_Anzeigen,
                          QStringLiteral("Picture2"));
  Command4 = Befehlsknopf(this, QStringLiteral("Command4"), QStringLiteral("&Export"), Bild_Speichern,
                          QStringLiteral("Picture4"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  auto* knoepfe = new QHBoxLayout;
  for (QPushButton* k : {Command3, Command2, Command4}) knoepfe->addWidget(k);
  knoepfe->addStretch();
  knoepfe->addWidget(Command1);
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(rahmen);
  aussen->addLayout(knoepfe);

  // The tab order runs down the form, then over the buttons, and ends at the tree. It is chained
  // pair by pair, so a new field needs its place in this array.
  QWidget* reihe[] = {Combo5,   Text1[0], Text1[1], Text2[0], Text2[1],  Combo1[0], Text2[2],
                      Text2[3], Text2[4], Text2[5], Combo2,   Combo1[1], Combo3[0], Combo3[1],
                      Combo4,   Command3, Command2, Command4, Command1,  TreeView1};
  for (size_t i = 1; i < std::size(reihe); ++i) setTabOrder(reihe[i - 1], reihe[i]);

  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { Fehler_melden([this] { Baum_gewaehlt(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Drucken(); }); });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Anzeigen(); }); });
  connect(Command4, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Exportieren(); }); });
  // The base class is named explicitly: the override of reject() is empty, so a plain reject()
  // would leave the dialog open.
  connect(Command1, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// Qt sends the Esc key and the window's close event through this virtual method; with an empty
// body both leave the dialog visible.
void KursListen::reject() {
  // Only "Abbrechen" closes the dialog.
}

void KursListen::Kurslisten_Felder_fuellen(int art) {
  Combo5->clear();
  Combo5->addItem(QStringLiteral("Kurslisten"), Kurslistenart::Kursliste);
  Combo5->addItem(QString::fromUtf8("Liste freier Plätz"), Kurslistenart::Freie_Plaetze);
  // An unknown art makes findData return -1; the box then shows no type, and the check asks for
  // one.
  Combo5->setCurrentIndex(Combo5->findData(art));
  Combo1[0]->clear();
  Combo1[0]->addItem(QString());
  // Offers the current year and the five before it: a Tagesdatum ending in 2024 gives 2019 to
  // 2024.
  const int jahr = G.Tagesdatum.right(4).toInt();
  for (int j = jahr - 5; j <= jahr; ++j) Combo1[0]->addItem(QString::number(j));
  // The first row added to an empty box becomes the current one, so selection and text are reset;
  // the check takes an empty text as no year filter.
  Combo1[0]->setCurrentIndex(-1);
  Combo1[0]->setEditText({});
  Combo1[1]->clear();
  Combo1[1]->addItem(QStringLiteral("ALLE"), 0);
  Combo1[1]->addItem(QStringLiteral("extern"), 1);
  Combo1[1]->addItem(QStringLiteral("intern"), 2);
  Combo1[1]->setCurrentIndex(0);
  // The numbers are the sort codes Kurslisten_SQL_bilden switches on; -1 adds no order. The
  // sequence counts too: the second box takes the first four rows, so codes 20 and 30, which need
  // a joined table, are offered for the main sort alone.
  const std::pair<const char*, int> sortierungen[] = {
      {"keine Sortierung", -1},        {"Beginndatum", 10}, {"Kursnummer", 2}, {"Kursbezeichnung", 1},
      {"Kursklasse / Kursgruppe", 20}, {"Dozent", 30}};
  for (int i = 0; i < 2; ++i) {
    Combo3[i]->clear();
    for (int k = 0; k < (i == 0 ? 6 : 4); ++k)
      Combo3[i]->addItem(QString::fromUtf8(sortierungen[k].first), sortierungen[k].second);
    Combo3[i]->setCurrentIndex(0);
  }
  Druckerwahl_einrichten(Combo4);
}

// Without a found node the text fields and Klasse_gewaehlt keep their values; the sort box is
// brought into line either way.
void KursListen::Baum_gewaehlt() {
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 1);
  if (gefunden) Klasse_gewaehlt = Strukturauswahl_uebernehmen(knoten, Text1[0], Text1[1]);
  Hauptsortierung_festlegen();
}

void KursListen::Hauptsortierung_festlegen() {
  // A class is always listed group by group.
  if (Klasse_gewaehlt) {
    // A disabled box still returns its current data, so the check reads 20 as if the user had
    // chosen it. Once unlocked, the box keeps this row until another is picked.
    Combo3[0]->setCurrentIndex(Combo3[0]->findData(20));
    Combo3[0]->setEnabled(false);
  } else {
    Combo3[0]->setEnabled(true);
  }
}

// Starts from a fresh Kurslistenwahl, so nothing of an earlier command stays in w. The first
// failure ends the checks and leaves w partly filled, so w is complete only after true.
bool KursListen::Kursauswahl_pruefen(Kurslistenwahl& w) {
  w = Kurslistenwahl{};
  auto abweisen = [](const QString& text, QWidget* feld) {
    Meldung(text, Kritisch);
    feld->setFocus();
    return false;
  };
  if (Combo5->currentIndex() < 0)
    return abweisen(QStringLiteral("Bitte definieren Sie den gewünschten Listentyp."), Combo5);
  w.art = Combo5->currentData().toInt();
  w.klasse = Struktur_ID(Text1[0]);
  w.gruppe = Struktur_ID(Text1[1]);
  w.nummer_von = Text2[0]->text();
  w.nummer_bis = Text2[1]->text();
  const QString jahrtext = Combo1[0]->currentText().trimmed();
  if (!jahrtext.isEmpty()) {
    QString jahr;
    if (!Jahr_pruefen(jahrtext, jahr)) return abweisen(G.Meldung_Jahresfehler, Combo1[0]);
    // The year the check returned, not the box's text.
    w.jahr = jahr.toInt();
    Combo1[0]->setEditText(jahr);
  }
  // The pointers follow the order of Text2[2] to Text2[5]: i = 2 reads Text2[4], the "from" end
  // date, into ende_von. An empty field is skipped, and a bound that is not above 0 adds no
  // condition to the query.
  int32_t* daten[] = {&w.beginn_von, &w.beginn_bis, &w.ende_von, &w.ende_bis};
  for (int i = 0; i < 4; ++i) {
    QString text = Text2[i + 2]->text().trimmed();
    if (text.isEmpty()) continue;
    QString normal;
    if (!Datum_pruefen(text, normal)) return abweisen(G.Meldung_Datumsfehler, Text2[i + 2]);
    *daten[i] = Datum_in_Zahl(normal);
  }
  // The sum is above 0 as soon as one date is given. Both filters together are refused because the
  // query builder takes the year branch alone and would drop the dates silently.
  if (w.jahr > 0 && w.beginn_von + w.beginn_bis + w.ende_von + w.ende_bis > 0)
    return abweisen(
        QString::fromUtf8("Eine gleichzeitige Eingrenzung nach Jahres- und Zeitraumzugehörigkeit ist nicht möglich."),
        Combo1[0]);
  // A box without a selection falls back to its first row, "ALLE" for the place, so that
  // currentData() below belongs to a row.
  for (QComboBox* c : {Combo2, Combo1[1]})
    if (c->currentIndex() < 0) c->setCurrentIndex(0);
  w.dozent = Combo2->currentData().toLongLong();
  w.ort = Combo1[1]->currentData().toInt();
  if (Combo3[0]->currentIndex() >= 0) w.sortierung1 = Combo3[0]->currentData().toInt();
  if (Combo3[1]->currentIndex() >= 0) w.sortierung2 = Combo3[1]->currentData().toInt();
  return true;
}

// The callbacks refer to the local wahl, so they must not outlive this call. The SQL is built
// inside lauf, not up here, because wahl is still empty until pruefen has run.
Listenergebnis KursListen::Ausgeben(int ziel) {
  Kurslistenwahl wahl;
  Listenauftrag a;
  a.eltern = this;
  a.pruefen = [&] { return Kursauswahl_pruefen(wahl); };
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie die gewählte Liste auf ") + Druckername() + QStringLiteral(" durcken?");
  };
  a.exportfrage = [] { return QStringLiteral("Möchten Sie die gewählte Liste exportieren?"); };
  a.exportname = [&] { return Kurslisten_Dateiname_bilden(wahl.art); };
  a.lauf = [&](int z, const QString& pfad) {
    const Kurslistenabfrage abfrage = Kurslisten_SQL_bilden(wahl);
    return wahl.art == Kurslistenart::Freie_Plaetze ? Liste_freie_Plaetze(z, abfrage, wahl, pfad)
                                                    : Kursliste_ausgeben(z, abfrage, wahl, pfad);
  };
  return Liste_befehlen(ziel, a);
}

Listenergebnis KursListen::Drucken() { return Ausgeben(Ziel_Drucker); }
Listenergebnis KursListen::Anzeigen() { return Ausgeben(Ziel_Anzeige); }
Listenergebnis KursListen::Exportieren() { return Ausgeben(Ziel_Export); }

} // namespace velkaro
