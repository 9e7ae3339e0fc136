#pragma once
#include <QString>
#include <cstdint>
#include <vector>

class QComboBox;

namespace velkaro {

// Removes a course that was never meant to stay, with its enrolments and the
// registrations' marks of having been taken into it, all or nothing. An id without
// row changes nothing.
void Kurs_loeschen(int64_t kur_id);

// Clears the mark "taken into the course" of the participants' online registrations
// for the course number. The registrations database may not be there yet (or not
// hold its table): then there is no mark to clear.
void Anmeldungsmarken_zuruecksetzen(const QString& kursnummer, const std::vector<int64_t>& tln_ids);

// The course groups by name (item data art_id), the group art_id selected, none when
// it is not among them.
void Kursgruppen_laden(QComboBox* box, int64_t art_id);
// The short name of a course group; "" when it has none or the group is missing.
QString Kursgruppe_Kuerzel(int64_t art_id);
// The number of enrolments of a course.
int64_t Teilnahmen_zaehlen(int64_t kur_id);

} // namespace velkaro
