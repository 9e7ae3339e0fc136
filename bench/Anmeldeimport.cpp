// The import of 10,000 registration files (decode, split, checks, the course start
// from the main database, the duplicate test, the batched commits, the move into the
// archive) against the same file and database work done with plain file reads and
// the engine alone. The files are written before each timed run.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/CEncodedFile.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/Nachweis.h"
#include "bench/Rohverbindung.h"

#include <memory>
#include <stdexcept>
#include <utility>

using namespace velkaro;

namespace {
constexpr int Anzahl = 10000;

// The tests' plausible registration, a distinct name per row over 200 courses.
QStringList felder(int i) {
  QStringList f = test::Anmeldefelder(i + 1, QStringLiteral("26/K %1").arg(i % 200));
  f[4] = QStringLiteral("Müller-%1").arg(i);
  return f;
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

// Every file's registration is in the database and the files in the archive.
void Eingelesen_nachweisen(benchmark::State& state) {
  bench::Nachweis_Wert(state, Anmeldedatenbank().roh(), "select count(*) from [Anmeldungen] where [ID] > ?;", 0,
                       QString::number(Anzahl));
  bench::Nachweis_Anzahl(state, QDir(G.Archivordner).entryList(QDir::Files).size(), Anzahl,
                         "Dateien im Archiv");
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
  Eingelesen_nachweisen(state);
}

// A field without control characters: blanks for the white ones, the others dropped.
QString sauber(const QString& feld) {
  QString r;
  r.reserve(feld.size());
  for (QChar c : feld) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r') r += u' ';
    else if (u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && u != 0xFFFE && u != 0xFFFF) r += c;
  }
  return r;
}

// "TT.MM.JJJJ" as the engine's date text.
QByteArray iso(const QString& datum) {
  return (datum.mid(6, 4) + u'-' + datum.mid(3, 2) + u'-' + datum.left(2)).toUtf8();
}

// The same files imported on bare connections (the main database's for the course
// starts, the registrations database's for the rest) as the import does it: each file read and
// decoded, its line split, its fields checked and cleared of control characters, the course's start looked up, the registration looked for
// by its external id and inserted, each file in a savepoint of a batch committed every
// 500 files or 100 ms, and the batch's files then moved into the archive.
void Import_roh(benchmark::State& state) {
  Umgebung& u = umgebung();
  const QByteArray pfad = QFile::encodeName(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei));
  bench::Rohverbindung haupt(G.Datenbankpfad, G.Datenbankpasswort);
  for (auto _ : state) {
    state.PauseTiming();
    u.leeren();
    u.dateien_schreiben();
    Datenbank::schliessen(QString::fromLocal8Bit(pfad));
    auto db = std::make_unique<bench::Rohverbindung>(QString::fromLocal8Bit(pfad), QString());
    state.ResumeTiming();
    sqlite3_stmt* kurs = nullptr;
    sqlite3_prepare_v2(haupt, "select [kur_beginndatum] from [kurse] where [kur_nummer] = ?;", -1, &kurs, nullptr);
    sqlite3_stmt* da = nullptr;
    sqlite3_prepare_v2(*db, "select [ID], [Kursbeginn] from [Anmeldungen] where [Extern_ID] = ?;", -1, &da, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(*db,
                       "insert into [Anmeldungen] ([Kursbeginn], [extern_id], [Anmeldezeitpunkt], "
                       "[Kursnummer], [Kursbezeichnung], [Anrede], [Nachname], [Vorname], "
                       "[TeilnehmerNachname], [TeilnehmerVorname], [Strasse], [PLZ], [Ort], "
                       "[Geburtstag], [Telpriv], [Telmobil], [eMail], [BIC], [IBAN], [Bank], "
                       "[Kontoinhaber], [Anmerkung], [Status]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0);",
                       -1, &st, nullptr);
    const QStringList dateien = QDir(G.Anmeldungsordner).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    QStringList stapel;
    QElapsedTimer uhr;
    const auto abschliessen = [&] {
      db->ausfuehren("commit;");
      for (const QString& n : std::exchange(stapel, {}))
        if (!QFile::rename(G.Anmeldungsordner + n, G.Archivordner + n)) throw std::runtime_error("Archiv");
    };
    for (const QString& name : dateien) {
      if (stapel.isEmpty()) {
        db->ausfuehren("begin;");
        uhr.start();
      }
      QFile datei(G.Anmeldungsordner + name);
      if (!datei.open(QIODevice::ReadOnly)) throw std::runtime_error("Datei");
      const QByteArray inhalt = datei.readAll();
      datei.close();
      const QString text = QString::fromUtf8(inhalt.startsWith("\xEF\xBB\xBF") ? inhalt.mid(3) : inhalt);
      const QStringList zeilen = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      QStringList f = zeilen.value(1).split(u';');
      // The field checks: enough fields and nothing behind the last, control characters
      // out of every field, the course number, a time of registration, the name and the
      // website's number there.
      if (f.size() < 21) throw std::runtime_error("Felder");
      for (qsizetype k = 21; k < f.size(); ++k)
        if (!f[k].trimmed().isEmpty()) throw std::runtime_error("Felder");
      for (QString& feld : f) feld = sauber(feld);
      const QDateTime erstellt = QDateTime::fromString(f.value(2), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
      if (f[0].isEmpty() || !erstellt.isValid() || f[4].isEmpty() || f[20].toLongLong() == 0)
        throw std::runtime_error("Pflichtfeld");
      std::vector<QByteArray> t;
      for (const QString& s : f) t.push_back(s.toUtf8());
      db->ausfuehren("savepoint datei;");
      sqlite3_bind_text(kurs, 1, t[0].constData(), int(t[0].size()), SQLITE_STATIC);
      QByteArray beginn;
      if (sqlite3_step(kurs) == SQLITE_ROW)
        beginn = iso(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(kurs, 0))));
      sqlite3_reset(kurs);
      const int64_t extern_id = f.value(20).toLongLong();
      sqlite3_bind_int64(da, 1, extern_id);
      const bool vorhanden = sqlite3_step(da) == SQLITE_ROW;
      sqlite3_reset(da);
      if (!vorhanden) {
        const QString zeit = f.value(2);
        const QByteArray zeitpunkt = iso(zeit.left(10)) + ' ' + zeit.mid(11).toUtf8();
        const QByteArray geburt = iso(f.value(11));
        sqlite3_bind_text(st, 1, beginn.constData(), int(beginn.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, extern_id);
        sqlite3_bind_text(st, 3, zeitpunkt.constData(), int(zeitpunkt.size()), SQLITE_STATIC);
        const int aus[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
        int p = 4;
        for (int k : aus) sqlite3_bind_text(st, p++, t[k].constData(), int(t[k].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, p++, geburt.constData(), int(geburt.size()), SQLITE_STATIC);
        for (int k = 12; k <= 19; ++k) sqlite3_bind_text(st, p++, t[k].constData(), int(t[k].size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(*db));
        sqlite3_reset(st);
      }
      db->ausfuehren("release datei;");
      stapel << name;
      if (stapel.size() >= 500 || uhr.elapsed() >= 100) abschliessen();
    }
    if (!stapel.isEmpty()) abschliessen();
    sqlite3_finalize(kurs);
    sqlite3_finalize(da);
    sqlite3_finalize(st);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Anzahl);
  Eingelesen_nachweisen(state);
}

} // namespace

BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Import_roh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
