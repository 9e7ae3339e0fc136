#include "core/Zeilencodec.h"

#include "core/Ansi.h"

namespace velkaro {
namespace {

// The codes 32..255 form a ring that the offset turns; control codes stay as they
// are. So no character is lost and no encoded character is a line break. Printable
// ASCII always lands at or above the threshold, which tells an encoded password
// from a plain one.
constexpr int Erstes = 32;
constexpr int Ring = 256 - Erstes;
constexpr int Versatz = 112;
constexpr int Schwelle = Erstes + Versatz; // 144: where encoded ASCII starts

int drehen(int code, int um) {
  if (code < Erstes) return code;
  return Erstes + ((code - Erstes + um) % Ring + Ring) % Ring;
}

QString umsetzen(const QString& zeile, int um) {
  QString aus;
  aus.reserve(zeile.size());
  for (QChar c : zeile) {
    const int code = ansiCode(c);
    aus.append(code < 0 ? c : ansiZeichen(drehen(code, um)));
  }
  return aus;
}

} // namespace

QString Zeile_verschluesseln(QString& zeile) {
  zeile = umsetzen(zeile, Versatz);
  return zeile;
}

QString Zeile_entschluesseln(QString& zeile) {
  zeile = umsetzen(zeile, -Versatz);
  return zeile;
}

bool Zeile_ist_verschluesselt(const QString& wert) { return wert.size() > 2 && ansiCode(wert[0]) >= Schwelle; }

} // namespace velkaro
