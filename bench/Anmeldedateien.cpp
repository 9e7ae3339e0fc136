// The registrations of 4,000 courses (10 each, 40,000 registrations) for the per-course
// workbooks: the one grouped read the workbooks come from, against the query of a
// single course run once per course, and against the bare engine reading every
// registration once into the same texts (the workbooks' writing is not timed here).
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "registrations/Anmeldeexcel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/Rohlesen.h"

using namespace velkaro;

namespace {
constexpr int Kurse = 4000, Je_Kurs = 10;

struct Bestand {
  QTemporaryDir dir;
  std::vector<Beginnkurs> kurse;
  Bestand() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Tagesdatum = QStringLiteral("26.12.2026");
    Datenbank_anlegen(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(),
                      Schema_Anmeldedatenbank());
    Datenbank& db = Anmeldedatenbank();
    // Numbers as they are typed: some with blanks around them or in other case.
    db.ausfuehren(QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], "
                                 "[Nachname], [Vorname], [Ort], [IBAN], [Status]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "select i, '2026-11-02 08:30:00', case i % 3 when 0 then ' 26/k ' || (i % ?) || ' ' "
                                 "else '26/K ' || (i % ?) end, 'Müller ' || i, 'Jürgen', 'Köln', 'DE89 3704', 0 from n;"),
                  {Kurse * Je_Kurs, Kurse, Kurse});
    for (int k = 0; k < Kurse; ++k)
      kurse.push_back({QString::number(k + 1), QStringLiteral("26/K %1").arg(k), QStringLiteral("1"),
                       QStringLiteral("Kurs %1").arg(k), QStringLiteral("15.01.2027"), QStringLiteral("30.03.2027")});
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Ein_Lesen(benchmark::State& state) {
  Bestand& b = bestand();
  for (auto _ : state) benchmark::DoNotOptimize(Kursmappen(b.kurse));
}

void Je_Kurs_eine_Abfrage(benchmark::State& state) {
  Bestand& b = bestand();
  for (auto _ : state)
    for (const Beginnkurs& k : b.kurse) benchmark::DoNotOptimize(Kursmappe(k.nummer, k.bezeichnung, k.beginn, k.ende));
}

// The bare engine on the program's connection: every registration's 24 fields as texts.
void Roh(benchmark::State& state) {
  bestand();
  sqlite3* roh = Anmeldedatenbank().roh();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, "select * from [Anmeldungen] where [Kursnummer] is not null order by [ID];", -1, &st,
                       nullptr);
    benchmark::DoNotOptimize(Rohtexte_lesen(st));
  }
}
} // namespace

BENCHMARK(Roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Ein_Lesen)->Unit(benchmark::kMillisecond);
BENCHMARK(Je_Kurs_eine_Abfrage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
