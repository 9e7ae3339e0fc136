// The fee debit of a course with 500 enrolments (one transaction per enrolment, as
// the debit must be) against 500 bare inserts of bookings in one transaction.
#include "billing/Sollstellung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace velkaro;

namespace {
constexpr int Teilnahmen = 500;

struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    G.Datenbankpfad = dir.filePath("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
  }
  // A new course with its participants and enrolments, every third with a correction.
  int64_t kurs() {
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    const int64_t k = db.einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], "
                                                  "[kur_gebühr_intern], [kur_gebühr_extern]) values "
                                                  "('B-1', 'Benchmark', 4000, 5000);"));
    for (int i = 0; i < Teilnahmen; ++i) {
      const int64_t tln = db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_intern_extern]) "
                                                      "values (?, ?);"),
                                       {QStringLiteral("Teilnehmer %1").arg(i), i % 2});
      db.einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], "
                                  "[tna_korrekturbetrag]) values (?, ?, ?);"),
                   {Wert(static_cast<long long>(k)), Wert(static_cast<long long>(tln)), i % 3 == 0 ? 500 : 0});
    }
    t.bestaetigen();
    return k;
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Kurs_sollstellen_500(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const int64_t k = bestand().kurs();
    state.ResumeTiming();
    int nichts = 0;
    Kurs_sollstellen(k, nichts, Erstsollstellung);
  }
}

void Einfuegen_500_roh(benchmark::State& state) {
  bestand();
  sqlite3* roh = Hauptdatenbank().roh();
  for (auto _ : state) {
    sqlite3_exec(roh, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh,
                       "insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], [bch_betrag], "
                       "[bch_bu_art], [bch_text], [bch_kurs_id]) values (?, '26.12.2026', 20261226, -4000, 10, "
                       "'Kursgebühr B-1 - Benchmark', 1);",
                       -1, &st, nullptr);
    for (int i = 0; i < Teilnahmen; ++i) {
      sqlite3_bind_int64(st, 1, i + 1);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(roh, "COMMIT;", nullptr, nullptr, nullptr);
  }
}

} // namespace

BENCHMARK(Kurs_sollstellen_500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Einfuegen_500_roh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
