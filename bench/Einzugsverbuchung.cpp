// The posting of a direct-debit run (Einzug_verbuchen) at 40,000 and 144,000 debtors
// (each participant with two earlier bookings) and at 144,000 debtors among 200,000
// participants in a file of about 300 MB (eleven earlier bookings each, 2.2 million in
// all), while another workstation (a second process with its own connection) books a
// payment every 10 ms. Reported beside the time and the file's size: the longest write transaction of the
// posting (from its lock taken to its commit done), the longest commit alone (the
// disk's sync) and the number of transactions, the longest time one of those bookings took while
// the batches ran (its wait for the file included), how many it wrote and how many
// were refused. Each run starts from a fresh copy of the stock: the
// debtors with their earlier bookings, and the participants who owe nothing (20,000, or
// the third argument).
#include "core/Buchung.h"
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "debit/Bankdaten.h"
#include "debit/Einzugslauf.h"
#include "install/Anlage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

using namespace velkaro;

namespace {
namespace tl = db::teilnehmer;

constexpr int Unbeteiligte_vorgabe = 20000;
constexpr const char* Lauf = "VELKARO-E001-20261226080000-BE01";

struct Bestand {
  QTemporaryDir dir;
  QString vorlage;
  int64_t nebenher = 0; // the participant the other workstation books on
  std::vector<Einzugsposten> posten;

  Bestand(int schuldner, int buchungen_je, int unbeteiligte) {
    vorlage = dir.filePath(QStringLiteral("vorlage.mdb"));
    G.Einrichtungsordner = dir.path() + u'/';
    G.Datenbankpfad = dir.filePath(QStringLiteral("velkaro.mdb"));
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    G.Berechtigungen[0] = 1;
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
    Datenbank_anlegen(vorlage, G.Datenbankpasswort, Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(vorlage, G.Datenbankpasswort);
    Transaktion t(*db);
    const QString nachnamen[] = {QStringLiteral("Müller"),  QStringLiteral("Schmidt"), QStringLiteral("Schneider"),
                                 QStringLiteral("Fischer"), QStringLiteral("Weber"),   QStringLiteral("Meyer"),
                                 QStringLiteral("Wagner"),  QStringLiteral("Becker"),  QStringLiteral("Schulz")};
    for (int i = 0; i < schuldner + unbeteiligte; ++i) {
      const bool zahlt = i < schuldner;
      const QString name = nachnamen[i % 9] + QString::number(i / 9);
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_saldo], [tln_zahlungsart], "
                         "[Tln_SEPA_Mandatsart], [Tln_SEPA_ErstFolgeLS], [tln_kontoinhaber], [TLn_IBAN], [Tln_BIC], "
                         "[TLn_SEPA_Mandat_Nr], [TLn_SEPA_Mandat_Datum]) values (?, 'Eva', ?, ?, 2, 2, ?, "
                         "'DE02100100100006820101', 'PBNKDEFFXXX', ?, '2025-03-01');"),
          {name, zahlt ? -4000 - (i % 7) * 500 : 0, zahlt ? 1 : 2, QStringLiteral("Eva ") + name,
           QStringLiteral("M-%1").arg(i)});
      // Pairs of a fee and its payment, so that the balance stays as set.
      for (int b = 0; b < buchungen_je; ++b)
        db->einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                                     "[bch_betrag], [bch_bu_art], [bch_text]) values (?, '01.09.2026', 20260901, ?, "
                                     "?, 'Kursgebühr');"),
                      {Wert(tln), b % 2 == 0 ? 2000 : -2000, b % 2 == 0 ? 2 : 10});
      if (i == schuldner) nebenher = tln;
    }
    t.bestaetigen();
    // The debits as the run hands them over: the file's order, the values as sent.
    Abfrage q(*db, QStringLiteral("select * from [teilnehmer] where [tln_saldo] < 0 and [tln_zahlungsart] = 1 "
                                  "order by [Tln_SEPA_ErstFolgeLS], [tln_name];"));
    while (q.naechste())
      posten.push_back({q.zahl(tl::tln_id), -q.zahl(tl::tln_saldo), Sepa_Folge::Folge,
                        Bankangabe_kompakt(q.text(tl::TLn_IBAN)), q.text(tl::TLn_SEPA_Mandat_Nr), q.text(tl::tln_name),
                        q.text(tl::tln_vorname), q.text(tl::tln_kontoinhaber), q.text(tl::Tln_BIC),
                        q.datum(tl::TLn_SEPA_Mandat_Datum)});
    Datenbank::schliessen(vorlage);
  }

  // A fresh copy of the stock, its connection open and its tables read through once.
  void frisch() {
    Datenbank::alle_schliessen();
    QFile::remove(G.Datenbankpfad);
    if (!QFile::copy(vorlage, G.Datenbankpfad)) throw std::runtime_error("copy");
    // On the disk before the clock runs: otherwise the posting's first commit writes the whole copy.
    QFile kopie(G.Datenbankpfad);
    if (!kopie.open(QIODevice::ReadWrite) || ::fsync(kopie.handle()) != 0) throw std::runtime_error("fsync");
    for (const char* tabelle : {"teilnehmer", "buchungen"}) {
      Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [%1];").arg(QLatin1String(tabelle)));
      while (q.naechste()) {
      }
    }
  }
};

Bestand& bestand(int schuldner, int buchungen_je, int unbeteiligte) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<Bestand>> b;
  const std::tuple<int, int, int> art{schuldner, buchungen_je, unbeteiligte};
  auto& eintrag = b[art];
  if (!eintrag) {
    b.clear(); // one stock on disk at a time
    b[art] = std::make_unique<Bestand>(schuldner, buchungen_je, unbeteiligte);
    return *b[art];
  }
  return *eintrag;
}

// The other workstation: a child process that books a payment every 10 ms until the
// parent closes its pipe. A byte from the parent starts the measurement (the batches
// begin); at the end it reports its longest booking in microseconds, its count and its
// refusals.
struct Nebenbuchungen {
  pid_t pid = -1;
  int befehl = -1, antwort = -1;
  int64_t laengste_us = 0, anzahl = 0, abgewiesen = 0;

  explicit Nebenbuchungen(int64_t tln) {
    int zum_kind[2], vom_kind[2];
    if (::pipe(zum_kind) != 0 || ::pipe(vom_kind) != 0) throw std::runtime_error("pipe");
    // The child opens a connection of its own.
    Datenbank::alle_schliessen();
    pid = ::fork();
    if (pid == 0) {
      ::close(zum_kind[1]);
      ::close(vom_kind[0]);
      int64_t werte[3] = {0, 0, 0};
      bool messen = false;
      Buchungssatz b;
      b.teilnehmer_id = tln;
      b.datum = QStringLiteral("26.12.2026");
      b.betrag = 100;
      b.art = 2;
      b.text = QStringLiteral("Zahlungseingang");
      for (;;) {
        pollfd p{zum_kind[0], POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
          char c = 0;
          if (::read(zum_kind[0], &c, 1) != 1) break; // closed: the posting is over
          messen = true;
          werte[0] = werte[1] = werte[2] = 0;
        }
        const auto beginn = std::chrono::steady_clock::now();
        bool ok = true;
        try {
          Buchung_schreiben(Hauptdatenbank(), b);
        } catch (const std::exception&) {
          ok = false;
        }
        const int64_t us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - beginn).count();
        if (messen) {
          werte[0] = std::max(werte[0], us);
          ++werte[ok ? 1 : 2];
        }
      }
      [[maybe_unused]] const ssize_t n = ::write(vom_kind[1], werte, sizeof werte);
      ::_exit(0);
    }
    ::close(zum_kind[0]);
    ::close(vom_kind[1]);
    befehl = zum_kind[1];
    antwort = vom_kind[0];
  }
  void beginnen() { [[maybe_unused]] const ssize_t n = ::write(befehl, "m", 1); }
  void beenden() {
    ::close(befehl);
    int64_t werte[3] = {0, 0, 0};
    if (::read(antwort, werte, sizeof werte) == ssize_t(sizeof werte)) {
      laengste_us = werte[0];
      anzahl = werte[1];
      abgewiesen = werte[2];
    }
    ::close(antwort);
    ::waitpid(pid, nullptr, 0);
  }
};

struct Haltezeit {
  std::chrono::steady_clock::time_point begonnen{};
  bool offen = false;
  double laengste_ms = 0, laengster_abschluss_ms = 0;
  int64_t anzahl = 0;
  static int melden(unsigned, void* ich, void* anweisung, void* dauer_ns) {
    auto* h = static_cast<Haltezeit*>(ich);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(anweisung));
    if (!sql) return 0;
    const auto jetzt = std::chrono::steady_clock::now();
    if (std::strncmp(sql, "BEGIN", 5) == 0) {
      h->begonnen = jetzt;
      h->offen = true;
    } else if (h->offen && (std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0)) {
      h->laengste_ms = std::max(h->laengste_ms, std::chrono::duration<double, std::milli>(jetzt - h->begonnen).count());
      h->offen = false;
      ++h->anzahl;
      // The commit's own share: the journal and the file synced to the disk.
      h->laengster_abschluss_ms =
          std::max(h->laengster_abschluss_ms, double(*static_cast<const int64_t*>(dauer_ns)) / 1e6);
    }
    return 0;
  }
};

void Einzug_verbuchen_nebenher(benchmark::State& state) {
  const int unbeteiligte = state.range(2) > 0 ? int(state.range(2)) : Unbeteiligte_vorgabe;
  Bestand& b = bestand(int(state.range(0)), int(state.range(1)), unbeteiligte);
  double laengste_ms = 0, halten_ms = 0, abschluss_ms = 0, transaktionen = 0, buchungen = 0, abgewiesen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.frisch();
    Nebenbuchungen neben(b.nebenher);
    Hauptdatenbank(); // opened again, its key derived before the clock runs
    state.ResumeTiming();
    // How long each write transaction of the posting holds the file: from the end of its
    // BEGIN IMMEDIATE (the lock taken) to the end of its COMMIT, as the engine reports them.
    Haltezeit halten;
    sqlite3_trace_v2(Hauptdatenbank().roh(), SQLITE_TRACE_PROFILE, &Haltezeit::melden, &halten);
    const bool ok = Einzug_verbuchen(b.posten, QString::fromLatin1(Lauf), G.Tagesdatum,
                                     [&](const QString& text, int) {
                                       if (text.startsWith(QStringLiteral("Die Daten werden"))) neben.beginnen();
                                     });
    state.PauseTiming();
    sqlite3_trace_v2(Hauptdatenbank().roh(), 0, nullptr, nullptr);
    halten_ms = std::max(halten_ms, halten.laengste_ms);
    abschluss_ms = std::max(abschluss_ms, halten.laengster_abschluss_ms);
    transaktionen += double(halten.anzahl);
    neben.beenden();
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"),
              {QString::fromLatin1(Lauf)});
    // Reported as the run's error, not as a crash of the timer (a full disk, a refusal).
    if (!ok || !q.naechste() || q.zahl(0) != int64_t(b.posten.size())) {
      state.SkipWithError("posting incomplete");
      break;
    }
    laengste_ms = std::max(laengste_ms, neben.laengste_us / 1000.0);
    buchungen += double(neben.anzahl);
    abgewiesen += double(neben.abgewiesen);
    state.ResumeTiming();
  }
  state.counters["laengste_Wartezeit_ms"] = laengste_ms;
  state.counters["laengste_Transaktion_ms"] = halten_ms;
  state.counters["davon_Commit_ms"] = abschluss_ms;
  state.counters["Transaktionen"] = benchmark::Counter(transaktionen, benchmark::Counter::kAvgIterations);
  state.counters["Buchungen_nebenher"] = benchmark::Counter(buchungen, benchmark::Counter::kAvgIterations);
  state.counters["abgewiesen"] = abgewiesen;
  state.counters["Schuldner"] = double(b.posten.size());
  state.counters["Datei_MB"] = double(QFileInfo(G.Datenbankpfad).size()) / 1e6;
  state.counters["Teilnehmer"] = double(b.posten.size() + size_t(unbeteiligte));
}
BENCHMARK(Einzug_verbuchen_nebenher)
    ->Args({40000, 2, 0})
    ->Args({144000, 2, 0})
    ->Args({144000, 11, 56000})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
