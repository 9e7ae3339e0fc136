// The figures of a course gathered from a real installation, and what the derivation
// makes of them: origins, age classes, correction sums, shares and rounding.
#include "statistics/Statistik.h"

#include "Statistikdaten.h"
#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// What one reading of a course fills in. `sitzungen` starts at -1, so a session count of 0 can be
// told from one that was not written.
struct Gelesen {
  Statistikwerte w;
  Kurstexte t;
  int klasse = 0, sitzungen = -1;
  QDate start;
};

// Kursdaten_lesen on the stored row of the course, on top of what `g` already holds.
void lesen(int64_t kur_id, int textmodus, Gelesen& g) {
  Datenbank& db = Hauptdatenbank();
  Abfrage q(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
  // ASSERT leaves this helper alone, not the test that called it; it also needs a function
  // returning void, which is why the result comes back through `g`.
  ASSERT_TRUE(q.naechste());
  Kursdaten_lesen(db, q, textmodus, g.t, g.w, g.klasse, g.start, g.sitzungen);
}

// Gives each test its own installation with a group, the lecturer Lehmann, one course with the
// default figures and the eight sample enrolments. Tests that need a different course add it
// beside this one and read it by its own id.
class Kursfiguren : public ::testing::Test {
protected:
  void SetUp() override {
    gruppe = Kursgruppe_anlegen();
    Kursangaben a;
    a.gruppe = gruppe;
    a.dozent = Dozent_anlegen(QStringLiteral("Lehmann"));
    kurs = Kurs_anlegen(a);
    Musterteilnahmen_anlegen(kurs);
  }
  // The reading has to come first: it sets g.start, from which the counting works out the ages.
  void zaehlen(Gelesen& g) {
    lesen(kurs, 1, g);
    Teilnahmen_zaehlen(Hauptdatenbank(), kurs, g.w, g.start);
  }

  // Constructed with the fixture object, thus before SetUp runs and writes into the installation's
  // database.
  Testinstallation installation;
  Meldungsrekorder meldungen;
  int64_t gruppe = 0, kurs = 0;
};

// Three indices into a figure table and the value expected there. Level 0 holds what reading and
// counting gather, levels 1 to 3 what Statistikwerte_berechnen derives from it.
struct Slot {
  int e, z, s;
  int64_t wert;
};

// Compares the listed slots alone; a slot that must stay 0 has to be listed with 0, or a stray
// count in it goes unnoticed.
void pruefe_Zahlen(const Statistikwerte& w, std::initializer_list<Slot> erwartet) {
  for (const Slot& s : erwartet)
    EXPECT_EQ(w.zahlen(s.e, s.z, s.s), s.wert) << "Statistikzahlen(" << s.e << "," << s.z << "," << s.s << ")";
}
void pruefe_Anteile(const Statistikwerte& w, std::initializer_list<Slot> erwartet) {
  for (const Slot& s : erwartet)
    EXPECT_EQ(w.anteile(s.e, s.z, s.s), s.wert) << "Statistikanteile(" << s.e << "," << s.z << "," << s.s << ")";
}
void pruefe_Betraege(const Statistikwerte& w, std::initializer_list<Slot> erwartet) {
  for (const Slot& s : erwartet)
    EXPECT_EQ(w.betraege(s.e, s.z, s.s), s.wert) << "Statistikbetraege(" << s.e << "," << s.z << "," << s.s << ")";
}

} // namespace

// The cases lie on both sides of the limits: 0 to 10 is class 1, 11 to 20 class 2, and so on in
// steps of ten up to 60; from 61 on it is class 7. A negative age gives 0, which the counting
// treats as unknown.
TEST(Statistikregeln, Altersklassen) {
  const std::pair<int, int> faelle[] = {{-1, 0}, {0, 1},  {10, 1}, {11, 2}, {20, 2}, {21, 3}, {30, 3},
                                        {31, 4}, {41, 5}, {50, 5}, {51, 6}, {60, 6}, {61, 7}, {99, 7}};
  for (auto [alter, klasse] : faelle) EXPECT_EQ(Altersklasse(alter), klasse) << alter;
}

// Halves go up towards plus infinity, not away from zero: 5/2 = 2.5 gives 3, but -5/2 = -2.5 gives
// -2. The same holds with a negative divisor, so 5/-2 is -2 too. Plain integer division, which
// cuts towards zero, would miss -2/3, expected as -1.
TEST(Statistikregeln, RundungHalbeNachOben) {
  struct {
    int64_t z, n, r;
  } const faelle[] = {{5, 2, 3},      {-5, 2, -2},   {7, 2, 4},      {-7, 2, -3}, {1, 3, 0},
                      {2, 3, 1},      {-1, 3, 0},    {-2, 3, -1},    {23, 3, 8},  {46500, 8, 5813},
                      {-370, 8, -46}, {375, 1, 375}, {3000, 8, 375}, {5, -2, -2}, {0, 7, 0}};
  for (const auto& f : faelle) EXPECT_EQ(gerundet(f.z, f.n), f.r) << f.z << "/" << f.n;
}

// Shares are whole tenths of a percent and amounts whole cents, both shown with a decimal comma:
// 333 becomes 33,3 and 250 becomes 2,50. Values below one keep their leading zero.
TEST(Statistikregeln, Anzeigeformen) {
  EXPECT_EQ(Anteil_Text(333), QStringLiteral("33,3"));
  EXPECT_EQ(Anteil_Text(100), QStringLiteral("10,0"));
  EXPECT_EQ(Anteil_Text(0), QStringLiteral("0,0"));
  EXPECT_EQ(Anteil_Text(1000), QStringLiteral("100,0"));
  EXPECT_EQ(Anteil_Text(5), QStringLiteral("0,5"));
  EXPECT_EQ(Betrag_Text(250), QStringLiteral("2,50"));
  EXPECT_EQ(Betrag_Text(-120), QStringLiteral("-1,20"));
  EXPECT_EQ(Betrag_Text(0), QStringLiteral("0,00"));
  EXPECT_EQ(Anzahl_Text(-3), QStringLiteral("-3"));
}

TEST_F(Kursfiguren, KursdatenMitTextenUndDozent) {
  Gelesen g;
  lesen(kurs, 1, g);
  const QString erwartet[] = {QString::number(kurs),
                              "Sprachen",
                              "Englisch",
                              "Englisch für Anfänger",
                              "E-101",
                              "01.01.2027",
                              "31.03.2027",
                              "18:00",
                              "19:30",
                              "Volkshochschule",
                              "Raum 12",
                              "10",
                              "20",
                              "",
                              "Lehmann, Jan",
                              "50667 Köln",
                              "Dienstag"};
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(g.t[i], erwartet[i]) << "Kurstexte(" << i << ")";
  // 18:00 to 19:30 is 90 minutes, which falls into class 3.
  EXPECT_EQ(g.klasse, 3);
  EXPECT_EQ(g.sitzungen, 10);
  EXPECT_EQ(g.start, QDate(2027, 1, 1));
  // Slots 4 to 9 take the head counts in the order of Kursangaben::koepfe: internal and external
  // at the beginning, in the middle and at the end.
  pruefe_Zahlen(g.w, {{0, 0, 4, 4}, {0, 0, 5, 2}, {0, 0, 6, 4}, {0, 0, 7, 1}, {0, 0, 8, 3}, {0, 0, 9, 1}});
  // Row 0 comes from the lecturer: expenses, then the honoraria for 45, 60 and 90 minutes. Row 1
  // comes from the course: its six cost items in slots 1 to 6, the internal fee in 7 and the
  // external fee in 8.
  pruefe_Betraege(g.w, {{0, 0, 0, 1500},
                        {0, 0, 1, 2500},
                        {0, 0, 2, 3000},
                        {0, 0, 3, 4000},
                        {0, 1, 1, 40000},
                        {0, 1, 2, 2000},
                        {0, 1, 3, 3000},
                        {0, 1, 4, 0},
                        {0, 1, 5, 1000},
                        {0, 1, 6, 500},
                        {0, 1, 7, 10000},
                        {0, 1, 8, 15000}});
}

TEST_F(Kursfiguren, GruppenmodusLiestNurDieZahlen) {
  Gelesen g;
  // The marker 77 shows that mode 2 leaves the lecturer's slots untouched; a check for 0 could not
  // tell that from writing zeros.
  for (int i = 0; i <= 3; ++i) g.w.betraege(0, 0, i) = 77;
  lesen(kurs, 2, g);
  EXPECT_EQ(g.t[0], QString::number(kurs));
  for (int i = 1; i <= 16; ++i) EXPECT_TRUE(g.t[i].isEmpty()) << i;
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(g.w.betraege(0, 0, i), 77) << i;
  EXPECT_EQ(g.w.betraege(0, 1, 7), 10000);
  EXPECT_EQ(g.sitzungen, 10);
}

TEST_F(Kursfiguren, DozentFehltOderIstNichtGenannt) {
  Kursangaben a;
  a.gruppe = gruppe;
  // No lecturer has this id, so the name reads "unbekannt" and the honorarium stays 0. That
  // differs from id 0 below, which Kurs_anlegen stores as Null and which reads "ohne Angabe".
  a.dozent = 4711;
  Gelesen fehlt;
  lesen(Kurs_anlegen(a), 1, fehlt);
  EXPECT_EQ(fehlt.t[14], QStringLiteral("unbekannt"));
  EXPECT_TRUE(fehlt.t[15].isEmpty());
  EXPECT_EQ(fehlt.w.betraege(0, 0, 1), 0);
  a.dozent = 0;
  Gelesen ohne;
  lesen(Kurs_anlegen(a), 1, ohne);
  EXPECT_EQ(ohne.t[14], QStringLiteral("ohne Angabe"));
}

// Lengths of 40 to 50 minutes are class 1, 51 to 75 class 2 and 76 to 105 class 3. The rest is
// class 4: 39 or 106 minutes, an end before the start, and missing times. Times without a leading
// zero count as well, so 8:00 to 8:45 is 45 minutes and class 1.
TEST_F(Kursfiguren, Sitzungsdauerklassen) {
  struct {
    const char *von, *bis;
    int klasse;
  } const faelle[] = {{"08:00", "08:40", 1}, {"08:00", "08:50", 1}, {"08:00", "08:51", 2}, {"08:00", "09:15", 2},
                      {"08:00", "09:16", 3}, {"08:00", "09:45", 3}, {"08:00", "09:46", 4}, {"08:00", "08:39", 4},
                      {"09:00", "08:00", 4}, {"", "", 4},           {"8:00", "8:45", 1}};
  for (const auto& f : faelle) {
    Kursangaben a;
    a.von = QString::fromLatin1(f.von);
    a.bis = QString::fromLatin1(f.bis);
    Gelesen g;
    lesen(Kurs_anlegen(a), 1, g);
    EXPECT_EQ(g.klasse, f.klasse) << f.von << "-" << f.bis;
  }
}

TEST_F(Kursfiguren, LeereSitzungsanzahlGibtNull) {
  const int64_t k = Kurs_anlegen(Kursangaben{});
  // Kursangaben holds the session count as an int and cannot express Null, so the column is
  // emptied afterwards.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_anzahl_sitzungen] = null where [kur_id] = ?;"),
                              {Wert(k)});
  Gelesen g;
  // The preset text shows that a Null count sets the number to 0 but leaves this text slot as it
  // was.
  g.t[11] = QStringLiteral("alt");
  lesen(k, 1, g);
  EXPECT_EQ(g.sitzungen, 0);
  EXPECT_EQ(g.t[11], QStringLiteral("alt"));
}

TEST_F(Kursfiguren, TeilnahmenNachHerkunftAlterUndKorrektur) {
  Gelesen g;
  zaehlen(g);
  // The total of 8 splits into 3 internal, 3 external and 2 of unknown origin. Within each origin,
  // slots 1 to 7 are the age classes and 8 the unknown ages.
  pruefe_Zahlen(g.w, {{0, 0, 0, 8},
                      {0, 0, 1, 3},
                      {0, 0, 2, 3},
                      {0, 0, 3, 2},
                      // internal: 1 year (born 31.12. before the begin year), 11 years, 61 years
                      {0, 1, 1, 1},
                      {0, 1, 2, 1},
                      {0, 1, 7, 1},
                      {0, 1, 8, 0},
                      {0, 1, 6, 0},
                      // external: 10 years; no birth date and born after the begin year are unknown
                      {0, 2, 1, 1},
                      {0, 2, 8, 2},
                      {0, 2, 2, 0},
                      // unknown origin: age unknown, both slots
                      {0, 3, 8, 2},
                      {0, 3, 9, 2},
                      {0, 3, 1, 0}});
  // Corrections are summed by origin: internal -1000 + 500 = -500, external 250, unknown -120.
  pruefe_Betraege(g.w, {{0, 2, 1, -500}, {0, 2, 2, 250}, {0, 2, 3, -120}});
}

// Counting adds to what the tables hold, it does not start afresh. Whoever counts several courses
// has to empty level 0 in between, as the last test of these does.
TEST_F(Kursfiguren, ZweimalGezaehltVerdoppelt) {
  Gelesen g;
  zaehlen(g);
  Teilnahmen_zaehlen(Hauptdatenbank(), kurs, g.w, g.start);
  pruefe_Zahlen(g.w, {{0, 0, 0, 16}, {0, 0, 3, 4}, {0, 1, 7, 2}, {0, 3, 9, 4}});
  pruefe_Betraege(g.w, {{0, 2, 1, -1000}, {0, 2, 3, -240}});
}

TEST_F(Kursfiguren, OhneBeginndatumIstJedesAlterUnbekannt) {
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [kurse] set [kur_beginndatum] = null, [kur_beginndatum_def] = 0 where [kur_id] = ?;"),
      {Wert(kurs)});
  Gelesen g;
  zaehlen(g);
  EXPECT_FALSE(g.start.isValid());
  // With no begin year to reckon from, the ages of all eight move to slot 8: three internal, three
  // external and two of unknown origin.
  pruefe_Zahlen(g.w, {{0, 1, 8, 3}, {0, 2, 8, 3}, {0, 3, 8, 2}, {0, 1, 1, 0}, {0, 1, 7, 0}, {0, 2, 1, 0}});
}

TEST_F(Kursfiguren, AbgeleiteteWerteEinesKurses) {
  Gelesen g;
  // The first entry is the number of courses, the divisor of the per-course figures below.
  g.w.grundzahlen = {1, 1, 10, 0, 0, 0};
  zaehlen(g);
  Statistikwerte_berechnen(g.w, g.klasse);
  const Statistikwerte& w = g.w;
  // Row 0 of levels 2 and 3 adds up the origins: 4 + 2 = 6 heads at the beginning, 4 + 1 = 5 in
  // the middle, 3 + 1 = 4 at the end, and 0 + 2 + 2 = 4 unknown ages.
  pruefe_Zahlen(w, {{1, 0, 1, 8}, {1, 1, 1, 3}, {1, 2, 1, 3}, {1, 3, 1, 2}, {2, 1, 1, 4}, {2, 1, 2, 4}, {2, 1, 3, 3},
                    {2, 2, 1, 2}, {2, 2, 2, 1}, {2, 2, 3, 1}, {2, 0, 1, 6}, {2, 0, 2, 5}, {2, 0, 3, 4}, {3, 1, 1, 1},
                    {3, 1, 9, 3}, {3, 2, 8, 2}, {3, 3, 8, 2}, {3, 3, 9, 2}, {3, 0, 1, 2}, {3, 0, 8, 4}, {3, 0, 9, 8}});
  // Level 1 relates origins to the 8 enrolments, so 3/8 gives 375; its column 2 is enrolments per
  // course in tenths, 8/1 as 80. Level 2 relates every head count to the 6 at the beginning, so
  // the 5 in the middle give 833. Level 3 relates ages to the 8 enrolments.
  pruefe_Anteile(w, {{1, 0, 1, 1000}, {1, 1, 1, 375}, {1, 2, 1, 375}, {1, 3, 1, 250}, {1, 0, 2, 80},  {1, 3, 2, 20},
                     {2, 0, 1, 1000}, {2, 0, 2, 833}, {2, 0, 3, 667}, {2, 1, 1, 667}, {2, 1, 3, 500}, {2, 2, 1, 333},
                     {2, 2, 2, 167},  {3, 1, 1, 125}, {3, 0, 1, 250}, {3, 0, 8, 500}, {3, 2, 8, 250}, {3, 3, 8, 250},
                     {3, 1, 9, 375},  {3, 3, 9, 250}, {3, 0, 9, 1000}});
  // Target fee: 4000 for 90 minutes times 10 sessions is 40000, with 1500 expenses 41500. Actual
  // costs: 40000 + 2000 + 3000 + 0 + 1000 + 500 = 46500. Income: 3 times 10000 and 3 times 15000,
  // plus the corrections -500, 250 and -120, is 74630; the two of unknown origin bring no fee. The
  // surplus is 74630 - 46500 = 28130, and over 8 participants 3516.25, rounded to 3516.
  pruefe_Betraege(w, {// target figures under "90 Min"
                      {1, 1, 1, 2500},
                      {1, 2, 1, 3000},
                      {1, 3, 1, 4000},
                      {1, 5, 1, 1500},
                      {1, 5, 3, 1500},
                      {1, 3, 2, 10},
                      {1, 3, 3, 40000},
                      {1, 3, 4, 10000},
                      {1, 3, 5, 3},
                      {1, 3, 6, 30000},
                      {1, 3, 7, 15000},
                      {1, 3, 8, 3},
                      {1, 3, 9, 45000},
                      {1, 6, 3, 41500},
                      {1, 6, 6, 30000},
                      {1, 6, 9, 45000},
                      {1, 1, 2, 0},
                      // actual figures
                      {2, 1, 1, 40000},
                      {2, 1, 7, 46500},
                      {2, 2, 1, 30000},
                      {2, 2, 2, -500},
                      {2, 2, 3, 45000},
                      {2, 2, 4, 250},
                      {2, 2, 5, 0},
                      {2, 2, 6, -120},
                      {2, 2, 7, 74630},
                      // per participant, r(x) = floor(x + 0.5): -166.67, 83.33, -60, -46.25, 5812.5, 9328.75
                      {3, 2, 1, -167},
                      {3, 2, 2, 83},
                      {3, 2, 3, -60},
                      {3, 2, 4, -46},
                      {3, 1, 5, 5813},
                      {3, 2, 5, 9329},
                      // surplus income
                      {3, 2, 6, 28130},
                      {3, 2, 7, 3516},
                      {3, 1, 6, 0},
                      {3, 1, 7, 0}});
}

TEST_F(Kursfiguren, OhneTeilnahmenKeinAnteilUnbestimmterHerkunft) {
  Kursangaben a;
  a.gruppe = gruppe;
  const int64_t leer = Kurs_anlegen(a);
  Gelesen g;
  g.w.grundzahlen = {1, 1, 10, 0, 0, 0};
  lesen(leer, 1, g);
  Teilnahmen_zaehlen(Hauptdatenbank(), leer, g.w, g.start);
  Statistikwerte_berechnen(g.w, g.klasse);
  // The total keeps its 1000 even with nobody enrolled. The unknown origin must be 0 here; taken
  // as what the other two leave of the total, it would come out as 1000.
  pruefe_Anteile(g.w, {{1, 0, 1, 1000}, {1, 1, 1, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}, {1, 0, 2, 0}});
  // No enrolment: the costs remain, nothing per participant.
  pruefe_Betraege(g.w, {{3, 1, 6, 46500}, {3, 1, 7, 0}, {3, 1, 5, 0}, {3, 2, 4, 0}});
}

TEST_F(Kursfiguren, WiederholteAbleitungSummiertDieKurse) {
  // Three courses of 7 enrolments in all: the per-course figure 7 / 3 = 2,3.
  Gelesen g;
  const int anzahl[] = {2, 2, 3};
  for (int i = 0; i < 3; ++i) {
    // Levels 1 to 3 go on adding from course to course, so level 0 may hold the current course
    // alone; left uncleared, earlier amounts would be added again.
    g.w.zahlen.Ebene_leeren(0);
    g.w.betraege.Ebene_leeren(0);
    // Has to grow before the derivation, which divides by it: 7 enrolments over 3 courses give 23
    // tenths.
    g.w.grundzahlen[0] += 1;
    g.w.zahlen(0, 0, 0) = anzahl[i];
    g.w.zahlen(0, 0, 2) = anzahl[i];
    g.w.betraege(0, 1, 1) = 1000;
    Statistikwerte_berechnen(g.w, 4);
  }
  pruefe_Zahlen(g.w, {{1, 0, 1, 7}, {1, 2, 1, 7}});
  pruefe_Anteile(g.w, {{1, 0, 2, 23}, {1, 2, 2, 23}, {1, 2, 1, 1000}, {1, 3, 1, 0}});
  // The costs add up to 3 times 1000 = 3000; spread over 7 participants that is 428.57, rounded to
  // 429.
  pruefe_Betraege(g.w, {{2, 1, 1, 3000}, {2, 1, 7, 3000}, {3, 1, 5, 429}});
}
