// The report engine on a long list: to PDF, to the preview and to an export file, each
// against writing the same content without the engine. The engine paginates itself; time
// should grow linearly with the rows. Besides: the preview with and without the page-head
// logo, and cutting a long remark to a column's width.
#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "shell/Symbole.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

void Liste_PDF(benchmark::State& state) {
  const QString pdf = Ordner().filePath(QStringLiteral("engine.pdf"));
  Druck_in_PDF_umleiten(pdf);
  for (auto _ : state) {
    G.Seitenzaehler = 0;
    test::Musterliste liste;
    if (!liste.ausgeben(Ziel_Drucker, int(state.range(0)))) state.SkipWithError("Druck fehlgeschlagen");
  }
  state.counters["Seiten"] = G.Seitenzaehler;
  state.SetComplexityN(state.range(0));
}

// The same texts at the same places, drawn straight onto a PDF writer.
void Liste_PDF_direkt(benchmark::State& state) {
  const QString pdf = Ordner().filePath(QStringLiteral("direkt.pdf"));
  for (auto _ : state) {
    QPdfWriter w(pdf);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Landscape);
    QPainter p(&w);
    const double mm = 1200 / 25.4;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    p.setFont(f);
    const QFontMetricsF fm(f, &w);
    double y = 35;
    for (int i = 1; i <= state.range(0); ++i) {
      if (y + 12 > 184) {
        w.newPage();
        y = 35;
      }
      const QString betrag = Betrag_formatieren(QStringLiteral("%1.5").arg(i * 10), 2);
      p.drawText(QPointF(17 * mm, y * mm + fm.ascent()), QString::number(i));
      p.drawText(QPointF(36 * mm, y * mm + fm.ascent()), test::Musterliste::Name(i));
      p.drawText(QPointF(106 * mm, y * mm + fm.ascent()), QStringLiteral("Köln-Mülheim an der Straße"));
      p.drawText(QPointF(276 * mm - fm.horizontalAdvance(betrag), y * mm + fm.ascent()), betrag);
      y += 5;
    }
  }
  state.SetComplexityN(state.range(0));
}

// The preview of the sample list; with the logo in every page head (argument 1) or
// without (0). 500 rows fill 28 pages, 2,000 rows pass the 90-page limit.
void Liste_Vorschau(benchmark::State& state) {
  const QImage logo = Programmlogo().toImage();
  Logo_setzen(state.range(1) ? logo : QImage());
  for (auto _ : state) {
    Vorschauseiten_freigeben();
    G.Seitenzaehler = 0;
    test::Musterliste liste;
    liste.ausgeben(Ziel_Anzeige, int(state.range(0)));
  }
  state.counters["Seiten"] = std::min(G.Seitenzaehler, Anzeige_Seitenplaetze);
  Vorschauseiten_freigeben();
  Logo_setzen(QImage());
}

// The same preview pages drawn straight onto recorded pictures: band, rules and the
// texts of every row, without logo, up to the 90 pages the preview keeps.
void Liste_Vorschau_direkt(benchmark::State& state) {
  const double mm = 56.7 / 15;
  for (auto _ : state) {
    std::vector<std::unique_ptr<QPicture>> seiten;
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(7 * mm * 25.4 / 72);
    std::unique_ptr<QPicture> bild;
    QPainter p;
    const QFontMetricsF* fm = nullptr;
    std::optional<QFontMetricsF> metrik;
    double y = 145;
    for (int i = 1; i <= state.range(0); ++i) {
      if (y + 12 > 145) {
        if (bild) {
          p.end();
          seiten.push_back(std::move(bild));
          if (seiten.size() == 90) break; // as many pages as the preview keeps
        }
        bild = std::make_unique<QPicture>();
        p.begin(bild.get());
        p.setFont(f);
        metrik.emplace(f, bild.get());
        fm = &*metrik;
        p.fillRect(QRectF(20 * mm, 22 * mm, 177 * mm, 6 * mm), QColor(240, 240, 240));
        p.drawLine(QPointF(20 * mm, 141 * mm), QPointF(217 * mm, 141 * mm));
        y = 48;
      }
      const QString betrag = Betrag_formatieren(QStringLiteral("%1.5").arg(i * 10), 2);
      if (i % 2) p.fillRect(QRectF(20 * mm, y * mm, 197 * mm, 3 * mm), QColor(230, 230, 230));
      p.drawText(QPointF(21 * mm, y * mm + fm->ascent()), QString::number(i));
      p.drawText(QPointF(40 * mm, y * mm + fm->ascent()), test::Musterliste::Name(i));
      p.drawText(QPointF(110 * mm, y * mm + fm->ascent()), QStringLiteral("Köln-Mülheim an der Straße"));
      p.drawText(QPointF(215 * mm - fm->horizontalAdvance(betrag), y * mm + fm->ascent()), betrag);
      y += 5;
    }
    if (p.isActive()) p.end();
    benchmark::DoNotOptimize(seiten.data());
  }
}

// A remark of 255 characters cut to a 40 mm column of the preview.
QString Bemerkung() {
  QString t;
  while (t.size() < 255) t += QStringLiteral("Teilnahme nur mit Vorkenntnissen, bitte Lehrbuch mitbringen. ");
  return t.left(255);
}

// Placed on the preview: cut to 40 mm (argument 40), or whole (0: one measurement).
void Bemerkung_anzeigen(benchmark::State& state) {
  const QString t = Bemerkung();
  G.Seitenzaehler = 0;
  Vorschauseiten_freigeben();
  for (auto _ : state) Text_anzeigen(t, 20, 40, 7, 0, 0, 0, int(state.range(0)));
  Vorschauseiten_freigeben();
}

// The cut alone, and the cut as it was found before: one character off at a time, the
// rest measured again each time.
void Bemerkung_kuerzen(benchmark::State& state) {
  const QString t = Bemerkung();
  for (auto _ : state) benchmark::DoNotOptimize(Text_gekuerzt(Ziel_Anzeige, t, 7, 0, 40));
}

void Bemerkung_zeichenweise_kuerzen(benchmark::State& state) {
  const QString t = Bemerkung();
  for (auto _ : state) {
    QString k = t;
    while (!k.isEmpty() && Textbreite(Ziel_Anzeige, k, 7, 0) > 40) k.chop(1);
    benchmark::DoNotOptimize(k);
  }
}

// One measurement of the whole text in the same font.
void Bemerkung_einmal_messen(benchmark::State& state) {
  const QString t = Bemerkung();
  QPicture geraet;
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(7 * (56.7 / 15) * 25.4 / geraet.logicalDpiY());
  const QFontMetricsF fm(f, &geraet);
  for (auto _ : state) benchmark::DoNotOptimize(fm.horizontalAdvance(t));
}

void Liste_Export(benchmark::State& state) {
  const QString pfad = Ordner().filePath(QStringLiteral("engine.dat"));
  for (auto _ : state) {
    Exportdatei datei;
    if (!datei.oeffnen(pfad)) state.SkipWithError("Datei");
    test::Musterliste liste;
    if (!liste.ausgeben(Ziel_Export, int(state.range(0)), &datei)) state.SkipWithError("Export");
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(pfad).size());
  state.SetComplexityN(state.range(0));
}

// The same bytes, built and written by hand.
void Liste_Export_direkt(benchmark::State& state) {
  const QString pfad = Ordner().filePath(QStringLiteral("direkt.dat"));
  for (auto _ : state) {
    QFile f(pfad);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("Titel\tListe aller Dozenten\r\nNr\tName\tOrt\tHonorar\r\n");
    for (int i = 1; i <= state.range(0); ++i) {
      const QString zeile = QString::number(i) + u'\t' + test::Musterliste::Name(i) +
                            QStringLiteral("\tKöln-Mülheim an der Straße\t") +
                            Betrag_formatieren(QStringLiteral("%1.5").arg(i * 10), 2) + QStringLiteral("\r\n");
      f.write(zuAnsi(zeile));
    }
    f.close();
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(pfad).size());
  state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(Liste_PDF)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_PDF_direkt)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_Vorschau)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Liste_Vorschau_direkt)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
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
