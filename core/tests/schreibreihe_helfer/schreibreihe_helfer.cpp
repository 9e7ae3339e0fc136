// A workstation that writes into one database file while others do: a run in batches,
// single bookings, or one write held open. Arguments: database file, what (stapel,
// buchen, halten), count, milliseconds, standstill time in milliseconds (0: default),
// optionally how long a turn may cover writes in a row and how soon the next must
// follow, in milliseconds (0: default).
// Prints one line per write: kind (S batch, B booking, R refused, H held), the time it
// was asked for and the time it was committed, in microseconds of the system's
// monotonic clock, which every process of the machine shares.
#include "core/Datenbank.h"
#include "core/Schreibreihe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace velkaro;
using Uhr = std::chrono::steady_clock;

namespace {

long long jetzt() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Uhr::now().time_since_epoch()).count();
}

void zeile(char art, long long von, long long bis) {
  std::printf("%c %lld %lld\n", art, von, bis);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) return 2;
  const QString datei = QString::fromLocal8Bit(argv[1]);
  const char* was = argv[2];
  const int anzahl = std::atoi(argv[3]);
  const auto ms = std::chrono::milliseconds(std::atoi(argv[4]));
  Schreibreihe::stillstand_vorgeben(std::chrono::milliseconds(std::atoi(argv[5])));
  if (argc == 8)
    Schreibreihe::zug_vorgeben(std::chrono::milliseconds(std::atoi(argv[6])),
                               std::chrono::milliseconds(std::atoi(argv[7])));
  try {
    auto db = Datenbank::oeffnen(datei, QString());
    const QString wer = QString::number(::getpid());
    for (int i = 0; i < anzahl; ++i) {
      const long long von = jetzt();
      try {
        Transaktion t(*db);
        if (std::strcmp(was, "stapel") == 0) {
          // One batch: rows written until its time is up.
          const auto ende = Uhr::now() + ms;
          while (Uhr::now() < ende)
            db->ausfuehren(QStringLiteral("INSERT INTO schreiber (wer, art) VALUES (?, 'S');"), {wer});
        } else {
          db->ausfuehren(QStringLiteral("INSERT INTO schreiber (wer, art) VALUES (?, 'B');"), {wer});
          if (std::strcmp(was, "halten") == 0) std::this_thread::sleep_for(ms);
        }
        t.bestaetigen();
        zeile(std::strcmp(was, "stapel") == 0 ? 'S' : std::strcmp(was, "halten") == 0 ? 'H' : 'B', von, jetzt());
      } catch (const DatenbankFehler& f) {
        if (f.art() != DatenbankFehler::Art::Belegt) throw;
        zeile('R', von, jetzt());
      }
      if (std::strcmp(was, "buchen") == 0) std::this_thread::sleep_for(ms);
    }
  } catch (const std::exception& f) {
    std::fprintf(stderr, "%s\n", f.what());
    return 1;
  }
  return 0;
}
