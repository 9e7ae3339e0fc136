/*
 * Lets the user choose a list type, sort and selection criteria and a printer, and sends the list
 * to the printer, the display or an export file. The list type leads: its row in the table of list
 * types says which criteria each of the four boxes offers, which entry is preset and whether the
 * box is enabled. The boxes carry the criteria codes as item data, and Eingaben_pruefen turns
 * these into a Listenwahl. Ausgeben hands that check, the questions and the run itself as
 * callbacks to Liste_befehlen. While the options frame is open, the other controls are locked.
 */
#include "lists/DruckListen.h"

#include "core/Codes.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "lists/ListenDrucken.h"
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
#include <QVBoxLayout>

namespace velkaro {

namespace {

// One entry of a criteria box. The code becomes the item data, and in the selection boxes its sign
// counts: the search text is opened only for a code above 0.
struct Kriterium {
  const char* text;
  int code;
};

// The criteria lists by list code and variant.
std::vector<Kriterium> Kriterien(int liste, int variante) {
  // The placeholders stand first in their lists because Eingaben_pruefen reads position 0 as no
  // choice. Their -1 therefore never gets into the Listenwahl.
  static const Kriterium kein_sort{"kein Sortierkriterium", -1};
  static const Kriterium kein_sel{"kein Selektierkriterium", -1};
  switch (liste) {
  case 1:
    if (variante == 1)
      return {kein_sort, {"Nachname, Vorname", 1}, {"Ort", 3}, {"Postleitzahl", 4}, {"Geburtsdatum", 10}};
    if (variante == 2)
      return {kein_sort, {"Nachname, Vorname", 1}, {"Ort", 3}, {"Postleitzahl", 4}, {"Einstellungsdatum", 11}};
    return {};
  case 3:
    if (variante == 1) return {kein_sort, {"Kursklasse", 20}};
    if (variante == 2) return {kein_sort, {"Bezeichnung", 5}, {"Kürzel", 6}};
    return {};
  case 4:
    if (variante == 1) return {{"Kursbeginn", 33}};
    if (variante == 2) return {{"Teilnehmer-ID", 31}};
    return {};
  case 100: {
    std::vector<Kriterium> k{kein_sel, {"Nachname", 1}, {"Vorname", 2}, {"Ort", 3}, {"Postleitzahl", 4}};
    if (variante == 2) k.push_back({"Ausbildung / Beruf", 9});
    // In the second selection, code 7 swaps the search text for the box of payment types, see
    // Selektion_gewaehlt.
    if (variante == 3) k.push_back({"Zahlungsweise", 7});
    return k;
  }
  // The negative code marks a criterion that needs no search text. Chosen as the first selection,
  // -12 leaves the text field locked and is stored as 12.
  case 105: return {kein_sel, {"Kursbeginndatum bis heute", -12}};
  case 110: return {kein_sel};
  }
  // An unknown list code gives no entries. The box then stays at position -1, which counts as no
  // choice.
  return {};
}

// The order must match the kriterien array of a Listenartzeile: 0 and 1 are the sort boxes, 2 and
// 3 the selections. Filling, enabling and the check for the search texts all go by these
// positions.
std::array<QComboBox*, 4> Kriterienboxen(const DruckListen& d) {
  return {d.Combo1[1], d.Combo1[2], d.Combo2[0], d.Combo2[1]};
}

// Touches only the enabled state, never the entries. So it can also run when the options are
// closed, without losing the criteria chosen before.
void Kriterien_freigeben(const DruckListen& d, const Listenartzeile& k) {
  const auto boxen = Kriterienboxen(d);
  for (size_t i = 0; i < boxen.size(); ++i) boxen[i]->setEnabled(k.kriterien[i].an);
}

} // namespace

// aufbauen has to come first, since the later steps work on the widgets it creates.
// G.Aufrufmodus_Listen gives the list type that is preselected.
DruckListen::DruckListen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("DruckListen"));
  setWindowTitle(QStringLiteral("Stammdatenlisten"));
  aufbauen();
  Form_initialisieren(this, 7320, 6620);
  Schliessen_entfernen(this);
  Auswahlfelder_fuellen(G.Aufrufmodus_Listen);
  for (QLineEdit* t : Text1) t->clear();
}

// The signals are connected here, before the boxes are filled, so the first filling already runs
// through Selektion_gewaehlt.
void DruckListen::aufbauen() {
  auto* rahmen = new QGroupBox(this);
  rahmen->setObjectName(QStringLiteral("Frame1"));
  auto* raster = new QGridLayout(rahmen);
  auto beschriftung = [&](const char* text, int zeile) {
    raster->addWidget(new QLabel(QString::fromUtf8(text), rahmen), zeile, 0);
  };
  for (int i = 0; i < 3; ++i) {
    Combo1[i] = new QComboBox(rahmen);
    Combo1[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
  }
  for (int i = 0; i < 2; ++i) {
    Combo2[i] = new QComboBox(rahmen);
    Combo2[i]->setObjectName(QStringLiteral("Combo2(%1)").arg(i));
    Text1[i] = new QLineEdit(rahmen);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    Command4[i] = new QPushButton(QStringLiteral("Optionen"), rahmen);
    Command4[i]->setObjectName(QStringLiteral("Command4(%1)").arg(i));
  }
  Combo3 = new QComboBox(rahmen);
  Combo3->setObjectName(QStringLiteral("Combo3"));
  Combo5 = new QComboBox(rahmen);
  Combo5->setObjectName(QStringLiteral("Combo5"));
  Combo5->hide();
  beschriftung("Listentyp ", 0);
  raster->addWidget(Combo1[0], 0, 1, 1, 2);
  raster->addWidget(new QLabel(QStringLiteral("Sortierung"), rahmen), 1, 0);
  beschriftung("Hauptkriterium ", 2);
  raster->addWidget(Combo1[1], 2, 1);
  raster->addWidget(Command4[1], 2, 2);
  beschriftung("Nebenkriterium ", 3);
  raster->addWidget(Combo1[2], 3, 1);
  raster->addWidget(new QLabel(QStringLiteral("Selektierung"), rahmen), 4, 0);
  beschriftung("1. Selektierung ", 5);
  raster->addWidget(Combo2[0], 5, 1);
  raster->addWidget(Command4[0], 5, 2);
  raster->addWidget(Text1[0], 6, 1);
  beschriftung("2. Selektierung ", 7);
  raster->addWidget(Combo2[1], 7, 1);
  // The payment type lies over the second search text.
  raster->addWidget(Text1[1], 8, 1);
  raster->addWidget(Combo5, 8, 1);
  raster->addWidget(new QLabel(QStringLiteral("Ausgabegerät"), rahmen), 9, 0);
  beschriftung("Drucker ", 10);
  raster->addWidget(Combo3, 10, 1, 1, 2);

  Frame2 = Optionsrahmen(this, QStringLiteral("Combo4"), Combo4, Option1, Command6, QStringLiteral("Picture3"));

  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture2"));
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("An&zeigen"), Bild_Anzeigen,
                          QStringLiteral("Picture4"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Export"), Bild_Speichern,
                          QStringLiteral("Picture5"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));

  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(rahmen);
  aussen->addWidget(Frame2);
  aussen->addLayout(Knopfleiste({Command2, Command3, Command5, Command1}));

  // The casts give the braced list a single element type; without them the loop over combo boxes
  // and line edits would not compile.
  for (QWidget* w :
       {static_cast<QWidget*>(Combo1[0]), static_cast<QWidget*>(Combo1[1]), static_cast<QWidget*>(Combo1[2]),
        static_cast<QWidget*>(Combo2[0]), static_cast<QWidget*>(Text1[0]), static_cast<QWidget*>(Combo2[1]),
        static_cast<QWidget*>(Text1[1]), static_cast<QWidget*>(Combo5), static_cast<QWidget*>(Combo3)})
    Tastensteuerung_einrichten(w);

  // activated comes only from a choice by the user, not from setCurrentIndex.
  // Auswahlfelder_fuellen therefore calls Kriterien_einstellen itself.
  connect(Combo1[0], &QComboBox::activated, this,
          [this] { Fehler_melden([this] { Kriterien_einstellen(Listenart()); }); });
  // currentIndexChanged also comes when the program refills a box, so the search text follows a
  // change of list type as well.
  for (int i = 0; i < 2; ++i)
    connect(Combo2[i], &QComboBox::currentIndexChanged, this,
            [this, i] { Fehler_melden([this, i] { Selektion_gewaehlt(i); }); });
  // Both option buttons open the same frame. The rest of the dialog is locked until Command6
  // closes it, so no output can be started in between.
  for (QPushButton* k : Command4)
    connect(k, &QPushButton::clicked, this, [this] {
      Bedienelemente_freigeben(false);
      Frame2->show();
    });
  connect(Command6, &QPushButton::clicked, this, [this] {
    Bedienelemente_freigeben(true);
    Frame2->hide();
  });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Drucken(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Anzeigen(); }); });
  connect(Command5, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Exportieren(); }); });
  // Calls the base class by name, because the dialog's own reject does nothing and would leave it
  // open.
  connect(Command1, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// Qt sends the Escape key and the closing of the window through here, so both have no effect.
void DruckListen::reject() {
  // Only "Abbrechen" closes the dialog.
}

// 0 stands for no list type; Eingaben_pruefen refuses the output in that case.
int DruckListen::Listenart() const { return Combo1[0]->currentIndex() >= 0 ? Combo1[0]->currentData().toInt() : 0; }

// The type's code is kept as item data, so the order of the titles does not matter. For an unknown
// code findData gives -1: nothing is selected, and Kriterien_einstellen returns without filling
// the criteria.
void DruckListen::Auswahlfelder_fuellen(int listenart) {
  Combo1[0]->clear();
  for (const Listenartzeile& a : Listenarten()) Combo1[0]->addItem(QString::fromUtf8(a.titel), a.art);
  Combo1[0]->setCurrentIndex(Combo1[0]->findData(listenart));
  Kriterien_einstellen(listenart);
  Druckerwahl_einrichten(Combo3);
  Zahlungsart_in_Combo(Combo5, 1);
}

void DruckListen::Kriterienliste_fuellen(QComboBox* box, int liste, int variante, int position) {
  box->clear();
  for (const Kriterium& k : Kriterien(liste, variante)) box->addItem(QString::fromUtf8(k.text), k.code);
  // The position is set even when it is -1, because Qt selects the first entry by itself when an
  // empty box is filled. A position beyond the end also gives no selection, such as 1 in a list
  // with a single entry.
  box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
}

// Refills all four boxes, which drops the criteria chosen so far. A type without a row leaves
// everything as it is.
void DruckListen::Kriterien_einstellen(int listenart) {
  const Listenartzeile* k = Listenart_zeile(listenart);
  if (!k) return;
  const auto boxen = Kriterienboxen(*this);
  for (size_t i = 0; i < boxen.size(); ++i) {
    const Kriterienbox& e = k->kriterien[i];
    Kriterienliste_fuellen(boxen[i], e.liste, e.variante, e.position);
  }
  Kriterien_freigeben(*this, *k);
  // Called directly because no signal comes when the position does not change, for example when an
  // empty box is filled with an empty list and stays at -1.
  Selektion_gewaehlt(0);
  Selektion_gewaehlt(1);
}

// Decides what stands below a selection box. No choice or a negative code shows a locked search
// text, a positive code opens it and moves the focus there. The text itself is not cleared, so an
// old entry can still stand in a locked field.
void DruckListen::Selektion_gewaehlt(int zeile) {
  QComboBox* box = Combo2[zeile];
  const int position = box->currentIndex();
  const int code = position >= 0 ? box->currentData().toInt() : 0;
  if (position <= 0) {
    Text1[zeile]->show();
    Text1[zeile]->setEnabled(false);
    if (zeile == 1) Combo5->hide();
    return;
  }
  // Only the second row has the payment types in the same grid cell, so exactly one of the two
  // fields may be visible there.
  if (zeile == 1 && code == 7) {
    Text1[1]->hide();
    Combo5->show();
    Combo5->setFocus();
    return;
  }
  if (zeile == 1) Combo5->hide();
  Text1[zeile]->show();
  Text1[zeile]->setEnabled(code > 0);
  if (code > 0) Text1[zeile]->setFocus();
}

// Locking takes in every list and criteria box, but unlocking must not open them all: which
// criteria boxes come back is read again from the row of the list type. Without a list type they
// stay locked.
void DruckListen::Bedienelemente_freigeben(bool an) {
  QPushButton* knoepfe[] = {Command1, Command2, Command3, Command5};
  if (an) {
    Combo1[0]->setEnabled(true);
    for (QPushButton* k : knoepfe) k->setEnabled(true);
    if (const Listenartzeile* k = Listenart_zeile(Listenart())) {
      Kriterien_freigeben(*this, *k);
      // Back from the options, the search texts are open where both selections are.
      const bool texte = k->kriterien[2].an && k->kriterien[3].an;
      for (QLineEdit* t : Text1) t->setEnabled(texte);
    }
  } else {
    for (QComboBox* c : Combo1) c->setEnabled(false);
    for (QComboBox* c : Combo2) c->setEnabled(false);
    for (QLineEdit* t : Text1) t->setEnabled(false);
    for (QPushButton* k : knoepfe) k->setEnabled(false);
  }
  Combo3->setEnabled(an);
  for (QPushButton* k : Command4) k->setEnabled(an);
}

// Reads the dialog into w and returns false if something is missing, with the focus on the field
// to be filled. w is reset first, so nothing from an earlier attempt remains. A missing list type
// gives no message here, only the result false at the end.
bool DruckListen::Eingaben_pruefen(Listenwahl& w) {
  w = Listenwahl{};
  w.absteigend = Combo4->currentData().toInt() == 2;
  w.art = Listenart();
  bool ok = w.art != 0;
  // Positions -1 and 0, nothing selected and the first entry, both give 0, and 0 means not chosen
  // in the conditions below.
  auto code = [](QComboBox* box) { return box->currentIndex() >= 1 ? box->currentData().toInt() : 0; };
  w.sortierung1 = code(Combo1[1]);
  w.sortierung2 = code(Combo1[2]);
  if (const int c = code(Combo2[0])) {
    if (c > 0 && Text1[0]->text().trimmed().isEmpty()) {
      Meldung(QStringLiteral("Bitte erfassen Sie den Suchtext."), Kritisch);
      Text1[0]->setFocus();
      return false;
    }
    // The sign has done its work in the check above, so only the number is passed on: -12 becomes
    // 12, and 3 stays 3.
    w.selektion1 = std::abs(c);
    w.suchtext1 = Text1[0]->text().trimmed();
  }
  if (const int c = code(Combo2[1])) {
    w.selektion2 = c;
    if (c == 7) {
      if (Combo5->currentIndex() < 0) {
        Meldung(QStringLiteral("Bitte definieren Sie die Zahlungsweise."), Kritisch);
        Combo5->setFocus();
        return false;
      }
      // The payment type travels as text in the same field as a typed search text, so item data 2
      // becomes "2".
      w.suchtext2 = QString::number(Combo5->currentData().toInt());
    } else {
      if (Text1[1]->text().trimmed().isEmpty()) {
        Meldung(QStringLiteral("Bitte erfassen Sie den Suchtext."), Kritisch);
        Text1[1]->setFocus();
        return false;
      }
      w.suchtext2 = Text1[1]->text().trimmed();
    }
  }
  w.volltext = Option1[1]->isChecked();
  return ok;
}

// The callbacks refer to wahl and the other local variables, so they may only be called before
// this method returns. pruefen has to run first, because it fills the wahl from which exportname
// and lauf take the list type and the SQL.
Listenergebnis DruckListen::Ausgeben(int ziel) {
  Listenwahl wahl;
  Listenauftrag a;
  a.eltern = this;
  a.pruefen = [&] { return Eingaben_pruefen(wahl); };
  a.druckfrage = [] {
    return QStringLiteral("Möchten Sie die gewählte Liste auf ") + Druckername() + QStringLiteral(" durcken?");
  };
  a.exportfrage = [] { return QStringLiteral("Möchten Sie die gewählte Liste exportieren?"); };
  a.exportname = [&] { return Exportdateiname(wahl.art); };
  a.lauf = [&](int z, const QString& pfad) { return Listenart_waehlen(z, wahl, Listen_SQL_bilden(wahl), pfad); };
  return Liste_befehlen(ziel, a);
}

// The three commands differ only in their target; check, questions and run are shared. The buttons
// ignore the result, which is there for direct callers.
Listenergebnis DruckListen::Drucken() { return Ausgeben(Ziel_Drucker); }
Listenergebnis DruckListen::Anzeigen() { return Ausgeben(Ziel_Anzeige); }
Listenergebnis DruckListen::Exportieren() { return Ausgeben(Ziel_Export); }

} // namespace velkaro
