#pragma once
#include <QString>
#include <cstdint>
#include <set>

namespace velkaro {

// What ties a bank file to its posting: every payment the posting books carries the
// run's message id (bch_lastschriftlauf), written in the posting's transaction. A
// file is offered for the bank only when every debit of it is booked that way.

// The participants whose debit of the run was booked.
std::set<int64_t> Lauf_gebuchte_Teilnehmer(const QString& nachricht);

// Whether the complete file at pfad may go to the bank: its run is booked, each of
// its debits. False for every file that cannot be read (or the database not asked).
bool Bankdatei_verbucht(const QString& pfad);

// The state a file is brought into after its posting (or when a dialog finds it):
enum class Bankdatei_Stand {
  Angeboten,  // every debit booked: it carries its bank name now
  Gekuerzt,   // some debits were not booked: it holds only the booked ones now
  Verworfen,  // nothing of it was booked: marked as not posted
  Fehler,     // it could not be read or written; it keeps its name, which is not offered
};
// Brings the complete file `name` of the bank-file folder into the state its run's
// bookings demand. bankname: the name it carries afterwards; anzahl and summe: what
// it holds then; fehler: the reason of a failure.
Bankdatei_Stand Bankdatei_abschliessen(const QString& ordner, const QString& name, QString& bankname, int& anzahl,
                                       int64_t& summe, QString& fehler);

} // namespace velkaro
