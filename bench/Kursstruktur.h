#pragma once
// The course structure the benchmarks build their courses on: classes with their groups.
#include "core/Datenbank.h"

#include <QString>
#include <vector>

namespace velkaro::bench {

// Classes "Klasse k" each with groups "Gruppe k-g" (short names G<k*10+g>); the group ids.
inline std::vector<int64_t> Kursstruktur_anlegen(Datenbank& db, int klassen, int gruppen_je_klasse) {
  std::vector<int64_t> gruppen;
  for (int k = 0; k < klassen; ++k) {
    const int64_t klasse = db.einfuegen(
        "insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) values (?, 1, 0);",
        {QStringLiteral("Klasse %1").arg(k)});
    for (int g = 0; g < gruppen_je_klasse; ++g)
      gruppen.push_back(db.einfuegen(
          "insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) values (?, ?, 0, ?);",
          {QStringLiteral("Gruppe %1-%2").arg(k).arg(g), QStringLiteral("G%1").arg(k * 10 + g),
           Wert(static_cast<long long>(klasse))}));
  }
  return gruppen;
}

} // namespace velkaro::bench
