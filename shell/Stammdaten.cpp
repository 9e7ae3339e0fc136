#include "shell/Stammdaten.h"

#include "core/Codes.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Modustabelle.h"
#include "core/Stammdaten.h"
#include "debit/Sev_Sepa.h"
#include "shell/Menuestatus.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace velkaro {
namespace {
using F = Stammdaten::Feld;
using Z = Zeichenart;
// stamm.dat has no schema: the widths are the table's own.
// clang-format off
constexpr Stammdaten::Zeile Tabelle[] = {
    {{F::Name1, "Text1(0)", nullptr, nullptr, Z::Alle, -1, 60}, 0},
    {{F::Name2, "Text1(1)", nullptr, nullptr, Z::Alle, -1, 60}, 1},
    {{F::Strasse, "Text1(2)", "Straße ", nullptr, Z::Alle, -1, 40}, 2},
    {{F::PLZ, "Text1(3)", "Ort ", nullptr, Z::Ziffern, -1, 5}, 3},
    {{F::Ort, "Text1(4)", nullptr, nullptr, Z::Alle, -1, 40}, 3, 2},
    {{F::Telefon, "Text1(5)", "Telefon / Telefax ", nullptr, Z::Telefon, -1, 20}, 4},
    {{F::Telefax, "Text1(6)", nullptr, nullptr, Z::Telefon, -1, 20}, 4, 2},
    {{F::Ansprechpartner, "Text1(7)", "Ansprechpartner ", nullptr, Z::Alle, -1, 40}, 7},
    {{F::Bank, "Text1(8)", "Bank ", nullptr, Z::Grossbuchstaben, -1, 27}, 8},
    {{F::BLZ, "Text1(9)", nullptr, nullptr, Z::Ziffern, -1, 8}, 10, 2},
    {{F::Kontonummer, "Text1(10)", " Konto-Nr. / BLZ ", nullptr, Z::Ziffern, -1, 10}, 10},
    {{F::Kontoinhaber, "Text1(11)", "Kontoinhaber ", nullptr, Z::GrossbuchstabenZiffern, -1, 27}, 9},
    {{F::Email, "Text1(12)", "EMail ", nullptr, Z::Alle, -1, 40}, 5},
    {{F::IBAN, "Text1(13)", "IBAN / BIC ", nullptr, Z::GrossbuchstabenZiffern, -1, 34}, 11},
    {{F::BIC, "Text1(14)", nullptr, nullptr, Z::GrossbuchstabenZiffern, -1, 11}, 11, 2},
    {{F::Glaeubiger_ID, "Text1(15)", "Gläubiger-ID ", nullptr, Z::GrossbuchstabenZiffern, -1, 20}, 12},
    {{F::Anrede_Ansprechpartner, "Combo1", "Anrede ", nullptr, Z::Alle, -1}, 6, 1, true},
    {{F::SEPA_Automatik, "Combo2", "SEPA-Automatik ", nullptr, Z::Alle, -1}, 13, 1, true},
};
// clang-format on
constexpr int Knopfzeile = 14;

// The name lines belong to the facility and are never edited here.
bool namenszeile(F f) { return f == F::Name1 || f == F::Name2; }

// The groups of controls of the two modes.
enum Stammgruppe : std::size_t { Eingaben, Namen, Aendern, Sichern, Abbrechen };
enum class Regel : char { Aus, Ein, Bleibt, WennRecht };
using R = Regel;
constexpr Modustabelle<Regel, 2, Abbrechen + 1> Modi = {{Stammdaten::Ansicht, Stammdaten::Bearbeitung},
                                                        {{
                                                            /* Eingaben  */ {R::Aus, R::Ein},
                                                            /* Namen     */ {R::Aus, R::Aus},
                                                            /* Aendern   */ {R::WennRecht, R::Aus},
                                                            /* Sichern   */ {R::Aus, R::Ein},
                                                            /* Abbrechen */ {R::Bleibt, R::Ein},
                                                        }}};

// Changing needs a level below 3; level 0 is no access at all.
bool darf_aendern() { return Ebene_unter(G.Berechtigungen[0], Stammdaten_Ebene); }

// The checks of the input in their order, before the bank-data check.
struct Pruefung {
  F feld;
  bool (*fehlerhaft)(const QString& text);
  const char* meldung;
};
bool leer(const QString& t) { return t.isEmpty(); }
const Pruefung Pruefungen[] = {
    {F::Strasse, leer, "Die Strasse wurde fehlerhaft erfaßt."},
    {F::PLZ, [](const QString& t) { return t.size() != 5; }, "Die Postleitzahl ist fehlerhaft."},
    {F::Ort, leer, "Der Ort wurde fehlerhaft erfaßt."},
    {F::Bank, leer, "Die Bezeichnung Ihrer Bank wurde fehlerhaft erfaßt."},
    {F::BLZ, [](const QString& t) { return t.size() != 8; }, "Die Bankleitzahl Ihrer Bank ist fehlerhaft."},
    {F::Kontonummer, leer, "Die Kontonummer Ihrer Bankverbindung wurde fehlerhaft erfaßt."},
};
// The field of a refusal of the bank-data check; none when it passed.
std::optional<F> bankfokus(int ergebnis) {
  switch (ergebnis) {
  case Bankpruefergebnis::Bankname: return F::Bank;
  case Bankpruefergebnis::BLZ: return F::BLZ;
  case Bankpruefergebnis::Kontonummer: return F::Kontonummer;
  case Bankpruefergebnis::IBAN: return F::IBAN;
  case Bankpruefergebnis::Kontoinhaber: return F::Kontoinhaber;
  default: return std::nullopt;
  }
}

// Enter moves on and Escape back; every other key may change the input.
Tastenwirkung stammtaste(const Feldzustand&, int taste) {
  if (taste == TasteEnter) return {Tastenwirkung::Weiter};
  if (taste == TasteEscape) return {Tastenwirkung::Zurueck};
  return {Tastenwirkung::Durchlassen, 0, true};
}
} // namespace

std::span<const Stammdaten::Zeile> Stammdaten::Felder() { return Tabelle; }

// Connected from here; each handler checks the level itself.
std::span<const Schreibbefehl<Stammdaten>> Stammdaten::Schreibbefehle() {
  static constexpr Schreibbefehl<Stammdaten> befehle[] = {
      {"Command1", [](Stammdaten& f) { f.aendern(); }, Stammdaten_Ebene},
      {"cmdApply", [](Stammdaten& f) { f.speichern(); }, Stammdaten_Ebene},
      {"cmdOK", [](Stammdaten& f) { f.ok(); }, Stammdaten_Ebene},
  };
  return befehle;
}

Stammdaten::Stammdaten(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Stammdaten"));
  felder_anlegen();
  Command1 = new QPushButton(QStringLiteral("Ändern"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("i"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setToolTip(QStringLiteral("Info zur Sepa-Automatik"));
  cmdApply = Befehlsknopf(this, QStringLiteral("cmdApply"), QStringLiteral("&Speichern"), Bild_Speichern,
                          QStringLiteral("Picture3"));
  cmdOK = Befehlsknopf(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), Bild_OK, QStringLiteral("Picture2"));
  cmdCancel = Befehlsknopf(this, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                           QStringLiteral("Picture1"));

  auto* r = new QGridLayout(this);
  felder_anordnen(r);
  r->addWidget(Command2, Feldzeile(Tabelle, F::SEPA_Automatik)->zeile, 2);
  auto* knoepfe = Knopfleiste({cmdApply, cmdOK, cmdCancel});
  knoepfe->insertWidget(0, Command1);
  r->addLayout(knoepfe, Knopfzeile, 0, 1, 3);

  Form_initialisieren(this, 7300, 7640);
  static_cast<QComboBox*>(feld(F::Anrede_Ansprechpartner))->addItems({QStringLiteral("Herr"), QStringLiteral("Frau")});
  static_cast<QComboBox*>(feld(F::SEPA_Automatik))->addItems({QStringLiteral("Nein"), QStringLiteral("Ja")});
  Stammdaten_anzeigen();

  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(cmdCancel, &QPushButton::clicked, this, &Stammdaten::abbrechen);
  connect(Command2, &QPushButton::clicked, this, &Stammdaten::info);
}

void Stammdaten::felder_anlegen() {
  for (const Zeile& z : Tabelle) {
    QWidget* w = nullptr;
    if (z.liste) {
      w = new QComboBox(this);
      w->setObjectName(QString::fromUtf8(z.steuerelement));
      // Keys in a list only move on and back; choosing an item marks nothing unsaved.
      Tastensteuerung_einrichten(w);
    } else {
      QLineEdit* t = Textfeld_anlegen(this, z.steuerelement, z.laenge);
      Zeichenfilter_einrichten(t, z.taste);
      Tastenfilter_einrichten(t, {stammtaste, [this] { ungespeichert_ = true; }, {}, {}});
      // Cutting and undoing change the input without a key the rule sees.
      connect(t, &QLineEdit::textEdited, this, [this] { ungespeichert_ = true; });
      t->installEventFilter(this);
      w = t;
    }
    felder_[static_cast<std::size_t>(z.feld)] = w;
  }
}

void Stammdaten::felder_anordnen(QGridLayout* r) {
  for (const Zeile& z : Tabelle) {
    if (z.beschriftung) {
      auto* titel = new QLabel(QString::fromUtf8(z.beschriftung), this);
      titel->setBuddy(feld(z.feld));
      r->addWidget(titel, z.zeile, 0);
    }
    if (z.spalte == 2) {
      r->addWidget(feld(z.feld), z.zeile, 2);
      continue;
    }
    // Alone on its line the field takes both columns; the SEPA list has the info button beside it.
    bool daneben = z.feld == F::SEPA_Automatik;
    for (const Zeile& n : Tabelle) daneben = daneben || (n.zeile == z.zeile && n.spalte == 2);
    r->addWidget(feld(z.feld), z.zeile, 1, 1, daneben ? 1 : 2);
  }
  // A German IBAN in full, without scrolling.
  QLineEdit* iban = textfeld(F::IBAN);
  iban->setMinimumWidth(iban->fontMetrics().horizontalAdvance(QStringLiteral("DE00000000000000000000")) + 12);
}

QLineEdit* Stammdaten::textfeld(Feld f) const { return static_cast<QLineEdit*>(feld(f)); }

bool Stammdaten::aktivieren() {
  Form_aktivieren(Ansicht);
  return true;
}

void Stammdaten::Stammdaten_anzeigen() {
  for (const Zeile& z : Tabelle) {
    const QString& wert = G.Stammdatenwerte[static_cast<std::size_t>(z.feld)];
    if (!z.liste) {
      textfeld(z.feld)->setText(wert);
      continue;
    }
    auto* liste = static_cast<QComboBox*>(feld(z.feld));
    const int i = liste->findText(wert, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The salutation may be none of the list; the SEPA-Automatik is "Nein" unless it is "Ja".
    liste->setCurrentIndex(i < 0 && z.feld == F::SEPA_Automatik ? 0 : i);
  }
}

void Stammdaten::Stammdaten_speichern() {
  // The program sees the new values only once stamm.dat holds them.
  Stammdatenfeld werte = G.Stammdatenwerte;
  for (const Zeile& z : Tabelle) {
    QString& wert = werte[static_cast<std::size_t>(z.feld)];
    if (!z.liste) {
      wert = textfeld(z.feld)->text();
    } else {
      auto* liste = static_cast<QComboBox*>(feld(z.feld));
      wert = liste->currentIndex() < 0 ? QString() : liste->currentText();
    }
  }
  Stammdaten_schreiben(G.Einrichtungsordner, werte);
  G.Stammdatenwerte = werte;
}

void Stammdaten::Form_aktivieren(int modus) {
  const auto schalten = [&](Stammgruppe g, std::initializer_list<QWidget*> steuerelemente) {
    const std::optional<bool> an = Modi.schaltung(g, modus, [](Regel r) -> std::optional<bool> {
      switch (r) {
      case R::Aus: return false;
      case R::Ein: return true;
      case R::Bleibt: return std::nullopt;
      case R::WennRecht: return darf_aendern();
      }
      return std::nullopt;
    });
    if (an)
      for (QWidget* w : steuerelemente) w->setEnabled(*an);
  };
  for (const Zeile& z : Tabelle) schalten(namenszeile(z.feld) ? Namen : Eingaben, {feld(z.feld)});
  schalten(Aendern, {Command1});
  schalten(Sichern, {cmdOK, cmdApply});
  schalten(Abbrechen, {cmdCancel});
}

bool Stammdaten::fehlerAn(Feld f, const QString& text) {
  if (!text.isEmpty()) Meldung(text, Kritisch);
  feld(f)->setFocus();
  return true;
}

void Stammdaten::PlausiKontrolle(int& fehler) {
  fehler = 1;
  for (const Pruefung& p : Pruefungen)
    if (p.fehlerhaft(textfeld(p.feld)->text())) {
      fehlerAn(p.feld, QString::fromUtf8(p.meldung));
      return;
    }
  const auto text = [this](F f) { return textfeld(f)->text(); };
  const int code = Bankdaten_pruefen(text(F::Bank), text(F::BLZ), text(F::Kontonummer), true, text(F::IBAN),
                                     text(F::BIC), text(F::Kontoinhaber));
  // The check has shown its own message; only the focus is ours.
  if (const std::optional<F> f = bankfokus(code)) {
    fehlerAn(*f, {});
    return;
  }
  fehler = 0;
}

namespace {
// The file steps of the buttons fail with a typed error: shown, and the form keeps
// its state and input.
template <class F> bool gelungen(F&& schritt, const QString& zusatz = {}) {
  try {
    schritt();
    return true;
  } catch (const Fehler& f) {
    Meldung(zusatz.isEmpty() ? f.meldung() : f.meldung() + QStringLiteral("\n\n") + zusatz, Kritisch);
    return false;
  }
}

const QString Nicht_gespeichert = QStringLiteral("Die Stammdaten wurden nicht gespeichert.");
} // namespace

void Stammdaten::aendern() {
  if (!Recht_pruefen(Stammdaten_Ebene)) return;
  bool ok = false;
  if (!gelungen([&] { ok = sperren_.nehmen(0, Bereich::Stammdaten); }) || !ok) return;
  bearbeitung_ = true;
  Form_aktivieren(Bearbeitung);
  feld(F::Strasse)->setFocus();
}

bool Stammdaten::eingabe_gut() {
  int fehler = 1;
  // The bank-data check reads files of its own.
  return gelungen([&] { PlausiKontrolle(fehler); }) && fehler == 0;
}

void Stammdaten::speichern() {
  if (!Recht_pruefen(Stammdaten_Ebene) || !eingabe_gut()) return;
  if (!gelungen([this] { Stammdaten_speichern(); }, Nicht_gespeichert)) return;
  ungespeichert_ = false;
  Form_aktivieren(Ansicht);
}

void Stammdaten::ok() {
  if (!Recht_pruefen(Stammdaten_Ebene) || !eingabe_gut()) return;
  // Not saved: the form stays in edit mode and keeps the lock.
  if (!gelungen([this] { Stammdaten_speichern(); }, Nicht_gespeichert)) return;
  // Saved: the form closes even when the lock cannot be released now (the message
  // says so); the next sign-on or exit here releases it.
  gelungen([this] { sperren_.alle_freigeben(); });
  ungespeichert_ = false;
  schliessen_ = true;
  accept();
}

void Stammdaten::abbrechen() {
  if (!bearbeitung_) ungespeichert_ = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, ungespeichert_);
  if (!darf) return;
  // All of the user's locks here go, not only the master data's.
  const bool freigegeben = gelungen([this] { sperren_.alle_freigeben(); });
  if (bearbeitung_) {
    // The lock this form holds stays, and so does the edit mode, until it is released.
    if (!freigegeben) return;
    bearbeitung_ = ungespeichert_ = schliessen_ = false;
    // What was typed is discarded: the form shows what is stored.
    Stammdaten_anzeigen();
    Form_aktivieren(Ansicht);
    return;
  }
  schliessen_ = true;
  reject();
}

void Stammdaten::info() {
  Meldung(QStringLiteral("Diese Funktion bildet mit jeder Kurssollstellung automatisch SEPA-Einzelmandate für "
                         "die Teilnehmer, bei denen folgende Bedingungen zutreffen:\n\n"
                         "- Es sind gültige Bankdaten hinterlegt.\n"
                         "- Es ist kein aktives Mandat vorhanden\n\n"
                         "Es werden Einzelmandate erstellt, bei denen die Mandatsnummer aus der "
                         "Teilnehmer-ID und der Kusrsnummer gebildet wird. Das Mandatsdatum ist das "
                         "Tagesdatum der Sollstellung.\n"
                         "Hinweis: Einzelmandate werden automatisch nach einmaliger Verwendung deaktiviert."),
          Information);
}

bool Stammdaten::eventFilter(QObject* objekt, QEvent* ereignis) {
  // A box entered gets its whole text selected.
  if (ereignis->type() == QEvent::FocusIn)
    if (auto* feld = qobject_cast<QLineEdit*>(objekt)) QTimer::singleShot(0, feld, &QLineEdit::selectAll);
  return QDialog::eventFilter(objekt, ereignis);
}

void Stammdaten::reject() {
  // The close box and Escape both end here: only after the question.
  if (Schliessen_bestaetigen(schliessen_, ungespeichert_)) QDialog::reject();
}

} // namespace velkaro
