#pragma once

class QLineEdit;

namespace velkaro {

struct Feldzustand;

// The character rules of the entry fields, one set for every form: which characters
// a field keeps of what is typed or pasted, and which are turned into others first.
// Letters of the capital kinds become capitals (a to z only, as the bank files expect).
enum class Zeichenart {
  Alle,
  Ziffern,
  Telefon,                // digits, "/" and "-"
  Grossbuchstaben,        // A to Z and blank
  GrossbuchstabenZiffern, // A to Z, digits and blank
  Anmeldename,            // the codes 32 to 122: no umlauts, no "{|}~"
  Kuerzel,                // A to Z only: the short names of course groups
  OhneAnfuehrung,         // every character but the double quote
  ZiffernKomma,           // digits and ","; "." becomes ","
  ZiffernPunkt,           // digits and "."; "," becomes "."
  Datumszeichen,          // digits, "/", ".", "-" and blank
  Uhrzeit,                // digits, ":", "/" and "."; "," becomes "."
  Betrag,                 // digits and one ","; "." becomes ","; at most MaxLength - 3
                          // characters before the comma, also over a selection
  BetragMitVorzeichen,    // the same with a leading "-"; a selection lifts the length limit
  Bankname,               // the characters of a bank file (Zeichen_erlaubt)
  Kontoinhaber,           // those and every letter of a name (Inhaberzeichen_erlaubt)
  Keine,                  // nothing: a choice from a list only
};

// The character to put in for a typed or pasted one (taste, possibly changed), or 0
// when the field refuses it. feld is the field before the character; only the amount
// rules look at it.
int Zeichen_pruefen(Zeichenart art, const Feldzustand& feld, int taste);

// Keeps only the characters of art in the box, typed and pasted alike; for the rules
// that need no look at the text around the character.
void Zeichenfilter_einrichten(QLineEdit* feld, Zeichenart art);

} // namespace velkaro
