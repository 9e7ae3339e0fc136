#pragma once
#include "persons/Personenmodus.h"

#include <optional>

namespace velkaro {

// Form modes of the lecturer form.
namespace Dozentenmodus {
using namespace Personenmodus;
enum : int { Zuordnung = 11 };
} // namespace Dozentenmodus

// The groups of controls that the lecturer form enables and disables together.
enum class Dozentengruppe {
  IdFeld,         // Text6
  Suche,          // Combo1 and Command2
  Eingaben,       // Combo2, Combo3, Check1, Text1, Text2, Text4, Text5
  Zuordnen,       // Command3 (course groups) and Command18 (IBAN and BIC)
  Abbrechen,      // Command1 and its picture
  Aendern,        // Command4
  Speichern,      // Command5 and its picture
  Neu,            // Command7
  Loeschen,       // Command6 and its picture
  Stammblatt,     // Command14
  Kursliste,      // ListView1, by its own rows
  Vorlagen,       // Command16
  AnredeLoeschen, // Command17
};

// What the switch of one group depends on.
struct Dozentenlage {
  int modus = 0;
  int ebene = 5;                 // the user's rights level in the facility, 1 highest
  int anzahl = 0;                // entries of the lecturer list
  bool liste_hat_zeilen = false; // the held-courses list shows rows
};

// Rights levels 1 to 4 may change lecturers; 5 and anything outside 1..5 may not.
bool Dozenten_bearbeitbar(int ebene);

// Whether the group is enabled in that situation; nullopt leaves the control as it
// is (a mode the form does not know, or a group the mode does not touch).
std::optional<bool> Dozenten_Schaltung(Dozentengruppe gruppe, const Dozentenlage& lage);

} // namespace velkaro
