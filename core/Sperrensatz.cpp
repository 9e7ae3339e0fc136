/*
 * Remembers which locks were granted through Sperre_setzen and hands them back through
 * Sperre_aufheben, at the latest in the destructor. An entry is added only after a grant and
 * removed only after its release succeeded, so gehalten_ matches what this set still has to
 * return.
 */
#include "core/Sperrensatz.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Texte.h"

#include <algorithm>

namespace velkaro {

// An exception leaving a destructor would end the program, so a failed release is shown instead.
Sperrensatz::~Sperrensatz() {
  try {
    freigeben();
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  }
}

void Sperrensatz::abgeben(bool alle_bereiche) {
  while (!gehalten_.empty()) {
    const Gehalten& g = gehalten_.back();
    // With alle_bereiche the first call already clears the holder's lines; further entries for the
    // same holder find nothing and cause no rewrite.
    Sperre_aufheben(g.inhaber, g.benutzernummer, alle_bereiche ? 0 : g.bereich, g.arbeitsplatz);
    gehalten_.pop_back();
  }
}

void Sperrensatz::freigeben() { abgeben(false); }

void Sperrensatz::alle_freigeben() {
  if (gehalten_.empty()) {
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {});
    return;
  }
  abgeben(true);
}

bool Sperrensatz::haelt(int bereich) const {
  return std::any_of(gehalten_.begin(), gehalten_.end(), [bereich](const Gehalten& g) { return g.bereich == bereich; });
}

bool Sperrensatz::nehmen(int64_t satz, int bereich) {
  QString meldung;
  if (nehmen(satz, bereich, meldung)) return true;
  Meldung(meldung, Kritisch);
  return false;
}

bool Sperrensatz::nehmen(int64_t satz, int bereich, QString& ablehnung) {
  bool ok = false;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, satz, bereich, ok, ablehnung);
  if (!ok) return false;
  // The workstation the lock line was written with; an area taken again (a form
  // activated anew) is held once.
  Gehalten g{bereich, G.Benutzername, G.Benutzernummer, Rechnername()};
  for (Gehalten& h : gehalten_)
    if (h.bereich == g.bereich && h.inhaber == g.inhaber && h.benutzernummer == g.benutzernummer &&
        h.arbeitsplatz == g.arbeitsplatz)
      return true;
  gehalten_.push_back(std::move(g));
  return true;
}

} // namespace velkaro
