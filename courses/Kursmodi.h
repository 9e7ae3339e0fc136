#pragma once
#include "courses/Kursfelder.h"

namespace velkaro {

// Modes of the course form.
namespace Kursmodus {
enum : int { Ansicht = 0, Bearbeiten = 1, Neu = 2, Rahmen = 5 };
}

// What decides whether a control of the course form is enabled besides the mode.
struct Kurslage {
  int modus = Kursmodus::Ansicht;
  int ebene = 5; // rights level in the current facility, 1 highest
  bool sollgestellt = false;
  bool abgerechnet = false;
  bool gruppe_gewaehlt = false;
  bool dozent_gewaehlt = false;
  bool teilnehmer_vorhanden = false;
};

// When a control is enabled in one mode.
enum class Freigabe {
  Aus,
  An,
  NichtSollgestellt, // until the course's fees are debited
  NichtAbgerechnet,  // until the lecturer is settled
  GruppeGewaehlt,
  DozentGewaehlt,
  Ebene4, // rights level 4 or higher
  Ebene3, // rights level 3 or higher
  Ebene3MitTeilnehmern,
};

// The groups of controls that the course form enables and disables together.
enum class Kursmodusgruppe {
  Kursdaten,         // every field of the course but the amounts, Command18, Command20
  Gebuehren,         // Text4(0), Text4(1): the participants' fees
  Honorar,           // Text4(2), Text4(3): the lecturer's fee and travel costs
  Kosten,            // Text4(4) to Text4(7)
  Gruppendetails,    // Command1(0)
  Dozentendetails,   // Command1(1)
  Abbrechen,         // Command2
  Statistik,         // Command3
  Teilnehmerknoepfe, // Command4, Command5
  Aendern,           // Command6
  Speichern,         // Command7
  Abrechnung,        // Command8
  Ausgaben,          // Command11, Command15
  Sollstellung,      // Command16
  Teilnehmerliste,   // ListView1
};

// The group a field of the course form belongs to.
Kursmodusgruppe Kursfeld_Gruppe(Kursfeld feld);

// Whether the group is enabled in that situation; false for a mode outside the four.
bool Kurs_Freigabe(Kursmodusgruppe gruppe, const Kurslage& lage);

} // namespace velkaro
