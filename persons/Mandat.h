#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// A participant's SEPA mandate reference TLn_SEPA_Mandat_Nr: the participant id with
// at least five digits (leading zeros), ".", and a rest the form lets the user edit.
// The id keeps all its digits, so two participants never share a reference.

inline constexpr int Mandatsnummer_Feldgroesse = 21;
inline constexpr int Mandatsrest_Laenge = 15;

// The fixed first part: 42 gives "00042", 100000 gives "100000".
QString Mandatsnummer_Stamm(int64_t tln_id);
// How long the rest may be so that the whole reference fits its field.
int Mandatsrest_Hoechstlaenge(int64_t tln_id);
// The stored reference: first part, ".", the rest cut to what fits.
QString Mandatsnummer(int64_t tln_id, const QString& rest);
// The rest of a stored reference, "1" when it has none.
QString Mandatsrest(const QString& mandatsnummer);
// The rest of a new mandate: differs from the current and from the previous rest and
// fits hoechstlaenge; an empty rest starts at "1", a number counts up, other texts
// grow by "A" and, at full length, step their last character.
QString Mandatsrest_neu(const QString& aktuell, const QString& vorheriger, int hoechstlaenge);

} // namespace velkaro
