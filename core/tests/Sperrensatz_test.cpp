#include "core/Sperrensatz.h"

#include "core/Codes.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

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
  Sperre_setzen(G.Benutzername, G.Benutzernummer, satz, bereich, ok, meldung, false);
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
