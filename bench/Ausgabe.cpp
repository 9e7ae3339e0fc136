// The report engine on a long list: to PDF, to the preview (the printout recorded, as the
// preview windows run it) and to an export file, each against the same pages (head,
// title, caption band, rows, foot) drawn by hand with a plain QPainter onto a PDF writer
// or onto pictures at the printer's geometry, or the same file written by hand; checked
// to be the same. The engine paginates itself; time should grow linearly with the rows.
// Besides: the preview with and without the page-head logo, and cutting a long remark to
// a column's width.
#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "shell/Symbole.h"

#include "bench/Blatt.h"
#include "bench/Nachweis.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace velkaro;

namespace {

QTemporaryDir& Ordner() {
  static QTemporaryDir d;
  return d;
}

void Zustand() {
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Benutzername = QStringLiteral("BENCH");
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Einrichtungsnamen[0][1] = QStringLiteral("Volkshochschule Musterstadt");
  G.Einrichtungsnamen[0][2] = QStringLiteral("Fachbereich Sprachen");
}

// A list of n rows fills at least n / 100 pages (the sample list holds fewer per page).
int Mindestseiten(const benchmark::State& state) { return std::max(1, int(state.range(0)) / 100); }
void Seiten_nachweisen(benchmark::State& state, const QString& pdf) {
  bench::Nachweis_Anzahl(state, bench::Pdf_seiten(pdf), Mindestseiten(state), "Seiten im PDF");
}

void Liste_PDF(benchmark::State& state) {
  const QString pdf = Ordner().filePath(QStringLiteral("engine.pdf"));
  QFile::remove(pdf);
  Druck_in_PDF_umleiten(pdf);
  for (auto _ : state) {
    G.Seitenzaehler = 0;
    test::Musterliste liste;
    if (!liste.ausgeben(Ziel_Drucker, int(state.range(0)))) state.SkipWithError("Druck fehlgeschlagen");
  }
  state.counters["Seiten"] = G.Seitenzaehler;
  Druck_in_PDF_umleiten({});
  Seiten_nachweisen(state, pdf);
  state.SetComplexityN(state.range(0));
}

// The sample list's columns: x and width limit on the printer and in the preview.
struct Spalten {
  int x[4], breite[4], ausrichtung[4];
};
QString Betrag(int i) { return Betrag_formatieren(QStringLiteral("%1.5").arg(i * 10), 2); }

// The same pages drawn by hand onto plain pages: page head, title, caption band, one line
// per record, the foot; up to the pages the sheet takes.
template <class Seiten> void Direkt_zeichnen(Seiten& d, int zeilen) {
  bench::Blatt& b = d.b;
  const int L = 16, R = d.R, H = d.H;
  const Spalten s{{L + 1, L + 20, L + 90, R - 2}, {0, 0, 40, 0}, {0, 0, 0, 1}};
  const char* const titel[] = {"Nr", "Name", "Ort", "Honorar"};
  int seite = 0, y = 0;
  const auto koepfe = [&] {
    y = d.kopf(L, 2, ++seite, QStringLiteral("Liste aller Dozenten"));
    b.fuellen(L, y, R - L, 5, QColor(255, 255, 160));
    y += 1;
    for (int c = 0; c < 4; ++c) b.text(QString::fromUtf8(titel[c]), s.x[c], y, 9, 1, s.ausrichtung[c], s.breite[c]);
    y += 6;
  };
  koepfe();
  for (int i = 1; i <= zeilen; ++i) {
    if (y + test::Musterliste::Platzbedarf > H - 4) {
      if (!d.neue_seite()) return;
      koepfe();
    }
    const QString t[] = {QString::number(i), test::Musterliste::Name(i), QStringLiteral("Köln-Mülheim an der Straße"),
                         Betrag(i)};
    for (int c = 0; c < 4; ++c) b.text(t[c], s.x[c], y, 9, 0, s.ausrichtung[c], s.breite[c]);
    y += test::Musterliste::Zeilenhoehe;
  }
  d.beenden();
}

// Onto a plain PDF writer.
void Direkt_drucken(int zeilen, const QString& pdf) {
  bench::Druckblatt d(pdf);
  Direkt_zeichnen(d, zeilen);
}

void Liste_PDF_direkt(benchmark::State& state) {
  const QString pdf = Ordner().filePath(QStringLiteral("direkt.pdf"));
  QFile::remove(pdf);
  for (auto _ : state) Direkt_drucken(int(state.range(0)), pdf);
  Seiten_nachweisen(state, pdf);
  state.SetComplexityN(state.range(0));
}

// The preview's pages stored now (1..90).
int Vorschauseiten_gespeichert() {
  int n = 0;
  while (n < Anzeige_Seitenplaetze && Vorschauseite(n + 1)) ++n;
  return n;
}

// The printout recorded for the preview window (its printer the PDF printer, so that its
// geometry is the bare side's); with the logo in every page head (argument 1) or without
// (0). 500 rows fill 18 pages, 2,000 rows 72; 5,000 rows pass the 90-page limit.
void Liste_Vorschau(benchmark::State& state) {
  const QImage logo = Programmlogo().toImage();
  Logo_setzen(state.range(1) ? logo : QImage());
  Druck_in_PDF_umleiten(Ordner().filePath(QStringLiteral("nie.pdf")));
  for (auto _ : state) {
    Vorschauaufnahme aufnahme;
    test::Musterliste liste;
    liste.ausgeben(Ziel_Drucker, int(state.range(0)));
  }
  state.counters["Seiten"] = Vorschauseiten_gespeichert();
  bench::Nachweis_Anzahl(state, Vorschauseiten_gespeichert(), std::min(Mindestseiten(state), Anzeige_Seitenplaetze),
                         "Vorschauseiten");
  bench::Nachweis(state, !QFile::exists(Ordner().filePath(QStringLiteral("nie.pdf"))), "Vorschau hat gedruckt");
  Vorschauseiten_freigeben();
  Druck_in_PDF_umleiten({});
  Logo_setzen(QImage());
}

// The same pages drawn by hand onto plain pictures at the printer's geometry, up to the
// 90 pages the preview keeps, without logo.
std::vector<std::unique_ptr<bench::Druckbild>> Direkt_vorschau(int zeilen) {
  bench::Bildblatt d(Anzeige_Seitenplaetze);
  Direkt_zeichnen(d, zeilen);
  return std::move(d.seiten);
}

void Liste_Vorschau_direkt(benchmark::State& state) {
  size_t seiten = 0;
  for (auto _ : state) benchmark::DoNotOptimize(seiten = Direkt_vorschau(int(state.range(0))).size());
  state.counters["Seiten"] = double(seiten);
  bench::Nachweis_Anzahl(state, int64_t(seiten), std::min(Mindestseiten(state), Anzeige_Seitenplaetze),
                         "Vorschauseiten");
}

// A remark of 255 characters cut to a 40 mm column of the printed (or recorded) page.
QString Bemerkung() {
  QString t;
  while (t.size() < 255) t += QStringLiteral("Teilnahme nur mit Vorkenntnissen, bitte Lehrbuch mitbringen. ");
  return t.left(255);
}

// Placed on a page recorded for the preview: cut to 40 mm (argument 40), or whole (0: one
// measurement).
void Bemerkung_anzeigen(benchmark::State& state) {
  const QString t = Bemerkung();
  Druck_in_PDF_umleiten(Ordner().filePath(QStringLiteral("nie.pdf")));
  {
    Vorschauaufnahme aufnahme;
    Drucker_einrichten(Querformat);
    for (auto _ : state) Text_drucken(t, 20, 40, 7, 0, 0, 0, int(state.range(0)));
    bench::Nachweis(state, Vorschau_zeichnet(), "keine Vorschauseite");
    Druck_beenden();
  }
  Vorschauseiten_freigeben();
  Druck_in_PDF_umleiten({});
}

// The cut alone, and the cut as it was found before: one character off at a time, the
// rest measured again each time.
void Bemerkung_kuerzen(benchmark::State& state) {
  const QString t = Bemerkung();
  QString k;
  for (auto _ : state) benchmark::DoNotOptimize(k = Text_gekuerzt(Ziel_Drucker, t, 7, 0, 40));
  bench::Nachweis(state, !k.isEmpty() && k.size() < t.size(), "nicht gekürzt");
}

void Bemerkung_zeichenweise_kuerzen(benchmark::State& state) {
  const QString t = Bemerkung();
  QString gekuerzt;
  for (auto _ : state) {
    QString k = t;
    while (!k.isEmpty() && Textbreite(Ziel_Drucker, k, 7, 0) > 40) k.chop(1);
    benchmark::DoNotOptimize(k);
    gekuerzt = k;
  }
  bench::Nachweis(state, !gekuerzt.isEmpty() && gekuerzt.size() < t.size(), "nicht gekürzt");
}

// One measurement of the whole text in the same font.
void Bemerkung_einmal_messen(benchmark::State& state) {
  const QString t = Bemerkung();
  const bench::Druckbild geraet;
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(7);
  const QFontMetricsF fm(f, &geraet);
  qreal breite = 0;
  for (auto _ : state) benchmark::DoNotOptimize(breite = fm.horizontalAdvance(t));
  bench::Nachweis(state, breite > 0, "nicht gemessen");
}

// Every row is in the file: its number, name and place take more than 30 bytes.
void Export_nachweisen(benchmark::State& state, const QString& pfad) {
  bench::Nachweis_Datei(state, pfad, state.range(0) * 30);
}

void Liste_Export(benchmark::State& state) {
  const QString pfad = Ordner().filePath(QStringLiteral("engine.dat"));
  QFile::remove(pfad);
  for (auto _ : state) {
    Exportdatei datei;
    if (!datei.oeffnen(pfad)) state.SkipWithError("Datei");
    test::Musterliste liste;
    if (!liste.ausgeben(Ziel_Export, int(state.range(0)), &datei)) state.SkipWithError("Export");
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(pfad).size());
  Export_nachweisen(state, pfad);
  state.SetComplexityN(state.range(0));
}

// The same bytes, built and written by hand.
void Direkt_exportieren(int zeilen, const QString& pfad) {
  QFile f(pfad);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write("Titel\tListe aller Dozenten\r\nNr\tName\tOrt\tHonorar\r\n");
  for (int i = 1; i <= zeilen; ++i) {
    const QString zeile = QString::number(i) + u'\t' + test::Musterliste::Name(i) +
                          QStringLiteral("\tKöln-Mülheim an der Straße\t") + Betrag(i) + QStringLiteral("\r\n");
    f.write(zuAnsi(zeile));
  }
  f.close();
}

void Liste_Export_direkt(benchmark::State& state) {
  const QString pfad = Ordner().filePath(QStringLiteral("direkt.dat"));
  QFile::remove(pfad);
  for (auto _ : state) Direkt_exportieren(int(state.range(0)), pfad);
  state.SetBytesProcessed(state.iterations() * QFileInfo(pfad).size());
  Export_nachweisen(state, pfad);
  state.SetComplexityN(state.range(0));
}

// The hand-made pages, preview pages and file are the engine's.
void Gleichheit(benchmark::State& state) {
  QString fehler;
  const QString a = Ordner().filePath(QStringLiteral("gleich-engine.pdf")),
                b = Ordner().filePath(QStringLiteral("gleich-direkt.pdf"));
  Druck_in_PDF_umleiten(a);
  G.Seitenzaehler = 0;
  test::Musterliste().ausgeben(Ziel_Drucker, 300);
  Druck_in_PDF_umleiten({});
  Direkt_drucken(300, b);
  if (bench::Pdf_seiten(a) != bench::Pdf_seiten(b) || bench::Pdf_text(a) != bench::Pdf_text(b))
    fehler += QStringLiteral("printed pages differ; ");
  {
    Druck_in_PDF_umleiten(a);
    { // Past the page limit: 90 pages.
      Vorschauaufnahme aufnahme;
      test::Musterliste().ausgeben(Ziel_Drucker, 5000);
    }
    Druck_in_PDF_umleiten({});
    const auto seiten = Direkt_vorschau(5000);
    if (Vorschauseiten_gespeichert() != Anzeige_Seitenplaetze || int(seiten.size()) != Anzeige_Seitenplaetze)
      fehler += QStringLiteral("preview page counts differ; ");
    std::vector<Gespeicherte_Seite> engine, direkt;
    for (int s : {1, 2, Anzeige_Seitenplaetze})
      if (s <= Vorschauseiten_gespeichert() && s <= int(seiten.size())) {
        engine.push_back(*Vorschauseite(s));
        direkt.push_back(bench::Als_Seite(*seiten[size_t(s - 1)]));
      }
    const QString va = Ordner().filePath(QStringLiteral("gleich-vorschau-engine.pdf")),
                  vb = Ordner().filePath(QStringLiteral("gleich-vorschau-direkt.pdf"));
    bench::Seiten_in_pdf(engine, va);
    bench::Seiten_in_pdf(direkt, vb);
    if (engine.size() != 3 || bench::Pdf_text(va) != bench::Pdf_text(vb) || !bench::Pdf_text(va).contains(u"Seite 90"))
      fehler += QStringLiteral("preview pages differ; ");
    Vorschauseiten_freigeben();
  }
  {
    const QString e = Ordner().filePath(QStringLiteral("gleich-engine.dat")),
                  h = Ordner().filePath(QStringLiteral("gleich-direkt.dat"));
    Exportdatei datei;
    datei.oeffnen(e);
    test::Musterliste().ausgeben(Ziel_Export, 300, &datei);
    Direkt_exportieren(300, h);
    QFile fe(e), fh(h);
    fe.open(QIODevice::ReadOnly);
    fh.open(QIODevice::ReadOnly);
    if (fe.readAll() != fh.readAll()) fehler += QStringLiteral("export files differ; ");
  }
  for (auto _ : state) benchmark::DoNotOptimize(fehler);
  if (!fehler.isEmpty()) state.SkipWithError(fehler.toStdString().c_str());
}

} // namespace

BENCHMARK(Gleichheit)->Iterations(1);
BENCHMARK(Liste_PDF)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_PDF_direkt)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_Vorschau)->Args({500, 0})->Args({500, 1})->Args({2000, 0})->Args({2000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(Liste_Vorschau_direkt)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Bemerkung_anzeigen)->Arg(40)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bemerkung_kuerzen)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bemerkung_zeichenweise_kuerzen)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bemerkung_einmal_messen)->Unit(benchmark::kMicrosecond);
BENCHMARK(Liste_Export)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_Export_direkt)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  test::Anwendung();
  Zustand();
  // The preview's page-limit message is answered, not shown.
  Meldungsantworter_setzen([](const QString&, int, const QString&) { return int(AntwortOK); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Druck_in_PDF_umleiten({});
  return 0;
}
