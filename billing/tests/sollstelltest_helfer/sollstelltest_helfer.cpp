// Runs the first fee debit of one course, as the fee debit dialog does once it holds
// its locks. Arguments: database path, database password, course id.
// Prints "start" once the run begins and the messages it would show.
#include "billing/Sollstellung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"

#include <cstdio>
#include <cstdlib>

using namespace velkaro;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  G.Datenbankpfad = QString::fromLocal8Bit(argv[1]);
  G.Datenbankpasswort = QString::fromLocal8Bit(argv[2]);
  const int64_t kur_id = std::atoll(argv[3]);
  G.Benutzername = QStringLiteral("NUTZER");
  G.Benutzernummer = 2;
  Meldungsantworter_setzen([](const QString& text, int, const QString&) {
    std::printf("%s\n", qPrintable(text));
    return static_cast<int>(AntwortOK);
  });
  // Small batches, so that every kill finds batches written and one open.
  Sollstellungsstapel_Grenzen() = {100, 100};
  std::printf("start\n");
  std::fflush(stdout);
  try {
    int nichts = 0;
    Kurs_sollstellen(kur_id, nichts, Erstsollstellung);
  } catch (const Fehler& f) {
    std::fprintf(stderr, "%s\n", qPrintable(f.meldung()));
    return 1;
  }
  return 0;
}
