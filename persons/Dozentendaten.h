#pragma once
#include "core/Listenfueller.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// What the lecturer form reads and writes besides its bound row.

// A typed rate or expense as cents: empty is 0, nullopt for a text that is no amount.
std::optional<int64_t> Honorar_in_Cent(const QString& text);

// The text cut to the declared width of that field of table dozent (unchanged for a
// field without a width).
QString Feldlaenge_begrenzen(const QString& text, const char* feld);
// Declared width of doz_kursarten, 0 when it has none.
int Kursarten_Feldgroesse();

// Deletes the lecturer unless a course names him as its lecturer, whatever its
// state; the check and the delete are one transaction. grund: 1 courses exist,
// 0 no such row.
bool Dozent_loeschen(int64_t doz_id, int& grund);

// One row of the held-courses list.
struct Gehaltener_Kurs {
  int64_t kur_id = 0;
  QString gruppe;       // art_bezeichnung of the course's group, "" without one
  QString zeitraum;     // "begin - end", "o.A." for a missing date
  QString nummer;
  QString bezeichnung;
};
// The lecturer's courses by begin date.
std::vector<Gehaltener_Kurs> Gehaltene_Kurse(int64_t doz_id);

// The letter filter of the lecturer list: buttons 0..25 "A".."Z", 26 "Ä", 27 "Ö",
// 28 "Ü", 29 "alle". Sets the list mode (1 filtered, 0 all) and returns the
// condition on the last name.
Bedingung Buchstabenfilter(int knopf, const QString& beschriftung, int& filtermodus);
inline constexpr int Buchstabenknoepfe = 30;
QString Buchstabe(int knopf);

} // namespace velkaro
