/*
 * Checks how a registration is carried over into a participant's entries, for a stored participant
 * and for a new one. The table-driven part starts from a registration and a participant that count
 * as equal, lets a row alter either side and runs the comparison twice, first answered No and then
 * Yes. The recorder supplies the answers and keeps the messages, so the exact question is compared
 * together with its effect on the entries. The part for new participants fills blank entries
 * directly and expects no message at all.
 */
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Anmeldungsuebernahme.h"
#include "persons/tests/Testteilnehmer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
namespace u = velkaro::Uebergabeslot;

namespace {

// The registration of the participant of gueltiger_Teilnehmer(), every field equal.
Anmeldungsdaten gleicheAnmeldung() {
  // Equal here means equal for the comparison, not letter for letter: phone and e-mail are written
  // differently from gespeichert(), so the unchanged row also proves that such differences raise
  // no question. Slots not set here keep their default.
  Anmeldungsdaten a{};
  a[u::Art] = QStringLiteral("2");
  a[u::Anrede] = QStringLiteral("Frau");
  a[u::Nachname] = QStringLiteral("Meier");
  a[u::Vorname] = QStringLiteral("Anna");
  a[u::Strasse] = QStringLiteral("Hauptstrasse 5");
  a[u::PLZ] = QStringLiteral("50667");
  a[u::Ort] = QStringLiteral("Köln");
  a[u::Telpriv] = QStringLiteral("0221 / 12-34");
  a[u::EMail] = QStringLiteral("ANNA@EXAMPLE.ORG");
  a[u::IBAN] = QStringLiteral("DE89370400440532013000");
  return a;
}

// The stored side, with an id other than 0 so that it stands for an existing participant. Its
// (0221) 1234 and the registration's 0221 / 12-34 both reduce to the digits 02211234.
Teilnehmerwerte gespeichert() {
  Teilnehmerwerte w = test::gueltiger_Teilnehmer();
  w.id = 42;
  w.telefon = QStringLiteral("(0221) 1234");
  w.email = QStringLiteral("anna@example.org");
  return w;
}

// A row may change both sides, since some differences can only be set up in the stored entries.
// nach_ja may stay empty only where no question is expected, because calling an empty
// std::function throws.
struct Fall {
  const char* name;
  std::function<void(Anmeldungsdaten&, Teilnehmerwerte&)> aendern;
  const char* frage; // "" none
  std::function<void(const Teilnehmerwerte&)> nach_ja;
};
class Abgleich : public ::testing::TestWithParam<Fall> {};

} // namespace

TEST_P(Abgleich, FragtNurNachAbweichendenFeldern) {
  const Fall& f = GetParam();
  Anmeldungsdaten a = gleicheAnmeldung();
  Teilnehmerwerte w = gespeichert();
  f.aendern(a, w);
  // Copied after the row's change, so the No pass is measured against the row's own starting
  // values.
  const Teilnehmerwerte vorher = w;
  {
    // This recorder ends with the block, so the Yes pass below starts with an empty list and its
    // own answer.
    Meldungsrekorder r;
    r.antworten({AntwortNein});
    // The result tells whether something was taken over: false both after No and when nothing
    // differed.
    EXPECT_FALSE(Anmeldung_abgleichen(w, a));
    if (*f.frage) {
      // Exactly one question proves that the fields the row left alone were not asked about; it
      // also guards the access to the first message.
      ASSERT_EQ(r.meldungen().size(), 1u) << r.texte().join(u'|').toStdString();
      EXPECT_EQ(r.meldungen()[0].text, QString::fromUtf8(f.frage));
      EXPECT_EQ(r.meldungen()[0].stil, Frage | JaNein);
    } else {
      EXPECT_TRUE(r.meldungen().empty()) << r.texte().join(u'|').toStdString();
    }
    EXPECT_EQ(w.name, vorher.name);
    EXPECT_EQ(w.iban, vorher.iban);
    EXPECT_EQ(w.mandat_rest, vorher.mandat_rest);
  }
  // Rows without a question end here, before their empty nach_ja could be called.
  if (!*f.frage) return;
  Meldungsrekorder r;
  r.antworten({AntwortJa});
  // The same entries go in again, which works only because the No pass left them as they were.
  EXPECT_TRUE(Anmeldung_abgleichen(w, a));
  f.nach_ja(w);
}

// The row's name becomes part of the test's name, so it must be unique and consist of ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Abgleich,
    ::testing::Values(
        Fall{"Alles_gleich", [](auto&, auto&) {}, "", {}},
        Fall{"Strasse_abgekuerzt", [](auto& a, auto&) { a[u::Strasse] = QStringLiteral("Hauptstr. 5"); }, "", {}},
        Fall{"Strasse_ausgeschrieben",
             [](auto& a, auto& w) {
               // The counterpart of the row before: the short form now stands on the stored side,
               // and the comparison must still treat both spellings as one street.
               w.strasse = QStringLiteral("Hauptstr. 5");
               a[u::Strasse] = QStringLiteral("Hauptstrasse 5");
             },
             "",
             {}},
        // The replacements count case: "Str." is not "str.".
        Fall{"Strasse_grosses_Str",
             [](auto& a, auto& w) {
               w.strasse = QStringLiteral("Lange Strasse 3");
               a[u::Strasse] = QStringLiteral("Lange Str. 3");
             },
             "Soll die Straße auf 'Lange Str. 3' aktualisiert werden?",
             [](const auto& w) { EXPECT_EQ(w.strasse, u"Lange Str. 3"); }},
        Fall{"Name_nur_Gross_Klein", [](auto& a, auto&) { a[u::Nachname] = QStringLiteral("MEIER"); },
             "Soll der Nachname auf 'MEIER' aktualisiert werden?", [](const auto& w) { EXPECT_EQ(w.name, u"MEIER"); }},
        Fall{"EMail_nur_Gross_Klein", [](auto& a, auto&) { a[u::EMail] = QStringLiteral("Anna@Example.org"); }, "", {}},
        Fall{"Telefon_andere_Zeichen", [](auto& a, auto&) { a[u::Telpriv] = QStringLiteral("0221-1234"); }, "", {}},
        Fall{"Telefon_andere_Nummer", [](auto& a, auto&) { a[u::Telpriv] = QStringLiteral("0221 999"); },
             "Soll die Telefonnummer priv. auf '0221 999' aktualisiert werden?",
             [](const auto& w) { EXPECT_EQ(w.telefon, u"0221 999"); }},
        // An empty value differs like any other and empties the field on Yes.
        Fall{"Ort_leer", [](auto& a, auto&) { a[u::Ort].clear(); }, "Soll die Ort auf '' aktualisiert werden?",
             [](const auto& w) { EXPECT_TRUE(w.ort.isEmpty()); }},
        Fall{"Bemerkung",
             [](auto& a, auto&) {
               // The remark is put together from two slots, first name before surname, and is
               // compared as a whole with the stored remark.
               a[u::TlnNachname] = QStringLiteral("Meier");
               a[u::TlnVorname] = QStringLiteral("Max");
             },
             "Soll die Bemerkung auf 'Teilnehmer: Max Meier' aktualisiert werden?",
             [](const auto& w) { EXPECT_EQ(w.bemerkung1, u"Teilnehmer: Max Meier"); }},
        Fall{"Anrede_Herrn", [](auto& a, auto&) { a[u::Anrede] = QStringLiteral("herrn"); },
             "Soll die Anrede auf 'Herr' aktualisiert werden?",
             [](const auto& w) {
               // The registration's "herrn" is normalised before it is offered, so both the
               // question and the field say "Herr".
               EXPECT_EQ(w.anrede, u"Herr");
               EXPECT_TRUE(w.briefanrede.isEmpty()); // an empty letter salutation stays empty
             }},
        Fall{"Briefanrede", [](auto&, auto& w) { w.briefanrede = QStringLiteral("Liebe Anna"); },
             "Soll die Briefanrede auf 'Sehr geehrte Frau' aktualisiert werden?",
             [](const auto& w) { EXPECT_EQ(w.briefanrede, u"Sehr geehrte Frau"); }},
        Fall{"Neue_IBAN_neues_Mandat",
             [](auto& a, auto& w) {
               // Accepting a new IBAN replaces the whole bank connection: the mandate takes the
               // registration date, the payment type goes from 2 to 1 and the mandate type from 1
               // to 2. The new rest follows the larger of 3 and the 4 in "00042.4", which gives 5.
               a[u::BIC] = QStringLiteral("BYLADEM1001");
               a[u::IBAN] = QStringLiteral("DE02120300000000202051");
               a[u::Bank] = QStringLiteral("DKB");
               a[u::Kontoinhaber] = QStringLiteral("Anna Meier");
               a[u::Anmeldedatum] = QStringLiteral("20.12.2026");
               w.zahlungsart = 2;
               w.mandatsart = 1;
               w.mandat_rest = QStringLiteral("3");
               w.letzte_mandat_nr = QStringLiteral("00042.4");
             },
             "Soll die Bankverbindung auf IBAN 'DE02120300000000202051' aktualisiert werden? Hierdurch wird "
             "automatisch ein neues SEPA-Mandat angelegt.",
             [](const auto& w) {
               EXPECT_EQ(w.iban, u"DE02120300000000202051");
               EXPECT_EQ(w.bic, u"BYLADEM1001");
               EXPECT_EQ(w.bank, u"DKB");
               EXPECT_TRUE(w.blz.isEmpty());
               EXPECT_TRUE(w.konto.isEmpty());
               EXPECT_EQ(w.mandat_datum, u"20.12.2026");
               EXPECT_EQ(w.zahlungsart, 1);
               EXPECT_EQ(w.folge, 1);
               EXPECT_EQ(w.mandatsart, 2);
               // Neither the current rest 3 nor the previous mandate's 4.
               EXPECT_EQ(w.mandat_rest, u"5");
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills two blank participants from one registration, first with an IBAN and then without, and
// compares which entries follow from it.
TEST(Uebernahme_neu, FuelltDenNeuenTeilnehmer) {
  Meldungsrekorder r;
  Anmeldungsdaten a = gleicheAnmeldung();
  a[u::Art] = QStringLiteral("1");
  // A salutation that is neither of the two known ones leaves both salutation fields empty instead
  // of being copied.
  a[u::Anrede] = QStringLiteral("Divers");
  Teilnehmerwerte w;
  Anmeldung_als_neuer_Teilnehmer(w, a);
  EXPECT_TRUE(w.anrede.isEmpty());
  EXPECT_TRUE(w.briefanrede.isEmpty());
  EXPECT_EQ(w.name, u"Meier");
  EXPECT_EQ(w.telefon, u"0221 / 12-34");
  EXPECT_TRUE(w.bemerkung1.isEmpty()); // no participant name: no remark
  EXPECT_EQ(w.zahlungsart, 1);
  EXPECT_EQ(w.mandat_rest, u"1");
  // Without an IBAN no mandate may be started: the payment type stays 0 and the mandate rest stays
  // empty.
  a[u::IBAN].clear();
  // The salutation is recognised regardless of case and of what follows it, so "FRAU Dr." gives
  // "Frau".
  a[u::Anrede] = QStringLiteral("FRAU Dr.");
  Teilnehmerwerte ohne;
  Anmeldung_als_neuer_Teilnehmer(ohne, a);
  EXPECT_EQ(ohne.anrede, u"Frau");
  EXPECT_EQ(ohne.briefanrede, u"Sehr geehrte Frau");
  EXPECT_EQ(ohne.zahlungsart, 0);
  EXPECT_TRUE(ohne.iban.isEmpty());
  EXPECT_TRUE(ohne.mandat_rest.isEmpty());
  EXPECT_TRUE(r.meldungen().empty());
}
