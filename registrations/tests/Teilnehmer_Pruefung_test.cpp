/*
 * Checks how a registration is matched against the stored participants. The table test starts from
 * a pair that agrees, lets each case change one or both sides, stores them in their two databases
 * and calls Teilnehmer_Pruefung with the registration's ID. Finding a person and finding them
 * identical are separate results. A last test covers two candidates, the full set of result lines
 * and an unknown registration.
 */
#include "registrations/Teilnehmer_Pruefung.h"

#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace velkaro;
using namespace velkaro::test;

namespace {

using Felder = std::map<QString, Wert>;

// A participant and a registration that match in every compared field.
Felder Person() {
  return {{"tln_name", "Meier"},
          {"tln_vorname", "Anna"},
          {"tln_geburtsdatum", "02.03.1980"},
          {"tln_geburtsdatum_def", 19800302},
          {"tln_anrede", "Frau"},
          {"tln_strasse", "Hauptstr. 5"},
          {"tln_plz", "50667"},
          {"tln_ort", "Köln"},
          {"tln_telefon", "0221/12 34-5"},
          {"tln_mobil", "0171 999"},
          {"tln_email", "anna@example.org"},
          {"Tln_BIC", "COLSDE33XXX"},
          {"TLn_IBAN", "DE49 3705 0198 0000 0000 18"},
          {"tln_kontoinhaber", "Anna Meier"},
          {"tln_bemerkung2", "Meier Lena"},
          {"Tln_geloescht", 0}};
}
// Agrees with Person() only after normalising: "Hauptstrasse 5" stands for "Hauptstr. 5",
// 022112345 for 0221/12 34-5, and the IBAN differs in blanks and case. The participant's remark
// "Meier Lena" corresponds to TeilnehmerNachname and TeilnehmerVorname joined by a blank.
Felder Registrierung() {
  return {{"Nachname", "Meier"},
          {"Vorname", "Anna"},
          {"Geburtstag", "1980-03-02"},
          {"Anrede", "Frau"},
          {"Strasse", "Hauptstrasse 5"},
          {"PLZ", "50667"},
          {"Ort", "Köln"},
          {"Telpriv", "022112345"},
          {"Telmobil", "0171999"},
          {"eMail", "ANNA@example.org"},
          {"BIC", "COLSDE33XXX"},
          {"IBAN", "de49370501980000000018"},
          {"Kontoinhaber", "ANNA MEIER"},
          {"TeilnehmerNachname", "Meier"},
          {"TeilnehmerVorname", "Lena"}};
}

// Column names, question marks and values are gathered in one pass over the map, so the value at
// each position belongs to the column named there. Returns the new row's ID.
int64_t einfuegen(Datenbank& db, const QString& tabelle, const Felder& f) {
  QStringList namen, fragen;
  std::vector<Wert> werte;
  for (const auto& [n, w] : f) {
    namen << u'[' + n + u']';
    fragen << QStringLiteral("?");
    werte.push_back(w);
  }
  return db.einfuegen(
      QStringLiteral("insert into [%1] (%2) values (%3);").arg(tabelle, namen.join(u','), fragen.join(u',')), werte);
}

// The change works on both maps before anything is stored. What a case says in identisch counts
// only if gefunden is true.
struct Fall {
  const char* was;
  std::function<void(Felder& person, Felder& anmeldung)> aendern;
  bool gefunden;
  bool identisch;
};

} // namespace

class Abgleich : public ::testing::TestWithParam<Fall> {
protected:
  Testinstallation inst;
};

TEST_P(Abgleich, Tabelle) {
  Felder p = Person(), a = Registrierung();
  GetParam().aendern(p, a);
  const int64_t tln = einfuegen(Hauptdatenbank(), QStringLiteral("teilnehmer"), p);
  const int64_t id = einfuegen(Anmeldedatenbank(), QStringLiteral("Anmeldungen"), a);
  Pruefergebnis_Zeilen z;
  // Filled beforehand to show that the check clears old result lines, even when it finds nobody.
  z[9] = QStringLiteral("alt");
  // A marker that shows whether the check wrote to the ID at all.
  int64_t gefunden_id = 4711;
  bool identisch = false;
  EXPECT_EQ(Teilnehmer_Pruefung(id, z, gefunden_id, identisch), GetParam().gefunden);
  EXPECT_TRUE(z[9].isEmpty());
  if (GetParam().gefunden) {
    EXPECT_EQ(gefunden_id, tln);
    EXPECT_EQ(identisch, GetParam().identisch);
    EXPECT_EQ(z[1], QString::number(tln));
  } else {
    EXPECT_EQ(gefunden_id, 4711); // a check that finds nobody keeps the previous id
    EXPECT_TRUE(z[1].isEmpty());
  }
}

// The cases fix where the comparison is lenient. Letter case is ignored for the mail but not for
// the BIC; a last name in other case is still found, but not as identical. "Hauptstr." equals
// "Hauptstrasse", while "Hauptstraße" does not. A street missing from the registration is skipped,
// whereas a missing IBAN or mobile number counts as a difference, unless the participant's mobile
// number is just blanks. +49221 is not turned into 0221. Another birth date, or none, means nobody
// is found.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Abgleich,
    ::testing::Values(
        Fall{"identisch", [](Felder&, Felder&) {}, true, true},
        Fall{"Name in anderer Schreibung gefunden, aber verschieden", [](Felder& p, Felder&) { p["tln_name"] = "MEIER"; }, true, false},
        Fall{"Anrede", [](Felder&, Felder& a) { a["Anrede"] = "Herr"; }, true, false},
        Fall{"Strasse mit sz", [](Felder& p, Felder&) { p["tln_strasse"] = "Hauptstraße 5"; }, true, false},
        Fall{"Strasse lang gegen kurz", [](Felder& p, Felder& a) { p["tln_strasse"] = "Hauptstrasse 5"; a["Strasse"] = "Hauptstr. 5"; }, true, true},
        Fall{"ohne Strasse der Anmeldung", [](Felder&, Felder& a) { a["Strasse"] = nullptr; }, true, true},
        Fall{"PLZ", [](Felder&, Felder& a) { a["PLZ"] = "50668"; }, true, false},
        Fall{"Telefon mit Laendervorwahl", [](Felder&, Felder& a) { a["Telpriv"] = "+4922112345"; }, true, false},
        Fall{"Mobil nur Leerzeichen gegen keins", [](Felder& p, Felder& a) { p["tln_mobil"] = "  "; a["Telmobil"] = nullptr; }, true, true},
        Fall{"Mobil nur beim Teilnehmer", [](Felder&, Felder& a) { a["Telmobil"] = nullptr; }, true, false},
        Fall{"Mail nur in Gross/Klein", [](Felder&, Felder& a) { a["eMail"] = "Anna@Example.ORG"; }, true, true},
        Fall{"BIC in Kleinbuchstaben", [](Felder&, Felder& a) { a["BIC"] = "colsde33xxx"; }, true, false},
        Fall{"IBAN fehlt in der Anmeldung", [](Felder&, Felder& a) { a["IBAN"] = nullptr; }, true, false},
        Fall{"Kontoinhaber", [](Felder&, Felder& a) { a["Kontoinhaber"] = "Bernd Meier"; }, true, false},
        Fall{"Bemerkung zum Teilnehmer", [](Felder&, Felder& a) { a["TeilnehmerVorname"] = "Lea"; }, true, false},
        Fall{"ohne Teilnehmervorname kein Vergleich", [](Felder&, Felder& a) { a["TeilnehmerVorname"] = nullptr; }, true, true},
        Fall{"Namensvetter mit anderem Geburtstag", [](Felder&, Felder& a) { a["Geburtstag"] = "1981-03-02"; }, false, false},
        Fall{"geloeschter Teilnehmer", [](Felder& p, Felder&) { p["Tln_geloescht"] = 1; }, false, false},
        Fall{"Anmeldung ohne Geburtstag", [](Felder&, Felder& a) { a["Geburtstag"] = nullptr; }, false, false},
        Fall{"Apostroph im Namen", [](Felder& p, Felder& a) { p["tln_name"] = "O'Neil"; a["Nachname"] = "O'Neil"; }, true, true}),
    [](const auto& info) {
      std::string n;
      // Test names may hold only letters, digits and underscores, so "Mail nur in Gross/Klein"
      // becomes Mail_nur_in_Gross_Klein. The cast matters because isalnum is undefined for
      // negative char values.
      for (char c : std::string(info.param.was)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

TEST(Abgleich, ZweiNamensvetternUndErgebniszeilen) {
  // A plain TEST does not use the fixture class, so it needs an installation of its own.
  Testinstallation inst;
  Felder p = Person();
  p["tln_vorname"] = "anna"; // found without regard to case
  const int64_t erster = einfuegen(Hauptdatenbank(), QStringLiteral("teilnehmer"), p);
  einfuegen(Hauptdatenbank(), QStringLiteral("teilnehmer"), Person());
  const int64_t id = einfuegen(Anmeldedatenbank(), QStringLiteral("Anmeldungen"), Registrierung());
  Pruefergebnis_Zeilen z;
  int64_t tln = 0;
  bool identisch = true;
  ASSERT_TRUE(Teilnehmer_Pruefung(id, z, tln, identisch));
  // The participant stored first is taken, although the second one matches in full. Its "anna"
  // against "Anna" is why the result is not identical.
  EXPECT_EQ(tln, erster);
  EXPECT_FALSE(identisch);
  EXPECT_EQ(z, (Pruefergebnis_Zeilen{"", QString::number(erster), "anna", "Meier", "Hauptstr. 5", "Köln", "02.03.1980",
                                     Weitere_Personen, "", "", ""}));
  Pruefergebnis_Zeilen leer;
  // A registration ID that does not exist gives false, just like a person who is not found.
  EXPECT_FALSE(Teilnehmer_Pruefung(99999, leer, tln, identisch));
}
