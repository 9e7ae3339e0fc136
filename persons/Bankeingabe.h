#pragma once
#include <QString>

namespace velkaro {

// The bank entries of a person form.
struct Bankfelder {
  QString bank, blz, konto, inhaber, bic, iban;
};

// "->": after the user's Yes computes IBAN and BIC from bank code and account number
// and, when an IBAN stands in the field afterwards, names its bank (German IBANs only).
// Every failure is told; false when the user said No and nothing was touched.
// mit_bankname false: the lecturer form, whose bank name the program never fills.
bool IBAN_BIC_berechnen_lassen(Bankfelder& felder, bool mit_bankname = true);

// Leaving the IBAN field: an invalid IBAN is told and returns false (the focus goes
// back, nothing else changes); a BIC the directory does not know for the IBAN is
// replaced by the bank's own and announced; then the bank of a German IBAN is named.
bool IBAN_verlassen(Bankfelder& felder);

// The bank of a German IBAN from the directory, its name trimmed; false for a
// foreign or short IBAN and for a bank the directory does not know.
bool Bank_zur_IBAN(const QString& iban, QString& bankname);

// A date box left by the user: an empty text passes, a valid date is completed to
// "TT.MM.JJJJ", an invalid one shows the date-format message and returns false.
bool Datumsfeld_verlassen(QString& text);

// The bank name as it is stored: umlauts and sharp s written out (Lörrach becomes
// Loerrach), other characters outside the codes 32 to 125 dropped, blanks around it
// removed, cut to laenge.
QString Bankname_bereinigen(const QString& text, int laenge);
// The IBAN as it is stored: without blanks.
QString IBAN_bereinigen(const QString& text);

} // namespace velkaro
