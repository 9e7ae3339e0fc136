// A workstation that holds locks through a lock set until the test lets it end (a
// line on standard input) or kills it. The user takes one lock outside the set too.
// Arguments: facility dir, program dir, user, user number, and "frei" (nothing else
// held) or "datei" (also holding the lock file's own lock, as in the middle of a
// rewrite). The workstation name comes from VELKARO_ARBEITSPLATZ.
#include "core/Codes.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Sperrensatz.h"
#include "core/Textdatei.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

using namespace velkaro;

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  G.Einrichtungsordner = QString::fromLocal8Bit(argv[1]);
  G.Programmordner = QString::fromLocal8Bit(argv[2]);
  G.Benutzername = QString::fromLocal8Bit(argv[3]);
  G.Benutzernummer = std::atoi(argv[4]);
  const bool datei = std::string(argv[5]) == "datei";
  G.Tagesdatum = QStringLiteral("26.12.2026");
  bool gemeldet = false;
  Meldungsantworter_setzen([&gemeldet](const QString& text, int, const QString&) {
    std::fprintf(stderr, "Meldung: %s\n", qPrintable(text));
    gemeldet = true;
    return static_cast<int>(AntwortNein);
  });
  try {
    bool ok = false;
    QString meldung;
    Sperre_setzen(G.Benutzername, G.Benutzernummer, 9, Bereich::Vorlagen, ok, meldung);
    if (!ok) return 3;
    Sperrensatz satz;
    if (!satz.nehmen(4, Bereich::Teilnehmer) || !satz.nehmen(0, Bereich::Stammdaten)) return 3;
    std::optional<Dateisperre> dateisperre;
    if (datei) dateisperre.emplace(G.Einrichtungsordner + QStringLiteral("netz.dat"));
    std::printf("gehalten\n");
    std::fflush(stdout);
    std::string zeile;
    std::getline(std::cin, zeile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return gemeldet ? 1 : 0;
}
