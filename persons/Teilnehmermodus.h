#pragma once
#include "persons/Personenmodus.h"

#include <optional>

namespace velkaro {

// Form modes of the participant form.
namespace Teilnehmermodus {
using namespace Personenmodus;
}

// The groups of controls that the participant form enables and disables together.
enum class Teilnehmergruppe {
  IdFeld,         // Text6
  Suche,          // letter buttons, ListView3, Text7, Command2, Label8
  Eingaben,       // every input of the record
  Abbrechen,      // Command1 and its picture
  Aendern,        // Command4
  Speichern,      // Command5 and its picture
  Loeschen,       // Command6 and its picture
  Neu,            // Command7
  Kursarten,      // Command10
  Stammblatt,     // Command13
  Vorlagen,       // Command15
  AnredeLoeschen, // Command17
  Listen,         // ListView1 and ListView2, each by its own rows
};

// What the switch of one group depends on.
struct Teilnehmerlage {
  int modus = 0;
  int ebene = 5;                 // the user's rights level in the facility, 1 highest
  int anzahl = 0;                // rows of the participant list
  int aufrufmodus = 0;           // Aufrufmodus_Teilnehmer
  bool gezeigt = false;          // a participant is shown, so there is a row to edit
  bool liste_hat_zeilen = false; // for Listen: the list's own rows
};

// Rights levels 1 to 4 may change participants; 5 and anything outside 1..5 may not.
bool Teilnehmer_bearbeitbar(int ebene);

// Whether the group is enabled in that situation; nullopt for a mode the form does
// not know, which leaves the control as it is.
std::optional<bool> Teilnehmer_Schaltung(Teilnehmergruppe gruppe, const Teilnehmerlage& lage);

} // namespace velkaro
