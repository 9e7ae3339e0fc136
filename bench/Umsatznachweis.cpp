// The turnover proof over 500,000 bookings of 5,000 participants in one year, to an export
// file and to PDF; against the export made by hand: the same query on a bare connection,
// its rows read first, the same lines written to a plain file (checked to be the same).
#include "billing/FinanzDrucken.h"
#include "core/Ansi.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Texte.h"
#include "install/Anlage.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/Blatt.h"
#include "bench/Nachweis.h"
#include "bench/Rohverbindung.h"

#include <array>
#include <stdexcept>

using namespace velkaro;

namespace {
constexpr const char* Passwort = "Bench";
constexpr int Buchungen = 500000;
constexpr int Teilnehmer = 5000;

// The bookings database all benchmarks share, in a temporary directory that Qt removes when the
// object is destroyed. The globals in G are filled first because Datenbank_anlegen is handed the
// path and password from there, and the bare connections are later opened with the same two
// values.
struct Bestand {
  QTemporaryDir dir;
  Finanzlistenparameter p{};
  Bestand() {
    G.Datenbankpfad = dir.filePath(QStringLiteral("velkaro.mdb"));
    G.Datenbankpasswort = QString::fromLatin1(Passwort);
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Einrichtungsnamen[0][1] = QStringLiteral("Volkshochschule Musterstadt");
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    // One transaction spans both inserts and the balance update, so half a million rows do not
    // each pay for a commit. It has to be confirmed before a bare connection reads, since SQLite
    // shows uncommitted rows to no other connection.
    Transaktion t(db);
    // Names repeat, as they do: 1,000 family names over 5,000 participants.
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname]) "
                                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                 "select i, 'Müller-' || (i % 1000), 'Anna' || (i % 7) from n;"),
                  {Teilnehmer});
    // 7919 shares no factor with 5,000, so every run of 5,000 bookings reaches each participant
    // once, which makes 100 bookings each. For i = 1 the participant is 7919 % 5000 + 1 = 2920,
    // the date 20240202 and the amount -499. Days stop at 28, so the date exists in every month.
    // The parameters bind in order of appearance: the row limit first, then the modulus.
    db.ausfuehren(
        QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_datum], [bch_datum_def], "
                       "[bch_betrag], [bch_bu_art], [bch_text]) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select (i * 7919) % ? + 1, i % 300 + 1, '', "
                       "20240000 + (i % 12 + 1) * 100 + i % 28 + 1, i % 1000 - 500, "
                       "case i % 9 when 0 then 10 when 1 then 11 when 2 then 4 when 3 then 5 when 4 then 1 "
                       "when 5 then 2 when 6 then 3 when 7 then 6 else 7 end, 'Buchung' from n;"),
        {Buchungen, Teilnehmer});
    // The balance is derived from the rows just written, so both tables agree. Participant 2920
    // gets i = 1, 5001, 10001 and so on, all with the amount -499, hence a balance of -49900.
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = (select coalesce(sum([bch_betrag]), 0) "
                                 "from [buchungen] where [bch_teilnehmer_id] = [tln_id]);"));
    t.bestaetigen();
    p[1] = Listentyp::Umsatznachweis;
    p[2] = 20240101;
    p[3] = 20241231;
  }
  std::vector<Wert> zeitraum() const { return {Wert(long(p[2])), Wert(long(p[3]))}; }
};

// Built on the first call and kept until the program ends. A benchmark must call this before it
// reads G.Datenbankpfad or enters its timed loop; otherwise the path is not set yet, or the
// filling is timed along with the list.
Bestand& bestand() {
  static Bestand b;
  return b;
}

// The same list made by hand: the proof's query on a bare connection, its rows read
// first, then the same lines written to a plain file.
struct Umsatz {
  // One line of the list. The nine sums stay whole cents in the order of the query's columns and
  // become text only when the line is written.
  int64_t teilnehmer = 0;
  QString name;
  std::array<int64_t, 9> summen{};
};

QString Betrag(int64_t cent) { return Betrag_formatieren(Betrag_aus_Cent(cent).replace(u',', u'.'), 2); }

// Reads every row into memory and finalizes the statement before the file is opened. The query
// must deliver family name, first name and id in columns 0 to 2 and the nine sums in columns 3 to
// 11; its two parameters are the first and last day of the period.
void Roh_exportieren(bench::Rohverbindung& roh, const QByteArray& sql, const QString& pfad) {
  const Bestand& b = bestand();
  sqlite3_stmt* st = roh.vorbereiten(sql.constData());
  sqlite3_bind_int64(st, 1, b.p[2]);
  sqlite3_bind_int64(st, 2, b.p[3]);
  std::vector<Umsatz> zeilen;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Umsatz z;
    const QString name = bench::Rohtext(st, 0), vorname = bench::Rohtext(st, 1);
    // "Müller-1" and "Anna1" become "Müller-1, Anna1"; without a first name the comma goes too.
    // Gleichheit compares bytes, so a change to this form shows up there.
    z.name = vorname.isEmpty() ? name : name + QStringLiteral(", ") + vorname;
    z.teilnehmer = sqlite3_column_int64(st, 2);
    for (int i = 0; i < 9; ++i) z.summen[size_t(i)] = sqlite3_column_int64(st, 3 + i);
    zeilen.push_back(std::move(z));
  }
  sqlite3_finalize(st);
  QFile f(pfad);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("export file");
  const auto zeile = [&](const QStringList& felder) {
    QByteArray z = zuAnsi(felder.join(u'\t'));
    z.append("\r\n", 2);
    f.write(z);
  };
  zeile({QStringLiteral("Titel"), QStringLiteral("Umsatznachweis")});
  // Written out as text, so it has to be changed together with p[2] and p[3] in Bestand.
  zeile({QStringLiteral("Zeitraum"), QStringLiteral("01.01.2024 - 31.12.2024")});
  zeile({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Sollst."), QStringLiteral("Soll.korr."),
         QStringLiteral("Geb.korr."), QStringLiteral("Saldokorr."), QStringLiteral("Lastschr."),
         QStringLiteral("Zahlungen"), QStringLiteral("Rücklast."), QStringLiteral("Rücküberw."),
         QStringLiteral("Rückl.Geb.")});
  std::array<int64_t, 9> gesamt{};
  QStringList felder;
  for (const Umsatz& z : zeilen) {
    felder = {QString::number(z.teilnehmer), z.name};
    for (size_t i = 0; i < 9; ++i) {
      felder << Betrag(z.summen[i]);
      gesamt[i] += z.summen[i];
    }
    zeile(felder);
  }
  // The empty second field stands in for the name and keeps the totals under their columns. They
  // were added up in cents, so no rounding from the formatting enters them.
  felder = {QStringLiteral("Gesamtsumme"), QString()};
  for (int64_t s : gesamt) felder << Betrag(s);
  zeile(felder);
  f.close();
}

// A line for every participant with bookings, more than 20 bytes each.
void Datei_nachweisen(benchmark::State& state, const QString& datei) {
  bench::Nachweis_Datei(state, datei, int64_t{Teilnehmer} * 20);
}

void Umsatznachweis_Export_roh(benchmark::State& state) {
  Bestand& b = bestand();
  bench::Rohverbindung roh(G.Datenbankpfad, G.Datenbankpasswort);
  const QByteArray sql = Finanzliste_Auswahl(Listentyp::Umsatznachweis).toUtf8();
  const QString datei = b.dir.filePath(QStringLiteral("roh.dat"));
  // Removed before the loop, so that the file examined afterwards can only come from this run.
  // Within the loop each pass truncates and rewrites it.
  QFile::remove(datei);
  for (auto _ : state) Roh_exportieren(roh, sql, datei);
  Datei_nachweisen(state, datei);
}

// Both sides write the same file.
void Gleichheit(benchmark::State& state) {
  Bestand& b = bestand();
  bench::Rohverbindung roh(G.Datenbankpfad, G.Datenbankpasswort);
  const QString a = b.dir.filePath(QStringLiteral("gleich.dat")), r = b.dir.filePath(QStringLiteral("gleich-roh.dat"));
  int status = 0;
  Umsatznachweis_ausgeben(Ziel_Export, b.p, Finanzliste_Auswahl(Listentyp::Umsatznachweis), status, a);
  Roh_exportieren(roh, Finanzliste_Auswahl(Listentyp::Umsatznachweis).toUtf8(), r);
  QFile fa(a), fr(r);
  fa.open(QIODevice::ReadOnly);
  fr.open(QIODevice::ReadOnly);
  // Splitting at the line feed leaves the carriage return on each line and an empty last element
  // after the final line end, so differing line ends count as a difference too.
  const QList<QByteArray> za = fa.readAll().split('\n'), zr = fr.readAll().split('\n');
  bool gleich = za == zr;
  // value() yields an empty array past the end, so files of unequal length can be walked to the
  // longer one's end. Only the first differing line is printed.
  for (qsizetype i = 0; !gleich && i < std::max(za.size(), zr.size()); ++i)
    if (za.value(i) != zr.value(i)) {
      fprintf(stderr, "line %lld\nlist: %s\nbare: %s\n", static_cast<long long>(i), za.value(i).constData(),
              zr.value(i).constData());
      break;
    }
  // The comparison is already done; the loop is there because the library expects one, and its
  // time means nothing.
  for (auto _ : state) benchmark::DoNotOptimize(gleich);
  if (!gleich) state.SkipWithError("the bare list writes another file");
}

void Umsatznachweis_Export(benchmark::State& state) {
  Bestand& b = bestand();
  const QString datei = b.dir.filePath(QStringLiteral("UmsatzNachweis.dat"));
  const QString auswahl = Finanzliste_Auswahl(Listentyp::Umsatznachweis);
  QFile::remove(datei);
  for (auto _ : state) {
    int status = 0;
    G.Seitenzaehler = 0;
    Umsatznachweis_ausgeben(Ziel_Export, b.p, auswahl, status, datei);
    if (status != 0) state.SkipWithError("the list failed");
  }
  Datei_nachweisen(state, datei);
}

void Umsatznachweis_PDF(benchmark::State& state) {
  test::Anwendung();
  Bestand& b = bestand();
  const QString pdf = b.dir.filePath(QStringLiteral("UmsatzNachweis.pdf"));
  QFile::remove(pdf);
  Druck_in_PDF_umleiten(pdf);
  const QString auswahl = Finanzliste_Auswahl(Listentyp::Umsatznachweis);
  for (auto _ : state) {
    int status = 0;
    // The page counter is global and would otherwise run on from pass to pass. Reset here, the
    // counter "Seiten" reports the pages of the last pass alone.
    G.Seitenzaehler = 0;
    Umsatznachweis_ausgeben(Ziel_Drucker, b.p, auswahl, status, {});
    if (status != 0) state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
  }
  Druck_in_PDF_umleiten({});
  // The count is taken from the finished file, not from G.Seitenzaehler, and goes in with 5000 /
  // 100 = 50 pages.
  bench::Nachweis_Anzahl(state, bench::Pdf_seiten(pdf), Teilnehmer / 100, "Seiten im PDF");
}

} // namespace

// Registered first, so in a full run it builds the shared database before the timed benchmarks
// start. One iteration is enough, as nothing is measured.
BENCHMARK(Gleichheit)->Iterations(1);
BENCHMARK(Umsatznachweis_Export_roh)->Unit(benchmark::kMillisecond);
BENCHMARK(Umsatznachweis_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Umsatznachweis_PDF)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
