/*
 * Proposes due dates for direct debits that fall on days when banks are open, and reads the lead
 * times from the facility's ini file. Faelligkeit_vorschlagen counts bank days forward, testing
 * each candidate date against weekends, fixed closing days and the two that move with Easter. The
 * date functions share no state, while reading the settings depends on the global facility folder
 * and may also write to the file.
 */
#include "debit/Faelligkeiten.h"

#include "core/Global.h"
#include "core/Ini.h"
#include "core/Zahlwert.h"

#include <algorithm>

namespace velkaro {

QDate Ostersonntag(int jahr) {
  // Gauss's rule in the form of the anonymous Gregorian algorithm.
  const int a = jahr % 19, b = jahr / 100, c = jahr % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // For 2024, h = 4, l = 5 and m = 0 give 123: month 3, day 30 + 1, so 31 March.
  const int monat = (h + l - 7 * m + 114) / 31, tag = (h + l - 7 * m + 114) % 31 + 1;
  return QDate(jahr, monat, tag);
}

bool Bankarbeitstag(const QDate& t) {
  if (!t.isValid() || t.dayOfWeek() >= 6) return false;
  // Month and day form one number: 24 December is 1224, 1 January 101.
  const int tm = t.month() * 100 + t.day();
  switch (tm) {
  case 1224:
  case 1225:
  case 1226:
  case 1231:
  case 101:
  case 501:
  case 1003: return false;
  default: break;
  }
  const QDate ostern = Ostersonntag(t.year());
  return t != ostern.addDays(-2) && t != ostern.addDays(1);
}

// An invalid date comes back unchanged; without the isValid test the loop would not end.
QDate naechster_Bankarbeitstag(QDate t) {
  // Closing days may follow a weekend and weekends closing days (Good Friday and
  // Easter Monday around Easter): step day by day until the banks are open.
  while (t.isValid() && !Bankarbeitstag(t)) t = t.addDays(1);
  return t;
}

QDate Bankarbeitstage_addieren(const QDate& tag, int n) {
  // The start moves to a bank day before counting: from an ordinary Saturday, n = 1 gives Tuesday,
  // not Monday.
  QDate d = naechster_Bankarbeitstag(tag);
  for (int i = 1; i <= n; ++i) d = naechster_Bankarbeitstag(d.addDays(1));
  return d;
}

QDate Faelligkeit_vorschlagen(const QDate& heute, int n) { return Bankarbeitstage_addieren(heute, std::max(n, 1)); }

namespace {
int tage(const Ini_Abbild& ini, const char* schluessel) {
  const int64_t n =
      zahlwert(ini.lesen(QStringLiteral("Zahlungsverfahren"), QString::fromLatin1(schluessel), {})).ganzzahl();
  // Clamping first keeps the narrowing to int from changing the value.
  return int(std::clamp<int64_t>(n, -32768, 32767));
}
} // namespace

Zahlungsverfahren Zahlungsverfahren_lesen() {
  const QString datei = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
  const Ini_Abbild ini(datei);
  const QString abschnitt = QStringLiteral("Zahlungsverfahren");
  Zahlungsverfahren z;
  const std::pair<const char*, int*> tageswerte[] = {{"SEPA_Tage_Erstlastschrift", &z.Tage_Erstlastschrift},
                                                     {"SEPA_Tage_Folgelastschrift", &z.Tage_Folgelastschrift}};
  for (const auto& [schluessel, ziel] : tageswerte) {
    *ziel = tage(ini, schluessel);
    // Zero acts as one day in memory, but the file receives 0.
    if (*ziel == 0) {
      *ziel = 1;
      INI_schreiben(abschnitt, QString::fromLatin1(schluessel), QStringLiteral("0"), ini.datei());
    }
  }
  const Zahlwert cor1 = zahlwert(ini.lesen(abschnitt, QStringLiteral("SEPA_COR1_Lastschriften"), {}));
  z.COR1_Lastschriften = cor1.mikro != 0;
  if (!z.COR1_Lastschriften)
    INI_schreiben(abschnitt, QStringLiteral("SEPA_COR1_Lastschriften"), QStringLiteral("0"), ini.datei());
  return z;
}

} // namespace velkaro
