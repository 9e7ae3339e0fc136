#pragma once
// The statements a connection runs while it lives, as their text (with "?" for the
// bound values), so that a test can tell what an action reads and writes.
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace velkaro::test {

class Anweisungsprotokoll {
public:
  explicit Anweisungsprotokoll(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &melden, this); }
  ~Anweisungsprotokoll() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  Anweisungsprotokoll(const Anweisungsprotokoll&) = delete;
  Anweisungsprotokoll& operator=(const Anweisungsprotokoll&) = delete;
  const QStringList& alle() const { return anweisungen_; }
  // How many of them contain the text, without regard to case.
  int anzahl(const QString& teil) const {
    int n = 0;
    for (const QString& a : anweisungen_) n += a.contains(teil, Qt::CaseInsensitive) ? 1 : 0;
    return n;
  }

private:
  static int melden(unsigned, void* selbst, void* st, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
    static_cast<Anweisungsprotokoll*>(selbst)->anweisungen_ << QString::fromUtf8(sql ? sql : "");
    return 0;
  }
  sqlite3* db_;
  QStringList anweisungen_;
};

} // namespace velkaro::test
