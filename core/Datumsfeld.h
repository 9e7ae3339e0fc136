#pragma once
#include <QChar>

class QLineEdit;

namespace velkaro {

// A date box: the separator typed as "." or "," becomes `trenner`, only digits and it
// are taken, Enter moves on, the whole text is selected on entering. Leaving a box that is not empty checks
// the date: a valid one is put back as "TT.MM.JJJJ", an invalid one shows the date
// error and takes the focus back.
void Datumsfeld_einrichten(QLineEdit* feld, QChar trenner);
// The same check as leaving the box, for a save that must not rely on it: true when
// the box is empty or holds a valid date, which it then shows normalised.
bool Datumsfeld_pruefen(QLineEdit* feld);

} // namespace velkaro
