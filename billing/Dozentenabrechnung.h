#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace velkaro {

// What the course form shows of the course it settles.
struct Abrechnungsangaben {
  int64_t kur_id = 0;
  std::optional<int64_t> doz_id; // the lecturer chosen in the form; none: nothing chosen
  bool abgerechnet = false;      // the form's settled flag
  QString honorar;               // the lecturer fee box as shown ("150,00")
  QString fahrtkosten;           // the travel-cost box as shown
};

enum Abrechnungsergebnis : int { Abgerechnet = 0, Nicht_abgerechnet = 1, Bereits_abgerechnet = 2 };

// Settles the course's lecturer once: adds the course's lecturer fee and travel
// costs to the lecturer's totals and marks the course settled, by Benutzername on
// Tagesdatum, in one transaction under the course lock (area 3) and the settlement
// lock of the lecturer (area 9). The course is read again under its lock, so a
// settlement done meanwhile at another workstation is not added again (result 2).
// A missing course or lecturer is a failure (result 1) and writes nothing. Every
// refusal is shown as a critical message; both locks are released on every path.
// honorar_fokus is set when the user declined a settlement without fee: the form
// then shows its costs page with the fee box.
int Dozentenabrechnung_durchfuehren(const Abrechnungsangaben& angaben, bool& honorar_fokus);

} // namespace velkaro
