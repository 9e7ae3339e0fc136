// The fee debit of a course with 500 enrolments in one run (every enrolment all or
// nothing, every third with a correction) against the same reads, checks and writes
// done on the bare engine. Both sides start from the same copy of one database file (a
// stock of 5,000 participants with their bookings and that course), opened through a
// fresh connection with the same key and cache and read through once before the clock
// runs.
#include "billing/Sollstellung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <sqlite3.h>

#include "bench/Rohverbindung.h"

#include <stdexcept>

using namespace velkaro;

namespace {
// Both benchmarks compare the number of marked enrolments with this value after each run. The
// participants of earlier terms get bookings but no enrolments, so a count over the whole table
// must come to exactly 500.
constexpr int Teilnahmen = 500;
constexpr int Bestandsteilnehmer = 5000;

// Holds the template database and the path of the working copy in one temporary folder. The
// constructor fills the template once and sets the program's globals; frisch() then replaces the
// working copy before each run, so that no run sees enrolments marked by the one before.
struct Bestand {
  QTemporaryDir dir;
  QString vorlage;
  int64_t kurs = 0;
  Bestand() {
    vorlage = dir.filePath("vorlage.mdb");
    G.Datenbankpfad = dir.filePath("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    // Every message is answered with OK, so a message raised during a run does not wait for a
    // user.
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
    Datenbank_anlegen(vorlage, G.Datenbankpasswort, Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(vorlage, G.Datenbankpasswort);
    // One transaction spans all 21,001 inserts: 5,000 participants with three bookings each, the
    // course, and 500 participants with one enrolment each.
    Transaktion t(*db);
    // Participants of earlier terms, each with a few bookings.
    for (int i = 0; i < Bestandsteilnehmer; ++i) {
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_saldo]) values (?, 'Eva', -1000);"),
          {QStringLiteral("Früher %1").arg(i)});
      // Only the third booking carries an amount, so the bookings add up to the balance of -1000
      // stored with the participant.
      for (int b = 0; b < 3; ++b)
        db->einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                                     "[bch_betrag], [bch_bu_art], [bch_text]) values (?, '01.03.2025', 20250301, ?, "
                                     "10, 'Kursgebühr A-1 - Früher');"),
                      {Wert(tln), b == 2 ? -1000 : 0});
    }
    kurs = db->einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_gebühr_intern], "
                                        "[kur_gebühr_extern]) values ('B-1', 'Benchmark', 4000, 5000);"));
    for (int i = 0; i < Teilnahmen; ++i) {
      // Odd numbers become internal participants (fee 4000), even ones external (fee 5000), so
      // both fees occur 250 times.
      const int64_t tln = db->einfuegen(
          QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_intern_extern]) values (?, ?);"),
          {QStringLiteral("Teilnehmer %1").arg(i), i % 2});
      // Numbers divisible by 3 get a correction of 500. These are 167 of the 500, so a full run
      // writes 667 bookings.
      db->einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], "
                                   "[tna_korrekturbetrag]) values (?, ?, ?);"),
                    {Wert(kurs), Wert(tln), i % 3 == 0 ? 500 : 0});
    }
    t.bestaetigen();
    // The template is copied as a plain file later on, so its connection is given up here, after
    // the commit.
    Datenbank::schliessen(vorlage);
  }

  // A fresh copy of the stock under a fresh connection, its tables read through once.
  Datenbank& frisch() {
    // The connection of the previous run goes before its file is replaced.
    Datenbank::schliessen(G.Datenbankpfad);
    // QFile::copy does not overwrite an existing file, so the old copy has to be removed first. On
    // the first call there is nothing to remove, which is why the result is not looked at; a file
    // left in place shows up as a failed copy.
    QFile::remove(G.Datenbankpfad);
    if (!QFile::copy(vorlage, G.Datenbankpfad)) throw std::runtime_error("copy");
    Datenbank& db = Hauptdatenbank();
    for (const char* tabelle : {"kurse", "teilnehmer", "teilnahmen", "buchungen"}) {
      Abfrage q(db, QStringLiteral("select * from [%1];").arg(QLatin1String(tabelle)));
      while (q.naechste()) {
      }
    }
    return db;
  }
};

// The stock is built on the first call and kept until the program ends. In both benchmarks that
// first call comes while the timer is paused, so building it is not measured.
Bestand& bestand() {
  static Bestand b;
  return b;
}

void Kurs_sollstellen_500(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bestand().frisch();
    state.ResumeTiming();
    int nichts = 0;
    Kurs_sollstellen(bestand().kurs, nichts, Erstsollstellung);
    state.PauseTiming();
    // The check runs with the timer paused: no transaction may be left open, and all enrolments
    // must be marked.
    Abfrage belastet(Hauptdatenbank(),
                     QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;"));
    if (Hauptdatenbank().inTransaktion() || !belastet.naechste() || belastet.zahl(0) != Teilnahmen)
      state.SkipWithError("debit incomplete");
    // The timer must be running again here, because the next pass starts with PauseTiming.
    state.ResumeTiming();
  }
}

// The same run on a bare connection to the same fresh copy: the course, its enrolments
// not yet debited, the text widths of the schema; per enrolment its row and its
// participant read and checked, the fee booked with the balance (and the correction),
// the enrolment marked; batches of 1,000 enrolments or 100 ms, the course marked with
// the last one.
void Sollstellung_500_roh(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bestand().frisch();
    // frisch() leaves the program's own connection open; it is closed so that the bare one works
    // on the file without it.
    Datenbank::schliessen(G.Datenbankpfad);
    bench::Rohverbindung roh(G.Datenbankpfad, G.Datenbankpasswort);
    // SQLite's page cache belongs to a connection, so what frisch() read does not help this one
    // and the tables are read again.
    for (const char* tabelle : {"kurse", "teilnehmer", "teilnahmen", "buchungen"}) {
      sqlite3_stmt* st = roh.vorbereiten(QByteArray("select * from [") + tabelle + "];");
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_finalize(st);
    }
    state.ResumeTiming();
    const int64_t kurs = bestand().kurs;
    int64_t intern = 0, extern_ = 0;
    QString nummer, bezeichnung;
    sqlite3_stmt* st = roh.vorbereiten("select [kur_gebühr_intern], [kur_gebühr_extern], [kur_nummer], "
                                       "[kur_bezeichnung] from [kurse] where [kur_id] = ?;");
    sqlite3_bind_int64(st, 1, kurs);
    if (sqlite3_step(st) == SQLITE_ROW) {
      intern = sqlite3_column_int64(st, 0);
      extern_ = sqlite3_column_int64(st, 1);
      nummer = bench::Rohtext(st, 2);
      bezeichnung = bench::Rohtext(st, 3);
    }
    sqlite3_finalize(st);
    // The ids are collected completely before the first write, because the loop below changes the
    // very column this query filters on.
    std::vector<int64_t> teilnahmen;
    st = roh.vorbereiten("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ? and [tna_sollstellung] = 0;");
    sqlite3_bind_int64(st, 1, kurs);
    while (sqlite3_step(st) == SQLITE_ROW) teilnahmen.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    // The widths of the booking text and of the mandate reference.
    int textbreite = 0;
    for (const char* tabelle : {"buchungen", "teilnehmer"}) {
      st = roh.vorbereiten(QByteArray("PRAGMA table_info(\"") + tabelle + "\");");
      while (sqlite3_step(st) == SQLITE_ROW) {
        const QString typ = bench::Rohtext(st, 2);
        // In table_info column 1 is the name and column 2 the declared type. A type such as
        // TEXT(50) loses its first five characters and the closing bracket, which leaves 50.
        // Without such a type the width stays 0 and the text is not cut.
        if (bench::Rohtext(st, 1) == u"bch_text" && typ.startsWith(u"TEXT(", Qt::CaseInsensitive))
          textbreite = typ.mid(5).chopped(1).toInt();
      }
      sqlite3_finalize(st);
    }
    const QString datum = G.Tagesdatum;
    // The date becomes a number that sorts by time: 26.12.2026 gives 2026 * 10000 + 12 * 100 + 26
    // = 20261226.
    const int64_t datum_def = datum.mid(6, 4).toLongLong() * 10000 + datum.mid(3, 2).toInt() * 100 +
                              datum.left(2).toInt();
    sqlite3_stmt* tna = roh.vorbereiten(
        "select [tna_teilnehmer_id], [tna_kurs_id], [tna_korrekturbetrag], "
        "[tna_begründung_korrektur], [tna_sollstellung] from [teilnahmen] where [tna_id] = ?;");
    sqlite3_stmt* tln = roh.vorbereiten("select [Tln_geloescht], [tln_intern_extern], [tln_zahlungsart], [TLn_IBAN], "
                                        "[Tln_BIC] from [teilnehmer] where [tln_id] = ?;");
    // A null balance counts as 0; without coalesce, null plus an amount would stay null.
    sqlite3_stmt* saldo = roh.vorbereiten(
        "update [teilnehmer] set [tln_saldo] = coalesce([tln_saldo], 0) + ? where [tln_id] = ?;");
    sqlite3_stmt* buchung = roh.vorbereiten(
        "insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], [bch_betrag], [bch_bu_art], "
        "[bch_text], [bch_kurs_id]) values (?, ?, ?, ?, ?, ?, ?);");
    sqlite3_stmt* markieren = roh.vorbereiten(
        "update [teilnahmen] set [tna_sollstellung_korrektur] = ?, [tna_sollstellung] = 1, [tna_sollstellung_am] = ?, "
        "[tna_sollstellung_durch] = ? where [tna_id] = ?;");
    // Both texts are bound with SQLITE_STATIC, so SQLite keeps only the pointer and they must
    // outlive every step that uses them.
    const QByteArray datum_text = datum.toUtf8(), benutzer = G.Benutzername.toUtf8();
    // Adds the signed amount to the balance and writes the matching booking. It opens no
    // transaction itself and relies on the one the loop has begun, which keeps the two together.
    const auto buchen = [&](int64_t teilnehmer, int64_t kurs_id, int64_t betrag, int art, const QString& text) {
      sqlite3_bind_int64(saldo, 1, betrag);
      sqlite3_bind_int64(saldo, 2, teilnehmer);
      sqlite3_step(saldo);
      sqlite3_reset(saldo);
      // No changed row means there is no such participant, so no booking is written for him.
      if (sqlite3_changes(roh) != 1) throw std::runtime_error("balance");
      // Cut before the conversion to UTF-8, so the width counts characters and an umlaut is not
      // split. The bytes are bound without a copy and last only for this call; the next call binds
      // anew before it steps.
      const QByteArray t = (textbreite > 0 ? text.left(textbreite) : text).toUtf8();
      sqlite3_bind_int64(buchung, 1, teilnehmer);
      sqlite3_bind_text(buchung, 2, datum_text.constData(), int(datum_text.size()), SQLITE_STATIC);
      sqlite3_bind_int64(buchung, 3, datum_def);
      sqlite3_bind_int64(buchung, 4, betrag);
      sqlite3_bind_int(buchung, 5, art);
      sqlite3_bind_text(buchung, 6, t.constData(), int(t.size()), SQLITE_STATIC);
      sqlite3_bind_int64(buchung, 7, kurs_id);
      if (sqlite3_step(buchung) != SQLITE_DONE) throw std::runtime_error("booking");
      sqlite3_reset(buchung);
    };
    QElapsedTimer uhr;
    int im_stapel = 0;
    for (size_t i = 0; i < teilnahmen.size(); ++i) {
      if (im_stapel == 0) {
        // IMMEDIATE takes the write lock at the start of the batch, not at its first write.
        roh.ausfuehren("BEGIN IMMEDIATE;");
        uhr.start();
      }
      sqlite3_bind_int64(tna, 1, teilnahmen[i]);
      // The mark is read again inside the transaction, so an enrolment debited since the ids were
      // collected is passed over.
      if (sqlite3_step(tna) == SQLITE_ROW && sqlite3_column_int(tna, 4) == 0) {
        const int64_t teilnehmer = sqlite3_column_int64(tna, 0), kurs_id = sqlite3_column_int64(tna, 1),
                      korrektur = sqlite3_column_int64(tna, 2);
        // Values of the row are taken out before the reset, which ends their validity.
        const QString begruendung = bench::Rohtext(tna, 3);
        sqlite3_reset(tna);
        sqlite3_bind_int64(tln, 1, teilnehmer);
        if (sqlite3_step(tln) == SQLITE_ROW && sqlite3_column_int(tln, 0) == 0) {
          const bool ist_intern = sqlite3_column_int(tln, 1) != 0;
          // The IBAN and BIC are not used further; this keeps the compiler from dropping the
          // reads, which are part of the work compared.
          benchmark::DoNotOptimize(bench::Rohtext(tln, 3).size() + bench::Rohtext(tln, 4).size());
          sqlite3_reset(tln);
          // Debits are negative. Enrolment number 3 is internal with a correction: -4000 as type
          // 10, then -500 as type 11, so the balance falls by 4500.
          buchen(teilnehmer, kurs_id, -(ist_intern ? intern : extern_), 10,
                 QStringLiteral("Kursgebühr ") + nummer + QStringLiteral(" - ") + bezeichnung);
          if (korrektur != 0)
            buchen(teilnehmer, kurs_id, -korrektur, 11,
                   QStringLiteral("Korrektur ") + nummer + QStringLiteral(" - ") + begruendung);
          sqlite3_bind_int64(markieren, 1, korrektur);
          sqlite3_bind_text(markieren, 2, datum_text.constData(), int(datum_text.size()), SQLITE_STATIC);
          sqlite3_bind_text(markieren, 3, benutzer.constData(), int(benutzer.size()), SQLITE_STATIC);
          sqlite3_bind_int64(markieren, 4, teilnahmen[i]);
          sqlite3_step(markieren);
          sqlite3_reset(markieren);
        }
        // Needed when the participant is missing or deleted and the branch above was skipped; a
        // second reset does no harm.
        sqlite3_reset(tln);
      }
      sqlite3_reset(tna);
      ++im_stapel;
      // The last enrolment never ends a batch here, so its transaction stays open for the course's
      // mark. With 500 enrolments only the 100 ms can split the run.
      if (i + 1 < teilnahmen.size() && (im_stapel >= 1000 || uhr.elapsed() >= 100)) {
        roh.ausfuehren("COMMIT;");
        im_stapel = 0;
      }
    }
    // Written in the transaction of the last batch: the course is marked together with its last
    // enrolments or not at all.
    st = roh.vorbereiten("update [kurse] set [kur_sollstellung] = 1, [kur_sollstellung_am] = ?, "
                         "[kur_sollstellung_durch] = ? where [kur_id] = ?;");
    sqlite3_bind_text(st, 1, datum_text.constData(), int(datum_text.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, benutzer.constData(), int(benutzer.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, kurs);
    sqlite3_step(st);
    sqlite3_finalize(st);
    roh.ausfuehren("COMMIT;");
    for (sqlite3_stmt* s : {tna, tln, saldo, buchung, markieren}) sqlite3_finalize(s);
    state.PauseTiming();
    st = roh.vorbereiten("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;");
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != Teilnahmen)
      state.SkipWithError("debit incomplete");
    sqlite3_finalize(st);
    state.ResumeTiming();
  }
}

} // namespace

// Wall-clock time is reported because waiting for the disk does not show up in CPU time. The fixed
// 20 passes keep the library from searching for a count itself, which would repeat the untimed
// copying many times.
BENCHMARK(Kurs_sollstellen_500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(Sollstellung_500_roh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
