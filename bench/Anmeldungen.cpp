// The registrations workbench opened at 40,000 registrations (its list filled, the
// statement finished), against the bare engine on the program's connection reading
// one screen of the list's rows in the list's order into the same 24 texts.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "registrations/Anmeldungen.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/Benchanwendung.h"
#include "bench/Rohlesen.h"

#include "bench/Benchanwendung.h"
#include "bench/Rohlesen.h"

using namespace velkaro;

namespace {
constexpr int Anzahl = 40000, Bildschirm = 40;

struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    Bench_anwendung();
    G.Einrichtungsordner = dir.path() + u'/';
    G.Tagesdatum = QStringLiteral("26.12.2026");
    Datenbank_anlegen(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(),
                      Schema_Anmeldedatenbank());
    Anmeldedatenbank().ausfuehren(
        QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Kursbeginn], "
                       "[Anrede], [Nachname], [Vorname], [TeilnehmerNachname], [TeilnehmerVorname], [Strasse], "
                       "[PLZ], [Ort], [Geburtstag], [Telpriv], [eMail], [IBAN], [Bank], [Kontoinhaber], "
                       "[Anmerkung], [Status]) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select i, datetime('2026-01-01', '+' || i || ' minutes'), '26/K ' || (i % 400), "
                       "'2027-01-15', 'Frau', 'Müller ' || i, 'Jürgen', 'Müller', 'Lena', 'Hauptstraße 5', "
                       "'53111', 'Bonn', '1980-03-02', '0228 123', 'j@example.org', 'DE89 3704 0044 0532 0130 00', "
                       "'Sparkasse KölnBonn', 'Jürgen Müller', 'bitte Fensterplatz', 0 from n;"),
        {Anzahl});
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Werkbank_oeffnen(benchmark::State& state) {
  bestand();
  for (auto _ : state) {
    Anmeldungen w;
    benchmark::DoNotOptimize(w.Liste1->zeilen());
  }
}

// One screen of the open registrations by time of registration, every field as text.
void Roh_ein_Bildschirm(benchmark::State& state) {
  bestand();
  sqlite3* roh = Anmeldedatenbank().roh();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, "select * from [Anmeldungen] where [Status] = 0 order by [Anmeldezeitpunkt], [ID] limit ?;",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, Bildschirm);
    benchmark::DoNotOptimize(Rohtexte_lesen(st));
  }
}
} // namespace

BENCHMARK(Roh_ein_Bildschirm)->Unit(benchmark::kMillisecond);
BENCHMARK(Werkbank_oeffnen)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
