/*
 * Checks how a mandate reference is put together, taken apart and renewed. Mandatsnummer joins a
 * stem made from the participant's id with a dot and a rest, Mandatsrest gets the rest back for
 * display, and Mandatsrest_neu derives the next rest from the current and the previous one. The
 * stem grows with the id, so the room for the rest shrinks with it; the tables hold both sides of
 * that limit.
 */
#include "persons/Mandat.h"

#include <gtest/gtest.h>

using namespace velkaro;

// One row: the id and the rest as input, then the stem and the whole reference expected from them.
struct NummerFall {
  int64_t id;
  const char* rest;
  const char* stamm;
  const char* nummer;
};
class Mandatsnummer_Tabelle : public ::testing::TestWithParam<NummerFall> {};

TEST_P(Mandatsnummer_Tabelle, IdMitAllenZiffernUndPassendemRest) {
  const NummerFall& f = GetParam();
  EXPECT_EQ(Mandatsnummer_Stamm(f.id), QString::fromUtf8(f.stamm));
  const QString nummer = Mandatsnummer(f.id, QString::fromUtf8(f.rest));
  EXPECT_EQ(nummer, QString::fromUtf8(f.nummer));
  // The two longest rows both come to 21 characters: 5 + 1 + 15 for id 42 and 6 + 1 + 14 for id
  // 100000.
  EXPECT_LE(nummer.size(), Mandatsnummer_Feldgroesse);
  // What the form shows again is the rest that was stored.
  EXPECT_EQ(Mandatsrest(nummer),
            QString::fromUtf8(f.rest).isEmpty() ? QStringLiteral("1") : nummer.mid(nummer.indexOf(u'.') + 1));
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Mandatsnummer_Tabelle,
                         ::testing::Values(NummerFall{42, "3", "00042", "00042.3"}, NummerFall{42, "", "00042", "00042."},
                                           NummerFall{42, "ABCDEFGHIJKLMNO", "00042", "00042.ABCDEFGHIJKLMNO"},
                                           // Never cut to the last five digits: 100000 is not 00000.
                                           NummerFall{100000, "7", "100000", "100000.7"},
                                           NummerFall{100000, "ABCDEFGHIJKLMNO", "100000", "100000.ABCDEFGHIJKLMN"},
                                           NummerFall{1234567, "1", "1234567", "1234567.1"}));

TEST(Mandatsnummer, ZweiTeilnehmerTeilenNieEineReferenz) {
  // A stem of the last five digits would give both participants 00042.1.
  EXPECT_NE(Mandatsnummer(100042, QStringLiteral("1")), Mandatsnummer(42, QStringLiteral("1")));
  EXPECT_EQ(Mandatsrest_Hoechstlaenge(42), 15);
  EXPECT_EQ(Mandatsrest_Hoechstlaenge(100000), 14);
}

TEST(Mandatsrest, AnzeigeDesGespeichertenRests) {
  EXPECT_EQ(Mandatsrest(QStringLiteral("00042.7")), u"7");
  EXPECT_EQ(Mandatsrest(QStringLiteral("100000.12")), u"12");
  // No reference at all and a reference ending in its dot both show the default "1".
  EXPECT_EQ(Mandatsrest(QString()), u"1");
  EXPECT_EQ(Mandatsrest(QStringLiteral("00042.")), u"1");
}

// laenge is the longest rest allowed, as Mandatsrest_Hoechstlaenge gives it for an id.
struct RestFall {
  const char* aktuell;
  const char* vorheriger;
  int laenge;
  const char* neu;
};
class Mandatsrest_neu_Tabelle : public ::testing::TestWithParam<RestFall> {};

TEST_P(Mandatsrest_neu_Tabelle, NeuerRestOhneZufall) {
  const RestFall& f = GetParam();
  const QString neu = Mandatsrest_neu(QString::fromUtf8(f.aktuell), QString::fromUtf8(f.vorheriger), f.laenge);
  EXPECT_EQ(neu, QString::fromUtf8(f.neu));
  EXPECT_NE(neu, QString::fromUtf8(f.aktuell));
  EXPECT_NE(neu, QString::fromUtf8(f.vorheriger));
  EXPECT_LE(neu.size(), f.laenge);
  // The same input always gives the same rest.
  EXPECT_EQ(Mandatsrest_neu(QString::fromUtf8(f.aktuell), QString::fromUtf8(f.vorheriger), f.laenge), neu);
}

// A number counts up, 99 to 100; a rest ending in a letter grows, 2A to 2AA. At full length the
// last character moves on instead: A to B, 9 to 0. In the last row the rest is first cut to
// ABCDEFGHIJKLMN, then its N becomes O.
INSTANTIATE_TEST_SUITE_P(Tabelle, Mandatsrest_neu_Tabelle,
                         ::testing::Values(RestFall{"", "", 15, "1"}, RestFall{"3", "", 15, "4"},
                                           RestFall{"99", "", 15, "100"}, RestFall{"2A", "", 15, "2AA"},
                                           RestFall{"ABCDEFGHIJKLMN9", "", 15, "ABCDEFGHIJKLMN0"},
                                           RestFall{"ABCDEFGHIJKLMNA", "", 15, "ABCDEFGHIJKLMNB"},
                                           RestFall{"999999999999999", "", 15, "999999999999990"},
                                           // The previous mandate's rest is never given again.
                                           RestFall{"3", "4", 15, "5"}, RestFall{"", "1", 15, "2"},
                                           RestFall{"ABCDEFGHIJKLMNA", "ABCDEFGHIJKLMNB", 15, "ABCDEFGHIJKLMNC"},
                                           // A rest longer than what fits behind a long id is cut first.
                                           RestFall{"ABCDEFGHIJKLMNO", "", 14, "ABCDEFGHIJKLMO"}));
