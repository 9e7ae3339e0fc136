// The desktop ends the program (SIGTERM at a log-out or shutdown, SIGHUP, the end of its
// X session): a real program process signs off and releases its locks as "Velkaro
// verlassen" does, in its main window and with a form open.
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "core/Benutzerdatei.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Handed to the child process through its environment. angemeldet() spells the same name out in
// its search text, so both have to change together.
constexpr const char* Platz = "PLATZ7";

// A file that is missing or cannot be opened reads as empty, so an absent netz.dat counts as no
// lock held.
QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Member order matters: members are destroyed in reverse, so QProcess ends a child that is still
// running before the directories it works in are removed.
struct Arbeitsplatz {
  test::Testinstallation inst;
  QTemporaryDir profil;
  QProcess programm;

  // The child types this name and password into its login dialog, so the entry must match what
  // Sitzungskind.cpp fills in.
  Arbeitsplatz() {
    Benutzertabelle t;
    t.Namen[1] = {QString(), QStringLiteral("Administrator"), QStringLiteral("adm1n")};
    t.Ebenen[1] = 1;
    Benutzer_schreiben(t);
  }
  QString anmeldungen() const { return QString::fromLatin1(lesen(inst.programmordner() + QStringLiteral("/login.dat"))); }
  QString sperren() const { return QString::fromLatin1(lesen(inst.einrichtungsordner() + QStringLiteral("/netz.dat"))); }
  // Reads the file anew on each call, so the same check works before and after the child ends. The
  // name is expected in capitals after a tab, though it was stored in mixed case.
  bool angemeldet() const { return anmeldungen().contains(QStringLiteral("PLATZ7\tADMINISTRATOR")); }
  bool sperrt() const { return sperren().toUpper().contains(QStringLiteral("ADMINISTRATOR")); }

  // Returns once the child has reported itself ready. A failed ASSERT leaves only this function
  // and not the calling test, which is why the callers check angemeldet() afterwards.
  void starten(const char* modus, const QProcessEnvironment& mehr = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELKARO_ARBEITSPLATZ"), QString::fromLatin1(Platz));
    // Gives the child its own configuration directory, so settings of the account running the
    // tests neither influence it nor get changed.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profil.path());
    if (!mehr.contains(QStringLiteral("QT_QPA_PLATFORM")))
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Applied last, so the caller's values win over the inherited ones and those set above.
    for (const QString& k : mehr.keys()) env.insert(k, mehr.value(k));
    programm.setProcessEnvironment(env);
    programm.start(QStringLiteral(VELKARO_SITZUNGSKIND), {inst.programmordner(), QString::fromLatin1(modus)});
    ASSERT_TRUE(programm.waitForStarted());
    // Output can arrive in pieces, so it is collected until the word is complete. The wait ends
    // early if the child exits or stays silent for 60 seconds.
    QByteArray aus;
    while (!aus.contains("bereit") && programm.waitForReadyRead(60'000)) aus += programm.readAllStandardOutput();
    ASSERT_TRUE(aus.contains("bereit")) << programm.readAllStandardError().toStdString();
  }
};

struct Fall {
  const char* modus;
  int signal;
};

class Vom_Desktop_beendet : public ::testing::TestWithParam<Fall> {};

TEST_P(Vom_Desktop_beendet, SignsOffAndReleasesItsLocks) {
  const Fall f = GetParam();
  Arbeitsplatz a;
  a.starten(f.modus);
  ASSERT_TRUE(a.angemeldet()) << a.anmeldungen().toStdString();
  // Wrapped in QByteArray to compare the text; == on two char pointers would compare addresses.
  const bool formular = QByteArray(f.modus) == "formular";
  // The open master-data form holds its lock.
  EXPECT_EQ(a.sperrt(), formular) << a.sperren().toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(a.programm.processId()), f.signal), 0);
  ASSERT_TRUE(a.programm.waitForFinished(60'000));
  // A process killed by the signal's default action would count as CrashExit. A normal exit with
  // code 0 and the "ende" printed after the event loop show that the signal led to an orderly
  // finish.
  EXPECT_EQ(a.programm.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(a.programm.exitCode(), 0);
  EXPECT_TRUE(a.programm.readAllStandardOutput().contains("ende"));
  EXPECT_FALSE(a.angemeldet()) << a.anmeldungen().toStdString();
  EXPECT_FALSE(a.sperrt()) << a.sperren().toStdString();
  // The file keeps its header: the next workstation reads it as before.
  EXPECT_TRUE(a.anmeldungen().startsWith(QStringLiteral("[angemeldete User]")));
}

INSTANTIATE_TEST_SUITE_P(Sitzungsende, Vom_Desktop_beendet,
                         ::testing::Values(Fall{"hauptfenster", SIGTERM}, Fall{"formular", SIGTERM},
                                           Fall{"hauptfenster", SIGHUP}, Fall{"formular", SIGHUP}));

// The X server goes away under the program (the end of the desktop session).
TEST(Sitzungsende, TheEndOfTheXSessionSignsOffToo) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  QProcess server;
  server.setProcessChannelMode(QProcess::SeparateChannels);
  // -displayfd 1 names the free display it took on the standard output.
  server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x1024x24")});
  ASSERT_TRUE(server.waitForStarted());
  // The newline marks the number as complete. An output of "99\n" is trimmed and becomes the
  // display ":99".
  QByteArray nummer;
  while (!nummer.contains('\n') && server.waitForReadyRead(30'000)) nummer += server.readAllStandardOutput();
  ASSERT_FALSE(nummer.trimmed().isEmpty()) << server.readAllStandardError().toStdString();
  Arbeitsplatz a;
  QProcessEnvironment env;
  // Replaces the offscreen default of starten(), since only a real X connection can be lost.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(nummer.trimmed()));
  a.starten("formular", env);
  ASSERT_TRUE(a.angemeldet());
  ASSERT_TRUE(a.sperrt());
  // Only the X server is told to stop; the program gets no signal from the test. Its exit status
  // is left unchecked here: what counts is that sign-on and lock are gone.
  server.terminate();
  ASSERT_TRUE(server.waitForFinished(30'000));
  ASSERT_TRUE(a.programm.waitForFinished(60'000));
  const std::string ausgabe = a.programm.readAllStandardError().toStdString();
  EXPECT_FALSE(a.angemeldet()) << a.anmeldungen().toStdString() << ausgabe;
  EXPECT_FALSE(a.sperrt()) << a.sperren().toStdString();
}

} // namespace
