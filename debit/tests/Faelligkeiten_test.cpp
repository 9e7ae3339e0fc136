/*
 * Checks bank business days, Easter dates, the due dates a DATA dialog proposes, and the
 * conversion of names and amounts for the SEPA file. The date and text tests call plain functions
 * with tables of inputs and expected results and need no installation. The dialog test sets up a
 * test installation, because the proposals come from Velkaro.ini: it opens one dialog on missing
 * settings, changes the file, and opens a second one that has to pick the changes up.
 */
#include "core/Global.h"
#include "core/Ini.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/DATA.h"
#include "debit/Faelligkeiten.h"
#include "debit/Sepadatei.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// The text must match dd.MM.yyyy exactly; a mistyped one gives an invalid date, and two invalid
// dates compare as equal.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }

struct Fall {
  const char* von;
  int n;
  const char* ergebnis;
};

TEST(Faelligkeiten, BankarbeitstageAddieren) {
  // A closed start day is first moved to the next open one, and the count begins there: Saturday
  // 26.12.2026 moves to Monday the 28th, and one more day gives the 29th. A count of 0 does the
  // moving alone, and a negative count acts like 0.
  const Fall faelle[] = {
      {"23.12.2022", 1, "27.12.2022"}, // Friday before the Christmas days
      {"30.12.2021", 1, "03.01.2022"}, // 31.12. and New Year, then the weekend
      {"24.12.2022", 0, "27.12.2022"},  {"31.12.2022", 0, "02.01.2023"}, {"01.05.2022", 0, "02.05.2022"},
      {"02.10.2020", 2, "06.10.2020"},  {"07.12.2022", 0, "07.12.2022"}, // a plain Wednesday
      {"07.12.2022", -3, "07.12.2022"}, {"28.03.2024", 1, "02.04.2024"}, // Maundy Thursday: Good Friday, the weekend, Easter Monday
      {"29.03.2024", 0, "02.04.2024"},  {"26.12.2026", 1, "29.12.2026"},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Bankarbeitstage_addieren(d(f.von), f.n), d(f.ergebnis)) << f.von << " + " << f.n;
}

TEST(Faelligkeiten, KarfreitagUndOstermontagSindGeschlossen) {
  const std::pair<int, const char*> ostern[] = {{2024, "31.03.2024"}, {2025, "20.04.2025"}, {2026, "05.04.2026"},
                                                {2027, "28.03.2027"}, {2028, "16.04.2028"}, {2029, "01.04.2029"},
                                                {2030, "21.04.2030"}};
  // Good Friday to Easter Monday are four closed days in a row. For 2024, Thursday 28.03. plus one
  // day and the next open day from Friday 29.03. both give Tuesday 02.04.
  for (const auto& [jahr, sonntag] : ostern) {
    const QDate s = d(sonntag);
    EXPECT_EQ(Ostersonntag(jahr), s) << jahr;
    EXPECT_FALSE(Bankarbeitstag(s.addDays(-2))) << "Karfreitag " << jahr;
    EXPECT_FALSE(Bankarbeitstag(s.addDays(1))) << "Ostermontag " << jahr;
    EXPECT_TRUE(Bankarbeitstag(s.addDays(-3))) << "Gründonnerstag " << jahr;
    EXPECT_TRUE(Bankarbeitstag(s.addDays(2))) << "Dienstag " << jahr;
    EXPECT_EQ(naechster_Bankarbeitstag(s.addDays(-2)), s.addDays(2)) << jahr;
    EXPECT_EQ(Bankarbeitstage_addieren(s.addDays(-3), 1), s.addDays(2)) << jahr;
  }
}

// The proposals of the dialog from the settings: a missing or zero count is one day
// and is written back as "0"; a negative count still gives at least one bank business day.
TEST(Faelligkeiten, VorschlaegeAusDenEinstellungen) {
  test::Testanwendung();
  test::Testinstallation inst;
  const QString ini = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
  const QString abschnitt = QStringLiteral("Zahlungsverfahren");
  {
    DATA dlg;
    EXPECT_EQ(dlg.Text3[0]->text(), QStringLiteral("29.12.2026"));
    EXPECT_EQ(dlg.Text3[1]->text(), QStringLiteral("29.12.2026"));
    EXPECT_FALSE(dlg.Einstellungen().COR1_Lastschriften);
    // The fallback "fehlt" tells a key that the dialog wrote as "0" from one that is still
    // missing.
    for (const char* k : {"SEPA_Tage_Erstlastschrift", "SEPA_Tage_Folgelastschrift", "SEPA_COR1_Lastschriften"})
      EXPECT_EQ(INI_lesen(abschnitt, QString::fromLatin1(k), QStringLiteral("fehlt"), ini), QStringLiteral("0")) << k;
  }
  // The first dialog is gone by now; the second reads these values when it is built. The dates
  // agree with 26.12.2026 as start: one day gives the 29th, two give the 30th.
  INI_schreiben(abschnitt, QStringLiteral("SEPA_Tage_Erstlastschrift"), QStringLiteral("-3"), ini);
  INI_schreiben(abschnitt, QStringLiteral("SEPA_Tage_Folgelastschrift"), QStringLiteral("2.5"), ini);
  INI_schreiben(abschnitt, QStringLiteral("SEPA_COR1_Lastschriften"), QStringLiteral("1"), ini);
  DATA dlg;
  EXPECT_EQ(dlg.Text3[0]->text(), QStringLiteral("29.12.2026"));
  EXPECT_EQ(dlg.Einstellungen().Tage_Folgelastschrift, 2); // halves go to the even neighbour
  EXPECT_EQ(dlg.Text3[1]->text(), QStringLiteral("30.12.2026"));
  EXPECT_TRUE(dlg.Einstellungen().COR1_Lastschriften);
}

TEST(Sepatexte, UmschriftUndLaengen) {
  const std::pair<const char*, const char*> faelle[] = {
      {"Jürgen Müller-Weiß", "Juergen Mueller-Weiss"},
      {"ÄÖÜ äöü ß", "AeOeUe aeoeue ss"},
      {"José Çelik", "Jose Celik"},
      {"Kurs & Co. <gut> \"neu\"", "Kurs + Co. gut neu"},
      {"  Zeile\nzwei  ", "Zeile zwei"},
      // Unseen in the entry, no blank in the file.
      {"Mül\u200Bler\u200D-Wei\u2060ß \uFEFFEva", "Mueller-Weiss Eva"},
  };
  for (const auto& [ein, aus] : faelle) EXPECT_EQ(Sepa_Text(QString::fromUtf8(ein), 70), QString::fromUtf8(aus));
  // The limit holds for the converted text: 80 umlauts become 160 letters, so cutting before the
  // conversion would still leave 140.
  EXPECT_EQ(Sepa_Text(QString(80, u'ä'), 70).size(), 70);
  EXPECT_EQ(Sepa_Text(QString(200, u'x'), 140).size(), 140);
  // Amounts go in as whole cents and come out with a point, two decimals and no thousands
  // separator.
  EXPECT_EQ(Sepa_Betrag(5), QStringLiteral("0.05"));
  EXPECT_EQ(Sepa_Betrag(1000), QStringLiteral("10.00"));
  EXPECT_EQ(Sepa_Betrag(123456), QStringLiteral("1234.56"));
}

} // namespace
