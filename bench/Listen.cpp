// The participant list of 100,000 participants through the list frame (its rows read
// first, then drawn), against the same list made by hand on the bare engine: the same
// query on a bare connection, its rows read into texts and the statement finished, then
// the same pages drawn with a plain QPainter (page head, title, caption band, rows,
// rules, foot) onto a plain QPdfWriter, or the same lines written to a plain file.
// The preview of the long list (the printout recorded, as the preview windows run it)
// stops at its 90 pages; against it the bare work of those 90 pages: the rows they hold
// read, the printed pages drawn onto plain QPictures at the printer's geometry.
// Before the clock, a check that both sides give the same text, pages and file.
#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "lists/ListenDrucken.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QPicture>
#include <benchmark/benchmark.h>

#include "bench/Blatt.h"
#include "bench/Nachweis.h"
#include "bench/Rohverbindung.h"
#include "bench/Teilnehmerbestand.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace velkaro;

namespace {
constexpr int Teilnehmer = 100000;

struct Bestand : bench::Teilnehmerbestand {
  Listenabfrage abfrage;
  Bestand() : Teilnehmerbestand(Teilnehmer) {
    G.Datenbankpfad = pfad;
    G.Datenbankpasswort = QString::fromLatin1(bench::Benchpasswort);
    G.Tagesdatum = QStringLiteral("26.12.2026");
    G.Benutzername = QStringLiteral("BENCH");
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Einrichtungsnamen[0][1] = QStringLiteral("Volkshochschule Musterstadt");
    G.Einrichtungsnamen[0][2].clear();
    Listenwahl w;
    w.art = Listenart::Teilnehmer;
    w.sortierung1 = 1;
    abfrage = Listen_SQL_bilden(w);
  }
};

Bestand& bestand() {
  static Bestand b;
  return b;
}

// ---- the bare side ----

// One participant as the list shows it.
struct Person {
  int64_t id = 0;
  QString name, vorname, anrede, strasse, plz, ort, geburtsdatum, telefon, telefon_gesch, email;
  bool vorname_null = false, intern = false;
};

// The list's query, cut to its first rows.
QString mit_grenze(QString sql, int64_t hoechstens) {
  sql = sql.trimmed();
  if (sql.endsWith(u';')) sql.chop(1);
  return sql + QStringLiteral(" limit %1;").arg(hoechstens);
}

// The list's rows (at most `hoechstens`, 0 all) read on the bare engine, the statement finished.
std::vector<Person> Personen_lesen(bench::Rohverbindung& roh, int64_t hoechstens = 0) {
  const Bestand& b = bestand();
  const QString sql = hoechstens > 0 ? mit_grenze(b.abfrage.sql, hoechstens) : b.abfrage.sql;
  sqlite3_stmt* st = roh.vorbereiten(sql.toUtf8().constData());
  if (!b.abfrage.werte.empty()) throw std::runtime_error("the list's query binds values");
  std::vector<int> spalte(12, -1);
  const char* const felder[] = {
      "tln_id",  "tln_name",         "tln_vorname",       "tln_anrede",  "tln_strasse",       "tln_plz",
      "tln_ort", "tln_geburtsdatum", "tln_intern_extern", "tln_telefon", "tln_telefon_gesch", "tln_email"};
  for (int i = 0; i < sqlite3_column_count(st); ++i)
    for (int f = 0; f < 12; ++f)
      if (qstricmp(sqlite3_column_name(st, i), felder[f]) == 0) spalte[size_t(f)] = i;
  std::vector<Person> personen;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Person p;
    const auto t = [&](int f) { return bench::Rohtext(st, spalte[size_t(f)]); };
    p.id = sqlite3_column_int64(st, spalte[0]);
    p.name = t(1);
    p.vorname = t(2);
    p.vorname_null = sqlite3_column_type(st, spalte[2]) == SQLITE_NULL;
    p.anrede = t(3);
    p.strasse = t(4);
    p.plz = t(5);
    p.ort = t(6);
    p.geburtsdatum = t(7);
    p.intern = sqlite3_column_int64(st, spalte[8]) != 0;
    p.telefon = t(9);
    p.telefon_gesch = t(10);
    p.email = t(11);
    personen.push_back(std::move(p));
  }
  sqlite3_finalize(st);
  return personen;
}

QString Herkunft(bool intern) {
  return intern ? QStringLiteral("interner Teilnehmner") : QStringLiteral("externer Teilnehmer");
}

// The four columns of three lines of one participant.
std::array<std::array<QString, 3>, 4> Zellen(const Person& p, int nummer) {
  return {{{QString::number(nummer), QString::number(p.id),
            p.vorname_null ? p.name : p.name + QStringLiteral(", ") + p.vorname},
           {p.strasse, p.plz, p.ort},
           {p.geburtsdatum, Herkunft(p.intern), QString()},
           {p.telefon, p.telefon_gesch, p.email}}};
}

struct Spalten {
  int x[4];
  int breite[4];
  int ausrichtung[4];
};
const char* const Titel[4][3] = {{"lfd Nr", "ID", "Name"},
                                 {"Strasse", "Postleitzahl", "Ort"},
                                 {"Geburtsdatum", "extern / intern", ""},
                                 {"Telefon (priv.)", "Telefon (gesch.)", "Email"}};

// The printed list, on as many pages as the sheet takes.
template <class Seiten> void Roh_zeichnen(Seiten& d, const std::vector<Person>& personen) {
  bench::Blatt& b = d.b;
  const int R = d.R, H = d.H, L = 10;
  const Spalten s{{L + 1, L + 80, L + 160, R - 1},
                  {78, 78, R - 1 - L - 160 - 50, 0},
                  {Textausrichtung::Links, Textausrichtung::Links, Textausrichtung::Links, Textausrichtung::Rechts}};
  const int lh = int(std::nearbyint(b.zeilenhoehe(9)));
  int seite = 0, y = 0;
  const auto koepfe = [&] {
    y = d.kopf(L, 0, ++seite, QStringLiteral("Liste aller Teilnehmer"));
    b.fuellen(L, y, R - L, 13, QColor(255, 255, 160));
    y += 1;
    for (int c = 0; c < 4; ++c)
      for (int z = 0; z < 3; ++z)
        b.text(QString::fromUtf8(Titel[c][z]), s.x[c], y + 4 * z, 9, Textstil::Fett, s.ausrichtung[c], s.breite[c]);
    y += 14;
  };
  koepfe();
  int nummer = 0;
  for (const Person& p : personen) {
    if (y + 3 * lh + 2 > H - 4) {
      if (!d.neue_seite()) return;
      koepfe();
    }
    const auto zellen = Zellen(p, ++nummer);
    for (int c = 0; c < 4; ++c)
      for (int z = 0; z < 3; ++z)
        b.text(zellen[size_t(c)][size_t(z)], s.x[c], y + z * lh, 9, Textstil::Normal, s.ausrichtung[c], s.breite[c]);
    y += 3 * lh + 1;
    b.linie(L, y, R, y, d.stift);
    y += 1;
  }
  d.beenden();
}

void Roh_drucken(const std::vector<Person>& personen, const QString& pdf) {
  bench::Druckblatt d(pdf);
  Roh_zeichnen(d, personen);
}

constexpr int Vorschauseiten = Anzeige_Seitenplaetze;

// The preview's pages: the printed ones, drawn onto plain pictures.
std::vector<std::unique_ptr<bench::Druckbild>> Roh_vorschau(const std::vector<Person>& personen) {
  bench::Bildblatt d(Vorschauseiten);
  Roh_zeichnen(d, personen);
  return std::move(d.seiten);
}

// Rows on a printed page: below the heads down to the foot rule.
int Zeilen_je_Druckseite() {
  bench::Bildblatt d(1);
  const int bedarf = 3 * int(std::nearbyint(d.b.zeilenhoehe(9))) + 2;
  d.beenden();
  int n = 0;
  for (int y = 41; y + bedarf <= d.H - 4; y += bedarf) ++n;
  return n;
}

// The preview's pages stored now (1..90).
int Vorschauseiten_gespeichert() {
  int n = 0;
  while (n < Vorschauseiten && Vorschauseite(n + 1)) ++n;
  return n;
}

// The export file: title, the captions of four lines per column, one line per person.
void Roh_exportieren(const std::vector<Person>& personen, const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("export file");
  const auto zeile = [&](const QStringList& felder) {
    QByteArray z = zuAnsi(felder.join(u'\t'));
    z.append("\r\n", 2);
    f.write(z);
  };
  zeile({QStringLiteral("Titel"), QStringLiteral("Liste aller Teilnehmer")});
  zeile({QStringLiteral("lfd Nr"), QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Vorname"),
         QStringLiteral("Strasse"), QStringLiteral("Postleitzahl"), QStringLiteral("Ort"), QStringLiteral("Anrede"),
         QStringLiteral("Geburtsdatum"), QStringLiteral("extern / intern"), QString(), QString(),
         QStringLiteral("Telefon (priv.)"), QStringLiteral("Telefon (gesch.)"), QStringLiteral("Email"), QString()});
  int nummer = 0;
  for (const Person& p : personen)
    zeile({QString::number(++nummer), QString::number(p.id), p.name, p.vorname, p.strasse, p.plz, p.ort, p.anrede,
           p.geburtsdatum, Herkunft(p.intern), QString(), QString(), p.telefon, p.telefon_gesch, p.email, QString()});
  f.close();
}

bench::Rohverbindung& roh() {
  static bench::Rohverbindung r(bestand().pfad, QString::fromLatin1(bench::Benchpasswort));
  return r;
}

// ---- the measured side and its baseline ----

// Every participant is in the file (more than 50 bytes each) or on the pages (fewer
// than 100 a page); the preview keeps all its pages.
void Datei_nachweisen(benchmark::State& state, const QString& pfad) {
  bench::Nachweis_Datei(state, pfad, int64_t{Teilnehmer} * 50);
}
void Seiten_nachweisen(benchmark::State& state, const QString& pdf) {
  bench::Nachweis_Anzahl(state, bench::Pdf_seiten(pdf), Teilnehmer / 100, "Seiten im PDF");
}
void Vorschau_nachweisen(benchmark::State& state) {
  bench::Nachweis_Anzahl(state, int64_t(state.counters["Seiten"]), Vorschauseiten, "Vorschauseiten");
}

void Rahmen_Export(benchmark::State& state) {
  const QString pfad = bestand().dir.filePath(QStringLiteral("Teilnehmer.dat"));
  QFile::remove(pfad);
  for (auto _ : state)
    if (Liste_Teilnehmer(Ziel_Export, bestand().abfrage, pfad) != Listenergebnis::Ausgegeben)
      state.SkipWithError("the list failed");
  Datei_nachweisen(state, pfad);
}

void Roh_Export(benchmark::State& state) {
  const QString pfad = bestand().dir.filePath(QStringLiteral("roh.dat"));
  QFile::remove(pfad);
  for (auto _ : state) Roh_exportieren(Personen_lesen(roh()), pfad);
  Datei_nachweisen(state, pfad);
}

void Rahmen_PDF(benchmark::State& state) {
  test::Anwendung();
  const QString pdf = bestand().dir.filePath(QStringLiteral("Teilnehmer.pdf"));
  QFile::remove(pdf);
  Druck_in_PDF_umleiten(pdf);
  for (auto _ : state) {
    if (Liste_Teilnehmer(Ziel_Drucker, bestand().abfrage, {}) != Listenergebnis::Ausgegeben)
      state.SkipWithError("the list failed");
    state.counters["Seiten"] = G.Seitenzaehler;
  }
  Druck_in_PDF_umleiten({});
  Seiten_nachweisen(state, pdf);
}

void Roh_PDF(benchmark::State& state) {
  test::Anwendung();
  const QString pdf = bestand().dir.filePath(QStringLiteral("roh.pdf"));
  QFile::remove(pdf);
  for (auto _ : state) Roh_drucken(Personen_lesen(roh()), pdf);
  Seiten_nachweisen(state, pdf);
}

// As the preview window's starter runs it: the printout recorded, its printer the PDF
// printer (so that its geometry is the bare side's).
void Rahmen_Vorschau(benchmark::State& state) {
  test::Anwendung();
  const QString pdf = bestand().dir.filePath(QStringLiteral("nie.pdf"));
  Druck_in_PDF_umleiten(pdf);
  for (auto _ : state) {
    {
      Vorschauaufnahme aufnahme;
      if (Liste_Teilnehmer(Ziel_Drucker, bestand().abfrage, {}) != Listenergebnis::Ausgegeben)
        state.SkipWithError("the list failed");
    }
    state.counters["Seiten"] = Vorschauseiten_gespeichert();
    state.PauseTiming();
    Vorschauseiten_freigeben();
    state.ResumeTiming();
  }
  Druck_in_PDF_umleiten({});
  Vorschau_nachweisen(state);
  bench::Nachweis(state, !QFile::exists(pdf), "Vorschau hat gedruckt");
}

// The rows of 90 printed pages, read and drawn.
void Roh_Vorschau(benchmark::State& state) {
  test::Anwendung();
  const int64_t zeilen = int64_t(Zeilen_je_Druckseite()) * Vorschauseiten;
  for (auto _ : state) {
    auto seiten = Roh_vorschau(Personen_lesen(roh(), zeilen));
    state.counters["Seiten"] = double(seiten.size());
    state.PauseTiming();
    seiten.clear();
    state.ResumeTiming();
  }
  Vorschau_nachweisen(state);
}

// ---- both sides give the same list ----

void Gleichheit(benchmark::State& state) {
  test::Anwendung();
  QString fehler;
  {
    const QString a = bestand().dir.filePath(QStringLiteral("gleich-rahmen.dat")),
                  b = bestand().dir.filePath(QStringLiteral("gleich-roh.dat"));
    Liste_Teilnehmer(Ziel_Export, bestand().abfrage, a);
    Roh_exportieren(Personen_lesen(roh()), b);
    QFile fa(a), fb(b);
    fa.open(QIODevice::ReadOnly);
    fb.open(QIODevice::ReadOnly);
    if (fa.readAll() != fb.readAll()) fehler += QStringLiteral("export files differ; ");
  }
  {
    // A short list is enough to compare the pages.
    const std::vector<Person> personen = Personen_lesen(roh(), 300);
    Listenabfrage kurz = bestand().abfrage;
    kurz.sql = mit_grenze(kurz.sql, 300);
    const QString a = bestand().dir.filePath(QStringLiteral("gleich-rahmen.pdf")),
                  b = bestand().dir.filePath(QStringLiteral("gleich-roh.pdf"));
    Druck_in_PDF_umleiten(a);
    Liste_Teilnehmer(Ziel_Drucker, kurz, {});
    Druck_in_PDF_umleiten({});
    Roh_drucken(personen, b);
    if (bench::Pdf_seiten(a) != bench::Pdf_seiten(b) || bench::Pdf_text(a) != bench::Pdf_text(b))
      fehler += QStringLiteral("printed pages differ; ");
  }
  {
    Druck_in_PDF_umleiten(bestand().dir.filePath(QStringLiteral("nie.pdf")));
    {
      Vorschauaufnahme aufnahme;
      Liste_Teilnehmer(Ziel_Drucker, bestand().abfrage, {});
    }
    Druck_in_PDF_umleiten({});
    const auto seiten = Roh_vorschau(Personen_lesen(roh(), int64_t(Zeilen_je_Druckseite()) * Vorschauseiten));
    const int gespeichert = Vorschauseiten_gespeichert();
    if (gespeichert != Vorschauseiten || gespeichert != int(seiten.size()))
      fehler += QStringLiteral("preview page counts differ; ");
    std::vector<Gespeicherte_Seite> rahmen, roh_seiten;
    for (int s : {1, 2, gespeichert})
      if (s <= gespeichert && s <= int(seiten.size())) {
        rahmen.push_back(*Vorschauseite(s));
        roh_seiten.push_back(bench::Als_Seite(*seiten[size_t(s - 1)]));
      }
    const QString a = bestand().dir.filePath(QStringLiteral("gleich-vorschau-rahmen.pdf")),
                  b = bestand().dir.filePath(QStringLiteral("gleich-vorschau-roh.pdf"));
    bench::Seiten_in_pdf(rahmen, a);
    bench::Seiten_in_pdf(roh_seiten, b);
    if (rahmen.size() != 3 || bench::Pdf_text(a) != bench::Pdf_text(b) || !bench::Pdf_text(a).contains(u"Seite 90"))
      fehler += QStringLiteral("preview pages differ; ");
    Vorschauseiten_freigeben();
  }
  for (auto _ : state) benchmark::DoNotOptimize(fehler);
  if (!fehler.isEmpty()) state.SkipWithError(fehler.toStdString().c_str());
}

} // namespace

BENCHMARK(Gleichheit)->Iterations(1);
BENCHMARK(Rahmen_Vorschau)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Vorschau)->Unit(benchmark::kMillisecond);
BENCHMARK(Rahmen_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Roh_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Rahmen_PDF)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Roh_PDF)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  test::Anwendung();
  // The preview's note that it keeps only its first pages is answered at once.
  Meldungsantworter_setzen([](const QString&, int, const QString&) { return int{AntwortOK}; });
  bestand();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
