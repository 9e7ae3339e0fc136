#pragma once
#include "core/Fehler.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace velkaro {

class Datenbank;

// One row of buchungen. The amount is signed cents: positive raises the balance.
struct Buchungssatz {
  int64_t teilnehmer_id = 0;
  QString datum; // "TT.MM.JJJJ"; its date number is written beside it
  int64_t betrag = 0;
  int art = 0; // bch_bu_art
  QString text;
  std::optional<int64_t> kurs_id; // only the debit codes 10 and 11 carry a course
  QString lastschriftlauf;        // the message id of the direct-debit run that booked a payment; empty: none
};

// The balance is the sum of the bookings: a booking is written only together with
// its change of tln_saldo. Raised when not exactly one participant row took the
// change; nothing of the booking is then written.
class Buchungsfehler : public Fehler {
public:
  using Fehler::Fehler;
};

// Changes the participant's balance by the amount and inserts the booking, in one
// transaction (a savepoint inside the caller's). Raises Buchungsfehler when the
// participant row is missing, and the typed database errors of core; either way
// nothing of it stays. Returns the new bch_id.
int64_t Buchung_schreiben(Datenbank& db, const Buchungssatz& buchung);
// The same for a caller whose open transaction (or savepoint) is rolled back whole
// when this raises, such as a batch of a debit run: no savepoint of its own, which
// would copy every page it touches into the journal once more. Outside a transaction
// it is Buchung_schreiben.
int64_t Buchung_im_Rahmen_schreiben(Datenbank& db, const Buchungssatz& buchung);

// Bookings and debits are dated today: a program left open over midnight must not
// book yesterday's date. Sets Tagesdatum from the clock.
void Tagesdatum_auffrischen();
// Tests put their own clock in; an empty function restores the system's.
void Tagesquelle_setzen(std::function<QString()> quelle);

} // namespace velkaro
