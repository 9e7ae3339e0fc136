#pragma once
#include <cstdint>
#include <vector>

namespace velkaro {

// The locks an action or a form takes for the signed-on user at this workstation,
// given back area by area when it ends, however it ends; other locks of the user stay.
class Sperrensatz {
public:
  Sperrensatz() = default;
  ~Sperrensatz();
  Sperrensatz(const Sperrensatz&) = delete;
  Sperrensatz& operator=(const Sperrensatz&) = delete;
  // Takes the lock; a refusal is shown (critical) and gives false.
  bool nehmen(int64_t satz, int bereich);
  // Gives back every lock taken so far, at once (a form leaving its edit mode).
  void freigeben();
  bool leer() const { return bereiche_.empty(); }

private:
  std::vector<int> bereiche_;
};

} // namespace velkaro
