/*
 * Ties the input widgets of a form to the fields of one table row. The form first registers its
 * widgets as bindings; showing, clearing and collecting values all walk that list. A row is loaded
 * for display, then opened for editing or replaced by a new one, and only in those last two states
 * can it be saved. The row as last read is kept and compared with the database inside the saving
 * transaction, so a change made at another workstation is refused instead of overwritten.
 */
#include "core/Datensatzbinder.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Texte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>

#include <algorithm>

namespace velkaro {

std::optional<int64_t> Eingabe_in_Cent(const QString& text) { return Cent_aus_Eingabe(text); }

namespace {
const QString Meldung_Betragsfehler = QStringLiteral(
    "Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit Dezimalkomma ein.");
const QString Meldung_Zahlfehler = QStringLiteral(
    "Sie haben die Zahl nicht korrekt erfaßt. Bitte geben Sie nur Ziffern ein.");
const QString Meldung_geaendert = QStringLiteral(
    "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert. Ihre Eingaben wurden "
    "nicht gespeichert. Brechen Sie die Bearbeitung ab und nehmen Sie Ihre Änderungen erneut vor.");
const QString Meldung_geloescht = QStringLiteral(
    "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Ihre Eingaben wurden "
    "nicht gespeichert.");

// Brackets allow names with spaces or reserved words in the SQL text. Nothing is escaped, so table
// and field names must not contain "]".
QString klammern(const QString& name) { return u'[' + name + u']'; }

// An empty text passes, and an empty number field is therefore stored as 0. A sign fails, so "-5"
// is refused, as are digits of other scripts.
bool nur_ziffern(const QString& t) {
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}
} // namespace

Datensatzbinder::Datensatzbinder(QString tabelle, QString schluessel)
    : tabelle_(std::move(tabelle)), schluessel_(std::move(schluessel)) {}

// The pointer is kept as it is, so the widget must live as long as the binder uses it. The Art
// stored here decides which static_cast is applied later and must match the widget's real type.
void Datensatzbinder::text(QLineEdit* feld, const char* name) {
  bindungen_.push_back({Art::Text, feld, QString::fromUtf8(name), {}, Kombiart::Daten, std::nullopt});
}
void Datensatzbinder::text(QTextEdit* feld, const char* name) {
  bindungen_.push_back({Art::Mehrzeilig, feld, QString::fromUtf8(name), {}, Kombiart::Daten, std::nullopt});
}
void Datensatzbinder::betrag(QLineEdit* feld, const char* name) {
  bindungen_.push_back({Art::Betrag, feld, QString::fromUtf8(name), {}, Kombiart::Daten, std::nullopt});
}
// One widget fills two fields: the date text goes to name, its number to def_name. Only the text
// is read back for display.
void Datensatzbinder::datum(QLineEdit* feld, const char* name, const char* def_name) {
  bindungen_.push_back(
      {Art::Datum, feld, QString::fromUtf8(name), QString::fromUtf8(def_name), Kombiart::Daten, std::nullopt});
}
void Datensatzbinder::ganzzahl(QLineEdit* feld, const char* name) {
  bindungen_.push_back({Art::Ganzzahl, feld, QString::fromUtf8(name), {}, Kombiart::Daten, std::nullopt});
}
void Datensatzbinder::janein(QCheckBox* feld, const char* name) {
  bindungen_.push_back({Art::JaNein, feld, QString::fromUtf8(name), {}, Kombiart::Daten, std::nullopt});
}
// With ohne_auswahl, that value is stored when nothing is selected. Without it the field is left
// out of the statement: an update keeps the old value, an insert takes the default.
void Datensatzbinder::auswahl(QComboBox* feld, const char* name, Kombiart art, std::optional<int64_t> ohne_auswahl) {
  bindungen_.push_back({Art::Auswahl, feld, QString::fromUtf8(name), {}, art, ohne_auswahl});
}

// Reads all columns, not just the bound ones, so that speichern also notices changes to fields the
// form does not show. Null is kept apart from the text because Null and "" would otherwise look
// alike.
std::optional<Datensatzbinder::Zeile> Datensatzbinder::lesen(Datenbank& db, int64_t id) const {
  Abfrage q(db, QStringLiteral("select * from %1 where %2 = ?;").arg(klammern(tabelle_), klammern(schluessel_)),
            {Wert(static_cast<long long>(id))});
  if (!q.naechste()) return std::nullopt;
  Zeile z;
  for (int i = 0; i < q.spaltenanzahl(); ++i)
    z.push_back({q.spaltenname(i), q.istNull(i), q.istNull(i) ? QString() : q.text(i)});
  return z;
}

// The pointer leads into zeile_ and is valid only until the row is replaced. It is null for an
// unknown field and for every field of a new record, which the readers below turn into "", 0 or
// Null.
const Datensatzbinder::Spalte* Datensatzbinder::spalte(const char* name) const {
  const QString n = QString::fromUtf8(name);
  for (const Spalte& s : zeile_)
    if (s.name.compare(n, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

QString Datensatzbinder::gelesen_text(const char* name) const {
  const Spalte* s = spalte(name);
  return s ? s->text : QString();
}
int64_t Datensatzbinder::gelesen_zahl(const char* name) const { return gelesen_text(name).toLongLong(); }
bool Datensatzbinder::gelesen_null(const char* name) const {
  const Spalte* s = spalte(name);
  return !s || s->null;
}

void Datensatzbinder::zeigen() {
  for (const Bindung& b : bindungen_) {
    const QByteArray name = b.name.toUtf8();
    const QString t = gelesen_text(name.constData());
    const bool null = gelesen_null(name.constData());
    switch (b.art) {
    case Art::Text:
    case Art::Datum: static_cast<QLineEdit*>(b.feld)->setText(t); break;
    case Art::Mehrzeilig: static_cast<QTextEdit*>(b.feld)->setPlainText(t); break;
    // A Null amount is shown as zero cents, whereas a Null whole number below leaves its field
    // blank.
    case Art::Betrag: static_cast<QLineEdit*>(b.feld)->setText(Betrag_aus_Cent(t.toLongLong())); break;
    case Art::Ganzzahl:
      static_cast<QLineEdit*>(b.feld)->setText(null ? QString() : QString::number(t.toLongLong()));
      break;
    case Art::JaNein: static_cast<QCheckBox*>(b.feld)->setChecked(t.toLongLong() != 0); break;
    case Art::Auswahl: {
      auto* box = static_cast<QComboBox*>(b.feld);
      int index = -1;
      if (!null) {
        const int64_t v = t.toLongLong();
        // With three entries, 2 selects the last, while 3 and -1 select nothing. Otherwise the
        // value is looked up in the entries' data, where an unknown one also gives -1.
        if (b.kombiart == Kombiart::Index) index = v >= 0 && v < box->count() ? static_cast<int>(v) : -1;
        else index = box->findData(QVariant::fromValue<qlonglong>(v));
      }
      box->setCurrentIndex(index);
      break;
    }
    }
  }
}

void Datensatzbinder::leeren() {
  for (const Bindung& b : bindungen_) {
    switch (b.art) {
    case Art::Mehrzeilig: static_cast<QTextEdit*>(b.feld)->clear(); break;
    case Art::JaNein: static_cast<QCheckBox*>(b.feld)->setChecked(false); break;
    case Art::Auswahl: static_cast<QComboBox*>(b.feld)->setCurrentIndex(-1); break;
    default: static_cast<QLineEdit*>(b.feld)->clear(); break;
    }
  }
}

// Collects the values in binding order. The first unusable input throws with its widget, and since
// speichern calls this before any statement, nothing has been written by then.
Datensatzbinder::Feldwerte Datensatzbinder::werte_der_felder() const {
  Feldwerte liste;
  for (const Bindung& b : bindungen_) {
    switch (b.art) {
    case Art::Text: liste.emplace_back(b.name, Wert(static_cast<QLineEdit*>(b.feld)->text())); break;
    case Art::Mehrzeilig: liste.emplace_back(b.name, Wert(static_cast<QTextEdit*>(b.feld)->toPlainText())); break;
    case Art::Betrag: {
      const QString t = static_cast<QLineEdit*>(b.feld)->text().trimmed();
      // An empty amount counts as 0 cents; only text that cannot be read as an amount is an error.
      const std::optional<int64_t> cent = t.isEmpty() ? std::optional<int64_t>(0) : Eingabe_in_Cent(t);
      if (!cent) throw Eingabefehler(Meldung_Betragsfehler, b.feld);
      liste.emplace_back(b.name, Wert(static_cast<long long>(*cent)));
      break;
    }
    case Art::Datum: {
      QString t = static_cast<QLineEdit*>(b.feld)->text();
      QString norm;
      // What is stored is the form Datum_pruefen puts into norm, not the typed text. An empty
      // field skips the check and leaves norm empty, giving "" and 0.
      if (!t.isEmpty() && !Datum_pruefen(t, norm)) throw Eingabefehler(G.Meldung_Datumsfehler, b.feld);
      liste.emplace_back(b.name, Wert(norm));
      liste.emplace_back(b.def_name, Wert(static_cast<long long>(norm.isEmpty() ? 0 : Datum_in_Zahl(norm))));
      break;
    }
    case Art::Ganzzahl: {
      const QString t = static_cast<QLineEdit*>(b.feld)->text().trimmed();
      // Nine digits stay far inside every integer field.
      if (!nur_ziffern(t) || t.size() > 9) throw Eingabefehler(Meldung_Zahlfehler, b.feld);
      liste.emplace_back(b.name, Wert(static_cast<long long>(t.toLongLong())));
      break;
    }
    case Art::JaNein: liste.emplace_back(b.name, Wert(static_cast<QCheckBox*>(b.feld)->isChecked())); break;
    case Art::Auswahl: {
      auto* box = static_cast<QComboBox*>(b.feld);
      if (box->currentIndex() < 0) {
        if (b.ohne_auswahl) liste.emplace_back(b.name, Wert(static_cast<long long>(*b.ohne_auswahl)));
      } else if (b.kombiart == Kombiart::Index) {
        liste.emplace_back(b.name, Wert(box->currentIndex()));
      } else {
        liste.emplace_back(b.name, Wert(static_cast<long long>(box->currentData().toLongLong())));
      }
      break;
    }
    }
  }
  return liste;
}

// The row is read into a local first, so a failing read leaves the shown record and its state
// untouched. A row that no longer exists empties the form.
bool Datensatzbinder::laden(int64_t id) {
  std::optional<Zeile> z = lesen(Hauptdatenbank(), id);
  if (!z) {
    zeile_.clear();
    id_ = 0;
    zustand_ = Zustand::Leer;
    leeren();
    return false;
  }
  zeile_ = std::move(*z);
  id_ = id;
  zustand_ = Zustand::Anzeige;
  zeigen();
  return true;
}

bool Datensatzbinder::bearbeiten() {
  if (zustand_ != Zustand::Anzeige && zustand_ != Zustand::Bearbeiten) return false;
  // What another workstation stored since the row was shown is what the edit starts from.
  if (!laden(id_)) return false;
  // Must follow laden, which sets the state to Anzeige. Calling bearbeiten during an edit
  // therefore reloads the row and drops the inputs made so far.
  zustand_ = Zustand::Bearbeiten;
  return true;
}

void Datensatzbinder::neu() {
  zeile_.clear();
  id_ = 0;
  zustand_ = Zustand::Neu;
  leeren();
}

// A new record goes back to the empty form. An edit shows the row kept in zeile_ again without
// asking the database.
void Datensatzbinder::verwerfen() {
  if (zustand_ == Zustand::Neu || zustand_ == Zustand::Leer) {
    zeile_.clear();
    id_ = 0;
    zustand_ = Zustand::Leer;
    leeren();
    return;
  }
  zustand_ = Zustand::Anzeige;
  zeigen();
}

// Works in a fixed order: collect inputs, let im_code override them, run pruefung, compare the
// row, write, commit. State, id and kept row change only after the commit, so an exception leaves
// the form in its editing state with the inputs still there.
int64_t Datensatzbinder::speichern(const Feldwerte& im_code, const Pruefung& pruefung) {
  if (zustand_ != Zustand::Bearbeiten && zustand_ != Zustand::Neu)
    throw Fehler(QStringLiteral("Es wird kein Datensatz bearbeitet. Aktion abgebrochen."));
  Datenbank& db = Hauptdatenbank();
  int64_t id = id_;
  std::optional<Zeile> gespeichert;
  {
    Transaktion t(db);
    Feldwerte werte = werte_der_felder();
    for (const auto& [name, wert] : im_code) {
      // Matching without regard to case keeps a column from being named twice: "betrag" from the
      // code replaces the value of a bound "Betrag".
      auto gleich = [&name](const auto& w) { return w.first.compare(name, Qt::CaseInsensitive) == 0; };
      auto it = std::find_if(werte.begin(), werte.end(), gleich);
      if (it != werte.end()) it->second = wert;
      else werte.emplace_back(name, wert);
    }
    // Runs inside the transaction, so what it writes through db is rolled back if the save fails.
    // The inputs are already collected, so changing widgets here has no effect on this save. It
    // must not alter the edited row itself, or the comparison below reports a conflict.
    if (pruefung) pruefung(db);
    std::vector<Wert> parameter;
    // Parameters follow the order of werte, as do the placeholders built below. Two fields give
    // "set [a] = ?, [b] = ? where [k] = ?", with the id appended as third parameter.
    for (const auto& [name, wert] : werte) parameter.push_back(wert);
    if (zustand_ == Zustand::Bearbeiten) {
      const std::optional<Zeile> jetzt = lesen(db, id_);
      if (!jetzt) throw Aenderungskonflikt(Meldung_geloescht);
      if (*jetzt != zeile_) throw Aenderungskonflikt(Meldung_geaendert);
      gespeichert = mit_werten(*jetzt, werte);
      // Without values there is nothing to assign and "set" would be invalid SQL; the conflict
      // check above has still been made.
      if (!werte.empty()) {
        QStringList zuweisungen;
        for (const auto& [name, wert] : werte) zuweisungen << klammern(name) + QStringLiteral(" = ?");
        parameter.emplace_back(static_cast<long long>(id_));
        db.ausfuehren(QStringLiteral("update %1 set %2 where %3 = ?;")
                          .arg(klammern(tabelle_), zuweisungen.join(QStringLiteral(", ")), klammern(schluessel_)),
                      parameter);
      }
    } else if (werte.empty()) {
      id = db.einfuegen(QStringLiteral("insert into %1 default values;").arg(klammern(tabelle_)));
    } else {
      QStringList namen, platz;
      for (const auto& [name, wert] : werte) {
        namen << klammern(name);
        platz << QStringLiteral("?");
      }
      id = db.einfuegen(QStringLiteral("insert into %1 (%2) values (%3);")
                            .arg(klammern(tabelle_), namen.join(QStringLiteral(", ")), platz.join(QStringLiteral(", "))),
                        parameter);
    }
    t.bestaetigen();
  }
  // An edit gets here only when mit_werten did not find a written field in the row; it is then
  // read again as well.
  if (!gespeichert) {
    // A new row: its defaults are known only to the engine.
    laden(id);
    return id;
  }
  zeile_ = std::move(*gespeichert);
  id_ = id;
  zustand_ = Zustand::Anzeige;
  zeigen();
  return id;
}

// Changes its own copy of the row. Values take the text form that lesen delivers: the number 1250
// becomes "1250", a ticked box "1", and Null an empty text with the flag set.
std::optional<Datensatzbinder::Zeile> Datensatzbinder::mit_werten(Zeile zeile, const Feldwerte& werte) {
  // The row read for the check, with what was written in place of its old values: the
  // row is not read a second time. An edit reads it afresh before it starts.
  for (const auto& [name, wert] : werte) {
    auto gleich = [&name](const Spalte& s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; };
    const auto it = std::find_if(zeile.begin(), zeile.end(), gleich);
    if (it == zeile.end()) return std::nullopt;
    const auto& v = wert.wert();
    it->null = std::holds_alternative<std::monostate>(v);
    it->text = std::holds_alternative<int64_t>(v)   ? QString::number(std::get<int64_t>(v))
               : std::holds_alternative<QString>(v) ? std::get<QString>(v)
                                                    : QString();
  }
  return zeile;
}

} // namespace velkaro
