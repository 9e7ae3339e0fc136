#pragma once
// The bare engine of the baselines: a connection of its own to the program's database
// file, opened with sqlite3 alone and set up as the program sets up its connections
// (the same key, page size, cache, journal and busy timeout), with the collation and
// LIKE the schema's indexes are ordered by; nothing else of ours is on it.
#include "core/Datenbank.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace velkaro::bench {

class Rohverbindung {
public:
  Rohverbindung(const QString& pfad, const QString& passwort) {
    if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      fehler();
    if (Kollation_einrichten(db_) != SQLITE_OK) fehler();
    if (!passwort.isEmpty()) {
      const QByteArray pw = passwort.toUtf8();
      sqlite3_key(db_, pw.constData(), static_cast<int>(pw.size()));
      ausfuehren(QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(Seitengroesse_neu) + ';').constData());
    }
    sqlite3_busy_timeout(db_, 10000);
    ausfuehren("PRAGMA journal_mode=DELETE; PRAGMA cache_size=-65536;");
    // A wrong key shows at the first read.
    ausfuehren("SELECT count(*) FROM sqlite_master;");
  }
  ~Rohverbindung() { sqlite3_close_v2(db_); }
  Rohverbindung(const Rohverbindung&) = delete;
  Rohverbindung& operator=(const Rohverbindung&) = delete;

  operator sqlite3*() const { return db_; }

  void ausfuehren(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fehler();
  }
  sqlite3_stmt* vorbereiten(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) fehler();
    return st;
  }

private:
  [[noreturn]] void fehler() { throw std::runtime_error(sqlite3_errmsg(db_)); }
  sqlite3* db_ = nullptr;
};

// A text column as the program's reads give it.
inline QString Rohtext(sqlite3_stmt* st, int i) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// The values a program's statement binds, bound on a bare statement.
inline void Werte_binden(sqlite3_stmt* st, const std::vector<Wert>& werte) {
  int i = 0;
  for (const Wert& w : werte) {
    ++i;
    if (const auto* z = std::get_if<int64_t>(&w.wert())) sqlite3_bind_int64(st, i, *z);
    else if (const auto* t = std::get_if<QString>(&w.wert())) {
      const QByteArray b = t->toUtf8();
      sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_null(st, i);
  }
}

} // namespace velkaro::bench
