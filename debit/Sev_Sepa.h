#pragma once
#include "core/Stammdaten.h"

#include <QString>

namespace velkaro {

// Checks the bank data of an entry form before it is saved: IBAN and BIC, their
// agreement with bank code and account number when either is given, the account
// holder and last the bank name. Stops at the first fault, shows it when
// Meldungen is set (the questions about unchecked data are always asked) and
// returns a Bankpruefergebnis: the field to correct, or Gueltig.
namespace Bankpruefergebnis {
enum : int {
  Gueltig = 0,
  Bankname = -1,
  BLZ = -2, // also IBAN or BIC refused
  Kontonummer = -3,
  IBAN = -4, // IBAN and BIC name another account than bank code and account number
  Kontoinhaber = -6,
};
}
int Bankdaten_pruefen(const QString& Bankname, const QString& BLZ, const QString& Kontonummer, bool Meldungen,
                      const QString& IBAN, const QString& BIC, const QString& Kontoinhaber);

// Before a direct-debit run: mode 1 checks the institution's own IBAN, BIC and
// creditor identifier (stamm.dat is read afresh into Stammdatenwerte), mode 2 the
// IBAN and BIC of every participant who pays by direct debit. Every fault found is
// listed in one message; true when there is none (any other mode tests nothing).
// Database errors are raised to the caller.
bool Zahlungslauf_pruefen(int modus);
// Mode 1 on the given values, as a run hands them over; stamm.dat is not read.
bool Eigene_Bankdaten_pruefen(const Stammdatenfeld& eigene);

} // namespace velkaro
