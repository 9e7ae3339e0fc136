#pragma once
// Reading single values back from the facility database in tests, and QString in
// GoogleTest's failure messages.
#include "core/Datenbank.h"

#include <QString>
#include <cstdint>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace velkaro::test {

// The first column of the first row; -1 (or "<keine Zeile>") without a row.
inline int64_t Zahl(const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(Hauptdatenbank(), sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}
inline QString Text(const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(Hauptdatenbank(), sql, werte);
  return q.naechste() ? q.text(0) : QStringLiteral("<keine Zeile>");
}

} // namespace velkaro::test
