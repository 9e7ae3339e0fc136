/*
 * Checks Bankdaten_pruefen with a table of inputs, comparing its result code and the exact text,
 * style and order of the message boxes it raises. For each case the fixture picks or writes a bank
 * code file, enters its path in the INI file, drops the loaded bank data and loads it again, and
 * only then makes the call under a fresh recorder. The cases share one installation, so the INI
 * entry and loaded data of one case would reach the next if these steps were left out or
 * reordered.
 */
#include "core/Einrichtung.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "debit/Sev_Sepa.h"
#include "debit/tests/Bundesbanksatz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;

namespace {

// Auslaufend: a directory whose bank 12030000 is about to be deleted, so its IBANs are
// computed but to be confirmed, with the bank's BIC.
enum class Verzeichnis { Mitgeliefert, Kurzliste, Auslaufend, Fehlt, Unbrauchbar };

// One expected box. The style is compared as a number, so the icon and button flags must match
// exactly.
struct Erwartet {
  const char* text;
  int stil;
};

// One table row, filled by position: the order of these fields must agree with the initialisers
// and with the two macros below, each of which fills two fields.
struct Fall {
  // Becomes part of the GoogleTest name, so it must be unique and consist of letters, digits and
  // underscores.
  const char* name;
  Verzeichnis verzeichnis;
  // The marker <50> stands for fifty characters here and in inhaber, so "<50>b" tests the first
  // length that is refused, 51.
  const char* bankname;
  // Bank code and account number may both be empty; the check then rests on IBAN and BIC. A bank
  // code without an account number gives -3.
  const char* blz;
  // 202051 passes and 202052 is refused with -3. With weights 2 and 1 from the right and digit
  // sums, 20205 gives 1+0+4+0+4 = 9, so the check digit must be 1.
  const char* konto;
  // False suppresses the error boxes but leaves the result code unchanged. The questions about a
  // missing directory are asked even then.
  bool meldungen;
  // An IBAN can have fitting check digits and still hold a wrong account. Going from 202051 to
  // 202052 adds 27 to the mod 97 remainder, so the check digits move from 02 to 72 (2 - 27 + 97).
  // DE72120300000000202052 therefore passes the IBAN test and fails on its account number with -3.
  const char* iban;
  // With the short list an empty BIC is accepted. With the shipped file the eight-character
  // COBADEFF counts as different from COBADEFFXXX and gives -4.
  const char* bic;
  const char* inhaber;
  // Answers for the yes/no questions, used in order. Error boxes need none, so this list can be
  // shorter than boxen.
  std::vector<int> antworten;
  // 0 means accepted. In this table -1 is the bank name, -2 the IBAN, BIC or bank code, -3 an
  // account number, typed or inside the IBAN, -4 two valid but different accounts, and -6 the
  // account holder. The first failing test decides: an empty holder gives -6 even when the bank
  // name is empty too.
  int ergebnis;
  // Every box in the order shown, questions included. An empty list demands that none appears.
  std::vector<Erwartet> boxen;
};

// The style of a yes/no question, as the recorder reports it.
constexpr int Fragebox = Frage | JaNein;
const char* const Ungueltig = "Ungültige IBAN-Nr";
// Asked once for the IBAN and once for bank code and account, even if the latter are empty; Nein
// to either ends the check with -2. A malformed account number such as 53201300A is refused after
// the first question, before the second is reached. The foreign IBAN without an account raises no
// question.
const char* const FrageFehlt =
    "Die Prüfdatenbanken konnte nicht gefunden werden. Sollen die Daten ungeprüft übernommen werden?";
// Used when the file exists but holds no usable record, as opposed to FrageFehlt for a file that
// is not there.
const char* const FrageInit =
    "Initialisierungsfehler bei den Prüfdatenbanken. Sollen die Daten ungeprüft übernommen werden?";
// Goes with -4. The comparison takes the IBAN as typed, so one with spaces passes the first step
// and is still reported as a different account.
const char* const Abweichung =
    "Sowohl IBAN und BIC wie auch KtoNr. und BLZ sind gültig, kennzeichnen jedoch unterschiedliche "
    "Konten. Bitte gleichen Sie die Daten ab.";

// Published example account: Commerzbank Köln.
#define KONTO "37040044", "532013000"
// Expands to two initialisers, iban and bic, just as KONTO fills blz and konto. A case that needs
// only one of the two values has to write both out.
#define IBAN_BIC "DE89370400440532013000", "COBADEFFXXX"

// Fifty is the longest name accepted for both the bank and the account holder.
const QString Fuenfzig = QString(50, u'a');

// One installation for the whole table: each case only names its bank-code file.
class BankdatenPruefen : public ::testing::TestWithParam<Fall> {
protected:
  // Runs once before the first case, so the cases reuse one installation instead of building their
  // own.
  static void SetUpTestSuite() { inst_.emplace(); }
  // Destroys the installation after the last case, not at program exit.
  static void TearDownTestSuite() { inst_.reset(); }

  // Returns the path for the INI entry, where an empty string selects the shipped file. It has
  // side effects: some choices write a file into the program folder or reload the bank data, so it
  // must run before the test writes its own INI entry.
  static QString datei(Verzeichnis v) {
    switch (v) {
    case Verzeichnis::Mitgeliefert: return {};
    case Verzeichnis::Kurzliste: {
      // The short list lies beside the shipped bank-code file.
      INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), {}, Installationsdatei());
      // The folder is known only once the shipped file has been loaded. The entry is therefore
      // emptied first and the data of an earlier case dropped, or Bankverzeichnis_Datei could name
      // that case's file.
      Bankdaten_freigeben();
      // Catches any message raised while loading, so that it does not reach the recorder of the
      // test itself.
      Meldungsrekorder still;
      Bankdaten_bereitstellen();
      const QDir ordner = QFileInfo(Bankverzeichnis_Datei()).dir();
      const QStringList namen = ordner.entryList({QStringLiteral("bankdata_*.txt")}, QDir::Files, QDir::Name);
      // The names are sorted, so the last one is the highest by name. An empty result tells the
      // test to skip the case.
      return namen.isEmpty() ? QString() : ordner.filePath(namen.last());
    }
    case Verzeichnis::Auslaufend: {
      QFile d(inst_->programmordner() + QStringLiteral("blz_auslaufend.txt"));
      EXPECT_TRUE(d.open(QIODevice::WriteOnly));
      // The second bank is needed too: the case with another account uses the Commerzbank IBAN,
      // which must pass the first step to reach the comparison and give -4. If its bank were
      // unknown, the result would be -2.
      d.write(test::bundesbankSatz("12030000", '1', QStringLiteral("Deutsche Kreditbank Berlin"), "10117",
                                   QStringLiteral("Berlin"), "BYLADEM1001", "00", '1', "37040044") +
              test::bundesbankSatz("37040044", '1', QStringLiteral("Commerzbank"), "50447", QStringLiteral("Köln"),
                                   "COBADEFFXXX", "13", '0', "00000000"));
      // The name is copied out before d is destroyed, and the destructor closes the file, so the
      // records are written before the bank data is loaded.
      return d.fileName();
    }
    // No such file is created, so loading fails with a notice.
    case Verzeichnis::Fehlt: return QStringLiteral("fehlt/blz.txt");
    case Verzeichnis::Unbrauchbar: {
      QFile d(inst_->programmordner() + QStringLiteral("blz.txt"));
      EXPECT_TRUE(d.open(QIODevice::WriteOnly));
      d.write("unbrauchbar\r\n");
      return d.fileName();
    }
    }
    return {};
  }

  static std::optional<Testinstallation> inst_;
};
// Empty until SetUpTestSuite fills it. It is static because GoogleTest creates a new fixture
// object for each case.
std::optional<Testinstallation> BankdatenPruefen::inst_;

TEST_P(BankdatenPruefen, ReihenfolgeMeldungenUndErgebnis) {
  const Fall& f = GetParam();
  const QString pfad = datei(f.verzeichnis);
  // Without this an empty path would select the shipped file, and the case would run against the
  // wrong directory unnoticed.
  if (f.verzeichnis == Verzeichnis::Kurzliste && pfad.isEmpty()) GTEST_SKIP() << "libktoblzcheck ships no short list";
  INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), pfad, Installationsdatei());
  // Has to come after the INI entry is written and before the loading below, which then reads the
  // new path.
  Bankdaten_freigeben();
  {
    // The directory's own notice at the start of the run is not part of the check.
    Meldungsrekorder start;
    Bankdaten_bereitstellen();
    // Relies on the order of the enumerators: Fehlt and Unbrauchbar come last and give one notice
    // each, the others none. A new kind must be placed accordingly.
    EXPECT_EQ(start.meldungen().size(), f.verzeichnis >= Verzeichnis::Fehlt ? 1u : 0u);
  }
  Meldungsrekorder r;
  // Queued before the call, because the questions are answered while Bankdaten_pruefen is running.
  for (int a : f.antworten) r.antworten({a});
  // The table holds UTF-8 text; reading it as Latin-1 would spoil the umlauts and names such as
  // Dvořák.
  const auto text = [](const char* t) { return QString::fromUtf8(t); };
  QString inhaber = text(f.inhaber);
  inhaber.replace(QStringLiteral("<50>"), Fuenfzig);
  QString bankname = text(f.bankname);
  bankname.replace(QStringLiteral("<50>"), Fuenfzig);

  EXPECT_EQ(Bankdaten_pruefen(bankname, text(f.blz), text(f.konto), f.meldungen, text(f.iban), text(f.bic), inhaber),
            f.ergebnis);
  // Ends the test on a different count, since the loop would otherwise index past the recorded
  // boxes. The joined texts show which boxes did appear.
  ASSERT_EQ(r.meldungen().size(), f.boxen.size()) << r.texte().join(u'|').toStdString();
  for (size_t i = 0; i < f.boxen.size(); ++i) {
    EXPECT_EQ(r.meldungen()[i].text, text(f.boxen[i].text));
    EXPECT_EQ(r.meldungen()[i].stil, f.boxen[i].stil);
  }
  // Leaves no bank data of this case loaded. A case that ends early misses this call, but the next
  // one drops the data itself before loading.
  Bankdaten_freigeben();
}

// Short names for the second column of the table below.
const auto M = Verzeichnis::Mitgeliefert;
const auto K = Verzeichnis::Kurzliste;
const auto A = Verzeichnis::Auslaufend;
const auto F = Verzeichnis::Fehlt;
const auto U = Verzeichnis::Unbrauchbar;

// The cases follow the order of the checks: IBAN and BIC, bank code and account, comparison of the
// two, holder, bank name. Several carry a second fault to prove that order, such as a wrong IBAN
// with an empty bank name, which must give -2 and not -1. The lambda at the end names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, BankdatenPruefen,
    ::testing::Values(
        Fall{"Alles_gueltig", M, "Commerzbank", KONTO, true, IBAN_BIC, "Anna Müller & Co.", {}, 0, {}},
        Fall{"Nur_IBAN_und_BIC", M, "Commerzbank", "", "", true, IBAN_BIC, "Anna Müller", {}, 0, {}},
        Fall{"Namen_mit_50_Zeichen", M, "<50>", KONTO, true, IBAN_BIC, "<50>", {}, 0, {}},
        Fall{"Auslaendische_IBAN",
             M,
             "Bank Austria",
             "",
             "",
             true,
             "AT611904300234573201",
             "BKAUATWWXXX",
             "Hans Huber",
             {},
             0,
             {}},
        // Step 1: the typed IBAN and BIC
        Fall{"IBAN_ungueltig_vor_leerem_Banknamen",
             M,
             "",
             KONTO,
             true,
             "DE89370400440532013001",
             "COBADEFFXXX",
             "Anna",
             {},
             -2,
             {{Ungueltig, Kritisch}}},
        Fall{"BIC_einer_anderen_Bank",
             M,
             "Commerzbank",
             "",
             "",
             true,
             "DE89370400440532013000",
             "BYLADEM1001",
             "Anna",
             {},
             -2,
             {{"Die BIC konte nicht im BLZ-Verzeichnis gefunden werden.", Kritisch}}},
        Fall{"Kontonummer_in_der_IBAN_falsch",
             M,
             "DKB",
             "",
             "",
             true,
             "DE72120300000000202052",
             "BYLADEM1001",
             "Anna",
             {},
             -3,
             {{"Die in der IBAN enthaltene Kontonummer ist falsch.", Kritisch}}},
        Fall{"Bank_der_IBAN_unbekannt",
             M,
             "Bank",
             "",
             "",
             true,
             "DE65123456780532013000",
             "COBADEFFXXX",
             "Anna",
             {},
             -2,
             {{"Die in der IBAN geschlüsselte Bank ist nicht existent.", Kritisch}}},
        Fall{"Ohne_Meldungen", M, "", KONTO, false, "DE89370400440532013001", "COBADEFFXXX", "Anna", {}, -2, {}},
        // Step 2: bank code and account number
        Fall{"BLZ_falsches_Format",
             M,
             "Commerzbank",
             "3704",
             "532013000",
             true,
             IBAN_BIC,
             "Anna",
             {},
             -2,
             {{"Format der Bankleitzahl ist fehlerhaft.", Kritisch}}},
        Fall{"BLZ_unbekannt",
             M,
             "Commerzbank",
             "12345678",
             "532013000",
             true,
             IBAN_BIC,
             "Anna",
             {},
             -2,
             {{"Die erfasste Bankleitzahl existiert nicht", Kritisch}}},
        Fall{"Nur_BLZ_ohne_Kontonummer",
             M,
             "Commerzbank",
             "37040044",
             "",
             true,
             IBAN_BIC,
             "Anna",
             {},
             -3,
             {{"Die Kontonummer ist fehlerhaft.", Kritisch}}},
        Fall{"Kontonummer_zu_lang",
             M,
             "Commerzbank",
             "37040044",
             "12345678901",
             true,
             IBAN_BIC,
             "Anna",
             {},
             -3,
             {{"Die Kontonummer ist fehlerhaft.", Kritisch}}},
        Fall{"Pruefziffer_der_Kontonummer_falsch",
             M,
             "DKB",
             "12030000",
             "202052",
             true,
             "DE02120300000000202051",
             "BYLADEM1001",
             "Anna",
             {},
             -3,
             {{"Die Kontonummer ist falsch.", Kritisch}}},
        Fall{"Anderes_Konto", M, "DKB", "12030000", "202051", true, IBAN_BIC, "Anna", {}, -4, {{Abweichung, Kritisch}}},
        Fall{"IBAN_mit_Leerzeichen",
             M,
             "Commerzbank",
             KONTO,
             true,
             "DE89 3704 0044 0532 0130 00",
             "COBADEFFXXX",
             "Anna",
             {},
             -4,
             {{Abweichung, Kritisch}}},
        Fall{"BIC_achtstellig",
             M,
             "Commerzbank",
             KONTO,
             true,
             "DE89370400440532013000",
             "COBADEFF",
             "Anna",
             {},
             -4,
             {{Abweichung, Kritisch}}},
        // Account holder, then bank name
        Fall{"Inhaber_leer", M, "", KONTO, true, IBAN_BIC, "", {}, -6, {{"Bitte erfassen Sie den Kontoinhaber.", Kritisch}}},
        Fall{"Inhaber_51_Zeichen",
             M,
             "Commerzbank",
             KONTO,
             true,
             IBAN_BIC,
             "<50>b",
             {},
             -6,
             {{"Der Name des Kontoinhabers hat maximal 50 Zeichen. Ändern Sie Ihre Eingabe!", Ausrufezeichen}}},
        Fall{"Inhaber_mit_scharfem_s_und_Akzenten", M, "Commerzbank", KONTO, true, IBAN_BIC, "Zoë Weiß-Dvořák", {}, 0, {}},
        Fall{"Inhaber_Apostroph_am_Ende",
             M,
             "Commerzbank",
             KONTO,
             true,
             IBAN_BIC,
             "Anna O'",
             {},
             -6,
             {{"Der Name des Kontoinhabers enthält unzulässige Zeichen. Ändern Sie Ihre Eingabe!", Ausrufezeichen}}},
        Fall{"Inhaber_ohne_Meldungen", M, "Commerzbank", KONTO, false, IBAN_BIC, "", {}, -6, {}},
        Fall{"Bankname_leer",
             M,
             "",
             KONTO,
             true,
             IBAN_BIC,
             "Anna",
             {},
             -1,
             {{"Bitte erfassen Sie den Namen der Bank.", Kritisch}}},
        Fall{"Bankname_51_Zeichen",
             M,
             "<50>b",
             KONTO,
             true,
             IBAN_BIC,
             "Anna",
             {},
             -1,
             {{"Der Bankname hat maximal 50 Zeichen. Ändern Sie Ihre Eingabe!", Ausrufezeichen}}},
        Fall{"Bankname_mit_Prozent",
             M,
             "Bank 100%",
             KONTO,
             true,
             IBAN_BIC,
             "Anna",
             {},
             -1,
             {{"Der Bankname enthält unzulässige Zeichen. Ändern Sie Ihre Eingabe!", Ausrufezeichen}}},
        // Without a usable directory the user decides, whatever Meldungen says
        Fall{"Ohne_Verzeichnis_zweimal_Ja",
             F,
             "Commerzbank",
             "",
             "",
             true,
             IBAN_BIC,
             "Anna",
             {AntwortJa, AntwortJa},
             0,
             {{FrageFehlt, Fragebox}, {FrageFehlt, Fragebox}}},
        Fall{"Ohne_Verzeichnis_Ja_dann_Nein",
             F,
             "Commerzbank",
             "",
             "",
             true,
             IBAN_BIC,
             "Anna",
             {AntwortJa, AntwortNein},
             -2,
             {{FrageFehlt, Fragebox}, {FrageFehlt, Fragebox}}},
        Fall{"Ohne_Verzeichnis_Nein",
             F,
             "Commerzbank",
             KONTO,
             true,
             IBAN_BIC,
             "Anna",
             {AntwortNein},
             -2,
             {{FrageFehlt, Fragebox}}},
        Fall{"Ohne_Verzeichnis_mit_Konto_ohne_Meldungen",
             F,
             "Commerzbank",
             KONTO,
             false,
             IBAN_BIC,
             "Anna",
             {AntwortJa, AntwortJa},
             0,
             {{FrageFehlt, Fragebox}, {FrageFehlt, Fragebox}}},
        Fall{"Ohne_Verzeichnis_Fehler_danach",
             F,
             "",
             KONTO,
             true,
             IBAN_BIC,
             "Anna",
             {AntwortJa, AntwortJa},
             -1,
             {{FrageFehlt, Fragebox}, {FrageFehlt, Fragebox}, {"Bitte erfassen Sie den Namen der Bank.", Kritisch}}},
        Fall{"Ohne_Verzeichnis_Kontonummer_fehlerhaft",
             F,
             "Commerzbank",
             "37040044",
             "53201300A",
             true,
             IBAN_BIC,
             "Anna",
             {AntwortJa},
             -3,
             {{FrageFehlt, Fragebox}, {"Die Kontonummer ist fehlerhaft.", Kritisch}}},
        Fall{"Ohne_Verzeichnis_auslaendische_IBAN",
             F,
             "Bank Austria",
             "",
             "",
             true,
             "AT611904300234573201",
             "BKAUATWWXXX",
             "Hans Huber",
             {},
             0,
             {}},
        // A result to be confirmed is compared like a sure one: another account's IBAN is refused.
        Fall{"Zu_bestaetigen_anderes_Konto",
             K,
             "Commerzbank",
             KONTO,
             true,
             "DE02120300000000202051",
             "BYLADEM1001",
             "Anna",
             {},
             -4,
             {{Abweichung, Kritisch}}},
        Fall{"Zu_bestaetigen_gleiches_Konto", K, "Commerzbank", KONTO, true, IBAN_BIC, "Anna", {}, 0, {}},
        Fall{"Zu_bestaetigen_ohne_BIC", K, "Commerzbank", KONTO, true, "DE89370400440532013000", "", "Anna", {}, 0, {}},
        Fall{"Zu_bestaetigen_IBAN_mit_Leerzeichen",
             K,
             "Commerzbank",
             KONTO,
             true,
             "DE89 3704 0044 0532 0130 00",
             "COBADEFFXXX",
             "Anna",
             {},
             -4,
             {{Abweichung, Kritisch}}},
        Fall{"Auslaufende_Bank_gleiches_Konto",
             A,
             "DKB",
             "12030000",
             "202051",
             true,
             "DE02120300000000202051",
             "BYLADEM1001",
             "Anna",
             {},
             0,
             {}},
        Fall{"Auslaufende_Bank_anderes_Konto",
             A,
             "DKB",
             "12030000",
             "202051",
             true,
             IBAN_BIC,
             "Anna",
             {},
             -4,
             {{Abweichung, Kritisch}}},
        Fall{"Unbrauchbares_Verzeichnis",
             U,
             "Commerzbank",
             "",
             "",
             true,
             IBAN_BIC,
             "Anna",
             {AntwortNein},
             -2,
             {{FrageInit, Fragebox}}}),
    [](const ::testing::TestParamInfo<Fall>& info) { return std::string(info.param.name); });

} // namespace
