#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// The locks an action or a form takes for the signed-on user at this workstation,
// given back area by area when it ends, however it ends; other locks of the user stay.
// Each lock is given back under the holder and workstation it was taken for, even
// when the signed-on user or the workstation name has changed since.
class Sperrensatz {
public:
  Sperrensatz() = default;
  ~Sperrensatz();
  Sperrensatz(const Sperrensatz&) = delete;
  Sperrensatz& operator=(const Sperrensatz&) = delete;
  // Takes the lock; a refusal is shown (critical) and gives false.
  bool nehmen(int64_t satz, int bereich);
  // Takes the lock; a refusal gives false and its text in ablehnung, shown to nobody.
  bool nehmen(int64_t satz, int bereich, QString& ablehnung);
  // Gives back every lock taken so far, at once (a form leaving its edit mode).
  void freigeben();
  // Gives back every lock of the holder at this workstation in every area, also those
  // not taken through this set; with none taken, those of the signed-on user here.
  void alle_freigeben();
  bool leer() const { return gehalten_.empty(); }
  bool haelt(int bereich) const;

private:
  struct Gehalten {
    int bereich;
    QString inhaber;
    int benutzernummer;
    QString arbeitsplatz;
  };
  // Released from the back, so a failure leaves only what is still held.
  void abgeben(bool alle_bereiche);
  std::vector<Gehalten> gehalten_;
};

} // namespace velkaro
