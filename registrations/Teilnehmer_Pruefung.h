#pragma once
#include <QString>
#include <array>
#include <cstdint>

namespace velkaro {

// The lines the check shows: 1 id, 2 first name, 3 name, 4 street, 5 place, 6 birth
// date, 7 IBAN (or the hint that there are more persons); 0 and 8 to 10 stay empty.
using Pruefergebnis_Zeilen = std::array<QString, 11>;
inline const QString Weitere_Personen = QStringLiteral("Weitere Personen vorhanden. Bitte manuell prüfen.");

// Looks for a participant (not deleted) with the registration's name, first name
// (case ignored) and birth date. True when there is one: Pruef_Teilnehmer_ID is the
// first's id, and Daten_identisch tells whether none of the fourteen compared fields
// differ. A registration without name, first name or birth date finds nobody.
bool Teilnehmer_Pruefung(int64_t Anmeldung_ID, Pruefergebnis_Zeilen& Pruefergebnis, int64_t& Pruef_Teilnehmer_ID,
                         bool& Daten_identisch);

} // namespace velkaro
