// The course overview opened and filled with 20,000 courses of 300 groups, against
// the bare query that feeds it.
#include "Kursstruktur.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "courses/Kursabfrage.h"
#include "courses/Kurswahl.h"
#include "install/Anlage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

using namespace velkaro;

namespace {
constexpr int Kurse = 20000, Klassen = 30, Gruppen_je_Klasse = 10, Dozenten = 60;

struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Berechtigungen[0] = 1;
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    const std::vector<int64_t> gruppen = bench::Kursstruktur_anlegen(db, Klassen, Gruppen_je_Klasse);
    for (int d = 0; d < Dozenten; ++d)
      db.einfuegen("insert into [dozent] ([doz_name], [doz_vorname]) values (?, ?);",
                   {QStringLiteral("Dozent-%1").arg(d), QStringLiteral("Vorname")});
    // Every course begins within the year, so the opening lists all of them.
    for (int i = 0; i < Kurse; ++i) {
      const int monat = 1 + i % 12, tag = 1 + i % 28;
      const int beginn = 20260000 + monat * 100 + tag;
      db.einfuegen("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_dozent_id], "
                   "[kur_beginndatum], [kur_beginndatum_def], [kur_endedatum_def]) values (?, ?, ?, ?, ?, ?, ?);",
                   {QStringLiteral("26-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Kurs Nummer %1").arg(i),
                    Wert(static_cast<long long>(gruppen[static_cast<size_t>(i) % gruppen.size()])), 1 + i % Dozenten,
                    QStringLiteral("%1.%2.2026").arg(tag, 2, 10, QLatin1Char('0')).arg(monat, 2, 10, QLatin1Char('0')),
                    beginn, beginn + 100});
    }
    t.bestaetigen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

// The filters of the first opening: courses that begin within the year.
Filter_Termin jahr() {
  Filter_Termin t{};
  t[3] = 20260101;
  t[4] = 20261231;
  return t;
}

void Abfrage_allein(benchmark::State& state) {
  bestand();
  const Bedingung b = Kursbedingung({}, jahr());
  const QString sql = Kursliste_SQL(b, 0);  // ordered as the list first shows it
  for (auto _ : state) {
    int64_t zeilen = 0;
    qsizetype laenge = 0;
    Abfrage q(Hauptdatenbank(), sql, b.werte);
    while (q.naechste()) {
      ++zeilen;
      laenge += q.text("kur_nummer").size() + q.text("kur_beginndatum").size() + q.text("kur_bezeichnung").size() +
                q.text("doz_name").size() + q.text("doz_vorname").size() + q.zahl("gruppe");
    }
    benchmark::DoNotOptimize(laenge);
    state.counters["Kurse"] = static_cast<double>(zeilen);
  }
}

void Liste_fuellen(benchmark::State& state) {
  bestand();
  Kurswahl form;
  for (auto _ : state) {
    form.Kursliste_laden({}, jahr(), 0);
    state.counters["Kurse"] = form.ListView1->topLevelItemCount();
  }
}

// Opening as the main window does it: the load step, then the activation that
// fills the list. Closing the form is not part of it.
void Uebersicht_oeffnen(benchmark::State& state) {
  bestand();
  for (auto _ : state) {
    G.Kurs_ID = 0;
    auto form = std::make_unique<Kurswahl>();
    form->aktivieren();
    state.counters["Kurse"] = form->ListView1->topLevelItemCount();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(Abfrage_allein)->Unit(benchmark::kMillisecond);
BENCHMARK(Liste_fuellen)->Unit(benchmark::kMillisecond);
BENCHMARK(Uebersicht_oeffnen)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
