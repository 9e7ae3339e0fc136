// The fee debit of a course with 500 enrolments in one run (every enrolment all or
// nothing, every third with a correction) against 500 bare inserts of bookings in one
// transaction. Both sides start from the same copy of one database file (a stock of
// 5,000 participants with their bookings and that course), opened through a fresh
// connection with the same key and cache and read through once before the clock runs.
#include "billing/Sollstellung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace velkaro;

namespace {
constexpr int Teilnahmen = 500;
constexpr int Bestandsteilnehmer = 5000;

Wert zahl(int64_t v) { return Wert(static_cast<long long>(v)); }

struct Bestand {
  QTemporaryDir dir;
  QString vorlage;
  int64_t kurs = 0;
  Bestand() {
    vorlage = dir.filePath("vorlage.mdb");
    G.Datenbankpfad = dir.filePath("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
    Datenbank_anlegen(vorlage, G.Datenbankpasswort, Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(vorlage, G.Datenbankpasswort);
    Transaktion t(*db);
    // Participants of earlier terms, each with a few bookings.
    for (int i = 0; i < Bestandsteilnehmer; ++i) {
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_saldo]) values (?, 'Eva', -1000);"),
          {QStringLiteral("Früher %1").arg(i)});
      for (int b = 0; b < 3; ++b)
        db->einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                                     "[bch_betrag], [bch_bu_art], [bch_text]) values (?, '01.03.2025', 20250301, ?, "
                                     "10, 'Kursgebühr A-1 - Früher');"),
                      {zahl(tln), b == 2 ? -1000 : 0});
    }
    kurs = db->einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_gebühr_intern], "
                                        "[kur_gebühr_extern]) values ('B-1', 'Benchmark', 4000, 5000);"));
    for (int i = 0; i < Teilnahmen; ++i) {
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_intern_extern]) values (?, ?);"),
          {QStringLiteral("Teilnehmer %1").arg(i), i % 2});
      db->einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], "
                                   "[tna_korrekturbetrag]) values (?, ?, ?);"),
                    {zahl(kurs), zahl(tln), i % 3 == 0 ? 500 : 0});
    }
    t.bestaetigen();
    Datenbank::schliessen(vorlage);
  }

  // A fresh copy of the stock under a fresh connection, its tables read through once.
  Datenbank& frisch() {
    Datenbank::schliessen(G.Datenbankpfad);
    QFile::remove(G.Datenbankpfad);
    if (!QFile::copy(vorlage, G.Datenbankpfad)) throw std::runtime_error("copy");
    Datenbank& db = Hauptdatenbank();
    for (const char* tabelle : {"kurse", "teilnehmer", "teilnahmen", "buchungen"}) {
      Abfrage q(db, QStringLiteral("select * from [%1];").arg(QLatin1String(tabelle)));
      while (q.naechste()) {
      }
    }
    return db;
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Kurs_sollstellen_500(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bestand().frisch();
    state.ResumeTiming();
    int nichts = 0;
    Kurs_sollstellen(bestand().kurs, nichts, Erstsollstellung);
    state.PauseTiming();
    Abfrage belastet(Hauptdatenbank(),
                     QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;"));
    if (Hauptdatenbank().inTransaktion() || !belastet.naechste() || belastet.zahl(0) != Teilnahmen)
      state.SkipWithError("debit incomplete");
    state.ResumeTiming();
  }
}

void Einfuegen_500_roh(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* roh = bestand().frisch().roh();
    state.ResumeTiming();
    sqlite3_exec(roh, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh,
                       "insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], [bch_betrag], "
                       "[bch_bu_art], [bch_text], [bch_kurs_id]) values (?, '26.12.2026', 20261226, -4000, 10, "
                       "'Kursgebühr B-1 - Benchmark', 1);",
                       -1, &st, nullptr);
    for (int i = 0; i < Teilnahmen; ++i) {
      sqlite3_bind_int64(st, 1, Bestandsteilnehmer + i + 1);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(roh, "COMMIT;", nullptr, nullptr, nullptr);
  }
}

} // namespace

BENCHMARK(Kurs_sollstellen_500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(Einfuegen_500_roh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
