// The participant form's list at 1,000 and 100,000 participants: opening it, the list
// after a save, the look-up by number and the full-text search, each against the bare
// engine (the program's connection, so the same key, cache, collation and data, driven
// through sqlite3 alone) reading the same rows into the same texts.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "persons/Teilnehmer.h"
#include "persons/Teilnehmerliste.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/Benchanwendung.h"

#include <map>
#include <memory>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
constexpr int Block = Teilnehmerlistenmodell::Block;

void anwendung() { Bench_anwendung(); }

struct Bestand {
  QTemporaryDir dir;
  QString pfad;
  explicit Bestand(int anzahl) {
    pfad = dir.filePath("velkaro.mdb");
    Datenbank_anlegen(pfad, QString::fromLatin1(Passwort), Schema_Hauptdatenbank());
    auto db = Datenbank::oeffnen(pfad, QString::fromLatin1(Passwort));
    Transaktion t(*db);
    const char* const namen[] = {"Meier", "Schmidt", "Müller", "O'Brien", "Becker", "Weber", "Wagner", "Kaiser"};
    const char* const vornamen[] = {"Anna", "Meinhard", "Jörg", "Liam", "Eva", "Paul"};
    for (int i = 0; i < anzahl; ++i)
      db->einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_ort]) values (?, ?, 'Köln');",
                    {QString::fromUtf8(namen[i % 8]) + QString::number(i % 997), QString::fromUtf8(vornamen[i % 6])});
    t.bestaetigen();
  }
};

// The stock of that size becomes the facility's database.
Datenbank& bestand(int anzahl) {
  anwendung();
  static std::map<int, std::unique_ptr<Bestand>> bestaende;
  auto& b = bestaende[anzahl];
  if (!b) b = std::make_unique<Bestand>(anzahl);
  G.Datenbankpfad = b->pfad;
  G.Datenbankpasswort = QString::fromLatin1(Passwort);
  G.Berechtigungen[0] = 1;
  return Hauptdatenbank();
}

// The bare engine: every row of the statement into the texts the list keeps.
int64_t roh_lesen(sqlite3* roh, const char* sql, std::initializer_list<int64_t> zahlen = {}) {
  int64_t summe = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(roh, sql, -1, &st, nullptr);
  int n = 0;
  for (int64_t z : zahlen) sqlite3_bind_int64(st, ++n, z);
  while (sqlite3_step(st) == SQLITE_ROW) {
    summe += sqlite3_column_int64(st, 0);
    for (int i = 1; i < sqlite3_column_count(st); ++i)
      summe += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
                   .size();
  }
  sqlite3_finalize(st);
  return summe;
}

const QByteArray Erste_Seite = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 "
                               "order by [tln_name], [tln_vorname], [tln_id] limit " +
                               QByteArray::number(Block + 1) + ';';

// One screen of rows from the start of the list: what opening the list reads.
void Oeffnen_roh(benchmark::State& state) {
  sqlite3* roh = bestand(static_cast<int>(state.range(0))).roh();
  for (auto _ : state) benchmark::DoNotOptimize(roh_lesen(roh, Erste_Seite.constData()));
}

void Oeffnen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmerlistenmodell m;
  for (auto _ : state) {
    m.laden();
    benchmark::DoNotOptimize(m.rowCount());
  }
}

// The form's whole list load, the first participant shown included.
void Oeffnen_Formular(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmer form;
  for (auto _ : state) {
    int anzahl = 0;
    bool gefunden = false;
    form.Liste_laden(false, anzahl, 0, {}, gefunden);
    benchmark::DoNotOptimize(anzahl);
  }
}

const char* const Umbenennen = "update [teilnehmer] set [tln_vorname] = ? where [tln_id] = ?;";

// After a save: the saved row is read again; the bare side writes the same and
// reads that one row.
void Speichern_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* roh = bestand(anzahl).roh();
  int64_t i = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, Umbenennen, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, (++i % 2) ? "Anna" : "Eva", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, anzahl / 2);
    sqlite3_step(st);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(roh_lesen(roh,
                                       "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where "
                                       "[Tln_geloescht] = 0 and [tln_id] = ?;",
                                       {anzahl / 2}));
  }
}

void Speichern(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  Datenbank& db = bestand(anzahl);
  Teilnehmerlistenmodell m;
  m.laden_bei(anzahl / 2);
  int64_t i = 0;
  for (auto _ : state) {
    db.ausfuehren(QString::fromLatin1(Umbenennen),
                  {QStringLiteral("%1").arg((++i % 2) ? "Anna" : "Eva"), static_cast<long long>(anzahl / 2)});
    m.zeile_erneuern(anzahl / 2);
    benchmark::DoNotOptimize(m.rowCount());
  }
}

// The look-up by number: the participant and the rows around it (half a block before,
// a block after).
void Nachschlagen_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* roh = bestand(anzahl).roh();
  const QByteArray vor = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
                         "[tln_name] <= ?1 and ([tln_name] is null or [tln_name] < ?1 or ([tln_name] = ?1 and "
                         "([tln_vorname] is null or [tln_vorname] < ?2 or ([tln_vorname] = ?2 and [tln_id] < ?3)))) "
                         "order by [tln_name] desc, [tln_vorname] desc, [tln_id] desc limit " +
                         QByteArray::number(Block / 2 + 1) + ';';
  const QByteArray nach = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
                          "[tln_name] >= ?1 and ([tln_name] > ?1 or ([tln_name] = ?1 and ([tln_vorname] > ?2 or "
                          "([tln_vorname] = ?2 and [tln_id] > ?3)))) order by [tln_name], [tln_vorname], [tln_id] "
                          "limit " +
                          QByteArray::number(Block + 1) + ';';
  const auto gebunden = [&](const QByteArray& sql, const QByteArray& name, const QByteArray& vorname, int64_t id) {
    int64_t summe = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, sql.constData(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, vorname.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, id);
    while (sqlite3_step(st) == SQLITE_ROW)
      summe += sqlite3_column_int64(st, 0) +
               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).size() +
               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).size();
    sqlite3_finalize(st);
    return summe;
  };
  for (auto _ : state) {
    QByteArray name, vorname;
    {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(roh, "select [tln_name], [tln_vorname] from [teilnehmer] where [tln_id] = ? and [Tln_geloescht] = 0;",
                         -1, &st, nullptr);
      sqlite3_bind_int64(st, 1, anzahl / 2);
      if (sqlite3_step(st) == SQLITE_ROW) {
        name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        vorname = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      }
      sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(gebunden(vor, name, vorname, anzahl / 2) + gebunden(nach, name, vorname, anzahl / 2));
  }
}

void Nachschlagen(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  bestand(anzahl);
  Teilnehmerlistenmodell m;
  for (auto _ : state) benchmark::DoNotOptimize(m.laden_bei(anzahl / 2));
}

// The full-text search: the first block of hits in name order.
void Suche_roh(benchmark::State& state) {
  sqlite3* roh = bestand(static_cast<int>(state.range(0))).roh();
  const QByteArray sql = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
                         "([tln_name] like '%mei%' escape '\\' or [tln_vorname] like '%mei%' escape '\\') "
                         "order by [tln_name], [tln_vorname], [tln_id] limit " +
                         QByteArray::number(Block + 1) + ';';
  for (auto _ : state) benchmark::DoNotOptimize(roh_lesen(roh, sql.constData()));
}

void Volltextsuche(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmer form;
  int anzahl = 0;
  bool gefunden = false;
  form.Liste_laden(false, anzahl, 0, {}, gefunden);
  form.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("mei"));
  for (auto _ : state) form.Command2_Click();
}
} // namespace

#define GROESSEN ->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(Oeffnen_roh) GROESSEN;
BENCHMARK(Oeffnen) GROESSEN;
BENCHMARK(Oeffnen_Formular) GROESSEN;
BENCHMARK(Speichern_roh) GROESSEN;
BENCHMARK(Speichern) GROESSEN;
BENCHMARK(Nachschlagen_roh) GROESSEN;
BENCHMARK(Nachschlagen) GROESSEN;
BENCHMARK(Suche_roh) GROESSEN;
BENCHMARK(Volltextsuche) GROESSEN;
BENCHMARK_MAIN();
