#pragma once
#include "core/Listenfueller.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace velkaro {

// The filters of the course overview; 0 everywhere means no filter.
// [0] art_id of the chosen course class (also set for a group: its class),
// [1] art_id of the chosen course group, [4] doz_id of the chosen lecturer.
using Filter_Struktur = std::array<int64_t, 6>;
// [1] event year, [2] venue (1 extern, 2 intern, 0 all), [3] and [4] start date
// from and to, [5] and [6] end date from and to, dates as yyyymmdd.
using Filter_Termin = std::array<int64_t, 7>;

// The condition (without "where") and its bound values over kurse as k and its
// group kursart as g: every given bound must hold. A year lists the courses that
// begin or end within it. Courses without a group id (Null or -1) never pass; a
// course whose group row is missing passes every class.
Bedingung Kursbedingung(const Filter_Struktur& struktur, const Filter_Termin& termin);

// One row of the course list as the overview shows it.
struct Kurszeile {
  int64_t kur_id = 0;
  QString nummer; // "unb." when Null and the group row is missing
  QString beginn; // "o.A." when Null
  QString bezeichnung;
  QString dozent; // "Name, Vorname"; empty without lecturer row
};

// The courses that pass the filters in the order of a shown column (0 number,
// 2 name, 3 lecturer; texts under the program's collation, then by name), any
// other column by name. Throws DatenbankFehler.
std::vector<Kurszeile> Kursliste_lesen(const Filter_Struktur& struktur, const Filter_Termin& termin, int spalte = 2);

// The list query as Kursliste_lesen runs it (for comparisons of the bare query).
QString Kursliste_SQL(const Bedingung& bedingung, int spalte = 2);

} // namespace velkaro
