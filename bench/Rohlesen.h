#pragma once
// What the bare-engine baselines share: every field of every row a statement yields,
// read into a QString as the program's reads do; the statement is finalised.
#include <QString>
#include <cstdint>
#include <sqlite3.h>

inline int64_t Rohtexte_lesen(sqlite3_stmt* st) {
  int64_t summe = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      summe += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
                   .size();
  sqlite3_finalize(st);
  return summe;
}
