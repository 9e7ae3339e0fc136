/*
 * Pins down how typed dates, times and years are checked, normalised and converted, mostly through
 * tables of input and expected output. Short and loosely separated input is accepted and brought
 * to one fixed form, while the conversion to a number wants that fixed form already. What happens
 * to the output argument on failure differs between the functions, so callers cannot treat them
 * alike.
 */
#include "core/Datum.h"

#include <QComboBox>
#include <QApplication>
#include "core/tests/support/Testinstallation.h"
#include <gtest/gtest.h>

using namespace velkaro;

struct DatumFall {
  const char* eingabe;
  bool gueltig;
  const char* normal;
};

class DatumPruefen : public ::testing::TestWithParam<DatumFall> {};

TEST_P(DatumPruefen, Tabelle) {
  const auto& f = GetParam();
  // The preset shows that a failed check empties the output rather than leaving the old value;
  // refused cases expect an empty string.
  QString d = QString::fromUtf8(f.eingabe), n = QStringLiteral("alt");
  EXPECT_EQ(Datum_pruefen(d, n), f.gueltig) << f.eingabe;
  EXPECT_EQ(n, QString::fromUtf8(f.normal)) << f.eingabe;
  if (f.gueltig) {
    // On success the input itself is rewritten to the normal form as well.
    EXPECT_EQ(d, n);
  }
}

// Six or eight digits may stand without separators, seven may not. Years from 1900 to 2100 pass.
// Short years are completed: 59 gives 2059, 60 gives 1960, 950 gives 1950 and 100 gives 2100. A
// lone 4 gives 2004 but a lone 5 gives 1995, whereas 7 after a blank gives 2007. 1900 and 2100
// have no 29 February, 2000 does.
INSTANTIATE_TEST_SUITE_P(
    Faelle, DatumPruefen,
    ::testing::Values(DatumFall{"1.5.20", true, "01.05.2020"}, DatumFall{"1,5,20", true, "01.05.2020"},
                      DatumFall{"010520", true, "01.05.2020"}, DatumFall{"01052020", true, "01.05.2020"},
                      DatumFall{"1. 5.2020", true, "01.05.2020"}, DatumFall{"29.02.2000", true, "29.02.2000"},
                      DatumFall{"29.02.2024", true, "29.02.2024"}, DatumFall{"29.02.1900", false, ""},
                      DatumFall{"29.02.2100", false, ""}, DatumFall{"31.04.2020", false, ""},
                      DatumFall{"1.1.4", true, "01.01.2004"}, DatumFall{"1.1.5", true, "01.01.1995"},
                      DatumFall{"1.1.59", true, "01.01.2059"}, DatumFall{"1.1.60", true, "01.01.1960"},
                      DatumFall{"1.1.100", true, "01.01.2100"}, DatumFall{"1.1.101", false, ""},
                      DatumFall{"1.1.950", true, "01.01.1950"}, DatumFall{"1.1.02020", false, ""},
                      DatumFall{"1.1.1899", false, ""}, DatumFall{"00.05.2020", false, ""},
                      DatumFall{"32.01.2020", false, ""}, DatumFall{"01.13.2020", false, ""},
                      DatumFall{".05.2020", false, ""}, DatumFall{"1.5.2020.1", false, ""},
                      DatumFall{"1052020", false, ""}, DatumFall{"1.1.9e9", false, ""}, DatumFall{"", false, ""},
                      DatumFall{"1.1.", false, ""},
                      // A year part without digits is no year.
                      DatumFall{"1.1. ", false, ""}, DatumFall{"12.5.  ", false, ""}, DatumFall{"1.1.abc", false, ""},
                      DatumFall{"1.1.a5", false, ""}, DatumFall{"1.1. 7", true, "01.01.2007"}));

// A single minute digit counts as tens, so 8.3 is 8:30. The hour loses its leading zero, and hour
// 24 is accepted with minute 0 but not with minute 1.
TEST(Datum, ZeitPruefen) {
  struct {
    const char* ein;
    bool ok;
    const char* aus;
  } faelle[] = {{"8", true, "8:00"},   {"8.3", true, "8:30"}, {"08,05", true, "8:05"},
                {"24", true, "24:00"}, {"24.01", false, ""},  {"8:60", false, ""},
                {"830", false, ""},    {"8.30.1", false, ""}, {"", false, ""}};
  for (const auto& f : faelle) {
    QString z = QString::fromUtf8(f.ein), n;
    EXPECT_EQ(Zeit_pruefen(z, n), f.ok) << f.ein;
    if (f.ok) {
      EXPECT_EQ(n, QString::fromUtf8(f.aus)) << f.ein;
    }
  }
}

TEST(Datum, JahrUndUmwandlungen) {
  QString j = QStringLiteral("vorher");
  EXPECT_TRUE(Jahr_pruefen(QStringLiteral(" 99 "), j));
  EXPECT_EQ(j, u"1999");
  EXPECT_TRUE(Jahr_pruefen(QStringLiteral("5"), j));
  EXPECT_EQ(j, u"1995");
  // Unlike the date check, a refused year leaves the output alone, so j still holds 1995 from the
  // last success.
  EXPECT_FALSE(Jahr_pruefen(QStringLiteral("2101"), j));
  EXPECT_FALSE(Jahr_pruefen(QStringLiteral("-1"), j));
  EXPECT_EQ(j, u"1995");
  for (const char* ohneZiffer : {"abc", " ", "", "x y", "a5", "-"}) {
    EXPECT_FALSE(Jahr_pruefen(QString::fromLatin1(ohneZiffer), j)) << ohneZiffer;
    EXPECT_EQ(j, u"1995");
  }

  // 2020 * 10000 + 5 * 100 + 1. Days and months need two digits and the separator must be a point;
  // other input yields 0.
  EXPECT_EQ(Datum_in_Zahl(QStringLiteral("01.05.2020")), 20200501);
  EXPECT_EQ(Datum_in_Zahl(QStringLiteral("1.5.2020")), 0);
  EXPECT_EQ(Datum_in_Zahl(QString()), 0);
  EXPECT_EQ(Datum_in_Zahl(QStringLiteral("01-05-2020")), 0);
  EXPECT_EQ(Zahl_in_Datum(20200501), u"01.05.2020");

  QString t = QStringLiteral("8:30");
  // The result is text with the separator taken out, so a leading zero survives: 08.30 becomes
  // 0830.
  EXPECT_EQ(Uhrzeit_in_Zahl(t), u"830");
  t = QStringLiteral("08.30");
  EXPECT_EQ(Uhrzeit_in_Zahl(t), u"0830");

  QString d = QStringLiteral("1.5.2020");
  // The SQL literal puts the month first. The argument is normalised along the way, and an
  // impossible date leaves a literal without digits.
  EXPECT_EQ(Datum_SQL(d), u"#05/01/2020#");
  EXPECT_EQ(d, u"01.05.2020");
  d = QStringLiteral("31.02.2020");
  EXPECT_EQ(Datum_SQL(d), u"#//#");

  // Calendar years are subtracted, later date first: one day across New Year counts 1, nearly a
  // whole year within 2020 counts 0.
  EXPECT_EQ(Jahre_zwischen(QDate(2021, 1, 1), QDate(2020, 12, 31)), 1);
  EXPECT_EQ(Jahre_zwischen(QDate(2020, 12, 31), QDate(2020, 1, 1)), 0);
  EXPECT_EQ(Wochentag_Nummer(QStringLiteral("montag")), 0);
  EXPECT_EQ(Wochentag_Nummer(QStringLiteral("Sonntag")), 7);
  EXPECT_EQ(Monat_Text(3), u"März");
  EXPECT_TRUE(Monat_Text(13).isEmpty());
  EXPECT_TRUE(Wochentag_Text(0).isEmpty());
}

TEST(Datum, MonateInCombo) {
  test::Testanwendung();
  QComboBox box;
  // The second argument is a zero-based index. 12 lies beyond the last month and selects nothing;
  // 2 selects März, whose item data is the month number 3.
  Monate_in_Combo(&box, 12);
  EXPECT_EQ(box.count(), 12);
  EXPECT_EQ(box.currentIndex(), -1);
  Monate_in_Combo(&box, 2);
  EXPECT_EQ(box.currentText(), u"März");
  EXPECT_EQ(box.currentData().toInt(), 3);
}
