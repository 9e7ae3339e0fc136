// The import of 10,000 registration files (decode, split, checks, the course start
// from the main database, the duplicate test, one transaction per file, the move into
// the archive) against the bare inserts of the same rows in one transaction through
// the engine alone. The files are written before each timed run.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/CEncodedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace velkaro;

namespace {
constexpr int Anzahl = 10000;

QStringList felder(int i) {
  return {QStringLiteral("26/K %1").arg(i % 200), QStringLiteral("Töpfern"), QStringLiteral("01.12.2026 10:15:30"),
          QStringLiteral("Frau"), QStringLiteral("Müller-%1").arg(i), QStringLiteral("Jürgen"),
          QStringLiteral("Müller"), QStringLiteral("Lena"), QStringLiteral("Hauptstraße 5"),
          QStringLiteral("53111"), QStringLiteral("Bonn"), QStringLiteral("02.03.1980"),
          QStringLiteral("0228 123"), QStringLiteral("0170 456"), QStringLiteral("j@example.org"),
          QStringLiteral("COLSDE33XXX"), QStringLiteral("DE89370400440532013000"),
          QStringLiteral("Sparkasse KölnBonn"), QStringLiteral("Jürgen Müller"),
          QStringLiteral("bitte Fensterplatz"), QString::number(i + 1)};
}

struct Umgebung {
  QTemporaryDir dir;
  Umgebung() {
    G.Einrichtungsordner = dir.path() + u'/';
    G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Anmeldungsordner = G.Einrichtungsordner + QStringLiteral("Anmeldungen/");
    G.Archivordner = G.Anmeldungsordner + QStringLiteral("Archiv/");
    QDir().mkpath(G.Archivordner);
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank_anlegen(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(),
                      Schema_Anmeldedatenbank());
    Datenbank& haupt = Hauptdatenbank();
    Transaktion t(haupt);
    for (int k = 0; k < 200; ++k)
      haupt.einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_beginndatum]) values (?, ?);"),
                      {QStringLiteral("26/K %1").arg(k), QStringLiteral("15.01.2027")});
    t.bestaetigen();
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
  }
  void leeren() {
    Anmeldedatenbank().ausfuehren(QStringLiteral("delete from [Anmeldungen];"));
    for (const QString& n : QDir(G.Archivordner).entryList(QDir::Files)) QFile::remove(G.Archivordner + n);
  }
  void dateien_schreiben() {
    for (int i = 0; i < Anzahl; ++i) {
      QFile f(G.Anmeldungsordner + QStringLiteral("a%1.csv").arg(i, 5, 10, QLatin1Char('0')));
      if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("Datei");
      f.write(CEncodedFile::kodieren(Anmeldekopf_Mobil + QStringLiteral("\r\n") + felder(i).join(u';') +
                                         QStringLiteral("\r\n"),
                                     CEncodedFile::Utf8));
    }
  }
};

Umgebung& umgebung() {
  static Umgebung u;
  return u;
}

void Import(benchmark::State& state) {
  Umgebung& u = umgebung();
  for (auto _ : state) {
    state.PauseTiming();
    u.leeren();
    u.dateien_schreiben();
    state.ResumeTiming();
    if (Anmeldungen_einlesen() != Anzahl) throw std::runtime_error("Import unvollständig");
  }
  state.SetItemsProcessed(state.iterations() * Anzahl);
}

void Einfuegen_roh(benchmark::State& state) {
  Umgebung& u = umgebung();
  const QByteArray pfad = QFile::encodeName(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei));
  for (auto _ : state) {
    state.PauseTiming();
    u.leeren();
    Datenbank::schliessen(QString::fromLocal8Bit(pfad));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("open");
    // The schema names the program's collation; the bare engine gets a plain binary one.
    sqlite3_create_collation(db, "VELKARO", SQLITE_UTF8, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                               const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
                               return c != 0 ? c : n1 - n2;
                             });
    state.ResumeTiming();
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into [Anmeldungen] ([Kursbeginn], [extern_id], [Anmeldezeitpunkt], "
                       "[Kursnummer], [Kursbezeichnung], [Anrede], [Nachname], [Vorname], "
                       "[TeilnehmerNachname], [TeilnehmerVorname], [Strasse], [PLZ], [Ort], "
                       "[Geburtstag], [Telpriv], [Telmobil], [eMail], [BIC], [IBAN], [Bank], "
                       "[Kontoinhaber], [Anmerkung], [Status]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0);",
                       -1, &st, nullptr);
    for (int i = 0; i < Anzahl; ++i) {
      const QStringList f = felder(i);
      std::vector<QByteArray> t;
      for (const QString& s : f) t.push_back(s.toUtf8());
      sqlite3_bind_text(st, 1, "2027-01-15", -1, SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, i + 1);
      sqlite3_bind_text(st, 3, "2026-12-01 10:15:30", -1, SQLITE_STATIC);
      const int aus[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
      int p = 4;
      for (int k : aus) sqlite3_bind_text(st, p++, t[k].constData(), int(t[k].size()), SQLITE_STATIC);
      sqlite3_bind_text(st, p++, "1980-03-02", -1, SQLITE_STATIC);
      for (int k = 12; k <= 19; ++k) sqlite3_bind_text(st, p++, t[k].constData(), int(t[k].size()), SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Anzahl);
}

} // namespace

BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Einfuegen_roh)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
