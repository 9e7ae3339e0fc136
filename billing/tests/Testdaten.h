#pragma once
// What the billing tests read back from the rows they wrote.
#include "core/Datenbank.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testdaten.h"

#include <QString>
#include <cstdint>
#include <ostream>

namespace velkaro::test {

inline int64_t Saldo(int64_t tln) {
  return Zahl(QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)});
}

// Participants whose balance is not the sum of their bookings.
inline int64_t Abweichende_Salden() {
  return Zahl(QStringLiteral("select count(*) from [teilnehmer] t where coalesce(t.[tln_saldo], 0) <> "
                             "(select coalesce(sum([bch_betrag]), 0) from [buchungen] b "
                             "where b.[bch_teilnehmer_id] = t.[tln_id]);"));
}

} // namespace velkaro::test
