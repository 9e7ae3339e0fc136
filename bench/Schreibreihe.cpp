// How long a booking on one workstation waits behind the fee debit of a course with
// 20,000 enrolments on another (a second process on this machine, the same database
// file), against the same booking while nothing else writes. The debit runs in
// batches; the writers take their turns in order, so a booking waits for the batch
// under way, not for the run. The bookings come every 20 ms while the debit runs; the
// time is per booking (manual time); the counters give the median and the longest wait
// and the refusals.
//
// Beside it, 8 and 20 workstations (processes of their own) booking without a pause for
// a few seconds, with the writers' queue and without it (the same program, the queue
// switched off), with the file in memory and on the disk: bookings per second, the
// median and the longest wait of a booking, the refusals, the fewest bookings any
// one workstation got through and the pages each booking read from the file (a writer
// whose cache another writer's commit made stale reads its pages again).
#include "bench/Nachweis.h"
#include "billing/Sollstellung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include "core/Schreibreihe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

constexpr auto Dauer = std::chrono::seconds(4);

// One workstation: its own connection, then bookings without a pause once every one is
// ready; writes the refusals and each booking's wait (microseconds) into its file.
[[noreturn]] void ohne_pause_buchen(const QString& datei, int bereit, int los, bool mit_reihe) {
  int fehler = 1;
  try {
    Schreibreihe::ausschalten(!mit_reihe);
    Datenbank& db = Hauptdatenbank();
    char c = 1;
    if (::write(bereit, &c, 1) != 1 || ::read(los, &c, 1) != 0) ::_exit(1);
    std::vector<long long> us;
    int abgelehnt = 0;
    int seiten = 0, hoechst = 0;
    sqlite3_db_status(db.roh(), SQLITE_DBSTATUS_CACHE_MISS, &seiten, &hoechst, 1);
    const auto ende = Uhr::now() + Dauer;
    while (Uhr::now() < ende) {
      const auto von = Uhr::now();
      try {
        buchen(db);
        us.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Uhr::now() - von).count());
      } catch (const DatenbankFehler& f) {
        if (f.art() != DatenbankFehler::Art::Belegt) throw;
        ++abgelehnt;
      }
    }
    sqlite3_db_status(db.roh(), SQLITE_DBSTATUS_CACHE_MISS, &seiten, &hoechst, 0);
    if (FILE* f = std::fopen(QFile::encodeName(datei).constData(), "w")) {
      std::fprintf(f, "%d %d\n", abgelehnt, seiten);
      for (long long w : us) std::fprintf(f, "%lld\n", w);
      fehler = std::fclose(f) == 0 ? 0 : 1;
    }
  } catch (...) {
  }
  ::_exit(fehler);
}

void Schreiber_ohne_Pause(benchmark::State& state, bool mit_reihe) {
  const int schreiber = static_cast<int>(state.range(0));
  std::vector<double> alle;
  int abgelehnt = 0, wenigste = 0;
  long long gebucht = 0, seiten = 0;
  // Second argument 1: in memory where the machine has it, so that the disk's flush of
  // each commit does not hide what the hand-over from one writer to the next costs;
  // 0: on the disk of the temporary folder.
  const bool im_speicher = state.range(1) == 1 && QDir(QStringLiteral("/dev/shm")).exists();
  QTemporaryDir ordner(im_speicher ? QStringLiteral("/dev/shm/velkaro-bench-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/velkaro-bench-XXXXXX"));
  bestand(); // lays out the template and sets the usual file
  const QString datei = G.Datenbankpfad;
  G.Datenbankpfad = ordner.filePath(QStringLiteral("velkaro.mdb"));
  for (auto _ : state) {
    bestand().frisch();
    int bereit[2], los[2];
    if (::pipe(bereit) != 0 || ::pipe(los) != 0) throw std::runtime_error("pipe");
    std::vector<pid_t> kinder;
    for (int i = 0; i < schreiber; ++i) {
      const pid_t p = ::fork();
      if (p == 0) {
        ::close(bereit[0]);
        ::close(los[1]);
        ohne_pause_buchen(ordner.filePath(QStringLiteral("schreiber%1.txt").arg(i)), bereit[1], los[0],
                          mit_reihe);
      }
      kinder.push_back(p);
    }
    ::close(bereit[1]);
    ::close(los[0]);
    char c;
    for (int i = 0; i < schreiber; ++i)
      if (::read(bereit[0], &c, 1) != 1) state.SkipWithError("writer not ready");
    ::close(los[1]); // every writer starts now
    ::close(bereit[0]);
    bool gut = true;
    for (const pid_t p : kinder) {
      int status = 0;
      ::waitpid(p, &status, 0);
      gut = gut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    wenigste = -1;
    for (int i = 0; i < schreiber && gut; ++i) {
      QFile f(ordner.filePath(QStringLiteral("schreiber%1.txt").arg(i)));
      gut = f.open(QIODevice::ReadOnly);
      const QList<QByteArray> zeilen = f.readAll().split('\n');
      int n = 0;
      for (qsizetype k = 1; k < zeilen.size(); ++k)
        if (!zeilen[k].isEmpty()) {
          alle.push_back(zeilen[k].toLongLong() / 1000.0);
          ++n;
        }
      const QList<QByteArray> kopf = zeilen.value(0).split(' ');
      abgelehnt += kopf.value(0).toInt();
      seiten += kopf.value(1).toLongLong();
      gebucht += n;
      wenigste = wenigste < 0 ? n : std::min(wenigste, n);
    }
    // Every booking reported as done is in the file, with its balance.
    Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*), (select [tln_saldo] from [teilnehmer] where "
                                               "[tln_id] = ?) from [buchungen];"),
              {Wert(static_cast<long long>(bestand().teilnehmer))});
    bench::Nachweis(state, gut, "ein Schreiber ist gescheitert");
    bench::Nachweis(state, q.naechste() && q.zahl(0) == gebucht && q.zahl(1) == 1500 * gebucht,
                    "Buchungen verloren");
    bench::Nachweis_Anzahl(state, gebucht, schreiber, "Buchungen");
    // With the queue every workstation has its turns.
    if (mit_reihe) bench::Nachweis_Anzahl(state, wenigste, 1, "Buchungen des am wenigsten bedienten Schreibers");
    state.SetIterationTime(std::chrono::duration<double>(Dauer).count());
  }
  Datenbank::alle_schliessen();
  G.Datenbankpfad = datei;
  berichten(state, alle, abgelehnt);
  state.counters["buchungen_pro_s"] = static_cast<double>(gebucht) / std::chrono::duration<double>(Dauer).count();
  state.counters["wenigste"] = wenigste;
  // Pages each booking read from the file (and decrypted): a writer whose page cache
  // another writer's commit made stale reads its pages again.
  state.counters["seiten_je_buchung"] = gebucht > 0 ? static_cast<double>(seiten) / static_cast<double>(gebucht) : 0;
}

void Schreiber_ohne_Pause_mit_Reihe(benchmark::State& state) { Schreiber_ohne_Pause(state, true); }
// The bare twin: the same program with the queue switched off.
void Schreiber_ohne_Pause_ohne_Reihe(benchmark::State& state) { Schreiber_ohne_Pause(state, false); }

} // namespace

BENCHMARK(Buchung_hinter_Sollstellung_20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Buchung_allein)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Schreiber_ohne_Pause_mit_Reihe)
    ->ArgsProduct({{8, 20}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(Schreiber_ohne_Pause_ohne_Reihe)
    ->ArgsProduct({{8, 20}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_MAIN();
