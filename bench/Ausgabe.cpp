// The report engine on a long list: to PDF and to an export file, each against writing
// the same content without the engine. The engine paginates itself; time should grow
// linearly with the rows.
#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
BENCHMARK(Liste_Export)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Liste_Export_direkt)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  test::Anwendung();
  Zustand();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Druck_in_PDF_umleiten({});
  return 0;
}
