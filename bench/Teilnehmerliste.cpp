// The participant form's list of 50,000 participants: loading it and a full-text
// search, each against the bare query that delivers the same rows.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "persons/Teilnehmer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
constexpr int Anzahl = 50000;
const char* const Liste = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 "
                          "order by [tln_name], [tln_vorname];";
const char* const Suche = "select [tln_id] from [teilnehmer] where [Tln_geloescht] = 0 and "
                          "([tln_name] like '%mei%' or [tln_vorname] like '%mei%');";

struct Bestand {
  QTemporaryDir dir;
  QString pfad;
  Bestand() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int{AntwortOK}; });
    pfad = dir.filePath("velkaro.mdb");
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    G.Datenbankpfad = pfad;
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
    G.Berechtigungen[0] = 1;
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    const char* const namen[] = {"Meier", "Schmidt", "Müller", "O'Brien", "Becker", "Weber", "Wagner", "Kaiser"};
    const char* const vornamen[] = {"Anna", "Meinhard", "Jörg", "Liam", "Eva", "Paul"};
    for (int i = 0; i < Anzahl; ++i)
      db.einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_ort]) values (?, ?, 'Köln');",
                   {QString::fromUtf8(namen[i % 8]) + QString::number(i % 997), QString::fromUtf8(vornamen[i % 6])});
    t.bestaetigen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

void Roh(benchmark::State& state, const char* sql) {
  bestand();
  sqlite3* roh = Hauptdatenbank().roh();
  for (auto _ : state) {
    int64_t summe = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      summe += sqlite3_column_int64(st, 0);
      for (int i = 1; i < sqlite3_column_count(st); ++i)
        summe += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                   sqlite3_column_bytes(st, i)).size();
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(summe);
  }
}

void Liste_roh(benchmark::State& state) { Roh(state, Liste); }
void Suche_roh(benchmark::State& state) { Roh(state, Suche); }

void Liste_laden(benchmark::State& state) {
  bestand();
  Teilnehmer form;
  for (auto _ : state) {
    int anzahl = 0;
    bool gefunden = false;
    form.Liste_laden(false, anzahl, 0, {}, gefunden);
    benchmark::DoNotOptimize(anzahl);
  }
}

void Volltextsuche(benchmark::State& state) {
  bestand();
  Teilnehmer form;
  int anzahl = 0;
  bool gefunden = false;
  form.Liste_laden(false, anzahl, 0, {}, gefunden);
  form.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("mei"));
  for (auto _ : state) form.Command2_Click();
}
} // namespace

BENCHMARK(Liste_roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Liste_laden)->Unit(benchmark::kMillisecond);
BENCHMARK(Suche_roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Volltextsuche)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
