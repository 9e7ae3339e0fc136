#pragma once

class QLineEdit;

namespace velkaro {

// Which characters a text field keeps; typed and pasted text alike, letters of the
// capital kinds turned into capitals (a to z only, as the bank files expect).
enum class Zeichenart {
  Alle,
  Ziffern,
  Telefon,                // digits, "/" and "-"
  Grossbuchstaben,        // A to Z and blank
  GrossbuchstabenZiffern, // A to Z, digits and blank
  Anmeldename,            // the codes 32 to 122: no umlauts, no "{|}~"
  Kuerzel,                // A to Z only: the short names of course groups
};

void Zeichenfilter_einrichten(QLineEdit* feld, Zeichenart art);

} // namespace velkaro
