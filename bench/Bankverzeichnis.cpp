// Reading the bank-code file: one code with n branch lines, each with a BIC of its
// own, against n codes of one line each. Both must grow linearly with n.
#include "debit/Bankverzeichnis.h"
#include "debit/tests/Bundesbanksatz.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velkaro;

namespace {

QString bic(int i) { return QStringLiteral("COBADEFF%1").arg(1296 + i, 0, 36).toUpper(); }

// The file is written once per size, outside the measured loop.
void lesen(benchmark::State& state, bool eineBankleitzahl) {
  QTemporaryDir dir;
  const QString pfad = dir.filePath(QStringLiteral("blz.txt"));
  QByteArray inhalt;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    const QByteArray blz = eineBankleitzahl ? QByteArray("37040044") : QByteArray::number(10000000 + i);
    inhalt += test::bundesbankSatz(blz.constData(), i == 0 || !eineBankleitzahl ? '1' : '2',
                                   QStringLiteral("Bank %1").arg(i), "50447", QStringLiteral("Köln"),
                                   bic(i).toLatin1().constData(), "13", '0', "00000000");
  }
  QFile f(pfad);
  if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size()) {
    state.SkipWithError("cannot write the bank-code file");
    return;
  }
  f.close();
  for (auto _ : state) {
    QString fehler;
    const auto v = Bankverzeichnis::lesen(pfad, fehler);
    if (!v) state.SkipWithError("file refused");
    benchmark::DoNotOptimize(v);
  }
  state.SetComplexityN(n);
}

void Filialen_einer_Bankleitzahl(benchmark::State& state) { lesen(state, true); }
void Je_Bankleitzahl_eine_Zeile(benchmark::State& state) { lesen(state, false); }

BENCHMARK(Filialen_einer_Bankleitzahl)->RangeMultiplier(2)->Range(2000, 32000)->Complexity(benchmark::oN);
BENCHMARK(Je_Bankleitzahl_eine_Zeile)->RangeMultiplier(2)->Range(2000, 32000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
