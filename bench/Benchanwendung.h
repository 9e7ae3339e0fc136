#pragma once
// The one offscreen application of a benchmark program that opens forms; every
// message is answered with OK.
#include "core/Meldungen.h"

#include <QApplication>

inline void Bench_anwendung() {
  static bool da = false;
  if (da) return;
  da = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  velkaro::Meldungsantworter_setzen([](const QString&, int, const QString&) { return int{velkaro::AntwortOK}; });
}
