/*
 * Shows one course in a dialog, lets it be edited or newly made, and starts its printing, debits
 * and lecturer's settlement. The table Kursfelder drives the form: each row gives a control, its
 * key rule, its place and, where it has one, its database column. aktivieren enters view, edit or
 * new mode by G.Kurs_ID. Kurs_anzeigen then loads the data, and Form_aktivieren must follow it,
 * since it judges by the loaded flags, selections and list. Command6_Click takes the course lock,
 * and saving or cancelling returns it. Leaving a box normalises its text, and Kurs_speichern
 * parses times and publication dates once more.
 */
#include "courses/Kursbearbeitung.h"
#include "courses/Kursbearbeitung_intern.h"

#include "billing/Dozentenabrechnung.h"
#include "billing/Sollstellung.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "core/Fehlerfalle.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "courses/Beitragskorrektur.h"
#include "courses/Exportname.h"
#include "courses/Kursdaten.h"
#include "courses/Kursplausi.h"
#include "courses/Teilnahmen.h"
#include "courses/Wartekennzeichen.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "sheets/StammDrucken.h"
#include "statistics/Einzelkursstatistik.h"

#include "templates/Empfaengerdatei.h"
#include "templates/Vorlagen.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {
using namespace kursform;

namespace {

const QString Meldung_Sitzungen = QStringLiteral("Ein Kurs kann maximal aus 40 Sitzungen bstehen.");
const QString Frage_Vorgabe = QStringLiteral(
    "Möchten Sie die erfassten Werte durch die Standard-Vorgabewerte überschreiben?");

// The participant counts at the three stages, intern and extern.
constexpr std::pair<Kursfeld, Kursfeld> Stufen[3] = {
    {F::BeginnIntern, F::BeginnExtern}, {F::MitteIntern, F::MitteExtern}, {F::EndeIntern, F::EndeExtern}};

// Stored by the form's own code, as dates, not as the box shows them.
constexpr std::pair<Kursfeld, const char*> Veroeffentlichung[] = {{F::Ab, k::kur_veroeffentlichung_ab},
                                                                  {F::Bis, k::kur_veroeffentlichung_bis}};

// The begin date spelled out, "Montag, 11. Jan. 2027".
QString ausgeschrieben(const QString& datum) {
  // A text that gives no valid date leads to an empty string, so callers can pass a stored value
  // without testing it first. The locale is fixed, so day and month names stay German whatever the
  // workstation is set to.
  const QDate d = Datum_aus_Text(datum);
  return d.isValid() ? QLocale(QLocale::German, QLocale::Germany).toString(d, QStringLiteral("dddd, dd. MMM yyyy"))
                     : QString();
}

QString datumstext(const QString& iso) {
  // Only the first ten characters are read, so a stored value with a time part still works:
  // 2027-01-11 00:00:00 becomes 11.01.2027. An empty value gives an empty box.
  const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// Connected from here; each handler checks its level itself.
std::span<const Schreibbefehl<Kursbearbeitung>> Kursbearbeitung::Schreibbefehle() {
  using K = Kursbearbeitung;
  // Static, because the returned span only points at the array; an ordinary local array would be
  // gone once the function returns.
  static constexpr Schreibbefehl<K> befehle[] = {
      {"Command6", [](K& f) { f.Command6_Click(); }, Aenderung_Ebene},
      {"Command7", [](K& f) { f.Command7_Click(); }, Aenderung_Ebene},
      {"Command4", [](K& f) { f.Command4_Click(); }, Aenderung_Ebene},
      {"Command5", [](K& f) { f.Command5_Click(); }, Aenderung_Ebene},
      {"Command19", [](K& f) { f.Command19_Click(); }, Aenderung_Ebene},
      {"Command16", [](K& f) { f.Command16_Click(); }, Geldbewegung_Ebene, Geldbewegung_verweigert},
      {"Command8", [](K& f) { f.Command8_Click(); }, Geldbewegung_Ebene},
  };
  return befehle;
}

Kursbearbeitung::Kursbearbeitung(QWidget* eltern)
    : QDialog(eltern), binder_(QString::fromUtf8(k::tabelle), QString::fromUtf8(k::kur_id)) {
  setObjectName(QStringLiteral("Kursbearbeitung"));
  setWindowTitle(QStringLiteral("Kurse"));
  // The order is needed: binden looks the controls up in felder_, which aufbauen fills, and the
  // list loaders below work on Combo1 to Combo3, which aufbauen sets as well.
  aufbauen();
  binden();
  Form_initialisieren(this, 11650, 7600);
  Schliessen_entfernen(this);
  int anzahl = 0;
  bool gefunden = false;
  Dozenten_in_Combo(0, anzahl, 0, Combo2, Bedingung{}, gefunden);
  Kursgruppen_laden(Combo1, 0);
  Wochentage_in_Combo(Combo3, -1);
  Berichtsliste_einrichten(ListView1, {{"Teilnehmer", 600}, {"Korrektur", 200}}, 4000);

  // Connected after the lists have been filled, so filling them runs no handler.
  // currentIndexChanged also fires when code changes the selection, so loading a course brings in
  // the short name and the lecturer's fees by the same way as a choice by the user.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Combo1_Click(); }); });
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Combo2_Click(); }); });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command2_Click(); }); });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command11, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command11_Click(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });
  connect(Command15, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command15_Click(); }); });
  for (int i = 0; i < 2; ++i)
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { Command1_Click(i); }); });
  connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
  connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
  // The tab widget counts its pages from 0, Registerfokus_setzen from 1: the page Kosten has index
  // 1 and arrives there as 2.
  connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int i) { Registerfokus_setzen(i + 1); });
}

// The course lock goes with the form (the lock set gives it back).
Kursbearbeitung::~Kursbearbeitung() = default;

// The enumerator itself is the index into felder_, so every Kursfeld has to stay within the array,
// and the result is of use only after aufbauen.
QWidget* Kursbearbeitung::feld(Kursfeld f) const { return felder_[static_cast<std::size_t>(f)]; }

// Gives null for a choice, a check box or the remark, as these are no line edits. Loops over the
// whole table have to test for that, as Felder_leeren does.
QLineEdit* Kursbearbeitung::textfeld(Kursfeld f) const { return qobject_cast<QLineEdit*>(feld(f)); }

// Finds the table row by comparing pointers. An empty result means a control outside the table,
// which feld_verlassen treats separately.
std::optional<Kursfeld> Kursbearbeitung::feld_von(const QObject* w) const {
  for (const Kursfeldzeile& z : Kursfelder)
    if (feld(z.feld) == w) return z.feld;
  return std::nullopt;
}

// The kind of key decides which control is made. The signals used here for marking a change report
// only the user's own action, so showing a course does not mark it as changed.
QWidget* Kursbearbeitung::feld_anlegen(const Kursfeldzeile& z) {
  switch (z.taste) {
  case T::Auswahl: {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromUtf8(z.steuerelement));
    // A choice the user makes changes the course.
    connect(c, &QComboBox::activated, this, [this] { Daten_geaendert = true; });
    return c;
  }
  case T::Haken:
  case T::Mehrfach: {
    // A check box carries its caption itself, which is why seiten_aufbauen adds no label for these
    // two kinds. The change mark is not connected here; aufbauen does that for Check1.
    auto* c = new QCheckBox(QString::fromUtf8(z.beschriftung), this);
    c->setObjectName(QString::fromUtf8(z.steuerelement));
    return c;
  }
  case T::Bemerkung: {
    auto* t = new QTextEdit(this);
    t->setObjectName(QString::fromUtf8(z.steuerelement));
    // The column's width: a longer remark could not be saved.
    int laenge = 255;
    // If the column's length cannot be read, the 255 set above stays as the limit and the form
    // still opens.
    try {
      laenge = Feldlaenge(Hauptdatenbank(), QString::fromUtf8(k::tabelle), k::kur_bemerkung, laenge);
    } catch (const Fehler&) {
    }
    Textlaenge_begrenzen(t, laenge);
    return t;
  }
  default: break;
  }
  QLineEdit* t = Textfeld_anlegen(this, z, Hauptdatenbank(), QString::fromUtf8(k::tabelle));
  t->setReadOnly(z.taste == T::Anzeige || z.taste == T::Zahlanzeige);
  const bool rechts = z.taste == T::Zeit || z.taste == T::Ziffern || z.taste == T::Betrag || z.taste == T::Zahlanzeige;
  t->setAlignment(rechts ? Qt::AlignRight : Qt::AlignLeft);
  // textEdited fires for typing but not for setText. Formatting on leaving a box, loading a record
  // or proposing a cost therefore does not count as a change.
  connect(t, &QLineEdit::textEdited, this, [this] { Daten_geaendert = true; });
  return t;
}

void Kursbearbeitung::tasten_einrichten(QWidget* w, Kurstaste art) {
  // Keys go through the one filter with the kind's rule; the form itself watches
  // only the focus coming and going.
  // Free text, shown boxes, choices and check boxes leave their characters to the control.
  const bool zeichen = art == T::Text || art == T::Datum || art == T::Ziffern || art == T::Zeit || art == T::Betrag ||
                       art == T::Bemerkung;
  Tastenfilter filter{[art](const Feldzustand& f, int taste) { return Kurs_Taste(art, f, taste); },
                      [this] { Daten_geaendert = true; },
                      {},
                      {},
                      zeichen};
  // Pasted text does not arrive key by key, so the amount boxes get an extra rule for it.
  if (art == T::Betrag) filter.einfuegetext = Betrag_einfuegetext;
  Tastenfilter_einrichten(w, std::move(filter));
  // Without this the form's eventFilter would not see the focus of the control, and dates, times
  // and amounts would stay as typed when the box is left.
  w->installEventFilter(this);
}

void Kursbearbeitung::aufbauen() {
  for (const Kursfeldzeile& z : Kursfelder) {
    QWidget* w = feld_anlegen(z);
    felder_[static_cast<std::size_t>(z.feld)] = w;
    tasten_einrichten(w, z.taste);
  }
  // These members are further pointers to controls the table has just produced. Each cast relies
  // on the row's kind: if the kind of one of these fields is changed in the table, the pointer
  // here may become null.
  Combo1 = qobject_cast<QComboBox*>(feld(F::Gruppe));
  Combo2 = qobject_cast<QComboBox*>(feld(F::Dozent));
  Combo3 = qobject_cast<QComboBox*>(feld(F::Wochentag));
  Check1 = qobject_cast<QCheckBox*>(feld(F::Extern));
  Check2 = qobject_cast<QCheckBox*>(feld(F::Mehrfach));
  Text8 = qobject_cast<QTextEdit*>(feld(F::Bemerkung));
  // clicked comes only from the user, not from setChecked, so loading or clearing the form leaves
  // the change mark alone.
  connect(Check1, &QCheckBox::clicked, this, [this] { Daten_geaendert = true; });
  Check2->setToolTip(QStringLiteral("Eine Mehrfachsollstellung ist nur über die Sollstellungsmaske möglich."));
  // The remark is kept as plain text, so pasted formatting is dropped. Tab leaves the box instead
  // of going into the text.
  Text8->setAcceptRichText(false);
  Text8->setTabChangesFocus(true);
  Text8->setToolTip(QStringLiteral("Zeilenschaltung mit Strg + Enter"));
  // Enter moves on; a line break in the remark takes Ctrl.
  auto* umbruch = new QAction(Text8);
  umbruch->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  // The shortcut works only while the remark itself has the focus; elsewhere in the form Ctrl with
  // Enter does nothing through this action.
  umbruch->setShortcutContext(Qt::WidgetShortcut);
  Text8->addAction(umbruch);
  connect(umbruch, &QAction::triggered, this, [this] {
    Text8->insertPlainText(QStringLiteral("\n"));
    // The text goes in by code here, so the change is marked by hand.
    Daten_geaendert = true;
  });

  // The buttons have to exist before seiten_aufbauen, which puts them into the grids beside the
  // fields.
  knoepfe_aufbauen();
  seiten_aufbauen();
  teilnehmer_aufbauen();
}

void Kursbearbeitung::knoepfe_aufbauen() {
  // The index of Command1 is a value of Kursdetails, and the constructor hands the same index to
  // Command1_Click.
  for (const int d : {Kursdetails::Gruppe, Kursdetails::Dozent})
    Command1[d] = knopf(this, name("Command1", d), QStringLiteral("..."),
                        d == Kursdetails::Gruppe ? QStringLiteral("Details zu dieser Kursgruppe")
                                                 : QStringLiteral("Details zu diesem Dozenten"));
  Label5 = new QLabel(this);
  Label5->setObjectName(QStringLiteral("Label5"));
  Command18 = knopf(this, QStringLiteral("Command18"), QStringLiteral("x"));
  Command20 = knopf(this, QStringLiteral("Command20"), QStringLiteral(">"),
                    QStringLiteral("Standardvorgaben eintragen"));
  // The two arrows stay hidden until Check1 gets the focus: feld_betreten shows them and
  // feld_verlassen hides them again.
  for (int i = 0; i < 2; ++i) {
    Label3[i] = new QLabel(i == 0 ? QStringLiteral(">") : QStringLiteral("<"), this);
    Label3[i]->setObjectName(name("Label3", i));
    Label3[i]->hide();
  }
  Command8 = knopf(this, QStringLiteral("Command8"), QString(),
                   QStringLiteral("Dozentenabrechnung zu diesem Kurs durchführen"));
  Command16 = knopf(this, QStringLiteral("Command16"), QString(),
                    QStringLiteral("Sollstellung zu diesem Kurs durchführen Es erfolgt hier immer die Erstsollstellung, "
                                   "ggf. auch lediglich für neu hinzugekommene Teilnehmer."));
  // One sum for each row of Stufen, at the same index: participants intern plus extern at that
  // stage.
  for (int i = 0; i < 3; ++i) {
    Label6[i] = new QLabel(QStringLiteral("0"), this);
    Label6[i]->setObjectName(name("Label6", i));
  }
  Command3 = knopf(this, QStringLiteral("Command3"), QString(), QStringLiteral("Statistik anzeigen"));
  Bildknopf_gestalten(Command8, Bild_Dozentenabrechnung);
  Bildknopf_gestalten(Command16, Bild_Sollstellung);
  Bildknopf_gestalten(Command3, Bild_Statistik);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Command4 = knopf(this, QStringLiteral("Command4"), QStringLiteral("neuer Teilnehmer"));
  Command5 = knopf(this, QStringLiteral("Command5"), QStringLiteral("Teilnehmer löschen"));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          name("Picture1", 0));
  Command6 = knopf(this, QStringLiteral("Command6"), QStringLiteral("Än&dern"));
  Command7 = Befehlsknopf(this, QStringLiteral("Command7"), QStringLiteral("&Speichern"), Bild_Speichern,
                          QStringLiteral("Picture2"));
  Command11 = Befehlsknopf(this, QStringLiteral("Command11"), QStringLiteral("&Drucken"), Bild_Drucken,
                           QStringLiteral("Picture5"));
  Command11->setToolTip(QStringLiteral("drucken der Kurs-Stammdaten"));
  Command15 = knopf(this, QStringLiteral("Command15"), QStringLiteral("Word"),
                    QStringLiteral("MSWord-Vorlagenverwaltung öffnen und Dokument erstellen"));
  // Panels of the enrolments and the fee correction, shown over the form.
  auto rahmen = [this](const char* n, const char* titel) {
    auto* r = new QGroupBox(QString::fromUtf8(titel), this);
    r->setObjectName(QString::fromUtf8(n));
    r->hide();
    return r;
  };
  Frame1 = rahmen("Frame1", "Teilnehmerauswahl");
  Frame2 = rahmen("Frame2", "Beitragskorrektur");
  Frame4 = rahmen("Frame4", "Wartebegründung");
}

void Kursbearbeitung::seiten_aufbauen() {
  TabStrip1 = new QTabWidget(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  const char* tabs[4] = {"Durchführung", "Kosten", "Statistik", "Bemerkung"};
  // The position in this array, the order of the tabs and the page values of Kursseite have to
  // agree, because the table's page number is used directly as the index. The object names alone
  // count from 1.
  std::array<QGridLayout*, 4> seite{};
  for (int i = 0; i < 4; ++i) {
    auto* rahmen = new QFrame;
    rahmen->setObjectName(name("Frame3", i + 1));
    seite[i] = new QGridLayout(rahmen);
    TabStrip1->addTab(rahmen, QString::fromUtf8(tabs[i]));
  }
  auto* kopf = new QGridLayout(this);
  for (const Kursfeldzeile& z : Kursfelder) {
    const Feldplatz& p = z.platz;
    // The head is tested first because it is no page: its fields go into the form's own grid.
    QGridLayout* raster = z.seite == Kursseite::Kopf ? kopf : seite[static_cast<std::size_t>(z.seite)];
    // The caption goes one column to the left of its control, so a row with a caption needs a
    // column of at least 1.
    if (z.beschriftung && z.taste != T::Haken && z.taste != T::Mehrfach)
      raster->addWidget(beschriftung(this, z.beschriftung), p.zeile, p.spalte - 1);
    raster->addWidget(feld(z.feld), p.zeile, p.spalte, 1, p.breite);
  }
  // Controls without a row in the table get fixed cells from here on. These have to stay clear of
  // the cells the table gives out, so a change of a place in the table must be checked against
  // them.
  kopf->addWidget(Command1[Kursdetails::Gruppe], 0, 3);
  kopf->addWidget(Label5, 2, 4, 1, 2);
  kopf->addWidget(Command18, 3, 2);
  kopf->addWidget(Command1[Kursdetails::Dozent], 4, 3);
  kopf->addWidget(TabStrip1, 6, 0, 1, 4);
  seite[Kursseite::Durchfuehrung]->addWidget(Label3[0], 2, 2);
  seite[Kursseite::Durchfuehrung]->addWidget(Label3[1], 2, 4);
  seite[Kursseite::Kosten]->addWidget(Command8, 4, 3);
  seite[Kursseite::Kosten]->addWidget(Command16, 5, 3);
  seite[Kursseite::Statistik]->addWidget(beschriftung(this, "intern"), 0, 1);
  seite[Kursseite::Statistik]->addWidget(beschriftung(this, "extern"), 0, 2);
  // Row 0 holds the headings, so the sum of stage i stands in row i + 1. The table has to place
  // the stages in the order of Stufen for each sum to stand beside its own two counts.
  for (int i = 0; i < 3; ++i) seite[2]->addWidget(Label6[i], i + 1, 3);
  seite[Kursseite::Statistik]->addWidget(Command3, 5, 3);
  seite[Kursseite::Bemerkung]->addWidget(Command20, 0, 0);
  auto* teilnehmer = new QVBoxLayout;
  teilnehmer->addWidget(ListView1);
  teilnehmer->addWidget(Command4);
  teilnehmer->addWidget(Command5);
  kopf->addLayout(teilnehmer, 3, 4, 4, 2);
  kopf->addLayout(Knopfleiste({Command11, Command15, Command6, Command7, Command2}), 7, 0, 1, 6);

  // Tab order as the fields are filled in: the table's order.
  QWidget* vorher = nullptr;
  for (const Kursfeldzeile& z : Kursfelder) {
    // Boxes that only show a value are left out, so the tab chain goes from the field before them
    // straight to the one after.
    if (z.taste == T::Anzeige || z.taste == T::Zahlanzeige) continue;
    if (vorher) setTabOrder(vorher, feld(z.feld));
    vorher = feld(z.feld);
  }
}

void Kursbearbeitung::binden() {
  Datensatzbinder& b = binder_;
  // The choices last: choosing the lecturer proposes a cost from the boxes above.
  // Without a chosen group or lecturer the stored one stays; without weekday it is 0.
  for (const bool auswahl : {false, true})
    for (const Kursfeldzeile& z : Kursfelder) {
      // Each bound row is taken in exactly one of the two rounds: the first takes everything but
      // the choices, the second only the choices.
      if (!z.datenbankfeld || (z.taste == T::Auswahl) != auswahl) continue;
      Feld_binden(b, feld(z.feld), Kursbindung(z.taste), z.datenbankfeld, nullptr,
                  z.feld == F::Wochentag ? std::optional<int64_t>(0) : std::nullopt);
    }
}
bool Kursbearbeitung::aktivieren() {
  // After a dialog opened from here, the form is activated again. Loading the course at that point
  // would throw away input not yet saved, so this one activation is skipped and the flag is used
  // up.
  if (Rueckkehr_aus_Dialog) {
    Rueckkehr_aus_Dialog = false;
    return true;
  }
  try {
    if (G.Kurs_ID >= 1) {
      Aktuelle_Kurs_ID = G.Kurs_ID;
      Kurs_anzeigen(Aktuelle_Kurs_ID);
      Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
      // Editing is entered by way of the view. If the right is missing or the lock cannot be had,
      // Command6_Click returns early and the form stays open in view mode.
      if (G.Aufrufmodus_Kurs == Kursaufruf::Bearbeiten && kurs_gefunden_) Command6_Click();
      G.Aufrufmodus_Kurs = Kursaufruf::Normal;
      Kurs_ungespeichert = false;
    } else {
      // A new course is stored on the way: level 5 only reads.
      if (!Recht_pruefen(Aenderung_Ebene)) return false;
      G.Aufrufmodus_Kurs = Kursaufruf::Neu;
      // Also sets the debit and settlement flags to false, which are passed to Form_aktivieren
      // below. The course key and the group are not touched by it and are set to 0 here.
      Felder_leeren();
      // The database gives the key when the course is first stored.
      Aktuelle_Kurs_ID = 0;
      Aktuelle_Kursgruppe = 0;
      Bearbeitung_aktiv = Neuanlage = Kurs_ungespeichert = true;
      Form_aktivieren(Kursmodus::Neu, Kurs_sollgestellt, Dozent_abgerechnet);
      Combo1->setFocus();
    }
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    // The failure may have come after Command6_Click took the lock; the form is not going to be
    // used, so the lock must not stay behind.
    sperre_freigeben();
    return false;
  }
  return true;
}

// Loads the bound fields first, since the short name is looked up from the selected group, then
// the participants. What is enabled is left alone: where that has to change, the caller goes on to
// Form_aktivieren. A course that is not found is only noted in kurs_gefunden_, which then turns
// Command6 off.
void Kursbearbeitung::Kurs_anzeigen(int64_t kur_id) {
  kurs_gefunden_ = binder_.laden(kur_id);
  nicht_gebundene_zeigen();
  Teilnehmerliste_laden(kur_id);
}

// Works on the values the binder read last and asks for no new record. It therefore belongs after
// laden or bearbeiten, both for display and for the two flags that decide what may be edited.
void Kursbearbeitung::nicht_gebundene_zeigen() {
  const Datensatzbinder& b = binder_;
  textfeld(F::Ab)->setText(datumstext(b.gelesen_text(k::kur_veroeffentlichung_ab)));
  textfeld(F::Bis)->setText(datumstext(b.gelesen_text(k::kur_veroeffentlichung_bis)));
  for (int i = 0; i < 3; ++i)
    Label6[i]->setText(QString::number(b.gelesen_zahl(Kursfeldzeile_von(Stufen[i].first).datenbankfeld) +
                                       b.gelesen_zahl(Kursfeldzeile_von(Stufen[i].second).datenbankfeld)));
  Kurs_sollgestellt = b.gelesen_zahl(k::kur_sollstellung) != 0;
  Dozent_abgerechnet = b.gelesen_zahl(k::kur_dozent_abgerechnet) != 0;
  Aktuelle_Kursgruppe = b.gelesen_zahl(k::kur_kursart_id);
  // Set here as well as in Combo1_Click, because that handler does not run when loading leaves the
  // selection as it was. Without a selected group the box is empty.
  textfeld(F::Kuerzel)
      ->setText(Combo1->currentIndex() >= 0 ? Kursgruppe_Kuerzel(Combo1->currentData().toLongLong()) : QString());
  Label5->setText(ausgeschrieben(b.gelesen_text(k::kur_beginndatum)));
}

void Kursbearbeitung::Felder_leeren() {
  // The binder goes over to a new record before the controls are emptied, so the next save makes a
  // new row.
  binder_.neu();
  ListView1->clear();
  for (const Kursfeldzeile& z : Kursfelder) {
    if (auto* c = qobject_cast<QCheckBox*>(feld(z.feld))) c->setChecked(false);
    QLineEdit* t = textfeld(z.feld);
    if (!t) continue;
    // Zero is shown with two decimals, just as feld_verlassen formats an amount, so an untouched
    // box looks like one that has been left.
    if (z.taste == T::Betrag) t->setText(Betrag_formatieren(QStringLiteral("0"), 2));
    else if (z.taste == T::Ziffern || z.taste == T::Zahlanzeige) t->setText(QStringLiteral("0"));
    else t->clear();
  }
  // If a group or lecturer was selected, this runs Combo1_Click and Combo2_Click, which turn off
  // the details buttons.
  Combo1->setCurrentIndex(-1);
  Combo2->setCurrentIndex(-1);
  for (QLabel* l : Label6) l->setText(QStringLiteral("0"));
  Label5->clear();
  Kurs_sollgestellt = Dozent_abgerechnet = false;
}

void Kursbearbeitung::Form_aktivieren(int modus, bool sollgestellt, bool abgerechnet) {
  // An unknown mode is ignored completely: the old mode and the present state of the controls
  // stay.
  if (modus != Kursmodus::Ansicht && modus != Kursmodus::Bearbeiten && modus != Kursmodus::Neu &&
      modus != Kursmodus::Rahmen)
    return;
  modus_ = modus;
  Check2->setVisible(G.Mehrfachsollstellung_erlaubt);
  Pop_Tln1[Teilnehmermenue::Sollstellen]->setVisible(Einzelsollstellung_erlaubt());
  // Reads the selections and the participant list as they are now, so both have to be loaded
  // before this call.
  const Kurslage l = lage(modus, sollgestellt, abgerechnet);
  for (const Kursfeldzeile& z : Kursfelder) feld(z.feld)->setEnabled(Kurs_Freigabe(Kursfeld_Gruppe(z.feld), l));
  using G = Kursmodusgruppe;
  // From the alias above down to the end of the method, G means the mode groups and hides the
  // global G. Anything that needs the global settings has to stand before it.
  const std::pair<QWidget*, Kursmodusgruppe> knoepfe[] = {{Command18, G::Kursdaten},
                                                          {Command20, G::Kursdaten},
                                                          {Command1[Kursdetails::Gruppe], G::Gruppendetails},
                                                          {Command1[Kursdetails::Dozent], G::Dozentendetails},
                                                          {Command2, G::Abbrechen},
                                                          {Command3, G::Statistik},
                                                          {Command4, G::Teilnehmerknoepfe},
                                                          {Command5, G::Teilnehmerknoepfe},
                                                          {Command6, G::Aendern},
                                                          {Command7, G::Speichern},
                                                          {Command8, G::Abrechnung},
                                                          {Command11, G::Ausgaben},
                                                          {Command15, G::Ausgaben},
                                                          {Command16, G::Sollstellung},
                                                          {ListView1, G::Teilnehmerliste}};
  for (const auto& [w, gruppe] : knoepfe) w->setEnabled(Kurs_Freigabe(gruppe, l));
  // A course that could not be read offers nothing to edit.
  if (!kurs_gefunden_) Command6->setEnabled(false);
}

// A snapshot that is not kept. A later choice changes what freigegeben answers at once, but the
// controls follow only with the next Form_aktivieren or through a handler of their own.
Kurslage Kursbearbeitung::lage(int modus, bool sollgestellt, bool abgerechnet) const {
  Kurslage l;
  l.modus = modus;
  l.ebene = G.Berechtigungen[0];
  l.sollgestellt = sollgestellt;
  l.abgerechnet = abgerechnet;
  l.gruppe_gewaehlt = Combo1->currentIndex() >= 0;
  l.dozent_gewaehlt = Combo2->currentIndex() >= 0;
  l.teilnehmer_vorhanden = ListView1->topLevelItemCount() > 0;
  return l;
}

// Applies the rule that also enables the buttons, but at the moment of the click, with the present
// selections and flags. A handler that asks here is bound by it however it was called.
bool Kursbearbeitung::freigegeben(Kursmodusgruppe gruppe) const {
  return Kurs_Freigabe(gruppe, lage(modus_, Kurs_sollgestellt, Dozent_abgerechnet));
}

bool Kursbearbeitung::kurs_noch_da() {
  // A new course counts as present, whether or not it already has a key, so the message about a
  // missing course cannot come up while one is being entered.
  if (Neuanlage || Aktuelle_Kurs_ID <= 0) return true;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [kurse] where [kur_id] = ?;"),
            {Wert(static_cast<long long>(Aktuelle_Kurs_ID))});
  if (q.naechste() && q.zahl(0) > 0) return true;
  // Every action of the form would meet a course that is gone.
  kurs_gefunden_ = false;
  Meldung(Meldung_Kurs_fehlt, Kritisch);
  return false;
}

// Hands the input over as typed, without parsing it here. fehler is only ever set to 1 and never
// back to 0, so the caller has to start with 0.
void Kursbearbeitung::PlausiKontrolle(int& fehler) {
  Kurseingabe e;
  e.gruppe_gewaehlt = Combo1->currentIndex() >= 0;
  e.dozent_gewaehlt = Combo2->currentIndex() >= 0;
  e.nummer = textfeld(F::Nummer)->text();
  e.bezeichnung = textfeld(F::Bezeichnung)->text();
  e.beginn = textfeld(F::Beginn)->text();
  e.ende = textfeld(F::Ende)->text();
  e.ab = textfeld(F::Ab)->text();
  e.bis = textfeld(F::Bis)->text();
  e.startzeit = textfeld(F::Startzeit)->text();
  e.endzeit = textfeld(F::Endzeit)->text();
  e.sitzungen = textfeld(F::Sitzungen)->text();
  e.ort1 = textfeld(F::Ort1)->text();
  e.extern_ = Check1->isChecked();
  e.max_teilnehmer = textfeld(F::MaxTeilnehmer)->text();
  e.gebuehr_extern = textfeld(F::GebuehrExtern)->text();
  e.dozentenkosten = textfeld(F::Dozentenkosten)->text();
  e.raumkosten = textfeld(F::Raumkosten)->text();
  e.kur_id = Aktuelle_Kurs_ID;
  const Kurspruefung p = Kurs_pruefen(e, Rueckfrage_bestaetigt);
  if (!p.abgelehnt()) return;
  fehler = 1;
  fokus_auf(p.fokus, p.seite);
}

void Kursbearbeitung::fokus_auf(std::optional<Kursfeld> f, int seite) {
  // This page number counts from 1, while the page in the field table counts from 0. A value of 2
  // brings index 1 to the front; values below 1 leave the page alone. If a field is given too, its
  // own page wins.
  if (seite >= 1) TabStrip1->setCurrentIndex(seite - 1);
  if (!f) return;
  QWidget* w = feld(*f);
  // The page that holds the box comes to the front first.
  const int seite_des_felds = Kursfeldzeile_von(*f).seite;
  if (seite_des_felds != Kursseite::Kopf) TabStrip1->setCurrentIndex(seite_des_felds);
  // Has to come after the change of page: that change runs Registerfokus_setzen, which during an
  // edit puts the focus on a box of its own choice.
  w->setFocus();
}

// Reports nothing itself: unreadable input and a number already taken leave as Eingabefehler
// together with the box concerned, which speichern_gemeldet needs to show the right page.
void Kursbearbeitung::Kurs_speichern() {
  Datensatzbinder::Feldwerte im_code;
  // Times and dates as their parsers read them, whether or not the box was left.
  for (const Kursfeld f : {F::Startzeit, F::Endzeit}) {
    QLineEdit* box = textfeld(f);
    QString t = box->text(), norm;
    // An empty time is allowed: it skips the check, and the still empty norm is stored. An
    // unreadable one stops the save before anything is written.
    if (!t.isEmpty() && !Zeit_pruefen(t, norm)) throw Eingabefehler(G.Meldung_Zeitfehler, box);
    im_code.emplace_back(QString::fromUtf8(Kursfeldzeile_von(f).datenbankfeld), Wert(norm));
  }
  for (const auto& [f, spalte] : Veroeffentlichung) {
    QLineEdit* box = textfeld(f);
    QString t = box->text(), norm;
    if (t.isEmpty()) {
      // An empty publication date is stored as null and not as empty text, since the value
      // otherwise goes in as a date.
      im_code.emplace_back(QString::fromUtf8(spalte), Wert(nullptr));
      continue;
    }
    if (!Datum_pruefen(t, norm)) throw Eingabefehler(G.Meldung_Datumsfehler, box);
    im_code.emplace_back(QString::fromUtf8(spalte), Wert(Datum_aus_Text(norm)));
  }
  const QString nummer = textfeld(F::Nummer)->text();
  const int64_t eigene = Aktuelle_Kurs_ID;
  QLineEdit* nummernfeld = textfeld(F::Nummer);
  // Checked again inside the transaction: another workstation may have stored the
  // number since the validation looked.
  Aktuelle_Kurs_ID = binder_.speichern(im_code, [&](Datenbank&) {
    // The exception leaves before the assignment, so Aktuelle_Kurs_ID keeps its value: 0 for a
    // course not stored yet, the old key otherwise. eigene is passed along so that the course's
    // own row can be told from the others.
    if (Kursnummer_vergeben(nummer, eigene)) throw Eingabefehler(Meldung_Kursnummer_doppelt, nummernfeld);
  });
}

void Kursbearbeitung::Registerfokus_setzen(int seite) {
  // While the course is only viewed the focus is not moved, so turning the pages is just looking.
  if (!Bearbeitung_aktiv) return;
  switch (seite) {
  case 1: textfeld(F::Startzeit)->setFocus(); break;
  case 2:
    // The enabling rules may have turned off some of these boxes, and a disabled box cannot take
    // the focus. So the first usable one is sought, with Raumkosten as the last resort.
    if (textfeld(F::GebuehrIntern)->isEnabled()) textfeld(F::GebuehrIntern)->setFocus();
    else if (textfeld(F::Dozentenkosten)->isEnabled()) textfeld(F::Dozentenkosten)->setFocus();
    else textfeld(F::Raumkosten)->setFocus();
    break;
  case 3: textfeld(F::MaxTeilnehmer)->setFocus(); break;
  default: break;
  }
}

void Kursbearbeitung::Dozentenkosten_berechnen() {
  const int64_t kosten = Dozentenkosten(textfeld(F::Startzeit)->text(), textfeld(F::Endzeit)->text(),
                                        textfeld(F::Sitzungen)->text(), Honorare);
  // Only a proposal: it never replaces a cost that is there.
  QLineEdit* honorar = textfeld(F::Dozentenkosten);
  // Example: a new course showing 0,00 gets the calculated cost; one showing 150,00 keeps it. Once
  // a proposal other than zero stands in the box, later changes of time, sessions or lecturer
  // leave it alone too.
  if (Neuanlage && Eingabe_in_Cent(honorar->text()) == int64_t{0}) honorar->setText(Betrag_aus_Cent(kosten));
}

void Kursbearbeitung::Combo1_Click() {
  if (Combo1->currentIndex() >= 0) {
    textfeld(F::Kuerzel)->setText(Kursgruppe_Kuerzel(Combo1->currentData().toLongLong()));
  } else {
    // Without a selection there is nothing to show details of. The button is not turned on in the
    // other branch; Form_aktivieren does that.
    Command1[Kursdetails::Gruppe]->setEnabled(false);
    textfeld(F::Kuerzel)->clear();
  }
}

void Kursbearbeitung::Combo2_Click() {
  if (Combo2->currentIndex() >= 0) {
    // The fees must be loaded before the calculation, which reads Honorare. This also runs when a
    // stored course is shown, where the test for Neuanlage keeps the calculated cost out of the
    // box.
    Honorare_laden(Combo2->currentData().toLongLong(), Honorare);
    Dozentenkosten_berechnen();
  } else {
    Command1[Kursdetails::Dozent]->setEnabled(false);
  }
}

bool Kursbearbeitung::kurssperre_nehmen() { return sperren_.nehmen(Aktuelle_Kurs_ID, Bereich::Kurse); }

void Kursbearbeitung::Command6_Click() {
  // The right is checked first, so a user who may not change anything never takes the lock.
  if (!Recht_pruefen(Aenderung_Ebene) || !kurssperre_nehmen()) return;
  // The edit starts from the course as it is stored now, under the lock.
  if (!binder_.bearbeiten()) {
    // The lock is returned before the message appears, so other workstations are not kept waiting
    // while the box stands open.
    sperre_freigeben();
    kurs_gefunden_ = false;
    nicht_gebundene_zeigen();
    Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
    Meldung(Meldung_Kurs_fehlt, Kritisch);
    return;
  }
  nicht_gebundene_zeigen();
  // Enrolments made at other workstations while the form stood open count as well.
  Teilnehmerliste_laden(Aktuelle_Kurs_ID);
  Bearbeitung_aktiv = true;
  // Questions confirmed during an earlier edit must not count as answered in this one.
  Rueckfrage_bestaetigt.fill(false);
  Form_aktivieren(Kursmodus::Bearbeiten, Kurs_sollgestellt, Dozent_abgerechnet);
  Combo1->setFocus();
  // Cleared last, so whatever the loading above may have set is not taken for input of the user.
  Daten_geaendert = false;
}

bool Kursbearbeitung::speichern_gemeldet() {
  try {
    Kurs_speichern();
  } catch (const Eingabefehler& e) {
    // Nothing stored: the form stays in its mode with the input as typed.
    Meldung(e.meldung(), Kritisch);
    // Looks for the page that contains the box; a box in the head belongs to none and leaves the
    // page as it is. The focus is set only afterwards, because changing the page during an edit
    // moves it.
    for (int i = 0; i < TabStrip1->count(); ++i)
      if (TabStrip1->widget(i)->isAncestorOf(e.feld())) TabStrip1->setCurrentIndex(i);
    e.feld()->setFocus();
    return false;
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return false;
  }
  return true;
}

void Kursbearbeitung::Command7_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  int fehler = 0;
  PlausiKontrolle(fehler);
  if (fehler != 0) return;
  if (!speichern_gemeldet()) return;
  // Reached only when the course is stored. After a refusal or an error the method has already
  // returned, so lock, mode and input all stay and the user can correct and save again.
  sperre_freigeben();
  G.Aufrufmodus_Kurs = Kursaufruf::Normal;
  // Cleared before the course is loaded again: with Neuanlage still set, selecting the lecturer
  // could replace a stored cost of 0 by a proposal.
  Bearbeitung_aktiv = Neuanlage = Daten_geaendert = Kurs_ungespeichert = false;
  Kurs_anzeigen(Aktuelle_Kurs_ID);
  Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
}

void Kursbearbeitung::Command2_Click() {
  // Outside an edit there is nothing of the course to lose, so no change mark may lead to a
  // question on closing.
  if (!Bearbeitung_aktiv) Daten_geaendert = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, Daten_geaendert);
  if (!darf) return;
  if (!Bearbeitung_aktiv) {
    binder_.verwerfen();
    schliessen();
    return;
  }
  sperre_freigeben();
  Daten_geaendert = false;
  binder_.verwerfen();
  // An existing course goes back to view mode with its stored values, and the form stays open. A
  // new one has nothing to go back to, so it ends by closing the form.
  if (!Neuanlage) {
    Bearbeitung_aktiv = Neuanlage = false;
    Kurs_anzeigen(Aktuelle_Kurs_ID);
    Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
    return;
  }
  // A new course stored on the way (to enrol participants) goes again.
  if (Aktuelle_Kurs_ID > 0) Kurs_loeschen(Aktuelle_Kurs_ID);
  Bearbeitung_aktiv = Neuanlage = Kurs_ungespeichert = false;
  schliessen();
}

void Kursbearbeitung::Command18_Click() {
  Daten_geaendert = true;
  // No weekday chosen; the binding set up in binden stores this as 0. Selecting by code does not
  // fire the signal that marks a change, hence the mark by hand above.
  Combo3->setCurrentIndex(-1);
}

void Kursbearbeitung::Command20_Click() {
  const QString ab = textfeld(F::Ab)->text(), bis = textfeld(F::Bis)->text();
  // The question comes only if something would be lost: a box that is empty or already holds the
  // default does not cause it. One box with a different date is enough.
  if ((!ab.isEmpty() && ab != G.Veroeffentlichung_ab) || (!bis.isEmpty() && bis != G.Veroeffentlichung_bis)) {
    if (Meldung(Frage_Vorgabe, Frage + JaNein) != AntwortJa) return;
  }
  textfeld(F::Ab)->setText(G.Veroeffentlichung_ab);
  textfeld(F::Bis)->setText(G.Veroeffentlichung_bis);
}

void Kursbearbeitung::Command15_Click() {
  // The rule is asked first, as it needs no database; the query for the course follows only if the
  // action is allowed.
  if (!freigegeben(Kursmodusgruppe::Ausgaben) || !kurs_noch_da()) return;
  Vorlagen_zeigen(Vorlagenherkunft::Kurs, 0);
}

void Kursbearbeitung::Vorlagen_zeigen(int herkunft, int64_t teilnehmer) {
  const int64_t dozent = Combo2->currentIndex() >= 0 ? Combo2->currentData().toLongLong() : 0;
  // Set before the dialog opens, so the activation on return leaves the form as it stands. A
  // lecturer who is not chosen is passed on as 0.
  Rueckkehr_aus_Dialog = true;
  Vorlagen_mit_Empfaengern_zeigen(this, this, Personenart::Kurse, {herkunft, teilnehmer, dozent, Aktuelle_Kurs_ID});
}

void Kursbearbeitung::Command16_Click() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return;
  if (!freigegeben(Kursmodusgruppe::Sollstellung) || !kurs_noch_da()) return;
  bool gelaufen = false;
  try {
    gelaufen = Kurs_sollstellen_gesperrt(Aktuelle_Kurs_ID, Erstsollstellung);
  } catch (const Fehler& f) {
    // Enrolments debited before the failure stay debited; the list shows them.
    Meldung(f.meldung(), Kritisch);
    gelaufen = true;
  }
  // The run changes the enrolments and the debit flag in the database, so the course is read
  // again. If nothing ran, the display is still right and the reading is saved.
  if (gelaufen) Kurs_anzeigen(Aktuelle_Kurs_ID);
}

void Kursbearbeitung::Command3_Click() {
  // The form stays as it is: the preview runs no re-activation of its opener, which
  // after a statistic would do nothing anyway.
  if (!kurs_noch_da()) return;
  Einzelkursstatistik_zeigen(Aktuelle_Kurs_ID, this);
}

void Kursbearbeitung::Command8_Click() {
  // The lecturer's settlement is money too: the levels that move it.
  if (!Recht_pruefen(Geldbewegung_Ebene)) return;
  if (!freigegeben(Kursmodusgruppe::Abrechnung) || !kurs_noch_da()) return;
  // A settled course is only printed again on request; this branch never reaches the settlement
  // itself, so no second one is made.
  if (Dozent_abgerechnet) {
    if (Meldung(QStringLiteral("Möchten Sie die Dozentenabrechnung erneut drucken?"), Frage + JaNein) == AntwortJa) {
      Sanduhr sanduhr;
      Dozentenabrechnung_drucken(Aktuelle_Kurs_ID);
    }
    return;
  }
  if (Meldung(QStringLiteral("Möchten Sie die Dozentenabrechnung zu diesem Kurs durchführen."), Frage + JaNein) !=
      AntwortJa)
    return;
  // The amounts are taken as text from the boxes, as the user sees them. Without a chosen lecturer
  // doz_id keeps its initial value.
  Abrechnungsangaben a;
  a.kur_id = Aktuelle_Kurs_ID;
  if (Combo2->currentIndex() >= 0) a.doz_id = Combo2->currentData().toLongLong();
  a.abgerechnet = Dozent_abgerechnet;
  a.honorar = textfeld(F::Dozentenkosten)->text();
  a.fahrtkosten = textfeld(F::Fahrtkosten)->text();
  bool honorar_fokus = false;
  const int ergebnis = Dozentenabrechnung_durchfuehren(a, honorar_fokus);
  if (honorar_fokus) {
    // The page comes first, so that the box is visible when it gets the focus; a disabled box is
    // passed over.
    TabStrip1->setCurrentIndex(Kursseite::Kosten);
    if (textfeld(F::Dozentenkosten)->isEnabled()) textfeld(F::Dozentenkosten)->setFocus();
  }
  // Three results are told apart. Not settled: nothing has changed, so nothing is reloaded.
  // Settled here: print, reload and report. Otherwise the course is reloaded, but neither printed
  // nor reported as done.
  if (ergebnis == Nicht_abgerechnet) return;
  if (ergebnis == Abgerechnet) {
    // The payment order goes out at once, without a question.
    Sanduhr sanduhr;
    Dozentenabrechnung_drucken(Aktuelle_Kurs_ID);
  }
  // Settled now, or meanwhile at another workstation: the form shows it as stored.
  Kurs_anzeigen(Aktuelle_Kurs_ID);
  Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
  if (ergebnis != Abgerechnet) return;
  Meldung(QStringLiteral("Die Dozentabrechnung wurde druchgeführt."), Information);
  Dozent_abgerechnet = true;
}

void Kursbearbeitung::Command11_Click() {
  if (!freigegeben(Kursmodusgruppe::Ausgaben) || !kurs_noch_da()) return;
  // Copied into a local value so that the print step captures the key alone and not the form.
  const int64_t id = Aktuelle_Kurs_ID;
  Stammblatt_mit_Rueckfrage(Stammblatt_Frage(), QStringLiteral("Stammdatenblatt wurde gedruckt."),
                            [id](int& status) { Kursstammblatt_drucken(id, status); });
}

void Kursbearbeitung::sperre_freigeben() {
  // Only the course lock: a lock of the window that opened this one stays. A lock
  // file that cannot be rewritten is reported; what was stored stays stored.
  try {
    sperren_.freigeben();
  } catch (const Fehler& f) {
    // The error stops here and is not passed on, so a save or cancel that calls this still brings
    // the form into its next mode.
    Meldung(f.meldung(), Kritisch);
  }
}

void Kursbearbeitung::schliessen() { done(QDialog::Accepted); }

void Kursbearbeitung::feld_betreten(QWidget* feld) {
  // The cast needs betragsfeld to be true for line edits only. The amount is rewritten for editing
  // here, and feld_verlassen formats it again with two decimals.
  if (betragsfeld(feld)) {
    auto* t = static_cast<QLineEdit*>(feld);
    QString text = t->text();
    t->setText(Betrag_bereinigen(text));
  }
  // Selecting waits until the present event is finished, because the mouse press that brought the
  // focus would otherwise undo the selection at once. With the box as context, the call is dropped
  // if the box is deleted first.
  if (auto* t = qobject_cast<QLineEdit*>(feld)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
  if (feld == Check1) {
    for (QLabel* l : Label3) l->show();
  }
}

void Kursbearbeitung::feld_verlassen(QWidget* w) {
  if (w == Check1) {
    for (QLabel* l : Label3) l->hide();
    return;
  }
  const std::optional<Kursfeld> f = feld_von(w);
  if (!f) {
    // Amounts outside the table, such as the one of the fee correction, get the same formatting as
    // the table's own; other controls without a row need nothing on leaving.
    if (auto* t = qobject_cast<QLineEdit*>(w); t && betragsfeld(w)) t->setText(Betrag_formatieren(t->text(), 2));
    return;
  }
  QLineEdit* t = textfeld(*f);
  switch (Kursfeldzeile_von(*f).taste) {
  case T::Datum: datum_verlassen(*f); return;
  case T::Zeit: {
    QString text = t->text(), norm;
    // An empty time is accepted and stays empty. An unreadable one stays in the box as typed and
    // gets the focus back, so the user can correct it instead of starting over.
    if (!text.isEmpty() && !Zeit_pruefen(text, norm)) {
      Meldung(G.Meldung_Zeitfehler, Kritisch);
      t->setFocus();
      return;
    }
    t->setText(norm);
    // The cost depends on both times and the number of sessions, so leaving any of these boxes
    // calculates it again, after the time has been normalised.
    Dozentenkosten_berechnen();
    return;
  }
  case T::Betrag: t->setText(Betrag_formatieren(t->text(), 2)); return;
  default: break;
  }
  if (*f == F::Sitzungen) {
    // The highest number itself is still accepted, and only a larger one is refused. After a
    // refusal no cost is calculated.
    if (zahlwert(t->text()) > Hoechste_Sitzungszahl) {
      Meldung(Meldung_Sitzungen, Kritisch);
      t->setFocus();
    } else {
      Dozentenkosten_berechnen();
    }
    return;
  }
  if (Kursfeldzeile_von(*f).seite == Kursseite::Statistik && t) {
    // All three sums are formed anew whichever box of the page was left: 8 intern and 3 extern
    // give 11. The boxes themselves are read, so the sums follow the input before it is saved.
    for (int i = 0; i < 3; ++i)
      Label6[i]->setText(QString::number(zahlwert(textfeld(Stufen[i].second)->text()).ganzzahl() +
                                         zahlwert(textfeld(Stufen[i].first)->text()).ganzzahl()));
  }
}

void Kursbearbeitung::datum_verlassen(Kursfeld f) {
  QLineEdit* t = textfeld(f);
  QString text = t->text(), norm;
  if (!text.isEmpty() && !Datum_pruefen(text, norm)) {
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    t->setFocus();
    Label5->clear();
    return;
  }
  // The box takes the normalised form, and an empty date stays empty. Only a filled begin date has
  // further effects below.
  t->setText(norm);
  if (f != F::Beginn || norm.isEmpty()) return;
  Label5->setText(ausgeschrieben(norm));
  if (Neuanlage) {
    // For a new course the weekday follows the begin date: 11.01.2027 is a Monday, so dayOfWeek
    // gives 1 and the entry holding 1 is chosen. An existing course keeps its weekday, which may
    // have been set on purpose.
    const int i = Combo3->findData(Datum_aus_Text(norm).dayOfWeek());
    if (i >= 0) Combo3->setCurrentIndex(i);
  }
}

bool Kursbearbeitung::eventFilter(QObject* objekt, QEvent* ereignis) {
  // Only the focus: keys go through the one key filter of each control.
  auto* feld = qobject_cast<QWidget*>(objekt);
  if (!feld) return QDialog::eventFilter(objekt, ereignis);
  switch (ereignis->type()) {
  case QEvent::FocusIn: feld_betreten(feld); break;
  case QEvent::FocusOut: {
    const Qt::FocusReason grund = static_cast<QFocusEvent*>(ereignis)->reason();
    // A message box or a popup taking the focus is no leaving of the field.
    if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason) break;
    // The correction amount is edited while the course is not.
    if (im_verlassen_ || (!Bearbeitung_aktiv && feld != Text6[Korrekturfeld::Betrag])) break;
    // Handling a field can itself move the focus, by a message or by setFocus, and so cause
    // further FocusOut events. The flag stops these from starting the checks again inside the
    // first. Its reset relies on Fehler_melden letting no exception through.
    im_verlassen_ = true;
    Fehler_melden([&] { feld_verlassen(feld); });
    im_verlassen_ = false;
    break;
  }
  default: break;
  }
  // The event is passed on and not swallowed, so the control still does its own work on gaining or
  // losing the focus.
  return QDialog::eventFilter(objekt, ereignis);
}

} // namespace velkaro
