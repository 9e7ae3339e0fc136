#pragma once
#include <QString>

namespace velkaro {

// Result codes of the bank-data checks. The entry forms, the direct-debit run,
// the SEPA test and the registrations import tell these values apart.
enum Bankergebnis : int {
  Bank_OK = 0,
  Bank_Initialisierungsfehler = -1,  // the bank-code file exists but cannot be used
  Bank_Kontonummer_fehlerhaft = 103, // empty, not only digits, or only zeros
  Bank_Kontonummer_zu_lang = 104,    // more than 10 digits
  Bank_Verzeichnis_fehlt = 200,      // no bank-code file
  Bank_unbekannt = 201,              // bank code not in the directory
  Bank_BLZ_Format = 202,             // bank code not 8 digits
  Bank_Kontonummer_falsch = 211,     // check digit of the account number wrong
  Bank_IBAN_ungueltig = 301,         // IBAN malformed, wrong length or check digits
  Bank_BIC_unbekannt = 302,          // BIC malformed or not the bank's BIC
  Bank_IBAN_nicht_berechenbar = 400, // callers tell it apart; every IBAN that can be formed is computed
  Bank_IBAN_pruefen = 401,           // computed, but to be confirmed with the bank
};

// What the directory knows of one bank.
struct Bankauskunft {
  QString name;
  QString plz; // empty when the directory file has no postcodes
  QString ort;
  QString bic; // empty when the directory file has no BICs
};

// Loads the bank-code directory once per run: the file named in the installation's
// settings (section "Bankdaten", key "Bankleitzahlendatei"), otherwise the newest
// bank-code file shipped with libktoblzcheck. When it is missing or unusable the
// user is told once; the checks that need no directory keep working. True when a
// directory is loaded.
bool Bankdaten_bereitstellen();
// Forgets the directory, so that the next use loads it again.
void Bankdaten_freigeben();
// Path of the directory file in use, empty when none is loaded.
QString Bankverzeichnis_Datei();

// IBAN and BIC as typed (blanks and letter case do not count). A German IBAN is
// checked against the directory: bank, account check digit, BIC of that bank.
// Foreign IBANs need no directory. Returns 0, 200, 201, 211, 301, 302 or -1.
int IBAN_BIC_pruefen(const QString& iban, const QString& bic);

// IBAN and BIC of a German bank code and account number. The IBAN is filled
// whenever both have the right form, even without a directory; the BIC only from
// the directory. Returns 0, 401, 202, 103, 104, 200, -1, 201 or 211.
int IBAN_berechnen(const QString& blz, const QString& kontonummer, QString& bic, QString& iban);

// The bank of a German bank code. Returns 0, 202, 200, -1 or 201.
int Bank_nachschlagen(const QString& blz, Bankauskunft& bank);

// SEPA creditor identifier as typed (blanks, separators and letter case do not
// count): 1 valid, 0 invalid.
int Glaeubiger_ID_pruefen(const QString& kennung);
// The creditor identifier without blanks and separators, in capitals.
QString Glaeubiger_ID_kompakt(const QString& kennung);

// Checks of form only, on the compact upper-case text. An IBAN must have its country's
// length and structure and, where the country gives all its accounts one rule, the
// national check digits.
bool IBAN_Form_gueltig(const QString& iban);
bool BIC_Form_gueltig(const QString& bic);
// Length of the IBANs of a country, 0 for a country without IBAN.
int IBAN_Laenge(const QString& land);
// IBAN or BIC without blanks, in capitals.
QString Bankangabe_kompakt(const QString& text);

} // namespace velkaro
