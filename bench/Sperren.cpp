// Taking and releasing one lock among 200 held by other workstations, against the
// same file work done bare with the system's calls, not through the program's file
// layer: under the file lock, read the lock file, look at its lines, add the line and
// rewrite it, then the same to drop it (two rewrites each). Checking a lock without
// taking it, against a bare read of the file and its lines.
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/Nachweis.h"
#include "bench/Rohsperre.h"

using namespace velkaro;

namespace {

struct Einrichtung {
  QTemporaryDir dir;
  QString netz;
  Einrichtung() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    netz = G.Einrichtungsordner + QStringLiteral("netz.dat");
    QStringList zeilen{QString::fromLatin1(Sperrdatei_Kopf)};
    for (int i = 0; i < 200; ++i)
      zeilen << QStringLiteral("BENUTZER%1\t%1\tPLATZ%2\t%3\t%4\t26.12.2026\t08:%5:00")
                    .arg(i)
                    .arg(i % 17 + 2)
                    .arg(i % 3 + 1)
                    .arg(i)
                    .arg(i % 60, 2, 10, QChar(u'0'));
    Ansi_Zeilen_schreiben(netz, zeilen);
  }
};

// The other workstations' locks are all still there, the own one is gone again.
void Zeilen_nachweisen(benchmark::State& state, const Einrichtung& e) {
  const QStringList zeilen = Ansi_Zeilen_lesen(e.netz).value_or(QStringList());
  bench::Nachweis(state, zeilen.size() == 201 && !zeilen.join(u'\n').contains(u"TESTER"), "Sperrdatei verändert");
}

void Setzen_und_Aufheben(benchmark::State& state) {
  Einrichtung e;
  bool ok = false;
  QString meldung;
  for (auto _ : state) {
    Sperre_setzen(QStringLiteral("TESTER"), 1, 1000, 3, ok, meldung);
    Sperre_aufheben(QStringLiteral("TESTER"), 1, 3, {});
  }
  if (!ok) state.SkipWithError("lock refused");
  Zeilen_nachweisen(state, e);
}
BENCHMARK(Setzen_und_Aufheben);

void Lesen_und_Schreiben(benchmark::State& state) {
  Einrichtung e;
  const bench::Rohsperre roh(QFile::encodeName(e.netz));
  const QByteArray zeile = "TESTER\t1\tPLATZ1\t3\t1000\t26.12.2026\t08:00:00";
  for (auto _ : state) {
    roh.aendern(zeile, true);
    roh.aendern(zeile, false);
  }
  Zeilen_nachweisen(state, e);
}
BENCHMARK(Lesen_und_Schreiben);

void Pruefen(benchmark::State& state) {
  Einrichtung e;
  bool ok = false;
  QString meldung;
  for (auto _ : state) ok = Sperre_pruefen(3, 1000, meldung);
  if (!ok) state.SkipWithError("lock refused");
}
BENCHMARK(Pruefen);

void Lesen(benchmark::State& state) {
  Einrichtung e;
  const bench::Rohsperre roh(QFile::encodeName(e.netz));
  int gelesen = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gelesen = roh.lesen());
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}
BENCHMARK(Lesen);

} // namespace

BENCHMARK_MAIN();
