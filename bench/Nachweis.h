#pragma once
// After a benchmark's loop: the work it timed was really done (the rows written, the
// pages drawn, the file of its size). When it was not, the run is marked failed with the
// reason, so that the time of a step that did nothing never stands beside its twin.
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace velkaro::bench {

inline bool Nachweis(benchmark::State& state, bool erledigt, const std::string& was) {
  if (!erledigt && !state.error_occurred()) state.SkipWithError(("nicht erledigt: " + was).c_str());
  return erledigt;
}

// The same with a count: ist must reach at least mindestens.
inline bool Nachweis_Anzahl(benchmark::State& state, int64_t ist, int64_t mindestens, const std::string& was) {
  return Nachweis(state, ist >= mindestens,
                  was + " (" + std::to_string(ist) + " statt mindestens " + std::to_string(mindestens) + ")");
}

// A file written by the step: there, and at least so many bytes.
inline bool Nachweis_Datei(benchmark::State& state, const QString& pfad, int64_t mindestens) {
  const QFileInfo f(pfad);
  return Nachweis_Anzahl(state, f.exists() ? f.size() : -1, mindestens, "Datei " + pfad.toStdString());
}

// The first field of the first row of a statement with one whole number bound, as text
// ("<keine Zeile>" when there is none): what a step left in the file.
inline QString Rohwert(sqlite3* db, const char* sql, int64_t zahl) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return QStringLiteral("<Fehler>");
  sqlite3_bind_int64(st, 1, zahl);
  QString wert = QStringLiteral("<keine Zeile>");
  if (sqlite3_step(st) == SQLITE_ROW)
    wert = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
  sqlite3_finalize(st);
  return wert;
}

// The field holds what the step wrote last.
inline bool Nachweis_Wert(benchmark::State& state, sqlite3* db, const char* sql, int64_t id, const QString& soll) {
  const QString ist = Rohwert(db, sql, id);
  return Nachweis(state, ist == soll,
                  "gespeichert ist \"" + ist.toStdString() + "\" statt \"" + soll.toStdString() + "\"");
}

} // namespace velkaro::bench
