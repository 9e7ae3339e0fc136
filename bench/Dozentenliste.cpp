// The lecturer form's list at 1,000 and 100,000 lecturers: opening it, the list after a
// save, the form's whole save (his lock, the record read for the edit, the save with its
// check, his list row, the lock given back) and the look-up by number, each against the
// bare engine (the program's connection, so the same key, cache, collation and data,
// driven through sqlite3 alone) doing the same statements into the same texts, and the
// lock file's work done with the system's calls.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"
#include "persons/Dozenten.h"
#include "persons/Dozentendaten.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/Benchanwendung.h"
#include "bench/Nachweis.h"
#include "bench/Rohlesen.h"
#include "bench/Rohspeichern.h"

#include <map>
#include <memory>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
constexpr int Block = Dozentenlistenmodell::Block;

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
      db->einfuegen("insert into [dozent] ([doz_name], [doz_vorname], [doz_anrede], [doz_strasse], [doz_plz], "
                    "[doz_ort], [doz_honorar45]) values (?, ?, 'Frau', 'Weg 1', '50667', 'Köln', 4550);",
                    {QString::fromUtf8(namen[i % 8]) + QString::number(i % 997), QString::fromUtf8(vornamen[i % 6])});
    t.bestaetigen();
    Ansi_Zeilen_schreiben(dir.filePath(QStringLiteral("netz.dat")), {QString::fromLatin1(Sperrdatei_Kopf)});
  }
};

// The stock of that size becomes the facility's database.
Datenbank& bestand(int anzahl) {
  Bench_anwendung();
  static std::map<int, std::unique_ptr<Bestand>> bestaende;
  auto& b = bestaende[anzahl];
  if (!b) b = std::make_unique<Bestand>(anzahl);
  G.Datenbankpfad = b->pfad;
  G.Datenbankpasswort = QString::fromLatin1(Passwort);
  G.Einrichtungsordner = b->dir.path() + u'/';
  G.Benutzername = QStringLiteral("TESTER");
  G.Benutzernummer = 1;
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Berechtigungen[0] = 1;
  return Hauptdatenbank();
}

sqlite3_stmt* vorbereiten(sqlite3* roh, const QByteArray& sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(roh, sql.constData(), -1, &st, nullptr);
  return st;
}

const QByteArray Auswahl = "select [doz_id], [doz_name], [doz_vorname] from [dozent]";

// One screen of rows from the start of the list: what opening the list reads.
void Oeffnen_roh(benchmark::State& state) {
  sqlite3* roh = bestand(static_cast<int>(state.range(0))).roh();
  const QByteArray sql = Auswahl + " order by [doz_name], [doz_id] limit " + QByteArray::number(Block + 1) + ';';
  int64_t gelesen = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gelesen = Rohtexte_lesen(vorbereiten(roh, sql)));
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

void Oeffnen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Dozentenlistenmodell m;
  for (auto _ : state) benchmark::DoNotOptimize(m.laden_bei(0));
  bench::Nachweis_Anzahl(state, m.rowCount(), Block, "Zeilen gelesen");
}

const QByteArray Umbenennen = "update [dozent] set [doz_vorname] = ? where [doz_id] = ?;";
constexpr const char* Vorname = "select [doz_vorname] from [dozent] where [doz_id] = ?;";
// The first name written last after i saves.
QString zuletzt(int64_t i) { return i % 2 ? QStringLiteral("Anna") : QStringLiteral("Eva"); }

// After a save: the saved row is read again; the bare side writes the same and reads
// that one row.
void Speichern_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* roh = bestand(anzahl).roh();
  const QByteArray zeile = Auswahl + " where [doz_id] = ?;";
  int64_t i = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = vorbereiten(roh, Umbenennen);
    sqlite3_bind_text(st, 1, (++i % 2) ? "Anna" : "Eva", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, anzahl / 2);
    sqlite3_step(st);
    sqlite3_finalize(st);
    st = vorbereiten(roh, zeile);
    sqlite3_bind_int64(st, 1, anzahl / 2);
    benchmark::DoNotOptimize(Rohtexte_lesen(st));
  }
  bench::Nachweis_Wert(state, roh, Vorname, anzahl / 2, zuletzt(i));
}

void Speichern(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  Datenbank& db = bestand(anzahl);
  Dozentenlistenmodell m;
  m.laden_bei(anzahl / 2);
  int64_t i = 0;
  for (auto _ : state) {
    db.ausfuehren(QString::fromLatin1(Umbenennen),
                  {QString::fromLatin1((++i % 2) ? "Anna" : "Eva"), static_cast<long long>(anzahl / 2)});
    m.zeile_erneuern(anzahl / 2);
    benchmark::DoNotOptimize(m.rowCount());
  }
  const int z = m.zeile_von(anzahl / 2);
  bench::Nachweis(state, z >= 0 && m.zeile(z).vorname == zuletzt(i), "Zeile nicht erneuert");
  bench::Nachweis_Wert(state, db.roh(), Vorname, anzahl / 2, zuletzt(i));
}

// The look-up by number: the lecturer and the rows around him (half a block before,
// a block after).
void Nachschlagen_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* roh = bestand(anzahl).roh();
  const QByteArray zeile = Auswahl + " where [doz_id] = ?;";
  const QByteArray vor = Auswahl +
                         " where [doz_name] <= ?1 and ([doz_name] < ?1 or ([doz_name] = ?1 and "
                         "[doz_id] < ?2)) order by [doz_name] desc, [doz_id] desc limit " +
                         QByteArray::number(Block / 2 + 1) + ';';
  const QByteArray nach = Auswahl +
                          " where [doz_name] >= ?1 and ([doz_name] > ?1 or ([doz_name] = ?1 and "
                          "[doz_id] > ?2)) order by [doz_name], [doz_id] limit " +
                          QByteArray::number(Block + 1) + ';';
  const auto gebunden = [&](const QByteArray& sql, const QByteArray& name, int64_t id) {
    sqlite3_stmt* st = vorbereiten(roh, sql);
    sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, id);
    return Rohtexte_lesen(st);
  };
  int64_t gelesen = 0;
  for (auto _ : state) {
    QByteArray name;
    int64_t summe = 0;
    {
      sqlite3_stmt* st = vorbereiten(roh, zeile);
      sqlite3_bind_int64(st, 1, anzahl / 2);
      if (sqlite3_step(st) == SQLITE_ROW) {
        name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        summe += QString::fromUtf8(name).size() +
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).size();
      }
      sqlite3_finalize(st);
    }
    summe += gebunden(vor, name, anzahl / 2) + gebunden(nach, name, anzahl / 2);
    benchmark::DoNotOptimize(summe);
    gelesen = summe;
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

void Nachschlagen(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  bestand(anzahl);
  Dozentenlistenmodell m;
  for (auto _ : state) benchmark::DoNotOptimize(m.laden_bei(anzahl / 2));
  bench::Nachweis(state, m.zeile_von(anzahl / 2) >= 0 && m.rowCount() > Block, "nicht gefunden");
}

// The form's save as the user does it: "Ändern", the first name changed, "Speichern".
void Formular_speichern(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  bestand(anzahl);
  G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
  G.Datensatz_ID = anzahl / 2;
  Dozenten form;
  form.aktivieren();
  auto* aendern = form.findChild<QPushButton*>(QStringLiteral("Command4"));
  auto* speichern = form.findChild<QPushButton*>(QStringLiteral("Command5"));
  auto* vorname = form.findChild<QLineEdit*>(QStringLiteral("Text1(1)"));
  const QString& letzte = Letzte_Meldung();
  int64_t i = 0;
  for (auto _ : state) {
    aendern->click();
    vorname->setText((++i % 2) ? QStringLiteral("Anna") : QStringLiteral("Eva"));
    speichern->click();
    if (form.bearbeitungsmodus() || form.dozent_id() != anzahl / 2) {
      state.SkipWithError(("not saved: " + letzte.toStdString()).c_str());
      break;
    }
  }
  bench::Nachweis_Wert(state, Hauptdatenbank().roh(), Vorname, anzahl / 2, zuletzt(i));
}

// The same bare: the form's save (bench/Rohspeichern.h), then his list row read.
void Formular_speichern_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* roh = bestand(anzahl).roh();
  const int64_t id = anzahl / 2;
  const bench::Rohsperre sperre(QFile::encodeName(G.Einrichtungsordner + QStringLiteral("netz.dat")));
  const QByteArray zeile = "TESTER\t1\tPLATZ1\t2\t" + QByteArray::number(id) + "\t26.12.2026\t09:00:00";
  const bench::Rohspeichern satz(roh, "dozent", "doz_id", "doz_vorname", {});
  const QByteArray listenzeile = Auswahl + " where [doz_id] = ?;";
  int64_t i = 0;
  for (auto _ : state) {
    satz.speichern(sperre, zeile, id, (++i % 2) ? "Anna" : "Eva");
    sqlite3_stmt* st = vorbereiten(roh, listenzeile);
    sqlite3_bind_int64(st, 1, id);
    benchmark::DoNotOptimize(Rohtexte_lesen(st));
  }
  bench::Nachweis_Wert(state, roh, Vorname, id, zuletzt(i));
}
} // namespace

#define GROESSEN ->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(Oeffnen_roh) GROESSEN;
BENCHMARK(Oeffnen) GROESSEN;
BENCHMARK(Speichern_roh) GROESSEN;
BENCHMARK(Speichern) GROESSEN;
BENCHMARK(Nachschlagen_roh) GROESSEN;
BENCHMARK(Nachschlagen) GROESSEN;
BENCHMARK(Formular_speichern_roh) GROESSEN;
BENCHMARK(Formular_speichern) GROESSEN;
BENCHMARK_MAIN();
