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

// From now on a question is answered with Yes, every other message with OK, and the
// last one is kept here, so that a benchmark whose step was refused can say why.
inline const QString& Letzte_Meldung() {
  static QString letzte;
  velkaro::Meldungsantworter_setzen([](const QString& text, int stil, const QString&) {
    letzte = text;
    return int{(stil & velkaro::JaNein) == velkaro::JaNein ? velkaro::AntwortJa : velkaro::AntwortOK};
  });
  return letzte;
}
