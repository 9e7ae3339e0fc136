// The registrations workbench at 12,800, 50,000 and 200,000 open registrations (every
// one listed) of a year with 20,000 courses, the family names spread as an
// institution's are: opening it (its filters filled, the count and the first block of
// its list read, the window built), one action (a status change of a listed row with
// what its frame does, the row read again) and a letter typed into the list (the first
// row with it found and the list moved there); the manual registration's frame opened at
// 12,800 and 200,000 participants. Against the same bare: the engine on the program's
// connections (the same file, key, cache and indexes) and a plain Qt dialog with the same
// controls, a standard model holding the same screen of rows.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "registrations/Anmeldungen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

#include "bench/Benchanwendung.h"
#include "bench/Nachweis.h"
#include "bench/Rohlesen.h"
#include "bench/Rohverbindung.h"
#include "bench/Teilnehmerbestand.h"

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench-Passwort";
constexpr int Kurse = 20000;

// The main database with the year's 20,000 courses, which the manual registration offers.
struct Hauptbestand {
  QTemporaryDir dir;
  Hauptbestand() {
    Bench_anwendung();
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Datenbankpfad = dir.path() + QStringLiteral("/velkaro.mdb");
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Kurse_anlegen();
  }
  static void Kurse_anlegen() {
    Hauptdatenbank().ausfuehren(
        QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_beginndatum], "
                       "[kur_beginndatum_def], [kur_endedatum], [kur_endedatum_def]) "
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                       "select '26/K ' || i, 'Kurs ' || i, 1, strftime('%d.%m.%Y', date('2026-01-01', '+' || (i % 360) "
                       "|| ' days')), cast(strftime('%Y%m%d', date('2026-01-01', '+' || (i % 360) || ' days')) as "
                       "integer), '31.12.2026', 20261231 from n;"),
        {Kurse - 1});
  }
};

// A facility with n registrations, all open, for the year's courses.
struct Bestand {
  QTemporaryDir dir;
  explicit Bestand(int n) {
    static Hauptbestand haupt;
    G.Einrichtungsordner = dir.path() + u'/';
    Datenbank_anlegen(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(),
                      Schema_Anmeldedatenbank());
    Anmeldedatenbank().ausfuehren(
        QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Kursbeginn], "
                       "[Anrede], [Nachname], [Vorname], [TeilnehmerNachname], [TeilnehmerVorname], [Strasse], "
                       "[PLZ], [Ort], [Geburtstag], [Telpriv], [eMail], [IBAN], [Bank], [Kontoinhaber], "
                       "[Anmerkung], [Status]) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?), ") +
            bench::Familiennamen() +
            QStringLiteral("vornamen(k, vorname) as (values (0, 'Jürgen'), (1, 'Anna'), (2, 'Liam'), (3, 'Eva')) "
                           "select zug.i, datetime('2026-01-01', '+' || (zug.i * 2) || ' minutes'), "
                           "'26/K ' || ((zug.i * 7919) % ?), '2027-01-15', 'Frau', stamm.name || endung.text, "
                           "vorname, stamm.name || endung.text, 'Lena', 'Hauptstraße 5', '53111', 'Bonn', "
                           "'1980-03-02', '0228 123', 'j@example.org', 'DE89 3704 0044 0532 0130 00', "
                           "'Sparkasse KölnBonn', 'Jürgen Müller', 'bitte Fensterplatz', 0 "
                           "from zug join stamm on stamm.k = zug.k % 80 join endung on endung.j = zug.k / 80 "
                           "join vornamen on vornamen.k = zug.i % 4;"),
        {n, Kurse});
  }
};

// The facility of that size becomes the current one.
void bestand(int n) {
  static std::map<int, std::unique_ptr<Bestand>> bestaende;
  auto& b = bestaende[n];
  if (!b) b = std::make_unique<Bestand>(n);
  G.Einrichtungsordner = b->dir.path() + u'/';
}

// While it lives, the participant stock of that size with the year's courses is the
// facility's main database: what the manual registration lists and offers.
class Personenbestand {
public:
  explicit Personenbestand(int n) : vorher_(G.Datenbankpfad) {
    static std::map<int, std::unique_ptr<bench::Teilnehmerbestand>> bestaende;
    auto& b = bestaende[n];
    const bool neu = !b;
    if (neu) b = std::make_unique<bench::Teilnehmerbestand>(n);
    G.Datenbankpfad = b->pfad;
    G.Datenbankpasswort = QString::fromLatin1(bench::Benchpasswort);
    if (neu) Hauptbestand::Kurse_anlegen();
  }
  ~Personenbestand() {
    G.Datenbankpfad = vorher_;
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
  }
  Personenbestand(const Personenbestand&) = delete;
  Personenbestand& operator=(const Personenbestand&) = delete;

private:
  QString vorher_;
};

// The list's own order, by course number and time of registration, as the index has it.
constexpr const char* Ordnung = " order by ifnull([Kursnummer], ''), ifnull(cast([Anmeldezeitpunkt] as text), ''), [ID] ";
const QByteArray Block = QByteArray("select * from [Anmeldungen] where [Status] = ?") + Ordnung + "limit ?;";

sqlite3_stmt* vorbereiten(sqlite3* db, const QByteArray& sql, std::initializer_list<int> werte = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sql.toStdString());
  int i = 0;
  for (int w : werte) sqlite3_bind_int(st, ++i, w);
  return st;
}

int64_t roh_lesen(sqlite3* db, const QByteArray& sql, std::initializer_list<int> werte = {}) {
  return Rohtexte_lesen(vorbereiten(db, sql, werte));
}

// The rows of a statement into a standard model, every field a column.
void in_modell(sqlite3_stmt* st, QStandardItemModel& m) {
  while (sqlite3_step(st) == SQLITE_ROW) {
    QList<QStandardItem*> zeile;
    for (int i = 1; i < 25 && i < sqlite3_column_count(st); ++i) zeile << new QStandardItem(bench::Rohtext(st, i));
    m.appendRow(zeile);
  }
  sqlite3_finalize(st);
}

// A plain dialog with the workbench's controls: the filters filled as it fills them, the
// buttons, the frames, the list over a standard model.
struct Rohdialog {
  QDialog d;
  QStandardItemModel modell;
  QTreeView* liste = new QTreeView(&d);
  QComboBox* status = new QComboBox(&d);
  QLineEdit* bemerkung = new QLineEdit(&d);
  QCheckBox* im_kurs = new QCheckBox(&d);
  QGroupBox* rahmen = new QGroupBox(&d);
  QLabel* anzahl = new QLabel(&d);
  Rohdialog() {
    auto* aufbau = new QVBoxLayout(&d);
    for (int c = 0; c < 6; ++c) {
      auto* box = new QComboBox(&d);
      for (int j = 0; j < 13; ++j) box->addItem(QString::number(2017 + j), j);
      aufbau->addWidget(box);
    }
    for (int e = 0; e < 6; ++e) aufbau->addWidget(new QLineEdit(&d));
    for (int k = 0; k < 16; ++k) aufbau->addWidget(new QPushButton(QStringLiteral("Knopf"), &d));
    for (int s = 0; s < 4; ++s) status->addItem(QString::number(s), s);
    auto* r = new QVBoxLayout(rahmen);
    for (QWidget* w : std::initializer_list<QWidget*>{status, bemerkung, im_kurs}) r->addWidget(w);
    rahmen->hide();
    modell.setColumnCount(24);
    liste->setModel(&modell);
    aufbau->addWidget(liste);
    aufbau->addWidget(anzahl);
  }
};

void Werkbank_oeffnen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(state.range(0));
  int gezaehlt = 0, gezeigt = 0;
  for (auto _ : state) {
    Anmeldungen w;
    gezaehlt = w.Liste1->zeilen();
    gezeigt = w.Liste1->rowCount();
    benchmark::DoNotOptimize(gezaehlt);
  }
  bench::Nachweis(state, gezaehlt == n && gezeigt > 0, "Liste nicht gelesen");
}

// The bare opening: the dialog built, the count and the first block of the open
// registrations read into its list.
void Roh_ein_Bildschirm(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  int gezeigt = 0;
  for (auto _ : state) {
    Rohdialog d;
    sqlite3_stmt* st = vorbereiten(roh, "select count(*) from [Anmeldungen] where [Status] = ?;", {0});
    sqlite3_step(st);
    d.anzahl->setText(QStringLiteral("Datensätze: %1").arg(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    in_modell(vorbereiten(roh, Block, {0, Anmeldelistenmodell::Block}), d.modell);
    gezeigt = d.modell.rowCount();
    benchmark::DoNotOptimize(gezeigt);
  }
  bench::Nachweis_Anzahl(state, gezeigt, Anmeldelistenmodell::Block, "Zeilen gezeigt");
}

// What opening reads, without a window: the count and the first block of the list.
void Roh_Oeffnungslesen(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  int64_t n = 0;
  for (auto _ : state) {
    n = roh_lesen(roh, "select count(*) from [Anmeldungen] where [Status] = ?;", {0});
    n += roh_lesen(roh, Block, {0, Anmeldelistenmodell::Block});
    benchmark::DoNotOptimize(n);
  }
  bench::Nachweis_Anzahl(state, n, Anmeldelistenmodell::Block, "Zeichen gelesen");
}

// The status of a registration as stored, -1 when it is gone.
int gespeicherter_Status(sqlite3* db, int64_t id) {
  sqlite3_stmt* st = vorbereiten(db, "select [Status] from [Anmeldungen] where [ID] = ?;");
  sqlite3_bind_int64(st, 1, id);
  const int status = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return status;
}

// A listed registration gets another status, as a user may change it (the right to
// change is his); "alle Anmeldungen" are shown, so it stays. Each change is written and
// committed: after the loop the last one must be in the file.
void Werkbank_Statuswechsel(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  G.Berechtigungen[0] = 1;
  const QString& letzte = Letzte_Meldung();
  Anmeldungen w;
  w.Combo1->setCurrentIndex(4);
  int status = 2, gesetzt = -1;
  int64_t id = 0;
  for (auto _ : state) {
    w.ListView1->setCurrentIndex(w.Liste1->index(5, 0));
    w.ListView1_DblClick();
    id = w.Label5->text().toLongLong();
    w.Combo4->setCurrentIndex(status);
    w.Command4->click();
    gesetzt = status;
    status = 5 - status;
  }
  const int gespeichert = gespeicherter_Status(Anmeldedatenbank().roh(), id);
  bench::Nachweis(state, id != 0 && gespeichert == gesetzt && !Anmeldedatenbank().inTransaktion(),
                  "Status " + std::to_string(gesetzt) + " nicht gespeichert (" + std::to_string(gespeichert) +
                      "): " + letzte.toStdString());
}

// The same bare: the frame shown with the row's status, remark and mark, the write, the
// row read again into its place in the list, the frame hidden.
void Roh_Statuswechsel(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  Rohdialog d;
  in_modell(vorbereiten(roh, QByteArray("select * from [Anmeldungen] where [Status] <> -2") + Ordnung + "limit ?;",
                        {Anmeldelistenmodell::Block}),
            d.modell);
  // The sixth row, as the workbench's action takes it.
  sqlite3_stmt* sechste = vorbereiten(
      roh, QByteArray("select [ID] from [Anmeldungen] where [Status] <> -2") + Ordnung + "limit 1 offset 5;");
  sqlite3_step(sechste);
  const int64_t id = sqlite3_column_int64(sechste, 0);
  sqlite3_finalize(sechste);
  int status = 2, gesetzt = -1;
  for (auto _ : state) {
    d.rahmen->show();
    d.status->setCurrentIndex(d.modell.item(5, 1)->text() == u"0" ? 0 : 1);
    d.bemerkung->setText(d.modell.item(5, 21)->text());
    d.im_kurs->setChecked(false);
    d.status->setCurrentIndex(status);
    sqlite3_stmt* st = vorbereiten(roh,
                                   "update [Anmeldungen] set [Status] = ?, [Bearbeitungsbemerkung] = ?, "
                                   "[Uebernahme_in_Kurs] = ? where [ID] = ?;",
                                   {status});
    const QByteArray text = d.bemerkung->text().toUtf8();
    sqlite3_bind_text(st, 2, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, d.im_kurs->isChecked() ? 1 : 0);
    sqlite3_bind_int64(st, 4, id);
    sqlite3_step(st);
    sqlite3_finalize(st);
    st = vorbereiten(roh, "select * from [Anmeldungen] where [Status] <> -2 and [ID] = ?;", {static_cast<int>(id)});
    if (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 1; i < 25; ++i) d.modell.item(5, i - 1)->setText(bench::Rohtext(st, i));
    sqlite3_finalize(st);
    d.rahmen->hide();
    gesetzt = status;
    status = 5 - status;
  }
  bench::Nachweis(state, gespeicherter_Status(roh, id) == gesetzt, "Status nicht gespeichert");
}

// The manual registration's frame opened: its participant list (the first block, in name
// order) and the year's courses read; the registrations are the smallest facility's.
void Manuell_oeffnen(benchmark::State& state) {
  bestand(12800);
  const Personenbestand personen(static_cast<int>(state.range(0)));
  Anmeldungen w;
  for (auto _ : state) {
    w.Command13_Click();
    benchmark::DoNotOptimize(w.Personen3->rowCount());
  }
  bench::Nachweis(state, !w.Frame5->isHidden() && w.Personen3->rowCount() == Anmeldepersonenmodell::Block &&
                             w.Combo6->count() == Kurse,
                  "Rahmen nicht gefüllt");
}

// The same bare: a block of participants in name order into a standard model, the year's
// courses into a combo box.
void Roh_manuell_oeffnen(benchmark::State& state) {
  bestand(12800);
  const Personenbestand personen(static_cast<int>(state.range(0)));
  sqlite3* roh = Hauptdatenbank().roh();
  QStandardItemModel modell;
  QComboBox kurse;
  const QByteArray erste = "select [tln_id], [tln_name], [tln_vorname], [tln_geburtsdatum], [tln_strasse] from "
                           "[teilnehmer] where [Tln_geloescht] = 0 order by [tln_name], [tln_vorname], [tln_id] "
                           "limit " + QByteArray::number(Anmeldepersonenmodell::Block + 1) + ';';
  const QByteArray jahr = "select * from [kurse] where (([kur_beginndatum_def] >= ?1 and [kur_beginndatum_def] <= ?2) "
                          "or ([kur_endedatum_def] >= ?1 and [kur_endedatum_def] <= ?2)) and [kur_kursart_id] is not "
                          "null and [kur_kursart_id] <> -1 and [kur_nummer] is not null order by [kur_nummer];";
  for (auto _ : state) {
    modell.clear();
    sqlite3_stmt* st = vorbereiten(roh, erste);
    for (int z = 0; sqlite3_step(st) == SQLITE_ROW && z < Anmeldepersonenmodell::Block; ++z) {
      QList<QStandardItem*> zeile{new QStandardItem(QString::number(sqlite3_column_int64(st, 0)).rightJustified(5, u'0'))};
      for (int i = 1; i < 5; ++i) zeile << new QStandardItem(bench::Rohtext(st, i));
      modell.appendRow(zeile);
    }
    sqlite3_finalize(st);
    kurse.clear();
    st = vorbereiten(roh, jahr, {20260101, 20261231});
    const int nummer = [&] {
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        if (qstricmp(sqlite3_column_name(st, i), "kur_nummer") == 0) return i;
      return 0;
    }();
    while (sqlite3_step(st) == SQLITE_ROW)
      kurse.addItem(bench::Rohtext(st, nummer), QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(modell.rowCount());
  }
  bench::Nachweis(state, modell.rowCount() == Anmeldepersonenmodell::Block && kurse.count() == Kurse,
                  "Rahmen nicht gefüllt");
}

// A letter typed into the list from its first row: the first registration of a course
// number far down the list is found and the list moves there.
void Werkbank_Taste(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  Anmeldungen w;
  for (auto _ : state) {
    // From the first row each time, a new search as after a pause in typing.
    state.PauseTiming();
    w.ListView1->setCurrentIndex(w.Liste1->index(0, 2));
    w.ListView1->keyboardSearch(QString());
    state.ResumeTiming();
    w.ListView1->keyboardSearch(QStringLiteral("26/K 7"));
    benchmark::DoNotOptimize(w.ListView1->currentIndex().row());
  }
  bench::Nachweis(state, w.ListView1->currentIndex().data().toString().startsWith(u"26/K 7"), "nicht gefunden");
}

// The same bare: the first row with that beginning by the list's index, its place (the
// rows before it counted), and the window round it read (half a block before it, a
// block after).
void Roh_Taste(benchmark::State& state) {
  bestand(static_cast<int>(state.range(0)));
  sqlite3* roh = Anmeldedatenbank().roh();
  const QByteArray erster =
      QByteArray("select *, ifnull([Kursnummer], '') as [o0], ifnull(cast([Anmeldezeitpunkt] as text), '') as [o1] "
                 "from [Anmeldungen] where [Status] = 0 and ifnull([Kursnummer], '') >= ?1 and "
                 "ifnull([Kursnummer], '') < ?1 || char(1114111)") +
      Ordnung + "limit 1;";
  // The rows before it: a smaller course number, counted in the index, and the same one
  // before it.
  const QByteArray davor = "select count(*) from [Anmeldungen] where [Status] = 0 and ifnull([Kursnummer], '') < ?1 "
                           "and ?2 = ?2 and ?3 = ?3;";
  const QByteArray davor_gleich = "select count(*) from [Anmeldungen] where [Status] = 0 and ifnull([Kursnummer], '') "
                                  "= ?1 and (ifnull(cast([Anmeldezeitpunkt] as text), ''), [ID]) < (?2, ?3);";
  // The window the list keeps round it: half a block before, a block after.
  const QByteArray fenster = QByteArray("select * from [Anmeldungen] where [Status] = 0 and "
                                        "(ifnull([Kursnummer], ''), ifnull(cast([Anmeldezeitpunkt] as text), ''), "
                                        "[ID]) > (?1, ?2, ?3) and ifnull([Kursnummer], '') >= ?1") +
                             Ordnung + "limit 100;";
  const QByteArray fenster_davor =
      "select * from [Anmeldungen] where [Status] = 0 and (ifnull([Kursnummer], ''), "
      "ifnull(cast([Anmeldezeitpunkt] as text), ''), [ID]) < (?1, ?2, ?3) and ifnull([Kursnummer], '') <= ?1 "
      "order by ifnull([Kursnummer], '') desc, ifnull(cast([Anmeldezeitpunkt] as text), '') desc, [ID] desc "
      "limit 50;";
  const QByteArray text = "26/K 7";
  int64_t gefunden = 0, gelesen = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = vorbereiten(roh, erster);
    sqlite3_bind_text(st, 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
    QByteArray o0, o1;
    int64_t id = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st);
      id = sqlite3_column_int64(st, 0);
      o0 = reinterpret_cast<const char*>(sqlite3_column_text(st, n - 2));
      o1 = reinterpret_cast<const char*>(sqlite3_column_text(st, n - 1));
    }
    sqlite3_finalize(st);
    for (const QByteArray* sql : {&davor, &davor_gleich, &fenster_davor, &fenster}) {
      st = vorbereiten(roh, *sql);
      sqlite3_bind_text(st, 1, o0.constData(), static_cast<int>(o0.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, o1.constData(), static_cast<int>(o1.size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 3, id);
      gelesen = Rohtexte_lesen(st);
      benchmark::DoNotOptimize(gelesen);
    }
    gefunden = id;
  }
  bench::Nachweis(state, gefunden != 0 && gelesen > 0, "nicht gefunden");
}
} // namespace

#define GROESSEN ->Arg(12800)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)
BENCHMARK(Roh_ein_Bildschirm) GROESSEN;
BENCHMARK(Roh_Oeffnungslesen) GROESSEN;
BENCHMARK(Werkbank_oeffnen) GROESSEN;
BENCHMARK(Roh_Statuswechsel) GROESSEN;
BENCHMARK(Werkbank_Statuswechsel) GROESSEN;
BENCHMARK(Roh_Taste) GROESSEN;
BENCHMARK(Werkbank_Taste) GROESSEN;
BENCHMARK(Roh_manuell_oeffnen)->Arg(12800)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(Manuell_oeffnen)->Arg(12800)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
