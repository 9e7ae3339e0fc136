#include "core/Sperrensatz.h"

#include "core/Codes.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

#include <QProcess>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;

namespace {

QStringList sperren() {
  QStringList s;
  for (const Sperreintrag& e : Sperren_lesen())
    s << QStringLiteral("%1@%2#%3:%4").arg(e.benutzer, e.arbeitsplatz).arg(e.bereich).arg(e.datensatz);
  return s;
}

void setzen(int64_t satz, int bereich) {
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, satz, bereich, ok, meldung);
  ASSERT_TRUE(ok) << meldung.toStdString();
}

void anmelden(const char* benutzer, int nummer, const char* platz) {
  G.Benutzername = QString::fromLatin1(benutzer);
  G.Benutzernummer = nummer;
  G.Arbeitsplatz = QString::fromLatin1(platz);
}

class SperrensatzTest : public ::testing::Test {
protected:
  Testinstallation inst;
  Meldungsrekorder rekorder;
};

// What the set gives back belongs to whoever took it, wherever it was taken, even
// after the signed-on user or the workstation name changed in between.
TEST_F(SperrensatzTest, GibtUnterDemInhaberZurueckDerSieNahm) {
  struct Fall {
    const char* benutzer;
    const char* platz;
  };
  for (const Fall& f : {Fall{"ZWEITER", "PLATZ1"}, Fall{"TESTER", "PLATZ2"}, Fall{"ZWEITER", "PLATZ2"}}) {
    Sperren_alle_loeschen();
    anmelden("TESTER", 1, "PLATZ1");
    Sperrensatz satz;
    ASSERT_TRUE(satz.nehmen(4, Bereich::Teilnehmer));
    EXPECT_TRUE(satz.haelt(Bereich::Teilnehmer));
    EXPECT_FALSE(satz.haelt(Bereich::Dozenten));
    anmelden(f.benutzer, 2, f.platz);
    setzen(5, Bereich::Teilnehmer);
    const QString neu = QStringLiteral("%1@%2#1:5").arg(QString::fromLatin1(f.benutzer), QString::fromLatin1(f.platz));
    ASSERT_EQ(sperren(), (QStringList{"TESTER@PLATZ1#1:4", neu})) << f.benutzer << f.platz;
    satz.freigeben();
    EXPECT_EQ(sperren(), QStringList{neu}) << f.benutzer << f.platz;
    EXPECT_TRUE(satz.leer());
    EXPECT_FALSE(satz.haelt(Bereich::Teilnehmer));
  }
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST_F(SperrensatzTest, AlleFreigebenNimmtDemInhaberJedenBereichHier) {
  setzen(-1, Bereich::Kurse); // taken outside the set
  Sperrensatz satz;
  ASSERT_TRUE(satz.nehmen(0, Bereich::Stammdaten));
  anmelden("TESTER", 1, "PLATZ2");
  setzen(3, Bereich::Dozenten);
  anmelden("ANDERER", 2, "PLATZ1");
  setzen(7, Bereich::Teilnehmer);
  satz.alle_freigeben();
  EXPECT_EQ(sperren(), (QStringList{"TESTER@PLATZ2#2:3", "ANDERER@PLATZ1#1:7"}));
  EXPECT_TRUE(satz.leer());

  // With nothing taken it speaks for the signed-on user at this workstation.
  setzen(-1, Bereich::Kurse);
  Sperrensatz leer;
  leer.alle_freigeben();
  EXPECT_EQ(sperren(), QStringList{"TESTER@PLATZ2#2:3"});
}

} // namespace

// A form that takes its lock again at every activation holds it once, and a refusal
// leaves nothing recorded.
TEST_F(SperrensatzTest, WiederGenommenWirdEinmalGehalten) {
  Sperren_alle_loeschen();
  anmelden("TESTER", 1, "PLATZ1");
  {
    Sperrensatz satz;
    ASSERT_TRUE(satz.nehmen(0, Bereich::Buchungen));
    ASSERT_TRUE(satz.nehmen(0, Bereich::Buchungen));
    anmelden("ANDERER", 2, "PLATZ2");
    EXPECT_FALSE(satz.nehmen(0, Bereich::Buchungen));
    EXPECT_EQ(rekorder.meldungen().size(), 1u);
    anmelden("TESTER", 1, "PLATZ1");
    satz.freigeben();
    EXPECT_TRUE(satz.leer());
    EXPECT_TRUE(sperren().isEmpty());
  }
  EXPECT_EQ(rekorder.meldungen().size(), 1u);
}

// The set gives back what it took when its holder goes out of scope, also when an
// error ends the work; the lock the user took outside it stays.
TEST_F(SperrensatzTest, EndeDesHaltersGibtZurueck) {
  // Set outside the set, as another form's: it stays.
  inst.Sperre_erwarten("TESTER", Bereich::Kurse);
  for (const bool mit_fehler : {false, true}) {
    Sperren_alle_loeschen();
    anmelden("TESTER", 1, "PLATZ1");
    setzen(-1, Bereich::Kurse);
    try {
      Sperrensatz satz;
      ASSERT_TRUE(satz.nehmen(4, Bereich::Teilnehmer));
      ASSERT_TRUE(satz.nehmen(0, Bereich::Stammdaten));
      ASSERT_EQ(sperren().size(), 3);
      if (mit_fehler) throw Fehler(QStringLiteral("Abbruch"));
    } catch (const Fehler&) {
    }
    EXPECT_EQ(sperren(), QStringList{"TESTER@PLATZ1#3:-1"}) << mit_fehler;
  }
  EXPECT_TRUE(rekorder.meldungen().empty());
}

namespace {

// A workstation PLATZ9 of user HALTER: its set holds participant 4 and the master
// data, and outside it template 9; it has said so once started.
void halter_starten(QProcess& p, const char* modus) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELKARO_ARBEITSPLATZ"), QStringLiteral("PLATZ9"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SPERRENSATZ_HALTER),
          {G.Einrichtungsordner, G.Programmordner, QStringLiteral("HALTER"), QStringLiteral("3"),
           QString::fromLatin1(modus)});
  ASSERT_TRUE(p.waitForStarted(10000));
  while (!p.canReadLine() && p.state() == QProcess::Running) p.waitForReadyRead(100);
  ASSERT_EQ(p.readLine().trimmed(), QByteArray("gehalten")) << p.readAllStandardError().constData();
}

const QStringList Gehalten{"HALTER@PLATZ9#10:9", "HALTER@PLATZ9#1:4", "HALTER@PLATZ9#5:0"};

} // namespace

// A workstation process that ends gives back what its set held, and only that.
TEST_F(SperrensatzTest, ProzessDerEndetGibtZurueck) {
  Sperren_alle_loeschen();
  QProcess p;
  halter_starten(p, "frei");
  ASSERT_EQ(sperren(), Gehalten);
  p.write("ende\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  EXPECT_EQ(sperren(), QStringList{"HALTER@PLATZ9#10:9"});
}

// A killed workstation gives back nothing itself: its lines stay, and keep others out,
// until that user's next start there clears them. The lock file's own lock dies with
// the process, even one killed in the middle of a rewrite, so the others go on at once.
TEST_F(SperrensatzTest, GetoeteterProzessLaesstSeineZeilenBisZumNeustart) {
  for (const char* modus : {"frei", "datei"}) {
    Sperren_alle_loeschen();
    QProcess p;
    halter_starten(p, modus);
    ASSERT_EQ(sperren(), Gehalten) << modus;
    p.kill();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(sperren(), Gehalten) << modus;

    anmelden("ANDERER", 2, "PLATZ1");
    const size_t vorher = rekorder.meldungen().size();
    {
      Sperrensatz anderer;
      EXPECT_FALSE(anderer.nehmen(4, Bereich::Teilnehmer)) << modus;
      ASSERT_EQ(rekorder.meldungen().size(), vorher + 1);
      EXPECT_TRUE(rekorder.texte().back().contains(u"HALTER")) << modus;
      EXPECT_TRUE(anderer.nehmen(5, Bereich::Teilnehmer)) << modus;
    }
    EXPECT_EQ(sperren(), Gehalten) << modus;

    // The start of HALTER at PLATZ9 speaks for that user at that workstation.
    anmelden("HALTER", 3, "PLATZ9");
    Sperrensatz().alle_freigeben();
    EXPECT_TRUE(sperren().isEmpty()) << modus;
  }
}
