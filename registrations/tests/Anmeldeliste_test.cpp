/*
 * Puts registrations straight into the database and checks what the list code makes of them. An
 * Anmeldefilter goes through Anmeldeabfrage_bauen() into a query, Anmeldungen_lesen() turns that
 * into display rows, and namen() reduces them to surnames, so one comparison covers both selection
 * and order. The remaining tests cover the course numbers on offer, the change of a status and the
 * refresh of course starts. They share the five rows from SetUp(), whose values are chosen so that
 * each filter separates them.
 */
#include "registrations/Anmeldeliste.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Filled by position, so a new member belongs at the end or every call shifts. The defaults let a
// test give only what matters to it, and a nullptr value is stored as NULL.
struct Reg {
  QString name;
  QString zeitpunkt;
  QString kurs = QStringLiteral("K1");
  Wert beginn = QStringLiteral("2027-01-10");
  Wert geburtstag = nullptr;
  int status = 0;
  Wert in_kurs = nullptr;
  QString vorname = QStringLiteral("Eva");
  QString plz = QStringLiteral("53111");
  QString iban = QStringLiteral("DE89 3704");
};

// Returns the new [ID], which Status_aendern() takes. The outside id is 1 in each row and cannot
// tell rows apart. The values are bound in the order of the columns, not of the members of Reg:
// the surname comes after the course start.
int64_t anlegen(const Reg& r) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], "
                     "[Kursbeginn], [Nachname], [Vorname], [Geburtstag], [Status], "
                     "[Uebernahme_in_Kurs], [PLZ], [IBAN]) values (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
      {r.zeitpunkt, r.kurs, r.beginn, r.name, r.vorname, r.geburtstag, r.status, r.in_kurs, r.plz, r.iban});
}

// Column 3 of a display row is the surname.
QStringList namen(const Anmeldefilter& f, const QString& sortierung = {}) {
  QStringList n;
  for (const auto& z : Anmeldungen_lesen(Anmeldeabfrage_bauen(f, sortierung))) n << z.spalten[3];
  return n;
}

// Status -1 switches the status filter off, but rows with status -2 stay out of the list all the
// same.
Anmeldefilter alle() {
  Anmeldefilter f;
  f.status = -1;
  return f;
}

} // namespace

class Anmeldeliste : public ::testing::Test {
protected:
  Testinstallation inst;
  void SetUp() override {
    anlegen({QStringLiteral("Ahrens"), QStringLiteral("2025-03-01 09:00:00"), QStringLiteral("K1"),
             QStringLiteral("2025-04-01"), QStringLiteral("1980-03-02"), 0, 1});
    // Same day as O'Neil below but later, 12:30 against 08:00. O'Neil has to be listed first
    // although he is inserted second.
    anlegen({QStringLiteral("Böhm"), QStringLiteral("2026-05-07 12:30:00"), QStringLiteral("K2"),
             QStringLiteral("2026-06-01"), QStringLiteral("1975-01-01"), 1, 0, QStringLiteral("Jörg"),
             QStringLiteral("50667")});
    anlegen({QStringLiteral("O'Neil"), QStringLiteral("2026-05-07 08:00:00"), QStringLiteral("K'3"),
             QStringLiteral("2026-06-01"), nullptr, 3});
    // Status 5 has no display text, and the time of midnight is shown as a date alone. Both are
    // checked in the test of the row form.
    anlegen({QStringLiteral("Zander"), QStringLiteral("2026-11-30 00:00:00"), QStringLiteral("K1"),
             QStringLiteral("2027-01-10"), QStringLiteral("1990-12-24"), 5});
    // Must not appear in any filter result, because its status is -2.
    anlegen({QStringLiteral("Weg"), QStringLiteral("2026-11-30 00:00:00"), QStringLiteral("K1"),
             QStringLiteral("2027-01-10"), nullptr, -2});
  }
};

// Each case changes one thing in the open filter. The case for the year 2026 also expects Zander,
// who registered in 2026 for a course starting in 2027, so the year is that of the registration.
TEST_F(Anmeldeliste, FilterTabelleGibtDieZeilen) {
  struct Fall {
    const char* was;
    Anmeldefilter filter;
    QStringList erwartet;
  };
  // Takes a function that alters a fresh copy of alle(), so the cases cannot influence one
  // another.
  auto mit = [](auto aendern) {
    Anmeldefilter f = alle();
    aendern(f);
    return f;
  };
  const std::vector<Fall> faelle = {
      {"alle ausser -2, aelteste zuerst", alle(), {"Ahrens", "O'Neil", "Böhm", "Zander"}},
      {"offen", mit([](auto& f) { f.status = 0; }), {"Ahrens"}},
      {"abgewiesen", mit([](auto& f) { f.status = 3; }), {"O'Neil"}},
      {"Jahr 2026", mit([](auto& f) { f.jahr = 2026; }), {"O'Neil", "Böhm", "Zander"}},
      {"Kurs K1", mit([](auto& f) { f.kursnummer = "K1"; }), {"Ahrens", "Zander"}},
      {"Kurs mit Apostroph", mit([](auto& f) { f.kursnummer = "K'3"; }), {"O'Neil"}},
      {"Zeitraum ein Tag", mit([](auto& f) { f.von = f.bis = "01.06.2026"; }), {"O'Neil", "Böhm"}},
      {"Zeitraum",
       mit([](auto& f) {
         // The short form has to be read as 2026. Read as 1926, the period would also take in
         // Ahrens with the start 2025-04-01.
         f.von = "1.1.26";
         f.bis = "31.12.2027";
       }),
       {"O'Neil", "Böhm", "Zander"}},
      {"Nachname enthaelt, Gross/Klein egal",
       mit([](auto& f) {
         f.selektierfeld = 2;
         f.inhalt = "HM";
       }),
       {"Böhm"}},
      {"Nachname mit Umlaut in anderer Schreibung",
       mit([](auto& f) {
         f.selektierfeld = 2;
         // SQLite's own case folding covers ASCII letters only, so matching Ö with ö needs a
         // comparison that knows Unicode.
         f.inhalt = "BÖ";
       }),
       {"Böhm"}},
      {"Nachname mit Apostroph",
       mit([](auto& f) {
         f.selektierfeld = 2;
         f.inhalt = "o'n";
       }),
       {"O'Neil"}},
      {"Prozent ist kein Platzhalter",
       mit([](auto& f) {
         f.selektierfeld = 2;
         // As a wildcard this would list all four rows. Taken literally it matches none, since no
         // surname contains a percent sign.
         f.inhalt = "%";
       }),
       {}},
      {"Vorname",
       mit([](auto& f) {
         f.selektierfeld = 3;
         f.inhalt = "jö";
       }),
       {"Böhm"}},
      {"PLZ",
       mit([](auto& f) {
         f.selektierfeld = 5;
         f.inhalt = "506";
       }),
       {"Böhm"}},
      {"IBAN",
       mit([](auto& f) {
         f.selektierfeld = 11;
         // All rows have the default IBAN "DE89 3704", so a search text containing its blank finds
         // all four.
         f.inhalt = "9 37";
       }),
       {"Ahrens", "O'Neil", "Böhm", "Zander"}},
      {"Anmeldetag",
       mit([](auto& f) {
         f.selektierfeld = 1;
         // Matches the whole day: the rows of 08:00 and 12:30 are both expected.
         f.inhalt = "7.5.2026";
       }),
       {"O'Neil", "Böhm"}},
      {"Geburtstag",
       mit([](auto& f) {
         f.selektierfeld = 7;
         f.inhalt = "24.12.1990";
       }),
       {"Zander"}},
      {"Geburtstag kein Datum: leer",
       mit([](auto& f) {
         f.selektierfeld = 7;
         // An impossible date in the search field gives an empty list, whereas an unreadable
         // period, in the last case, is dropped as a condition.
         f.inhalt = "31.02.1990";
       }),
       {}},
      {"in Kurs J",
       mit([](auto& f) {
         f.selektierfeld = 12;
         f.inhalt = "J";
       }),
       {"Ahrens"}},
      {"in Kurs N mit leerem Feld",
       mit([](auto& f) {
         f.selektierfeld = 12;
         // N covers a stored 0, as with Böhm, and also NULL, as with O'Neil and Zander.
         f.inhalt = "N";
       }),
       {"O'Neil", "Böhm", "Zander"}},
      {"Zeitraum kein Datum: ohne Bedingung",
       mit([](auto& f) {
         f.von = "x";
         f.bis = "y";
       }),
       {"Ahrens", "O'Neil", "Böhm", "Zander"}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(namen(f.filter), f.erwartet) << f.was;
}

// The filter is altered step by step, so the order of the steps matters. An incomplete or reversed
// period fills abbruch, while a bad date in the search field only fills hinweis.
TEST_F(Anmeldeliste, ZeitraumfehlerHaltenDieListeAn) {
  Anmeldefilter f = alle();
  f.von = "01.01.2026";
  EXPECT_EQ(Anmeldeabfrage_bauen(f, {}).abbruch,
            QStringLiteral("Bitte refassen Sie den Kursbeginnzeitraum vollständig"));
  f.bis = "31.12.2025";
  EXPECT_EQ(Anmeldeabfrage_bauen(f, {}).abbruch,
            QStringLiteral("Bitte erfassen Sie den Kursbeginnzeitraum chronologisch"));
  f.selektierfeld = 1;
  // Start and end on the same day count as chronological, so the check of the search field is
  // reached.
  f.bis = f.von;
  f.inhalt = "kein";
  const Anmeldeabfrage a = Anmeldeabfrage_bauen(f, {});
  EXPECT_TRUE(a.abbruch.isEmpty());
  EXPECT_EQ(a.hinweis, QStringLiteral("Sie haben kein gültiges Datum erfasst."));
}

TEST_F(Anmeldeliste, SortierungNachGeburtstagUndZeilenform) {
  // O'Neil has no birthday and comes first, since NULL sorts before any date; the others follow
  // from 1975 to 1990.
  EXPECT_EQ(namen(alle(), QStringLiteral("Geburtstag")), (QStringList{"O'Neil", "Böhm", "Ahrens", "Zander"}));
  // A sort field that is none of the two is not put into the query.
  EXPECT_EQ(namen(alle(), QStringLiteral("Nachname]; drop table [Anmeldungen")).size(), 4);
  const auto zeilen = Anmeldungen_lesen(Anmeldeabfrage_bauen(alle(), {}));
  ASSERT_EQ(zeilen.size(), 4u);
  const auto& a = zeilen[0].spalten;
  EXPECT_EQ(a[0], QStringLiteral("01.03.2025 09:00:00"));
  EXPECT_EQ(a[1], QStringLiteral("offen"));
  EXPECT_EQ(a[11], QStringLiteral("02.03.1980"));
  EXPECT_EQ(a[16], QStringLiteral("DE893704"));
  EXPECT_EQ(a[20], QStringLiteral("Ja"));
  EXPECT_EQ(a[23], QStringLiteral("01.04.2025"));
  // Index 2 is Böhm, after Ahrens and O'Neil in order of registration time.
  EXPECT_EQ(zeilen[2].spalten[1], QStringLiteral("übernommen"));
  EXPECT_EQ(zeilen[2].spalten[20], QStringLiteral("Nein"));
  const auto& z = zeilen[3].spalten;
  EXPECT_EQ(z[0], QStringLiteral("30.11.2026")); // midnight: no time
  EXPECT_EQ(z[1], QString());                    // code 5
  EXPECT_EQ(z[20], QStringLiteral("Nein"));      // empty
}

TEST_F(Anmeldeliste, KursnummernNachZeitraumOderJahr) {
  // Without a period and with year 0 nothing is narrowed down. K1 belongs to several rows but is
  // offered once.
  EXPECT_EQ(Anmeldekursnummern({}, {}, 0), (std::vector<QString>{"K'3", "K1", "K2"}));
  EXPECT_EQ(Anmeldekursnummern({}, {}, 2025), (std::vector<QString>{"K1"}));
  // A given period takes the place of the year: both numbers belong to registrations of 2026, so
  // applying 2025 as well would leave nothing.
  EXPECT_EQ(Anmeldekursnummern(QStringLiteral("01.06.2026"), QStringLiteral("01.06.2026"), 2025),
            (std::vector<QString>{"K'3", "K2"}));
}

TEST_F(Anmeldeliste, StatusaenderungHinUndZurueck) {
  const int64_t id = anlegen({QStringLiteral("Neu"), QStringLiteral("2026-12-01 10:00:00")});
  ASSERT_TRUE(Status_aendern(id, Status_abgewiesen, QStringLiteral("doppelt angemeldet"), true));
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(id))});
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl("Status"), 3);
  EXPECT_EQ(q.text("Bearbeitungsbemerkung"), QStringLiteral("doppelt angemeldet"));
  EXPECT_EQ(q.zahl("Uebernahme_in_Kurs"), 1);
  EXPECT_TRUE(q.istNull("Status_am"));
  EXPECT_TRUE(q.istNull("Teilnehmer_ID"));
  // The null QString has to be stored as an empty text and not as NULL, which the two checks of
  // the remark below tell apart.
  ASSERT_TRUE(Status_aendern(id, Status_offen, QString(), false));
  Abfrage r(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(id))});
  ASSERT_TRUE(r.naechste());
  EXPECT_EQ(r.zahl("Status"), 0);
  EXPECT_EQ(r.text("Bearbeitungsbemerkung"), QString());
  EXPECT_FALSE(r.istNull("Bearbeitungsbemerkung"));
  EXPECT_EQ(r.zahl("Uebernahme_in_Kurs"), 0);
  // An id without a row is reported as false.
  EXPECT_FALSE(Status_aendern(999999, 1, {}, false));
}

// Four rows change. Ahrens and Zander take the new start of K1, Leer gets the current day because
// K9 does not exist, and Blank finds K2 through the trimmed number. Böhm already has the right
// start, O'Neil's course has no valid one, and Weg has no number, so these three keep theirs and
// are not counted.
TEST_F(Anmeldeliste, KursbeginnAuffrischungZaehltNurEchteAenderungen) {
  Kurs_mit_Beginn(QStringLiteral("K1"), QStringLiteral("15.02.2027"));
  Kurs_mit_Beginn(QStringLiteral("K2"), QStringLiteral("01.06.2026")); // unchanged
  Kurs_mit_Beginn(QStringLiteral("K'3"), QStringLiteral("kein"));
  const int64_t leer = anlegen(
      {QStringLiteral("Leer"), QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("K9"), nullptr});
  const int64_t blanks = anlegen({QStringLiteral("Blank"), QStringLiteral("2026-12-01 10:00:00"),
                                  QStringLiteral(" K2 "), QStringLiteral("2026-01-01")});
  Anmeldedatenbank().ausfuehren(QStringLiteral("update [Anmeldungen] set [Kursnummer] = null, "
                                               "[Kursbeginn] = '2020-01-01' where [Nachname] = 'Weg';"));
  // K1 three rows (Ahrens, Zander, Weg without number), the empty start, the blanks.
  EXPECT_EQ(Kursbeginn_auffrischen(), 4);
  // The marker "<keine>" separates a missing row from an empty start. The lookup goes by surname,
  // so the names in this test have to be unique.
  auto beginn = [](const QString& name) {
    Abfrage q(Anmeldedatenbank(), QStringLiteral("select [Kursbeginn] from [Anmeldungen] where [Nachname] = ?;"),
              {name});
    return q.naechste() ? q.text("Kursbeginn") : QStringLiteral("<keine>");
  };
  EXPECT_EQ(beginn(QStringLiteral("Ahrens")), QStringLiteral("2027-02-15"));
  EXPECT_EQ(beginn(QStringLiteral("Zander")), QStringLiteral("2027-02-15"));
  EXPECT_EQ(beginn(QStringLiteral("Weg")), QStringLiteral("2020-01-01"));
  EXPECT_EQ(beginn(QStringLiteral("O'Neil")), QStringLiteral("2026-06-01")); // no valid start: kept
  EXPECT_EQ(beginn(QStringLiteral("Leer")), QStringLiteral("2026-12-26"));
  EXPECT_EQ(beginn(QStringLiteral("Blank")), QStringLiteral("2026-06-01"));
  (void)leer;
  (void)blanks;
  // A second run finds each start as the first one left it, so it must count nothing.
  EXPECT_EQ(Kursbeginn_auffrischen(), 0);
}
