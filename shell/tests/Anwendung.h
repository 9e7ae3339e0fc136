#pragma once
#include <QApplication>

namespace velkaro::test {

// The widget tests' application object, created on first use. Never destroyed:
// static caches of widgets must not outlive it at exit.
inline QApplication& Shellanwendung() {
  static int argc = 1;
  static char name[] = "shell-test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

} // namespace velkaro::test
