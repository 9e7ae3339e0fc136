#pragma once
#include "core/Eingabesteuerung.h"
#include "core/Zeichenfilter.h"

#include <functional>

class QWidget;

namespace velkaro {

// The kinds of input of the lecturer form, each with its own key rules.
enum class Dozentenfeldart {
  Text,         // names, address, e-mail, remarks
  Postleitzahl, // digits
  Telefon,      // digits, "-" and "/"
  Betrag,       // rates: "." becomes ",", one ",", at most MaxLength - 3 digits before it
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

// The character rule of a kind; Alle: every character.
constexpr Zeichenart Dozentenzeichen(Dozentenfeldart art) {
  using A = Dozentenfeldart;
  switch (art) {
  case A::Postleitzahl:
  case A::Bankziffern:
  case A::Kennung: return Zeichenart::Ziffern;
  case A::Telefon: return Zeichenart::Telefon;
  case A::Betrag: return Zeichenart::Betrag;
  case A::Bankname: return Zeichenart::Bankname;
  case A::Kontoinhaber: return Zeichenart::Kontoinhaber;
  case A::Datum: return Zeichenart::ZiffernKomma;
  case A::Anrede: return Zeichenart::Keine;
  case A::Text:
  case A::Summe:
  case A::Bankcode:
  case A::Haken:
  case A::Briefanrede: return Zeichenart::Alle;
  }
  return Zeichenart::Alle;
}

Tastenwirkung Dozent_Taste(Dozentenfeldart art, const Feldzustand& feld, int taste);

// Installs the key rules of that kind on a field (line edit, combo box or check box);
// an accepted key that changes the record calls geaendert, Enter in the record-id
// box calls springen.
void Dozententasten_einrichten(QWidget* feld, Dozentenfeldart art, std::function<void()> geaendert,
                               std::function<void()> springen = {});

} // namespace velkaro
