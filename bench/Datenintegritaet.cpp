// The seven consistency tests on 200,000 enrolments and 500,000 bookings (with a few
// faults of every kind), against the same tests written by hand on the bare engine.
#include "Kursstruktur.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "integrity/Integritaetstests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QSet>
#include <sqlite3.h>

#include "bench/Nachweis.h"
#include "bench/Rohverbindung.h"

#include <optional>

using namespace velkaro;

namespace {
// The counts depend on each other: 200,000 enrolments at 40 per course fill exactly the 5,000
// courses, and 50,000 participants exceed 40, so no pair repeats. With more enrolments or fewer
// courses, `1 + i / 40` below would run past the last course and add faults.
constexpr int Klassen = 30, Gruppen_je_Klasse = 10, Dozenten = 200, Teilnehmer = 50000, Kurse = 5000,
              Teilnahmen = 200000, Buchungen = 500000, Vorlagen = 200;

Wert w(int64_t v) { return Wert(static_cast<long long>(v)); }

// Fills the database once, in the constructor. The temporary folder is a member, so file and
// templates exist as long as the object does and are deleted with it.
struct Bestand {
  QTemporaryDir dir;
  Bestand() {
    // The paths and the password go into the global state first: the database is created from them
    // below, and the bare connection later opens the same file with them.
    G.Einrichtungsordner = dir.path() + u'/';
    G.Vorlagenordner = G.Einrichtungsordner + QStringLiteral("vorlagen/");
    // The folder must exist before the template files are created in it, as opening a file for
    // writing makes no folders.
    QDir().mkpath(G.Vorlagenordner);
    G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
    G.Datenbankpasswort = QStringLiteral("Bench");
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Berechtigungen[0] = 1;
    // The enrolment test's question is answered No, so every run sees the same data.
    Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortNein); });
    Datenbank_anlegen(G.Datenbankpfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
    Datenbank& db = Hauptdatenbank();
    // One transaction around some 755,000 inserts. Without it each insert would be a commit of its
    // own, and filling would take far longer.
    Transaktion t(db);
    const std::vector<int64_t> gruppen = bench::Kursstruktur_anlegen(db, Klassen, Gruppen_je_Klasse);
    // Wraps around the list of groups, so an index past its end, such as `d + 7`, still gives an
    // existing group. The index must not be negative.
    auto gruppe = [&](int i) { return gruppen[static_cast<size_t>(i) % gruppen.size()]; };
    // Each teacher gets a list of three ids with a slash after each one, the last included.
    // Teachers 0, 50, 100 and 150 carry 99999 as the third: four faults.
    for (int d = 0; d < Dozenten; ++d)
      db.einfuegen(
          "insert into [dozent] ([doz_name], [doz_vorname], [doz_kursarten]) values (?, ?, ?);",
          {QStringLiteral("Dozent-%1").arg(d), QStringLiteral("Vorname"),
           QStringLiteral("%1/%2/%3/").arg(gruppe(d)).arg(gruppe(d + 7)).arg(d % 50 == 0 ? 99999 : gruppe(d + 1))});
    // Every tenth participant is on a waiting list, 5,000 in all. Of these, every p divisible by
    // 1,000 points to 88888, which makes 50 faults; the 0 of the others means no entry.
    for (int p = 0; p < Teilnehmer; ++p)
      db.einfuegen("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_warte1]) values (?, ?, ?);",
                   {QStringLiteral("Teilnehmer-%1").arg(p), QStringLiteral("Vorname"),
                    p % 10 == 0 ? w(p % 1000 == 0 ? 88888 : gruppe(p)) : Wert(0)});
    // Ten courses (k = 0, 500, ... 4,500) name teacher 77777. The others use 1 to 200, which
    // relies on the teachers inserted above having got their ids in sequence from 1.
    for (int k = 0; k < Kurse; ++k)
      db.einfuegen("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_dozent_id]) "
                   "values (?, ?, ?, ?);",
                   {QStringLiteral("26-%1").arg(k), QStringLiteral("Kurs %1").arg(k), w(gruppe(k)),
                    k % 500 == 0 ? w(77777) : w(1 + k % Dozenten)});
    // Course i / 40, participant i % 50,000: every pair once. One in 1,000 has lost
    // its course, one in 2,000 both.
    for (int i = 0; i < Teilnahmen; ++i) {
      // The lost ids start at 100,000, above the 5,000 courses and 50,000 participants. For i =
      // 1,000 the course is 101,000 and the participant 1,001, who exists.
      const int64_t kurs = i % 1000 == 0 ? 100000 + i : 1 + i / 40;
      // A multiple of 2,000 is also one of 1,000, so a missing participant comes only together
      // with a missing course: 100 enrolments lack both, 100 only the course.
      const int64_t tln = i % 2000 == 0 ? 100000 + i : 1 + i % Teilnehmer;
      db.einfuegen("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (?, ?);", {w(kurs), w(tln)});
    }
    // 100 bookings (every 5,000th) have no participant. A booking of kind 10 lacks its course
    // where i is divisible by 3 and by 3,001, so by 9,003: 56 of them. Only i = 0 has both faults.
    for (int i = 0; i < Buchungen; ++i) {
      const int art = i % 3 == 0 ? 10 : 2;
      const int64_t tln = i % 5000 == 0 ? 900000 + i : 1 + i % Teilnehmer;
      const Wert kurs = art == 10 ? (i % 3001 == 0 ? Wert() : w(1 + i % Kurse)) : Wert();
      db.einfuegen("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_bu_art], [bch_datum], "
                   "[bch_text], [bch_betrag]) values (?, ?, ?, '01.02.2026', 'Buchung', -1000);",
                   {w(tln), kurs, art});
    }
    // Every twentieth template gets a row but no file, which makes ten faults. The other files
    // stay empty, because the handwritten test compares only names.
    for (int v = 0; v < Vorlagen; ++v) {
      const QString datei = QStringLiteral("Vorlage-%1.docx").arg(v);
      db.einfuegen("insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie]) values (?, ?, 10);",
                   {QStringLiteral("Vorlage %1").arg(v), datei});
      if (v % 20 != 0) {
        QFile f(G.Vorlagenordner + datei);
        f.open(QIODevice::WriteOnly);
      }
    }
    // Until this commit a second connection, such as the bare one of the other benchmark, sees
    // none of these rows.
    t.bestaetigen();
  }
};

// Built at the first call and shared by both benchmarks, so they measure the same data. Each calls
// it before its loop, which keeps the filling out of the measured time.
Bestand& bestand() {
  static Bestand b;
  return b;
}

// Each round starts with a new report, so the length and the error count belong to one run and
// don't grow with the number of rounds.
void Alle_sieben_Tests(benchmark::State& state) {
  bestand();
  int64_t fehler = 0, laenge = 0;
  for (auto _ : state) {
    Testbericht bericht;
    const Testlauf lauf = Tests_ausfuehren(bericht);
    fehler = lauf.zaehler(0, 0);
    benchmark::DoNotOptimize(laenge = bericht.laenge());
  }
  state.counters["Fehler"] = double(fehler);
  bench::Nachweis(state, laenge > 0, "kein Bericht");
}
BENCHMARK(Alle_sieben_Tests)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The seven tests done by hand on a bare connection: the same statements, the same
// checks of every row they return, the same report lines collected as texts; the
// enrolments without course and participant are kept, as the answer No keeps them.
struct Rohbericht {
  QStringList zeilen;
  int fehler = 0;
  void zeile(const QStringList& felder) { zeilen << felder.join(u'\t'); }
  // Writes one line per inner list, its fields joined by tabs, then an empty line, and counts one
  // fault. An entry of two lists thus adds three lines.
  void eintrag(std::initializer_list<QStringList> z) {
    for (const QStringList& f : z) zeile(f);
    zeilen << QString();
    ++fehler;
  }
};

const QString Manuell = QStringLiteral(" - manuelle Korrektur erforderlich");

// Gives 0 when the statement returns no row. The statement is finalized either way.
int64_t anzahl(bench::Rohverbindung& db, const char* sql) {
  sqlite3_stmt* st = db.vorbereiten(sql);
  const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_finalize(st);
  return n;
}

// Walks the rows of a statement; `zeile` gets the statement at each.
template <class F> void zeilen(bench::Rohverbindung& db, const char* sql, F zeile, std::vector<int> werte = {}) {
  sqlite3_stmt* st = db.vorbereiten(sql);
  for (size_t i = 0; i < werte.size(); ++i) sqlite3_bind_int(st, int(i + 1), werte[i]);
  while (sqlite3_step(st) == SQLITE_ROW) zeile(st);
  sqlite3_finalize(st);
}

// Ask this before reading the column as text: once SQLite has converted a value, the type it
// reports for that column is undefined.
bool leer(sqlite3_stmt* st, int i) { return sqlite3_column_type(st, i) == SQLITE_NULL; }
QString text(sqlite3_stmt* st, int i) { return bench::Rohtext(st, i); }
// Gives "name, first name", or the name alone if the first name is NULL. An empty first name isn't
// NULL and keeps the comma.
QString person(sqlite3_stmt* st, int name, int vorname) {
  return leer(st, vorname) ? text(st, name) : text(st, name) + QStringLiteral(", ") + text(st, vorname);
}
QString kurs(sqlite3_stmt* st, int nummer, int bezeichnung) {
  return leer(st, bezeichnung) ? text(st, nummer) : text(st, nummer) + QStringLiteral(" - ") + text(st, bezeichnung);
}
// Gives no value for an empty text, for anything but a decimal number and for one beyond 64 bits.
// Blanks around it are allowed: " 12 " gives 12.
std::optional<int64_t> ganzzahl(const QString& t) {
  bool ok = false;
  const int64_t w = t.trimmed().toLongLong(&ok, 10);
  return ok ? std::optional<int64_t>(w) : std::nullopt;
}

// Returns rows searched plus faults plus report lines, so the result depends on the work of every
// test and none of it can be optimized away.
int64_t Roh_sieben_Tests(bench::Rohverbindung& db) {
  Rohbericht b;
  int64_t durchsucht = 0;
  // Takes every id in the table, classes as well as groups, so the tests using this set ask only
  // whether an id exists, not whether it is a group.
  const auto gruppen_lesen = [&] {
    QSet<int64_t> g;
    zeilen(db, "select [art_id] from [kursart];", [&](sqlite3_stmt* st) { g.insert(sqlite3_column_int64(st, 0)); });
    return g;
  };
  QSet<int64_t> gruppen = gruppen_lesen();
  zeilen(db, "select [doz_id], [doz_name], [doz_vorname], [doz_kursarten] from [dozent] order by [doz_id];",
         [&](sqlite3_stmt* st) {
           // Counted before the NULL check, so a teacher without a list counts as searched too.
           ++durchsucht;
           if (leer(st, 3)) return;
           QString liste = text(st, 3);
           const QString kopf = text(st, 0) + QStringLiteral(" / ") + person(st, 1, 2) +
                                QStringLiteral(" / Kursgruppenzuordnung");
           // Cuts off one piece per round: "12/19/99999/" gives 12, 19 and 99999, and the slash at
           // the end leaves an empty rest that stops the loop. An empty piece in the middle, as in
           // "12//19", is no number and is reported.
           while (!liste.isEmpty()) {
             const qsizetype schnitt = liste.indexOf(u'/');
             const QString stueck = schnitt >= 0 ? liste.left(schnitt) : liste;
             liste = schnitt >= 0 ? liste.mid(schnitt + 1) : QString();
             const auto id = ganzzahl(stueck);
             if (id && gruppen.contains(*id)) continue;
             b.eintrag({{QStringLiteral("DsID:"), kopf},
                        {QStringLiteral("Kursgruppe ") + stueck + QStringLiteral(" existiert nicht") + Manuell}});
           }
         });
  // Counted by a separate statement, since the one below returns only participants with a waiting
  // list entry.
  durchsucht += anzahl(db, "select count(*) from [teilnehmer];");
  // Read again although nothing has changed since the first test, so the time for it counts in
  // this test too.
  gruppen = gruppen_lesen();
  zeilen(db,
         "select [tln_id], [tln_name], [tln_vorname], [tln_warte1], [tln_warte2], [tln_warte3] from [teilnehmer] "
         "where ifnull([tln_warte1], 0) <> 0 or ifnull([tln_warte2], 0) <> 0 or ifnull([tln_warte3], 0) <> 0 "
         "order by [tln_id];",
         [&](sqlite3_stmt* st) {
           // Columns 3 to 5 are the three waiting list fields. One set field brings in the row, so
           // the others may still be NULL or 0; both pass, as does a negative id. Text that is no
           // number is reported.
           for (int slot = 3; slot <= 5; ++slot) {
             if (leer(st, slot)) continue;
             const QString wert = text(st, slot);
             const auto id = ganzzahl(wert);
             if (id && (*id <= 0 || gruppen.contains(*id))) continue;
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0) + QStringLiteral(" / ") + person(st, 1, 2) +
                                                      QStringLiteral(" / Wartekennzeichen")},
                        {QStringLiteral("Kursgruppe ") + wert + QStringLiteral(" existiert nicht") + Manuell}});
           }
         });
  durchsucht += anzahl(db, "select count(*) from [kurse];");
  // The joins leave only faulty courses. Columns 5 to 7 say whether the teacher exists, whether
  // the group exists and whether that group is really a class; `ifnull` turns an unknown answer
  // into 0.
  zeilen(db,
         "select k.[kur_id], k.[kur_nummer], k.[kur_bezeichnung], k.[kur_dozent_id], k.[kur_kursart_id], "
         "d.[doz_id] is not null, a.[art_id] is not null, ifnull(a.[art_zuordnung] = 0, 0) "
         "from [kurse] k left join [dozent] d on d.[doz_id] = k.[kur_dozent_id] "
         "left join [kursart] a on a.[art_id] = k.[kur_kursart_id] "
         "where d.[doz_id] is null or a.[art_id] is null or a.[art_zuordnung] = 0 order by k.[kur_id];",
         [&](sqlite3_stmt* st) {
           const QString kopf = text(st, 0) + QStringLiteral(" / ") + kurs(st, 1, 2);
           const auto eintrag = [&](const QString& art, const QString& meldung) {
             b.eintrag({{QStringLiteral("DsID:"), kopf + QStringLiteral(" / ") + art}, {meldung + Manuell}});
           };
           // Teacher and group are checked independently, so one course can give two entries. NULL
           // comes first in each chain, because a missing assignment has its own message and no id
           // to show.
           if (leer(st, 3)) eintrag(QStringLiteral("Dozent"), QStringLiteral("Dozentzuordnung fehlt"));
           else if (!sqlite3_column_int(st, 5))
             eintrag(QStringLiteral("Dozent"),
                     QStringLiteral("Dozent ") + text(st, 3) + QStringLiteral(" existiert nicht"));
           if (leer(st, 4)) eintrag(QStringLiteral("Kursgruppe"), QStringLiteral("Kursgruppenzuordnung fehlt"));
           else if (!sqlite3_column_int(st, 6))
             eintrag(QStringLiteral("Kursgruppe"),
                     QStringLiteral("Kursgruppe ") + text(st, 4) + QStringLiteral(" existiert nicht"));
           else if (sqlite3_column_int(st, 7))
             eintrag(QStringLiteral("Kursgruppe"),
                     QStringLiteral("Kursgruppe ") + text(st, 4) + QStringLiteral(" ist eine Kursklasse"));
         });
  // Groups (0) and classes (1) are counted together, because the next two statements cover one of
  // them each.
  durchsucht += anzahl(db, "select count(*) from [kursart] where [art_klasse] in (0, 1);");
  // The left join finds groups whose class id is NULL or matches no row. The entry tells these two
  // apart by whether column 2 is NULL.
  zeilen(db,
         "select g.[art_kürzel], g.[art_bezeichnung], g.[art_zuordnung] from [kursart] g left join [kursart] k on "
         "k.[art_id] = g.[art_zuordnung] where g.[art_klasse] = 0 and k.[art_id] is null order by g.[art_id];",
         [&](sqlite3_stmt* st) {
           b.eintrag({{QStringLiteral("DsID:"),
                       text(st, 0) + QStringLiteral(" / ") + text(st, 1) + QStringLiteral(" / Klassenzuordnung")},
                      {leer(st, 2) ? QStringLiteral("Klassenzuordnung fehlt") + Manuell
                                   : QStringLiteral("Kursklasse ") + text(st, 2) + QStringLiteral(" existiert nicht") +
                                         Manuell}});
         });
  // The opposite direction: classes to which no group is assigned. `not exists` returns each such
  // class once.
  zeilen(db,
         "select k.[art_id], k.[art_bezeichnung] from [kursart] k where k.[art_klasse] = 1 and not exists (select 1 "
         "from [kursart] g where g.[art_zuordnung] = k.[art_id] and g.[art_klasse] = 0) order by k.[art_id];",
         [&](sqlite3_stmt* st) {
           b.eintrag({{QStringLiteral("DsID:"),
                       text(st, 0) + QStringLiteral(" / ") + text(st, 1) + QStringLiteral(" / Kursgruppenzuordnung")},
                      {QStringLiteral("Kursklasse ohne Kursgruppen") + Manuell}});
         });
  durchsucht += anzahl(db, "select count(*) from [teilnahmen];");
  // `ifnull` turns a missing id into 0, so the report shows "0 / unbekannt" instead of an empty
  // text.
  zeilen(db,
         "select t.[tna_id], ifnull(t.[tna_kurs_id], 0), ifnull(t.[tna_teilnehmer_id], 0), k.[kur_id], k.[kur_nummer], "
         "k.[kur_bezeichnung], p.[tln_id], p.[tln_name], p.[tln_vorname] from [teilnahmen] t left join [kurse] k on "
         "k.[kur_id] = ifnull(t.[tna_kurs_id], 0) left join [teilnehmer] p on p.[tln_id] = ifnull(t.[tna_teilnehmer_id], 0) "
         "where k.[kur_id] is null or p.[tln_id] is null order by t.[tna_id];",
         [&](sqlite3_stmt* st) {
           // The joined ids are NULL exactly where the join found no row, so they tell which side
           // is missing.
           const bool ohne_kurs = leer(st, 3), ohne_tln = leer(st, 6);
           const QString k = ohne_kurs ? text(st, 1) + QStringLiteral(" / unbekannt")
                                       : text(st, 3) + QStringLiteral(" / ") + kurs(st, 4, 5);
           const QString t = ohne_tln ? text(st, 2) + QStringLiteral(" / unbekannt")
                                      : text(st, 6) + QStringLiteral(" / ") + person(st, 7, 8);
           // Both missing must be asked first, or the course branch would take these rows. As the
           // statement returns only rows lacking something, the last branch means that only the
           // participant is missing.
           if (ohne_kurs && ohne_tln)
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                        {QStringLiteral("Kurs:"), k + QStringLiteral(" / Kurszuordnung")},
                        {QStringLiteral("Teiln.:"), t + QStringLiteral(" / Teilnehmerzuordnung")},
                        {QStringLiteral("Kurs und Teilnehmer fehlen - Teilnahmedatensatz wurde nicht gelöscht")}});
           else if (ohne_kurs)
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                        {QStringLiteral("Kurs:"), k + QStringLiteral(" / Kurszuordnung")},
                        {QStringLiteral("Teil.:"), t,
                         QStringLiteral("Kurs fehlt - Teilnahmedatensatz muss korrigiert werden")}});
           else
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                        {QStringLiteral("Kurs:"), k},
                        {QStringLiteral("Teiln.:"), t + QStringLiteral(" / Teilnehmerzuordnung"),
                         QStringLiteral("Teilnehmer fehlt - Teilnahmedatensatz muss korrigiert werden")}});
         });
  durchsucht += anzahl(db, "select count(*) from [buchungen];");
  // Only bookings of these two kinds need a course. For others the join leaves the course empty
  // too, so the statement checks the kind again before calling it a fault.
  const int soll1 = Buchungsart_Code(8), soll2 = Buchungsart_Code(9);
  zeilen(db,
         "select b.[bch_id], b.[bch_datum], b.[bch_text], p.[tln_id] is null, (b.[bch_bu_art] in (?, ?) and k.[kur_id] "
         "is null) from [buchungen] b left join [teilnehmer] p on p.[tln_id] = ifnull(b.[bch_teilnehmer_id], 0) left "
         "join [kurse] k on b.[bch_bu_art] in (?, ?) and k.[kur_id] = ifnull(b.[bch_kurs_id], 0) where p.[tln_id] is "
         "null or (b.[bch_bu_art] in (?, ?) and k.[kur_id] is null) order by b.[bch_id];",
         [&](sqlite3_stmt* st) {
           const QString buchung = (leer(st, 1) ? QStringLiteral("o.A.") : text(st, 1)) + QStringLiteral(" / ") +
                                   (leer(st, 2) ? QStringLiteral("kein Buchungstext") : text(st, 2));
           // Two separate checks, not alternatives: a booking without participant and without its
           // required course gives two entries, each counted.
           if (sqlite3_column_int(st, 3))
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                        {QStringLiteral("Teiln.:"), buchung + QStringLiteral(" / Teilnehmerzuordnung")},
                        {QStringLiteral("Teilnehmer fehlt - Buchungsdatensatz muss korrigiert werden")}});
           if (sqlite3_column_int(st, 4))
             b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                        {QStringLiteral("Buchung:"), buchung + QStringLiteral(" / Kurszuordnung")},
                        {QStringLiteral("Kurs fehlt - Buchungsdatensatz muss korrigiert werden")}});
         },
         {soll1, soll2, soll1, soll2, soll1, soll2});
  // The folder is read once into a set, so no template needs a file access of its own. Composed
  // form and case folding on both sides let "Ü" match whether stored as one character or two, in
  // upper or lower case.
  QSet<QString> dateien;
  for (const QString& name : QDir(G.Vorlagenordner).entryList(QDir::Files | QDir::NoDotAndDotDot))
    dateien.insert(name.normalized(QString::NormalizationForm_C).toCaseFolded());
  zeilen(db,
         "select [vorl_id], [vorl_dateiname], [vorl_bezeichnung], [vorl_kategorie] from [vorlagen] order by [vorl_id];",
         [&](sqlite3_stmt* st) {
           ++durchsucht;
           // An empty or NULL file name is reported like a file that isn't there.
           const QString name = text(st, 1);
           if (!name.isEmpty() && dateien.contains(name.normalized(QString::NormalizationForm_C).toCaseFolded()))
             return;
           const QString kategorie = leer(st, 3) ? QString() : Personenart_Text(sqlite3_column_int(st, 3));
           b.eintrag({{QStringLiteral("DsID:"), text(st, 0)},
                      {QStringLiteral("Vorlage:"),
                       text(st, 2) + QStringLiteral(" / ") + kategorie + QStringLiteral(" / Vorlagendatei")},
                      {QStringLiteral("Vorlage fehlt - Datei muss neu zugeordnet werden")}});
         });
  return durchsucht + b.fehler + b.zeilen.size();
}

// The data must come first, as it sets the path and password used in the next line. The connection
// is opened outside the loop, so the time covers only the tests.
void Roh_sieben_Tests(benchmark::State& state) {
  bestand();
  bench::Rohverbindung db(G.Datenbankpfad, G.Datenbankpasswort);
  int64_t ergebnis = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ergebnis = Roh_sieben_Tests(db));
  bench::Nachweis(state, ergebnis > 0, "nichts geprüft");
}
BENCHMARK(Roh_sieben_Tests)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
