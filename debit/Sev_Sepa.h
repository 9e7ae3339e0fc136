#pragma once
#include <QString>

namespace velkaro {

// Checks the bank data of an entry form before it is saved: IBAN and BIC, their
// agreement with bank code and account number when either is given, the account
// holder and last the bank name. Stops at the first fault, shows it when
// Meldungen is set (the questions about unchecked data are always asked) and
// returns 0, or the negated number of the field to correct: -1 bank name,
// -2 bank code (also IBAN and BIC refused), -3 account number, -4 IBAN,
// -6 account holder.
int Bankdaten_pruefen(const QString& Bankname, const QString& BLZ, const QString& Kontonummer,
                      bool Meldungen, const QString& IBAN, const QString& BIC,
                      const QString& Kontoinhaber);

} // namespace velkaro
