// A debit run killed hard at random points: every enrolment is debited entirely or
// not at all, and a new run debits exactly the rest.
#include "Testdaten.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace velkaro;
using namespace velkaro::test;

namespace {

constexpr int Teilnahmen = 2000;
constexpr int64_t Gebuehr = 1000;
constexpr int64_t Korrektur = 250; // every third enrolment

std::unique_ptr<QProcess> Lauf_starten(int64_t kurs) {
  auto p = std::make_unique<QProcess>();
  p->start(QStringLiteral(SOLLSTELLTEST_HELFER), {G.Datenbankpfad, G.Datenbankpasswort, QString::number(kurs)});
  if (!p->waitForStarted(10000)) return p;
  // Killed only once the debit itself runs, not while the program loads.
  while (!p->canReadLine() && p->state() == QProcess::Running) p->waitForReadyRead(50);
  return p;
}

// The watcher retries at once when the run is writing: the engine's usual waits
// would let the run write several batches before the watcher sees the first.
int64_t Belastete() {
  sqlite3_busy_handler(
      Hauptdatenbank().roh(),
      [](void*, int versuch) {
        QThread::usleep(20);
        return versuch < 500000 ? 1 : 0;
      },
      nullptr);
  return Zahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;"));
}

// Every debited enrolment has exactly its bookings and its balance, every open one none.
void Zustand_pruefen(int64_t kurs) {
  EXPECT_EQ(Abweichende_Salden(), 0);
  EXPECT_EQ(Zahl(QStringLiteral(
                     "select count(*) from [teilnahmen] a join [teilnehmer] t on t.[tln_id] = a.[tna_teilnehmer_id] "
                     "where t.[tln_saldo] <> case when a.[tna_sollstellung] = 0 then 0 "
                     "else -(? + a.[tna_korrekturbetrag]) end or "
                     "(select count(*) from [buchungen] b where b.[bch_teilnehmer_id] = t.[tln_id]) <> "
                     "case when a.[tna_sollstellung] = 0 then 0 when a.[tna_korrekturbetrag] <> 0 then 2 else 1 end;"),
                 {Wert(Gebuehr)}),
            0);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_kurs_id] <> ?;"), {Wert(kurs)}), 0);
}

TEST(Abbruch, HartAbgebrocheneLaeufeBuchenJedeTeilnahmeGanzOderGarNicht) {
  Testinstallation installation;
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-2000")}, {"kur_gebühr_intern", Gebuehr}, {"kur_gebühr_extern", Gebuehr}});
  {
    Transaktion t(Hauptdatenbank());
    for (int i = 0; i < Teilnahmen; ++i)
      Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0'))}}),
                            {{"tna_korrekturbetrag", i % 3 == 0 ? Korrektur : 0},
                             {"tna_begründung_korrektur", QStringLiteral("Material")}});
    t.bestaetigen();
  }
  auto* zufall = QRandomGenerator::global();
  int getroffen = 0;
  for (int runde = 0; runde < 10; ++runde) {
    const int64_t vorher = Belastete();
    // A run writes whole batches; it is killed at a random enrolment soon after one
    // of its first batches is written, a random moment later, so ten kills fit into
    // one course whatever the batch size.
    const int64_t rest = Teilnahmen - vorher;
    const int64_t ziel = vorher + 1 + zufall->bounded(static_cast<int>(std::max<int64_t>(1, rest / 20)));
    const auto p = Lauf_starten(kurs);
    // QProcess notices the end of the run only when asked, so ask on every turn.
    while (Belastete() < ziel && !p->waitForFinished(0)) {
    }
    QThread::usleep(zufall->bounded(300));
    ASSERT_EQ(p->state(), QProcess::Running)
        << runde << ": the run ended before it was killed: " << p->readAll().toStdString();
    ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
    p->waitForFinished(10000);
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << runde;
    Datenbank::alle_schliessen();
    Zustand_pruefen(kurs);
    const int64_t nachher = Belastete();
    EXPECT_GE(nachher, ziel) << runde;
    if (nachher < Teilnahmen) ++getroffen;
  }
  EXPECT_EQ(getroffen, 10);
  EXPECT_EQ(Zahl(QStringLiteral("select [kur_sollstellung] from [kurse];")), 0);

  // The last run debits exactly what is still open.
  const int64_t offen = Teilnahmen - Belastete();
  const auto p = Lauf_starten(kurs);
  ASSERT_TRUE(p->waitForFinished(300000));
  const QString ausgabe = QString::fromUtf8(p->readAllStandardOutput());
  EXPECT_EQ(p->exitCode(), 0) << ausgabe.toStdString();
  EXPECT_TRUE(ausgabe.contains(QStringLiteral("verarbeitete Teilnahmen: %1").arg(offen))) << ausgabe.toStdString();
  Datenbank::alle_schliessen();
  Zustand_pruefen(kurs);
  EXPECT_EQ(Belastete(), Teilnahmen);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_bu_art] = 10;")), Teilnahmen);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_bu_art] = 11;")), (Teilnahmen + 2) / 3);
  EXPECT_EQ(Zahl(QStringLiteral("select [kur_sollstellung] from [kurse];")), 1);
}

} // namespace
