#pragma once
#include <QString>
#include <array>
#include <cstdint>

namespace velkaro {

// A lecturer's fees per meeting in cents: [1] 45, [2] 60, [3] 90 minutes.
using Honorarsaetze = std::array<int64_t, 4>;

// Loads the fees of the lecturer; a missing row keeps the fees loaded before, a
// Null fee counts as 0.
void Honorare_laden(int64_t doz_id, Honorarsaetze& honorare);

// The proposed lecturer cost in cents: meetings times the fee for the meeting length
// from start to end time; 0 for a length other than 45, 60 or 90 minutes, a missing
// or unreadable time, or a start at 0:00.
int64_t Dozentenkosten(const QString& startzeit, const QString& endzeit, const QString& sitzungen,
                       const Honorarsaetze& honorare);

} // namespace velkaro
