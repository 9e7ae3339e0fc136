// The writers of several processes on one database file take their turns in order: a
// writer behind a run in batches is let in between two batches, nobody is refused while
// the others are served, a writer that dies or hangs does not hold up the rest, and a
// turn kept for writes in a row goes on to the next writer.
#include "core/Datenbank.h"
#include "core/Schreibreihe.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using namespace velkaro;

namespace {

struct Schreibvorgang {
  char art; // S batch, B booking, R refused, H held
  long long von, bis;
};

class Schreibreihe_mehrere : public ::testing::Test {
protected:
  void SetUp() override {
    datei_ = QDir(dir_.path()).filePath(QStringLiteral("velkaro.mdb"));
    auto db = Datenbank::anlegen(datei_, QString());
    db->skript(QStringLiteral("CREATE TABLE schreiber (id INTEGER PRIMARY KEY, wer TEXT, art TEXT);"));
    Datenbank::schliessen(datei_);
  }

  QProcess* starten(const char* was, int anzahl, int ms, int stillstand_ms = 0, int zug_ms = 0,
                    int nachfrist_ms = 0) {
    auto* p = new QProcess;
    prozesse_.emplace_back(p);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList argumente{datei_, QString::fromLatin1(was), QString::number(anzahl), QString::number(ms),
                          QString::number(stillstand_ms)};
    if (zug_ms > 0 || nachfrist_ms > 0) argumente << QString::number(zug_ms) << QString::number(nachfrist_ms);
    p->start(QStringLiteral(SCHREIBREIHE_HELFER), argumente);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }

  static std::vector<Schreibvorgang> ergebnis(QProcess* p) {
    EXPECT_TRUE(p->waitForFinished(120000));
    std::vector<Schreibvorgang> v;
    for (const QByteArray& z : p->readAllStandardOutput().split('\n')) {
      const QList<QByteArray> f = z.split(' ');
      if (f.size() == 3) v.push_back({f[0].at(0), f[1].toLongLong(), f[2].toLongLong()});
    }
    return v;
  }

  QTemporaryDir dir_;
  QString datei_;
  std::vector<std::unique_ptr<QProcess>> prozesse_;
};

long long median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TEST_F(Schreibreihe_mehrere, EinSchreiberHinterEinemStapellaufKommtZwischenZweiStapelnDran) {
  constexpr int Stapel = 30, Stapel_ms = 60, Buchungen = 12;
  QProcess* lauf = starten("stapel", Stapel, Stapel_ms);
  std::vector<QProcess*> schreiber;
  for (int i = 0; i < 3; ++i) schreiber.push_back(starten("buchen", Buchungen, 40));
  const auto stapel = ergebnis(lauf);
  ASSERT_EQ(stapel.size(), static_cast<size_t>(Stapel));
  for (size_t i = 0; i < schreiber.size(); ++i) {
    SCOPED_TRACE(i);
    const auto v = ergebnis(schreiber[i]);
    ASSERT_EQ(v.size(), static_cast<size_t>(Buchungen));
    std::vector<long long> dauer;
    int abgelehnt = 0, hinter_dem_lauf = 0;
    for (const Schreibvorgang& b : v) {
      abgelehnt += b.art == 'R';
      dauer.push_back(b.bis - b.von);
      if (b.von <= stapel.front().von || b.von >= stapel.back().von) continue;
      ++hinter_dem_lauf;
      // The batch under way ends, then the waiting writers go: a batch begun after the
      // booking was asked for is at most one that drew its turn just before it.
      const auto begonnen = std::count_if(stapel.begin(), stapel.end(),
                                          [&](const Schreibvorgang& s) { return s.von > b.von && s.von < b.bis; });
      EXPECT_LE(begonnen, 1) << "Buchung wartete " << (b.bis - b.von) / 1000 << " ms";
    }
    EXPECT_EQ(abgelehnt, 0);
    EXPECT_GT(hinter_dem_lauf, 0);
    std::printf("Schreiber %zu: abgelehnt %d, Median %lld us, längste %lld us\n", i, abgelehnt, median(dauer),
                *std::max_element(dauer.begin(), dauer.end()));
  }
}

TEST_F(Schreibreihe_mehrere, EinSchreiberDerDieReiheAnhaeltWirdNachDerStillstandszeitUebergangen) {
  QProcess* halter = starten("halten", 1, 2500);
  QThread::msleep(300);
  // The one behind gives up after its standstill time, not after the holder is done.
  const auto kurz = ergebnis(starten("buchen", 1, 0, 400));
  ASSERT_EQ(kurz.size(), 1u);
  EXPECT_EQ(kurz[0].art, 'R');
  EXPECT_LT(kurz[0].bis - kurz[0].von, 2'000'000);
  // One with time enough waits its turn and is served.
  const auto lang = ergebnis(starten("buchen", 1, 0, 8000));
  ASSERT_EQ(lang.size(), 1u);
  EXPECT_EQ(lang[0].art, 'B');
  const auto h = ergebnis(halter);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_GE(lang[0].bis, h[0].bis);
}

// Each writer behind a stuck one is refused when its own time is up, counted from its
// own wait: neither a writer ahead that gives up nor the engine's busy time behind the
// queue starts it again.
TEST_F(Schreibreihe_mehrere, HinterEinemHaengendenSchreiberZaehltDieEigeneWartezeit) {
  constexpr int Stillstand_ms = 1000;
  QProcess* halter = starten("halten", 1, 9000);
  QThread::msleep(300);
  std::vector<QProcess*> wartende;
  for (int i = 0; i < 3; ++i) {
    wartende.push_back(starten("buchen", 1, 0, Stillstand_ms));
    QThread::msleep(250);
  }
  for (size_t i = 0; i < wartende.size(); ++i) {
    SCOPED_TRACE(i);
    const auto v = ergebnis(wartende[i]);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].art, 'R');
    const long long ms = (v[0].bis - v[0].von) / 1000;
    EXPECT_GE(ms, Stillstand_ms - 50);
    EXPECT_LT(ms, Stillstand_ms + 700);
  }
  ::kill(static_cast<pid_t>(halter->processId()), SIGKILL);
  halter->waitForFinished();
}

TEST_F(Schreibreihe_mehrere, EinAbgebrochenerSchreiberGibtSeinenPlatzFrei) {
  QProcess* halter = starten("halten", 1, 20000);
  QThread::msleep(300);
  QProcess* mitte = starten("halten", 1, 20000);
  QThread::msleep(300);
  QProcess* letzter = starten("buchen", 1, 0, 15000);
  QThread::msleep(300);
  // Killed while waiting in the queue, then while holding the turn: the last one goes.
  ::kill(static_cast<pid_t>(mitte->processId()), SIGKILL);
  QThread::msleep(300);
  EXPECT_EQ(letzter->state(), QProcess::Running);
  ::kill(static_cast<pid_t>(halter->processId()), SIGKILL);
  const auto v = ergebnis(letzter);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].art, 'B');
  EXPECT_LT(v[0].bis - v[0].von, 10'000'000);
  halter->waitForFinished();
  mitte->waitForFinished();
}

// A writer that keeps its turn for the writes that follow straight on each other gives
// it up when it does not come back, though its process lives on.
TEST_F(Schreibreihe_mehrere, EinBehaltenerZugGehtAnDenNaechstenWennDerSchreiberNichtWiederkommt) {
  // One booking in a turn that would cover a minute of writes, then the connection
  // stays open and idle.
  QProcess* ruhend = starten("buchen", 1, 60000, 0, 60000);
  ASSERT_TRUE(ruhend->waitForReadyRead(60000));
  const auto v = ergebnis(starten("buchen", 1, 0, 5000));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].art, 'B');
  EXPECT_EQ(ruhend->state(), QProcess::Running);
  ::kill(static_cast<pid_t>(ruhend->processId()), SIGKILL);
  ruhend->waitForFinished();
}

// A writer booking without a pause gives its turn up after a few writes in a row: one
// that asks meanwhile books between them and is not kept waiting until it stops.
TEST_F(Schreibreihe_mehrere, EinSchreiberOhnePauseLaesstEinenWartendenZwischendurchDran) {
  // Given up only for the turn's time, not because it came back late once.
  QProcess* dauernd = starten("buchen", 1'000'000, 0, 0, 0, 60000);
  QByteArray ausgabe;
  ASSERT_TRUE(dauernd->waitForReadyRead(60000));
  ausgabe += dauernd->readAllStandardOutput();
  // Refused only when kept waiting for seconds.
  const auto v = ergebnis(starten("buchen", 1, 0, 5000));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].art, 'B');
  // The first one goes on booking after it.
  long long spaetere = 0;
  while (spaetere == 0 && dauernd->state() == QProcess::Running && dauernd->waitForReadyRead(60000)) {
    ausgabe += dauernd->readAllStandardOutput();
    for (const QByteArray& z : ausgabe.split('\n')) {
      const QList<QByteArray> f = z.split(' ');
      if (f.size() == 3 && f[0] == "B" && f[1].toLongLong() > v[0].bis) ++spaetere;
    }
  }
  EXPECT_GT(spaetere, 0);
  EXPECT_EQ(dauernd->state(), QProcess::Running);
  ::kill(static_cast<pid_t>(dauernd->processId()), SIGKILL);
  dauernd->waitForFinished();
}

} // namespace
