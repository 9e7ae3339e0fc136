/*
 * Tests the form checks of IBAN, BIC and creditor identifier, and the calculations and lookups
 * that use the bank-code directory. The loaded directory is shared by the whole process, so a test
 * that needs it first builds a Bankumgebung, which gives it a fresh installation and releases the
 * directory at both ends. A Meldungsrekorder then catches the messages, and the test compares
 * result codes, output values and the number of messages. The directory is the shipped file, a
 * file made from single records, or deliberately absent or unusable. The last test reads a file
 * through Bankverzeichnis directly and needs no installation.
 */
#include "core/Einrichtung.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "debit/Bankverzeichnis.h"
#include "debit/tests/Bundesbanksatz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace velkaro;
using velkaro::test::bundesbankSatz;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;

namespace {

// A fresh installation whose settings name the bank-code file (empty: the shipped one).
class Bankumgebung {
public:
  // The setting is written before the directory is released, so that the next check loads the file
  // named here and not one left over from an earlier test.
  explicit Bankumgebung(const QString& datei = {}) {
    if (!datei.isEmpty())
      INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), datei, Installationsdatei());
    Bankdaten_freigeben();
  }
  // The body runs before the member inst_ is destroyed, so the directory is released while its
  // installation still exists.
  ~Bankumgebung() { Bankdaten_freigeben(); }
  QString ordner() const { return inst_.programmordner(); }
  // Puts a file with exactly these bytes below the program directory and returns its path. The
  // name is appended without a separator, so the directory has to end with one. A subfolder in the
  // name is not created.
  QString datei(const QString& name, const QByteArray& inhalt) const {
    const QString pfad = inst_.programmordner() + name;
    QFile f(pfad);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    // Leaving the function closes the file, so the caller gets the path of a completely written
    // one.
    return pfad;
  }

private:
  Testinstallation inst_;
};

// Finds the short list that lies beside the shipped directory file; empty when there is none. It
// uses an environment of its own, which ends before the caller builds the next one with the
// returned path, so that path must not lie in the temporary installation.
QString mitgelieferteKurzliste() {
  Bankumgebung u;
  Meldungsrekorder r;
  EXPECT_TRUE(Bankdaten_bereitstellen());
  const QDir ordner = QFileInfo(Bankverzeichnis_Datei()).dir();
  const QStringList namen = ordner.entryList({QStringLiteral("bankdata_*.txt")}, QDir::Files, QDir::Name);
  // The names are sorted, so the last one is taken when several lists are present.
  return namen.isEmpty() ? QString() : ordner.filePath(namen.last());
}

} // namespace

// One row of the table below: the IBAN as a user may type it and whether its form holds.
struct IBANFall {
  const char* iban;
  bool gueltig;
};
class IBANForm : public ::testing::TestWithParam<IBANFall> {};

TEST_P(IBANForm, VeroeffentlichteBeispiele) {
  const auto& f = GetParam();
  // The text is compacted first, which is why rows with blanks or small letters are valid. Hyphens
  // stay in, so the row with hyphens is not.
  EXPECT_EQ(IBAN_Form_gueltig(Bankangabe_kompakt(QString::fromLatin1(f.iban))), f.gueltig) << f.iban;
}

// Invalid rows differ from a valid one in a single respect: check digits, length, country or a
// letter O for a zero. For DE89370400440532013000 the first four characters move to the end and D
// and E become 13 and 14; 370400440532013000131489 modulo 97 is 1, as required. With a final 1 in
// the account number it is 28.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, IBANForm,
    ::testing::Values(IBANFall{"DE89370400440532013000", true}, IBANFall{"DE89 3704 0044 0532 0130 00", true},
                      IBANFall{"de89370400440532013000", true}, IBANFall{"GB82WEST12345698765432", true},
                      IBANFall{"AT611904300234573201", true}, IBANFall{"CH9300762011623852957", true},
                      IBANFall{"FR1420041010050500013M02606", true}, IBANFall{"NL91ABNA0417164300", true},
                      IBANFall{"BE68539007547034", true}, IBANFall{"IT60X0542811101000000123456", true},
                      IBANFall{"NO9386011117947", true}, IBANFall{"MT84MALT011000012345MTLCAST001S", true},
                      IBANFall{"ES9121000418450200051332", true}, IBANFall{"PL27114020040000300201355387", true},
                      IBANFall{"DE89370400440532013001", false}, IBANFall{"DE98370400440532013000", false},
                      IBANFall{"DE8937040044053201300", false}, IBANFall{"DE893704004405320130000", false},
                      IBANFall{"GB82WEST1234569876543", false}, IBANFall{"XX82WEST12345698765432", false},
                      IBANFall{"DE89370400440532O13000", false}, IBANFall{"DE89-3704-0044-0532-0130-00", false},
                      IBANFall{"DE", false}, IBANFall{"", false}));

// A BIC has 8 or 11 characters, so 7, 10 and 12 fail. Digits are accepted in the last places, as
// in MARKDEF1100, but not in the bank's four letters or the country. No directory is needed for
// this.
TEST(BIC, Form) {
  struct {
    const char* bic;
    bool gueltig;
  } faelle[] = {{"COBADEFFXXX", true},  {"COBADEFF", true},
                {"MARKDEF1100", true},  {"COBADEF", false},
                {"COBADEFFXX", false},  {"COBADEFFXXXX", false},
                {"C0BADEFF", false},    {"COBA1EFF", false},
                {"COBADEF-XXX", false}, {"", false}};
  for (const auto& f : faelle) EXPECT_EQ(BIC_Form_gueltig(QString::fromLatin1(f.bic)), f.gueltig) << f.bic;
}

// Blanks and small letters are accepted, wrong lengths are not. The three characters after the
// check digits stay out of the calculation: for DE98ZZZ09999999999 the number is
// 09999999999131498, which leaves 1 modulo 97, so ABC in place of ZZZ is just as valid. Check
// digits 97 leave 0 and fail.
TEST(GlaeubigerID, VeroeffentlichteBeispiele) {
  struct {
    const char* id;
    int ergebnis;
  } faelle[] = {{"DE98ZZZ09999999999", 1},      {"DE98ABC09999999999", 1}, // business code is not checked
                {"IT66ZZZA1B2C3D4E5F6G7H8", 1}, {"ES59ZZZX1234567L", 1},
                {"AT61ZZZ01234567890", 1},      {"BE69ZZZ050D000000008", 1},
                {"FR72ZZZ123456", 1},           {"de98zzz09999999999", 1},
                {"DE97ZZZ09999999999", 0},      {"DE98ZZZ09999999998", 0},
                {"DE98ZZZ0999999999", 0},       {"DE98ZZZ099999999999", 0},
                {"DE98 ZZZ0 9999 9999 99", 1},  {"IT67ZZZA1B2C3D4E5F6G7H8", 0},
                {"DE98ZZZ0999999999X", 0},      {"", 0}};
  Bankumgebung u;
  Meldungsrekorder r;
  for (const auto& f : faelle) EXPECT_EQ(Glaeubiger_ID_pruefen(QString::fromLatin1(f.id)), f.ergebnis) << f.id;
}

// The account number is filled with zeros to ten digits behind the bank code: 12030000 and 202051
// become DE02 12030000 0000202051. Leading zeros already typed and a blank in the bank code change
// nothing.
TEST(Bankverzeichnis, IBANUndBICAusDenMitgeliefertenBankleitzahlen) {
  Bankumgebung u;
  Meldungsrekorder r;
  struct {
    const char* blz;
    const char* konto;
    const char* iban;
    const char* bic;
    const char* name;
    const char* plz;
    const char* ort;
  } faelle[] = {
      {"37040044", "532013000", "DE89370400440532013000", "COBADEFFXXX", "Commerzbank", "50447", "Köln"},
      {"12030000", "202051", "DE02120300000000202051", "BYLADEM1001", "Deutsche Kreditbank Berlin", "10117", "Berlin"},
      {"1001 0010", "0006820101", "DE02100100100006820101", "PBNKDEFFXXX",
       "Postbank Ndl der DB Privat- und Firmenkundenbank", "10559", "Berlin"},
  };
  for (const auto& f : faelle) {
    QString bic, iban;
    EXPECT_EQ(IBAN_berechnen(QString::fromLatin1(f.blz), QString::fromLatin1(f.konto), bic, iban), Bank_OK) << f.blz;
    EXPECT_EQ(iban, QString::fromLatin1(f.iban));
    EXPECT_EQ(bic, QString::fromLatin1(f.bic));
    // The calculated pair has to pass the check as well, since Bankdaten_pruefen sends it through
    // IBAN_BIC_pruefen afterwards.
    EXPECT_EQ(IBAN_BIC_pruefen(iban, bic), Bank_OK) << f.iban;
    Bankauskunft bank;
    EXPECT_EQ(Bank_nachschlagen(QString::fromLatin1(f.blz), bank), Bank_OK);
    EXPECT_EQ(bank.name, QString::fromUtf8(f.name));
    EXPECT_EQ(bank.plz, QString::fromLatin1(f.plz));
    EXPECT_EQ(bank.ort, QString::fromUtf8(f.ort));
    EXPECT_EQ(bank.bic, QString::fromLatin1(f.bic));
  }
  EXPECT_TRUE(r.meldungen().empty());
}

// Each row breaks one thing. An account number of zeros counts as malformed like an empty one,
// eleven digits have a code of their own, and 202052 fails the bank's check digit, which 202051
// passes.
TEST(Bankverzeichnis, FehlerDerBerechnung) {
  Bankumgebung u;
  Meldungsrekorder r;
  struct {
    const char* blz;
    const char* konto;
    int ergebnis;
  } faelle[] = {{"1234", "532013000", Bank_BLZ_Format},
                {"3704004A", "532013000", Bank_BLZ_Format},
                {"", "532013000", Bank_BLZ_Format},
                {"12345678", "532013000", Bank_unbekannt},
                {"37040044", "53201300A", Bank_Kontonummer_fehlerhaft},
                {"37040044", "", Bank_Kontonummer_fehlerhaft},
                {"37040044", "0000000000", Bank_Kontonummer_fehlerhaft},
                {"37040044", "12345678901", Bank_Kontonummer_zu_lang},
                {"12030000", "202052", Bank_Kontonummer_falsch}};
  for (const auto& f : faelle) {
    // Both outputs start with a value, so the test shows that a refusal clears them and no result
    // of an earlier calculation stays behind.
    QString bic = QStringLiteral("alt"), iban = QStringLiteral("alt");
    EXPECT_EQ(IBAN_berechnen(QString::fromLatin1(f.blz), QString::fromLatin1(f.konto), bic, iban), f.ergebnis)
        << f.blz << " " << f.konto;
    EXPECT_TRUE(iban.isEmpty() && bic.isEmpty()) << f.blz << " " << f.konto;
  }
  Bankauskunft bank;
  EXPECT_EQ(Bank_nachschlagen(QStringLiteral("12345678"), bank), Bank_unbekannt);
  EXPECT_TRUE(bank.name.isEmpty());
  EXPECT_EQ(Bank_nachschlagen(QStringLiteral("123"), bank), Bank_BLZ_Format);
}

// The rows separate the stages of the check. DE72120300000000202052 has correct IBAN check digits:
// raising the account number by 1 adds 27 modulo 97, so 02 becomes 2 - 27 + 97 = 72. What fails is
// the bank's own check digit inside it. The short BIC cobadeff stands for COBADEFFXXX.
TEST(Bankverzeichnis, DeutscheIBANGegenVerzeichnis) {
  Bankumgebung u;
  Meldungsrekorder r;
  struct {
    const char* iban;
    const char* bic;
    int ergebnis;
  } faelle[] = {{"DE89370400440532013000", "COBADEFFXXX", Bank_OK},
                {"de89 3704 0044 0532 0130 00", "cobadeff", Bank_OK},
                {"DE89370400440532013000", "BYLADEM1001", Bank_BIC_unbekannt}, // another bank's BIC
                {"DE89370400440532013000", "", Bank_BIC_unbekannt},
                {"DE89370400440532013000", "COBADEF", Bank_BIC_unbekannt},
                {"DE72120300000000202052", "BYLADEM1001", Bank_Kontonummer_falsch},
                {"DE65123456780532013000", "COBADEFFXXX", Bank_unbekannt},
                {"DE89370400440532013001", "COBADEFFXXX", Bank_IBAN_ungueltig},
                {"", "", Bank_IBAN_ungueltig}};
  for (const auto& f : faelle)
    EXPECT_EQ(IBAN_BIC_pruefen(QString::fromLatin1(f.iban), QString::fromLatin1(f.bic)), f.ergebnis)
        << f.iban << " " << f.bic;
}

TEST(Bankverzeichnis, FehlendeDateiLaesstDiePruefungenOhneVerzeichnis) {
  // Nothing creates this file, so the setting names a path that does not exist.
  Bankumgebung u(QStringLiteral("bank/blz_neu.txt"));
  Meldungsrekorder r;
  EXPECT_FALSE(Bankdaten_bereitstellen());
  EXPECT_FALSE(Bankdaten_bereitstellen()); // told once per run
  // ASSERT stops the test here, because the next lines read element 0 of the list.
  ASSERT_EQ(r.meldungen().size(), 1u);
  EXPECT_EQ(r.meldungen()[0].stil, Ausrufezeichen);
  EXPECT_TRUE(r.meldungen()[0].text.contains(u.ordner() + QStringLiteral("bank/blz_neu.txt")));
  EXPECT_TRUE(r.meldungen()[0].text.contains(QStringLiteral("nicht gefunden")));

  // The form is checked before the directory is asked for: a correct IBAN reports the missing
  // directory, while the one with a wrong digit below is still plainly invalid.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX")),
            Bank_Verzeichnis_fehlt);
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013001"), QStringLiteral("COBADEFFXXX")),
            Bank_IBAN_ungueltig);
  // A foreign IBAN needs no German directory.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("AT611904300234573201"), QStringLiteral("BKAUATWWXXX")), Bank_OK);
  // The BIC stays required for a foreign IBAN, with or without a directory.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("AT611904300234573201"), QString()), Bank_BIC_unbekannt);
  QString bic, iban;
  // The IBAN follows from bank code and account number alone and is returned in spite of the error
  // code; the BIC can come only from the directory and stays empty.
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("37040044"), QStringLiteral("532013000"), bic, iban), Bank_Verzeichnis_fehlt);
  EXPECT_EQ(iban, u"DE89370400440532013000");
  EXPECT_TRUE(bic.isEmpty());
  Bankauskunft bank;
  EXPECT_EQ(Bank_nachschlagen(QStringLiteral("37040044"), bank), Bank_Verzeichnis_fehlt);
  EXPECT_EQ(Glaeubiger_ID_pruefen(QStringLiteral("DE98ZZZ09999999999")), 1);
  // Still the one message from the start: none of the checks in between repeats it.
  EXPECT_EQ(r.meldungen().size(), 1u);
}

TEST(Bankverzeichnis, UnbrauchbareDateiIstEinInitialisierungsfehler) {
  Bankumgebung u;
  const QString pfad = u.datei(QStringLiteral("blz_kaputt.txt"), "keine Bankleitzahlen\r\n");
  // Written after the environment was built, which is early enough: the directory is loaded with
  // the first check below, without a call of Bankdaten_bereitstellen.
  INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), pfad, Installationsdatei());
  Meldungsrekorder r;
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX")),
            Bank_Initialisierungsfehler);
  QString bic, iban;
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("37040044"), QStringLiteral("532013000"), bic, iban),
            Bank_Initialisierungsfehler);
  // Two checks failed on the same file, but the user is told once.
  ASSERT_EQ(r.meldungen().size(), 1u);
  EXPECT_TRUE(r.meldungen()[0].text.contains(pfad));
  EXPECT_TRUE(r.meldungen()[0].text.contains(QStringLiteral("kann nicht verwendet werden")));
}

TEST(Bankverzeichnis, NeuereDateiAusDenEinstellungen) {
  Bankumgebung u;
  // The mark after the bank code is 1 for a main record and 2 for a branch. The 1 after the check
  // method announces the deletion of 12030000, with 37040044 as its successor. The last field,
  // where given, is the IBAN rule: 000503 is one of the bank's own, 000000 the standard.
  const QByteArray inhalt = bundesbankSatz("37040044", '1', QStringLiteral("Neue Bank"), "50667",
                                           QStringLiteral("Köln"), "NEUBDEFFXXX", "13", '0', "00000000") +
                            bundesbankSatz("37040044", '2', QStringLiteral("Neue Bank Filiale"), "50668",
                                           QStringLiteral("Köln"), "NEUBDEFF370", "13", '0', "00000000") +
                            bundesbankSatz("12030000", '1', QStringLiteral("Auslaufende Bank"), "10117",
                                           QStringLiteral("Berlin"), "BYLADEM1001", "00", '1', "37040044") +
                            bundesbankSatz("10010010", '1', QStringLiteral("Bank mit eigener IBAN-Regel"), "10559",
                                           QStringLiteral("Berlin"), "PBNKDEFFXXX", "24", '0', "00000000", "000503") +
                            bundesbankSatz("37050198", '1', QStringLiteral("Bank mit Standardregel"), "50667",
                                           QStringLiteral("Köln"), "COLSDE33XXX", "00", '0', "00000000", "000000");
  // Relative paths name files below the program directory.
  u.datei(QStringLiteral("blz_neu.txt"), inhalt);
  INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), QStringLiteral("blz_neu.txt"),
                Installationsdatei());
  Meldungsrekorder r;
  Bankauskunft bank;
  // The main record supplies name, postcode and town, although a branch record with the same code
  // follows it.
  ASSERT_EQ(Bank_nachschlagen(QStringLiteral("37040044"), bank), Bank_OK);
  EXPECT_EQ(bank.name, u"Neue Bank");
  EXPECT_EQ(bank.plz, u"50667");
  EXPECT_EQ(bank.ort, u"Köln");
  EXPECT_EQ(bank.bic, u"NEUBDEFFXXX");
  // A code that stands in none of the records above is unknown.
  EXPECT_EQ(Bank_nachschlagen(QStringLiteral("50010517"), bank), Bank_unbekannt);
  // Main office and branch BIC both belong to the bank code.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("NEUBDEFF370")), Bank_OK);
  // The shipped directory accepts this pair, so the refusal shows that the configured file
  // replaces it and does not add to it.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX")),
            Bank_BIC_unbekannt);
  // A bank about to be deleted still gets its IBAN, to be confirmed.
  QString bic, iban;
  // The IBAN keeps the old bank code and does not move to the successor 37040044; the result code
  // leaves that decision to the user.
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("12030000"), QStringLiteral("202051"), bic, iban), Bank_IBAN_pruefen);
  EXPECT_EQ(iban, u"DE02120300000000202051");
  EXPECT_EQ(bic, u"BYLADEM1001");
  // So does a bank whose IBANs follow a rule of their own; the standard rule needs no confirmation.
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("10010010"), QStringLiteral("6820101"), bic, iban), Bank_IBAN_pruefen);
  EXPECT_EQ(iban, u"DE02100100100006820101");
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("37050198"), QStringLiteral("1234567897"), bic, iban), Bank_OK);
  EXPECT_EQ(bic, u"COLSDE33XXX");
  EXPECT_TRUE(r.meldungen().empty());
}

// The short list has neither postcodes nor BICs, so the tests show what still works without them:
// names, towns, the account check digit and the calculated IBAN.
TEST(Bankverzeichnis, KurzlisteOhnePostleitzahlUndBIC) {
  const QString kurzliste = mitgelieferteKurzliste();
  // Whether such a list exists depends on the installed library, so its absence skips the test and
  // does not fail it.
  if (kurzliste.isEmpty()) GTEST_SKIP() << "libktoblzcheck ships no short list";
  Bankumgebung u(kurzliste);
  Meldungsrekorder r;
  Bankauskunft bank;
  ASSERT_EQ(Bank_nachschlagen(QStringLiteral("37040044"), bank), Bank_OK);
  EXPECT_EQ(bank.name, u"Commerzbank");
  EXPECT_EQ(bank.ort, u"Köln");
  EXPECT_TRUE(bank.plz.isEmpty());
  EXPECT_TRUE(bank.bic.isEmpty());
  QString bic, iban;
  // An IBAN without a BIC has to be confirmed. This is the case in which Bankdaten_pruefen puts in
  // the typed BIC before it compares.
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("37040044"), QStringLiteral("532013000"), bic, iban), Bank_IBAN_pruefen);
  EXPECT_EQ(iban, u"DE89370400440532013000");
  EXPECT_TRUE(bic.isEmpty());
  EXPECT_EQ(IBAN_berechnen(QStringLiteral("12030000"), QStringLiteral("202052"), bic, iban), Bank_Kontonummer_falsch);
  // Without BICs in the directory only a German BIC's form is checked.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX")), Bank_OK);
  // Even an empty BIC passes here, so a caller that needs one has to test for it, as the check of
  // the institution's own data does.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QString()), Bank_OK);
  // The country is part of the check: an Austrian BIC does not go with a German IBAN.
  EXPECT_EQ(IBAN_BIC_pruefen(QStringLiteral("DE89370400440532013000"), QStringLiteral("BKAUATWWXXX")),
            Bank_BIC_unbekannt);
  EXPECT_TRUE(r.meldungen().empty());
}

// Many branch lines of one code: every BIC once, in the order of its first line,
// the main record's data kept whatever stands around it.
TEST(Bankverzeichnis, VieleFilialenEinerBankleitzahl) {
  QTemporaryDir dir;
  // A branch stands before the main record on purpose: its BIC has to come first in the list, but
  // its name and town must not become the bank's.
  QByteArray inhalt = bundesbankSatz("37040044", '2', QStringLiteral("Filiale vorweg"), "50001", QStringLiteral("Bonn"),
                                     "COBADEFF001", "13", '0', "00000000");
  inhalt += bundesbankSatz("37040044", '1', QStringLiteral("Commerzbank"), "50447", QStringLiteral("Köln"),
                           "COBADEFFXXX", "13", '0', "00000000");
  // The expected list grows along with the file and follows the same rule: a BIC enters once, at
  // its first appearance.
  QStringList erwartet{QStringLiteral("COBADEFF001"), QStringLiteral("COBADEFFXXX")};
  // The new endings are 1296 + i in base 36, from 100 to 3BB, so they keep three characters and
  // never meet 001 or XXX. For i = 2 the list has four entries, and entry 2, COBADEFF100, is
  // repeated.
  for (int i = 0; i < 3000; ++i) {
    // Every third branch repeats an earlier BIC; the others bring a new one.
    const QString bic = i % 3 == 2 ? erwartet.at(i % erwartet.size())
                                   : QStringLiteral("COBADEFF%1").arg(1296 + i, 0, 36).toUpper();
    if (!erwartet.contains(bic)) erwartet << bic;
    inhalt += bundesbankSatz("37040044", '2', QStringLiteral("Filiale %1").arg(i), "50000",
                             QStringLiteral("Ort %1").arg(i), bic.toLatin1().constData(), "13", '0', "00000000");
  }
  // A branch without BIC and a second code after them.
  inhalt += bundesbankSatz("37040044", '2', QStringLiteral("Filiale ohne BIC"), "50000", QStringLiteral("Ort"), "",
                           "13", '0', "00000000");
  inhalt += bundesbankSatz("12030000", '1', QStringLiteral("Deutsche Kreditbank Berlin"), "10117",
                           QStringLiteral("Berlin"), "BYLADEM1001", "00", '0', "00000000");
  const QString pfad = dir.filePath(QStringLiteral("blz.txt"));
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(inhalt);
  // Closing writes out what is still buffered; f stays in scope, and lesen opens the same file
  // next.
  f.close();

  QString fehler;
  const auto v = Bankverzeichnis::lesen(pfad, fehler);
  ASSERT_TRUE(v) << fehler.toStdString();
  // Bank codes are counted, not lines: more than 3000 records make two banks.
  EXPECT_EQ(v->anzahl(), 2);
  EXPECT_EQ(v->bics(QStringLiteral("37040044")), erwartet);
  // Guards the test data themselves: 2000 of the 3000 branches bring a new BIC, which with the two
  // before the loop makes 2002.
  EXPECT_GT(erwartet.size(), 2000);
  const Bankeintrag* bank = v->bank(QStringLiteral("37040044"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->name, u"Commerzbank");
  EXPECT_EQ(bank->ort, u"Köln");
  // The main record's BIC, although COBADEFF001 is the first in the list.
  EXPECT_EQ(bank->bic, u"COBADEFFXXX");
  // The code after the long run of branches keeps its own single BIC, so the lists do not run into
  // each other.
  EXPECT_EQ(v->bics(QStringLiteral("12030000")), QStringList{QStringLiteral("BYLADEM1001")});
}
