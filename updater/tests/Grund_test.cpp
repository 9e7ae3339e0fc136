// The updater's line codec, version numbers and numbered messages.
#include "core/Ansi.h"
#include "core/Datenbankkennwort.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "updater/Grund.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::update;

// Checks the updater's basic helpers one at a time: the digit-only line encoding is round-tripped,
// measured and deliberately damaged, version texts become comparable numbers, numbered messages
// are collected by a recorder, and the database password is read from a test installation. The
// message and password tests share the global U, so both start by resetting it; a value left by
// one would otherwise reach the next.
TEST(Zeilencodec, RoundTripOfTexts) {
  const QStringList texte = {QString(),
                             QStringLiteral("07.03.0000"),
                             QStringLiteral("FileServer"),
                             QStringLiteral("TerminalServer"),
                             QStringLiteral("äöüß ÄÖÜ €"),
                             QString(99, u'~'),
                             QString(QChar(0)) + QStringLiteral("\x01\x7f") + QChar(0xFF)};
  for (const QString& t : texte) {
    const QString k = Zeile_kodieren(t);
    SCOPED_TRACE(t.toStdString());
    ASSERT_FALSE(k.isEmpty());
    EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](QChar c) { return c.isDigit(); }));
    // Two digits of length, three for each character and five of check sum: "07.03.0000" has 10
    // characters and gives 2 + 30 + 5 = 37 digits.
    EXPECT_EQ(k.size(), 2 + 3 * t.size() + 5);
    int fehler = 0;
    EXPECT_EQ(Zeile_dekodieren(k, fehler), t);
    EXPECT_EQ(fehler, 0);
  }
}

TEST(Zeilencodec, LayoutOfALine) {
  EXPECT_EQ(Zeile_kodieren(QString()), QStringLiteral("0000000"));
  const QString k = Zeile_kodieren(QStringLiteral("AB"));
  EXPECT_EQ(k.left(2), QStringLiteral("02"));
  // The groups of the two characters stand at offsets 2 and 5; the check sum is the plain sum of
  // their values.
  const int a = k.mid(2, 3).toInt(), b = k.mid(5, 3).toInt();
  EXPECT_NE(a, b);
  EXPECT_EQ(k.right(5).toInt(), a + b);
  // Every code has its own group.
  QSet<QString> gruppen;
  int zeichen = 0;
  for (int c = 0; c < 256; ++c) {
    const QChar z = ansiZeichen(c);
    // Skips codes whose character does not lead back to the same code, so that a character shared
    // by two codes is not counted twice against the set of groups.
    if (ansiCode(z) != c) continue;
    ++zeichen;
    gruppen.insert(Zeile_kodieren(QString(z)).mid(2, 3));
  }
  EXPECT_GT(zeichen, 250);
  EXPECT_EQ(gruppen.size(), zeichen);
}

TEST(Zeilencodec, DamageGivesError500) {
  const QString gut = Zeile_kodieren(QStringLiteral("07.03.0000"));
  struct Fall {
    const char* was;
    QString zeile;
  };
  QString ziffer = gut;
  // Position 4 is the last digit of the first group. It moves by one and stays a digit (9 becomes
  // 8), so length and form remain right and the check sum alone can reveal the damage.
  ziffer[4] = ziffer[4] == u'9' ? u'8' : QChar(ziffer[4].unicode() + 1);
  QString summe = gut;
  summe[summe.size() - 1] = summe.back() == u'0' ? u'1' : u'0';
  const std::vector<Fall> faelle = {{"a digit of a group", ziffer},
                                    {"the check sum", summe},
                                    {"a missing digit", gut.left(gut.size() - 1)},
                                    {"a letter", gut.left(5) + u'x' + gut.mid(6)},
                                    {"a wrong length", QStringLiteral("05") + gut.mid(2)}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    int fehler = 0;
    EXPECT_EQ(Zeile_dekodieren(f.zeile, fehler), QString());
    EXPECT_EQ(fehler, 500);
  }
  // Nothing to decode is no error.
  for (const QString& leer : {QString(), QStringLiteral("0000000"), QStringLiteral("abc")}) {
    int fehler = 0;
    EXPECT_EQ(Zeile_dekodieren(leer, fehler), QString());
    EXPECT_EQ(fehler, 0);
  }
  // Too long for the two digits of length.
  EXPECT_EQ(Zeile_kodieren(QString(100, u'a')), QString());
}

TEST(Versionen, NumbersAndServerTypes) {
  // The number is the text's digits without the dots, so versions compare as integers: 07.01.9999
  // gives 7019999, just below 7020000.
  EXPECT_EQ(Versionsnummer(QStringLiteral("07.02.0000")), 7020000);
  EXPECT_EQ(Versionsnummer(QStringLiteral("07.01.9999")), 7019999);
  EXPECT_EQ(Versionsnummer(QStringLiteral("06.99.9999")), 6999999);
  EXPECT_EQ(Versionsnummer(QStringLiteral("01.00.0000")), 1000000);
  EXPECT_EQ(Versionsnummer(QString()), 0);
  EXPECT_EQ(Servertyp_Code(QStringLiteral("FileServer")), 1);
  EXPECT_EQ(Servertyp_Code(QStringLiteral("TerminalServer")), 2);
  // The names are matched with their case; anything unknown gives 0, like an empty text.
  EXPECT_EQ(Servertyp_Code(QStringLiteral("fileserver")), 0);
  EXPECT_EQ(Servertyp_Code(QString()), 0);
}

TEST(Fehlermeldung, ShowsCodeEmptyLineAndText) {
  test::Meldungsrekorder rekorder;
  U = Updatezustand{};
  // Set beforehand, so that the zero at the end proves that one of the messages cleared the mark.
  U.Datei_kopiert[1] = 1;
  Fehlermeldung(40);
  Fehlermeldung(125);
  Fehlermeldung(101);
  ASSERT_EQ(rekorder.meldungen().size(), 3u);
  EXPECT_EQ(rekorder.texte()[0], QStringLiteral("(Fehler 40)\n\nDie Initialisierungsdatei des Updates ist fehlerhaft. "
                                                "Das Programmupdate ist nicht durchführbar."));
  EXPECT_EQ(rekorder.texte()[1], QStringLiteral("(Fehler 125)\n\nunbekannter Fehler"));
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  // The main program's failure keeps the installed version.
  EXPECT_EQ(U.Datei_kopiert[1], 0);
}

TEST(Kennwort, FromTheInstallationsSettingsWhateverItsVersionFile) {
  test::Testinstallation inst;
  U = Updatezustand{};
  U.Installationsordner = inst.programmordner() + u'/';
  // An empty version line, as a run cut off before the fix left it, changes nothing.
  for (const QString& version : {QStringLiteral("07.01.0000"), QStringLiteral("06.05.0000"), QString()}) {
    Ansi_Zeilen_schreiben(U.Installationsordner + QStringLiteral("version.dat"),
                          {Zeile_kodieren(version), Zeile_kodieren(QStringLiteral("Velkaro"))});
    EXPECT_EQ(DB_Kennwort(), QString::fromLatin1(test::Testinstallation::Passwort)) << version.toStdString();
  }
  // The program reads the same password.
  G.Programmordner = U.Installationsordner;
  EXPECT_EQ(DB_Passwort(), DB_Kennwort());
  // The new, empty password has to show at the next call, without U being reset in between.
  Installationskennwort_festlegen(U.Installationsordner, QString());
  EXPECT_EQ(DB_Kennwort(), QString());
}
