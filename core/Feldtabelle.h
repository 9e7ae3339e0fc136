#pragma once
#include <QString>

#include <cstddef>
#include <iterator>

class QLineEdit;
class QWidget;

namespace velkaro {

class Datenbank;

// One row of a record form's field table: all the form knows of one field, in one
// place, so that the layout, the binder, the key set-up, the value conversions and
// the focus after a failed check read the same row instead of parallel lists.
// Feld is the form's own enum of its fields, Taste the form's kind of key rule.
template <typename Feld, typename Taste>
struct Formularfeld {
  Feld feld;
  const char* steuerelement;   // objectName, as the tests and window pictures know it
  const char* beschriftung;    // caption beside the control, verbatim; nullptr: none
  const char* datenbankfeld;   // column of the form's table; nullptr: not bound as is
  Taste taste;                 // key rule of the control
  int seite;                   // page of the form's tab strip; -1 above the pages
  int laenge = 0;              // maximum length where the schema gives none (0: schema)
};

// The row of a field; a field the table lacks is a programming error caught by the
// tests that build every form, so the first row is never silently returned.
template <typename Tabelle, typename Feld>
constexpr const auto* Feldzeile(const Tabelle& tabelle, Feld feld) {
  for (const auto& z : tabelle)
    if (z.feld == feld) return &z;
  return static_cast<decltype(&*std::begin(tabelle))>(nullptr);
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
