// A real updater process for the tests that end it half way: runs the update of the
// package (argument 1) into the installation (argument 2), answering every question
// with yes and the login question with arguments 4 and 5 (name and password, when
// given), and ends itself by SIGKILL at the step given as argument 3 (0: never).
// Steps are the run's own, the database upgrade's middle and the maintenance's; when
// the run gets through, their number goes to the standard output and the exit code is
// the run's failure mark.
#include "core/Global.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "updater/Grund.h"
#include "updater/Updatelauf.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace velkaro;
using namespace velkaro::update;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) return 2;
  G.Programmtitel = QString::fromUtf8(Updatetitel);
  U.Quellordner = QString::fromLocal8Bit(argv[1]);
  U.Installationsordner = QString::fromLocal8Bit(argv[2]);
  const long halt = std::atol(argv[3]);
  long n = 0;
  const auto schritt = [&] {
    if (++n == halt) ::raise(SIGKILL);
  };
  Lauf_Eingriff_setzen([&](const QString&) { schritt(); });
  Wartung_Eingriff_setzen([&](int) { schritt(); });
  // In the middle of the upgrade's transaction.
  Aktualisierung_Eingriff_setzen([&](const QString&, int s) {
    if (s == 13) schritt();
  });
  test::Meldungsrekorder rekorder;
  if (argc >= 6) rekorder.eingaben({QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5])});
  Laufwerte l;
  Update_durchfuehren(l);
  for (const QString& t : rekorder.texte()) std::fprintf(stderr, "%s\n---\n", t.toUtf8().constData());
  std::printf("%ld\n", n);
  return l.GlobalFehler;
}
