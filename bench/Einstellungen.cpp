// The settings reads of the start: the installation's facilities, the version-query
// switch and the facility's settings of the main window's activation, on files that
// already hold every key; against one bare read of each of the three files.
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "shell/Startlauf.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/Nachweis.h"

using namespace velkaro;

namespace {

// Sets up a small installation in a temporary folder: the three settings files and the global
// folder paths that lead to them. The folder goes when the object is destroyed, so the object must
// outlive the reads.
struct Installation {
  QTemporaryDir dir;
  QStringList dateien;
  Installation() {
    // The slash is added here because the paths below are joined by plain concatenation; without
    // it "profil/" would run into the temporary folder's name.
    G.Programmordner = dir.path() + u'/';
    G.Profilordner = G.Programmordner + QStringLiteral("profil/");
    G.Einrichtungsordner = G.Programmordner + QStringLiteral("E001/");
    QStringList installation{QStringLiteral("[Datenbank]"), QStringLiteral("Passwort=Bench-Passwort"),
                             QStringLiteral("[Einrichtungen]"), QStringLiteral("Anzahl=10")};
    // The upper bound must match the Anzahl=10 above. The number is padded to three digits in the
    // key but not in the value: i = 1 gives "E001_Zeile1=Einrichtung 1", i = 10 gives
    // "E010_Zeile1=Einrichtung 10".
    for (int i = 1; i <= 10; ++i)
      installation << QStringLiteral("E%1_Zeile1=Einrichtung %2").arg(i, 3, 10, QChar(u'0')).arg(i)
                   << QStringLiteral("E%1_Zeile2=Musterstadt").arg(i, 3, 10, QChar(u'0'));
    installation << QStringLiteral("[Internet]") << QStringLiteral("Versionsserver=") << QStringLiteral("[Mail]")
                 << QStringLiteral("SMTP_Server=smtp.example.org") << QStringLiteral("SMTP_Absender=kurse@example.org")
                 << QStringLiteral("[Bankdaten]") << QStringLiteral("Bankleitzahlendatei=");
    // The order counts: the writes below pick their file by its index in this list.
    dateien << G.Programmordner + QStringLiteral("Installation.ini") << G.Profilordner + QStringLiteral("Velkaro.ini")
            << G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
    // Both subfolders have to exist first, since writing a file does not create its folder.
    QDir().mkpath(G.Profilordner);
    QDir().mkpath(G.Einrichtungsordner);
    Ansi_Zeilen_schreiben(dateien[0], installation);
    Ansi_Zeilen_schreiben(dateien[1], {QStringLiteral("[Einstellungen]"), QStringLiteral("Internet_Versionsabfrage=1")});
    Ansi_Zeilen_schreiben(dateien[2],
                          {QStringLiteral("[PDF2Mail]"), QStringLiteral("Pause_mSek=0"),
                           QStringLiteral("[Einstellungen]"), QStringLiteral("Mehrfachsollstellung=0"),
                           QStringLiteral("[FTP_Export]"), QStringLiteral("FTP_Host="), QStringLiteral("FTP_User="),
                           QStringLiteral("FTP_Password="), QStringLiteral("Veroeffentlichung_ab_Vorgabe=01.01.2000"),
                           QStringLiteral("Veroeffentlichung_bis_Vorgabe=31.12.2099"), QStringLiteral("FTP_Port="),
                           QStringLiteral("[letzte_Einstellungen]"), QStringLiteral("SerienMail_Betreff=Ihr Kurs"),
                           QStringLiteral("SerienMail_Text=Guten Tag")});
  }
};

Installation& installation() {
  // Built on the first call and then shared, so the benchmarks read the same files and none of
  // them times the writing.
  static Installation i;
  return i;
}

// Load step and first activation, as far as they read settings.
void Startlesung(benchmark::State& state) {
  installation();
  // Start values that differ from those in the files (10 and 0), so the checks after the loop
  // cannot pass on untouched globals.
  G.Einrichtungsanzahl = 0;
  G.PDF_Pause_mSek = -1;
  for (auto _ : state) {
    Installation_lesen();
    Versionsabfrage_lesen();
    Einstellungen_lesen();
  }
  // The last facility is checked, which shows that the numbering was followed up to E010.
  bench::Nachweis(state, G.Einrichtungsanzahl == 10 && G.Einrichtungsnamen[10][1] == u"Einrichtung 10",
                  "Einrichtungen nicht gelesen");
  bench::Nachweis(state, G.PDF_Pause_mSek == 0, "Einstellungen nicht gelesen");
}
BENCHMARK(Startlesung);

// Every later activation of the main window.
void Aktivierung(benchmark::State& state) {
  installation();
  // Needed again here: an earlier Startlesung leaves 0 behind, and the check would then pass
  // without a read.
  G.PDF_Pause_mSek = -1;
  for (auto _ : state) Einstellungen_lesen();
  bench::Nachweis(state, G.PDF_Pause_mSek == 0, "Einstellungen nicht gelesen");
}
BENCHMARK(Aktivierung);

// The floor: each of the three files read once, without looking at the lines.
void Dateien_einmal_lesen(benchmark::State& state) {
  const Installation& i = installation();
  qsizetype zeilen = 0;
  for (auto _ : state) {
    // Counts one pass only; summed over the iterations, even a few lines would pass the bound
    // below.
    zeilen = 0;
    for (const QString& d : i.dateien) {
      // A file that yields nothing counts as zero lines and shows up in the check after the loop.
      const QStringList z = Ansi_Zeilen_lesen(d).value_or(QStringList());
      benchmark::DoNotOptimize(zeilen += z.size());
    }
  }
  // Written are 31, 2 and 14 lines, 47 together; without the first file only 16 remain, which
  // fails the bound.
  bench::Nachweis(state, zeilen > 20, "Dateien nicht gelesen");
}
BENCHMARK(Dateien_einmal_lesen);

} // namespace

BENCHMARK_MAIN();
