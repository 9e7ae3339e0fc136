/*
 * Checks the text helpers on tables of inputs and expected results: amounts, leading numbers, line
 * splitting, mail addresses, control characters, paths and code texts. Amounts go from typed text
 * through Cent_aus_Eingabe to whole cents and back through Betrag_aus_Cent, and both directions
 * must agree. Most helpers depend on their arguments alone. The exceptions are the payment texts,
 * which follow the global SEPA_aktiv, and the mail check, whose messages are caught by a recorder.
 */
#include "core/Codes.h"
#include "core/Global.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

using namespace velkaro;

// A comma or point is accepted as the decimal sign, blanks and leading zeros go, and an empty text
// counts as zero. A third decimal does not round up: 12,345 gives 12,34. With 0 places nothing is
// padded, but decimals already there stay, as 12,5 shows.
TEST(Betrag, Formatieren) {
  const struct {
    const char* ein;
    int stellen;
    const char* aus;
  } faelle[] = {{"12", 2, "12,00"},   {"12,5", 2, "12,50"}, {"12.5", 2, "12,50"}, {"12,345", 2, "12,34"},
                {"-0,5", 2, "-0,50"}, {"007", 2, "7,00"},   {"", 2, "0,00"},      {",5", 2, "0,50"},
                {"12,", 2, "12,00"},  {"", 0, "0"},         {"12,5", 0, "12,5"},  {" 1.5 ", 2, "1,50"}};
  for (const auto& f : faelle)
    EXPECT_EQ(Betrag_formatieren(QString::fromUtf8(f.ein), f.stellen), QString::fromUtf8(f.aus)) << f.ein;
}

TEST(Betrag, CentUndZurueck) {
  // The points and the comma drop out and the sign stays: -1.234,56 becomes -123456.
  QString t = QStringLiteral("-1.234,56");
  EXPECT_EQ(Betrag_in_Cent_Text(t), u"-123456");
  t = QStringLiteral("12,50");
  EXPECT_EQ(Betrag_in_Cent(t), 1250);
  t = QStringLiteral("1.000,00");
  EXPECT_EQ(Betrag_in_Cent(t), 100000);
  t = QStringLiteral("-12,50");
  EXPECT_EQ(Betrag_in_Cent(t), -1250);
  // Beyond any field's range the conversion saturates instead of wrapping.
  t = QStringLiteral("99999999999999999999999,00");
  // Only a lower bound is checked, so the exact value at saturation is left open; a wrapped result
  // would normally be small or negative.
  EXPECT_GE(Betrag_in_Cent(t), Zahlwert::Grenze / Zahlwert::Einheit);

  t = QStringLiteral("1.234,50");
  // Thousands points and trailing zeros of the decimals go, so 1.234,50 becomes 1234,5.
  EXPECT_EQ(Betrag_bereinigen(t), u"1234,5");
  t = QStringLiteral(",00");
  // With no whole part and only zero decimals nothing is left, so the result is empty and not 0.
  EXPECT_EQ(Betrag_bereinigen(t), u"");
  t = QStringLiteral("100");
  // Without a comma the zeros belong to the number itself and must stay.
  EXPECT_EQ(Betrag_bereinigen(t), u"100");

  // Every shown amount of the fields' range reads back as its cents.
  for (int64_t cent : {int64_t{0}, int64_t{5}, int64_t{-5}, int64_t{50}, int64_t{1250}, int64_t{-123456},
                       int64_t{INT32_MAX}, int64_t{INT32_MIN}}) {
    const QString gezeigt = Betrag_aus_Cent(cent);
    EXPECT_EQ(Cent_aus_Eingabe(gezeigt), cent) << gezeigt.toStdString();
  }
  // The whole part of -5 cents is 0 and carries no sign, so the minus has to be written
  // separately.
  EXPECT_EQ(Betrag_aus_Cent(-5), u"-0,05");
  EXPECT_EQ(Betrag_aus_Cent(0), u"0,00");
  // This lies beyond 32 bits and shows that amounts are written without thousands points.
  EXPECT_EQ(Betrag_aus_Cent(100000000000), u"1000000000,00");
}

struct EingabeFall {
  const char* eingabe;
  std::optional<int64_t> cent; // nullopt: refused
};
// Has no state of its own; it only ties the table below to TEST_P.
class CentAusEingabe : public ::testing::TestWithParam<EingabeFall> {};

TEST_P(CentAusEingabe, Tabelle) {
  const auto& f = GetParam();
  EXPECT_EQ(Cent_aus_Eingabe(QString::fromUtf8(f.eingabe)), f.cent) << f.eingabe;
}

// The meaning of a point depends on the rest. Before a comma, or when there are several, points
// separate thousands and need groups of three, so 12.34,5 and 1.2.3 are refused. A lone point is
// the decimal point, so 1.234 has three decimals and is refused just like 12,345, instead of being
// read as 1234. Empty input is 0, but a sign or separator without digits is no amount. The limit
// comes from 2147483647 cents, which is 21474836,47.
INSTANTIATE_TEST_SUITE_P(
    Faelle, CentAusEingabe,
    ::testing::Values(
        // Thousands separators before the comma, a lone point as the decimal point.
        EingabeFall{"1.234,56", 123456}, EingabeFall{"-1.234,56", -123456}, EingabeFall{"1.234.567,00", 123456700},
        EingabeFall{"1.234.567", 123456700}, EingabeFall{"12.5", 1250}, EingabeFall{"12.50", 1250},
        EingabeFall{"0.05", 5}, EingabeFall{"-0.5", -50}, EingabeFall{".5", 50},
        // The forms the fields show and the short forms typed.
        EingabeFall{"12,5", 1250}, EingabeFall{"12,50", 1250}, EingabeFall{"12", 1200}, EingabeFall{"12,", 1200},
        EingabeFall{",5", 50}, EingabeFall{"-0,05", -5}, EingabeFall{"007", 700}, EingabeFall{" 3,10 ", 310},
        EingabeFall{"", 0}, EingabeFall{"-0", 0},
        // The fields' 32-bit cent range, and one cent beyond it.
        EingabeFall{"21474836,47", INT32_MAX}, EingabeFall{"21.474.836,47", INT32_MAX},
        EingabeFall{"-21474836,48", INT32_MIN}, EingabeFall{"21474836,48", std::nullopt},
        EingabeFall{"-21474836,49", std::nullopt}, EingabeFall{"1000000000,00", std::nullopt},
        EingabeFall{"99999999999999999999999,00", std::nullopt},
        // No amount: refused rather than read as something else.
        EingabeFall{"abc", std::nullopt}, EingabeFall{"12a", std::nullopt}, EingabeFall{"1 234,56", std::nullopt},
        EingabeFall{"-", std::nullopt}, EingabeFall{",", std::nullopt}, EingabeFall{".", std::nullopt},
        EingabeFall{"--5", std::nullopt}, EingabeFall{"5-", std::nullopt}, EingabeFall{"+5", std::nullopt},
        EingabeFall{"1,2,3", std::nullopt}, EingabeFall{"1,234.56", std::nullopt}, EingabeFall{"12.34,5", std::nullopt},
        EingabeFall{"1234.567,00", std::nullopt}, EingabeFall{".123,00", std::nullopt},
        EingabeFall{"1.2.3", std::nullopt}, EingabeFall{"12,345", std::nullopt}, EingabeFall{"1.234", std::nullopt},
        EingabeFall{"1e3", std::nullopt}, EingabeFall{"١٢", std::nullopt}));

// Reads the number at the start of a text and ignores what follows. Blanks are skipped even
// between digits, so 1 2 3abc gives 123.
TEST(Zahlwert, LeitendeZahl) {
  EXPECT_EQ(zahlwert(QStringLiteral(" 1 2 3abc")).ganzzahl(), 123);
  // The value is held in millionths, so -7.5 is -7500000.
  EXPECT_EQ(zahlwert(QStringLiteral("-7.5x")).mikro, -7'500'000);
  // An exponent is part of the number here, whereas the amount parser refuses 1e3.
  EXPECT_EQ(zahlwert(QStringLiteral("1e3")).ganzzahl(), 1000);
  EXPECT_EQ(zahlwert(QStringLiteral("abc")).mikro, 0);
  // The flag tells a missing number from a real zero: abc and 0x both have the value 0, but only
  // the latter starts with a number.
  EXPECT_FALSE(zahlwert(QStringLiteral("abc")).zahl);
  EXPECT_FALSE(zahlwert(QStringLiteral(" - ")).zahl);
  EXPECT_TRUE(zahlwert(QStringLiteral(" 0x")).zahl);
  EXPECT_TRUE(zahlwert(QStringLiteral("-.5")).zahl);
  EXPECT_EQ(zahlwert(QStringLiteral("2.5")).ganzzahl(), 2); // halves go to the even neighbour
  EXPECT_EQ(zahlwert(QStringLiteral("3.5")).ganzzahl(), 4);
  // 9e9 does not fit into 32 bits; the comparison must still see it as large.
  EXPECT_TRUE(zahlwert(QStringLiteral("9e9")) > 2100);
}

TEST(Zeile, Zerlegen) {
  // Parts are stored from index 1 and slot 0 stays empty, so eight slots hold up to seven parts.
  std::vector<QString> teile(8);
  int n = 0;
  // The separator is passed as a character code, 9 for the tab and 46 for the point further down.
  // Two tabs in a row enclose an empty part, which is counted.
  Zeile_zerlegen(teile, QStringLiteral("a\t\tc"), 9, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(teile[1], u"a");
  EXPECT_TRUE(teile[2].isEmpty());
  EXPECT_EQ(teile[3], u"c");
  EXPECT_TRUE(teile[0].isEmpty());
  Zeile_zerlegen(teile, QStringLiteral("a\t"), 9, n);
  // A separator at the end opens one more, empty part.
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(teile[2].isEmpty());
  Zeile_zerlegen(teile, QString(), 9, n);
  // Even an empty line counts as one part.
  EXPECT_EQ(n, 1);
  Zeile_zerlegen(teile, QStringLiteral("7.7.1"), 46, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(teile[2], u"7");
  // More parts than slots: the last slot keeps the rest, nothing is dropped.
  std::vector<QString> klein(3);
  Zeile_zerlegen(klein, QStringLiteral("a\tb\tc\td"), 9, n);
  // The count is that of the line, not of the slots filled: 4 here, although index 2 is the last
  // one. A loop up to n must therefore also watch the size of the vector.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(klein[2], u"b\tc\td");
}

TEST(Mail, Regeln) {
  test::Meldungsrekorder rekorder;
  const struct {
    const char* adresse;
    const char* meldungsanfang; // "" = passes
  } faelle[] = {
      {"anna@example.org", ""},
      {"A.B-c_d@mail.example.de", ""},
      {"", "Es wurde keine Mail-Adresse"},
      {"an na@example.org", "In der Mail-Adresse dürfen sich keine Leezeichen"},
      {"anna@", "Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen."},
      {"@example.org", "Vor dem '@'-Zeichen"},
      {"anna.example.org", "In der Mail-Adresse muss sich ein '@'"},
      {"a@b@example.org", "In der Mail-Adresse muss sich genau ein"},
      {"anna@example", "Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen. Diese muss mindestens"},
      {"anna@example..org", "In der Domainendung können Punkte"},
      {"anna@.org", "Nach dem '@'-Zeichen muss die Domain des Mailhosters folgen. Diese muss aus"},
      {"anna@example.o", "Die Domainendung des Mailhosters muss"},
      {"anna..b@example.org", "Unerlaubte Zeichenfolge in Mailbox-Namen: '..'"},
      {".anna@example.org", "Der Mailbox-Namen darf weder"},
      {"jürgen@example.org", "Unerlaubtes Zeichen in Mailbox-Namen: Ü"},
      {"strauß@example.org", "Unerlaubtes Zeichen in Mailbox-Namen: ß"},
      {"anna@groß.de", "Unerlaubtes Zeichen in Domain-Namen: ß"},
      {"anna@example.gruß", "Unerlaubtes Zeichen in Domain-Namen: ß"},
      {"fıscher@example.org", "Unerlaubtes Zeichen in Mailbox-Namen: ı"},
      {"anna@-example.org", "Die Domain darf weder mit '-'"},
      {"anna@exa_mple.org", "Unerlaubtes Zeichen in Domain-Namen: _"},
      {"anna@example.o1", "Unerlaubtes Zeichen in Domain-Namen: 1"},
  };
  for (const auto& f : faelle) {
    // The recorder collects over the whole table, so each case counts from where the previous one
    // ended.
    const size_t vorher = rekorder.meldungen().size();
    const bool ok = Mailadresse_pruefen(QString::fromUtf8(f.adresse), true);
    const QString erwartet = QString::fromUtf8(f.meldungsanfang);
    EXPECT_EQ(ok, erwartet.isEmpty()) << f.adresse;
    if (!erwartet.isEmpty()) {
      // Exactly one message: the check stops at the first broken rule. The assertion also protects
      // the calls of back() below.
      ASSERT_EQ(rekorder.meldungen().size(), vorher + 1) << f.adresse;
      EXPECT_TRUE(rekorder.meldungen().back().text.startsWith(erwartet))
          << f.adresse << ": " << rekorder.meldungen().back().text.toStdString();
      EXPECT_EQ(rekorder.meldungen().back().stil, 16);
    }
  }
  const size_t vorher = rekorder.meldungen().size();
  // With false the address is still refused, but without a message.
  EXPECT_FALSE(Mailadresse_pruefen(QStringLiteral("kaputt"), false));
  EXPECT_EQ(rekorder.meldungen().size(), vorher);
}

TEST(Texte, SteuerzeichenEntfernen) {
  // One input with two results: line breaks turned into blanks, and line breaks kept.
  struct Fall {
    QString ein, aus, aus_mit_zeilen;
  };
  // Built from a QChar because a zero inside a plain literal would end the string there.
  const QString nul(QChar(0));
  // The character needs two UTF-16 units. The table also holds a lone 0xD800, which must go, so
  // surrogates have to be judged in pairs.
  const QString musik = QString::fromUcs4(U"\U0001D11E"); // a pair of surrogates stays
  for (const Fall& f :
       {Fall{"Müller", "Müller", "Müller"}, Fall{"a" + nul + "b\u0001c\u001Fd\u007Fe\u0085f", "abcdef", "abcdef"},
        Fall{"a\tb\u000Bc\u000Cd", "a b c d", "a b c d"}, Fall{"a\nb\r\nc\rd", "a b  c d", "a\nb\nc\nd"},
        Fall{"x\uFFFEy\uFFFF" + QString(QChar(0xD800)) + "z" + musik, "xyz" + musik, "xyz" + musik},
        // Marks, embeddings, overrides and isolates go; the letters they would turn stay.
        Fall{"\u202EreiemM\u202C \u202Aa\u202Bb\u202Dc\u2066d\u2067e\u2068f\u2069 g\u200Eh\u200Fi\u061Cj",
             "reiemM abcdef ghij", "reiemM abcdef ghij"},
        Fall{"Zeile\u2028zwei\u2029drei", "Zeile zwei drei", "Zeile\nzwei\ndrei"},
        // The zero-width ones go too (a blank in the bank file otherwise); the soft hyphen stays.
        Fall{"Ta\u00ADge\u200Dbuch\u200C", "Ta\u00ADgebuch", "Ta\u00ADgebuch"},
        Fall{"Mül\u200Bler\u2060 \uFEFFEva", "Müller Eva", "Müller Eva"}}) {
    SCOPED_TRACE(f.ein.toStdString());
    EXPECT_EQ(Steuerzeichen_entfernen(f.ein), f.aus);
    // With true each kind of line break becomes one line feed, CR LF included; without it CR and
    // LF give one blank each, hence the two blanks after b.
    EXPECT_EQ(Steuerzeichen_entfernen(f.ein, true), f.aus_mit_zeilen);
  }
}

TEST(Texte, Kleinigkeiten) {
  EXPECT_EQ(Telefon_bereinigen(QStringLiteral("(0123) 45-67/8")), u"012345678");
  // 228 is the code of ä.
  EXPECT_TRUE(Zeichen_erlaubt(228));
  EXPECT_FALSE(Zeichen_erlaubt(223)); // ß
  EXPECT_TRUE(Zeichen_erlaubt('%'));
  EXPECT_FALSE(Zeichen_erlaubt('#'));
  EXPECT_EQ(Dateiname_aus_Pfad(QStringLiteral("/a/x.pdf")), u"x.pdf");
  // Only the slash separates folders. A path with backslashes has none, so the name is empty and
  // the directory function returns the whole text.
  EXPECT_EQ(Dateiname_aus_Pfad(QStringLiteral("C:\\a\\b.c")), u"");
  EXPECT_EQ(Verzeichnis_aus_Pfad(QStringLiteral("C:\\a\\b.c")), u"C:\\a\\b.c");
  EXPECT_EQ(Verzeichnis_aus_Pfad(QStringLiteral("/a/x.pdf")), u"/a/");
  EXPECT_EQ(Zeichen_letzte_Position(QStringLiteral("abc"), QStringLiteral("/")), -1);
  // Positions count from 1, so the second slash of a/b/c is at 4; -1 means not found.
  EXPECT_EQ(Zeichen_letzte_Position(QStringLiteral("a/b/c"), QStringLiteral("/")), 4);
}

TEST(Codes, TexteUndListen) {
  // The combo box below is a widget and needs an existing QApplication.
  test::Testanwendung();
  // The text of code 1 depends on this global, so it is set explicitly before each check.
  G.SEPA_aktiv = false;
  EXPECT_EQ(Zahlungsart_Text(1), u"Lastschrift");
  G.SEPA_aktiv = true;
  EXPECT_EQ(Zahlungsart_Text(1), u"aktives SEPA-Mandat");
  EXPECT_EQ(Zahlungsart_Text(0), u"keine Angabe");
  EXPECT_EQ(Zahlungsart_Text(5), u"keine Angabe");
  QComboBox box;
  Zahlungsart_in_Combo(&box, 4);
  EXPECT_EQ(box.count(), 3);
  // An unknown code still fills the list but selects nothing, so no wrong entry is suggested.
  EXPECT_EQ(box.currentIndex(), -1);
  Zahlungsart_in_Combo(&box, 2);
  EXPECT_EQ(box.currentText(), u"Überweisung");
  Personenart_in_Combo(&box, 1, 0);
  EXPECT_EQ(box.currentText(), u"Alle");
  Personenart_in_Combo(&box, 0, 0);
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(Briefanrede(QStringLiteral("herrn")), u"Sehr geehrter Herr");
  // Any other non-empty form of address falls back to the neutral greeting, while an empty one
  // gives no greeting at all.
  EXPECT_EQ(Briefanrede(QStringLiteral("Divers")), u"Sehr geehrte Damen und Herren");
  EXPECT_EQ(Briefanrede(QString()), u"");
  EXPECT_EQ(Anrede_bilden(QStringLiteral("Frau"), 1), u"Frau");
  // The input is matched regardless of case, and variant 1 returns the inflected form Herrn.
  EXPECT_EQ(Anrede_bilden(QStringLiteral("herr"), 1), u"Herrn");
  EXPECT_EQ(Anrede_bilden(QStringLiteral("herr"), 2), u"");
  EXPECT_EQ(Bereichscode_Text(4), u"Gebühreneinzug");
  EXPECT_EQ(Buchungsart_Text(9, 0), u"Sollstellung Korrekturen");
  // The two functions number differently: 9 there and 11 here give the same text.
  EXPECT_EQ(Buchungsart_Name(11), u"Sollstellung Korrekturen");
  EXPECT_EQ(Buchungsart_Name(7), u"Rücklastschriftgebühr");
  EXPECT_EQ(Buchungsart_Name(8), u"");
}
