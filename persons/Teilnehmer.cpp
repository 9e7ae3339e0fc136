/*
 * Runs the participant form: a searchable list on the left, the chosen record on tab pages at the
 * right. The controls come from the table Teilnehmerfelder, and felder_ holds them at the same
 * indices, so creating, placing, binding and reading all loop over one table. Choosing a row sets
 * Teilnehmer_ID and loads the record through binder_; editing first takes the lock in sperren_,
 * and saving, deleting, cancelling or closing gives it back. Bearbeitungsmodus, Neuer_Datensatz,
 * Daten_geaendert and gezeigt_ hold the state between the handlers, and Form_aktivieren turns a
 * mode into enabled and disabled controls. A registration handed over in G.Anmeldungsuebergabe is
 * filled into the same fields and linked when the save succeeds.
 */
#include "persons/Teilnehmer.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Feldtabelle.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperrensatz.h"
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
#include <type_traits>
#include <variant>

namespace velkaro {
namespace {
namespace tf = db::teilnehmer;

constexpr int Breite = 12150;
constexpr int Hoehe = 8400;
constexpr int Listenbreite = 4200;
constexpr int Kontobreite = 7000;
constexpr int BereichTeilnehmer = Bereich::Teilnehmer;

using F = Teilnehmerfeld;
using T = Teilnehmertaste;

// The tab pages in the order of Teilnehmerseite: the tab's caption and its frame's name.
struct Seite {
  const char* titel;
  // Given to the page's frame as its accessible name; the visible caption is titel.
  const char* rahmen;
};
constexpr Seite Seiten[] = {{"Abrechnung", "Abrechnung"}, {"Kommunikation", "Kommunikation"},
                            {"Kontoauszug", "Konto"},     {"Kursteilnahmen", "Kursteilnahmen"},
                            {"Sonstiges", "Sonstiges"},   {"Warteliste", "Warteliste"}};
// The page constants index this array and the array of page grids directly, so a page added on one
// side alone must not compile.
static_assert(std::size(Seiten) == Teilnehmerseite::Warteliste + 1);

// Kinds whose typed and pasted characters the rule filters.
bool gefiltert(T art) { return Teilnehmerzeichen(art) != Zeichenart::Alle; }

// The one key rule of the form: Enter moves on (or runs the box's own step when it
// has one), Escape moves back; the salutation is chosen from its list only and
// ignores Escape, and the id box leaves Escape to the form.
Tastenregel teilnehmerregel(T art, bool springt, bool escape_zurueck) {
  // The settings are copied into the rule, since the field calls it long after this function has
  // returned. The order counts: Enter, Escape and Backspace are settled before the character test,
  // so no character rule can refuse them, and a read-only box swallows whatever is left.
  return [=](const Feldzustand& f, int taste) -> Tastenwirkung {
    if (taste == TasteEnter) return {springt ? Tastenwirkung::Springen : Tastenwirkung::Weiter};
    if (taste == TasteEscape) {
      if (art == T::Anrede) return {Tastenwirkung::Schlucken};
      return {escape_zurueck ? Tastenwirkung::Zurueck : Tastenwirkung::Durchlassen};
    }
    if (taste == TasteRueck) return {};
    if (f.schreibgeschuetzt) return {Tastenwirkung::Schlucken};
    const int k = Zeichen_pruefen(Teilnehmerzeichen(art), f, taste);
    if (k == 0) return {Tastenwirkung::Schlucken};
    // k is the character to enter, which may differ from the key that was pressed.
    return {Tastenwirkung::Durchlassen, k};
  };
}

// Filtered boxes have no context menu; the other controls give only Enter, Escape
// and Backspace to the rule.
void tasten(QWidget* w, T art, std::function<void()> springen = {}, bool escape_zurueck = true) {
  if (gefiltert(art) && art != T::Anrede) w->setContextMenuPolicy(Qt::NoContextMenu);
  // Noted before springen is moved into the filter: a moved-from function no longer tells whether
  // the field has a step of its own.
  const bool springt = static_cast<bool>(springen);
  Tastenfilter_einrichten(w,
                          {teilnehmerregel(art, springt, escape_zurueck), {}, std::move(springen), {}, gefiltert(art)});
}

// The longest entry a column takes; without a database the row's own length.
int laenge(const Teilnehmerfeldzeile& z) {
  // A database that cannot be reached must not keep the form from being built, so the error ends
  // here and the table's length serves.
  try {
    return Feldlaenge(Hauptdatenbank(), QString::fromUtf8(tf::tabelle), z.datenbankfeld, z.laenge);
  } catch (const Fehler&) {
    return z.laenge;
  }
}

// The grid row of a field on its page.
int feld_zeile(Teilnehmerfeld f) { return Teilnehmerfelder[Teilnehmerfeldindex(f)].platz.zeile; }

// An entry into its member and back, by the kind of control: a box or an editable
// choice by its text, a fixed choice of texts by the entry's text, a choice of codes
// by the entry's item data (0 when none is chosen), a check box by its state.
void lesen(const QWidget* w, QString& wert) {
  // A control of another kind leaves wert as it was.
  if (auto* t = qobject_cast<const QLineEdit*>(w)) wert = t->text();
  else if (auto* c = qobject_cast<const QComboBox*>(w)) wert = c->currentText();
}
// Taken for members of an integral type, bool included; the text overload above takes the QString
// members. The type of the member in Teilnehmerfelder thus decides how its control is read.
template <typename Zahl>
requires std::is_integral_v<Zahl>
void lesen(const QWidget* w, Zahl& wert) {
  if (auto* k = qobject_cast<const QCheckBox*>(w)) wert = k->isChecked();
  else if (auto* c = qobject_cast<const QComboBox*>(w))
    wert = static_cast<Zahl>(c->currentIndex() < 0 ? 0 : c->currentData().toLongLong());
}
void zeigen(QWidget* w, const QString& wert) {
  // setText() does not emit textEdited, so filling a box from the program does not mark the data
  // as changed.
  if (auto* t = qobject_cast<QLineEdit*>(w)) return t->setText(wert);
  auto* c = qobject_cast<QComboBox*>(w);
  if (!c) return;
  // An empty text clears a fixed choice. MatchFixedString compares without regard to case, and a
  // text that is not in the list ends at -1 too, with nothing chosen.
  if (c->isEditable()) c->setEditText(wert);
  else c->setCurrentIndex(wert.isEmpty() ? -1 : c->findText(wert, Qt::MatchFixedString));
}
template <typename Zahl>
requires std::is_integral_v<Zahl>
void zeigen(QWidget* w, Zahl wert) {
  if (auto* k = qobject_cast<QCheckBox*>(w)) k->setChecked(wert);
  else if (auto* c = qobject_cast<QComboBox*>(w)) Combo_auswaehlen(c, Combowahl::Daten, {}, 0, wert);
}

// Selects the entry of the code; a code without entry selects the first one.
void code_oder_erster(QComboBox* c, int64_t code) {
  const int i = c->findData(QVariant::fromValue<qlonglong>(code));
  // An empty list ends at -1, as there is no first entry to fall back on.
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
  // speichern_ausfuehren catches this type inside its loop, before the outer handler for Fehler
  // could turn it into a message and give up.
  Schluesselwechsel() : Fehler(QStringLiteral("Schlüssel vergeben")) {}
};

} // namespace

// Connected from here; each handler checks the level itself, as the double click and
// the take-over of a registration reach them too.
std::span<const Schreibbefehl<Teilnehmer>> Teilnehmer::Schreibbefehle() {
  using T = Teilnehmer;
  // The returned span only points to the table, so the table has to be static; a local array would
  // be gone on return.
  static constexpr Schreibbefehl<T> befehle[] = {
      {"Command4", [](T& f) { f.Command4_Click(); }, Aenderung_Ebene},
      {"Command5", [](T& f) { f.Command5_Click(); }, Aenderung_Ebene},
      {"Command6", [](T& f) { f.Command6_Click(); }, Aenderung_Ebene},
      {"Command7", [](T& f) { f.Command7_Click(); }, Aenderung_Ebene},
  };
  return befehle;
}

// The order of the steps counts: aufbauen creates the controls that binden hands to the binder,
// and the columns and course groups need the lists and combo boxes to exist. The id taken from
// G.Datensatz_ID is not looked up yet; aktivieren does that. If the course groups cannot be read,
// the error is reported and the form is still built.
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
  // Each entry carries its code as item data. lesen takes the code from there, and
  // code_oder_erster finds the entry by it.
  auswahl(F::Folge)->addItem(QStringLiteral("Erstlastschrift"), int{Lastschriftfolge::Erstlastschrift});
  auswahl(F::Folge)->addItem(QStringLiteral("Folgelastschrift"), int{Lastschriftfolge::Folgelastschrift});
  auswahl(F::Mandatsart)->addItem(QStringLiteral("Einzelmandat"), int{Mandatsart::Einzelmandat});
  auswahl(F::Mandatsart)->addItem(QStringLiteral("Dauermandat"), int{Mandatsart::Dauermandat});
}

Teilnehmer::~Teilnehmer() {
  // However the window goes, the participant's lock goes with it.
  try {
    // An exception leaving a destructor would end the program, so a failed release is dropped
    // here.
    sperren_.freigeben();
  } catch (const Fehler&) {
  }
}

// Gives nullptr when the field's control is no line edit. The callers use the result unchecked, so
// a field asked for here must be created as a text box in the table; choices are reached through
// auswahl.
QLineEdit* Teilnehmer::textfeld(Teilnehmerfeld f) const { return qobject_cast<QLineEdit*>(feld(f)); }
QComboBox* Teilnehmer::auswahl(Teilnehmerfeld f) const { return qobject_cast<QComboBox*>(feld(f)); }

// Compares addresses with felder_. Controls outside the table, such as Text6 and Text7, give
// Keins, and so does the line edit inside an editable combo box, because felder_ holds the combo
// box itself.
Teilnehmerfeld Teilnehmer::feld_von(const QObject* steuerelement) const {
  for (std::size_t i = 0; i < felder_.size(); ++i)
    if (felder_[i] == steuerelement) return Teilnehmerfelder[i].feld;
  return F::Keins;
}

Bankfelder Teilnehmer::bankfelder() const {
  return {textfeld(F::Bank)->text(),    textfeld(F::BLZ)->text(), textfeld(F::Konto)->text(),
          textfeld(F::Inhaber)->text(), textfeld(F::BIC)->text(), textfeld(F::IBAN)->text()};
}

// Builds the window in an order that later steps rely on. The head fields are created before those
// of the pages, both before felder_setzen places them, and the extra buttons after the fields
// whose grid rows and tab positions they follow. Connecting and key rules come last, because they
// reach for every control made before.
void Teilnehmer::aufbauen() {
  auto* raster = new QGridLayout(this);
  raster->addLayout(suchleiste(), 0, 0, 2, 1);

  // Right: id, salutation, name and address, then the tab pages.
  auto* kopf = new QGridLayout;
  Text6 = Textfeld_anlegen(this, "Text6", 8);
  kopf->addWidget(new QLabel(QStringLiteral("Datensatz ID "), this), 0, 0);
  kopf->addWidget(Text6, 0, 1, 1, 3);
  felder_anlegen(true);
  Command17 = new QPushButton(QStringLiteral("x"), this);
  Command17->setObjectName(QStringLiteral("Command17"));
  Command17->setToolTip(QStringLiteral("Löschen der eingestellten Anrede"));
  Command17->setFixedWidth(Pixel(375));
  kopf->addWidget(Command17, 1, 2, 1, 2);
  for (int i = 0; i < 2; ++i) {
    Label5[i] = new QLabel(i == 0 ? QStringLiteral(">") : QStringLiteral("<"), this);
    Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
    Label5[i]->hide();
  }
  raster->addLayout(kopf, 0, 1);

  TabStrip1 = new QTabWidget(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  // The grids are indexed from 0 by the page constants, while the frames' object names count from
  // 1.
  QGridLayout* seiten[std::size(Seiten)];
  for (std::size_t i = 0; i < std::size(Seiten); ++i) {
    auto* f = new QFrame(TabStrip1);
    f->setObjectName(QStringLiteral("Frame3(%1)").arg(i + 1));
    f->setAccessibleName(QString::fromUtf8(Seiten[i].rahmen));
    seiten[i] = new QGridLayout(f);
    TabStrip1->addTab(f, QString::fromUtf8(Seiten[i].titel));
  }
  // Every tab in sight: the form widens rather than hide one behind the scroll arrows.
  TabStrip1->setMinimumWidth(TabStrip1->tabBar()->sizeHint().width() + 4);
  felder_anlegen(false);
  felder_setzen(kopf, seiten);
  abrechnung_ergaenzen(seiten[Teilnehmerseite::Abrechnung]);
  listen_anlegen(seiten[Teilnehmerseite::Kontoauszug], seiten[Teilnehmerseite::Kursteilnahmen]);

  Command9 = new QPushButton(QStringLiteral("EMail"), this);
  Command9->setObjectName(QStringLiteral("Command9"));
  Command9->setToolTip(QStringLiteral("EMail an den Teilnehmer/die Teilnehmerin versenden"));
  seiten[Teilnehmerseite::Kommunikation]->addWidget(Command9, feld_zeile(F::Email), 2);
  for (std::size_t i = 0; i < Command14.size(); ++i) {
    Command14[i] = new QPushButton(QStringLiteral("x"), this);
    Command14[i]->setObjectName(QStringLiteral("Command14(%1)").arg(i));
    seiten[Teilnehmerseite::Warteliste]->addWidget(Command14[i], feld_zeile(Warteplaetze[i].gruppe), 1);
    textfeld(Warteplaetze[i].text)->setToolTip(QStringLiteral("Begründung/Erläuterung zum Wartekennzeichen"));
  }
  // The buttons beside a field follow it in the tab order.
  QWidget::setTabOrder(feld(F::Anrede), Command17);
  QWidget::setTabOrder(feld(F::Briefanrede), Command9);
  for (std::size_t i = 0; i < Command14.size(); ++i) QWidget::setTabOrder(feld(Warteplaetze[i].gruppe), Command14[i]);
  raster->addWidget(TabStrip1, 1, 1);
  raster->addLayout(knoepfe_anlegen(), 2, 0, 1, 2);
  raster->setColumnStretch(1, 1);
  verbinden();
  tasten_einrichten();
}

QGridLayout* Teilnehmer::suchleiste() {
  // Left: letters, the participant list, the search line.
  auto* links = new QGridLayout;
  links->setHorizontalSpacing(1);
  for (int i = 0; i < 26; ++i) {
    auto* b = new QPushButton(QString(QChar(u'A' + i)), this);
    b->setObjectName(QStringLiteral("CmdBuchstaben(%1)").arg(i));
    b->setFixedWidth(Pixel(330));
    b->setFocusPolicy(Qt::NoFocus);
    // Two rows of 13 letters: A has i = 0 and stands at row 0, column 0; N has i = 13 and starts
    // row 1.
    links->addWidget(b, i / 13, i % 13);
    connect(b, &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { CmdBuchstaben_Click(i); }); });
    CmdBuchstaben[i] = b;
  }
  ListView3 = new Schluesselansicht(this);
  ListView3->setObjectName(QStringLiteral("ListView3"));
  // Lets the view take one row's height for all of them instead of measuring each, which matters
  // in a long list.
  ListView3->setUniformRowHeights(true);
  liste_ = new Teilnehmerlistenmodell(this);
  ListView3->setModel(liste_);
  links->addWidget(ListView3, 2, 0, 1, 13);
  Label8 = new QLabel(QStringLiteral("Suchen:"), this);
  Label8->setObjectName(QStringLiteral("Label8"));
  Text7 = Textfeld_anlegen(this, "Text7", 10);
  Command2 = new QPushButton(QStringLiteral("Suche"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setToolTip(QStringLiteral("Volltextsuche in Name, Vorname und Anzeige der Ergebnisse zu Beginn der Liste"));
  links->addWidget(Label8, 3, 0, 1, 3);
  links->addWidget(Text7, 3, 3, 1, 7);
  links->addWidget(Command2, 3, 10, 1, 3);
  return links;
}

// Called twice over the same table, with true for the head and with false for the tab pages. The
// index i is that of the table in both runs, which keeps felder_[i] the control of
// Teilnehmerfelder[i]; the other methods depend on this match.
void Teilnehmer::felder_anlegen(bool kopf) {
  // Created in the table's order, which is the tab order.
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i) {
    const Teilnehmerfeldzeile& z = Teilnehmerfelder[i];
    if ((z.seite == Teilnehmerseite::Kopf) != kopf) continue;
    const QString name = QString::fromUtf8(z.steuerelement);
    QWidget* w = nullptr;
    switch (z.taste) {
    case T::Schalter: w = new QCheckBox(QString::fromUtf8(z.beschriftung), this); break;
    case T::Anrede:
    case T::Auswahl:
    case T::Eingabeauswahl: {
      auto* c = new QComboBox(this);
      if (z.taste == T::Eingabeauswahl) {
        // The inner line edit exists only once the combo box is editable, so this must come before
        // the length limit.
        c->setEditable(true);
        c->lineEdit()->setMaxLength(laenge(z));
      }
      w = c;
      break;
    }
    default: w = Textfeld_anlegen(this, z.steuerelement, laenge(z));
    }
    w->setObjectName(name);
    felder_[i] = w;
  }
}

void Teilnehmer::felder_setzen(QGridLayout* kopf, QGridLayout* const* seiten) {
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i) {
    const Teilnehmerfeldzeile& z = Teilnehmerfelder[i];
    // The head is no page, so it is sorted out before z.seite serves as an index into seiten.
    QGridLayout* raster = z.seite == Teilnehmerseite::Kopf ? kopf : seiten[z.seite];
    const Feldplatz& p = z.platz;
    // A check box shows its caption itself and gets no label.
    if (z.beschriftung && z.taste != T::Schalter) {
      auto* l = new QLabel(QString::fromUtf8(z.beschriftung), this);
      l->setBuddy(felder_[i]);
      // The label goes one column to the left, so a field with a caption needs a column of at
      // least 1.
      raster->addWidget(l, p.zeile, p.spalte - 1);
    }
    // With a width of 0 the field is created but not placed here; its position is then the
    // business of the code that builds the surrounding row.
    if (p.breite > 0) raster->addWidget(felder_[i], p.zeile, p.spalte, 1, p.breite);
  }
}

void Teilnehmer::abrechnung_ergaenzen(QGridLayout* a) {
  Command18 = new QPushButton(QStringLiteral("->"), this);
  Command18->setObjectName(QStringLiteral("Command18"));
  Command18->setToolTip(QStringLiteral("IBAN und BIC aus Kto-Nr. und BLZ berechnen."));
  Command18->setFixedWidth(Pixel(450));
  QWidget::setTabOrder(feld(F::Mandatsdatum), Command18);
  a->addWidget(Command18, feld_zeile(F::BLZ), 4);
  // The mandate reference: the stem the program gives, ".", the rest the user types.
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  auto* nummer = new QHBoxLayout;
  nummer->addWidget(Label2);
  nummer->addWidget(new QLabel(QStringLiteral("."), this));
  nummer->addWidget(feld(F::Mandatsrest));
  a->addLayout(nummer, feld_zeile(F::Mandatsrest), 1);
  a->setColumnStretch(1, 1);
  a->setColumnStretch(3, 1);
}

void Teilnehmer::listen_anlegen(QGridLayout* konto, QGridLayout* teilnahmen) {
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Command3 = new QPushButton(QStringLiteral("&Drucken"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setToolTip(QStringLiteral("Ausdruck des Kontoauszuges"));
  konto->addWidget(ListView1, 0, 0, 1, 3);
  konto->addWidget(new QLabel(QStringLiteral("Gebührensaldo "), this), 1, 0);
  konto->addWidget(Label4, 1, 1);
  konto->addWidget(Command3, 1, 2);

  ListView2 = new QTreeWidget(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  Command8 = new QPushButton(QStringLiteral("&Drucken"), this);
  Command8->setObjectName(QStringLiteral("Command8"));
  Command8->setToolTip(QStringLiteral("Drucken einer Liste der bisherigen Kursteilnahmen"));
  teilnahmen->addWidget(ListView2, 0, 0);
  teilnahmen->addWidget(Command8, 1, 0);
}

QHBoxLayout* Teilnehmer::knoepfe_anlegen() {
  Command7 = new QPushButton(QStringLiteral("&Neu"), this);
  Command7->setObjectName(QStringLiteral("Command7"));
  Command4 = new QPushButton(QStringLiteral("Än&dern"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Speichern"), Bild_Speichern,
                          QStringLiteral("Picture2"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Löschen"), Bild_Loeschen,
                          QStringLiteral("Picture3"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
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
  // Each button is put at the very front, so the last one ends up leftmost: 15, then 13, then 10
  // gives the order Command10, Command13, Command15.
  for (QPushButton* b : {Command15, Command13, Command10}) knoepfe->insertWidget(0, b);
  return knoepfe;
}

void Teilnehmer::verbinden() {
  connect(Command1, &QPushButton::clicked, this, &Teilnehmer::Command1_Click);
  connect(Command9, &QPushButton::clicked, this,
          [this] { Fehler_melden([this] { Mail_an_Person(textfeld(F::Email)->text()); }); });
  connect(Command10, &QPushButton::clicked, this, &Teilnehmer::Command10_Click);
  connect(Command13, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command13_Click(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command8_Click(); }); });
  connect(Command15, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command15_Click(); }); });
  // Command4 to Command7 get their click handlers from the table of write commands, each with the
  // level it needs, and are therefore not connected one by one here.
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command18, &QPushButton::clicked, this, &Teilnehmer::Command18_Click);
  connect(Command2, &QPushButton::clicked, this, &Teilnehmer::Command2_Click);
  connect(Command17, &QPushButton::clicked, this, &Teilnehmer::Command17_Click);
  // i is captured by value, so each button keeps its own slot number after the loop has ended.
  for (int i = 0; i < 3; ++i) connect(Command14[i], &QPushButton::clicked, this, [this, i] { Command14_Click(i); });
  connect(ListView3, &QTreeView::clicked, this, [this] { Fehler_melden([this] { ListView3_Click(); }); });
  connect(ListView3, &QTreeView::doubleClicked, this, [this] { Fehler_melden([this] { ListView3_DblClick(); }); });
  // At the top of the window the rows before it are read; the row shown first stays.
  connect(ListView3->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int wert) {
    if (wert != ListView3->verticalScrollBar()->minimum() || !liste_->mehr_davor()) return;
    Fehler_melden([this] {
      // The n rows read in front push the former first row from 0 to n: after 50 new rows it is
      // row 50. Scrolling there keeps the view still for the user and also moves the bar off its
      // minimum.
      if (const int n = liste_->davor_laden(); n > 0)
        ListView3->scrollTo(liste_->index(n, 0), QAbstractItemView::PositionAtTop);
    });
  });
  connect(ListView3->header(), &QHeaderView::sectionClicked, this, &Teilnehmer::ListView3_ColumnClick);
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { ListView2_DblClick(); }); });
  connect(Text7, &QLineEdit::textChanged, this, &Teilnehmer::Text7_Change);
}

void Teilnehmer::tasten_einrichten() {
  // Enter in a search box runs its search at once.
  tasten(
      Text6, T::Ziffern, [this] { Text6_Enter(); }, false);
  tasten(Text7, T::Text, [this] {
    Command2->setFocus();
    Command2_Click();
  });
  // These two are not in the field table and so need the event filter on their own; it selects
  // their text on entry.
  for (QLineEdit* t : {Text6, Text7}) t->installEventFilter(this);
  // What the user changes in a field marks the data.
  const auto markiert = [this] { Fehler_melden([this] { markieren(); }); };
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i) {
    QWidget* w = felder_[i];
    // The key rule goes on the control itself, the combo box included. Further down w may stand
    // for the combo box's inner line edit, which is the one that gets the focus events.
    tasten(w, Teilnehmerfelder[i].taste);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      // activated, clicked and textEdited report what the user does and stay silent when the
      // program sets a value. Loading a record therefore marks nothing, and code that changes a
      // field on the user's behalf has to call markieren itself.
      connect(c, &QComboBox::activated, this, markiert);
      if (QLineEdit* zeile = c->lineEdit()) w = zeile;
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
      connect(k, &QCheckBox::clicked, this, markiert);
    }
    if (auto* t = qobject_cast<QLineEdit*>(w)) connect(t, &QLineEdit::textEdited, this, markiert);
    // Focus events: a box selects its text when entered and is checked when left.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w)) w->installEventFilter(this);
  }
}

void Teilnehmer::binden() {
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i) {
    const Teilnehmerfeldzeile& z = Teilnehmerfelder[i];
    Feld_binden(binder_, felder_[i], z.bindung, z.datenbankfeld);
  }
}

// ---- Opening and activation ----

bool Teilnehmer::aktivieren() {
  // Set by the methods here that open another form on top. Coming back must not reload the list
  // and the record, which would overwrite input; the flag holds for one activation.
  if (Aktivierung_uebergehen) {
    Aktivierung_uebergehen = false;
    return true;
  }
  bool gefunden = false;
  // Kept aside because Liste_laden may select a row, and that sets Teilnehmer_ID anew.
  const int64_t gesucht = Teilnehmer_ID;
  const bool ok = Fehler_melden([&] {
    Felder_initialisieren();
    Liste_laden(false, Teilnehmeranzahl, gesucht, {}, gefunden);
  });
  // With ok false the error has been reported already, and a second message about a missing id
  // would mislead.
  if (ok && gesucht != 0 && !gefunden) {
    // A handed-over id that is not listed: nothing to show and nothing to edit.
    leer_zeigen();
    Meldung(Nicht_gefunden(gesucht), Kritisch);
  }
  Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
  // An empty list is treated like a call for a new participant, so this also catches a reader who
  // opens the form on an empty database. The waiting registration is dropped with it, as this user
  // could not save it.
  if ((Teilnehmeranzahl == 0 || G.Aufrufmodus_Teilnehmer == Personenaufruf::Neu) && !darf_bearbeiten()) {
    // A user who may not create participants browses what there is.
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
    G.Anmeldungsuebergabe = {};
    Form_aktivieren(Teilnehmermodus::Pflege, Teilnehmeranzahl);
  } else if (Teilnehmeranzahl == 0 || G.Aufrufmodus_Teilnehmer == Personenaufruf::Neu) {
    // Command7_Click has to run first: it empties the fields, which would wipe the values that
    // uebernahme_neu fills in. Slot Art decides the kind of take-over: "1" fills a new
    // participant, "2" compares with the one shown.
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Neu;
    Command7_Click();
    if (G.Anmeldungsuebergabe[Uebergabeslot::Art] == u"1") uebernahme_neu();
  } else if (G.Anmeldungsuebergabe[Uebergabeslot::Art] == u"2") {
    uebernahme_abgleich();
  }
  return true;
}

void Teilnehmer::Spalten_definieren() {
  Berichtsliste_einrichten(ListView1, {{"Datum", 120}, {"Umsatz", 540}, {"Betrag", 180}}, Kontobreite);
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight);
  Berichtsliste_einrichten(ListView2, {{"Kursgruppe", 180}, {"Zeitraum", 230}, {"KursNr", 140}, {"Bezeichnung", 250}},
                           Kontobreite);
  Berichtsliste_einrichten(ListView3, {{"Nr", 100}, {"Name", 280}, {"Vorname", 250}, {"Select", 0}}, Listenbreite);
  // The hidden fourth column still serves as a sort key: Command2_Click sorts by column 3 when the
  // search box is empty.
  ListView3->setColumnHidden(3, true);
  // Room for a five-digit number whatever the font.
  ListView3->setColumnWidth(
      0, std::max(ListView3->columnWidth(0), fontMetrics().horizontalAdvance(QStringLiteral("0000000"))));
  ListView3->header()->setSectionsClickable(true);
}

// Resets the choices, the balance and the two lists to an empty state. It does not touch gezeigt_,
// Teilnehmer_ID or the mode, so the callers set these as they need them. The entries of the
// waiting-list boxes stay; just their selection goes.
void Teilnehmer::Felder_initialisieren() {
  QComboBox* anrede = auswahl(F::Anrede);
  anrede->clear();
  anrede->addItems({QStringLiteral("Frau"), QStringLiteral("Herr")});
  anrede->setCurrentIndex(-1);
  // The brackets around placeholders are a setting. If they were "[" and "]", the first entry
  // would read "Liebe/r [Vorname] [Nachname]".
  const QString& auf = G.Platzhalterklammern[1];
  const QString& zu = G.Platzhalterklammern[2];
  QComboBox* briefanrede = auswahl(F::Briefanrede);
  briefanrede->clear();
  briefanrede->addItems(
      {QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu + u' ' + auf + QStringLiteral("Nachname") + zu,
       QStringLiteral("Liebe/r ") + auf + QStringLiteral("Vorname") + zu,
       QStringLiteral("Sehr geehrte Damen und Herren")});
  briefanrede->setCurrentIndex(-1);
  // Taking away the selection is not enough for an editable box; its text is cleared separately.
  briefanrede->setEditText({});
  farbe(Label4, QColor(0, 255, 0));
  Label4->setText(Betrag_aus_Cent(0));
  for (QTreeWidget* l : {ListView1, ListView2}) {
    l->clear();
    l->setEnabled(false);
  }
  Command3->setEnabled(false);
  Command8->setEnabled(false);
  Zahlungsart_in_Combo(auswahl(F::Zahlungsart), 0);
  for (const Warteplatz& p : Warteplaetze) auswahl(p.gruppe)->setCurrentIndex(-1);
}

void Teilnehmer::Command13_Click() {
  if (Teilnehmer_ID == 0) {
    Meldung(QStringLiteral("Bitte markieren Sie zunächst einen Teilnehmer."), Information);
    return;
  }
  // The job gets a copy of the id and so prints the participant of this click, even if another one
  // is chosen later.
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
  // The job is described by functions that Liste_befehlen is given to run; the id is captured by
  // value, so the job does not depend on the form's current selection.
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
  // Liste_Kursteilnahmen takes the participant id alone, so the target and path handed in stay
  // unused.
  a.lauf = [id](int, const QString&) { return Liste_Kursteilnahmen(id); };
  Liste_befehlen(Ziel_Drucker, a);
}

void Teilnehmer::Command10_Click() {
  // The structure is only looked at from here, without its lock.
  G.Aufrufmodus_Kursart = Kursartaufruf::Teilnehmeransicht;
  // Set before the other form opens, as returning from it activates this one again.
  Aktivierung_uebergehen = true;
  Fenster_zeigen(Fensterart::Kursart, this, this);
  Fehler_melden([this] { Kursarten_laden(); });
  // The reloaded lists lost the shown participant's waiting slots.
  if (gezeigt_ && !Bearbeitungsmodus) Teilnehmer_anzeigen(Teilnehmer_ID);
}

void Teilnehmer::Kursarten_laden() {
  // Read before any box is cleared: if the database fails here, the three lists keep their old
  // entries.
  const std::vector<Kursgruppe> gruppen = Kursgruppen_lesen(Hauptdatenbank());
  for (const Warteplatz& p : Warteplaetze) {
    QComboBox* c = auswahl(p.gruppe);
    c->clear();
    for (const Kursgruppe& g : gruppen) c->addItem(g.text, QVariant::fromValue<qlonglong>(g.id));
    c->setCurrentIndex(-1);
  }
}

// ---- Showing one participant ----

void Teilnehmer::Teilnehmer_anzeigen(int64_t id) {
  // Shows a record in three steps: binder_.laden fills the bound fields, codefelder_zeigen those
  // that need a conversion, konto_zeigen the two lists. An error in one of them is reported and
  // skips the steps after it.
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

// Shows the values that the binder has read but that need a conversion or a lookup first. It works
// from the binder's last read state and not from the controls, so it belongs after a successful
// load, start of editing or save.
void Teilnehmer::codefelder_zeigen() {
  QComboBox* anrede = auswahl(F::Anrede);
  anrede->setCurrentIndex(-1);
  // A NULL salutation leaves nothing chosen; findText is not asked at all then.
  if (!binder_.gelesen_null(tf::tln_anrede))
    anrede->setCurrentIndex(anrede->findText(binder_.gelesen_text(tf::tln_anrede), Qt::MatchFixedString));
  code_oder_erster(auswahl(F::Folge), binder_.gelesen_zahl(tf::Tln_SEPA_ErstFolgeLS));
  code_oder_erster(auswahl(F::Mandatsart), binder_.gelesen_zahl(tf::Tln_SEPA_Mandatsart));
  auswahl(F::Briefanrede)->setCurrentIndex(-1);
  auswahl(F::Briefanrede)->setEditText(binder_.gelesen_text(tf::tln_briefanrede));
  const int64_t saldo = binder_.gelesen_zahl(tf::tln_saldo);
  Label4->setText(Betrag_aus_Cent(saldo));
  // Red below zero, green from zero up: -500 cents show red, 0 shows green.
  farbe(Label4, saldo < 0 ? QColor(255, 0, 0) : QColor(0, 192, 0));
  // The first ten characters are the ISO date; a time behind it is cut off. A missing or
  // unreadable date leaves the field empty.
  const QDate mandat = QDate::fromString(binder_.gelesen_text(tf::TLn_SEPA_Mandat_Datum).left(10), Qt::ISODate);
  textfeld(F::Mandatsdatum)->setText(mandat.isValid() ? mandat.toString(u"dd.MM.yyyy") : QString());
  textfeld(F::Mandatsrest)->setText(Mandatsrest(binder_.gelesen_text(tf::TLn_SEPA_Mandat_Nr)));
  textfeld(F::Mandatsrest)->setMaxLength(Mandatsrest_Hoechstlaenge(binder_.id()));
  Label2->setText(Mandatsnummer_Stamm(binder_.id()));
  // No field shows this number. It is kept so that eingaben can hand it on with the visible
  // values.
  letzte_mandat_nr_ = binder_.gelesen_text(tf::TLn_SEPA_letzte_Mandat_Nr);
}

void Teilnehmer::konto_zeigen(int64_t id) {
  Datenbank& db = Hauptdatenbank();
  ListView1->clear();
  for (const Buchungszeile& b : Buchungen_lesen(db, id)) {
    auto* e = new QTreeWidgetItem(ListView1);
    e->setText(0, b.datum);
    e->setText(1, b.text);
    // A booking without an amount leaves the cell empty instead of showing 0.
    if (b.betrag) e->setText(2, Betrag_aus_Cent(*b.betrag));
    e->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    e->setData(0, TagRolle, QString::number(b.id));
  }
  ListView2->clear();
  for (const Teilnahmezeile& t : Teilnahmen_lesen(db, id)) {
    auto* e = new QTreeWidgetItem(ListView2, {t.gruppe, t.zeitraum, t.nummer, t.titel});
    // The course id travels with the row; ListView2_DblClick opens the course by it.
    e->setData(0, TagRolle, QString::number(t.kurs_id));
  }
  for (auto [liste, knopf] : {std::pair{ListView1, Command3}, std::pair{ListView2, Command8}}) {
    const bool zeilen = liste->topLevelItemCount() > 0;
    // Form_aktivieren reads this property on each change of mode to decide whether the list may be
    // enabled, so it has to be kept in step with the rows.
    liste->setProperty("Tag", zeilen ? QStringLiteral("1") : QStringLiteral("0"));
    liste->setEnabled(zeilen);
    knopf->setEnabled(zeilen);
  }
}

void Teilnehmer::leer_zeigen() {
  binder_.neu();
  binder_.verwerfen();
  // From here Command4_Click refuses to edit. Teilnehmer_ID keeps its value, which is why callers
  // can still name the id in a message afterwards.
  gezeigt_ = false;
  Felder_initialisieren();
  for (F f : {F::Mandatsrest, F::Mandatsdatum}) textfeld(f)->clear();
  Label2->clear();
  Text6->clear();
  // Felder_initialisieren has emptied both lists, and the marks must say so, or the next change of
  // mode could enable them again.
  ListView1->setProperty("Tag", QStringLiteral("0"));
  ListView2->setProperty("Tag", QStringLiteral("0"));
}

// ---- The participant list and its search ----

void Teilnehmer::Liste_laden(bool mit_bedingung, int& anzahl, int64_t id, const Bedingung& bedingung, bool& gefunden) {
  gefunden = false;
  Sanduhr sanduhr;
  liste_->bedingung_setzen(mit_bedingung ? &bedingung : nullptr);
  int ziel = -1;
  // Without an id the first row is chosen, provided it stands for a participant, and gefunden
  // stays false. With an id the model reads the rows around it; if it is not listed, ziel is
  // negative and neither the selection nor the shown record is set here.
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

void Teilnehmer::liste_zeile_erneuern(int64_t id, bool anzeigen) {
  // Marks belong to the list as it was read; a save reads it anew without them.
  if (liste_->markiert()) {
    liste_->laden_bei(id);
  } else {
    // Renewing the single row is tried first; a row that is not among the loaded ones afterwards
    // makes the model read around the id.
    liste_->zeile_erneuern(id);
    if (liste_->zeile_von(id) < 0) liste_->laden_bei(id);
  }
  Teilnehmeranzahl = liste_->rowCount();
  const int zeile = liste_->zeile_von(id);
  // The participant may be missing from the list, for example because the filter does not match
  // it; the selection is then left alone.
  if (zeile < 0) return;
  listenzeile_waehlen(zeile);
  // False after a change, when the form already shows what was saved and selecting the row is
  // enough.
  if (anzeigen) ListView3_Click();
}

void Teilnehmer::listenzeile_waehlen(int zeile) {
  const QModelIndex i = liste_->index(zeile, 0);
  // Setting the index from the program does not emit clicked, so the record is not loaded by it.
  // Callers that want it shown call ListView3_Click afterwards.
  ListView3->setCurrentIndex(i);
  ListView3->scrollTo(i);
}

void Teilnehmer::liste_sortieren(int spalte) {
  int zeile = -1;
  bool gefunden = false;
  teilnehmerzeile(zeile, gefunden);
  // Sorting gives the rows new numbers, so the participant is remembered by id and the model
  // returns the row where it stands afterwards.
  const int64_t aktuell = gefunden ? liste_->id(zeile) : 0;
  const int neu = liste_->sortieren(spalte, aktuell);
  if (neu >= 0) ListView3->setCurrentIndex(liste_->index(neu, 0));
}

void Teilnehmer::teilnehmerzeile(int& zeile, bool& gefunden) const {
  const QModelIndex i = ListView3->currentIndex();
  zeile = i.isValid() ? i.row() : -1;
  // Being current and being selected are two things in Qt: a row can hold the focus frame without
  // being selected. Both are required; without a current row zeile is -1.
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
  // A level that only reads looks at the row; it is not told what it may not.
  if (darf_bearbeiten()) Command4_Click();
}

void Teilnehmer::ListView3_ColumnClick(int spalte) { liste_sortieren(spalte); }

void Teilnehmer::CmdBuchstaben_Click(int index) {
  // Sorted by column 1, the name, the participants of one letter stand together. The button's
  // index then gives the letter: 0 is A, 2 is C, 25 is Z.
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
  // Marking and sorting both reorder the list, so the selected participant is kept by id and
  // looked up again below; 0 stands for no selection.
  const int64_t aktuell = gefunden ? liste_->id(zeile) : 0;
  if (!such.isEmpty()) liste_->markieren(such);
  else liste_->sortieren(3);
  // The search selects nothing: a row that was selected stays so when it is still read.
  if (const int z = liste_->zeile_von(aktuell); aktuell != 0 && z >= 0) ListView3->setCurrentIndex(liste_->index(z, 0));
  // The hits stand at the top of the list, so the view returns there even when the selected row is
  // further down.
  if (liste_->rowCount() > 0) ListView3->scrollTo(liste_->index(0, 0));
}

void Teilnehmer::Text7_Change() {
  const QString getippt = Text7->text();
  if (getippt.isEmpty()) return;
  // Follows the typing by moving the view; neither the selection nor the shown record changes. A
  // text without a match leaves the list where it is.
  const int zeile = liste_->anfang_finden(getippt);
  if (zeile < 0) return;
  ListView3->scrollTo(liste_->index(liste_->rowCount() - 1, 0));
  ListView3->scrollTo(liste_->index(zeile, 0), QAbstractItemView::PositionAtTop);
}

void Teilnehmer::Text6_Enter() {
  const int64_t id = Text6->text().toLongLong();
  bool gefunden = false;
  if (!Fehler_melden([&] { Liste_laden(false, Teilnehmeranzahl, id, {}, gefunden); })) return;
  // Liste_laden has already shown the record, so what remains is to move the focus on as the Tab
  // key would.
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
  // A participant form that was itself opened from another form does not open a course form in
  // turn.
  if (G.Aufrufmodus_Teilnehmer == Teilnehmermodus::Fremdformular) return;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, e, gefunden);
  if (!gefunden) return;
  Aktivierung_uebergehen = true;
  G.Kurs_ID = Eintrag_Tag(e).toLongLong();
  G.Aufrufmodus_Kurs = Kursaufruf::Fremdformular;
  Fenster_zeigen(Fensterart::Kursbearbeitung, this, this);
}

// ---- Modes ----

void Teilnehmer::Form_aktivieren(int modus, int anzahl) {
  // Collects everything the switching rules depend on; Teilnehmer_Schaltung then decides group by
  // group. modus is the state to switch to, while aufrufmodus is how the form was opened, and the
  // two differ during editing.
  Teilnehmerlage lage;
  lage.modus = modus;
  lage.ebene = G.Berechtigungen[0];
  lage.anzahl = anzahl;
  lage.aufrufmodus = G.Aufrufmodus_Teilnehmer;
  lage.gezeigt = gezeigt_;
  auto schalten = [&](Teilnehmergruppe g, std::initializer_list<QWidget*> felder) {
    const std::optional<bool> an = Teilnehmer_Schaltung(g, lage);
    // No answer means that the group keeps its present state.
    if (!an) return;
    for (QWidget* w : felder) w->setEnabled(*an);
  };
  schalten(Teilnehmergruppe::IdFeld, {Text6});
  QList<QWidget*> suche{ListView3, Text7, Command2, Label8};
  for (QPushButton* b : CmdBuchstaben) suche << b;
  if (const auto an = Teilnehmer_Schaltung(Teilnehmergruppe::Suche, lage))
    for (QWidget* w : suche) w->setEnabled(*an);
  QList<QWidget*> eingaben{Command17, Command18};
  for (QWidget* w : felder_) eingaben << w;
  for (QPushButton* b : Command14) eingaben << b;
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
  // Command17 is also part of the input group above. This later decision, if there is one,
  // replaces the first, so the order of the calls counts.
  schalten(Teilnehmergruppe::AnredeLoeschen, {Command17});
  for (QTreeWidget* l : {ListView1, ListView2}) {
    // schalten refers to lage itself and not to a copy, so the value set here for each list
    // reaches the rule in the next line.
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
  Vorlagen_mit_Empfaengern_zeigen(this, this, Personenart::Teilnehmer, {0, Teilnehmer_ID, 0, 0});
}

// ---- Editing ----

bool Teilnehmer::darf_bearbeiten() const { return Teilnehmer_bearbeitbar(G.Berechtigungen[0]); }

void Teilnehmer::Command4_Click() {
  // The rights are checked here too: a double click or a take-over reaches this without the button.
  if (!Recht_pruefen(Aenderung_Ebene) || !gezeigt_ || Bearbeitungsmodus) return;
  bool ok = false;
  // The lock is taken before the record is opened for editing, so no other workstation holding to
  // the locks can change it in between. Every later way out of editing has to release it again.
  if (!Fehler_melden([&] { ok = sperren_.nehmen(Teilnehmer_ID, BereichTeilnehmer); }) || !ok) return;
  // Stays false both when the row is gone and when opening it fails; either way the lock goes back
  // and the form is emptied.
  bool da = false;
  Fehler_melden([&] { da = binder_.bearbeiten(); });
  if (!da) {
    // The row went while it was shown: nothing to edit.
    Fehler_melden([this] { sperren_.freigeben(); });
    leer_zeigen();
    Meldung(Nicht_gefunden(Teilnehmer_ID), Kritisch);
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
    return;
  }
  // Opening the record may have brought newer values than those on screen, so the converted fields
  // are shown again as well.
  codefelder_zeigen();
  Bearbeitungsmodus = true;
  Daten_geaendert = false;
  Form_aktivieren(Teilnehmermodus::Bearbeiten, Teilnehmeranzahl);
  // A disabled control takes no focus, so this has to follow Form_aktivieren.
  feld(F::Anrede)->setFocus();
}

void Teilnehmer::Command7_Click() {
  if (!Recht_pruefen(Aenderung_Ebene) || Bearbeitungsmodus) return;
  // No lock is taken: the row does not exist yet and gets its id at the save. Teilnehmer_ID still
  // names the participant shown before, so while Neuer_Datensatz is set the id must not be taken
  // from there; eingaben gives 0 instead.
  Bearbeitungsmodus = true;
  Neuer_Datensatz = true;
  Daten_geaendert = false;
  uebernahme_offen_ = false;
  Form_aktivieren(Teilnehmermodus::Neu, Teilnehmeranzahl);
  // Runs after the change of mode because it disables the account lists and their print buttons,
  // which are empty for a new participant.
  Felder_initialisieren();
  feld(F::Anrede)->setFocus();
  binder_.neu();
  for (F f : {F::Mandatsrest, F::Mandatsdatum}) textfeld(f)->clear();
  Label2->clear();
  Text6->clear();
  // Felder_initialisieren has just filled the payment choice, so the selections are cleared after
  // it. The user has to choose these values; none is preset.
  for (F f : {F::Zahlungsart, F::Folge, F::Mandatsart}) auswahl(f)->setCurrentIndex(-1);
  letzte_mandat_nr_.clear();
}

void Teilnehmer::Command1_Click() {
  // Outside editing there is nothing to lose, so a leftover mark must not lead to a question.
  if (!Bearbeitungsmodus) Daten_geaendert = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, Daten_geaendert);
  if (!darf) return;
  Fehler_melden([this] { sperren_.freigeben(); });
  uebernahme_offen_ = false;
  binder_.verwerfen();
  // The button works in two stages: while a record is only shown it closes the form, while one is
  // edited it ends the editing and leaves the form open.
  if (!Bearbeitungsmodus) {
    schliessen();
    return;
  }
  // Kept before the next line resets the flag, because the way back depends on it: a changed
  // participant is shown again, a new one closes the form if it was opened for that purpose and
  // otherwise leaves it empty.
  const bool neu = Neuer_Datensatz;
  Schliessen_bestaetigt = Neuer_Datensatz = Bearbeitungsmodus = Daten_geaendert = false;
  if (!neu) {
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
    // The participant that was edited is shown again, also when no list row is selected.
    Teilnehmer_anzeigen(Teilnehmer_ID);
  } else if (G.Aufrufmodus_Teilnehmer == Personenaufruf::Neu) {
    schliessen();
  } else {
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
    leer_zeigen();
    Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
  }
}

void Teilnehmer::schliessen() {
  // Calls the base class directly and so passes by this form's own reject() with its question and
  // its release of the lock. The caller must have settled both before, as Command1_Click does.
  Schliessen_bestaetigt = true;
  G.Anmeldungsuebergabe = {};
  QDialog::reject();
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
  Fehler_melden([this] { sperren_.freigeben(); });
  // The event is accepted here and not passed to QDialog::closeEvent, which would call reject()
  // and could ask the same question again.
  e->accept();
}

// Escape ends here when no field has used it up, for instance in the id box, whose rule lets it
// through.
void Teilnehmer::reject() {
  if (!Schliessen_bestaetigt) {
    bool darf = false;
    Abbruch_bestaetigen(darf, Daten_geaendert);
    if (!darf) return;
  }
  Fehler_melden([this] { sperren_.freigeben(); });
  QDialog::reject();
}

// ---- Entries ----

Teilnehmerwerte Teilnehmer::eingaben() const {
  Teilnehmerwerte w;
  // 0 marks a participant that has no row yet; Teilnehmer_ID would still name the one shown
  // before.
  w.id = Neuer_Datensatz ? 0 : Teilnehmer_ID;
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i)
    std::visit([&](auto glied) { lesen(felder_[i], w.*glied); }, Teilnehmerfelder[i].wert);
  w.letzte_mandat_nr = letzte_mandat_nr_;
  return w;
}

// The reverse of eingaben. Setting the controls does not mark the data as changed, so the
// take-over methods set Daten_geaendert themselves.
void Teilnehmer::eingaben_zeigen(const Teilnehmerwerte& w) {
  for (std::size_t i = 0; i < Teilnehmerfeldanzahl; ++i)
    std::visit([&](auto glied) { zeigen(felder_[i], w.*glied); }, Teilnehmerfelder[i].wert);
}

bool Teilnehmer::eventFilter(QObject* o, QEvent* e) {
  auto* box = qobject_cast<QLineEdit*>(o);
  // Selecting is put off until the event loop runs again: a mouse click that brings the focus also
  // sets the cursor and would undo a selection made now. With the box as context, the call is
  // dropped if the box is deleted first.
  if (e->type() == QEvent::FocusIn && box) {
    // Entering a box selects its whole text.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
  } else if (e->type() == QEvent::FocusOut && box) {
    // A message box or a menu taking the focus for a moment is no leaving of the box.
    const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
    if (grund != Qt::ActiveWindowFocusReason && grund != Qt::PopupFocusReason) feld_verlassen(box);
  } else if (o == feld(F::Intern) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
    // The two arrows frame this control while it has the focus. Their place is worked out each
    // time, since the layout may have moved the control since.
    const bool an = e->type() == QEvent::FocusIn;
    const QWidget* intern = feld(F::Intern);
    Label5[0]->move(intern->x() - Pixel(200), intern->y());
    Label5[1]->move(intern->x() + intern->width() + Pixel(300), intern->y());
    for (QLabel* l : Label5) l->setVisible(an);
  }
  // The event is watched and not used up, so the control still handles it.
  return QDialog::eventFilter(o, e);
}

void Teilnehmer::feld_verlassen(QLineEdit* feld) {
  // The checks may show a message, which moves the focus and would lead back here; im_verlassen_
  // stops that second run. Outside editing nothing is checked.
  if (im_verlassen_ || !Bearbeitungsmodus || !feld->isEnabled()) return;
  const Teilnehmerfeld f = feld_von(feld);
  if (f != F::Geburtsdatum && f != F::IBAN && f != F::Mandatsdatum) return;
  im_verlassen_ = true;
  bool ok = true;
  if (f == F::IBAN) {
    // The check works on a copy of the bank fields. Bank and BIC are written back, and the data
    // marked, just when the check has changed one of them.
    Bankfelder b = bankfelder();
    ok = Fehler_melden([&] { ok = IBAN_verlassen(b); }) && ok;
    if (b.bic != textfeld(F::BIC)->text() || b.bank != textfeld(F::Bank)->text()) {
      textfeld(F::BIC)->setText(b.bic);
      textfeld(F::Bank)->setText(b.bank);
      markieren();
    }
  } else {
    QString t = feld->text();
    ok = Datumsfeld_verlassen(t);
    if (ok) feld->setText(t);
  }
  // The focus is still on its way to the next control, so it can be fetched back only after this
  // event is finished.
  if (!ok) QTimer::singleShot(0, feld, [feld] { feld->setFocus(); });
  im_verlassen_ = false;
}

void Teilnehmer::Command17_Click() {
  if (auswahl(F::Anrede)->currentIndex() < 0) return;
  if (Meldung(QStringLiteral("Möchten Sie die eingestellte Anrede löschen?"), Frage | JaNein) != AntwortJa) return;
  auswahl(F::Anrede)->setCurrentIndex(-1);
  markieren();
}

void Teilnehmer::Command14_Click(int index) {
  // The reason goes with its slot, so no reason is saved without a course group.
  auswahl(Warteplaetze[index].gruppe)->setCurrentIndex(-1);
  textfeld(Warteplaetze[index].text)->clear();
  markieren();
}

void Teilnehmer::Command18_Click() {
  Bankfelder b = bankfelder();
  bool geaendert = false;
  Fehler_melden([&] { geaendert = IBAN_BIC_berechnen_lassen(b); });
  // b is a copy, so a calculation that was refused or failed leaves the fields untouched.
  if (!geaendert) return;
  textfeld(F::Bank)->setText(b.bank);
  textfeld(F::BIC)->setText(b.bic);
  textfeld(F::IBAN)->setText(b.iban);
  markieren();
}

// ---- Saving ----

void Teilnehmer::Command5_Click() {
  if (!Recht_pruefen(Aenderung_Ebene) || !Bearbeitungsmodus) return;
  Teilnehmerpruefung p;
  // The check works on what the controls hold now; a save is reached only when it ran without an
  // error and found no fault.
  if (!Fehler_melden([&] { p = Teilnehmer_pruefen(eingaben(), G.Tagesdatum); })) return;
  if (!p.ok) {
    // Refused without a field to go to: there is no focus to set, and editing goes on.
    if (p.feld == F::Keins) return;
    // The page is turned first, because a control on a hidden page cannot show the focus.
    if (p.abrechnung) TabStrip1->setCurrentIndex(Teilnehmerseite::Abrechnung);
    feld(p.feld)->setFocus();
    return;
  }
  // Noted now, because the flag is cleared before the list is renewed and the renewal still
  // depends on it.
  const bool neu = Neuer_Datensatz;
  if (!speichern_ausfuehren()) return;

  // A registration handed over is linked to the participant saved from it, once.
  if (uebernahme_offen_ && (uebernahme_id_ == 0 || uebernahme_id_ == Teilnehmer_ID)) {
    G.Anmeldung_uebernommen = 1;
    G.Anmeldung_Teilnehmer_ID = Teilnehmer_ID;
  }
  uebernahme_offen_ = false;
  if (G.Aufrufmodus_Teilnehmer == Personenaufruf::Neu) G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  Bearbeitungsmodus = Neuer_Datensatz = Daten_geaendert = false;
  // Released after the data is written, so another workstation that takes the lock next reads the
  // saved state.
  Fehler_melden([this] { sperren_.freigeben(); });
  Fehler_melden([this, neu] {
    // The filter in force stays in force; a participant saved with values outside it may therefore
    // drop out of the list.
    liste_->bedingung_setzen(Filtermodus != 0 ? &Filterbedingung : nullptr);
    // A changed participant stands in the form as the save left it: his bookings and
    // courses are the same, so he is not read again.
    if (!neu) {
      gezeigt_ = true;
      codefelder_zeigen();
    }
    // A new participant is loaded in full through the row's click, a changed one just has its row
    // selected.
    liste_zeile_erneuern(Teilnehmer_ID, neu);
  });
  Form_aktivieren(G.Aufrufmodus_Teilnehmer, Teilnehmeranzahl);
}

bool Teilnehmer::speichern_ausfuehren() {
  const Teilnehmerwerte w = eingaben();
  // fertig receives the checked form of the date and stays empty when the field is empty, so a
  // mandate without a date passes.
  QString mandatsdatum = w.mandat_datum.trimmed(), fertig;
  if (!mandatsdatum.isEmpty() && !Datum_pruefen(mandatsdatum, fertig)) {
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    TabStrip1->setCurrentIndex(Teilnehmerseite::Abrechnung);
    feld(F::Mandatsdatum)->setFocus();
    return false;
  }
  const QString tabelle = QString::fromUtf8(tf::tabelle);
  try {
    Datenbank& db = Hauptdatenbank();
    // Cuts a text to the size of its column; a size of 0 or less sets no limit and leaves the text
    // whole.
    auto begrenzt = [&](const char* feld, const QString& text) {
      const int groesse = db.feldgroesse(tabelle, QString::fromUtf8(feld));
      return Wert(groesse > 0 ? text.left(groesse) : text);
    };
    const QString bank = Bankname_bereinigen(w.bank, db.feldgroesse(tabelle, QString::fromUtf8(tf::tln_bank)));
    const QString iban = IBAN_bereinigen(w.iban);
    // The mandate reference contains the id, so id and values are worked out anew in each round.
    // With id 42 and rest "1" the reference is "00042.1"; if another workstation takes 42 first,
    // the next round may get 43 and builds "00043.1". After five rounds the user is asked to try
    // again. A change of an existing participant keeps its id and never needs a second round.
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
        continue; // another workstation added a participant meanwhile
      }
      // Bank name and IBAN were cleaned before the save, so the fields are brought in line with
      // what was stored.
      textfeld(F::Bank)->setText(bank);
      textfeld(F::IBAN)->setText(iban);
      return true;
    }
    Meldung(QStringLiteral("Der Teilnehmer konnte nicht gespeichert werden. Bitte versuchen Sie es noch einmal."),
            Kritisch);
  } catch (const Eingabefehler& e) {
    // Caught ahead of Fehler, because this error can name the control at fault, which then gets
    // the focus.
    Meldung(e.meldung(), Kritisch);
    if (e.feld()) e.feld()->setFocus();
  } catch (const Fehler& e) {
    Meldung(e.meldung(), Kritisch);
  }
  return false;
}

// ---- Deleting ----

void Teilnehmer::Command6_Click() {
  // Deleting is possible just while a saved participant is being edited, when this form already
  // holds its lock. A new one has no row to delete.
  if (!Recht_pruefen(Aenderung_Ebene) || !Bearbeitungsmodus || Neuer_Datensatz) return;
  if (Meldung(QStringLiteral("Möchten Sie den Teilnehmer löschen?"), Frage | JaNein) != AntwortJa) return;
  Loeschergebnis ergebnis = Loeschergebnis::NichtGefunden;
  if (!Fehler_melden([&] { ergebnis = Teilnehmer_loeschen(Hauptdatenbank(), Teilnehmer_ID); })) return;
  int stil = 0;
  const QString text = Loeschmeldung(ergebnis, stil);
  // Only a final or a soft deletion counts as done. With any other result the message is shown and
  // the editing continues, lock included.
  if (ergebnis != Loeschergebnis::Endgueltig && ergebnis != Loeschergebnis::Weich) {
    Meldung(text, stil);
    return;
  }
  // Released before the message, so the lock is not held for as long as the message stands open.
  Fehler_melden([this] { sperren_.freigeben(); });
  Meldung(text, stil);
  binder_.verwerfen();
  Bearbeitungsmodus = Daten_geaendert = false;
  uebernahme_offen_ = false;
  gezeigt_ = false;
  Fehler_melden([this] {
    const int64_t weg = Teilnehmer_ID;
    // The filter is lifted, so the participant shown next is the first of the whole list and not
    // of a selection.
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
  // Starts from the values of the emptied form, so whatever the registration does not fill stays
  // as a new participant has it.
  Teilnehmerwerte w = eingaben();
  Anmeldung_als_neuer_Teilnehmer(w, G.Anmeldungsuebergabe);
  eingaben_zeigen(w);
  // Emptied as soon as it is used, so a later activation does not take the same registration over
  // again.
  G.Anmeldungsuebergabe = {};
  uebernahme_offen_ = true;
  // 0 stands for an id that is not known yet: Command5_Click then links the registration to
  // whatever id the save gives.
  uebernahme_id_ = 0;
  // Cancelling now asks first, although the user has typed nothing.
  Daten_geaendert = true;
}

void Teilnehmer::uebernahme_abgleich() {
  const int64_t id = Teilnehmer_ID;
  if (gezeigt_) Command4_Click();
  // Command4_Click returns nothing, so the mode tells whether the lock was taken and the record
  // opened.
  if (!Bearbeitungsmodus) {
    // Not shown or locked elsewhere: the record is not touched and nothing is reported.
    G.Anmeldungsuebergabe = {};
    return;
  }
  Teilnehmerwerte w = eingaben();
  // Fills w from the registration and reports whether that changed anything; the controls still
  // show the stored values.
  const bool geaendert = Anmeldung_abgleichen(w, G.Anmeldungsuebergabe);
  G.Anmeldungsuebergabe = {};
  if (!geaendert) {
    Meldung(QStringLiteral("Die Anmeldedaten entsprechen dem gespeicherten Datensatz. Eine Aktualisierung "
                           "ist nicht erforderlich."),
            Information);
    // Nothing has to be saved, yet the registration counts as taken over and is linked to this
    // participant. Command1_Click then ends the editing and releases the lock; it finds no change
    // marked.
    G.Anmeldung_uebernommen = 1;
    G.Anmeldung_Teilnehmer_ID = id;
    Command1_Click();
    return;
  }
  eingaben_zeigen(w);
  uebernahme_offen_ = true;
  // Ties the open take-over to this participant: Command5_Click links the registration only if the
  // saved id is the same.
  uebernahme_id_ = id;
  Daten_geaendert = true;
}

} // namespace velkaro
