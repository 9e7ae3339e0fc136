#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// The debit list of one course: every enrolment with its participant, origin, the
// fee of that origin, the correction, the debit date and the amount, to the printer
// (ziel 1), the preview store (2, the caller shows it) or the export file at
// exportpfad (3). A course that does not exist gives no output. Returns what the
// engine's end call returned: false once a failure has been reported.
bool Sollstellungsliste_Kurs(int ziel, int64_t kur_id, const QString& exportpfad);

// "Sollstellung_" + the course number without the characters a file name must not
// hold + "_" + today as yyyymmdd + ".dat".
QString Exportdateiname(const QString& kursnummer);

} // namespace velkaro
