#pragma once
#include "persons/Teilnehmerfelder.h"
#include "persons/Teilnehmersatz.h"

#include <QString>

namespace velkaro {

struct Teilnehmerpruefung {
  bool ok = true;
  Teilnehmerfeld feld = Teilnehmerfeld::Keins; // the entry the user is sent back to
  bool abrechnung = false;                     // the field lies on the tab page "Abrechnung"
};

// The checks before a save, in their order; the first that fails shows its one
// critical message (the bank-data check shows its own) and names the field. A
// salutation counts as chosen when it is not empty; payment kinds other than direct
// debit end the checks; a mandate kind or next debit not chosen is not refused.
Teilnehmerpruefung Teilnehmer_pruefen(const Teilnehmerwerte& werte, const QString& tagesdatum);

} // namespace velkaro
