#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// The hand-over of recipients to the template form `Vorlagen`, used without a window.
//
// An opener that hands recipients over (the participant, lecturer and course forms,
// the person selection) does, right before it shows `Vorlagen` modally:
//   Empfaengerdatei_loeschen();
//   G.Empfaenger_vorgegeben = 1;
//   G.Aufrufmodus_Vorlagen  = the Personenart: Teilnehmer, Dozenten or Kurse (its participants);
//   G.Vorlagenuebergabe.fill(0), then
//     participant form: [1] = tln_id          lecturer form: [2] = doz_id
//     course form:      [0] = 31 (the whole course) or [1] = tln_id (one participant),
//                       [2] = the course's lecturer when one is chosen, [3] = kur_id
//     person selection: [0] = 110 (participants) or 120 (lecturers), and the
//                       recipients file written by Empfaengerdatei_schreiben.
// and then shows the form (templates/Vorlagen.h) modally:
//   Vorlagen form(this); Modal_zeigen(form, this);
// The record forms do all of it through Vorlagen_mit_Empfaengern_zeigen (which
// deletes the recipients file first, so the person selection, whose file is written
// before, sets the globals itself). The form reads the recipients from the file when
// the user starts the letters; a missing or unreadable file stops them with a message.
// The main window opens the form with Empfaenger_vorgegeben = 0 and
// Aufrufmodus_Vorlagen = Personenart::Alle: the register only, all categories.

// Origin codes in Vorlagenuebergabe[0].
namespace Vorlagenherkunft {
enum : int { Kurs = 31, Personenauswahl_Teilnehmer = 110, Personenauswahl_Dozenten = 120 };
}

// Person kinds of the recipients file.
namespace Empfaengerart {
enum : int { Teilnehmer = 1, Dozenten = 2 };
}

// One entry of the caller's list: its Tag (the person's id as text) and whether it
// is marked.
struct Empfaengereintrag {
  QString tag;
  bool markiert = false;
};

// Header line of the recipients file.
inline constexpr const char* Empfaengerdatei_Kopf = "[Empfängerkreis]";

// This workstation's recipients file in the facility's temp folder.
QString Empfaengerdatei();

// Deletes this workstation's recipients file when it exists. When it cannot be
// deleted, says so ("Bei der Dateilöschung trat ein Fehler auf. Aktion
// abgebrochen.", critical) and returns false.
bool Empfaengerdatei_loeschen();

// Writes the recipients file anew: "[Empfängerkreis]", the person kind as digits
// (Empfaengerart), then the ids, one a line: in modus 2 with einzel_id > 0 that id,
// otherwise the Tag of every marked entry (modus 0) or of every entry (modus 1) in
// list order. fehler is 0 when the file stands, 1 when it could not be written; then
// the user has been told ("Bei der Dateierstellung der gewünschten Empfänger trat
// ein Fehler auf. Aktion abgebrochen.", critical).
void Empfaengerdatei_schreiben(int personenart, const std::vector<Empfaengereintrag>& liste, int& fehler, int modus,
                               int64_t einzel_id);

// Reads the recipients file: false when it is missing or not a recipients file.
bool Empfaengerdatei_lesen(int& personenart, std::vector<int64_t>& ids);

} // namespace velkaro
