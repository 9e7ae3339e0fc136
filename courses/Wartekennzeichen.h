#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// A participant waits for up to three course groups (tln_warte1..3 with their reason
// texts); the slots are searched in that order and the first holding the group counts.

// What the frame "Wartebegründung" shows; all empty for a missing participant.
struct Wartebegruendung {
  QString teilnehmer;   // "Name, Vorname"
  QString plz_ort;      // postcode and a blank (when not Null), then the town
  QString erlaeuterung; // the reason of the slot that holds the group
};
Wartebegruendung Wartebegruendung_lesen(int64_t art_id, int64_t tln_id);

// Frees the first slot holding the group (group 0, reason ""); the other slots stay.
// False when the participant is missing or has no slot for the group.
bool Wartekennzeichen_loeschen(int64_t tln_id, int64_t art_id);

} // namespace velkaro
