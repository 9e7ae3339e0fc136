/*
 * Turns a list type and a period chosen by the user into a finance report on the printer, in the
 * preview or in an export file. The constructor builds the widgets, presets them from the globals
 * and enables the inputs of the chosen period row. The three output buttons share one path:
 * Ausgeben checks the inputs, derives the first and last day as numbers and hands them with the
 * selection to the report. A `status` of 0 runs through this path, and the step that sets it to 1
 * ends the work. The checks must come first, because they fill in the list type and complete the
 * years and dates read afterwards.
 */
#include "billing/FinanzListen.h"

#include "core/Fehlerfalle.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zahlwert.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velkaro {
namespace {

// Puts year, month and day into the decimal places of one number: 7 March 2024 is 20240000 + 300 +
// 7 = 20240307. Such numbers sort like the days they stand for. The arguments come as month, year,
// day; all are integers, so a swapped call would still compile.
int32_t Tagesnummer(int monat, int jahr, int tag) { return int32_t(jahr) * 10000 + monat * 100 + tag; }

// February alone needs the year: 29 days in 2024, 28 in 2023. A month outside 1 to 12 is not
// refused but gets 31 days.
int Monatstage(int monat, int jahr) {
  switch (monat) {
  case 4:
  case 6:
  case 9:
  case 11: return 30;
  case 2: return Schaltjahr(jahr) ? 29 : 28;
  default: return 31;
  }
}

// Reads the text and not the list index, since the boxes are editable and a typed year need not be
// in the list. Jahr_uebernehmen must have completed the text before.
int Jahreswert(const QComboBox* box) { return int(zahlwert(box->currentText()).ganzzahl()); }

// A disabled field, such as one in a period row not chosen, leaves the focus where it is.
void fokus(QWidget* feld) {
  if (feld->isEnabled()) feld->setFocus();
}

// Handlers show the typed errors of core and keep the input.
} // namespace

int32_t Monatsanfang(int monat, int jahr, QString& text) {
  const int32_t zahl = Tagesnummer(monat, jahr, 1);
  text = Zahl_in_Datum(zahl);
  return zahl;
}

// The last day depends on the month, so February 2024 ends at 20240229 and April at 20240430.
int32_t Monatsende(int monat, int jahr, QString& text) {
  const int32_t zahl = Tagesnummer(monat, jahr, Monatstage(monat, jahr));
  text = Zahl_in_Datum(zahl);
  return zahl;
}

// List type 2 with the first quarter of 2024 gives UmsatzNachweis_20240101_20240331.dat. The
// period must already stand in [2] and [3], so Finanzliste_SQL_bilden has to run before.
QString Exportdateiname(const Finanzlistenparameter& p) {
  QString name;
  if (p[1] == Listentyp::Sollstellungsnachweis) name = QStringLiteral("SollNachweis_");
  else if (p[1] == Listentyp::Umsatznachweis) name = QStringLiteral("UmsatzNachweis_");
  else return {};
  return name + QString::number(p[2]) + u'_' + QString::number(p[3]) + QStringLiteral(".dat");
}

// `status` is passed on by reference, so a failure inside a report reaches the button handler,
// which then leaves out its closing message. The overview gets neither selection nor file name.
void Finanzlistenart_waehlen(int ziel, const Finanzlistenparameter& p, const QString& auswahl, int& status,
                             const QString& dateiname) {
  switch (p[1]) {
  case Listentyp::Sollstellungsnachweis: Sollstellungsnachweis_ausgeben(ziel, p, auswahl, status, dateiname); break;
  case Listentyp::Umsatznachweis: Umsatznachweis_ausgeben(ziel, p, auswahl, status, dateiname); break;
  case Listentyp::Finanzuebersicht: Finanzuebersicht_ausgeben(ziel, p, status); break;
  default: break;
  }
}

FinanzListen::FinanzListen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("FinanzListen"));
  setWindowTitle(QStringLiteral("Finanzlisten"));
  aufbauen();
  Form_initialisieren(this, 6720, 4520);
  Schliessen_entfernen(this);
  laden();
}

void FinanzListen::aufbauen() {
  auto benennen = [](QWidget* w, const QString& name) {
    w->setObjectName(name);
    return w;
  };
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* raster = new QGridLayout(Frame1);

  Label1 = new QLabel(QStringLiteral("Listentyp "), Frame1);
  benennen(Label1, QStringLiteral("Label1"));
  Combo4 = new QComboBox(Frame1);
  benennen(Combo4, QStringLiteral("Combo4"));
  raster->addWidget(Label1, 0, 0);
  raster->addWidget(Combo4, 0, 1, 1, 3);

  Line1 = new QFrame(Frame1);
  benennen(Line1, QStringLiteral("Line1"));
  Line1->setFrameShape(QFrame::HLine);
  Label2 = new QLabel(QStringLiteral("Listenzeitraum"), Frame1);
  benennen(Label2, QStringLiteral("Label2"));
  raster->addWidget(Label2, 1, 0);
  raster->addWidget(Line1, 1, 1, 1, 3);

  const char* const optionen[] = {"Monat", "Quartal", "Kalenderjahr", "Zeitraum"};
  // The buttons share Frame1 as parent, so Qt keeps them exclusive without a button group.
  for (int i = 0; i < 4; ++i) {
    Option1[i] = new QRadioButton(QString::fromUtf8(optionen[i]), Frame1);
    benennen(Option1[i], QStringLiteral("Option1(%1)").arg(i));
    raster->addWidget(Option1[i], 2 + i, 0);
    // toggled also fires for the button that goes off; the test lets one change of the period run
    // Option_gewaehlt once.
    connect(Option1[i], &QRadioButton::toggled, this, [this](bool an) {
      if (an) Option_gewaehlt();
    });
  }
  Combo1 = new QComboBox(Frame1);
  benennen(Combo1, QStringLiteral("Combo1"));
  Combo3 = new QComboBox(Frame1);
  benennen(Combo3, QStringLiteral("Combo3"));
  for (int i = 0; i < 3; ++i) {
    Combo2[i] = new QComboBox(Frame1);
    benennen(Combo2[i], QStringLiteral("Combo2(%1)").arg(i));
    Combo2[i]->setEditable(true);
    // Enter moves on; a typed year is never added to the list.
    Combo2[i]->setInsertPolicy(QComboBox::NoInsert);
    // Room for a year beside the arrow.
    Combo2[i]->setMinimumContentsLength(6);
    Combo2[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo2[i]->installEventFilter(this);
  }
  // Rows 2 to 5 match the radio buttons placed at 2 + i, so the inputs stand beside their kind of
  // period.
  raster->addWidget(Combo1, 2, 1);
  raster->addWidget(Combo2[0], 2, 2);
  raster->addWidget(Combo3, 3, 1);
  raster->addWidget(Combo2[1], 3, 2);
  raster->addWidget(Combo2[2], 4, 2);
  for (int i = 0; i < 2; ++i) {
    Text1[i] = new QLineEdit(Frame1);
    benennen(Text1[i], QStringLiteral("Text1(%1)").arg(i));
    Text1[i]->setMaxLength(10);
    // Digits and "." (a typed "," becomes "."), Enter moves on.
    Eingabefeld_einrichten(Text1[i], QStringLiteral("11"));
    Text1[i]->installEventFilter(this);
  }
  Label3 = new QLabel(QStringLiteral("bis"), Frame1);
  benennen(Label3, QStringLiteral("Label3"));
  raster->addWidget(Text1[0], 5, 1);
  raster->addWidget(Label3, 5, 2, Qt::AlignCenter);
  raster->addWidget(Text1[1], 5, 3);
  for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo3)}) Tastensteuerung_einrichten(w);
  // A year box takes digits only, typed and pasted alike.
  for (QComboBox* c : Combo2) Eingabefeld_einrichten(c, QStringLiteral("10"));

  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture2"));
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("An&zeigen"), Bild_Anzeigen,
                          QStringLiteral("Picture3"));
  Command4 = Befehlsknopf(this, QStringLiteral("Command4"), QStringLiteral("&Export"), Bild_Speichern,
                          QStringLiteral("Picture4"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Drucken(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Anzeigen(); }); });
  connect(Command4, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Exportieren(); }); });
  connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
  // The first entry added in laden() already changes the index and fires this slot, so Command4
  // must exist before the box is filled.
  connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Exportknopf_setzen(); }); });

  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(Frame1);
  aussen->addLayout(Knopfleiste({Command2, Command3, Command4, Command1}));

  // Each setTabOrder call puts the second widget right behind the first, so the pairs have to be
  // linked from front to back.
  QWidget* reihenfolge[] = {Combo4,   Combo1,   Combo2[0], Combo3,     Combo2[1],  Combo2[2],  Text1[0],   Text1[1],
                            Command3, Command2, Command1,  Option1[0], Option1[1], Option1[2], Option1[3], Command4};
  for (size_t i = 1; i < std::size(reihenfolge); ++i) setTabOrder(reihenfolge[i - 1], reihenfolge[i]);
}

void FinanzListen::laden() {
  Combo4->addItem(QStringLiteral("Sollstellungsnachweis"), int(Listentyp::Sollstellungsnachweis));
  Combo4->addItem(QStringLiteral("Umsatznachweis"), int(Listentyp::Umsatznachweis));
  Combo4->addItem(QStringLiteral("Finanzübersicht"), int(Listentyp::Finanzuebersicht));
  // The entries stand in the order of the types 1 to 3, so the index is the type less one: mode 2
  // preselects index 1. Any other mode leaves the box without a choice, and an output is refused
  // until the user makes one.
  Combo4->setCurrentIndex(G.Aufrufmodus_Listen >= Listentyp::Sollstellungsnachweis &&
                                  G.Aufrufmodus_Listen <= Listentyp::Finanzuebersicht
                              ? G.Aufrufmodus_Listen - 1
                              : -1);

  // Tagesdatum is cut by position as TT.MM.JJJJ: 15.08.2024 gives month 08 and year 2024.
  const int monat = int(zahlwert(G.Tagesdatum.mid(3, 2)).ganzzahl());
  const int jahr = int(zahlwert(G.Tagesdatum.right(4)).ganzzahl());
  Monate_in_Combo(Combo1, monat - 1);
  for (QComboBox* box : Combo2) Jahre_in_Combo(box, jahr);
  const char* const quartale[] = {"I. Quartal", "II. Quratal", "III. Quartal", "IV. Quartal"};
  // The quarter number is stored as item data, from which Finanzliste_SQL_bilden computes the
  // months.
  for (int q = 1; q <= 4; ++q) Combo3->addItem(QString::fromUtf8(quartale[q - 1]), q);
  // Integer division groups three months: month 4 gives 6 / 3 - 1 = 1, month 12 gives 14 / 3 - 1 =
  // 3. A month outside 1 to 12 selects no quarter.
  Combo3->setCurrentIndex(monat >= 1 && monat <= 12 ? (monat + 2) / 3 - 1 : -1);
  for (QLineEdit* t : Text1) t->clear();
  Option1[0]->setChecked(true);
  // setChecked fires toggled just when the state changes; this call sets the inputs whatever the
  // button showed before.
  Option_gewaehlt();
}

// Button i stands for kind i + 1, so the order of the captions in aufbauen() must match the enum.
// The method and the enum's namespace share their name; before `::` C++ ignores functions, so
// `Zeitraumart::Keine` still finds the enum.
int FinanzListen::Zeitraumart() const {
  for (int i = 0; i < 4; ++i)
    if (Option1[i]->isChecked()) return i + 1;
  return Zeitraumart::Keine;
}

// 0 is no list type; Eingaben_pruefen relies on it to refuse an output without a choice.
int FinanzListen::Listentyp_gewaehlt() const { return Combo4->currentIndex() < 0 ? 0 : Combo4->currentData().toInt(); }

void FinanzListen::Option_gewaehlt() {
  const int art = Zeitraumart();
  Combo1->setEnabled(art == Zeitraumart::Monat);
  Combo2[0]->setEnabled(art == Zeitraumart::Monat);
  Combo3->setEnabled(art == Zeitraumart::Quartal);
  Combo2[1]->setEnabled(art == Zeitraumart::Quartal);
  Combo2[2]->setEnabled(art == Zeitraumart::Kalenderjahr);
  Text1[0]->setEnabled(art == Zeitraumart::Zeitraum);
  Text1[1]->setEnabled(art == Zeitraumart::Zeitraum);
  Exportknopf_setzen();
}

// The finance overview is never exported.
void FinanzListen::Exportknopf_setzen() {
  // Exportieren tests the state of this button, so the condition here also decides whether an
  // export can start.
  const int typ = Listentyp_gewaehlt();
  Command4->setEnabled(typ == Listentyp::Sollstellungsnachweis || typ == Listentyp::Umsatznachweis);
}

void FinanzListen::showEvent(QShowEvent* ereignis) {
  QDialog::showEvent(ereignis);
  aktivieren();
}

// The focus goes to the first input of the chosen period row.
void FinanzListen::aktivieren() {
  switch (Zeitraumart()) {
  case Zeitraumart::Monat: fokus(Combo1); break;
  case Zeitraumart::Quartal: fokus(Combo3); break;
  case Zeitraumart::Kalenderjahr: fokus(Combo2[2]); break;
  case Zeitraumart::Zeitraum: fokus(Text1[0]); break;
  default: break;
  }
}

// Installed on the year boxes and the two date fields. The event is handed on afterwards, so the
// fields still do their own focus handling.
bool FinanzListen::eventFilter(QObject* objekt, QEvent* ereignis) {
  auto* feld = qobject_cast<QWidget*>(objekt);
  if (!feld) return QDialog::eventFilter(objekt, ereignis);
  switch (ereignis->type()) {
  case QEvent::FocusIn:
    // The selection waits for the next pass of the event loop, because the mouse press that brings
    // the focus would otherwise clear it again. The year boxes are no QLineEdit and are left out.
    if (auto* t = qobject_cast<QLineEdit*>(feld)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
    break;
  case QEvent::FocusOut: {
    const Qt::FocusReason grund = static_cast<QFocusEvent*>(ereignis)->reason();
    // A message box or a popup taking the focus is no leaving of the field.
    if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason || im_verlassen_) break;
    // The check can open a message box and move the focus, which raises further FocusOut events;
    // the flag keeps them from starting a second check inside the first.
    im_verlassen_ = true;
    Fehler_melden([&] { Feld_verlassen(feld); });
    im_verlassen_ = false;
    break;
  }
  default: break;
  }
  return QDialog::eventFilter(objekt, ereignis);
}

// Leaving a year box or a date field with a text checks it and completes it.
void FinanzListen::Feld_verlassen(QWidget* feld) {
  // A field that loses the focus because another period row was chosen is no longer used.
  if (!feld->isEnabled()) return;
  if (auto* box = qobject_cast<QComboBox*>(feld)) {
    // An empty field may be left without a message, so the user can move on and fill it in later.
    if (box->currentText().isEmpty()) return;
    if (!Jahr_uebernehmen(box)) {
      Meldung(G.Meldung_Jahresfehler, Kritisch);
      box->setFocus();
    }
    return;
  }
  if (auto* t = qobject_cast<QLineEdit*>(feld)) {
    if (t->text().isEmpty()) return;
    QString text = t->text(), datum;
    if (Datum_pruefen(text, datum)) {
      t->setText(datum);
    } else {
      Meldung(G.Meldung_Datumsfehler, Kritisch);
      t->setFocus();
    }
  }
}

// Writes to the box after a passed check alone, so a refused text stays as typed and can be
// corrected.
bool FinanzListen::Jahr_uebernehmen(QComboBox* box) {
  QString jahr;
  if (!Jahr_pruefen(box->currentText(), jahr)) return false;
  box->setCurrentText(jahr);
  return true;
}

// Ends at the first refused input, so one message appears at a time. [2] and [3] stay 0 here and
// are filled by Finanzliste_SQL_bilden from the texts completed here.
int FinanzListen::Eingaben_pruefen(Finanzlistenparameter& p, int& status) {
  p = {};
  status = 0;
  // Reports and marks the refusal but does not leave the method; the code behind a call must break
  // or return itself.
  auto abweisen = [&](const QString& text, QWidget* feld) {
    Meldung(text, Kritisch);
    fokus(feld);
    status = 1;
  };
  auto jahr = [&](QComboBox* box) {
    if (!Jahr_uebernehmen(box)) abweisen(G.Meldung_Jahresfehler, box);
  };
  const int typ = Listentyp_gewaehlt();
  if (typ == 0) {
    abweisen(QStringLiteral("Bitte definieren Sie den Listentyp."), Combo4);
    return Zeitraumart::Keine;
  }
  p[1] = typ;
  const int art = Zeitraumart();
  switch (art) {
  case Zeitraumart::Monat:
    if (Combo1->currentIndex() < 0) abweisen(QStringLiteral("Bitte definieren Sie dem Auswertemonat."), Combo1);
    else jahr(Combo2[0]);
    break;
  case Zeitraumart::Quartal:
    if (Combo3->currentIndex() < 0) abweisen(QStringLiteral("Bitte definieren Sie das Quartal."), Combo3);
    else jahr(Combo2[1]);
    break;
  case Zeitraumart::Kalenderjahr: jahr(Combo2[2]); break;
  case Zeitraumart::Zeitraum: {
    QString beginn = Text1[0]->text(), ende = Text1[1]->text(), norm;
    if (!Datum_pruefen(beginn, norm)) {
      abweisen(G.Meldung_Datumsfehler, Text1[0]);
      break;
    }
    Text1[0]->setText(norm);
    if (!Datum_pruefen(ende, norm)) {
      abweisen(G.Meldung_Datumsfehler, Text1[1]);
      break;
    }
    Text1[1]->setText(norm);
    // Compared as numbers, 31.12.2023 (20231231) lies before 01.01.2024 (20240101), which a
    // comparison of the texts would turn round. Equal days pass and give a period of one day.
    if (Datum_in_Zahl(Text1[0]->text()) > Datum_in_Zahl(Text1[1]->text()))
      abweisen(QStringLiteral("Das Beginndatum liegt nach dem Endedatum. Bitte korrigieren Sie den Zeitraum."),
               Text1[0]);
    break;
  }
  default: abweisen(QStringLiteral("Bitte definieren Sie den Auswertezeitraum."), Option1[0]); break;
  }
  return art;
}

QString FinanzListen::Finanzliste_SQL_bilden(Finanzlistenparameter& p) {
  // The helpers also deliver the day as text; here the numbers count and the text is dropped.
  QString text;
  switch (Zeitraumart()) {
  case Zeitraumart::Monat: {
    const int monat = Combo1->currentData().toInt();
    p[2] = Monatsanfang(monat, Jahreswert(Combo2[0]), text);
    p[3] = Monatsende(monat, Jahreswert(Combo2[0]), text);
    break;
  }
  case Zeitraumart::Quartal: {
    const int q = Combo3->currentData().toInt();
    // Quarter q runs from month 3q - 2 to month 3q: q = 2 in 2024 gives 20240401 to 20240630.
    p[2] = Monatsanfang(3 * q - 2, Jahreswert(Combo2[1]), text);
    p[3] = Monatsende(3 * q, Jahreswert(Combo2[1]), text);
    break;
  }
  case Zeitraumart::Kalenderjahr:
    p[2] = Monatsanfang(1, Jahreswert(Combo2[2]), text);
    p[3] = Monatsende(12, Jahreswert(Combo2[2]), text);
    break;
  case Zeitraumart::Zeitraum:
    p[2] = Datum_in_Zahl(Text1[0]->text());
    p[3] = Datum_in_Zahl(Text1[1]->text());
    break;
  default: break;
  }
  return Finanzliste_Auswahl(p[1]);
}

void FinanzListen::Ausgeben(int ziel, int& status, QString& datei) {
  Finanzlistenparameter p{};
  Eingaben_pruefen(p, status);
  if (status != 0) return;
  // Created after the checks, so a refused input is told without the hourglass.
  Sanduhr sanduhr;
  const QString auswahl = Finanzliste_SQL_bilden(p);
  if (ziel == Ziel_Export) {
    // The name contains the period and can be formed only now. `datei` goes back to Exportieren,
    // which names it in the closing message.
    datei = Exportdateiname(p);
    Exportdatei_vorbereiten(datei, status);
    if (status != 0) return;
  }
  Finanzlistenart_waehlen(ziel, p, auswahl, status, datei);
}

void FinanzListen::Drucken() {
  // The reports expect the page counter at 0 from their caller.
  G.Seitenzaehler = 0;
  if (Meldung(QStringLiteral("Möchten Sie die Finanzliste auf ") + Druckername() + QStringLiteral(" ausgeben?"),
              Frage + JaNein) != AntwortJa)
    return;
  int status = 0;
  QString datei;
  Ausgeben(Ziel_Drucker, status, datei);
  if (status == 0) Meldung(QStringLiteral("Liste wurde gedruckt."), Information);
}

void FinanzListen::Anzeigen() {
  G.Seitenzaehler = 0;
  int status = 0;
  QString datei;
  {
    // The preview shows the pages as the printer would print them.
    Vorschauaufnahme aufnahme;
    // `aufnahme` lives just for this block, so the recording has ended before the preview opens.
    Ausgeben(Ziel_Drucker, status, datei);
  }
  // Refused inputs, or a list that could not be read (already told): nothing to show.
  if (status != 0) return;
  G.Anzeige_Auswertung = 0;
  Anzeige_zeigen(this);
  aktivieren();
}

void FinanzListen::Exportieren() {
  G.Seitenzaehler = 0;
  // The finance overview is never exported.
  if (!Command4->isEnabled()) return;
  if (Meldung(QStringLiteral("Möchten Sie die Finanzliste exportieren?"), Frage + JaNein) != AntwortJa) return;
  int status = 0;
  QString datei;
  Ausgeben(Ziel_Export, status, datei);
  // After a failure the user has already been told the reason, so nothing more is shown.
  if (status == 0) Meldung(QStringLiteral("Die Liste wurde exportiert. ") + Exportmeldung(datei, 0), Information);
}

} // namespace velkaro
