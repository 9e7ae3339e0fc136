#pragma once
#include <cstdint>

class QWidget;

namespace velkaro {

// The statistic of one course on two portrait pages, to the printer (1) or the preview
// (2): head, enrolments, participation and ages on page 1, head again with the target
// and actual finance figures on page 2. A course that does not exist, or any other
// target, gives no page and no message. It does not reset G.Seitenzaehler. True when
// both pages were put out without a failure. Throws DatenbankFehler.
bool Einzelkursstatistik(int ziel, int64_t kur_id);

// The statistic of the course in the preview: counter reset, drawing under the
// hourglass, then the preview window, whose print button prints it again. Throws
// DatenbankFehler (the caller's handler shows it).
void Einzelkursstatistik_zeigen(int64_t kur_id, QWidget* eltern);

} // namespace velkaro
