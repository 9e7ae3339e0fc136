// The database layer against the bare engine on the same 10,000-row select.
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "install/Anlage.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
const char* const Sql = "select [tln_id], [tln_name], [tln_vorname], [tln_ort], [tln_saldo] from [teilnehmer];";

struct Bestand {
  QTemporaryDir dir;
  QString pfad;
  Bestand() {
    pfad = dir.filePath("velkaro.mdb");
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Passwort));
    Transaktion t(*db);
    for (int i = 0; i < 10000; ++i)
      db->einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_ort], [tln_saldo]) values (?, ?, ?, ?);",
                    {QStringLiteral("Müller-%1").arg(i), QStringLiteral("Anna"), QStringLiteral("Musterstadt"), -i});
    t.bestaetigen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Schicht(benchmark::State& state) {
  auto db = Datenbank::oeffnen(bestand().pfad, QString::fromLatin1(Passwort));
  for (auto _ : state) {
    int64_t summe = 0;
    qsizetype laenge = 0;
    Abfrage q(*db, QString::fromLatin1(Sql));
    while (q.naechste()) {
      summe += q.zahl(db::teilnehmer::tln_id) + q.zahl(db::teilnehmer::tln_saldo);
      laenge += q.text(db::teilnehmer::tln_name).size() + q.text(db::teilnehmer::tln_vorname).size() +
                q.text(db::teilnehmer::tln_ort).size();
    }
    benchmark::DoNotOptimize(summe);
    benchmark::DoNotOptimize(laenge);
  }
}

void Roh(benchmark::State& state) {
  auto db = Datenbank::oeffnen(bestand().pfad, QString::fromLatin1(Passwort));
  sqlite3* roh = db->roh();
  for (auto _ : state) {
    int64_t summe = 0;
    qsizetype laenge = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, Sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      summe += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 4);
      for (int i = 1; i <= 3; ++i)
        laenge += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                    sqlite3_column_bytes(st, i)).size();
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(summe);
    benchmark::DoNotOptimize(laenge);
  }
}
} // namespace

BENCHMARK(Roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Schicht)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
