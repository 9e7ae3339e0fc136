#pragma once
// Rows for the tests of every folder, written straight into the test installation's
// facility database: each builder has defaults, and a test names only the fields it
// cares about (as the schema spells them), which replace a default or are added.
#include "core/Datenbank.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace velkaro::test {

using Felder = std::vector<std::pair<const char*, Wert>>;

// Inserts one row; the new key.
int64_t einfuegen(const char* tabelle, const Felder& felder);
// The defaults, each field given put in its place (a field not among them is added).
Felder mit(Felder vorgaben, const Felder& felder);

// "K-1" "Englisch für Anfänger" from 12.01.2026 to 30.03.2026; the dates' _def numbers
// follow what is given for them.
int64_t Kurs_anlegen(const Felder& felder = {});
// Eva Meier, external, balance 0, 50667 Köln, telephone 0221 12345.
int64_t Teilnehmer_anlegen(const Felder& felder = {});
// Jan Schmidt, 50667 Köln.
int64_t Dozent_anlegen(const Felder& felder = {});
// An enrolment with correction 0; tln 0 leaves the participant id Null.
int64_t Kursteilnahme_anlegen(int64_t kurs, int64_t tln, const Felder& felder = {});

} // namespace velkaro::test
