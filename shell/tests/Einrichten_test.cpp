/*
 * Tests laying out an installation, partly by calling Installation_anlegen() directly and partly
 * by starting the setup tool as a process of its own. The results are judged from outside: exit
 * code and error text, whether the folder exists, and whether the database opens and a login is
 * accepted. A refused call must leave no folder behind, and several tests count on that by using
 * the same path again afterwards. The checks share the global G, so its folder and key are set or
 * cleared before they are relied on.
 */
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"
#include "core/Benutzerdatei.h"
#include "shell/Login.h"
#include "core/Zugang.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

// Lets GoogleTest print a QString as text in failure messages. It must stand in the global
// namespace, where QString is declared, because it is found through its argument's namespace.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;

namespace {

// In these tests code 0 means laid out or changed, 1 that a password was refused or absent, and 2
// that the command line itself was not accepted.
struct Lauf {
  int code;
  QString fehler;
};

// The installation tool as a user runs it, with no terminal for a password prompt.
Lauf einrichten(const QStringList& argumente) {
  // VELKARO_EINRICHTEN must be a string literal holding the tool's path, as QStringLiteral takes
  // nothing else. The wait of two minutes replaces Qt's default of 30 seconds.
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral(VELKARO_EINRICHTEN), argumente);
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The counter gives each call a new file name, so several passwords can lie side by side in one
// folder. The bytes are written as given, line ends included, and the file is closed on return,
// before the tool opens it.
QString kennwortdatei(const QTemporaryDir& d, const QByteArray& inhalt) {
  static int nummer = 0;
  const QString pfad = d.filePath(QStringLiteral("kennwort%1").arg(++nummer));
  QFile f(pfad);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(inhalt);
  return pfad;
}

// Signs on against the laid-out installation as the program does.
Anmeldepruefung pruefen(const QString& programm, const QString& name, const QString& kennwort) {
  // The slash is needed because file names are appended directly to this folder. The change to G
  // stays after the call, and a successful login also leaves the database key there for the
  // caller.
  G.Programmordner = programm + u'/';
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  return Anmeldung_pruefen(name, kennwort, t);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the table.
struct Passwortfall {
  const char* name;
  QString passwort;
  bool angenommen;
};

class Datenbankpasswort : public ::testing::TestWithParam<Passwortfall> {};

// A password the settings file would not give back unchanged is refused before
// anything is laid out; every other one opens its database from the settings.
TEST_P(Datenbankpasswort, nurWasDieEinstellungZuruecklesenKann) {
  // A refused password ends the test in the first branch. An accepted one travels the whole way:
  // written by the setup, read back from the settings file, compared, and then used to open the
  // database.
  const Passwortfall& f = GetParam();
  QTemporaryDir d;
  Installationsvorgaben v;
  v.programmordner = d.filePath(QStringLiteral("programm"));
  v.passwort = f.passwort;
  if (!f.angenommen) {
    // Caught by hand rather than with EXPECT_THROW, because the start of the message matters as
    // well as the type.
    try {
      Installation_anlegen(v);
      ADD_FAILURE() << "angenommen";
    } catch (const Fehler& e) {
      EXPECT_TRUE(e.meldung().startsWith(u"Das Datenbankpasswort kann nicht verwendet werden: "))
          << e.meldung().toStdString();
    }
    EXPECT_FALSE(QDir(v.programmordner).exists());
    EXPECT_EQ(Datenbankpasswort_Fehler(f.passwort).isEmpty(), false);
    return;
  }
  Installation_anlegen(v);
  G.Programmordner = v.programmordner + u'/';
  const QString gelesen = INI_lesen(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), {}, Installationsdatei());
  EXPECT_EQ(gelesen, f.passwort);
  // Connections are closed before opening, so that success depends on the password just read and
  // not on one still open.
  Datenbank::alle_schliessen();
  EXPECT_NO_THROW(Datenbank::oeffnen(G.Programmordner + QStringLiteral("E001/velkaro.mdb"), gelesen));
  Datenbank::alle_schliessen();
}

// The limits lie side by side: 254 characters are accepted and 255 refused. Blanks are refused at
// either end, yet the last case has one inside and passes. The case outside the plane is a single
// character that takes two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(Tabelle, Datenbankpasswort,
                         ::testing::Values(Passwortfall{"Leerzeichen_vorn", QStringLiteral(" Molte"), false},
                                           Passwortfall{"Leerzeichen_hinten", QStringLiteral("Molte "), false},
                                           Passwortfall{"Tabulator_hinten", QStringLiteral("Molte\t"), false},
                                           Passwortfall{"Anfuehrungszeichen", QStringLiteral("\"Molte\""), false},
                                           Passwortfall{"Hochkomma", QStringLiteral("Mol'te"), false},
                                           Passwortfall{"Zeilenumbruch", QStringLiteral("Mol\nte"), false},
                                           Passwortfall{"Wagenruecklauf", QStringLiteral("Mol\rte"), false},
                                           Passwortfall{"Steuerzeichen", QStringLiteral("Mol\x01te"), false},
                                           Passwortfall{"Ausserhalb_der_Codepage", QStringLiteral("Łódź"), false},
                                           Passwortfall{"Ausserhalb_der_Ebene",
                                                        QString::fromUtf8("Molte\xF0\x9F\x98\x80"), false},
                                           Passwortfall{"Zu_lang", QString(255, u'x'), false},
                                           Passwortfall{"Laengstes", QString(254, u'x'), true},
                                           Passwortfall{"Umlaute_und_Euro", QStringLiteral("Ärger-ß=€ 5"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Einrichten, nimmtKeinenSchluesselVonDerBefehlszeileUndLegtKeinenWartungszugangAn) {
  QTemporaryDir d;
  const QString programm = d.filePath(QStringLiteral("ohne"));
  // A key on the command line would stand in the process list and the shell's history.
  const Lauf befehlszeile = einrichten({programm, QStringLiteral("Molte")});
  EXPECT_EQ(befehlszeile.code, 2);
  EXPECT_TRUE(befehlszeile.fehler.contains(u"nicht auf der Befehlszeile")) << befehlszeile.fehler.toStdString();
  EXPECT_FALSE(QDir(programm).exists());
  // A key from a file is held to the same rules as one passed directly: this one ends in a blank,
  // like the case Leerzeichen_hinten. The exit code is 1 here, since the command line was in
  // order.
  const Lauf schlecht =
      einrichten({programm, QStringLiteral("--schluesseldatei"), kennwortdatei(d, "Molte \n")});
  EXPECT_EQ(schlecht.code, 1);
  EXPECT_TRUE(schlecht.fehler.startsWith(u"Das Datenbankpasswort kann nicht verwendet werden"))
      << schlecht.fehler.toStdString();
  EXPECT_FALSE(QDir(programm).exists());

  // Neither refused call created the folder, so the same path still counts as new.
  ASSERT_EQ(einrichten({programm}).code, 0);
  G.Programmordner = programm + u'/';
  EXPECT_TRUE(INI_lesen(QStringLiteral("Wartung"), QStringLiteral("Login"), {}, Installationsdatei()).isEmpty());
  // Without any login the made key stays where the first maintenance login takes it from.
  const QString schluessel = Klares_Installationskennwort(G.Programmordner);
  EXPECT_EQ(schluessel.size(), 43);
  // The key was made by the tool; the one refused at the start must not have been kept.
  EXPECT_NE(schluessel, QStringLiteral("Molte"));
  Datenbank::alle_schliessen();
  EXPECT_NO_THROW(Datenbank::oeffnen(G.Programmordner + QStringLiteral("E001/velkaro.mdb"), schluessel));
  Datenbank::alle_schliessen();
  // The name and password every installation used to know sign nobody on.
  EXPECT_EQ(pruefen(programm, QStringLiteral("QVT"), QStringLiteral("9527")), Anmeldepruefung::Ungueltig);
}

// Follows one installation through its life: refused passwords, the first maintenance login, its
// replacement, and finally a second installation with the same login. The steps build on each
// other and cannot be reordered.
TEST(Einrichten, wartungszugangNurMitNameUndLangemKennwortAusDatei) {
  QTemporaryDir d;
  const QString programm = d.filePath(QStringLiteral("mit"));
  // Without a terminal and without a file there is no password: nothing is laid out.
  const Lauf ohne = einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("PFLEGE")});
  EXPECT_EQ(ohne.code, 1);
  EXPECT_TRUE(ohne.fehler.contains(u"--wartung-kennwortdatei")) << ohne.fehler.toStdString();
  EXPECT_FALSE(QDir(programm).exists());
  // "Elf-Zeichen" has eleven characters, one short of the minimum.
  const Lauf kurz = einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Pflege"),
                                QStringLiteral("--wartung-kennwortdatei"), kennwortdatei(d, "Elf-Zeichen")});
  EXPECT_EQ(kurz.code, 1);
  EXPECT_TRUE(kurz.fehler.contains(u"mindestens 12 Zeichen")) << kurz.fehler.toStdString();
  EXPECT_FALSE(QDir(programm).exists());
  // Long enough, but guessed at once: blanks only, one character repeated.
  for (const auto& [kennwort, grund] : {std::pair{"            ", u"nur aus Leerzeichen"},
                                        std::pair{" \t    \t      ", u"nur aus Leerzeichen"},
                                        std::pair{"aaaaaaaaaaaaaaaaaaaa", u"einzigen, wiederholten Zeichen"},
                                        std::pair{"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4",
                                                  u"einzigen, wiederholten Zeichen"}}) {
    // These are long enough, so the reason is checked as well as the code. Tabs count as blanks.
    // The last password is twelve times "ä", or 24 bytes in UTF-8: only a comparison by characters
    // sees one repeated sign, as the bytes alternate.
    const Lauf schwach = einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Pflege"),
                                     QStringLiteral("--wartung-kennwortdatei"), kennwortdatei(d, kennwort)});
    EXPECT_EQ(schwach.code, 1) << kennwort;
    EXPECT_TRUE(schwach.fehler.contains(grund)) << schwach.fehler.toStdString();
    EXPECT_FALSE(QDir(programm).exists());
  }

  // Only the first line is the password, without its line end; the login further down works with
  // exactly "Geh31m-Pflege".
  const QString datei = kennwortdatei(d, "Geh31m-Pflege\r\nzweite Zeile\r\n");
  ASSERT_EQ(einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Pflege"),
                        QStringLiteral("--wartung-kennwortdatei"), datei})
                .code,
            0);
  QFile ini(programm + QStringLiteral("/Installation.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("Geh31m-Pflege")); // only its hash is kept
  G.Programmordner = programm + u'/';
  // Once a maintenance login exists, the key no longer lies readable in the installation, unlike
  // in the test before.
  EXPECT_TRUE(Klares_Installationskennwort(G.Programmordner).isEmpty());
  // Emptied first, so that the rights and the key found afterwards can only come from this login.
  G.Berechtigungen.fill(0);
  G.Datenbankpasswort.clear();
  ASSERT_EQ(pruefen(programm, QStringLiteral("Pflege"), QStringLiteral("Geh31m-Pflege")), Anmeldepruefung::Angemeldet);
  // The maintenance login has number 0, while the rows of the user table start at 1.
  EXPECT_EQ(G.Benutzernummer, 0);
  EXPECT_EQ(G.Berechtigungen[0], 1);
  const QString schluessel = G.Datenbankpasswort;
  Datenbank::alle_schliessen();
  EXPECT_NO_THROW(Datenbank::oeffnen(G.Programmordner + QStringLiteral("E001/velkaro.mdb"), schluessel));
  Datenbank::alle_schliessen();

  // Replaced later: only with the present login's password, which opens the key.
  const QString neu = kennwortdatei(d, "Neu-Pflege-2027");
  const Lauf ohne_altes = einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Technik"),
                                      QStringLiteral("--wartung-kennwortdatei"), neu});
  EXPECT_EQ(ohne_altes.code, 1);
  // The new password is offered as the present one, which must not be enough to replace the login.
  const QString falsch = neu;
  const Lauf falsches = einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Technik"),
                                    QStringLiteral("--wartung-kennwortdatei"), neu,
                                    QStringLiteral("--bisherige-kennwortdatei"), falsch});
  EXPECT_EQ(falsches.code, 1);
  EXPECT_TRUE(falsches.fehler.contains(u"bisherige Kennwort")) << falsches.fehler.toStdString();
  // Both refused attempts must leave the present login working.
  EXPECT_EQ(pruefen(programm, QStringLiteral("Pflege"), QStringLiteral("Geh31m-Pflege")), Anmeldepruefung::Angemeldet);
  const QString alt = datei;
  ASSERT_EQ(einrichten({programm, QStringLiteral("--wartung"), QStringLiteral("Technik"),
                        QStringLiteral("--wartung-kennwortdatei"), neu, QStringLiteral("--bisherige-kennwortdatei"),
                        alt})
                .code,
            0);
  G.Datenbankpasswort.clear();
  EXPECT_EQ(pruefen(programm, QStringLiteral("Technik"), QStringLiteral("Neu-Pflege-2027")),
            Anmeldepruefung::Angemeldet);
  // Replacing the login keeps the database key, so the existing database still opens; only the
  // name and password that lead to it have changed.
  EXPECT_EQ(G.Datenbankpasswort, schluessel);
  EXPECT_EQ(pruefen(programm, QStringLiteral("Pflege"), QStringLiteral("Geh31m-Pflege")), Anmeldepruefung::Ungueltig);
  // In a folder without an installation the same call lays out a new one, with a key of its own.
  const QString leer = d.filePath(QStringLiteral("leer"));
  ASSERT_EQ(einrichten({leer, QStringLiteral("--wartung"), QStringLiteral("Technik"),
                        QStringLiteral("--wartung-kennwortdatei"), neu})
                .code,
            0);
  G.Datenbankpasswort.clear();
  EXPECT_EQ(pruefen(leer, QStringLiteral("Technik"), QStringLiteral("Neu-Pflege-2027")), Anmeldepruefung::Angemeldet);
  // The login is the same as in the other installation but the key is not, so it is not derived
  // from name and password alone.
  EXPECT_NE(G.Datenbankpasswort, schluessel);
}

TEST(Einrichten, demoHatZweiEinrichtungenMitEigenenNamen) {
  QTemporaryDir d;
  const QString programm = d.filePath(QStringLiteral("demo"));
  ASSERT_EQ(einrichten({programm, QStringLiteral("--demo")}).code, 0);
  // Earlier tests leave values in G. It is reset to its defaults before the folder is set, so the
  // facilities counted below come from the demo installation.
  G = Global{};
  G.Programmordner = programm + u'/';
  Installation_lesen();
  ASSERT_EQ(G.Einrichtungsanzahl, 2);
  // The first index of the names is the facility and the second the line of its name; both lines
  // must differ between the two facilities.
  for (int zeile : {1, 2}) {
    EXPECT_NE(G.Einrichtungsnamen[1][zeile], G.Einrichtungsnamen[2][zeile]) << zeile;
    EXPECT_FALSE(G.Einrichtungsnamen[2][zeile].isEmpty()) << zeile;
  }
  EXPECT_TRUE(QFile::exists(programm + QStringLiteral("/E002/velkaro.mdb")));
  EXPECT_EQ(pruefen(programm, QStringLiteral("Administrator"), QStringLiteral("demo")), Anmeldepruefung::Angemeldet);
  // The demo was given no maintenance login, yet its key is not left readable either.
  EXPECT_TRUE(Klares_Installationskennwort(G.Programmordner).isEmpty());
}

} // namespace
