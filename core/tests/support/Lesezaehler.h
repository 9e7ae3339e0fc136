#pragma once
// What the engine does for the program's connection meanwhile: the rows it hands out
// and the steps of its machine (a table scan takes one or more per row).
#include "core/Datenbank.h"

#include <cstdint>
#include <sqlite3.h>

namespace velkaro::test {

class Lesezaehler {
public:
  explicit Lesezaehler(sqlite3* db = Hauptdatenbank().roh()) : db_(db) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
      sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    sqlite3_trace_v2(db_, SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &melden, this);
  }
  ~Lesezaehler() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  Lesezaehler(const Lesezaehler&) = delete;
  Lesezaehler& operator=(const Lesezaehler&) = delete;
  int64_t zeilen = 0, schritte = 0;

private:
  static int melden(unsigned art, void* selbst, void* st, void*) {
    auto* z = static_cast<Lesezaehler*>(selbst);
    if (art == SQLITE_TRACE_ROW) ++z->zeilen;
    else z->schritte += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 1);
    return 0;
  }
  sqlite3* db_;
};

} // namespace velkaro::test
