#pragma once
#include "core/Datenbank.h"

#include <QString>
#include <cstdint>

namespace velkaro {

enum class Loeschergebnis {
  Endgueltig,       // no enrolment and no booking: the row is gone
  Weich,            // emptied, named "gelöscht" and marked deleted
  Saldo,            // refused: the balance is not 0
  OffeneTeilnahmen, // refused: an enrolment's fee has not been debited yet
  NichtGefunden,    // refused: the row is not there
};

// Deletes the participant for good when nothing refers to it, otherwise softly when
// its balance is 0 and every enrolment has been debited. The checks and the change
// are one transaction, so no booking or enrolment can slip in between.
Loeschergebnis Teilnehmer_loeschen(Datenbank& db, int64_t tln_id);

// The message of an outcome and its box style.
QString Loeschmeldung(Loeschergebnis ergebnis, int& stil);

} // namespace velkaro
