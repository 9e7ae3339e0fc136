#pragma once
#include "core/Datumsfeld.h"
#include "core/Fehlerfalle.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Meldungen.h"

#include <QApplication>
#include <cstdint>
#include <vector>

class QLineEdit;

namespace velkaro {

// The locks an action takes for the signed-on user at this workstation, given back
// area by area when it ends, however it ends; other locks of the user stay.
class Sperrensatz {
public:
  Sperrensatz() = default;
  ~Sperrensatz();
  Sperrensatz(const Sperrensatz&) = delete;
  Sperrensatz& operator=(const Sperrensatz&) = delete;
  // Takes the lock; a refusal is shown (critical) and gives false.
  bool nehmen(int64_t satz, int bereich);

private:
  std::vector<int> bereiche_;
};


} // namespace velkaro
