// A refused sign-on costs the same whatever the name: a known name with a wrong
// password, an unknown name, the maintenance login's name and a name whose password
// an old user.dat still holds readable, each one password check.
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
    Wartungszugang_schreiben(QStringLiteral("Pflege"), QStringLiteral("Pflege-Kennwort-2026"), Schluessel_erzeugen());
    // As read from a file written before passwords were hashed.
    t.Namen[2][1] = QStringLiteral("Altbestand");
    t.Namen[2][2] = QStringLiteral("ALT26");
    t.Ebenen[2] = 3;
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

// A refused sign-on with the name given.
void Abgewiesen(benchmark::State& state, const char* name) {
  Installation& i = installation();
  const QString n = QString::fromLatin1(name);
  for (auto _ : state) benchmark::DoNotOptimize(Zugang_pruefen(n, QStringLiteral("falsch"), i.t));
}
BENCHMARK_CAPTURE(Abgewiesen, Bekannter_Name, "Administrator")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Abgewiesen, Unbekannter_Name, "Niemand")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Abgewiesen, Wartungsname, "Pflege")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Abgewiesen, Lesbares_Kennwort, "Altbestand")->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
