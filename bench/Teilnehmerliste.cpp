// The participant form's list at 12,800, 50,000 and 200,000 participants: opening it,
// the form's save of a participant (taking his lock, reading him for the edit, the save
// with its check, his list row, giving the lock back), the look-up by number and the
// full-text search, each against the bare engine (a bare connection with the same key,
// cache, collation and data) doing the same statements into the same rows of three
// texts, the search mark set on each as the list sets it, and the same lock-file work
// done with the system's calls.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"
#include "persons/Teilnehmerfelder.h"
#include "persons/Teilnehmer.h"
#include "persons/Teilnehmerliste.h"

#include <QFile>
#include <QAbstractItemView>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include "bench/Benchanwendung.h"
#include "bench/Nachweis.h"
#include "bench/Rohspeichern.h"
#include "bench/Rohlesen.h"
#include "bench/Rohverbindung.h"
#include "bench/Teilnehmerbestand.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace velkaro;

namespace {
constexpr int Block = Teilnehmerlistenmodell::Block;

struct Bestand : bench::Teilnehmerbestand {
  bench::Rohverbindung roh;
  explicit Bestand(int anzahl) : Teilnehmerbestand(anzahl), roh(pfad, QString::fromLatin1(bench::Benchpasswort)) {
    // The locks of twenty other workstations at work.
    QStringList zeilen{QString::fromLatin1(Sperrdatei_Kopf)};
    for (int i = 0; i < 20; ++i)
      zeilen << QStringLiteral("BENUTZER%1\t%1\tPLATZ%2\t1\t%3\t26.12.2026\t08:%4:00")
                    .arg(i)
                    .arg(i + 2)
                    .arg(i * 37 + 1)
                    .arg(i, 2, 10, QChar(u'0'));
    Ansi_Zeilen_schreiben(dir.filePath(QStringLiteral("netz.dat")), zeilen);
  }
};

Bestand& bestand_von(int anzahl) {
  Bench_anwendung();
  static std::map<int, std::unique_ptr<Bestand>> bestaende;
  auto& b = bestaende[anzahl];
  if (!b) b = std::make_unique<Bestand>(anzahl);
  G.Datenbankpfad = b->pfad;
  G.Einrichtungsordner = b->dir.path() + u'/';
  G.Benutzername = QStringLiteral("TESTER");
  G.Benutzernummer = 1;
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Datenbankpasswort = QString::fromLatin1(bench::Benchpasswort);
  G.Berechtigungen[0] = 1;
  return *b;
}

// The stock of that size becomes the facility's database.
Datenbank& bestand(int anzahl) {
  bestand_von(anzahl);
  return Hauptdatenbank();
}

sqlite3* roh(int anzahl) { return bestand_von(anzahl).roh; }

// A row of the bare list, as a list keeps it.
struct Zeile {
  int64_t id = 0;
  QString name, vorname;
  bool name_null = false, vorname_null = false;
  int marke = -1;
};

// Every row of the statement (its values bound) into rows; the search mark set when
// there is a search text.
std::vector<Zeile> zeilen_lesen(sqlite3* db, const char* sql, const std::vector<QByteArray>& texte = {},
                                std::initializer_list<int64_t> zahlen = {}, const QString& suchtext = {}) {
  std::vector<Zeile> zeilen;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int n = 0;
  for (const QByteArray& t : texte) sqlite3_bind_text(st, ++n, t.constData(), int(t.size()), SQLITE_STATIC);
  for (int64_t z : zahlen) sqlite3_bind_int64(st, ++n, z);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Zeile z;
    z.id = sqlite3_column_int64(st, 0);
    z.name_null = sqlite3_column_type(st, 1) == SQLITE_NULL;
    z.vorname_null = sqlite3_column_type(st, 2) == SQLITE_NULL;
    z.name = bench::Rohtext(st, 1);
    z.vorname = bench::Rohtext(st, 2);
    if (!suchtext.isEmpty())
      z.marke = z.name.contains(suchtext, Qt::CaseInsensitive) || z.vorname.contains(suchtext, Qt::CaseInsensitive) ? 0
                                                                                                                    : 1;
    zeilen.push_back(std::move(z));
  }
  sqlite3_finalize(st);
  return zeilen;
}

// One more row than a block tells whether the list goes on.
std::vector<Zeile> block(std::vector<Zeile> z, size_t anzahl) {
  if (z.size() > anzahl) z.resize(anzahl);
  return z;
}

const QByteArray Erste_Seite = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 "
                               "order by [tln_name], [tln_vorname], [tln_id] limit " +
                               QByteArray::number(Block + 1) + ';';

const char* const Eine_Zeile = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where "
                               "[Tln_geloescht] = 0 and [tln_id] = ?;";

// One screen of rows from the start of the list: what opening the list reads.
void Oeffnen_roh(benchmark::State& state) {
  sqlite3* db = roh(static_cast<int>(state.range(0)));
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = block(zeilen_lesen(db, Erste_Seite.constData()), Block).size());
  bench::Nachweis_Anzahl(state, int64_t(n), Block, "Zeilen gelesen");
}

void Oeffnen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmerlistenmodell m;
  for (auto _ : state) {
    m.laden();
    benchmark::DoNotOptimize(m.rowCount());
  }
  bench::Nachweis_Anzahl(state, m.rowCount(), Block, "Zeilen gelesen");
}

// The form's list load, the first participant shown in the form.
void Oeffnen_Formular(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmer form;
  int gelesen = 0;
  for (auto _ : state) {
    int anzahl = 0;
    bool gefunden = false;
    form.Liste_laden(false, anzahl, 0, {}, gefunden);
    benchmark::DoNotOptimize(gelesen = anzahl);
  }
  bench::Nachweis_Anzahl(state, gelesen, Block, "Zeilen gelesen");
}

// One screen of rows and the first participant's record, every field as text.
void Oeffnen_Formular_roh(benchmark::State& state) {
  sqlite3* db = roh(static_cast<int>(state.range(0)));
  int64_t gelesen = 0;
  for (auto _ : state) {
    const std::vector<Zeile> z = block(zeilen_lesen(db, Erste_Seite.constData()), Block);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from [teilnehmer] where [tln_id] = ?;", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, z.front().id);
    benchmark::DoNotOptimize(gelesen = Rohtexte_lesen(st));
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

// The look-up by number: the participant and the rows around it (half a block before,
// a block after), put together in the list's order.
std::vector<Zeile> fenster_lesen(sqlite3* db, int64_t id) {
  static const QByteArray vor =
      "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
      "[tln_name] <= ?1 and ([tln_name] is null or [tln_name] < ?1 or ([tln_name] = ?1 and "
      "([tln_vorname] is null or [tln_vorname] < ?2 or ([tln_vorname] = ?2 and [tln_id] < ?3)))) "
      "order by [tln_name] desc, [tln_vorname] desc, [tln_id] desc limit " +
      QByteArray::number(Block / 2 + 1) + ';';
  static const QByteArray nach =
      "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
      "[tln_name] >= ?1 and ([tln_name] > ?1 or ([tln_name] = ?1 and ([tln_vorname] > ?2 or "
      "([tln_vorname] = ?2 and [tln_id] > ?3)))) order by [tln_name], [tln_vorname], [tln_id] limit " +
      QByteArray::number(Block + 1) + ';';
  const std::vector<Zeile> z = zeilen_lesen(db, Eine_Zeile, {}, {id});
  if (z.empty()) return {};
  const std::vector<QByteArray> anker{z[0].name.toUtf8(), z[0].vorname.toUtf8()};
  std::vector<Zeile> davor = block(zeilen_lesen(db, vor.constData(), anker, {id}), Block / 2);
  std::vector<Zeile> ab = block(zeilen_lesen(db, nach.constData(), anker, {id}), Block);
  std::vector<Zeile> fenster;
  fenster.reserve(davor.size() + ab.size() + 1);
  for (auto it = davor.rbegin(); it != davor.rend(); ++it) fenster.push_back(std::move(*it));
  fenster.push_back(z[0]);
  for (Zeile& r : ab) fenster.push_back(std::move(r));
  return fenster;
}

void Nachschlagen_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* db = roh(anzahl);
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = fenster_lesen(db, anzahl / 2).size());
  bench::Nachweis_Anzahl(state, int64_t(n), Block, "Zeilen gelesen");
}

// The participant saved: in the middle of the list, not among the other locks.
int64_t Gespeichert(int anzahl) { return anzahl / 2 + 3; }
// His first name as the i-th save wrote it.
QString Vorname(int64_t i) { return i % 2 ? QStringLiteral("Anna") : QStringLiteral("Eva"); }
constexpr const char* Gespeicherter_Vorname = "select [tln_vorname] from [teilnehmer] where [tln_id] = ?;";

// The form's save of a participant as the user does it: "Ändern" (his lock taken, his
// record read afresh), the first name changed, "Speichern" (the checks, the record read
// again and compared inside the transaction, written, his list row read and put in
// place, the lock given back).
void Speichern(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  bestand(anzahl);
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = Gespeichert(anzahl);
  Teilnehmer form;
  form.aktivieren();
  auto* vorname = form.findChild<QLineEdit*>(Teilnehmerfeld_Name(Teilnehmerfeld::Vorname));
  const QString& letzte = Letzte_Meldung();
  int64_t i = 0;
  for (auto _ : state) {
    form.Command4_Click();
    vorname->setText((++i % 2) ? QStringLiteral("Anna") : QStringLiteral("Eva"));
    form.Command5_Click();
    if (form.bearbeitet()) {
      state.SkipWithError(("not saved: " + letzte.toStdString()).c_str());
      break;
    }
  }
  bench::Nachweis_Wert(state, Hauptdatenbank().roh(), Gespeicherter_Vorname, Gespeichert(anzahl), Vorname(i));
}

// The same bare: the form's save (bench/Rohspeichern.h), then the list row read and
// placed in the kept rows.
void Speichern_roh(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  sqlite3* db = roh(anzahl);
  const int64_t id = Gespeichert(anzahl);
  const bench::Rohsperre sperre(QFile::encodeName(G.Einrichtungsordner + QStringLiteral("netz.dat")));
  const QByteArray zeile = "TESTER\t1\tPLATZ1\t1\t" + QByteArray::number(id) + "\t26.12.2026\t09:00:00";
  const bench::Rohspeichern satz(db, "teilnehmer", "tln_id", "tln_vorname", {"tln_saldo"});
  std::vector<Zeile> liste = fenster_lesen(db, id);
  const auto vorher = [](const Zeile& a, const Zeile& b) {
    if (const int v = Kollation_vergleichen(a.name, b.name)) return v < 0;
    if (const int v = Kollation_vergleichen(a.vorname, b.vorname)) return v < 0;
    return a.id < b.id;
  };
  int64_t i = 0;
  for (auto _ : state) {
    satz.speichern(sperre, zeile, id, (++i % 2) ? "Anna" : "Eva");
    liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const Zeile& z) { return z.id == id; }), liste.end());
    for (Zeile& z : zeilen_lesen(db, Eine_Zeile, {}, {id}))
      liste.insert(std::lower_bound(liste.begin(), liste.end(), z, vorher), std::move(z));
    benchmark::DoNotOptimize(liste.size());
  }
  bench::Nachweis_Wert(state, db, Gespeicherter_Vorname, id, Vorname(i));
}

void Nachschlagen(benchmark::State& state) {
  const int anzahl = static_cast<int>(state.range(0));
  bestand(anzahl);
  Teilnehmerlistenmodell m;
  for (auto _ : state) benchmark::DoNotOptimize(m.laden_bei(anzahl / 2));
  bench::Nachweis(state, m.zeile_von(anzahl / 2) >= 0, "nicht gefunden");
}

// The full-text search: the first block of hits in name order, each row marked.
void Suche_roh(benchmark::State& state) {
  sqlite3* db = roh(static_cast<int>(state.range(0)));
  const QByteArray sql = "select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] where [Tln_geloescht] = 0 and "
                         "([tln_name] like ? escape '\\' or [tln_vorname] like ? escape '\\') "
                         "order by [tln_name], [tln_vorname], [tln_id] limit " +
                         QByteArray::number(Block + 1) + ';';
  const QString such = QStringLiteral("mei");
  int treffer = -1;
  for (auto _ : state) {
    const QByteArray muster = ('%' + Like_Text(such) + '%').toUtf8();
    const std::vector<Zeile> z = block(zeilen_lesen(db, sql.constData(), {muster, muster}, {}, such), Block);
    treffer = z.empty() ? -1 : z.front().marke;
    benchmark::DoNotOptimize(z.size());
  }
  bench::Nachweis(state, treffer == 0, "kein Treffer");
}

void Volltextsuche(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Teilnehmer form;
  int anzahl = 0;
  bool gefunden = false;
  form.Liste_laden(false, anzahl, 0, {}, gefunden);
  form.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("mei"));
  for (auto _ : state) form.Command2_Click();
  auto* liste = form.findChild<QAbstractItemView*>(QStringLiteral("ListView3"));
  auto* m = liste ? dynamic_cast<Teilnehmerlistenmodell*>(liste->model()) : nullptr;
  bench::Nachweis(state, m && m->markiert() && m->rowCount() > 0 && m->zeile(0).marke == 0, "nichts markiert");
}
} // namespace

#define GROESSEN ->Arg(12800)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)
BENCHMARK(Oeffnen_roh) GROESSEN;
BENCHMARK(Oeffnen) GROESSEN;
BENCHMARK(Oeffnen_Formular_roh) GROESSEN;
BENCHMARK(Oeffnen_Formular) GROESSEN;
BENCHMARK(Speichern_roh) GROESSEN;
BENCHMARK(Speichern) GROESSEN;
BENCHMARK(Nachschlagen_roh) GROESSEN;
BENCHMARK(Nachschlagen) GROESSEN;
BENCHMARK(Suche_roh) GROESSEN;
BENCHMARK(Volltextsuche) GROESSEN;
BENCHMARK_MAIN();
