#include "persons/Mandat.h"

#include <algorithm>

namespace velkaro {
namespace {

bool nurZiffern(const QString& t) {
  return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A digit text plus one, however long.
QString plusEins(const QString& ziffern) {
  QString t = ziffern;
  int i = t.size() - 1;
  while (i >= 0 && t.at(i) == u'9') t[i--] = u'0';
  if (i < 0) return QStringLiteral("1") + t;
  t[i] = QChar(t.at(i).unicode() + 1);
  return t;
}

// The next character of the last place: digits count round (9 to 0), capitals step
// through the alphabet and back to 0, anything else becomes 1.
QChar naechstes(QChar c) {
  if (c >= u'0' && c <= u'8') return QChar(c.unicode() + 1);
  if (c == u'9') return u'0';
  if (c >= u'A' && c <= u'Y') return QChar(c.unicode() + 1);
  if (c == u'Z') return u'0';
  return u'1';
}

QString schritt(const QString& rest, int laenge) {
  if (rest.isEmpty()) return QStringLiteral("1");
  if (nurZiffern(rest)) {
    const QString mehr = plusEins(rest);
    if (mehr.size() <= laenge) return mehr;
  }
  if (rest.size() < laenge) return rest + u'A';
  return rest.left(laenge - 1) + naechstes(rest.at(laenge - 1));
}

} // namespace

QString Mandatsnummer_Stamm(int64_t tln_id) {
  return QString::number(std::max<int64_t>(tln_id, 0)).rightJustified(5, u'0');
}

int Mandatsrest_Hoechstlaenge(int64_t tln_id) {
  const int frei = Mandatsnummer_Feldgroesse - int(Mandatsnummer_Stamm(tln_id).size()) - 1;
  return std::clamp(frei, 1, Mandatsrest_Laenge);
}

QString Mandatsnummer(int64_t tln_id, const QString& rest) {
  return Mandatsnummer_Stamm(tln_id) + u'.' + rest.left(Mandatsrest_Hoechstlaenge(tln_id));
}

QString Mandatsrest(const QString& mandatsnummer) {
  const qsizetype punkt = mandatsnummer.indexOf(u'.');
  const QString rest = punkt >= 0 ? mandatsnummer.mid(punkt + 1) : mandatsnummer.mid(6);
  return rest.isEmpty() ? QStringLiteral("1") : rest;
}

QString Mandatsrest_neu(const QString& aktuell, const QString& vorheriger, int hoechstlaenge) {
  const int laenge = std::max(hoechstlaenge, 1);
  QString neu = schritt(aktuell.left(laenge), laenge);
  // At most two values are excluded; stepping the last place reaches a third quickly.
  for (int i = 0; i < 40 && (neu == aktuell || neu == vorheriger); ++i) neu = schritt(neu, laenge);
  return neu;
}

} // namespace velkaro
