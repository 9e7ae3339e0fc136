// How long a booking on one workstation waits behind the fee debit of a course with
// 20,000 enrolments on another (a second process on this machine, the same database
// file), against the same booking while nothing else writes. The debit runs in
// batches; the writers take their turns in order, so a booking waits for the batch
// under way, not for the run. The bookings come every 20 ms while the debit runs; the
// time is per booking (manual time); the counters give the median and the longest wait
// and the refusals.
#include "billing/Sollstellung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velkaro;
using Uhr = std::chrono::steady_clock;

namespace {
constexpr int Teilnahmen = 20000;
constexpr int Buchungen = 40;

struct Bestand {
  QTemporaryDir dir;
  QString vorlage;
  int64_t kurs = 0, teilnehmer = 0;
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
    kurs = db->einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_gebühr_intern], "
                                        "[kur_gebühr_extern]) values ('G-1', 'Großkurs', 4000, 5000);"));
    for (int i = 0; i < Teilnahmen; ++i) {
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_intern_extern]) values (?, ?);"),
          {QStringLiteral("Teilnehmer %1").arg(i), i % 2});
      db->einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], "
                                   "[tna_korrekturbetrag]) values (?, ?, ?);"),
                    {Wert(static_cast<long long>(kurs)), Wert(static_cast<long long>(tln)), i % 3 == 0 ? 500 : 0});
    }
    teilnehmer = db->einfuegen(
        QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_saldo]) values ('Am Schalter', 0);"));
    t.bestaetigen();
    Datenbank::schliessen(vorlage);
  }

  void frisch() {
    Datenbank::alle_schliessen();
    QFile::remove(G.Datenbankpfad);
    if (!QFile::copy(vorlage, G.Datenbankpfad)) throw std::runtime_error("copy");
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

// One booking at the counter with its balance, as the booking window writes it.
void buchen(Datenbank& db) {
  Transaktion t(db);
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = [tln_saldo] + 1500 where [tln_id] = ?;"),
                {Wert(static_cast<long long>(bestand().teilnehmer))});
  db.einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                              "[bch_betrag], [bch_bu_art], [bch_text]) values (?, '26.12.2026', 20261226, 1500, 1, "
                              "'Barzahlung');"),
               {Wert(static_cast<long long>(bestand().teilnehmer))});
  t.bestaetigen();
}

void berichten(benchmark::State& state, std::vector<double> ms, int abgelehnt) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["laengste_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["abgelehnt"] = abgelehnt;
}

void Buchung_hinter_Sollstellung_20000(benchmark::State& state) {
  std::vector<double> alle;
  int abgelehnt = 0;
  for (auto _ : state) {
    bestand().frisch();
    // The other workstation: a process of its own with its own connection.
    const pid_t lauf = ::fork();
    if (lauf == 0) {
      int nichts = 0;
      try {
        Kurs_sollstellen(bestand().kurs, nichts, Erstsollstellung);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    Datenbank& db = Hauptdatenbank();
    // Bookings once the debit is under way, until it is done.
    for (;;) {
      Abfrage q(db, QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;"));
      if (q.naechste() && q.zahl(0) > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Bookings at the counter every 20 ms for as long as the debit runs.
    double summe = 0;
    int n = 0, status = 0;
    while (::waitpid(lauf, &status, WNOHANG) == 0) {
      const auto von = Uhr::now();
      try {
        buchen(db);
      } catch (const DatenbankFehler& f) {
        if (f.art() != DatenbankFehler::Art::Belegt) throw;
        ++abgelehnt;
      }
      const double ms = std::chrono::duration<double, std::milli>(Uhr::now() - von).count();
      alle.push_back(ms);
      summe += ms;
      ++n;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.SetIterationTime(n > 0 ? summe / 1000.0 / n : 0);
    Abfrage belastet(db, QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !belastet.naechste() || belastet.zahl(0) != Teilnahmen)
      state.SkipWithError("debit incomplete");
  }
  berichten(state, alle, abgelehnt);
}

// The same bookings while nobody else writes.
void Buchung_allein(benchmark::State& state) {
  std::vector<double> alle;
  for (auto _ : state) {
    bestand().frisch();
    Datenbank& db = Hauptdatenbank();
    double summe = 0;
    for (int i = 0; i < Buchungen; ++i) {
      const auto von = Uhr::now();
      buchen(db);
      const double ms = std::chrono::duration<double, std::milli>(Uhr::now() - von).count();
      alle.push_back(ms);
      summe += ms;
    }
    state.SetIterationTime(summe / 1000.0 / Buchungen);
  }
  berichten(state, alle, 0);
}

} // namespace

BENCHMARK(Buchung_hinter_Sollstellung_20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Buchung_allein)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_MAIN();
