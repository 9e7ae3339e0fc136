/*
 * Checks the sign-on in two ways: Anmeldung_pruefen is called directly with a user table, and the
 * Login dialog is driven by simulated keys and clicks. Users are written to the file and read back
 * first, so the comparison runs against what the file delivers. A successful sign-on leaves its
 * result in G as user number, user name and rights per slot; several tests preset these with
 * values no sign-on in them produces, which shows whether a refusal or an untouched slot really
 * stayed as it was.
 */
#include "shell/Login.h"

#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// One row of the user table, with nummer as its index in the table's arrays. In the cases below,
// einrichtung names the slot that gets ebene, -1 spreads ebene over slots 1 to 10, and lesen
// decides whether the remaining slots get 5 or 0.
struct Nutzer {
  int nummer;
  const char* name;
  const char* kennwort;
  int ebene, einrichtung, lesen;
};

// Users written into a real user.dat and read back as the dialog does.
Benutzertabelle anlegen(std::initializer_list<Nutzer> nutzer) {
  Benutzertabelle t;
  for (const Nutzer& n : nutzer) {
    // Index 1 of a row in Namen holds the name and index 2 the password.
    t.Namen[n.nummer][1] = QString::fromUtf8(n.name);
    t.Namen[n.nummer][2] = QString::fromUtf8(n.kennwort);
    t.Ebenen[n.nummer] = n.ebene;
    t.Einrichtungen[n.nummer] = n.einrichtung;
    t.Leseflags[n.nummer] = n.lesen;
  }
  Benutzer_schreiben(t);
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  return t;
}

// One sign-on and the rights it must leave behind. The name becomes part of the generated test's
// name, so it has to be unique and made of plain letters and digits.
struct Rechtefall {
  const char* name;
  Nutzer nutzer;
  std::array<int, 11> rechte; // expected Berechtigungen 0..10 (slot 0 starts at 9)
};

class Anmelderechte : public ::testing::TestWithParam<Rechtefall> {};

TEST_P(Anmelderechte, jeEinrichtungAusDemEintrag) {
  const Rechtefall f = GetParam();
  test::Testinstallation inst;
  // In the case administratorImmerAlle the second user has number 1 as well and overwrites the
  // first with the same values.
  const Benutzertabelle t = anlegen({{1, "Administrator", "adm1n", 2, 3, 0}, f.nutzer});
  // No case grants level 9, so a 9 found afterwards marks a slot the sign-on did not write. Slot 0
  // keeps it in all cases except keineEigeneEinrichtung.
  G.Berechtigungen.fill(9);
  ASSERT_EQ(Anmeldung_pruefen(QString::fromUtf8(f.nutzer.name), QString::fromUtf8(f.nutzer.kennwort), t),
            Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Berechtigungen, f.rechte);
  EXPECT_EQ(G.Benutzernummer, f.nutzer.nummer);
}

// In the first case level 2 goes to slot 3, and slots 1, 2 and 4 to 10 get 5 because lesen is 1;
// with lesen 0 they get 0. User number 1 gets its level in slots 1 to 10 although its entry names
// only 3. An einrichtung of 0 puts level 4 into slot 0, while 12 lies outside the eleven slots, so
// level 2 appears nowhere.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Anmelderechte,
    ::testing::Values(
        Rechtefall{"eigeneMitLesen", {5, "Kurs", "kurs", 2, 3, 1}, {9, 5, 5, 2, 5, 5, 5, 5, 5, 5, 5}},
        Rechtefall{"eigeneOhneLesen", {5, "Kurs", "kurs", 2, 3, 0}, {9, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
        Rechtefall{"alleEinrichtungen", {6, "Leitung", "lt", 3, -1, 0}, {9, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        Rechtefall{"administratorImmerAlle", {1, "Administrator", "adm1n", 2, 3, 0}, {9, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        Rechtefall{"keineEigeneEinrichtung", {7, "Neu", "neu", 4, 0, 1}, {4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        Rechtefall{"einrichtungAusserhalb", {8, "Fremd", "fremd", 2, 12, 1}, {9, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three users share the name Meier, so the password decides between them: a mismatch at number 3
// must not end the search, and the match at number 4 wins although number 5 fits equally.
TEST(Anmeldung, namenUndKennwoerterWerdenOhneGrossKleinVerglichen) {
  test::Testinstallation inst;
  const Benutzertabelle t = anlegen({{1, "Administrator", "adm1n", 1, -1, 1},
                                     {3, "Meier", "Erstes", 2, 1, 0},
                                     {4, "Meier", "Zweites", 3, 1, 0},
                                     {5, "Meier", "Zweites", 4, 1, 0}});
  struct Fall {
    const char* name;
    const char* kennwort;
    Anmeldepruefung ergebnis;
    int nummer;
  };
  // The name is not trimmed, so a leading blank makes it a different one. A single character as
  // name or password yields ZuKurz instead of Ungueltig. The number 0 in the refused rows is a
  // filler that is not compared.
  const Fall faelle[] = {
      {"meier", "ERSTES", Anmeldepruefung::Angemeldet, 3},
      {"MEIER", "zweites", Anmeldepruefung::Angemeldet, 4}, // the lower of two equal entries
      {" Meier", "Erstes", Anmeldepruefung::Ungueltig, 0},
      {"Meier", "E", Anmeldepruefung::ZuKurz, 0},
      {"M", "Erstes", Anmeldepruefung::ZuKurz, 0},
      {"Meier", "Drittes", Anmeldepruefung::Ungueltig, 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.name) + "/" + f.kennwort);
    // No user has the number -5, so finding it again after a refusal proves that the failed
    // attempt left the number alone.
    G.Benutzernummer = -5;
    G.Benutzername.clear();
    EXPECT_EQ(Anmeldung_pruefen(QString::fromUtf8(f.name), QString::fromUtf8(f.kennwort), t), f.ergebnis);
    if (f.ergebnis == Anmeldepruefung::Angemeldet) {
      EXPECT_EQ(G.Benutzernummer, f.nummer);
      EXPECT_EQ(G.Benutzername, QString::fromUtf8(f.name).toUpper());
    } else {
      EXPECT_EQ(G.Benutzernummer, -5);
    }
  }
}

TEST(Anmeldung, wartungszugangNurAusDerEinstellungUndMitGrossKlein) {
  test::Testinstallation inst;
  const Benutzertabelle t = anlegen({{1, "Administrator", "adm1n", 1, -1, 1}});
  // Without a stored maintenance login, the pair is refused like any unknown user.
  EXPECT_EQ(Anmeldung_pruefen(QStringLiteral("QVT"), QStringLiteral("9527"), t), Anmeldepruefung::Ungueltig);

  Wartungszugang_schreiben(QStringLiteral("QVT"), QStringLiteral("9527"), QString::fromLatin1(test::Testinstallation::Passwort));
  G.Berechtigungen.fill(0);
  EXPECT_EQ(Anmeldung_pruefen(QStringLiteral("qvt"), QStringLiteral("9527"), t), Anmeldepruefung::Ungueltig);
  ASSERT_EQ(Anmeldung_pruefen(QStringLiteral("QVT"), QStringLiteral("9527"), t), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Benutzername, QStringLiteral("QVT"));
  EXPECT_EQ(G.Benutzernummer, 0);
  // Slot 0 is included here, unlike a user with einrichtung -1, whose sign-on leaves slot 0 as it
  // was.
  for (int e = 0; e <= 10; ++e) EXPECT_EQ(G.Berechtigungen[e], 1) << e;
}

// The maintenance login owns its exact spelling, so a refusal never costs a second
// comparison against a user of that name; the user signs on in another case.
TEST(Anmeldung, wartungszugangUndGleichnamigerBenutzer) {
  test::Testinstallation inst;
  const Benutzertabelle t = anlegen({{1, "Administrator", "adm1n", 1, -1, 1}, {2, "QVT", "kurs", 3, -1, 0}});
  Wartungszugang_schreiben(QStringLiteral("QVT"), QStringLiteral("Pflege-Kennwort-2026"),
                           QString::fromLatin1(test::Testinstallation::Passwort));
  EXPECT_EQ(Anmeldung_pruefen(QStringLiteral("QVT"), QStringLiteral("kurs"), t), Anmeldepruefung::Ungueltig);
  ASSERT_EQ(Anmeldung_pruefen(QStringLiteral("qvt"), QStringLiteral("kurs"), t), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Benutzernummer, 2);
  ASSERT_EQ(Anmeldung_pruefen(QStringLiteral("QVT"), QStringLiteral("Pflege-Kennwort-2026"), t),
            Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Benutzernummer, 0);
  // A password still readable in the table signs on.
  Benutzertabelle alt = t;
  // The change is made in a copy. The entry is upper case and the attempt below lower case, so a
  // readable password is compared without regard to case too.
  alt.Namen[2][2] = QStringLiteral("LESBAR");
  EXPECT_EQ(Anmeldung_pruefen(QStringLiteral("qvt"), QStringLiteral("falsch"), alt), Anmeldepruefung::Ungueltig);
  G.Benutzernummer = -5;
  EXPECT_EQ(Anmeldung_pruefen(QStringLiteral("qvt"), QStringLiteral("lesbar"), alt), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Benutzernummer, 2);
}

TEST(Anmeldedialog, meldetFehlversucheUndBremstWiederholungen) {
  test::Testinstallation inst;
  // The returned table is not needed: the dialog is handed none, so the user reaches it through
  // the file.
  anlegen({{1, "Administrator", "adm1n", 1, -1, 1}});
  test::Testanwendung();
  test::Meldungsrekorder meldungen;
  Login dialog;
  dialog.show();
  // A widget reports hasFocus only while its window is active, so the focus check below depends on
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClicks(dialog.txtUserName, QStringLiteral("administrator"));
  // Return in the name field moves on to the password instead of attempting a sign-on.
  QTest::keyClick(dialog.txtUserName, Qt::Key_Return);
  EXPECT_TRUE(dialog.txtPassword->hasFocus());

  for (int versuch = 1; versuch <= 3; ++versuch) {
    dialog.txtPassword->setText(QStringLiteral("falsch"));
    QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
  }
  ASSERT_EQ(meldungen.texte(), QStringList(3, QStringLiteral("Ungültiges Kennwort, versuchen Sie es noch einmal!")));
  EXPECT_TRUE(dialog.isVisible());
  // A refused password is emptied, the name stays.
  EXPECT_TRUE(dialog.txtPassword->text().isEmpty());
  EXPECT_EQ(dialog.txtUserName->text(), QStringLiteral("administrator"));

  // From the third failure on the dialog takes no attempt until the wait is over,
  // and says how long it lasts.
  EXPECT_FALSE(dialog.cmdOK->isEnabled());
  EXPECT_TRUE(dialog.lblWarten->isVisible());
  EXPECT_EQ(dialog.lblWarten->text(), Login::Wartetext(Login::Wartezeit_ms(3) / 1000));
  EXPECT_EQ(Login::Wartetext(1), u"Nach mehreren Fehlversuchen ist der nächste Versuch erst in 1 Sekunde möglich.");
  // The password is the right one, so only the running wait can be what holds the attempt back. It
  // is ignored silently: the message count stays at 3.
  dialog.txtPassword->setText(QStringLiteral("adm1n"));
  QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(meldungen.texte().size(), 3);
  // The macro keeps the event loop running, which the dialog's timer needs to end the wait; the
  // extra second absorbs timer delay.
  QTRY_VERIFY_WITH_TIMEOUT(dialog.cmdOK->isEnabled(), Login::Wartezeit_ms(3) + 1000);
  EXPECT_FALSE(dialog.lblWarten->isVisible());

  // The next failure waits longer; the text counts the seconds down.
  dialog.txtPassword->setText(QStringLiteral("falsch"));
  // The count of failures survives the end of the wait, so this one is the fourth and not a new
  // first.
  QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
  const int sekunden = Login::Wartezeit_ms(4) / 1000;
  // With a wait of only one second the button would come back before the text could show a lower
  // number.
  ASSERT_GE(sekunden, 2);
  EXPECT_EQ(dialog.lblWarten->text(), Login::Wartetext(sekunden));
  QTRY_COMPARE_WITH_TIMEOUT(dialog.lblWarten->text(), Login::Wartetext(sekunden - 1), 1500);
  EXPECT_FALSE(dialog.cmdOK->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(dialog.cmdOK->isEnabled(), Login::Wartezeit_ms(4) + 1000);
  EXPECT_FALSE(dialog.lblWarten->isVisible());

  dialog.txtPassword->setText(QStringLiteral("adm1n"));
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(G.Anmeldung_ok);
  EXPECT_EQ(G.Benutzername, QStringLiteral("ADMINISTRATOR"));
  EXPECT_EQ(G.Benutzernummer, 1);
}

TEST(Anmeldedialog, abbrechenMeldetNichtAn) {
  test::Testinstallation inst;
  test::Testanwendung();
  // Starting from true makes the false below the dialog's doing and not a leftover default.
  G.Anmeldung_ok = true;
  Login dialog;
  dialog.show();
  dialog.cmdCancel->click();
  EXPECT_FALSE(G.Anmeldung_ok);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(Anmeldedialog, wartezeitWaechstAbDemDrittenFehlversuch) {
  EXPECT_EQ(Login::Wartezeit_ms(1), 0);
  EXPECT_EQ(Login::Wartezeit_ms(2), 0);
  int vorher = 0;
  // The wait may stay level but never shrink, and is capped at 30 seconds; strict growth is
  // demanded only from the third to the fourth failure.
  for (int n = 3; n <= 12; ++n) {
    const int jetzt = Login::Wartezeit_ms(n);
    EXPECT_GE(jetzt, vorher) << n;
    EXPECT_LE(jetzt, 30000) << n;
    vorher = jetzt;
  }
  EXPECT_GT(Login::Wartezeit_ms(4), Login::Wartezeit_ms(3));
}

} // namespace
