// A workstation that enrols one person in a row of courses as fast as it can, while
// others do the same. Arguments: facility dir, database password, start file,
// participant id, first course id, number of courses and, optionally, the courses'
// maximum. Prints how many enrolments it made, how many it found made already and
// how many courses it found full.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "courses/Teilnahmen.h"

#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <exception>
#include <optional>

using namespace velkaro;

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) return 2;
  G.Einrichtungsordner = QString::fromLocal8Bit(argv[1]);
  G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
  G.Datenbankpasswort = QString::fromLocal8Bit(argv[2]);
  const QString start = QString::fromLocal8Bit(argv[3]);
  const int64_t person = std::atoll(argv[4]);
  const int64_t erster = std::atoll(argv[5]);
  const int kurse = std::atoi(argv[6]);
  const std::optional<int64_t> maximum = argc == 8 ? std::optional<int64_t>(std::atoll(argv[7])) : std::nullopt;
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Benutzername = QStringLiteral("NUTZER");

  int aufgenommen = 0, schon = 0, voll = 0;
  try {
    Hauptdatenbank(); // the slow keyed open before the race
    while (!QFileInfo::exists(start)) QThread::msleep(1);
    for (int64_t k = erster; k < erster + kurse; ++k) {
      const Aufnahme a = Teilnahme_anlegen(person, k, maximum);
      if (a == Aufnahme::Aufgenommen) ++aufgenommen;
      else if (a == Aufnahme::SchonTeilnehmer) ++schon;
      else if (a == Aufnahme::Voll && maximum) ++voll;
      else {
        std::fprintf(stderr, "unerwartetes Ergebnis %d\n", static_cast<int>(a));
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (maximum) std::printf("%d %d %d\n", aufgenommen, schon, voll);
  else std::printf("%d %d\n", aufgenommen, schon);
  return 0;
}
