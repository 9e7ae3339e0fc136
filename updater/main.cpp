// VLUpdate: brings an installation up to the version of the update package it is
// started from (the current directory).
#include "core/Global.h"
#include "core/Uebersetzungen.h"
#include "updater/Grund.h"
#include "updater/VelkaroUpdate.h"

#include <QApplication>
#include <QDir>

using namespace velkaro;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The input boxes for name and password say "Abbrechen", as the program's own do.
  Qt_Uebersetzungen_laden();
  G.Programmtitel = QString::fromUtf8(update::Updatetitel);
  update::U.Quellordner = QDir::currentPath() + u'/';
  // Where installations are usually laid out; otherwise the package folder is offered.
  const QStringList orte = {QStringLiteral("/opt/velkaro/"), QStringLiteral("/srv/velkaro/"),
                            QDir::homePath() + QStringLiteral("/velkaro-demo/")};
  update::VelkaroUpdate fenster(orte);
  fenster.show();
  return app.exec();
}
