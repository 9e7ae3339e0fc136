/*
 * Parses the leading number of a text into millionths and rounds such a value to a whole number.
 * The parser gathers the significant digits as text, counts those behind the point and reads the
 * exponent before it scales anything. So it knows how long the result will be, and can saturate or
 * return 0, before it multiplies.
 */
#include "core/Zahlwert.h"

namespace velkaro {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Division truncates toward zero, so
// the remainder has the sign of mikro and negative values need their own branch.
int64_t Zahlwert::ganzzahl() const {
  int64_t q = mikro / Einheit;
  const int64_t r = mikro % Einheit;
  const int64_t halb = Einheit / 2;
  if (r > halb || (r == halb && (q % 2 != 0))) ++q;
  else if (r < -halb || (r == -halb && (q % 2 != 0))) --q;
  return q;
}

Zahlwert zahlwert(const QString& text) {
  auto leer = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  int i = 0;
  const int n = text.size();
  auto weiter = [&]() {
    while (i < n && leer(text[i])) ++i;
  };

  weiter();
  bool negativ = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    negativ = text[i] == u'-';
    ++i;
  }
  QString ziffern; // significant digits of the mantissa
  int nachkomma = 0;
  bool punkt = false;
  bool irgendeine = false;
  for (;; ++i) {
    weiter();
    if (i >= n) break;
    const QChar c = text[i];
    if (c.isDigit() && c.unicode() < 128) {
      irgendeine = true;
      if (!(ziffern.isEmpty() && c == u'0')) ziffern.append(c);
      if (punkt) ++nachkomma;
    } else if (c == u'.' && !punkt) {
      punkt = true;
    } else {
      break;
    }
  }
  if (!irgendeine) return {};
  int64_t exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
    int j = i + 1;
    auto weiterJ = [&]() {
      while (j < n && leer(text[j])) ++j;
    };
    weiterJ();
    bool expNeg = false;
    if (j < n && (text[j] == u'-' || text[j] == u'+')) {
      expNeg = text[j] == u'-';
      ++j;
    }
    int64_t e = 0;
    bool expZiffer = false;
    for (;; ++j) {
      weiterJ();
      if (j >= n || !(text[j].isDigit() && text[j].unicode() < 128)) break;
      expZiffer = true;
      if (e < 100000) e = e * 10 + text[j].digitValue();
    }
    if (expZiffer) exponent = expNeg ? -e : e;
  }
  // Trailing zeros of the fraction were counted in nachkomma and kept in ziffern;
  // value = ziffern * 10^(exponent - nachkomma); millionths shift by 6 more.
  const int64_t verschiebung = exponent - nachkomma + 6;
  Zahlwert w;
  w.zahl = true;
  if (ziffern.isEmpty()) return w;
  // "12.5" has the digits 125 and a shift of 5: 8 places, mikro 12500000.
  const int64_t stellen = ziffern.size() + verschiebung; // digits left of the unit
  if (stellen > 18) {
    w.mikro = negativ ? -Zahlwert::Grenze : Zahlwert::Grenze;
    return w;
  }
  if (stellen <= 0) return w; // below one millionth
  __int128 v = 0;
  // Digits below one millionth are cut off, not rounded: "0.1234567" has the shift -1, so six of
  // its seven digits count and give 123456.
  const int64_t nutzbar = verschiebung >= 0 ? ziffern.size() : stellen;
  for (int64_t k = 0; k < nutzbar; ++k) v = v * 10 + ziffern[static_cast<int>(k)].digitValue();
  for (int64_t k = 0; k < verschiebung; ++k) v *= 10;
  if (v > Zahlwert::Grenze) v = Zahlwert::Grenze;
  w.mikro = static_cast<int64_t>(negativ ? -v : v);
  return w;
}

} // namespace velkaro
