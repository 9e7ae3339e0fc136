/*
 * Checks how the database key reaches a user at login. Each user has an own copy of the key,
 * wrapped under the password and bound to the user number, and a successful login unwraps it into
 * G.Datenbankpasswort. The fixture starts with the key still readable in the installation; signing
 * on in that state creates the wrapped copy, so both users must sign on before the readable key is
 * removed. From there the tests change the user file, the passwords or the wrapped copies, partly
 * through the forms, and check who still gets the key.
 */
#include "core/Benutzerdatei.h"
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Zeilencodec.h"
#include "core/Zugang.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Login.h"
#include "shell/Passwort.h"
#include "shell/User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Lets a test write a line of the user file directly, past Benutzer_schreiben, for example to
// plant a password that is not hashed.
QString codiert(QString klar) { return Zeile_verschluesseln(klar); }
QString klar(QString zeile) { return Zeile_entschluesseln(zeile); }

const QString Schluessel = QString::fromLatin1(test::Testinstallation::Passwort);

// A tests' installation (key in the clear in Installation.ini) with an administrator
// and a user of level 3 in facility 1.
class Zugang : public ::testing::Test {
protected:
  // Once for the suite and before the first fixture, because the form tests create widgets and Qt
  // needs its application object for them.
  static void SetUpTestSuite() { test::Testanwendung(); }
  // Runs after the members inst and rekorder are built, so the installation is in place when the
  // user file is written.
  void SetUp() override {
    Benutzertabelle t;
    // Index 1 of the second dimension is the name, index 2 the password. Users are counted from 1.
    t.Namen[1][1] = QStringLiteral("Administrator");
    t.Namen[1][2] = QStringLiteral("Chef-2026");
    t.Ebenen[1] = 1;
    t.Einrichtungen[1] = -1;
    t.Namen[2][1] = QStringLiteral("MEIER");
    t.Namen[2][2] = QStringLiteral("Kurs2026");
    t.Ebenen[2] = 3;
    t.Einrichtungen[2] = 1;
    Benutzer_schreiben(t);
  }
  // Reads the table from disk for each attempt, so a change to the file counts at once. G is
  // cleared first: what it holds afterwards was set by this attempt.
  Anmeldepruefung anmelden(const QString& name, const QString& kennwort) {
    Benutzertabelle t;
    int f = 0;
    Benutzer_lesen(t, f);
    G.Anmeldung_ok = false;
    G.Datenbankpasswort.clear();
    return Anmeldung_pruefen(name, kennwort, t);
  }
  // Both logins sign on once while the key is in the clear, then it is taken out.
  void umstellen() {
    ASSERT_EQ(anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026")), Anmeldepruefung::Angemeldet);
    // The name and password differ in case from the stored "MEIER" and "Kurs2026" and must still
    // match.
    ASSERT_EQ(anmelden(QStringLiteral("meier"), QStringLiteral("KURS2026")), Anmeldepruefung::Angemeldet);
    Klares_Installationskennwort_entfernen(G.Programmordner);
    ASSERT_TRUE(Klares_Installationskennwort(G.Programmordner).isEmpty());
  }
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
};

// Opens the facility database with the plain sqlcipher client, as a group member would.
bool sqlcipher_oeffnet(const QString& datenbank, const QString& schluessel) {
  QString sql = schluessel;
  sql.replace(u'\'', QStringLiteral("''"));
  QProcess p;
  // With -bail the client stops at the first error, so its exit code tells whether the key was
  // accepted.
  p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), datenbank});
  p.waitForStarted();
  // The page size the installation's databases are laid out with.
  p.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = %2;\nSELECT count(*) FROM sqlite_master;\n")
              .arg(sql)
              .arg(Seitengroesse_neu)
              .toUtf8());
  // Ends the client's input. Without it the client would wait for more statements until the 30
  // seconds are over.
  p.closeWriteChannel();
  p.waitForFinished(30000);
  return p.exitCode() == 0 && p.readAllStandardOutput().trimmed().toInt() > 0;
}

} // namespace

TEST_F(Zugang, anmeldungWickeltDenSchluesselFuerJedenNutzerEinUndFindetIhnDannOhneKlartext) {
  ASSERT_EQ(anmelden(QStringLiteral("MEIER"), QStringLiteral("Kurs2026")), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Datenbankpasswort, Schluessel);
  ASSERT_EQ(Benutzerschluessel(2).size(), 1);
  EXPECT_FALSE(Benutzerschluessel(2)[0].contains(Schluessel));
  EXPECT_TRUE(Benutzerschluessel(1).isEmpty()); // the administrator has not signed on yet
  Klares_Installationskennwort_entfernen(G.Programmordner);

  // The case differs from the sign-on that wrapped the key, so the wrapping has to ignore case
  // just as the password check does.
  ASSERT_EQ(anmelden(QStringLiteral("Meier"), QStringLiteral("KURS2026")), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Datenbankpasswort, Schluessel);
  // A login that never signed on while the key stood in the clear has none to unwrap.
  EXPECT_THROW(
      {
        try {
          // EXPECT_THROW looks at the type only, so the message is compared here and the exception
          // then thrown on.
          anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026"));
        } catch (const Fehler& f) {
          EXPECT_EQ(f.meldung(), Meldung_kein_Schluessel(1));
          throw;
        }
      },
      Fehler);
  EXPECT_FALSE(G.Anmeldung_ok);
  EXPECT_TRUE(G.Datenbankpasswort.isEmpty());
}

TEST_F(Zugang, einLesbaresPasswortWirdBeiDerErstenAnmeldungGehasht) {
  // An old file: MEIER's password as typed.
  auto zeilen = *Ansi_Zeilen_lesen(Benutzerdatei());
  // The password lines of two neighbouring entries lie five apart: index 1 for entry 1, index 5 +
  // 1 = 6 for entry 2.
  zeilen[5 + 1] = codiert(QStringLiteral("Kurs2026"));
  Ansi_Zeilen_schreiben(Benutzerdatei(), zeilen);
  const QString admin_vorher = zeilen[1];
  ASSERT_EQ(anmelden(QStringLiteral("meier"), QStringLiteral("kurs2026")), Anmeldepruefung::Angemeldet);
  Benutzertabelle t;
  int f = 0;
  Benutzer_lesen(t, f);
  EXPECT_TRUE(Ist_Kennworthash(t.Namen[2][2]));
  // The login was typed in small letters and the check uses capitals, so the stored hash must not
  // depend on case.
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[2][2], QStringLiteral("KURS2026")));
  EXPECT_EQ(Ansi_Zeilen_lesen(Benutzerdatei())->at(1), admin_vorher); // the others as they were
  EXPECT_EQ(t.Ebenen[2], 3);
  EXPECT_EQ(anmelden(QStringLiteral("meier"), QStringLiteral("kurs2026")), Anmeldepruefung::Angemeldet);
}

// A password written into the file can pass the password check, but the wrapped key still opens
// only with the password it was wrapped under. The login therefore ends in a Fehler, not in
// Ungueltig, and G stays empty.
TEST_F(Zugang, einBearbeiteterEintragOeffnetDieDatenbankNicht) {
  umstellen();
  // A group member without an account writes his own password into the administrator's
  // entry, once readable and once as a hash, and gives MEIER's entry level 1.
  for (const QString& eingetragen : {QStringLiteral("Boese-123"), Benutzerkennwort_hash(QStringLiteral("Boese-123"))}) {
    auto zeilen = *Ansi_Zeilen_lesen(Benutzerdatei());
    zeilen[1] = codiert(eingetragen);
    Ansi_Zeilen_schreiben(Benutzerdatei(), zeilen);
    EXPECT_THROW(anmelden(QStringLiteral("Administrator"), QStringLiteral("Boese-123")), Fehler);
    EXPECT_FALSE(G.Anmeldung_ok);
    EXPECT_TRUE(G.Datenbankpasswort.isEmpty());
  }
  // Copying MEIER's wrapped key to entry 1 does not help either: it is bound to its number.
  Benutzerschluessel_setzen({{1, Benutzerschluessel(2)}});
  auto zeilen = *Ansi_Zeilen_lesen(Benutzerdatei());
  // Entry 1 now has both the password line and the wrapped key of entry 2, so "Kurs2026" fits
  // both. The user number is the one thing left that differs.
  zeilen[1] = zeilen[5 + 1];
  Ansi_Zeilen_schreiben(Benutzerdatei(), zeilen);
  EXPECT_THROW(anmelden(QStringLiteral("Administrator"), QStringLiteral("Kurs2026")), Fehler);
  EXPECT_FALSE(G.Anmeldung_ok);
}

TEST_F(Zugang, nichtsImProgrammordnerOeffnetDieDatenbankMitDemSqlcipherClient) {
  umstellen();
  Datenbank::alle_schliessen();
  const QString db = G.Programmordner + QStringLiteral("E001/velkaro.mdb");
  // The counter-check: if the client were missing or its statements wrong, each candidate below
  // would fail too and the test would prove nothing.
  ASSERT_TRUE(sqlcipher_oeffnet(db, Schluessel)); // the client does open it with the key
  // Every line of every text file, each value after "=", each part between "$" and the
  // decoded lines of user.dat.
  QSet<QString> kandidaten;
  QDirIterator it(G.Programmordner, {QStringLiteral("*.ini"), QStringLiteral("*.dat"), QStringLiteral("*.INI"),
                                     QStringLiteral("*.DAT")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString datei = it.next();
    for (const QString& z : Ansi_Zeilen_lesen(datei).value_or(QStringList{})) {
      // section takes all that follows the first "=", so "a=b=c" gives "b=c". A line without "="
      // gives an empty text, which is taken out after the loop.
      for (const QString& k : QStringList{z, z.section(u'=', 1), klar(z)}) {
        kandidaten << k;
        for (const QString& teil : k.split(u'$')) kandidaten << teil;
      }
    }
  }
  kandidaten.remove(QString());
  // A wrong folder or filter would leave nothing to try, and the loop below would pass without a
  // check.
  ASSERT_GT(kandidaten.size(), 20);
  for (const QString& k : kandidaten) EXPECT_FALSE(sqlcipher_oeffnet(db, k)) << k.toStdString();
}

TEST_F(Zugang, passwortaenderungWickeltDenSchluesselNeuEin) {
  umstellen();
  ASSERT_EQ(anmelden(QStringLiteral("MEIER"), QStringLiteral("Kurs2026")), Anmeldepruefung::Angemeldet);
  Passwort f;
  f.aktivieren();
  f.show();
  f.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("Kurs2026"));
  f.findChild<QLineEdit*>(QStringLiteral("Text3(0)"))->setText(QStringLiteral("Neu-2027"));
  // Differs from the first entry in case only and must be accepted as its repetition.
  f.findChild<QLineEdit*>(QStringLiteral("Text3(1)"))->setText(QStringLiteral("neu-2027"));
  f.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(Benutzerschluessel(2).size(), 1); // the old wrapped key is gone
  // Ungueltig and no Fehler: the old password already fails the password check, before a missing
  // key could matter.
  EXPECT_EQ(anmelden(QStringLiteral("MEIER"), QStringLiteral("Kurs2026")), Anmeldepruefung::Ungueltig);
  ASSERT_EQ(anmelden(QStringLiteral("MEIER"), QStringLiteral("NEU-2027")), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Datenbankpasswort, Schluessel);
}

TEST_F(Zugang, dieBenutzerverwaltungGibtNeuenPasswoertenDenSchluesselDesAdministrators) {
  umstellen();
  // The installation no longer holds a readable key, so the one that this sign-on puts into G is
  // what the form can wrap for new passwords.
  ASSERT_EQ(anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026")), Anmeldepruefung::Angemeldet);
  {
    User f;
    f.aktivieren();
    f.show();
    // The controls count from 0 and the users from 1: index 4 is user 5, and index 1 further down
    // is MEIER, user 2.
    f.findChild<QLineEdit*>(QStringLiteral("Text1(4)"))->setText(QStringLiteral("SCHULZ"));
    f.findChild<QLineEdit*>(QStringLiteral("Text2(4)"))->setText(QStringLiteral("Start-1"));
    // Five boxes to a row: 4 * 5 + 3 = 23 is the fourth box of the fifth row.
    f.findChild<QCheckBox*>(QStringLiteral("Check1(23)"))->setChecked(true); // row 5, level 4
    f.findChild<QComboBox*>(QStringLiteral("Combo1(4)"))->setCurrentIndex(1);
    // MEIER's row loses its name: his entry is free and his wrapped key goes.
    f.findChild<QLineEdit*>(QStringLiteral("Text1(1)"))->clear();
    f.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    ASSERT_FALSE(f.geaendert()) << rekorder.texte().join(u'\n').toStdString();
  }
  EXPECT_TRUE(Benutzerschluessel(2).isEmpty());
  ASSERT_EQ(anmelden(QStringLiteral("schulz"), QStringLiteral("start-1")), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Benutzernummer, 5);
  EXPECT_EQ(G.Datenbankpasswort, Schluessel);
  // Closes what is still open, so that oeffnen has to work with the key from this sign-on.
  Datenbank::alle_schliessen();
  EXPECT_NO_THROW(Datenbank::oeffnen(G.Programmordner + QStringLiteral("E001/velkaro.mdb"), G.Datenbankpasswort));
  Datenbank::alle_schliessen();
}

TEST_F(Zugang, dieBenutzerverwaltungZeigtWerKeinenZugangHatUndGibtIhnMitEinemNeuenPasswort) {
  umstellen();
  // MEIER's wrapped key is lost (or held the key before a change of it).
  Benutzerschluessel_setzen({{2, {}}});
  try {
    anmelden(QStringLiteral("MEIER"), QStringLiteral("Kurs2026"));
    // Reached when the login does not throw; without this line such a login would go unnoticed.
    ADD_FAILURE() << "angemeldet ohne Schlüssel";
  } catch (const Fehler& f) {
    EXPECT_EQ(f.meldung(), Meldung_kein_Schluessel(2));
    EXPECT_TRUE(f.meldung().contains(QStringLiteral("wenden Sie sich an einen Administrator (Administrator)")));
  }
  ASSERT_EQ(anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026")), Anmeldepruefung::Angemeldet);
  User f;
  f.aktivieren();
  f.show();
  auto* hinweis = f.findChild<QLabel*>(QStringLiteral("lblOhneZugang"));
  ASSERT_NE(hinweis, nullptr);
  EXPECT_TRUE(hinweis->isVisible());
  EXPECT_TRUE(hinweis->text().endsWith(QStringLiteral(": MEIER"))) << hinweis->text().toStdString();
  // The row without a key is marked in its password field; the other one only says that an empty
  // field keeps the password.
  EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Text2(1)"))->placeholderText(), QStringLiteral("ohne Zugang"));
  EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Text2(0)"))->placeholderText(), QStringLiteral("unverändert"));
  // One step: the new password, saved.
  f.findChild<QLineEdit*>(QStringLiteral("Text2(1)"))->setText(QStringLiteral("Neu-2027"));
  f.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  ASSERT_FALSE(f.geaendert()) << rekorder.texte().join(u'\n').toStdString();
  // Saving alone must update the hint, without opening the form again.
  EXPECT_FALSE(hinweis->isVisible());
  ASSERT_EQ(anmelden(QStringLiteral("meier"), QStringLiteral("neu-2027")), Anmeldepruefung::Angemeldet);
  EXPECT_EQ(G.Datenbankpasswort, Schluessel);
}

// Tests the wrapping by itself, without login or user file. A wrong password, another binding, a
// damaged text or one that was never wrapped must give no value, rather than a wrong key or an
// exception.
TEST(Schluesselhuelle, oeffnetNurMitKennwortUndBindung) {
  const QString s = Schluessel_erzeugen();
  EXPECT_NE(s, Schluessel_erzeugen());
  const QString v = Schluessel_verpacken(s, QStringLiteral("Kennwort-1"), QStringLiteral("Benutzer 3"));
  EXPECT_FALSE(v.contains(s));
  EXPECT_EQ(Schluessel_auspacken(v, QStringLiteral("Kennwort-1"), QStringLiteral("Benutzer 3")), s);
  EXPECT_FALSE(Schluessel_auspacken(v, QStringLiteral("Kennwort-2"), QStringLiteral("Benutzer 3")));
  EXPECT_FALSE(Schluessel_auspacken(v, QStringLiteral("Kennwort-1"), QStringLiteral("Benutzer 4")));
  QString kaputt = v;
  // An A becomes B and any other character becomes A, so the text is sure to change by one
  // character.
  kaputt[kaputt.size() - 3] = kaputt[kaputt.size() - 3] == u'A' ? u'B' : u'A';
  EXPECT_FALSE(Schluessel_auspacken(kaputt, QStringLiteral("Kennwort-1"), QStringLiteral("Benutzer 3")));
  EXPECT_FALSE(Schluessel_auspacken(QStringLiteral("Molte"), QStringLiteral("Kennwort-1"), QStringLiteral("x")));
}
