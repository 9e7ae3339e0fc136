#pragma once
#include "core/Feldtabelle.h"
#include "core/Felder.h"
#include "persons/Dozententasten.h"

#include <cstddef>
#include <iterator>

namespace velkaro {

// The entries of the lecturer form, named as their controls; Kursgruppen (the
// assignment tree) is no box of the table, but a check can stop there.
enum class Dozentenfeld {
  Keins,
  Anrede,            // Combo2
  Name,              // Text1(0)
  Vorname,           // Text1(1)
  Strasse,           // Text1(2)
  PLZ,               // Text1(3)
  Ort,               // Text1(4)
  Telefon,           // Text1(5)
  Mobil,             // Text1(6)
  Telefax,           // Text1(7)
  Email,             // Text1(8)
  Intern,            // Check1
  Honorar45,         // Text2(0)
  Honorar60,         // Text2(1)
  Honorar90,         // Text2(2)
  Auslagen,          // Text2(3)
  GesamtHonorar,     // Text3(0)
  GesamtFahrtkosten, // Text3(1)
  Bank,              // Text4(0)
  BLZ,               // Text4(1)
  Konto,             // Text4(2)
  Inhaber,           // Text4(3)
  BIC,               // Text4(4)
  IBAN,              // Text4(5)
  Briefanrede,       // Combo3
  Beginndatum,       // Text5(0)
  Ausbildung,        // Text5(1)
  Bemerkung1,        // Text5(2)
  Bemerkung2,        // Text5(3)
  Kursgruppen,       // TreeView1
};

// The tab pages of the form, in their order; Kopf: above the pages.
namespace Dozentenseite {
enum : int { Kopf = -1, Honorare, Bankverbindung, Kursgruppen, Kurse, Sonstiges };
}

// How the record binder holds the column.

// Where the control stands in its grid; the caption goes left of it, the unit right.

struct Dozentenfeldzeile : Formularfeld<Dozentenfeld, Dozentenfeldart> {
  Feldbindung bindung;
  Feldplatz platz;
  const char* einheit = nullptr;   // text right of the box ("pro 45 Min")
  const char* nebenfeld = nullptr; // the date number's column of a date
};

namespace dozentenfelder {
using F = Dozentenfeld;
using A = Dozentenfeldart;
using B = Feldbindung;
namespace dz = db::dozent;
namespace S = Dozentenseite;

// The fields of the lecturer form, in their tab order. A row reads: field, control
// (objectName), caption (nullptr: none), column, key kind, page, length where the
// column gives none (0: the column's); then how the binder holds the column, the place
// (grid row, grid column, columns spanned), the unit and the date number's column.
// clang-format off
inline constexpr Dozentenfeldzeile Tabelle[] = {
    {F::Anrede, "Combo2", "Anrede ", dz::doz_anrede, A::Anrede, S::Kopf, 0, B::ImCode, {1, 1, 0}},
    {F::Name, "Text1(0)", "Nachname ", dz::doz_name, A::Text, S::Kopf, 0, B::Text, {2, 1, 1}},
    {F::Vorname, "Text1(1)", "Vorname ", dz::doz_vorname, A::Text, S::Kopf, 0, B::Text, {3, 1, 1}},
    {F::Strasse, "Text1(2)", "Staße ", dz::doz_strasse, A::Text, S::Kopf, 0, B::Text, {4, 1, 1}},
    {F::PLZ, "Text1(3)", "Plz / Ort ", dz::doz_plz, A::Postleitzahl, S::Kopf, 0, B::Text, {5, 1, 1}},
    {F::Ort, "Text1(4)", nullptr, dz::doz_ort, A::Text, S::Kopf, 0, B::Text, {5, 2, 2}},
    {F::Telefon, "Text1(5)", "Telefon ", dz::doz_telefon, A::Telefon, S::Kopf, 0, B::Text, {2, 3, 1}},
    {F::Mobil, "Text1(6)", "Mobil ", dz::doz_mobil, A::Telefon, S::Kopf, 0, B::Text, {3, 3, 1}},
    {F::Telefax, "Text1(7)", "Telefax ", dz::doz_telefax, A::Telefon, S::Kopf, 0, B::Text, {4, 3, 1}},
    {F::Email, "Text1(8)", "EMail ", dz::doz_email, A::Text, S::Kopf, 0, B::Text, {6, 1, 3}},
    // The check box carries its caption itself.
    {F::Intern, "Check1", "interner Mitarbeiter ", dz::doz_intern_extern, A::Haken, S::Kopf, 0, B::JaNein, {1, 3, 1}},

    {F::Honorar45, "Text2(0)", "Regelhonorar ", dz::doz_honorar45, A::Betrag, S::Honorare, 6, B::Betrag, {0, 1, 1}, "pro 45 Min"},
    {F::Honorar60, "Text2(1)", "Regelhonorar ", dz::doz_honorar60, A::Betrag, S::Honorare, 6, B::Betrag, {1, 1, 1}, "pro 60 Min"},
    {F::Honorar90, "Text2(2)", "Regelhonorar ", dz::doz_honorar90, A::Betrag, S::Honorare, 6, B::Betrag, {2, 1, 1}, "pro 90 Min"},
    {F::Auslagen, "Text2(3)", "sonst. Auslagen ", dz::doz_sonst_auslagen, A::Betrag, S::Honorare, 6, B::Betrag, {3, 1, 1}},
    {F::GesamtHonorar, "Text3(0)", "ges. Honorar ", dz::doz_gesamt_honorar, A::Summe, S::Honorare, 7, B::Anzeige, {0, 4, 1}},
    {F::GesamtFahrtkosten, "Text3(1)", "ges. Fahrtkosten ", dz::doz_gesamt_fahrtkosten, A::Summe, S::Honorare, 7, B::Anzeige, {1, 4, 1}},

    {F::Bank, "Text4(0)", "Bank ", dz::doz_bank, A::Bankname, S::Bankverbindung, 0, B::Text, {0, 1, 1}},
    {F::BLZ, "Text4(1)", "BLZ ", dz::doz_bankleitzahl, A::Bankziffern, S::Bankverbindung, 0, B::Text, {1, 1, 1}},
    {F::Konto, "Text4(2)", "Kontonummer ", dz::doz_kontonummer, A::Bankziffern, S::Bankverbindung, 0, B::Text, {2, 1, 1}},
    {F::Inhaber, "Text4(3)", "Kontoinhaber ", dz::doz_kontoinhaber, A::Kontoinhaber, S::Bankverbindung, 0, B::Text, {3, 1, 1}},
    {F::BIC, "Text4(4)", "BIC ", dz::Doz_BIC, A::Bankcode, S::Bankverbindung, 0, B::Text, {4, 1, 1}},
    {F::IBAN, "Text4(5)", "IBAN ", dz::Doz_IBAN, A::Bankcode, S::Bankverbindung, 0, B::Text, {5, 1, 1}},

    {F::Briefanrede, "Combo3", "Briefanrede ", dz::doz_briefanrede, A::Briefanrede, S::Sonstiges, 0, B::ImCode, {0, 1, 1}},
    {F::Beginndatum, "Text5(0)", "Einstellungsdatum ", dz::doz_beginndatum, A::Datum, S::Sonstiges, 0, B::Datum, {1, 1, 1},
     nullptr, dz::doz_beginndatum_def},
    {F::Ausbildung, "Text5(1)", "Ausbildung / Beruf ", dz::doz_ausbildung, A::Text, S::Sonstiges, 0, B::Text, {2, 1, 1}},
    {F::Bemerkung1, "Text5(2)", "Bemerkung ", dz::doz_bemerkung1, A::Text, S::Sonstiges, 0, B::Text, {3, 1, 1}},
    {F::Bemerkung2, "Text5(3)", nullptr, dz::doz_bemerkung2, A::Text, S::Sonstiges, 0, B::Text, {4, 1, 1}},
};
// clang-format on
} // namespace dozentenfelder

inline constexpr const auto& Dozentenfelder = dozentenfelder::Tabelle;
inline constexpr std::size_t Dozentenfeldanzahl = std::size(dozentenfelder::Tabelle);

// The position of a field's row in the table; -1 (as size_t) for Keins and Kursgruppen.
constexpr std::size_t Dozentenfeldindex(Dozentenfeld feld) { return Feldindex(Dozentenfelder, feld); }

// The tab page of a field as the checks name it: 0 above the pages, 1 "Honorare" ..
// 5 "Sonstiges"; the assignment tree stands on "Kursgruppen".
constexpr int Dozentenfeld_Seite(Dozentenfeld feld) {
  if (feld == Dozentenfeld::Kursgruppen) return Dozentenseite::Kursgruppen + 1;
  const auto* z = Feldzeile(Dozentenfelder, feld);
  return z ? z->seite + 1 : 0;
}

} // namespace velkaro
