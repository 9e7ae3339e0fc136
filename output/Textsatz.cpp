/*
 * Places, shortens and measures text on a canvas. Printing calls end in one helper that sets size
 * and style, cuts the text to its limit, aligns it and draws it; the measuring calls set the same
 * state on the canvas for their target and only ask for a width or height. Size and style stay on
 * the canvas afterwards, so they have to be set before each measurement.
 */
#include "output/Ausgabe.h"
#include "output/Leinwand.h"

#include <algorithm>
#include <cmath>

namespace velkaro {
using namespace ausgabe;
namespace {

// The longest beginning of `text` at most `max` mm wide; `breite` gets its width. The
// width of a beginning grows with its length: from the length the average character
// suggests, the step doubles until the cut is bracketed, then the bracket is halved. So a
// long text is measured whole once and then only in a few short beginnings.
QString kuerzen(Leinwand& lw, const QString& text, double max, double& breite) {
  breite = lw.breite(text);
  if (breite <= max) return text;
  const qsizetype n = text.size();
  qsizetype passt = 0, zu_breit = n; // left(passt) fits, left(zu_breit) does not
  double passt_breite = 0;
  auto pruefen = [&](qsizetype k) {
    const double b = lw.breite(text.left(k));
    if (b > max) {
      zu_breit = k;
      return false;
    }
    passt = k;
    passt_breite = b;
    return true;
  };
  // A single character that is too wide skips the search and gives an empty text of width 0.
  if (n > 1) {
    // 100 characters 200 mm wide with a limit of 50 mm give a first guess of 25. The clamp keeps
    // the guess strictly between the two bounds.
    const qsizetype schaetzung = std::clamp<qsizetype>(qsizetype(n * (max / breite)), 1, n - 1);
    if (pruefen(schaetzung)) {
      // Steps add up because each success moves passt: from 25 it tries 26, 28, 32, 40. If 40 is
      // too wide, the halving goes on between 32 and 40.
      for (qsizetype schritt = 1; passt + schritt < zu_breit && pruefen(passt + schritt);) schritt *= 2;
    } else {
      for (qsizetype schritt = 1; zu_breit - schritt > passt && !pruefen(zu_breit - schritt);) schritt *= 2;
    }
  }
  while (zu_breit - passt > 1) pruefen(passt + (zu_breit - passt) / 2);
  if (passt > 0 && text[passt - 1].isHighSurrogate()) { // never half a character
    --passt;
    passt_breite = lw.breite(text.left(passt));
  }
  breite = passt_breite;
  return text.left(passt);
}

void primitiv(Leinwand* lw, const QString& text, double x, double y, int groesse, int stil, int unterdruecken,
              int ausrichtung, int max_breite, float* ende_x) {
  if (!lw) return;
  lw->groesse = groesse;
  lw->stil = (stil >= 1 && stil <= 7) ? stil : 0;
  // Suppressed text still leaves its size and style on the canvas, but ende_x stays unwritten.
  if (unterdruecken != 0 || ausrichtung < 0 || ausrichtung > 2) return;
  double w = 0;
  // A limit below 1 means no limit.
  const QString t = max_breite >= 1 ? kuerzen(*lw, text, max_breite, w) : text;
  if (max_breite < 1) w = lw->breite(t);
  // x is the left edge, the right edge or the centre, for alignment 0, 1 and 2.
  const double x0 = ausrichtung == 0 ? x : ausrichtung == 1 ? x - w : x - w / 2;
  lw->text(t, x0, y);
  // The end lies on the side the text grows towards: for x = 100 and w = 30 it is 130, 70 or 115.
  if (ende_x) *ende_x = float(ausrichtung == 0 ? x + w : ausrichtung == 1 ? x - w : x + w / 2);
}

} // namespace

// ===== Text primitives =====

void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken, int ausrichtung,
                  int max_breite, float& ende_x) {
  primitiv(drucker_leinwand(), text, x, y, groesse, stil, unterdruecken, ausrichtung, max_breite, &ende_x);
}

void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken, int ausrichtung,
                  int max_breite) {
  primitiv(drucker_leinwand(), text, x, y, groesse, stil, unterdruecken, ausrichtung, max_breite, nullptr);
}

void Text_ausgeben(int ziel, const QString& text, double x, double y, int groesse, int stil, int ausrichtung,
                   int max_breite) {
  if (ziel == Ziel_Drucker) Text_drucken(text, x, y, groesse, stil, 0, ausrichtung, max_breite);
}

// Cuts as printing does, given the same size, style and limit, but draws nothing. Without a canvas
// or limit the text comes back whole.
QString Text_gekuerzt(int ziel, const QString& text, int groesse, int stil, int max_breite) {
  Leinwand* lw = messleinwand(ziel);
  if (!lw || max_breite < 1) return text;
  lw->groesse = groesse;
  lw->stil = (stil >= 1 && stil <= 7) ? stil : 0;
  double breite = 0;
  return kuerzen(*lw, text, max_breite, breite);
}

double Textbreite(int ziel, const QString& text, int groesse, int stil) {
  Leinwand* lw = messleinwand(ziel);
  if (!lw) return 0;
  lw->groesse = groesse;
  lw->stil = (stil >= 1 && stil <= 7) ? stil : 0;
  return lw->breite(text);
}

double Texthoehe(int ziel, int groesse) {
  Leinwand* lw = messleinwand(ziel);
  if (!lw) return 0;
  lw->groesse = groesse;
  return lw->zeilenhoehe();
}

void Abschnittsueberschrift(int ziel, const QString& text, const Seitenlayout& l, int& y) {
  if (ziel != Ziel_Drucker) return;
  // Measured in the size and style drawn below, so that the right-hand rule starts 2 mm after the
  // text: with l.links = 16 and w = 30 the text runs from 23 to 53 and the rule starts at 55.
  const double w = Textbreite(ziel, text, 10, Textstil::Fett);
  Linienbreite(ziel, 2);
  Linie(ziel, l.links, y + 2, l.links + 5, y + 2);
  Text_ausgeben(ziel, text, l.links + 7, y, 10, Textstil::Fett, Textausrichtung::Links, 0);
  Linie(ziel, l.links + 7 + w + 2, y + 2, l.rechts, y + 2);
  y += 2;
}

} // namespace velkaro
