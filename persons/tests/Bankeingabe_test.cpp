/*
 * Checks the rules behind the bank and date fields of a person form: computing IBAN and BIC from
 * bank code and account, verifying an IBAN when its field is left, cleaning bank names and
 * completing dates. The functions change the fields they are handed and report through messages,
 * which a recorder catches and answers. The bank directory is loaded once per suite and shared by
 * its tests, so it has to be ready before the first test and released after the last.
 */
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "persons/Bankeingabe.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;

namespace {

// Compared letter for letter with the recorded question, so a change of the wording in the program
// has to be repeated here.
const QString Frage_Berechnen = QStringLiteral(
    "Sollen IBAN und BIC aus den Kontodaten berechnet werden? Evtl. bereits eingegebene Werte werden überschrieben.");
constexpr int Fragebox = Frage | JaNein;

// Bank entry against the bank-code directory that libktoblzcheck ships.
class Bankeingabe : public ::testing::Test {
protected:
  // Runs once per suite, and again for the derived Berechnungsfehler, which is a suite of its own.
  // The installation has to exist before the directory is provided; releasing first keeps a
  // directory of an earlier suite from being carried over.
  static void SetUpTestSuite() {
    inst_.emplace();
    Bankdaten_freigeben();
    Meldungsrekorder still;
    ASSERT_TRUE(Bankdaten_bereitstellen());
  }
  // Releases in the reverse order of the set-up: the directory first, then the installation it was
  // provided under.
  static void TearDownTestSuite() {
    Bankdaten_freigeben();
    inst_.reset();
  }
  // The first account number of the bank for which the directory computes an IBAN.
  static std::optional<std::pair<QString, int>> konto_der_Bank(const QString& blz, QString& iban, QString& bic) {
    // Account numbers must satisfy the bank's own check method, so numbers from 1 to 1999 are
    // tried until one is accepted. The code is returned too, as "to be confirmed" also counts as
    // found. Mind the order: IBAN_berechnen takes the BIC before the IBAN.
    for (int k = 1; k < 2000; ++k) {
      const int e = IBAN_berechnen(blz, QString::number(k), bic, iban);
      if (e == Bank_OK || e == Bank_IBAN_pruefen) return std::pair{QString::number(k), e};
    }
    return std::nullopt;
  }
  // Starts with a bank name that differs from the directory's, so a test can see whether the name
  // was rewritten.
  static Bankfelder commerzbank() {
    return {QStringLiteral("Alte Bank"),
            QStringLiteral("37040044"),
            QStringLiteral("532013000"),
            QStringLiteral("Anna"),
            QString(),
            QString()};
  }
  // Optional, so that the installation is built in the suite's set-up and not while the program's
  // static objects are initialised.
  static std::optional<Testinstallation> inst_;
};
std::optional<Testinstallation> Bankeingabe::inst_;

} // namespace

TEST_F(Bankeingabe, BerechnenNurNachJa) {
  Bankfelder f = commerzbank();
  // The IBAN of another bank than the account data, so an overwrite despite the No would show.
  f.iban = QStringLiteral("DE02120300000000202051");
  const Bankfelder vorher = f;
  Meldungsrekorder r;
  r.antworten({AntwortNein});
  EXPECT_FALSE(IBAN_BIC_berechnen_lassen(f));
  EXPECT_EQ(f.iban, vorher.iban);
  EXPECT_EQ(f.bank, vorher.bank);
  ASSERT_EQ(r.meldungen().size(), 1u);
  EXPECT_EQ(r.meldungen()[0].text, Frage_Berechnen);
  EXPECT_EQ(r.meldungen()[0].stil, Fragebox);
}

TEST_F(Bankeingabe, BerechnenSchreibtIBANBICundBankname) {
  Bankfelder f = commerzbank();
  Meldungsrekorder r;
  // No answer is scripted here; the recorder then lets the question pass as accepted.
  ASSERT_TRUE(IBAN_BIC_berechnen_lassen(f));
  EXPECT_EQ(f.iban, u"DE89370400440532013000");
  EXPECT_EQ(f.bic, u"COBADEFFXXX");
  // The directory's name, without the blanks of its fixed-width record.
  EXPECT_EQ(f.bank, u"Commerzbank");
  // The question is the only message: a plain success is not announced.
  EXPECT_EQ(r.texte(), QStringList{Frage_Berechnen});
}

TEST_F(Bankeingabe, BerechnenMitPruefhinweis401) {
  // Pax-Bank Berlin is marked for deletion: its IBAN is formed, but to be confirmed.
  QString iban, bic;
  const auto konto = konto_der_Bank(QStringLiteral("10060198"), iban, bic);
  ASSERT_TRUE(konto);
  // The account must really lead to the code under test, otherwise the notice below would be
  // missing for another reason.
  ASSERT_EQ(konto->second, Bank_IBAN_pruefen);
  Bankfelder f{QString(), QStringLiteral("10060198"), konto->first, QStringLiteral("Anna"), QString(), QString()};
  Meldungsrekorder r;
  ASSERT_TRUE(IBAN_BIC_berechnen_lassen(f));
  EXPECT_EQ(f.iban, iban);
  EXPECT_EQ(f.bic, bic);
  EXPECT_FALSE(f.bank.isEmpty());
  // The question comes first, then the notice; the values are written although they still need
  // confirmation.
  ASSERT_EQ(r.meldungen().size(), 2u);
  EXPECT_EQ(r.meldungen()[1].text,
            u"IBAN und BIC konnten gebildet werden, müssen jedoch überprüft werden, da die Kontoinformationen "
            u"nicht eindeutig sind.");
  EXPECT_EQ(r.meldungen()[1].stil, Information);
}

// Bank code and account as typed, and the message they must lead to.
struct Fehlerfall {
  const char* blz;
  const char* konto;
  const char* text;
};
class Berechnungsfehler : public Bankeingabe, public ::testing::WithParamInterface<Fehlerfall> {};

TEST_P(Berechnungsfehler, MeldetUndLaesstIBANundBIC) {
  const Fehlerfall& fall = GetParam();
  // An IBAN already in the field still names its bank; the failure leaves it as it is.
  Bankfelder f{QStringLiteral("Alte Bank"), QString::fromUtf8(fall.blz),   QString::fromUtf8(fall.konto),
               QStringLiteral("Anna"),      QStringLiteral("COBADEFFXXX"), QStringLiteral("DE89370400440532013000")};
  Meldungsrekorder r;
  // True although the calculation fails: the result says that the user agreed, not that an IBAN
  // was formed.
  ASSERT_TRUE(IBAN_BIC_berechnen_lassen(f));
  EXPECT_EQ(f.iban, u"DE89370400440532013000");
  EXPECT_EQ(f.bic, u"COBADEFFXXX");
  EXPECT_EQ(f.bank, u"Commerzbank");
  ASSERT_EQ(r.meldungen().size(), 2u);
  EXPECT_EQ(r.meldungen()[1].text, QString::fromUtf8(fall.text));
  EXPECT_EQ(r.meldungen()[1].stil, Kritisch);
}

// Bank code too short, well formed but unknown, account empty, and account with eleven digits
// where ten are the limit; the last two share one message.
INSTANTIATE_TEST_SUITE_P(Tabelle, Berechnungsfehler,
                         ::testing::Values(Fehlerfall{"3704", "532013000", "Format der Bankleitzahl fehlerhaft"},
                                           Fehlerfall{"12345678", "532013000", "Bankleitzahl existiert nicht"},
                                           Fehlerfall{"37040044", "", "Ungültige Kontonummer"},
                                           Fehlerfall{"37040044", "12345678901", "Ungültige Kontonummer"}));

TEST_F(Bankeingabe, BanknameNurFuerDeutscheIBAN) {
  // The bank code "3704" makes the calculation fail, so the Austrian IBAN is still in the field
  // when the bank name would be looked up.
  Bankfelder f{QStringLiteral("Bank Austria"), QStringLiteral("3704"),        QStringLiteral("1"),
               QStringLiteral("Hans"),         QStringLiteral("BKAUATWWXXX"), QStringLiteral("AT611904300234573201")};
  Meldungsrekorder r;
  r.antworten({AntwortJa});
  IBAN_BIC_berechnen_lassen(f);
  EXPECT_EQ(f.bank, u"Bank Austria");
  EXPECT_TRUE(IBAN_verlassen(f));
  EXPECT_EQ(f.bank, u"Bank Austria");
  QString name = QStringLiteral("unverändert");
  EXPECT_FALSE(Bank_zur_IBAN(QStringLiteral("AT611904300234573201"), name));
  // A German IBAN that is too short is refused as well, and the caller's text stays untouched in
  // both cases.
  EXPECT_FALSE(Bank_zur_IBAN(QStringLiteral("DE89"), name));
  EXPECT_EQ(name, u"unverändert");
}

TEST_F(Bankeingabe, VerlassenPrueftKorrigiertBICundNenntDieBank) {
  Meldungsrekorder r;
  Bankfelder leer;
  // An empty IBAN field may be left without a check and without a message.
  EXPECT_TRUE(IBAN_verlassen(leer));
  EXPECT_TRUE(r.meldungen().empty());

  // Invalid: told, the focus goes back, the bank name stays.
  Bankfelder ungueltig{QStringLiteral("Meine Bank"), {}, {}, {}, {}, QStringLiteral("DE89370400440532013001")};
  EXPECT_FALSE(IBAN_verlassen(ungueltig));
  EXPECT_EQ(ungueltig.bank, u"Meine Bank");
  ASSERT_EQ(r.meldungen().size(), 1u);
  EXPECT_EQ(r.meldungen()[0].text, u"Diese IBAN ist ungültig. Bitte korrigieren Sie Ihre Eingabe.");
  EXPECT_EQ(r.meldungen()[0].stil, Kritisch);

  // A BIC of another bank is replaced by the IBAN's own, typed with blanks or not.
  Bankfelder falsch{QStringLiteral("Meine Bank"),
                    {},
                    {},
                    {},
                    QStringLiteral("BYLADEM1001"),
                    QStringLiteral("DE89 3704 0044 0532 0130 00")};
  EXPECT_TRUE(IBAN_verlassen(falsch));
  EXPECT_EQ(falsch.bic, u"COBADEFFXXX");
  EXPECT_EQ(falsch.bank, u"Commerzbank");
  ASSERT_EQ(r.meldungen().size(), 2u);
  EXPECT_EQ(r.meldungen()[1].text, u"BIC wurde angepasst: COBADEFFXXX");
  EXPECT_EQ(r.meldungen()[1].stil, NurOK);

  // A right BIC stays without a word.
  Bankfelder richtig{QString(), {}, {}, {}, QStringLiteral("COBADEFFXXX"), QStringLiteral("DE89370400440532013000")};
  EXPECT_TRUE(IBAN_verlassen(richtig));
  EXPECT_EQ(richtig.bank, u"Commerzbank");
  EXPECT_EQ(r.meldungen().size(), 2u);
}

TEST_F(Bankeingabe, BanknameMitUmlautBleibtLesbar) {
  QString iban, bic;
  // The account found is of no interest here; the call is made for the IBAN it writes.
  ASSERT_TRUE(konto_der_Bank(QStringLiteral("68350048"), iban, bic));
  QString name;
  ASSERT_TRUE(Bank_zur_IBAN(iban, name));
  EXPECT_EQ(name, u"Sparkasse Lörrach-Rheinfelden");
  EXPECT_EQ(Bankname_bereinigen(name, 50), u"Sparkasse Loerrach-Rheinfelden");
}

TEST(Bankname_bereinigen, UmlauteScharfesSLeerzeichenUndLaenge) {
  // Blanks at both ends go and umlauts and sharp s are written out; the tab and the tilde below
  // are dropped while braces stay.
  EXPECT_EQ(Bankname_bereinigen(QStringLiteral("  Sparkasse Spree-Neiße  "), 50), u"Sparkasse Spree-Neisse");
  EXPECT_EQ(Bankname_bereinigen(QStringLiteral("ÄÖÜäöü"), 50), u"AeOeUeaeoeue");
  EXPECT_EQ(Bankname_bereinigen(QStringLiteral("Bank~\t{1}"), 50), u"Bank{1}");
  // Written out, a name may grow: it is cut to its field, without a blank at the end.
  const QString lang = QString(45, u'a') + QStringLiteral(" ü bank");
  // Written out, the text has 45 + 8 = 53 characters and loses its last three. The next two cases
  // end at exactly 50 and at 51, where the cut falls between the u and the e.
  EXPECT_EQ(Bankname_bereinigen(lang, 50), QString(45, u'a') + QStringLiteral(" ue b"));
  EXPECT_EQ(Bankname_bereinigen(QString(47, u'a') + QStringLiteral(" ü"), 50),
            QString(47, u'a') + QStringLiteral(" ue"));
  EXPECT_EQ(Bankname_bereinigen(QString(48, u'a') + QStringLiteral(" ü"), 50), QString(48, u'a') + QStringLiteral(" u"));
  EXPECT_EQ(IBAN_bereinigen(QStringLiteral("DE89 3704 0044 0532 0130 00")), u"DE89370400440532013000");
}

TEST_F(Bankeingabe, DatumsfeldWirdVervollstaendigt) {
  Meldungsrekorder r;
  // Six digits are read as day, month and two-digit year, so 270126 becomes 27.01.2026; commas
  // between the parts are accepted as well.
  QString t = QStringLiteral("270126");
  EXPECT_TRUE(Datumsfeld_verlassen(t));
  EXPECT_EQ(t, u"27.01.2026");
  t = QStringLiteral("1,2,2026");
  EXPECT_TRUE(Datumsfeld_verlassen(t));
  EXPECT_EQ(t, u"01.02.2026");
  t.clear();
  EXPECT_TRUE(Datumsfeld_verlassen(t));
  EXPECT_TRUE(r.meldungen().empty());
  // A date that does not exist stays as typed, so the user can correct it, and the false result
  // keeps the field from being left.
  t = QStringLiteral("31.02.2026");
  EXPECT_FALSE(Datumsfeld_verlassen(t));
  EXPECT_EQ(t, u"31.02.2026");
  ASSERT_EQ(r.meldungen().size(), 1u);
  EXPECT_EQ(r.meldungen()[0].text, G.Meldung_Datumsfehler);
  EXPECT_EQ(r.meldungen()[0].stil, Kritisch);
}
