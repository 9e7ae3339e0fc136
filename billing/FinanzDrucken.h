#pragma once
#include <QString>
#include <array>
#include <cstdint>

namespace velkaro {

// The finance list types; the same numbers open the finance list dialog.
namespace Listentyp {
enum : int { Sollstellungsnachweis = 1, Umsatznachweis = 2, Finanzuebersicht = 3 };
}

// What the finance list dialog hands a finance report: [1] the list type, [2] the first
// and [3] the last day of the period as date numbers yyyymmdd; [0], [4] and [5] stay 0.
using Finanzlistenparameter = std::array<int32_t, 6>;

// The selection of a proof for a list type: its sums per participant (the debit proof
// per course group, course and participant too) over the bookings of the period, which
// the two "?" take as [2] and [3] of the parameters; rows ordered as the list prints
// them, so one row stands for all bookings of one participant there. Empty for the
// finance overview, which selects its bookings itself.
QString Finanzliste_Auswahl(int listentyp);

// The three finance reports on target 1 printer, 2 preview or 3 export file (the proofs
// only; `dateiname` then is the full path). The caller has set Seitenzaehler to 0 and
// shows the preview or the completion message afterwards, while `status` is still 0.
// A failure (database, printer, export file) is reported to the user here and sets
// `status` to 1; a half-written export file is removed.
void Sollstellungsnachweis_ausgeben(int ziel, const Finanzlistenparameter& parameter, const QString& auswahl,
                                    int& status, const QString& dateiname);
void Umsatznachweis_ausgeben(int ziel, const Finanzlistenparameter& parameter, const QString& auswahl, int& status,
                             const QString& dateiname);
void Finanzuebersicht_ausgeben(int ziel, const Finanzlistenparameter& parameter, int& status);

} // namespace velkaro
