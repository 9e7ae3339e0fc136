#include "core/Datum.h"
#include "core/Global.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

using namespace velkaro;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  G.Programmtitel = QStringLiteral("Velkaro");
  G.Programmordner = QDir::currentPath() + u'/';
  G.Tagesdatum = heute_als_Text();
  Meldungstexte_setzen();
  QMainWindow fenster;
  fenster.setWindowTitle(G.Programmtitel);
  fenster.resize(1024, 768);
  fenster.show();
  return app.exec();
}
