// What the open-file-description fcntl locks cost against the flock they replaced, on
// this machine's local folder: a lock of a shared file set and released, and a
// booking with the shared maintenance lock around it. The booking runs the same
// statements on the same connection under either lock; beside it the booking as the
// program writes it (Buchung_schreiben).
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Textdatei.h"
#include "install/Anlage.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/Nachweis.h"
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";

// The lock as it was: flock on the companion file, tried every 20 ms.
bool flock_nehmen(int fd, int art) {
  for (;;) {
    if (::flock(fd, art | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    ::usleep(20000);
  }
}

struct Ordner {
  QTemporaryDir dir;
  QString datei = dir.filePath(QStringLiteral("netz.dat"));
  Ordner() { Ansi_Zeilen_schreiben(datei, {QStringLiteral("[Datensatzsperren]")}); }
};

void Dateisperre_OFD(benchmark::State& state) {
  Ordner o;
  for (auto _ : state) Dateisperre sperre(o.datei);
}
BENCHMARK(Dateisperre_OFD);

void Dateisperre_flock(benchmark::State& state) {
  Ordner o;
  for (auto _ : state) {
    const int fd = Sperrdatei_oeffnen(o.datei);
    if (fd < 0 || !flock_nehmen(fd, LOCK_EX)) state.SkipWithError("flock");
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
}
BENCHMARK(Dateisperre_flock);

struct Bestand {
  QTemporaryDir dir;
  QString pfad = dir.filePath(QStringLiteral("velkaro.mdb"));
  std::shared_ptr<Datenbank> db;
  int64_t tln = 0;
  int sperre = -1;
  sqlite3_stmt* saldo = nullptr;
  sqlite3_stmt* buchung = nullptr;
  Bestand() {
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    db = Datenbank::oeffnen(pfad, QString::fromLatin1(Passwort));
    tln = db->einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_saldo]) values ('Bank', 0);"));
    sperre = Sperrdatei_oeffnen(pfad);
    if (sqlite3_prepare_v2(db->roh(), "update [teilnehmer] set [tln_saldo] = [tln_saldo] + ? where [tln_id] = ?;", -1,
                           &saldo, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db->roh(),
                           "insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], [bch_betrag], "
                           "[bch_bu_art], [bch_text]) values (?, '03.02.2027', 20270203, ?, 2, 'Zahlungseingang');",
                           -1, &buchung, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db->roh()));
  }
  ~Bestand() {
    sqlite3_finalize(saldo);
    sqlite3_finalize(buchung);
    ::close(sperre);
  }
  // Every booking of the loop is stored, and the balance holds them all.
  void nachweisen(benchmark::State& state) const {
    const int64_t n = int64_t(state.iterations());
    bench::Nachweis_Wert(state, db->roh(), "select count(*) from [buchungen] where [bch_teilnehmer_id] = ?;", tln,
                         QString::number(n));
    bench::Nachweis_Wert(state, db->roh(), "select [tln_saldo] from [teilnehmer] where [tln_id] = ?;", tln,
                         QString::number(2500 * n));
  }
  // One booking and its balance in one transaction, as the program writes it.
  void buchen() {
    sqlite3_exec(db->roh(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(saldo, 1, 2500);
    sqlite3_bind_int64(saldo, 2, tln);
    sqlite3_step(saldo);
    sqlite3_reset(saldo);
    sqlite3_bind_int64(buchung, 1, tln);
    sqlite3_bind_int64(buchung, 2, 2500);
    sqlite3_step(buchung);
    sqlite3_reset(buchung);
    if (sqlite3_exec(db->roh(), "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db->roh()));
  }
};

void Buchung_OFD(benchmark::State& state) {
  Bestand b;
  for (auto _ : state) {
    if (Sperrdatei_sperren(b.sperre, false, std::chrono::milliseconds(Dateisperre::Wartezeit_ms)) != 0)
      state.SkipWithError("lock");
    b.buchen();
    Sperrdatei_freigeben(b.sperre);
  }
  b.nachweisen(state);
}
BENCHMARK(Buchung_OFD)->Unit(benchmark::kMicrosecond);

void Buchung_flock(benchmark::State& state) {
  Bestand b;
  for (auto _ : state) {
    if (!flock_nehmen(b.sperre, LOCK_SH)) state.SkipWithError("flock");
    b.buchen();
    ::flock(b.sperre, LOCK_UN);
  }
  b.nachweisen(state);
}
BENCHMARK(Buchung_flock)->Unit(benchmark::kMicrosecond);

void Buchung_im_Programm(benchmark::State& state) {
  Bestand b;
  Buchungssatz satz;
  satz.teilnehmer_id = b.tln;
  satz.datum = QStringLiteral("03.02.2027");
  satz.betrag = 2500;
  satz.art = Buchungsart::Zahlungseingang;
  satz.text = QStringLiteral("Zahlungseingang");
  for (auto _ : state) Buchung_schreiben(*b.db, satz);
  b.nachweisen(state);
}
BENCHMARK(Buchung_im_Programm)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
