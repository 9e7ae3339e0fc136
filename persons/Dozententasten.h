#pragma once
#include "core/Eingabesteuerung.h"

#include <functional>

class QWidget;

namespace velkaro {

// The kinds of input of the lecturer form, each with its own key rules.
enum class Dozentenfeldart {
  Text,         // names, address, e-mail, remarks
  Postleitzahl, // digits
  Telefon,      // digits, "-" and "/"
  Betrag,       // rates: "." becomes ",", one ",", at most three digits before it
  Summe,        // read-only totals
  Bankname,     // bank: the characters of Zeichen_erlaubt
  Kontoinhaber, // holder: those and every letter of a name
  Bankziffern,  // bank code and account: digits
  Bankcode,     // BIC and IBAN
  Datum,        // "." becomes ","; digits and ","
  Kennung,      // the record-id box: digits; Enter jumps
  Haken,        // the check box
  Anrede,       // the fixed salutation list: typed characters are swallowed
  Briefanrede,  // the free letter salutation
};

Tastenwirkung Dozent_Taste(Dozentenfeldart art, const Feldzustand& feld, int taste);

// Installs the key rules of that kind on a field (line edit, combo box or check box);
// an accepted key that changes the record calls geaendert, Enter in the record-id
// box calls springen.
void Dozententasten_einrichten(QWidget* feld, Dozentenfeldart art, std::function<void()> geaendert,
                               std::function<void()> springen = {});

} // namespace velkaro
