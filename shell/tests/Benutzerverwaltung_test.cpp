/*
 * Drives the user administration and password dialogs through their widgets and checks two
 * results: the messages shown and the user table read back from disk. The fixture writes three
 * users before each test. A test then builds a dialog, calls aktivieren(), works the controls and
 * compares the outcome. Control indexes count from 0 while table rows count from 1, so "Text1(1)"
 * is row 2. The recorder holds the messages and supplies queued answers, which lets message boxes
 * be tested without a person at the screen.
 */
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Zeilencodec.h"
#include "core/tests/support/Testinstallation.h"
#include "core/Benutzerdatei.h"
#include "shell/Passwort.h"
#include "shell/User.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
class Benutzerverwaltung : public ::testing::Test {
protected:
  // Runs once before the first test of this suite, because the dialogs are widgets and widgets
  // need an application object.
  static void SetUpTestSuite() { test::Testanwendung(); }
  // Column 1 of Namen is the name and column 2 the password, here in clear text. Row 1 is stored
  // as ADMIN on purpose: the dialog shows and saves it as Administrator.
  void SetUp() override {
    Benutzertabelle t;
    t.Namen[1][1] = "ADMIN";
    t.Namen[1][2] = "geheim";
    t.Ebenen[1] = 1;
    t.Einrichtungen[1] = -1;
    t.Namen[2][1] = "MEIER";
    t.Namen[2][2] = "Kurs2026";
    t.Ebenen[2] = 2;
    t.Einrichtungen[2] = 1;
    t.Namen[3][1] = "SCHULZ";
    t.Namen[3][2] = "abc";
    t.Ebenen[3] = 4;
    t.Einrichtungen[3] = 7; // a facility the installation does not have
    t.Leseflags[3] = 1;
    Benutzer_schreiben(t);
  }
  // Reads the table from disk, so a test sees what was really saved and not what the dialog holds
  // in memory. A read error is recorded as a failure here.
  Benutzertabelle lesen() {
    Benutzertabelle t;
    int f = 0;
    Benutzer_lesen(t, f);
    EXPECT_EQ(f, 0);
    return t;
  }
  // Looks a control up by object name and type together; the name goes into the failure text
  // because a lookup that finds nothing says little by itself.
  template <typename T> T* kind(QWidget& w, const QString& name) {
    T* k = w.findChild<T*>(name);
    EXPECT_TRUE(k) << name.toStdString();
    return k;
  }
  // Both members are built before SetUp() runs, so the installation is there when the user table
  // is written. A new fixture object for each test keeps one test's changes out of the next.
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
};
} // namespace

// The level boxes run on in fives, one group to a row: index = (row - 1) * 5 + (level - 1). Row 2
// with level 2 gives 5 + 1, hence "Check1(6)".
TEST_F(Benutzerverwaltung, AnzeigeOhnePasswoerter) {
  User f;
  f.aktivieren();
  EXPECT_EQ(kind<QLineEdit>(f, "Text1(0)")->text(), u"Administrator");
  EXPECT_FALSE(kind<QLineEdit>(f, "Text1(0)")->isEnabled());
  EXPECT_EQ(kind<QLineEdit>(f, "Text1(1)")->text(), u"MEIER");
  for (int r = 0; r < 3; ++r) {
    // Stored passwords never reach the screen. An empty box therefore cannot mean "no password"
    // for a known user; the save test shows that it keeps the old one.
    auto* p = kind<QLineEdit>(f, QStringLiteral("Text2(%1)").arg(r));
    EXPECT_TRUE(p->text().isEmpty());
    EXPECT_EQ(p->echoMode(), QLineEdit::Password);
  }
  EXPECT_TRUE(kind<QCheckBox>(f, "Check1(6)")->isChecked()); // row 2, level 2
  EXPECT_EQ(kind<QComboBox>(f, "Combo1(1)")->currentData().toInt(), 1);
  EXPECT_EQ(kind<QComboBox>(f, "Combo1(2)")->currentIndex(), -1); // facility 7 does not exist
  // One extra entry stands before the facilities, so index 1 is facility 1.
  EXPECT_EQ(kind<QComboBox>(f, "Combo1(1)")->count(), 1 + G.Einrichtungsanzahl);
  EXPECT_FALSE(kind<QLineEdit>(f, "Text2(5)")->isEnabled()); // free row
}

// The order matters: each complaint is cleared before the next is provoked, since texte().back()
// looks at the latest message only. SCHULZ comes first because his facility 7 leaves the box
// without a selection.
TEST_F(Benutzerverwaltung, PruefungUndSpeichern) {
  User f;
  f.aktivieren();
  f.show();
  int fehler = 0;
  f.Benutzer_pruefen(fehler);
  EXPECT_EQ(fehler, 1);
  EXPECT_EQ(rekorder.texte().back(), u"Die Einrichtungszugehörigkeit wurde für Benutzer SCHULZ nicht festgelegt.");
  kind<QComboBox>(f, "Combo1(2)")->setCurrentIndex(1);

  // Levels: one box of a row at most, and none at all stops the save.
  kind<QCheckBox>(f, "Check1(7)")->click(); // row 2, level 3
  EXPECT_FALSE(kind<QCheckBox>(f, "Check1(6)")->isChecked());
  // The first click moved the mark from level 2 to level 3; this second one takes it away again
  // and leaves MEIER with no level.
  kind<QCheckBox>(f, "Check1(7)")->click();
  f.Benutzer_pruefen(fehler);
  EXPECT_EQ(rekorder.texte().back(), u"Die Berechtigungsebene wurde für Benutzer MEIER nicht festgelegt.");
  kind<QCheckBox>(f, "Check1(5)")->click(); // level 1

  // Each case puts one wrong entry in free row 7. Blanks alone count as no password, one character
  // is too short for name and password alike, and "meier" collides with MEIER because names are
  // compared without case.
  const struct {
    int zeile;
    const char* name;
    const char* passwort;
    const char* meldung;
  } faelle[] = {
      {7, "X", "gut", "Der Benutzername des 7 . Eintrages ist zu kurz."},
      {7, "NEU", "", "Bei dem Benutzer NEU ist kein Zugangspasswort erfasst."},
      {7, "NEU", "  ", "Bei dem Benutzer NEU ist kein Zugangspasswort erfasst."},
      {7, "NEU", "a", "Das Passwort zu Benutzer NEU ist zu kurz."},
      {7, "meier", "gut", "Der Benutzername meier ist bereits an einen anderen Benutzer vergeben."},
  };
  for (const auto& c : faelle) {
    kind<QLineEdit>(f, QStringLiteral("Text1(%1)").arg(c.zeile - 1))->setText(c.name);
    kind<QLineEdit>(f, QStringLiteral("Text2(%1)").arg(c.zeile - 1))->setText(c.passwort);
    // setChecked() gives the same state on each pass, whereas click() would untick the box every
    // second time. For row 7 the index is 6 * 5 + 4 = 34.
    kind<QCheckBox>(f, QStringLiteral("Check1(%1)").arg((c.zeile - 1) * 5 + 4))->setChecked(true);
    kind<QComboBox>(f, QStringLiteral("Combo1(%1)").arg(c.zeile - 1))->setCurrentIndex(0);
    f.Benutzer_pruefen(fehler);
    EXPECT_EQ(fehler, 1) << c.name;
    EXPECT_EQ(rekorder.texte().back(), QString::fromUtf8(c.meldung));
    EXPECT_EQ(rekorder.meldungen().back().stil, 16);
  }
  kind<QLineEdit>(f, "Text1(6)")->setText("NEU");
  kind<QLineEdit>(f, "Text2(6)")->setText("Start1");
  // MEIER gets a new password, while the boxes of rows 1 and 3 stay empty, so one save covers both
  // replacing and keeping.
  kind<QLineEdit>(f, "Text2(1)")->setText("Anders");
  // Typed names keep to the plain characters of the user file.
  kind<QLineEdit>(f, "Text1(7)")->setFocus();
  // The brace is dropped from the typed keys, leaving "abc"; from the inserted text the umlaut is
  // dropped and "d" stays, which gives "abcd".
  QTest::keyClicks(kind<QLineEdit>(f, "Text1(7)"), "ab{c");
  kind<QLineEdit>(f, "Text1(7)")->insert(QStringLiteral("äd"));
  EXPECT_EQ(kind<QLineEdit>(f, "Text1(7)")->text(), u"abcd");
  // Row 8 must be free again, or a name without a password would stop the save below.
  kind<QLineEdit>(f, "Text1(7)")->clear();

  kind<QPushButton>(f, "Command3")->click();
  EXPECT_FALSE(f.geaendert());
  const Benutzertabelle t = lesen();
  EXPECT_EQ(t.Namen[1][1], u"Administrator");
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[1][2], "GEHEIM")); // kept, compared without case
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[2][2], "anders"));
  EXPECT_FALSE(Benutzerkennwort_passt(t.Namen[2][2], "Kurs2026"));
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[3][2], "abc"));
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[7][2], "start1"));
  EXPECT_EQ(t.Ebenen[2], 1);
  EXPECT_EQ(t.Einrichtungen[3], 1);
  // The read flag was never touched in the dialog and has to survive the rewriting of the table.
  EXPECT_EQ(t.Leseflags[3], 1);
  EXPECT_EQ(t.Namen[7][1], u"NEU");
  // Free rows keep an empty password; a filled one must be a hash after the save, including those
  // the fixture gave in clear text.
  for (int r = 1; r <= 24; ++r) EXPECT_TRUE(t.Namen[r][2].isEmpty() || Ist_Kennworthash(t.Namen[r][2])) << r;
}

// The inner block destroys the first dialog, so the second starts with no pending change. Typing a
// password counts as a change, and answering No keeps the dialog open.
TEST_F(Benutzerverwaltung, AbbrechenFragtNurNachAenderungen) {
  {
    User f;
    f.aktivieren();
    f.show();
    kind<QComboBox>(f, "Combo1(1)")->setCurrentIndex(0); // a facility alone is no change
    kind<QPushButton>(f, "Command1")->click();
    EXPECT_TRUE(rekorder.meldungen().empty());
    EXPECT_FALSE(f.isVisible());
  }
  User f;
  f.aktivieren();
  f.show();
  kind<QLineEdit>(f, "Text2(1)")->setFocus();
  QTest::keyClicks(kind<QLineEdit>(f, "Text2(1)"), "x");
  // The answer is queued before the click because the question is asked and answered inside
  // click().
  rekorder.antworten({AntwortNein});
  kind<QPushButton>(f, "Command1")->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, 36);
  EXPECT_TRUE(f.isVisible());
  // Enter in the last row's password box goes back to the first row's.
  kind<QLineEdit>(f, "Text2(23)")->setEnabled(true);
  // A disabled widget does not take the focus, so the box of this free row had to be enabled
  // first.
  kind<QLineEdit>(f, "Text2(23)")->setFocus();
  QTest::keyClick(kind<QLineEdit>(f, "Text2(23)"), Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), kind<QLineEdit>(f, "Text2(0)"));
}

// The signed-on user in G decides which row is changed. OK needs all three boxes filled, and
// refusals empty the boxes concerned, so the test fills them again before the next attempt.
TEST_F(Benutzerverwaltung, PasswortAendern) {
  G.Benutzername = "MEIER";
  G.Benutzernummer = 2;
  Passwort f;
  f.aktivieren();
  f.show();
  auto* alt = kind<QLineEdit>(f, "Text2");
  auto* neu0 = kind<QLineEdit>(f, "Text3(0)");
  auto* neu1 = kind<QLineEdit>(f, "Text3(1)");
  auto* ok = kind<QPushButton>(f, "Command2");
  EXPECT_EQ(kind<QLineEdit>(f, "Text1")->text(), u"MEIER");
  EXPECT_EQ(alt->echoMode(), QLineEdit::Password);
  alt->setText("x");
  neu0->setText("y");
  EXPECT_FALSE(ok->isEnabled());
  neu1->setText("y");
  EXPECT_TRUE(ok->isEnabled());

  // A wrong old password is refused on Enter and on OK alike.
  alt->setFocus();
  QTest::keyClick(alt, Qt::Key_Return);
  EXPECT_EQ(rekorder.texte().back(), u"Sie haben ein falsches Passwort erfaßt.");
  EXPECT_TRUE(alt->text().isEmpty());
  alt->setText("falsch");
  ok->click();
  // Exactly two messages: one from Enter and one from OK, none doubled.
  EXPECT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte().back(), u"Sie haben ein falsches Passwort erfaßt.");

  alt->setText("kurs2026"); // another letter case than stored
  alt->setFocus();
  QTest::keyClick(alt, Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), neu0);
  neu0->setText("Neu1");
  neu1->setText("NEUX");
  ok->click();
  EXPECT_EQ(rekorder.texte().back(),
            u"Die Wiederholung des neuen Passwortes und das neue Passwort sind nicht identisch.");
  EXPECT_TRUE(neu0->text().isEmpty() && neu1->text().isEmpty());
  // The old password is still in its box, so OK is enabled again. "z" and "Z" count as the same
  // password and are refused for their length only.
  neu0->setText("z");
  neu1->setText("Z");
  ok->click();
  EXPECT_EQ(rekorder.texte().back(), u"Das neue Passwort muß mindesten zwei Zeichen lang sein.");
  // Taken just before the successful change, to prove that it alters row 2 and leaves the other
  // users' data as it was.
  const Benutzertabelle vorher = lesen();
  neu0->setText("Neu1");
  neu1->setText("NEU1");
  ok->click();
  EXPECT_FALSE(f.isVisible());
  const Benutzertabelle t = lesen();
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[2][2], "neu1"));
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[1][2], "geheim"));
  EXPECT_EQ(t.Namen[3][2], vorher.Namen[3][2]);
  EXPECT_EQ(t.Ebenen, vorher.Ebenen);
  EXPECT_EQ(t.Einrichtungen, vorher.Einrichtungen);
  EXPECT_EQ(t.Leseflags, vorher.Leseflags);
}
