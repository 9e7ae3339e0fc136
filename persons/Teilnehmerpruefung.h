#pragma once
#include "persons/Teilnehmersatz.h"

#include <QString>

namespace velkaro {

// The entries the validation can send the user back to, named as their controls.
enum class Teilnehmerfeld {
  Keins,
  Anrede,        // Combo2
  Nachname,      // Text1(0)
  Vorname,       // Text1(1)
  Strasse,       // Text1(2)
  PLZ,           // Text1(3)
  Ort,           // Text1(4)
  Zahlungsart,   // Combo3
  Bank,          // Text4(0)
  BLZ,           // Text4(1)
  Konto,         // Text4(2)
  Inhaber,       // Text4(3)
  IBAN,          // Text4(5)
  Folge,         // Combo6
  Mandatsdatum,  // Text4(7)
};
QString Teilnehmerfeld_Name(Teilnehmerfeld feld);

struct Teilnehmerpruefung {
  bool ok = true;
  Teilnehmerfeld feld = Teilnehmerfeld::Keins;
  bool abrechnung = false;  // the field lies on the tab page "Abrechnung"
};

// The checks before a save, in their order; the first that fails shows its one
// critical message (the bank-data check shows its own) and names the field. A
// salutation counts as chosen when it is not empty; payment kinds other than direct
// debit end the checks; a mandate kind or next debit not chosen is not refused.
Teilnehmerpruefung Teilnehmer_pruefen(const Teilnehmerwerte& werte, const QString& tagesdatum);

} // namespace velkaro
