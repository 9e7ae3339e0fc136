#pragma once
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

// A date box: the separator typed as "." or "," becomes `trenner`, only digits and it
// are taken, Enter moves on, the whole text is selected on entering. Leaving a box that is not empty checks
// the date: a valid one is put back as "TT.MM.JJJJ", an invalid one shows the date
// error and takes the focus back.
void Datumsfeld_einrichten(QLineEdit* feld, QChar trenner);
// The same check as leaving the box, for a save that must not rely on it: true when
// the box is empty or holds a valid date, which it then shows normalised.
bool Datumsfeld_pruefen(QLineEdit* feld);

} // namespace velkaro
