// A workstation that enrols one person in a row of courses as fast as it can, while
// others do the same. Arguments: facility dir, database password, start file,
// participant id, first course id, number of courses. Prints how many enrolments
// it made and how many it found made already.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "courses/Teilnahmen.h"

#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <exception>

using namespace velkaro;

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  G.Einrichtungsordner = QString::fromLocal8Bit(argv[1]);
  G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
  G.Datenbankpasswort = QString::fromLocal8Bit(argv[2]);
  const QString start = QString::fromLocal8Bit(argv[3]);
  const int64_t person = std::atoll(argv[4]);
  const int64_t erster = std::atoll(argv[5]);
  const int kurse = std::atoi(argv[6]);
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Benutzername = QStringLiteral("NUTZER");

  int aufgenommen = 0, schon = 0;
  try {
    Hauptdatenbank(); // the slow keyed open before the race
    while (!QFileInfo::exists(start)) QThread::msleep(1);
    for (int64_t k = erster; k < erster + kurse; ++k) {
      const Aufnahme a = Teilnahme_anlegen(person, k);
      if (a == Aufnahme::Aufgenommen) ++aufgenommen;
      else if (a == Aufnahme::SchonTeilnehmer) ++schon;
      else {
        std::fprintf(stderr, "unerwartetes Ergebnis %d\n", static_cast<int>(a));
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%d %d\n", aufgenommen, schon);
  return 0;
}
