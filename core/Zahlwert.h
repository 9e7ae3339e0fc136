#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// The leading number of a text, as every value test of the program reads it:
// blanks anywhere are skipped, then an optional sign, digits with "." as the
// decimal point and an optional exponent; reading stops at the first other
// character. Empty or non-numeric text gives 0.
// Held exactly as millionths, saturated far beyond any field's range, so no
// floating point is involved.
struct Zahlwert {
  static constexpr int64_t Einheit = 1'000'000;
  static constexpr int64_t Grenze = INT64_MAX / 4;
  int64_t mikro = 0;
  bool zahl = false; // the text begins with a number (mikro is 0 when it does not)

  bool operator<(int64_t ganz) const { return mikro < ganz * Einheit; }
  bool operator>(int64_t ganz) const { return mikro > ganz * Einheit; }
  // Nearest whole number, halves to the even neighbour (the platform's rounding).
  int64_t ganzzahl() const;
};

Zahlwert zahlwert(const QString& text);

} // namespace velkaro
