// The seven consistency tests on 200,000 enrolments and 500,000 bookings (with a few
// faults of every kind), against the bare queries that read the same rows.
#include "Kursstruktur.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "integrity/Integritaetstests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace velkaro;

namespace {
constexpr int Klassen = 30, Gruppen_je_Klasse = 10, Dozenten = 200, Teilnehmer = 50000, Kurse = 5000,
              Teilnahmen = 200000, Buchungen = 500000, Vorlagen = 200;

Wert w(int64_t v) { return Wert(static_cast<long long>(v)); }

struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Vorlagenordner = G.Einrichtungsordner + QStringLiteral("vorlagen/");
    QDir().mkpath(G.Vorlagenordner);
    G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Berechtigungen[0] = 1;
    // The enrolment test's question is answered No, so every run sees the same data.
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortNein); });
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    const std::vector<int64_t> gruppen = bench::Kursstruktur_anlegen(db, Klassen, Gruppen_je_Klasse);
    auto gruppe = [&](int i) { return gruppen[static_cast<size_t>(i) % gruppen.size()]; };
    for (int d = 0; d < Dozenten; ++d)
      db.einfuegen("insert into [dozent] ([doz_name], [doz_vorname], [doz_kursarten]) values (?, ?, ?);",
                   {QStringLiteral("Dozent-%1").arg(d), QStringLiteral("Vorname"),
                    QStringLiteral("%1/%2/%3/").arg(gruppe(d)).arg(gruppe(d + 7)).arg(d % 50 == 0 ? 99999 : gruppe(d + 1))});
    for (int p = 0; p < Teilnehmer; ++p)
      db.einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_warte1]) values (?, ?, ?);",
                   {QStringLiteral("Teilnehmer-%1").arg(p), QStringLiteral("Vorname"),
                    p % 10 == 0 ? w(p % 1000 == 0 ? 88888 : gruppe(p)) : Wert(0)});
    for (int k = 0; k < Kurse; ++k)
      db.einfuegen("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_dozent_id]) "
                   "values (?, ?, ?, ?);",
                   {QStringLiteral("26-%1").arg(k), QStringLiteral("Kurs %1").arg(k), w(gruppe(k)),
                    k % 500 == 0 ? w(77777) : w(1 + k % Dozenten)});
    // Course i / 40, participant i % 50,000: every pair once. One in 1,000 has lost
    // its course, one in 2,000 both.
    for (int i = 0; i < Teilnahmen; ++i) {
      const int64_t kurs = i % 1000 == 0 ? 100000 + i : 1 + i / 40;
      const int64_t tln = i % 2000 == 0 ? 100000 + i : 1 + i % Teilnehmer;
      db.einfuegen("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (?, ?);", {w(kurs), w(tln)});
    }
    for (int i = 0; i < Buchungen; ++i) {
      const int art = i % 3 == 0 ? 10 : 2;
      const int64_t tln = i % 5000 == 0 ? 900000 + i : 1 + i % Teilnehmer;
      const Wert kurs = art == 10 ? (i % 3001 == 0 ? Wert() : w(1 + i % Kurse)) : Wert();
      db.einfuegen("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_bu_art], [bch_datum], "
                   "[bch_text], [bch_betrag]) values (?, ?, ?, '01.02.2026', 'Buchung', -1000);",
                   {w(tln), kurs, art});
    }
    for (int v = 0; v < Vorlagen; ++v) {
      const QString datei = QStringLiteral("Vorlage-%1.docx").arg(v);
      db.einfuegen("insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie]) values (?, ?, 10);",
                   {QStringLiteral("Vorlage %1").arg(v), datei});
      if (v % 20 != 0) {
        QFile f(G.Vorlagenordner + datei);
        f.open(QIODevice::WriteOnly);
      }
    }
    t.bestaetigen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Alle_sieben_Tests(benchmark::State& state) {
  bestand();
  int64_t fehler = 0;
  for (auto _ : state) {
    Testbericht bericht;
    const Testlauf lauf = Tests_ausfuehren(bericht);
    fehler = lauf.zaehler(0, 0);
    benchmark::DoNotOptimize(bericht.laenge());
  }
  state.counters["Fehler"] = double(fehler);
}
BENCHMARK(Alle_sieben_Tests)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The rows the tests must read at least: every table counted or walked once, the
// broken references found by the engine, nothing written into a report.
void Blosse_Abfragen(benchmark::State& state) {
  bestand();
  const char* abfragen[] = {
      "select [art_id] from [kursart];",
      "select [doz_id], [doz_name], [doz_vorname], [doz_kursarten] from [dozent];",
      "select count(*) from [teilnehmer];",
      "select [tln_id], [tln_warte1], [tln_warte2], [tln_warte3] from [teilnehmer] where ifnull([tln_warte1], 0) <> 0 "
      "or ifnull([tln_warte2], 0) <> 0 or ifnull([tln_warte3], 0) <> 0;",
      "select count(*) from [kurse];",
      "select k.[kur_id] from [kurse] k left join [dozent] d on d.[doz_id] = k.[kur_dozent_id] left join [kursart] a "
      "on a.[art_id] = k.[kur_kursart_id] where d.[doz_id] is null or a.[art_id] is null or a.[art_zuordnung] = 0;",
      "select count(*) from [kursart] where [art_klasse] in (0, 1);",
      "select g.[art_id] from [kursart] g left join [kursart] k on k.[art_id] = g.[art_zuordnung] "
      "where g.[art_klasse] = 0 and k.[art_id] is null;",
      "select k.[art_id] from [kursart] k where k.[art_klasse] = 1 and not exists (select 1 from [kursart] g "
      "where g.[art_zuordnung] = k.[art_id] and g.[art_klasse] = 0);",
      "select count(*) from [teilnahmen];",
      "select t.[tna_id] from [teilnahmen] t left join [kurse] k on k.[kur_id] = t.[tna_kurs_id] left join "
      "[teilnehmer] p on p.[tln_id] = t.[tna_teilnehmer_id] where k.[kur_id] is null or p.[tln_id] is null;",
      "select count(*) from [buchungen];",
      "select b.[bch_id] from [buchungen] b left join [teilnehmer] p on p.[tln_id] = b.[bch_teilnehmer_id] left join "
      "[kurse] k on b.[bch_bu_art] in (10, 11) and k.[kur_id] = b.[bch_kurs_id] where p.[tln_id] is null or "
      "(b.[bch_bu_art] in (10, 11) and k.[kur_id] is null);",
      "select [vorl_id], [vorl_dateiname] from [vorlagen];",
  };
  // The bare engine on the program's connection: the same key, cache and collation.
  sqlite3* roh = Hauptdatenbank().roh();
  for (auto _ : state) {
    int64_t zeilen = 0;
    for (const char* sql : abfragen) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(roh, sql, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        ++zeilen;
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      }
      sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(QDir(G.Vorlagenordner).entryList(QDir::Files).size());
    benchmark::DoNotOptimize(zeilen);
  }
}
BENCHMARK(Blosse_Abfragen)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
