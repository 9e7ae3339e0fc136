/*
 * Runs Teilnehmer_pruefen on a valid participant that each table row changes in a few fields, and
 * compares the result, the field to return to and the recorded message. Many rows break two fields
 * at once, so the field reported also proves which check comes first. The cases share one
 * Testinstallation for the whole suite, while each works on its own fresh set of values. A
 * separate test pins the control name that belongs to each field.
 */
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "persons/Teilnehmerpruefung.h"
#include "persons/tests/Testteilnehmer.h"

#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <optional>

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;
using F = Teilnehmerfeld;

namespace {
// One change to the valid participant and the answer expected to it. The style is compared only
// when a message is expected, so rows that pass can leave it at its default.
struct Fall {
  const char* name;
  // Works in place on the values of gueltiger_Teilnehmer, so a row names only what differs from a
  // participant that passes.
  std::function<void(Teilnehmerwerte&)> aendern;
  F feld; // Keins: passes
  // True in the rows that fail at the payment kind, the bank data or the mandate. False in the
  // rows that fail at the name or address, and in those that pass.
  bool abrechnung;
  const char* meldung; // "" none
  int stil = Kritisch;
};

// Shared by the rows for an empty date, a date of blanks and the impossible 31.02.2026, which all
// get the same answer.
const char* const Mandatsdatum = "Bitte erfassen Sie das Datum des SEPA-Mandats.";
const char* const Abweichung =
    "Sowohl IBAN und BIC wie auch KtoNr. und BLZ sind gültig, kennzeichnen jedoch unterschiedliche "
    "Konten. Bitte gleichen Sie die Daten ab.";

// Builds the installation once for all cases instead of once per case. That works as long as the
// cases change only their own Teilnehmerwerte and leave the installation as they found it.
class Pruefreihenfolge : public ::testing::TestWithParam<Fall> {
protected:
  static void SetUpTestSuite() {
    inst_.emplace();
    Bankdaten_freigeben();
  }
  // The reverse of the setup: Bankdaten_freigeben runs while the installation still exists, and
  // only then is the installation destroyed.
  static void TearDownTestSuite() {
    Bankdaten_freigeben();
    inst_.reset();
  }
  // An optional, so that the installation is built when the suite starts and not during static
  // initialisation before main, and is gone before the next suite runs.
  static std::optional<Testinstallation> inst_;
};
std::optional<Testinstallation> Pruefreihenfolge::inst_;
} // namespace

// Change, check, compare: the recorder has to exist before Teilnehmer_pruefen runs, or it could
// not catch the message.
TEST_P(Pruefreihenfolge, HaeltAmErstenFehlerMitSeinemFeld) {
  const Fall& f = GetParam();
  // The table's dates are fixed texts chosen around this day: 25.12.2026 is yesterday, 26.12.2026
  // today and 27.12.2026 tomorrow. With another Tagesdatum the date rows would fail for a reason
  // unrelated to the check, so the case stops here.
  ASSERT_EQ(G.Tagesdatum, u"26.12.2026");
  Teilnehmerwerte w = test::gueltiger_Teilnehmer();
  f.aendern(w);
  Meldungsrekorder r;
  const Teilnehmerpruefung p = Teilnehmer_pruefen(w, G.Tagesdatum);
  // The flag and the field must agree: ok goes with Keins, and a failed check names a field.
  EXPECT_EQ(p.ok, f.feld == F::Keins);
  EXPECT_EQ(p.feld, f.feld);
  EXPECT_EQ(p.abrechnung, f.abrechnung);
  // Looks at the first character, so "" stands for no message.
  if (*f.meldung) {
    // Exactly one message, because the check stops at the first error even when a later field is
    // wrong too. ASSERT, since the next lines read element 0.
    ASSERT_EQ(r.meldungen().size(), 1u) << r.texte().join(u'|').toStdString();
    EXPECT_EQ(r.meldungen()[0].text, QString::fromUtf8(f.meldung));
    EXPECT_EQ(r.meldungen()[0].stil, f.stil);
  } else {
    EXPECT_TRUE(r.meldungen().empty()) << r.texte().join(u'|').toStdString();
  }
}

// The rows follow the order of the checks, from the salutation through name, address and payment
// kind to bank data and mandate. A new check belongs at its place in this order, with a row that
// also breaks the field after it.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Pruefreihenfolge,
    ::testing::Values(
        Fall{"Alles_gueltig", [](auto&) {}, F::Keins, false, ""},
        Fall{"Keine_Anrede_keine_Briefanrede",
             [](auto& w) {
               w.anrede.clear();
               // The surname is missing too, yet the salutation is reported: it is checked first.
               w.name.clear();
             },
             F::Anrede, false, "Bitte geben Sie die Anrede oder eine Briefanrede des Teilnehmers an."},
        Fall{"Nur_Briefanrede",
             [](auto& w) {
               w.anrede.clear();
               // Either of the two is enough, so a letter salutation makes up for the missing one.
               w.briefanrede = QStringLiteral("Hallo");
             },
             F::Keins, false, ""},
        Fall{"Nachname_leer",
             [](auto& w) {
               w.name.clear();
               // Surname before first name. The row after this one shows that a single blank
               // counts as a surname, whereas a mandate date of blanks counts as empty.
               w.vorname.clear();
             },
             F::Nachname, false, "Der Nachname des Teilnehmers muss erfasst werden."},
        Fall{"Nachname_ein_Leerzeichen", [](auto& w) { w.name = QStringLiteral(" "); }, F::Keins, false, ""},
        Fall{"Vorname_leer",
             [](auto& w) {
               w.vorname.clear();
               // First name before street.
               w.strasse.clear();
             },
             F::Vorname, false, "Der Vorname des Teilnehmers muss erfasst werden."},
        Fall{"Strasse_leer", [](auto& w) { w.strasse.clear(); }, F::Strasse, false,
             "Die Strasse der Anschrift muss erfasst werden."},
        Fall{"PLZ_leer", [](auto& w) { w.plz.clear(); }, F::PLZ, false,
             "Die Postleitzahl der Anschrift muss erfasst werden."},
        Fall{"PLZ_vierstellig",
             [](auto& w) {
               // Four digits are refused as badly formed, with a different text than an empty
               // postal code. The place is empty as well, so the form is checked before the place.
               w.plz = QStringLiteral("5066");
               w.ort.clear();
             },
             F::PLZ, false, "Die Postleitzahl ist nicht korrekt erfasst."},
        Fall{"Ort_leer",
             [](auto& w) {
               w.ort.clear();
               // The place comes before the payment kind, and therefore abrechnung is still false
               // here.
               w.zahlungsart = 0;
             },
             F::Ort, false, "Der Ort der Anschrift muss erfasst werden."},
        Fall{"Keine_Zahlungsart", [](auto& w) { w.zahlungsart = 0; }, F::Zahlungsart, true,
             "Bitte definieren Sie die Zahlungsform."},
        // Another payment kind passes whatever the bank and mandate fields hold.
        Fall{"Ueberweisung_ohne_Bankdaten",
             [](auto& w) {
               // Kind 2 skips the bank and mandate checks as a whole. Mandate kind 1 with sequence
               // 2 is set on purpose, since under direct debit that pair is refused.
               w.zahlungsart = 2;
               w.bank.clear();
               w.inhaber.clear();
               w.iban = QStringLiteral("DE00");
               w.mandat_datum.clear();
               w.mandatsart = 1;
               w.folge = 2;
             },
             F::Keins, false, ""},
        Fall{"Barzahlung_ohne_Bankdaten",
             [](auto& w) {
               // Drops the valid bank and mandate entries as well. What is set again below is all
               // that a participant without direct debit needs to pass.
               w = {};
               w.anrede = QStringLiteral("Herr");
               w.name = w.vorname = w.strasse = w.ort = QStringLiteral("x");
               w.plz = QStringLiteral("12345");
               w.zahlungsart = 3;
             },
             F::Keins, false, ""},
        Fall{"Bank_leer",
             [](auto& w) {
               w.bank.clear();
               // The bank name is checked before the account holder.
               w.inhaber.clear();
             },
             F::Bank, true, "Die Bank der Bankverbindung des Teilnehmers muss erfasst werden."},
        Fall{"Kontoinhaber_leer", [](auto& w) { w.inhaber.clear(); }, F::Inhaber, true,
             "Der Kontoinhaber der Bankverbindung des Teilnehmers muss erfasst werden."},
        // The bank-data check's own message; its code picks the field.
        Fall{"Bankdaten_anderes_Konto",
             [](auto& w) {
               // The valid IBAN ends in 0532013000, the account number padded to ten digits. With
               // 532013001 both sides are valid alone but name different accounts. The emptied
               // mandate date shows that the bank data come first.
               w.konto = QStringLiteral("532013001");
               w.mandat_datum.clear();
             },
             F::IBAN, true, Abweichung},
        Fall{"Bankdaten_IBAN_ungueltig", [](auto& w) { w.iban = QStringLiteral("DE89370400440532013001"); }, F::BLZ,
             true, "Ungültige IBAN-Nr"},
        Fall{"Bankdaten_Kontonummer_fehlerhaft", [](auto& w) { w.konto = QStringLiteral("12345678901"); }, F::Konto,
             true, "Die Kontonummer ist fehlerhaft."},
        Fall{"Bankdaten_Inhaber_mit_Apostroph", [](auto& w) { w.inhaber = QStringLiteral("Anna O'Neill"); }, F::Inhaber,
             true, "Der Name des Kontoinhabers enthält unzulässige Zeichen. Ändern Sie Ihre Eingabe!", Ausrufezeichen},
        Fall{"Einzelmandat_mit_Folgelastschrift",
             [](auto& w) {
               // Kind 1 is a single mandate and sequence 2 a follow-up debit. The pair is refused
               // before the empty mandate date is noticed.
               w.mandatsart = 1;
               w.folge = 2;
               w.mandat_datum.clear();
             },
             F::Folge, true, "Eine Folgelastschrift kann nur in Verbindung mit einem Dauermandat gewählt werden."},
        Fall{"Einzelmandat_mit_Erstlastschrift",
             [](auto& w) {
               // Same single mandate, but sequence 1, the first debit: only the pair 1 and 2 is
               // refused.
               w.mandatsart = 1;
               w.folge = 1;
             },
             F::Keins, false, ""},
        Fall{"Dauermandat_mit_Folgelastschrift",
             [](auto& w) {
               // A standing mandate, kind 2, allows the follow-up debit.
               w.mandatsart = 2;
               w.folge = 2;
             },
             F::Keins, false, ""},
        Fall{"Mandat_ohne_Auswahl",
             [](auto& w) {
               // Nothing chosen in either box is no error, so 0 and 0 pass.
               w.mandatsart = 0;
               w.folge = 0;
             },
             F::Keins, false, ""},
        Fall{"Mandatsdatum_leer", [](auto& w) { w.mandat_datum.clear(); }, F::Mandatsdatum, true, Mandatsdatum},
        Fall{"Mandatsdatum_Leerzeichen", [](auto& w) { w.mandat_datum = QStringLiteral("  "); }, F::Mandatsdatum, true,
             Mandatsdatum},
        Fall{"Mandatsdatum_31_Februar", [](auto& w) { w.mandat_datum = QStringLiteral("31.02.2026"); }, F::Mandatsdatum,
             true, Mandatsdatum},
        Fall{"Mandatsdatum_heute", [](auto& w) { w.mandat_datum = QStringLiteral("26.12.2026"); }, F::Keins, false, ""},
        Fall{"Mandatsdatum_morgen", [](auto& w) { w.mandat_datum = QStringLiteral("27.12.2026"); }, F::Mandatsdatum,
             true, "Das Datum des SEPA-Mandats kann nicht in der Zukunft liegen."},
        // A date not yet completed by leaving its box counts as the date it stands for.
        Fall{"Mandatsdatum_morgen_als_Ziffern", [](auto& w) { w.mandat_datum = QStringLiteral("27122026"); },
             F::Mandatsdatum, true, "Das Datum des SEPA-Mandats kann nicht in der Zukunft liegen."},
        Fall{"Mandatsdatum_gestern_mit_Kommas", [](auto& w) { w.mandat_datum = QStringLiteral("25,12,2026"); },
             F::Keins, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Controls of one group share a base name and differ by the index in brackets: BLZ is Text4(1),
// IBAN Text4(5). Keins has no control and must give an empty text.
TEST(Pruefreihenfolge_Felder, NamenDerSteuerelemente) {
  // The names the window pictures and the tests know the controls by.
  const std::pair<F, const char*> namen[] = {{F::Keins, ""},
                                             {F::Anrede, "Combo2"},
                                             {F::Nachname, "Text1(0)"},
                                             {F::Vorname, "Text1(1)"},
                                             {F::Strasse, "Text1(2)"},
                                             {F::PLZ, "Text1(3)"},
                                             {F::Ort, "Text1(4)"},
                                             {F::Geburtsdatum, "Text1(5)"},
                                             {F::Intern, "Check1"},
                                             {F::Zahlungsart, "Combo3"},
                                             {F::Bank, "Text4(0)"},
                                             {F::BLZ, "Text4(1)"},
                                             {F::Konto, "Text4(2)"},
                                             {F::Inhaber, "Text4(3)"},
                                             {F::BIC, "Text4(4)"},
                                             {F::IBAN, "Text4(5)"},
                                             {F::Mandatsrest, "Text4(6)"},
                                             {F::Mandatsdatum, "Text4(7)"},
                                             {F::Folge, "Combo6"},
                                             {F::Mandatsart, "Combo7"},
                                             {F::Telefon, "Text2(0)"},
                                             {F::Mobil, "Text2(1)"},
                                             {F::Telefax, "Text2(2)"},
                                             {F::Email, "Text2(3)"},
                                             {F::TelefonGesch, "Text2(4)"},
                                             {F::Briefanrede, "Combo5"},
                                             {F::Krankenkasse, "Text5(0)"},
                                             {F::KKNummer, "Text5(1)"},
                                             {F::Bemerkung1, "Text5(2)"},
                                             {F::Bemerkung2, "Text5(3)"},
                                             {F::Warte1, "Combo4(0)"},
                                             {F::Warte1Text, "Text3(0)"},
                                             {F::Warte2, "Combo4(1)"},
                                             {F::Warte2Text, "Text3(1)"},
                                             {F::Warte3, "Combo4(2)"},
                                             {F::Warte3Text, "Text3(2)"}};
  // EXPECT lets the loop go on, so one run reports every name that differs.
  for (const auto& [feld, name] : namen) EXPECT_EQ(Teilnehmerfeld_Name(feld), QString::fromUtf8(name)) << name;
}
