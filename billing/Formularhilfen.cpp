/*
 * Notes the area of each lock it gets, so that the destructor gives back those and no refused
 * ones.
 */
#include "billing/Formularhilfen.h"

#include "core/Global.h"
#include "core/Sperren.h"

#include <QLineEdit>

namespace velkaro {

Sperrensatz::~Sperrensatz() {
  // An exception leaving a destructor would end the program, so errors are shown here.
  try {
    for (int bereich : bereiche_) Sperre_aufheben(G.Benutzername, G.Benutzernummer, bereich, {});
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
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
