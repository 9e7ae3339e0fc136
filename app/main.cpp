#include "shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velkaro::Main fenster;
  fenster.Form_Load();
  fenster.show();
  // The first activation signs on; the program may end there already.
  fenster.Form_Activate();
  if (fenster.beendet()) return 0;
  return app.exec();
}
