/*
 * Looks up a field's control name in the constexpr field table.
 */
#include "persons/Teilnehmerfelder.h"

namespace velkaro {

QString Teilnehmerfeld_Name(Teilnehmerfeld feld) {
  // Keins has no row, so indexing would run out of bounds.
  if (feld == Teilnehmerfeld::Keins) return {};
  return QString::fromUtf8(Teilnehmerfelder[Teilnehmerfeldindex(feld)].steuerelement);
}

} // namespace velkaro
