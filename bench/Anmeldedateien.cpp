// The registrations of 4,000 courses (10 each, 40,000 registrations) for the per-course
// workbooks: the one grouped read the workbooks come from, against the query of a
// single course run once per course, and against the bare engine reading every
// registration once into the same texts. The whole job for 200 of those courses (the
// read, the grouping by number, the matching to the courses and one workbook written
// per course) against the same done bare: the engine, a hash of the numbers and
// libxlsxwriter writing the same cells and formats.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "registrations/Anmeldeexcel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <unordered_map>

#include "bench/Nachweis.h"
#include "bench/Rohlesen.h"
#include "bench/Rohverbindung.h"

using namespace velkaro;
using velkaro::bench::Rohtext;

namespace {
// Times ways of turning registrations into course workbooks on one shared test database.
// Ein_Lesen, Je_Kurs_eine_Abfrage and Roh time reading alone over all the courses;
// Dateien_erstellen and Dateien_roh write files for the first 200. Each benchmark calls bestand()
// before its timed loop, so the first to run builds the data outside the measured time. The
// program's globals must point to that database before a connection is asked for.
constexpr int Kurse = 4000, Je_Kurs = 10;

struct Bestand {
  QTemporaryDir dir;
  std::vector<Beginnkurs> kurse;
  Bestand() {
    // Ends in a slash because file names are appended to it directly, here and in Dateien_roh.
    G.Einrichtungsordner = dir.path() + u'/';
    G.Tagesdatum = QStringLiteral("26.12.2026");
    Datenbank_anlegen(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(),
                      Schema_Anmeldedatenbank());
    // The rows run from i = 1 to 40,000 and take i % 4000 as course number, so each course gets
    // ten. Every third is spelt differently: i = 3 gives " 26/k 3 ", i = 4003 gives "26/K 3", and
    // both belong to the same course. The three bound values are the row limit and, twice, the
    // modulus.
    Datenbank& db = Anmeldedatenbank();
    // Numbers as they are typed: some with blanks around them or in other case.
    db.ausfuehren(QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], "
                                 "[Nachname], [Vorname], [Ort], [IBAN], [Status]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "select i, '2026-11-02 08:30:00', case i % 3 when 0 then ' 26/k ' || (i % ?) || ' ' "
                                 "else '26/K ' || (i % ?) end, 'Müller ' || i, 'Jürgen', 'Köln', 'DE89 3704', 0 from n;"),
                  {Kurse * Je_Kurs, Kurse, Kurse});
    // k starts at 0 like i % Kurse above, while the id is k + 1: course id 1 has the number "26/K
    // 0" and owns the rows 4000, 8000 and so on up to 40,000.
    for (int k = 0; k < Kurse; ++k)
      kurse.push_back({QString::number(k + 1), QStringLiteral("26/K %1").arg(k), QStringLiteral("1"),
                       QStringLiteral("Kurs %1").arg(k), QStringLiteral("15.01.2027"), QStringLiteral("30.03.2027")});
  }
};

// The static local is built on the first call and then shared, so the inserts run once per
// process.
Bestand& bestand() {
  static Bestand b;
  return b;
}

// One pass is a single Kursmappen call for all courses; the size of its last result is checked
// against the number of courses after timing.
void Ein_Lesen(benchmark::State& state) {
  Bestand& b = bestand();
  size_t mappen = 0;
  for (auto _ : state) benchmark::DoNotOptimize(mappen = Kursmappen(b.kurse).size());
  bench::Nachweis_Anzahl(state, int64_t(mappen), int64_t(b.kurse.size()), "Mappen gelesen");
}

// One pass makes 4,000 separate Kursmappe calls, so its time compares with one pass of Ein_Lesen.
void Je_Kurs_eine_Abfrage(benchmark::State& state) {
  Bestand& b = bestand();
  for (auto _ : state)
    for (const Beginnkurs& k : b.kurse) benchmark::DoNotOptimize(Kursmappe(k.nummer, k.bezeichnung, k.beginn, k.ende));
}

// The bare engine on the program's connection: every registration's 24 fields as texts.
void Roh(benchmark::State& state) {
  // Called only for its effect: the tables must exist and be filled before the raw handle is used.
  bestand();
  sqlite3* roh = Anmeldedatenbank().roh();
  int64_t gelesen = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, "select * from [Anmeldungen] where [Kursnummer] is not null order by [ID];", -1, &st,
                       nullptr);
    benchmark::DoNotOptimize(gelesen = Rohtexte_lesen(st));
  }
  bench::Nachweis(state, gelesen > 0, "nichts gelesen");
}

constexpr int Mappen = 200;

// The fields of the list's 24 columns.
constexpr const char* Felder[24] = {"Anmeldezeitpunkt", "Status", "Kursnummer", "Nachname", "Vorname",
                                    "TeilnehmerNachname", "TeilnehmerVorname", "Anrede", "Strasse", "PLZ", "Ort",
                                    "Geburtstag", "Telpriv", "Telmobil", "eMail", "BIC", "IBAN", "Bank",
                                    "Kontoinhaber", "Anmerkung", "Uebernahme_in_Kurs", "Bearbeitungsbemerkung",
                                    "Teilnehmer_ID", "Kursbeginn"};

// Copies the first Mappen courses; Kurse must not be smaller than Mappen, or the range would run
// past the end.
std::vector<Beginnkurs> ein_teil(const Bestand& b) { return {b.kurse.begin(), b.kurse.begin() + Mappen}; }

// Each of the workbooks is there and holds more than an empty one.
void Mappen_nachweisen(benchmark::State& state, const QStringList& dateien) {
  // A missing file has size 0 and so is not counted.
  int64_t da = 0;
  for (const QString& d : dateien) da += QFileInfo(d).size() > 4000 ? 1 : 0;
  bench::Nachweis_Anzahl(state, da, Mappen, "Arbeitsmappen geschrieben");
}

void Dateien_erstellen(benchmark::State& state) {
  const std::vector<Beginnkurs> kurse = ein_teil(bestand());
  QStringList dateien;
  for (auto _ : state) {
    QStringList fehler;
    dateien = Kursdateien_erstellen(kurse, fehler);
    benchmark::DoNotOptimize(dateien.size());
    if (!fehler.isEmpty()) state.SkipWithError("not written");
  }
  // The folder is put before the returned names after the loop, so that the check finds the files
  // and the time leaves this out.
  for (QString& d : dateien) d.prepend(Anmeldedateiordner());
  Mappen_nachweisen(state, dateien);
}

// One course's workbook bare: the title, four lines about the course, the header, the
// rows (A to J as text), a closing border, the column widths; beside and renamed.
void roh_schreiben(const QByteArray& pfad, const Beginnkurs& k, const std::vector<std::array<QString, 24>>& zeilen) {
  const QByteArray arbeit = pfad + ".new";
  lxw_workbook* mappe = workbook_new(arbeit.constData());
  lxw_worksheet* blatt = workbook_add_worksheet(mappe, "Anmeldungen");
  lxw_format* titel = workbook_add_format(mappe);
  format_set_font_size(titel, 15);
  format_set_bold(titel);
  lxw_format* links = workbook_add_format(mappe);
  format_set_align(links, LXW_ALIGN_LEFT);
  lxw_format* kopf = workbook_add_format(mappe);
  format_set_bold(kopf);
  format_set_pattern(kopf, LXW_PATTERN_SOLID);
  format_set_bg_color(kopf, 0x80E0FF);
  lxw_format* text = workbook_add_format(mappe);
  format_set_num_format(text, "@");
  lxw_format* schluss = workbook_add_format(mappe);
  format_set_top(schluss, LXW_BORDER_THIN);
  // An empty value still writes a blank cell when there is a format, so that fill and alignment
  // stay; without a format libxlsxwriter writes nothing.
  auto zelle = [&](lxw_row_t z, lxw_col_t s, const QString& wert, lxw_format* f) {
    if (wert.isEmpty()) worksheet_write_blank(blatt, z, s, f);
    else worksheet_write_string(blatt, z, s, wert.toUtf8().constData(), f);
  };
  zelle(0, 0, QStringLiteral("Kurs-Anmeldungen"), titel);
  const QString info[4][2] = {{QStringLiteral("Kursnummer:"), k.nummer},
                              {QStringLiteral("Bezeichnung:"), k.bezeichnung},
                              {QStringLiteral("Durchführungszeit:"), k.beginn + QStringLiteral(" bis ") + k.ende},
                              {QStringLiteral("Stand:"), G.Tagesdatum}};
  // The four lines take rows 1 to 4 counted from 0; row 5 stays empty and the header follows in
  // row 6.
  for (lxw_row_t i = 0; i < 4; ++i) {
    zelle(i + 1, 0, info[i][0], links);
    zelle(i + 1, 1, info[i][1], links);
  }
  for (lxw_col_t s = 0; s < 24; ++s) zelle(6, s, QString::fromUtf8(Anmeldelistenspalten[s].titel), kopf);
  // Starts on the header row and is raised before each registration: ten of them fill rows 7 to
  // 16, and the border goes to row 17.
  lxw_row_t z = 6;
  for (const auto& r : zeilen) {
    ++z;
    // Column 0 is left-aligned, 1 to 9 carry the text format and the rest none. Columns 20 to 23
    // get an empty value without a format, so no cell arises there.
    for (lxw_col_t s = 0; s < 24; ++s) zelle(z, s, s < 20 ? r[s] : QString(), s == 0 ? links : s < 10 ? text : nullptr);
  }
  ++z;
  for (lxw_col_t s = 0; s < 24; ++s) worksheet_write_blank(blatt, z, s, schluss);
  for (lxw_col_t s = 0; s < 22; ++s) worksheet_set_column(blatt, s, s, 14, nullptr);
  // Closing is what writes the file; the rename is tried only if that succeeded, so the final name
  // never gets a half-written workbook.
  if (workbook_close(mappe) != LXW_NO_ERROR || std::rename(arbeit.constData(), pfad.constData()) != 0)
    throw std::runtime_error("Mappe");
}

void Dateien_roh(benchmark::State& state) {
  const std::vector<Beginnkurs> kurse = ein_teil(bestand());
  sqlite3* roh = Anmeldedatenbank().roh();
  const QString ordner = G.Einrichtungsordner + QStringLiteral("Roh/");
  // Files of an earlier run must not count in the check at the end.
  QDir(ordner).removeRecursively();
  QDir().mkpath(ordner);
  for (auto _ : state) {
    std::unordered_map<QString, std::vector<std::array<QString, 24>>> gruppen;
    // Creates an empty group per wanted course, which makes find below the filter and gives a
    // course without registrations its workbook too. Trimming and upper case turn " 26/k 3 " into
    // "26/K 3".
    for (const Beginnkurs& k : kurse) gruppen[k.nummer.trimmed().toUpper()];
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(roh, "select * from [Anmeldungen] where [Kursnummer] is not null order by [ID];", -1, &st,
                       nullptr);
    std::array<int, 24> stellen{};
    // Finds each field's place by name, ignoring case, because "select *" follows the table's own
    // order.
    for (int s = 0; s < 24; ++s)
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (qstricmp(sqlite3_column_name(st, c), Felder[s]) == 0) stellen[s] = c;
    // Index 2 is Kursnummer in Felder; reordering that list means changing this too.
    const int nummer = stellen[2];
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto it = gruppen.find(Rohtext(st, nummer).trimmed().toUpper());
      // Skips other courses before their 24 fields are converted: of 40,000 rows read, 2,000 are
      // kept.
      if (it == gruppen.end()) continue;
      std::array<QString, 24> zeile;
      for (int s = 0; s < 24; ++s) zeile[s] = Rohtext(st, stellen[s]);
      it->second.push_back(std::move(zeile));
    }
    sqlite3_finalize(st);
    for (const Beginnkurs& k : kurse)
      roh_schreiben(QFile::encodeName(ordner + QStringLiteral("Anmeldungen_%1.xlsx").arg(k.kur_id)), k,
                    gruppen[k.nummer.trimmed().toUpper()]);
  }
  QStringList dateien;
  for (const Beginnkurs& k : kurse) dateien << ordner + QStringLiteral("Anmeldungen_%1.xlsx").arg(k.kur_id);
  Mappen_nachweisen(state, dateien);
}
} // namespace

// Fixed counts keep the slow benchmarks short: three passes write 600 workbooks.
BENCHMARK(Dateien_roh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Dateien_erstellen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Ein_Lesen)->Unit(benchmark::kMillisecond);
BENCHMARK(Je_Kurs_eine_Abfrage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
