// The registrations workbench at 1,000 and 40,000 open registrations (every one
// listed): opening it (its filters filled, the count and the first block of its list
// read, every statement finished) and one action (a status change of a listed row,
// the row read again), against the bare engine on the program's connections (the same
// file, key, cache and indexes) doing the same reads and writes: one screen of the list's
// rows in the list's order, and the whole of what opening reads.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "registrations/Anmeldungen.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

#include "bench/Benchanwendung.h"
#include "bench/Rohlesen.h"

using namespace velkaro;

namespace {
constexpr int Bildschirm = 40;
constexpr const char* Passwort = "Bench-Passwort";

// The main database with the year's 400 courses, which the manual registration offers.
struct Hauptbestand {
  QTemporaryDir dir;
  Hauptbestand() {
    Bench_anwendung();
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Datenbankpfad = dir.path() + QStringLiteral("/velkaro.mdb");
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Hauptdatenbank().ausfuehren(
        QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_beginndatum], "
                       "[kur_beginndatum_def], [kur_endedatum], [kur_endedatum_def]) "
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < 399) "
                       "select '26/K ' || i, 'Kurs ' || i, 1, '15.01.2027', 20270115, '15.03.2027', 20270315 from n;"));
  }
};

// A facility with n registrations, all open, 400 course numbers.
struct Bestand {
  QTemporaryDir dir;
  explicit Bestand(int n) {
    static Hauptbestand haupt;
    G.Einrichtungsordner = dir.path() + u'/';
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
        {n});
  }
};

// The facility of that size becomes the current one.
void bestand(int n) {
  static std::map<int, std::unique_ptr<Bestand>> bestaende;
  auto& b = bestaende[n];
  if (!b) b = std::make_unique<Bestand>(n);
  G.Einrichtungsordner = b->dir.path() + u'/';
}

// The list's own order, by course number and time of registration, as the index has it.
constexpr const char* Ordnung = " order by ifnull([Kursnummer], ''), ifnull(cast([Anmeldezeitpunkt] as text), ''), [ID] ";

int64_t roh_lesen(sqlite3* db, const QByteArray& sql, std::initializer_list<int> werte = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sql.toStdString());
  int i = 0;
  for (int w : werte) sqlite3_bind_int(st, ++i, w);
  return Rohtexte_lesen(st);
}

void Werkbank_oeffnen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Anmeldungen w;
    benchmark::DoNotOptimize(w.Liste1->zeilen());
  }
}

// One screen of the open registrations in the list's order, every field as text.
void Roh_ein_Bildschirm(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  const QByteArray sql = QByteArray("select * from [Anmeldungen] where [Status] = ?") + Ordnung + "limit ?;";
  for (auto _ : state) benchmark::DoNotOptimize(roh_lesen(roh, sql, {0, Bildschirm}));
}

// What opening reads: the course numbers, the year's courses of the manual
// registration, the count and the first block of the list.
void Roh_Oeffnungslesen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  sqlite3* haupt = Hauptdatenbank().roh();
  const QByteArray block = QByteArray("select * from [Anmeldungen] where [Status] = ?") + Ordnung + "limit ?;";
  for (auto _ : state) {
    int64_t n = roh_lesen(roh, "select distinct [Kursnummer] from [Anmeldungen] order by [Kursnummer];");
    n += roh_lesen(haupt,
                   "select * from [kurse] where (([kur_beginndatum_def] >= ? and [kur_beginndatum_def] <= ?) or "
                   "([kur_endedatum_def] >= ? and [kur_endedatum_def] <= ?)) and [kur_kursart_id] is not null and "
                   "[kur_kursart_id] <> -1 and [kur_nummer] is not null order by [kur_nummer];",
                   {20260101, 20261231, 20260101, 20261231});
    n += roh_lesen(roh, "select count(*) from [Anmeldungen] where [Status] = ?;", {0});
    n += roh_lesen(roh, block, {0, Anmeldelistenmodell::Block});
    benchmark::DoNotOptimize(n);
  }
}

// A listed registration gets another status; "alle Anmeldungen" are shown, so it stays.
void Werkbank_Statuswechsel(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Anmeldungen w;
  w.Combo1->setCurrentIndex(4);
  int status = 2;
  for (auto _ : state) {
    w.ListView1->setCurrentIndex(w.Liste1->index(5, 0));
    w.ListView1_DblClick();
    w.Combo4->setCurrentIndex(status);
    w.Command4->click();
    status = 5 - status;
  }
}

// The same write and the row read again.
void Roh_Statuswechsel(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  int status = 2;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh,
                       "update [Anmeldungen] set [Status] = ?, [Bearbeitungsbemerkung] = ?, [Uebernahme_in_Kurs] = ? "
                       "where [ID] = ?;",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, status);
    sqlite3_bind_text(st, 2, "", 0, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, 0);
    sqlite3_bind_int(st, 4, 6);
    sqlite3_step(st);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(roh_lesen(roh, "select * from [Anmeldungen] where [Status] <> -2 and [ID] = ?;", {6}));
    status = 5 - status;
  }
}
} // namespace

BENCHMARK(Roh_ein_Bildschirm)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Oeffnungslesen)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Werkbank_oeffnen)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Statuswechsel)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(Werkbank_Statuswechsel)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
