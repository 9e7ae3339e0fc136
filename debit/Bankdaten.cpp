/*
 * Checks and computes bank details: IBAN, BIC, German bank code and account number, and creditor
 * identifier. Form checks work from a country table and mod 97 arithmetic alone; checks of German
 * banks also look the bank up in a directory and have libktoblzcheck test the account number.
 * Directory and checker sit in one shared state, loaded on first use and kept until released, and
 * a failed load is kept there as the result code that the lookups then return. Typed input is
 * stripped, then checked for form and only then taken apart, since the later steps index fixed
 * positions.
 */
#include "debit/Bankdaten.h"

#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "debit/Bankverzeichnis.h"

#include <QDir>
#include <QFileInfo>
#include <ktoblzcheck.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace velkaro {
namespace {

// bereit means that loading was attempted, not that it worked; success shows in verzeichnis having
// a value. Whenever verzeichnis is set, kontopruefung is set too, which kontoPruefen relies on.
struct Zustand {
  bool bereit = false;
  std::optional<Bankverzeichnis> verzeichnis;
  int stoerung = Bank_Verzeichnis_fehlt; // result of the checks that need the directory
  QString datei;
  std::unique_ptr<AccountNumberCheck> kontopruefung;
};

Zustand& zustand() {
  static Zustand z;
  return z;
}

// The countries that issue IBANs and the structure of their national part (BBAN), as
// the SWIFT IBAN registry gives it: length and kind of each field, n digits, a capital
// letters, c letters or digits.
struct Land {
  char code[3];
  const char* bban;
};
// clang-format off
constexpr Land IBAN_Laender[] = {
    {"AD", "4!n4!n12!c"},         {"AE", "3!n16!n"},           {"AL", "8!n16!c"},
    {"AT", "5!n11!n"},            {"AZ", "4!a20!c"},           {"BA", "3!n3!n8!n2!n"},
    {"BE", "3!n7!n2!n"},          {"BG", "4!a4!n2!n8!c"},      {"BH", "4!a14!c"},
    {"BI", "5!n5!n11!n2!n"},      {"BR", "8!n5!n10!n1!a1!c"},  {"BY", "4!c4!n16!c"},
    {"CH", "5!n12!c"},            {"CR", "4!n14!n"},           {"CY", "3!n5!n16!c"},
    {"CZ", "4!n6!n10!n"},         {"DE", "8!n10!n"},           {"DJ", "5!n5!n11!n2!n"},
    {"DK", "4!n9!n1!n"},          {"DO", "4!c20!n"},           {"EE", "2!n2!n11!n1!n"},
    {"EG", "4!n4!n17!n"},         {"ES", "4!n4!n1!n1!n10!n"},  {"FI", "3!n11!n"},
    {"FK", "2!a12!n"},            {"FO", "4!n9!n1!n"},         {"FR", "5!n5!n11!c2!n"},
    {"GB", "4!a6!n8!n"},          {"GE", "2!a16!n"},           {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"},          {"GR", "3!n4!n16!c"},        {"GT", "4!c20!c"},
    {"HR", "7!n10!n"},            {"HU", "3!n4!n1!n15!n1!n"},  {"IE", "4!a6!n8!n"},
    {"IL", "3!n3!n13!n"},         {"IQ", "4!a3!n12!n"},        {"IS", "4!n2!n6!n10!n"},
    {"IT", "1!a5!n5!n12!c"},      {"JO", "4!a4!n18!c"},        {"KW", "4!a22!c"},
    {"KZ", "3!n13!c"},            {"LB", "4!n20!c"},           {"LC", "4!a24!c"},
    {"LI", "5!n12!c"},            {"LT", "5!n11!n"},           {"LU", "3!n13!c"},
    {"LV", "4!a13!c"},            {"LY", "3!n3!n15!n"},        {"MC", "5!n5!n11!c2!n"},
    {"MD", "2!c18!c"},            {"ME", "3!n13!n2!n"},        {"MK", "3!n10!c2!n"},
    {"MN", "4!n12!n"},            {"MR", "5!n5!n11!n2!n"},     {"MT", "4!a5!n18!c"},
    {"MU", "4!a2!n2!n12!n3!n3!a"}, {"NI", "4!a20!n"},          {"NL", "4!a10!n"},
    {"NO", "4!n6!n1!n"},          {"OM", "3!n16!c"},           {"PK", "4!a16!c"},
    {"PL", "8!n16!n"},            {"PS", "4!a21!c"},           {"PT", "4!n4!n11!n2!n"},
    {"QA", "4!a21!c"},            {"RO", "4!a16!c"},           {"RS", "3!n13!n2!n"},
    {"RU", "9!n5!n15!c"},         {"SA", "2!n18!c"},           {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"},            {"SE", "3!n16!n1!n"},        {"SI", "5!n8!n2!n"},
    {"SK", "4!n6!n10!n"},         {"SM", "1!a5!n5!n12!c"},     {"SO", "4!n3!n12!n"},
    {"ST", "4!n4!n11!n2!n"},      {"SV", "4!a20!n"},           {"TL", "3!n14!n2!n"},
    {"TN", "2!n3!n13!n2!n"},      {"TR", "5!n1!n16!c"},        {"UA", "6!n19!c"},
    {"VA", "3!n15!n"},            {"VG", "4!a16!n"},           {"XK", "4!n10!n2!n"},
    {"YE", "4!a4!n18!c"},
};
// clang-format on

const Land* land(QStringView code) {
  const auto it = std::find_if(std::begin(IBAN_Laender), std::end(IBAN_Laender),
                               [&](const Land& l) { return code == QLatin1String(l.code, 2); });
  return it == std::end(IBAN_Laender) ? nullptr : it;
}

bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }
bool istGrossbuchstabe(QChar c) { return c >= u'A' && c <= u'Z'; }
bool istAlnum(QChar c) { return istZiffer(c) || istGrossbuchstabe(c); }

bool alle(QStringView t, bool (*art)(QChar)) { return std::all_of(t.begin(), t.end(), art); }

// ISO 7064 mod 97-10 remainder; letters count as 10 to 35.
int rest97(QStringView t) {
  int rest = 0;
  for (QChar c : t) {
    // A digit appends one decimal place, a letter two: with rest 5, 'D' (13) gives 513 % 97 = 28.
    // Reducing at each step keeps the value within int for any length. Whatever is not a digit is
    // taken as a capital letter, so the text must have been checked before.
    if (istZiffer(c)) rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    else rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
  }
  return rest;
}

QString ohneLeerzeichen(const QString& t) {
  QString r;
  r.reserve(t.size());
  for (QChar c : t)
    if (!c.isSpace()) r += c;
  return r;
}

QString ohneFuehrendeNullen(QString t) {
  qsizetype i = 0;
  while (i < t.size() && t.at(i) == u'0') ++i;
  return t.mid(i);
}

// Each field of a registry structure in turn: its length and its kind.
template <typename F> bool felder(const char* struktur, F&& feld) {
  // "8!n10!n" calls feld(8, 'n') and then feld(10, 'n'). The structure must be well formed, as the
  // kind is read without looking for the end of the string; the walk stops as soon as feld returns
  // false.
  for (const char* z = struktur; *z;) {
    int laenge = 0;
    while (*z >= '0' && *z <= '9') laenge = laenge * 10 + (*z++ - '0');
    if (*z == '!') ++z;
    if (!feld(laenge, *z++)) return false;
  }
  return true;
}

int bbanLaenge(const char* struktur) {
  int summe = 0;
  felder(struktur, [&](int laenge, char) {
    summe += laenge;
    return true;
  });
  return summe;
}

bool bbanPasst(QStringView bban, const char* struktur) {
  qsizetype i = 0;
  // i is compared after the walk, so it then holds the sum of all field lengths; without that
  // comparison surplus characters at the end would pass.
  return felder(struktur,
                [&](int laenge, char art) {
                  if (i + laenge > bban.size()) return false;
                  const QStringView teil = bban.mid(i, laenge);
                  i += laenge;
                  switch (art) {
                  case 'n': return alle(teil, istZiffer);
                  case 'a': return alle(teil, istGrossbuchstabe);
                  default: return alle(teil, istAlnum);
                  }
                }) &&
         i == bban.size();
}

// Long division digit by digit, since the numbers can have more digits than an int holds. The text
// must consist of digits only.
int ziffernRest(QStringView ziffern, int modul) {
  int rest = 0;
  for (QChar c : ziffern) rest = (rest * 10 + (c.unicode() - u'0')) % modul;
  return rest;
}

int ziffer(QChar c) { return c.unicode() - u'0'; }

// The check digits that the countries' own account numbers carry, for the countries
// that give every account the same rule; the structure has been checked before. Other
// countries' rules depend on the bank and are left to it.
bool nationalGueltig(QStringView land, QStringView b) {
  if (land == u"BE") { // account number mod 97, 97 for a remainder of 0
    const int rest = ziffernRest(b.left(10), 97);
    return (rest == 0 ? 97 : rest) == b.mid(10, 2).toInt();
  }
  if (land == u"ES") { // the two digits of the CCC, over bank and branch, then over the account
    // Sums digit times weight and takes 11 minus the remainder, where 11 becomes 0 and 10 becomes
    // 1 to stay a single digit. For bank and branch 21000418 the sum is 95, 95 % 11 = 7, and the
    // check digit is 4.
    const auto stelle = [](QStringView t) {
      static constexpr int gewicht[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
      int summe = 0;
      for (qsizetype i = 0; i < t.size(); ++i) summe += gewicht[i] * ziffer(t[i]);
      const int r = 11 - summe % 11;
      return r == 11 ? 0 : r == 10 ? 1 : r;
    };
    return stelle(QString(QStringLiteral("00") + b.left(8).toString())) == ziffer(b[8]) &&
           stelle(b.mid(10, 10)) == ziffer(b[9]);
  }
  if (land == u"NO") { // mod 11 over the eleven digits; old postal giro numbers excepted
    if (b.startsWith(u"0000")) return true;
    static constexpr int gewicht[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int summe = 0;
    for (int i = 0; i < 10; ++i) summe += gewicht[i] * ziffer(b[i]);
    // The outer % 11 turns 11 into 0. A result of 10 has no single digit, so no such number is
    // valid. 86011117947 sums to 147, 147 % 11 = 4, and 11 - 4 = 7 is the last digit.
    const int r = (11 - summe % 11) % 11;
    return r != 10 && r == ziffer(b[10]);
  }
  if (land == u"ME") return ziffernRest(b, 97) == 1; // ISO 7064 mod 97-10 over the whole number
  // The RIB key; letters of the account count as digits.
  if (land == u"FR" || land == u"MC") {
    // z keeps the 23 positions of b, with each letter replaced by one digit, so that the fixed
    // offsets below still fit. The factors 89, 15 and 3 are 10^18, 10^13 and 10^2 modulo 97, the
    // places that each part has in the whole number; the sum thus gives that number's remainder
    // without needing a 23-digit integer.
    QString z;
    for (QChar c : b) {
      static constexpr char wert[] = "12345678912345678923456789";
      z += istZiffer(c) ? c : QChar::fromLatin1(wert[c.unicode() - u'A']);
    }
    // 89 × bank + 15 × branch + 3 × account + key is a multiple of 97.
    const int rest = (89 * ziffernRest(QStringView(z).left(5), 97) + 15 * ziffernRest(QStringView(z).mid(5, 5), 97) +
                      3 * ziffernRest(QStringView(z).mid(10, 11), 97) + QStringView(z).mid(21, 2).toInt()) %
                     97;
    return rest == 0;
  }
  if (land == u"IT" || land == u"SM") { // the CIN letter over bank, branch and account
    static constexpr int ungerade[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                       20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int summe = 0;
    // Counting starts behind the CIN, so i = 1 is the first odd position and takes its value from
    // the table, while even positions count as they are. For X0542811101000000123456 the sum is
    // 75, 75 % 26 = 23, and 23 is X.
    for (qsizetype i = 1; i < b.size(); ++i) {
      const int w = istZiffer(b[i]) ? ziffer(b[i]) : b[i].unicode() - u'A';
      summe += i % 2 == 1 ? ungerade[w] : w;
    }
    return b[0].unicode() - u'A' == summe % 26;
  }
  if (land == u"PT")
    return (98 - ziffernRest(QString(b.left(19).toString() + QStringLiteral("00")), 97)) == b.mid(19, 2).toInt();
  return true;
}

QString vorgabeDatei() {
  const QDir ordner(QString::fromStdString(AccountNumberCheck::bankdata_dir()));
  for (const char* muster : {"blz_*.txt", "bankdata_*.txt"}) {
    // The files carry their first day of validity in the name, so the last is the newest.
    const QStringList namen = ordner.entryList({QString::fromLatin1(muster)}, QDir::Files | QDir::Readable, QDir::Name);
    if (!namen.isEmpty()) return ordner.filePath(namen.last());
  }
  return {};
}

QString eingestellteDatei() {
  if (G.Programmordner.isEmpty()) return {};
  QString pfad =
      INI_lesen(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), {}, Installationsdatei()).trimmed();
  if (pfad.isEmpty()) return {};
  return QDir::isRelativePath(pfad) ? QDir(G.Programmordner).filePath(pfad) : pfad;
}

// Loads on first use. The pointer, and every Bankeintrag reached through it, points into the
// shared state and dies with Bankdaten_freigeben.
const Bankverzeichnis* verzeichnis() {
  Bankdaten_bereitstellen();
  const auto& v = zustand().verzeichnis;
  return v ? &*v : nullptr;
}

// False only when the check digit of the account number is known to be wrong;
// methods that libktoblzcheck does not know leave the account number unchecked.
AccountNumberCheck::Result kontoPruefen(const Bankeintrag& bank, const QString& konto10) {
  // No method means no verdict: IBAN_BIC_pruefen lets UNKNOWN pass, IBAN_berechnen answers
  // Bank_IBAN_pruefen. The checker exists here because the entry was looked up in a loaded
  // directory, and loading creates the checker first.
  if (bank.methode.isEmpty()) return AccountNumberCheck::UNKNOWN;
  return zustand().kontopruefung->check(bank.blz.toStdString(), konto10.toStdString(), bank.methode.toStdString());
}

QString bankBIC(const Bankverzeichnis& v, const Bankeintrag& bank) {
  if (!bank.bic.isEmpty()) return bank.bic;
  const QStringList alle = v.bics(bank.blz);
  return alle.isEmpty() ? QString() : alle.first();
}

bool blzGueltig(const QString& blz) { return blz.size() == 8 && alle(blz, istZiffer) && blz.at(0) != u'0'; }

} // namespace

bool Bankdaten_bereitstellen() {
  Zustand& z = zustand();
  if (z.bereit) return z.verzeichnis.has_value();
  // Set before the work, so that a failed load is not repeated and its message not shown again at
  // each check; Bankdaten_freigeben allows a new attempt.
  z.bereit = true;
  z.kontopruefung = std::make_unique<AccountNumberCheck>();

  const QString eingestellt = eingestellteDatei();
  // A configured file that is missing or unusable is reported and not replaced by the default one.
  const QString pfad = eingestellt.isEmpty() ? vorgabeDatei() : eingestellt;
  const QString folge = QStringLiteral(
      "Bankleitzahlen, Kontonummern und BIC deutscher Banken können nicht geprüft werden; "
      "die Prüfung von IBAN und Gläubiger-ID bleibt möglich.");
  if (pfad.isEmpty()) {
    z.stoerung = Bank_Verzeichnis_fehlt;
    Meldung(QStringLiteral("Es wurde keine Bankleitzahlendatei gefunden.\n") + folge, Ausrufezeichen);
    return false;
  }
  if (!QFileInfo::exists(pfad)) {
    z.stoerung = Bank_Verzeichnis_fehlt;
    Meldung(QStringLiteral("Die Bankleitzahlendatei \"%1\" wurde nicht gefunden.\n").arg(pfad) + folge, Ausrufezeichen);
    return false;
  }
  QString fehler;
  z.verzeichnis = Bankverzeichnis::lesen(pfad, fehler);
  if (!z.verzeichnis) {
    z.stoerung = Bank_Initialisierungsfehler;
    Meldung(QStringLiteral("Die Bankleitzahlendatei \"%1\" kann nicht verwendet werden. %2\n").arg(pfad, fehler) + folge,
            Ausrufezeichen);
    return false;
  }
  z.datei = pfad;
  z.stoerung = Bank_OK;
  return true;
}

void Bankdaten_freigeben() { zustand() = Zustand{}; }

QString Bankverzeichnis_Datei() { return zustand().datei; }

QString Bankangabe_kompakt(const QString& text) { return ohneLeerzeichen(text).toUpper(); }

int IBAN_Laenge(const QString& code) {
  const Land* l = land(code);
  return l ? 4 + bbanLaenge(l->bban) : 0;
}

bool IBAN_Form_gueltig(const QString& iban) {
  if (iban.size() < 5) return false;
  if (!istGrossbuchstabe(iban.at(0)) || !istGrossbuchstabe(iban.at(1))) return false;
  if (!istZiffer(iban.at(2)) || !istZiffer(iban.at(3))) return false;
  const Land* l = land(QStringView(iban).left(2));
  // This has to pass before the two checks below it: rest97 takes every non-digit for a capital
  // letter, and nationalGueltig reads fixed positions.
  if (!l || !bbanPasst(QStringView(iban).mid(4), l->bban)) return false;
  if (rest97(QString(iban.mid(4) + iban.left(4))) != 1) return false;
  return nationalGueltig(QStringView(iban).left(2), QStringView(iban).mid(4));
}

bool BIC_Form_gueltig(const QString& bic) {
  if (bic.size() != 8 && bic.size() != 11) return false;
  return alle(QStringView(bic).left(6), istGrossbuchstabe) && alle(bic, istAlnum);
}

int IBAN_BIC_pruefen(const QString& iban, const QString& bic) {
  const Bankverzeichnis* v = verzeichnis();
  const QString i = Bankangabe_kompakt(iban);
  // Brings 8 characters to 11, since the directory holds its BICs in that length and contains()
  // compares whole texts.
  const QString b = BIC_elfstellig(Bankangabe_kompakt(bic));
  if (!IBAN_Form_gueltig(i)) return Bank_IBAN_ungueltig;
  if (!b.isEmpty() && !BIC_Form_gueltig(b)) return Bank_BIC_unbekannt;
  // A foreign IBAN passes with any well-formed BIC, but a BIC must be given; neither needs the
  // directory.
  if (!i.startsWith(QStringLiteral("DE"))) return b.isEmpty() ? Bank_BIC_unbekannt : Bank_OK;

  if (!v) return zustand().stoerung;
  const Bankeintrag* bank = v->bank(i.mid(4, 8));
  if (!bank) return Bank_unbekannt;
  if (kontoPruefen(*bank, i.mid(12, 10)) == AccountNumberCheck::ERROR) return Bank_Kontonummer_falsch;
  const QStringList bics = v->bics(bank->blz);
  if (bics.isEmpty()) // the directory names no BIC for this bank: only its form counts
    return b.isEmpty() || b.mid(4, 2) == QStringLiteral("DE") ? Bank_OK : Bank_BIC_unbekannt;
  // An empty BIC fails here, because the directory never lists an empty one.
  return bics.contains(b) ? Bank_OK : Bank_BIC_unbekannt;
}

int IBAN_berechnen(const QString& blz, const QString& kontonummer, QString& bic, QString& iban) {
  bic.clear();
  iban.clear();
  const Bankverzeichnis* v = verzeichnis();
  const QString b = ohneLeerzeichen(blz);
  if (!blzGueltig(b)) return Bank_BLZ_Format;
  const QString k = ohneFuehrendeNullen(ohneLeerzeichen(kontonummer));
  if (k.isEmpty() || !alle(k, istZiffer)) return Bank_Kontonummer_fehlerhaft;
  // Counted without leading zeros: 000532013000 has twelve digits as typed but nine here and is
  // accepted.
  if (k.size() > 10) return Bank_Kontonummer_zu_lang;

  const QString konto10 = k.rightJustified(10, u'0');
  const QString bban = b + konto10;
  // The remainder is taken with 00 in place of the check digits. For 37040044 and 0532013000 it is
  // 9, so the check digits are 98 - 9 = 89; small results such as 5 are padded to 05 below.
  const int pruefzahl = 98 - rest97(QString(bban + QStringLiteral("DE00")));
  const QString berechnet = QStringLiteral("DE") + QString::number(pruefzahl).rightJustified(2, u'0') + bban;
  // Handed over before the directory is consulted, so the IBAN is there even when none is loaded;
  // the two returns below that clear it are a bank not listed and a wrong account number.
  iban = berechnet;
  if (!v) return zustand().stoerung;

  const Bankeintrag* bank = v->bank(b);
  if (!bank) {
    iban.clear();
    return Bank_unbekannt;
  }
  const auto konto = kontoPruefen(*bank, konto10);
  if (konto == AccountNumberCheck::ERROR) {
    iban.clear();
    return Bank_Kontonummer_falsch;
  }
  bic = bankBIC(*v, *bank);
  // Banks with an IBAN rule of their own, banks about to be deleted, methods that
  // cannot be checked and a missing BIC leave the result to be confirmed.
  const bool eigeneRegel = !bank->iban_regel.isEmpty() && !bank->iban_regel.startsWith(QStringLiteral("0000"));
  // UNKNOWN counts as unconfirmed here. With the TAB-separated directory no entry has a BIC, so
  // the result is then Bank_IBAN_pruefen at best.
  if (eigeneRegel || bank->geloescht || konto != AccountNumberCheck::OK || bic.isEmpty()) return Bank_IBAN_pruefen;
  return Bank_OK;
}

int Bank_nachschlagen(const QString& blz, Bankauskunft& bank) {
  bank = {};
  const Bankverzeichnis* v = verzeichnis();
  const QString b = ohneLeerzeichen(blz);
  if (!blzGueltig(b)) return Bank_BLZ_Format;
  if (!v) return zustand().stoerung;
  const Bankeintrag* e = v->bank(b);
  if (!e) return Bank_unbekannt;
  bank.name = e->name;
  bank.plz = e->plz;
  bank.ort = e->ort;
  bank.bic = bankBIC(*v, *e);
  return Bank_OK;
}

// Characters outside the list below are kept, so that Glaeubiger_ID_pruefen rejects them instead
// of accepting a silently altered identifier.
QString Glaeubiger_ID_kompakt(const QString& kennung) {
  QString k;
  k.reserve(kennung.size());
  for (QChar c : kennung)
    if (!c.isSpace() && !QStringView(u"-/?:().,'+\"").contains(c)) k += c.toUpper();
  return k;
}

int Glaeubiger_ID_pruefen(const QString& kennung) {
  const QString k = Glaeubiger_ID_kompakt(kennung);
  // Country, two check digits, three characters of the creditor's business code
  // (not part of the check), then the national identifier of up to 28 characters.
  if (k.size() < 8 || k.size() > 35 || !alle(k, istAlnum)) return 0;
  if (!istGrossbuchstabe(k.at(0)) || !istGrossbuchstabe(k.at(1))) return 0;
  if (!istZiffer(k.at(2)) || !istZiffer(k.at(3))) return 0;
  const QString national = k.mid(7);
  // The Bundesbank issues 11 digits after the business code.
  if (k.startsWith(QStringLiteral("DE")) && (k.size() != 18 || !alle(national, istZiffer))) return 0;
  // Only the national part and the first four characters enter the check; 09999999999 followed by
  // DE98 leaves remainder 1.
  return rest97(QString(national + k.left(4))) == 1 ? 1 : 0;
}

} // namespace velkaro
