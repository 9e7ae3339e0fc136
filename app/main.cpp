#include "core/Fehlerfalle.h"
#include "core/Uebersetzungen.h"
#include "output/Ausgabe.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Main.h"
#include "shell/Sitzungsende.h"
#include "shell/Symbole.h"


int main(int argc, char** argv) {
  velkaro::Anwendung app(argc, argv);
  // Qt's own dialogs and context menus in German, as the rest of the program.
  velkaro::Qt_Uebersetzungen_laden();
  velkaro::Fenster_anmelden();
  // Every page head shows the main window's logo.
  velkaro::Logo_setzen(velkaro::Programmlogo().toImage());
  velkaro::Main fenster;
  velkaro::Sitzungsende_einrichten(fenster);
  fenster.Form_Load();
  fenster.show();
  // The first activation signs on; the program may end there already.
  fenster.Form_Activate();
  if (fenster.beendet()) return 0;
  return app.exec();
}
