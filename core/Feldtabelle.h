#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

class QLineEdit;
class QWidget;

namespace velkaro {

class Datenbank;
class Datensatzbinder;

// How the binder holds a field's column.
enum class Feldbindung {
  Text,
  Datum, // a date text with its date number in a companion column
  JaNein,
  Betrag, // cents in the column, an amount in the box
  Ganzzahl,
  Auswahl, // a code as the entry's item data
  Anzeige, // shown by the form, never written by it
  ImCode,  // written by the save itself
};

// Where a control stands in its page's grid; the caption goes into the cell left of it.
struct Feldplatz {
  int zeile = 0;
  int spalte = 1;
  int breite = 1; // columns spanned; 0: the form places the control itself
};

// One row of a record form's field table: all the form knows of one field, in one
// place, so that the layout, the binder, the key set-up, the value conversions and
// the focus after a failed check read the same row instead of parallel lists.
// Feld is the form's own enum of its fields, Taste the form's kind of key rule.
template <typename Feld, typename Taste> struct Formularfeld {
  Feld feld;
  const char* steuerelement; // objectName, as the tests and window pictures know it
  const char* beschriftung;  // caption beside the control, verbatim; nullptr: none
  const char* datenbankfeld; // column of the form's table; nullptr: not bound as is
  Taste taste;               // key rule of the control
  int seite;                 // page of the form's tab strip; -1 above the pages
  int laenge = 0;            // maximum length where the schema gives none (0: schema)
};

// The row of a field; a field the table lacks is a programming error caught by the
// tests that build every form, so the first row is never silently returned.
template <typename Tabelle, typename Feld> constexpr const auto* Feldzeile(const Tabelle& tabelle, Feld feld) {
  for (const auto& z : tabelle)
    if (z.feld == feld) return &z;
  return static_cast<decltype(&*std::begin(tabelle))>(nullptr);
}

// Binds a control to its column the way the row says. A date's number column is
// datumszahl, or "<column>_def" when none is given; a choice stores ohne_auswahl while
// no entry is chosen. Anzeige and ImCode bind nothing.
void Feld_binden(Datensatzbinder& binder, QWidget* feld, Feldbindung bindung, const char* spalte,
                 const char* datumszahl = nullptr, std::optional<int64_t> ohne_auswahl = 0);

// The position of a field's row in its table; -1 (as size_t) for a field it lacks.
template <typename Tabelle, typename Feld> constexpr std::size_t Feldindex(const Tabelle& tabelle, Feld feld) {
  const auto* z = Feldzeile(tabelle, feld);
  return z ? static_cast<std::size_t>(z - std::begin(tabelle)) : static_cast<std::size_t>(-1);
}

// Maximum length of a box for a column: the schema's declared size, else ersatz.
int Feldlaenge(Datenbank& db, const QString& tabelle, const char* datenbankfeld, int ersatz);

// A line edit named and sized after its row.
template <typename Zeile>
QLineEdit* Textfeld_anlegen(QWidget* eltern, const Zeile& z, Datenbank& db, const QString& tabelle);
QLineEdit* Textfeld_anlegen(QWidget* eltern, const char* steuerelement, int laenge);

template <typename Zeile>
QLineEdit* Textfeld_anlegen(QWidget* eltern, const Zeile& z, Datenbank& db, const QString& tabelle) {
  return Textfeld_anlegen(eltern, z.steuerelement, Feldlaenge(db, tabelle, z.datenbankfeld, z.laenge));
}

} // namespace velkaro
