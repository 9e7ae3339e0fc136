#pragma once
// A record form's save done bare, as the program's forms do it: the record's lock line
// added to the lock file, the record read for the edit, then in one transaction read
// again, compared and every field but the key (and the fields the form never writes)
// written, the lock line dropped. The list row is the caller's.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "bench/Rohsperre.h"
#include "bench/Rohverbindung.h"

namespace velkaro::bench {

class Rohspeichern {
public:
  // feld: the one field changed; ohne: the fields the form leaves alone.
  Rohspeichern(sqlite3* db, const QByteArray& tabelle, const QByteArray& schluessel, const QByteArray& feld,
               const QByteArrayList& ohne)
      : db_(db), feld_(feld) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, ("pragma table_info([" + tabelle + "]);").constData(), -1, &st, nullptr);
    QByteArray zuweisung;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QByteArray f = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      bool weg = f.compare(schluessel, Qt::CaseInsensitive) == 0;
      for (const QByteArray& o : ohne) weg = weg || f.compare(o, Qt::CaseInsensitive) == 0;
      if (weg) continue;
      felder_ << f;
      stellen_.push_back(static_cast<size_t>(sqlite3_column_int(st, 0)));
      zuweisung += (zuweisung.isEmpty() ? "[" : ", [") + f + "] = ?";
    }
    sqlite3_finalize(st);
    schreiben_ = "update [" + tabelle + "] set " + zuweisung + " where [" + schluessel + "] = ?;";
    lesen_ = "select * from [" + tabelle + "] where [" + schluessel + "] = ?;";
  }

  void speichern(const Rohsperre& sperre, const QByteArray& sperrzeile, int64_t id, const QByteArray& wert) const {
    sperre.aendern(sperrzeile, true);
    const std::vector<QString> gelesen = satz(id);
    ausfuehren("begin immediate;");
    if (satz(id) != gelesen) throw std::runtime_error("geändert");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, schreiben_.constData(), -1, &st, nullptr);
    for (int k = 0; k < static_cast<int>(felder_.size()); ++k) {
      const QByteArray w = felder_[k].compare(feld_, Qt::CaseInsensitive) == 0
                               ? wert
                               : gelesen[stellen_[static_cast<size_t>(k)]].toUtf8();
      sqlite3_bind_text(st, k + 1, w.constData(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int64(st, static_cast<int>(felder_.size()) + 1, id);
    sqlite3_step(st);
    sqlite3_finalize(st);
    ausfuehren("commit;");
    sperre.aendern(sperrzeile, false);
  }

private:
  std::vector<QString> satz(int64_t id) const {
    std::vector<QString> werte;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, lesen_.constData(), -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, id);
    if (sqlite3_step(st) == SQLITE_ROW)
      for (int k = 0; k < sqlite3_column_count(st); ++k) werte.push_back(Rohtext(st, k));
    sqlite3_finalize(st);
    return werte;
  }
  void ausfuehren(const char* sql) const { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  sqlite3* db_;
  QByteArray feld_, schreiben_, lesen_;
  QByteArrayList felder_;
  std::vector<size_t> stellen_;
};

} // namespace velkaro::bench
