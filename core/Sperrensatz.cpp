#include "core/Sperrensatz.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"

namespace velkaro {

Sperrensatz::~Sperrensatz() {
  try {
    freigeben();
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  }
}

void Sperrensatz::freigeben() {
  // Released from the back, so a failure leaves only what is still held.
  while (!bereiche_.empty()) {
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, bereiche_.back(), {});
    bereiche_.pop_back();
  }
}

bool Sperrensatz::nehmen(int64_t satz, int bereich) {
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, satz, bereich, ok, meldung, false);
  if (!ok) {
    Meldung(meldung, Kritisch);
    return false;
  }
  bereiche_.push_back(bereich);
  return true;
}

} // namespace velkaro
