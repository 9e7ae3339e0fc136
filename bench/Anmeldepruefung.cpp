// A refused sign-on costs the same whether the name exists or not: a known name with a
// wrong password against an unknown name, each one password check.
#include "core/Benutzerdatei.h"
#include "core/Global.h"
#include "core/Zugang.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velkaro;

namespace {

struct Installation {
  QTemporaryDir dir;
  Benutzertabelle t;
  Installation() {
    G.Programmordner = dir.path() + u'/';
    t.Namen[1][1] = QStringLiteral("Administrator");
    t.Namen[1][2] = QStringLiteral("Chef-2026");
    t.Ebenen[1] = 1;
    t.Einrichtungen[1] = -1;
    Benutzer_schreiben(t);
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

void Bekannter_Name(benchmark::State& state) {
  Installation& i = installation();
  for (auto _ : state)
    benchmark::DoNotOptimize(Zugang_pruefen(QStringLiteral("Administrator"), QStringLiteral("falsch"), i.t));
}
BENCHMARK(Bekannter_Name)->Unit(benchmark::kMillisecond)->Iterations(20);

void Unbekannter_Name(benchmark::State& state) {
  Installation& i = installation();
  for (auto _ : state)
    benchmark::DoNotOptimize(Zugang_pruefen(QStringLiteral("Niemand"), QStringLiteral("falsch"), i.t));
}
BENCHMARK(Unbekannter_Name)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
