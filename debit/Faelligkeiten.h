#pragma once
#include <QDate>

namespace velkaro {

// Due dates of the direct debits on bank business days. Closed are Saturdays,
// Sundays and the banks' closing days: 24.12. to 26.12., 31.12., 01.01., 01.05.,
// 03.10., Good Friday and Easter Monday.

// Easter Sunday of a Gregorian year.
QDate Ostersonntag(int jahr);
bool Bankarbeitstag(const QDate& tag);
// The date itself when it is a bank business day, otherwise the next one.
QDate naechster_Bankarbeitstag(QDate tag);
// The n-th bank business day after the first bank business day on or after the
// date; for n below 1 that first bank business day itself.
QDate Bankarbeitstage_addieren(const QDate& tag, int n);

// The settings of section "Zahlungsverfahren" as the direct-debit dialog reads them
// when it loads (a missing or zero day count becomes 1 and "0" is written back, so
// the keys are there to be edited).
struct Zahlungsverfahren {
  int Tage_Erstlastschrift = 1;
  int Tage_Folgelastschrift = 1;
  bool COR1_Lastschriften = false;
};
// Throws DateiFehler when a default cannot be written.
Zahlungsverfahren Zahlungsverfahren_lesen();

// The proposed due date: n bank business days after today, and never less than one,
// since a bank needs at least one business day before the collection.
QDate Faelligkeit_vorschlagen(const QDate& heute, int n);

} // namespace velkaro
