/*
 * Checks which courses the list query returns for a pair of filter arrays, how a row is worded,
 * and that filter values are bound instead of written into the SQL. Before each test the fixture
 * inserts classes, groups, lecturers and courses, and the tests then call Kursliste_lesen, or
 * Kursbedingung for the bare clause. Dates are numbers such as 20240115, with 0 for no date or no
 * limit. The expected lists rest on the fixture's dates and links, so changing one course there
 * can change many table rows.
 */
#include "courses/Kursabfrage.h"

#include "courses/tests/Kurswahl_hilfe.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Two classes with a group each; lecturers with and without parts of the name;
// courses that run into and across 2024, without group, with a missing group.
class Kursabfrage : public ::testing::Test {
protected:
  void SetUp() override {
    // Parents go in before their children, because the id an insert returns is stored in the rows
    // that follow.
    sprachen = kursart(QStringLiteral("Sprachen"), 1, 0);
    gesundheit = kursart(QStringLiteral("Gesundheit"), 1, 0);
    englisch = kursart(QStringLiteral("Englisch"), 0, sprachen);
    yoga = kursart(QStringLiteral("Yoga"), 0, gesundheit);
    brandt = dozent(QStringLiteral("Brandt"), QStringLiteral("Helga"));
    ohne_name = dozent(Wert(), QStringLiteral("Kemal"));
    solo = dozent(QStringLiteral("Solo"), Wert());
    kurs("A-1", "A", Wert(englisch), Wert(brandt), 20240115, 20240315);
    kurs("B-1", "B", Wert(yoga), Wert(ohne_name), 20231215, 20240115, 1);
    kurs("C-1", "C", Wert(englisch), Wert(solo), 20231201, 20250131);
    kurs("D-1", "D", Wert(), Wert(brandt), 20240201, 20240301); // no group id: never listed
    kurs("E-1", "E", -1, Wert(brandt), 20240201, 20240301);     // group -1: never listed
    kurs({{"kur_bezeichnung", "F"},
          {"kur_kursart_id", 999},
          {"kur_dozent_id", Wert()},
          {"kur_beginndatum_def", 20240301},
          {"kur_endedatum", "01.06.2024"},
          {"kur_endedatum_def", 20240601}});
    kurs("G-1", "G", Wert(yoga), 77, 0, 20240701); // lecturer row missing, no start date
  }
  // Keeps the order in which the query returns the courses, so "A B F G" checks order as well as
  // content.
  QString namen(const Filter_Struktur& s, const Filter_Termin& t) {
    QStringList n;
    for (const Kurszeile& z : Kursliste_lesen(s, t)) n << z.bezeichnung;
    return n.join(u' ');
  }

  Testinstallation inst;
  int64_t sprachen = 0, gesundheit = 0, englisch = 0, yoga = 0, brandt = 0, ohne_name = 0, solo = 0;
};

TEST_F(Kursabfrage, jedeFilterkombinationListetGenauDieKurseDieAlleGrenzenEinhalten) {
  struct Fall {
    const char* name;
    std::array<int64_t, 3> struktur; // class, group, lecturer
    std::array<int64_t, 6> termin;   // year, venue, start from, start to, end from, end to
    const char* erwartet;
  };
  const int64_t S = sprachen, Ge = gesundheit, E = englisch, B = brandt, So = solo;
  // With the year 2024, C is left out although it covers the whole year: it starts on 20231201 and
  // ends on 20250131, so neither date lies in it. G counts through its end alone. Its missing
  // start is stored as 0, which passes the upper limit 20240115 but fails the lower limit
  // 20240301.
  const Fall faelle[] = {
      {"kein Filter", {0, 0, 0}, {0, 0, 0, 0, 0, 0}, "A B C F G"},
      {"Jahr 2024: beginnt oder endet darin", {0, 0, 0}, {2024, 0, 0, 0, 0, 0}, "A B F G"},
      {"Jahr zweistellig", {0, 0, 0}, {24, 0, 0, 0, 0, 0}, ""},
      {"Jahr schlägt die Datumsgrenzen", {0, 0, 0}, {2024, 0, 20990101, 0, 0, 0}, "A B F G"},
      {"nur Beginn ab", {0, 0, 0}, {0, 0, 20240301, 0, 0, 0}, "F"},
      {"nur Beginn bis", {0, 0, 0}, {0, 0, 0, 20240115, 0, 0}, "A B C G"},
      {"Beginn von bis", {0, 0, 0}, {0, 0, 20240101, 20240131, 0, 0}, "A"},
      {"nur Ende ab", {0, 0, 0}, {0, 0, 0, 0, 20240601, 0}, "C F G"},
      {"nur Ende bis", {0, 0, 0}, {0, 0, 0, 0, 0, 20240131}, "B"},
      {"Ende von bis", {0, 0, 0}, {0, 0, 0, 0, 20240301, 20240630}, "A F"},
      {"Beginn ab und Ende bis", {0, 0, 0}, {0, 0, 20231201, 0, 0, 20240315}, "A B"},
      {"Beginn bis und Ende ab", {0, 0, 0}, {0, 0, 0, 20240115, 20240301, 0}, "A C G"},
      {"alle vier Grenzen", {0, 0, 0}, {0, 0, 20231201, 20240131, 20240101, 20240331}, "A B"},
      {"Klasse: fehlende Gruppe zählt zu jeder", {S, 0, 0}, {0, 0, 0, 0, 0, 0}, "A C F"},
      {"andere Klasse", {Ge, 0, 0}, {0, 0, 0, 0, 0, 0}, "B F G"},
      {"Gruppe", {S, E, 0}, {0, 0, 0, 0, 0, 0}, "A C"},
      {"Gruppe ohne Klasse filtert nicht", {0, E, 0}, {0, 0, 0, 0, 0, 0}, "A B C F G"},
      {"Dozent allein", {0, 0, B}, {0, 0, 0, 0, 0, 0}, "A"},
      {"Gruppe und Dozent", {S, E, So}, {0, 0, 0, 0, 0, 0}, "C"},
      {"extern", {0, 0, 0}, {0, 1, 0, 0, 0, 0}, "B"},
      {"intern", {0, 0, 0}, {0, 2, 0, 0, 0, 0}, "A C F G"},
      {"Klasse, Jahr und intern", {Ge, 0, 0}, {2024, 2, 0, 0, 0, 0}, "F G"},
  };
  for (const Fall& f : faelle) {
    Filter_Struktur s{};
    Filter_Termin t{};
    // The filter arrays have more slots than the table has columns: class, group and lecturer go
    // to 0, 1 and 4, the rest to 1 through 6.
    s[0] = f.struktur[0];
    s[1] = f.struktur[1];
    s[4] = f.struktur[2];
    for (int i = 0; i < 6; ++i) t[1 + i] = f.termin[i];
    EXPECT_EQ(namen(s, t), QString::fromUtf8(f.erwartet)) << f.name;
  }
}

TEST_F(Kursabfrage, zeilenZeigenNummerBeginnUndDozentWieGespeichertMitIhrenErsatztexten) {
  const int64_t mit_nummer = kurs("X-9", "H", 999, Wert(), 20240101, 20240102);
  QStringList zeilen;
  for (const Kurszeile& z : Kursliste_lesen({}, {}))
    zeilen << QStringList{z.nummer, z.beginn, z.bezeichnung, z.dozent}.join(u'|');
  // A lecturer without a surname keeps the comma, one without a first name has none. F has only
  // the numeric start date, not the text one, and so shows "o.A.".
  EXPECT_EQ(zeilen, QStringList({"A-1|15.01.2024|A|Brandt, Helga", "B-1|15.12.2023|B|, Kemal", "C-1|01.12.2023|C|Solo",
                                 "unb.|o.A.|F|", "G-1|o.A.|G|", "X-9|01.01.2024|H|"}));
  EXPECT_GT(mit_nummer, 0);
}

TEST_F(Kursabfrage, dieBedingungBindetJedenWertStattIhnInsSqlZuSchreiben) {
  Filter_Struktur s{};
  Filter_Termin t{};
  s[0] = sprachen;
  s[4] = 4711;
  t[3] = 20240301;
  t[6] = 20241231;
  const Bedingung b = Kursbedingung(s, t);
  EXPECT_FALSE(b.klausel.contains(QStringLiteral("4711")));
  EXPECT_FALSE(b.klausel.contains(QStringLiteral("20240301")));
  // Class, lecturer, earliest start and latest end are set, which makes four placeholders and four
  // values.
  EXPECT_EQ(b.klausel.count(u'?'), 4);
  ASSERT_EQ(b.werte.size(), 4u);
}

} // namespace
