// The database check at 200,000 participants with five bookings each, while another
// workstation (a second process) books a payment every 250 ms (as three busy
// workstations together), every 50 ms or every 20 ms (writes that never pause): the
// check's time, and the longest time one of those bookings took during it, against the
// longest in the second before it without a check (goal: under 0.2 s, and no read of the
// check over about 20 ms at any rate). Once with the file in the system's cache, once
// with the file dropped from it first. Beside them the check's own longest read (the
// longest a booking can wait for it), its rounds of reads and how many of the checks
// came to a result: under writes that never pause for as long as one round of reads
// takes, the copy never sees one state of the file and the check ends as not checked
// after its time limit, without ever holding the others longer. Run it with TMPDIR on a
// quiet disk, or on /dev/shm to leave the disk's flush times out of the bookings' times.
#include "bench/Teilnehmerbestand.h"
#include "core/Buchung.h"
#include "core/Wartung.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::bench;

namespace {

constexpr int Teilnehmer = 200'000;

struct Bestand : Teilnehmerbestand {
  Bestand() : Teilnehmerbestand(Teilnehmer) {
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Benchpasswort));
    Transaktion t(*db);
    db->ausfuehren(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                                  "[bch_betrag], [bch_bu_art], [bch_text]) "
                                  "with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                                  "select i % ? + 1, '01.09.2026', 20260901 + i % 28, -(i % 90) * 100 - 500, "
                                  "1 + i % 3, 'Kursgebühr ' || (i % 997) from n;"),
                   {Teilnehmer * 5 - 1, Teilnehmer});
    t.bestaetigen();
    Datenbank::alle_schliessen();
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

struct Ergebnis {
  double laengste_vorher_ms = 0;
  double laengste_ms = 0;
  int64_t buchungen = 0;
  int fehler = 0;
};

// The other workstation: books for a second, says it is ready, and books on until the
// pipe to it is closed; then reports its longest bookings before and after.
[[noreturn]] void Buchender_Arbeitsplatz(const QString& pfad, int abstand_ms, int befehl, int bereit, int ergebnis) {
  Ergebnis e;
  try {
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Benchpasswort));
    Buchungssatz b;
    b.datum = QStringLiteral("28.12.2026");
    b.betrag = 2500;
    b.art = 2;
    b.text = QStringLiteral("Zahlung");
    const auto start = std::chrono::steady_clock::now();
    bool gemeldet = false;
    for (int64_t i = 0;; ++i) {
      const bool waehrend = gemeldet;
      if (!gemeldet && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
        const char c = 1;
        if (::write(bereit, &c, 1) != 1) break;
        gemeldet = true;
      }
      b.teilnehmer_id = i * 7919 % Teilnehmer + 1;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        Buchung_schreiben(*db, b);
      } catch (const std::exception&) {
        ++e.fehler;
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      double& laengste = waehrend ? e.laengste_ms : e.laengste_vorher_ms;
      laengste = std::max(laengste, ms);
      if (waehrend) ++e.buchungen;
      pollfd p{befehl, POLLIN, 0};
      if (::poll(&p, 1, abstand_ms) > 0) break;
    }
  } catch (const std::exception&) {
    e.fehler = -1;
  }
  const ssize_t n = ::write(ergebnis, &e, sizeof e);
  ::_exit(n == sizeof e ? 0 : 1);
}

void Pruefung(benchmark::State& state, bool kalt) {
  const QString pfad = bestand().pfad;
  const QString pw = QString::fromLatin1(Benchpasswort);
  Ergebnis summe;
  double laengste_Lesung = 0;
  int runden = 0;
  int geprueft = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Datenbank::alle_schliessen();
    int befehl[2], bereit[2], ergebnis[2];
    if (::pipe(befehl) != 0 || ::pipe(bereit) != 0 || ::pipe(ergebnis) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
      ::close(befehl[1]);
      Buchender_Arbeitsplatz(pfad, static_cast<int>(state.range(0)), befehl[0], bereit[1], ergebnis[1]);
    }
    ::close(befehl[0]);
    ::close(bereit[1]);
    ::close(ergebnis[1]);
    char c = 0;
    const bool los = ::read(bereit[0], &c, 1) == 1;
    if (kalt) {
      const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
      }
    }
    state.ResumeTiming();
    const Pruefergebnis p = Datenbank_pruefen(pfad, pw);
    state.PauseTiming();
    ::close(befehl[1]);
    Ergebnis e;
    const bool gelesen = ::read(ergebnis[0], &e, sizeof e) == sizeof e;
    ::waitpid(kind, nullptr, 0);
    ::close(bereit[0]);
    ::close(ergebnis[0]);
    if (!los || !gelesen || e.fehler != 0 || p.stand == Pruefergebnis::Stand::Beschaedigt) {
      state.SkipWithError(p.stand == Pruefergebnis::Stand::Beschaedigt
                              ? qPrintable(QStringLiteral("Befund: ") + p.befund.join(u'|'))
                              : "the booking workstation failed");
      return;
    }
    geprueft += p.stand == Pruefergebnis::Stand::Heil;
    summe.laengste_ms = std::max(summe.laengste_ms, e.laengste_ms);
    summe.laengste_vorher_ms = std::max(summe.laengste_vorher_ms, e.laengste_vorher_ms);
    summe.buchungen += e.buchungen;
    laengste_Lesung = std::max(laengste_Lesung, p.laengste_Lesung_ms);
    runden = std::max(runden, p.runden);
    state.ResumeTiming();
  }
  state.counters["laengste_Buchung_ms"] = summe.laengste_ms;
  state.counters["laengste_Buchung_ohne_Pruefung_ms"] = summe.laengste_vorher_ms;
  state.counters["Buchungen_waehrenddessen"] =
      benchmark::Counter(static_cast<double>(summe.buchungen), benchmark::Counter::kAvgIterations);
  state.counters["laengste_Lesung_der_Pruefung_ms"] = laengste_Lesung;
  state.counters["Leserunden_hoechstens"] = runden;
  state.counters["Pruefungen_mit_Ergebnis"] = geprueft;
  state.counters["Datei_MB"] = static_cast<double>(QFileInfo(pfad).size()) / 1e6;
}

void Im_Cache(benchmark::State& state) { Pruefung(state, false); }
void Ohne_Cache(benchmark::State& state) { Pruefung(state, true); }
// The argument: milliseconds between two bookings of the other workstation. At 20 ms a
// check runs to its time limit, once.
BENCHMARK(Im_Cache)->Arg(250)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ohne_Cache)->Arg(250)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Im_Cache)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ohne_Cache)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
