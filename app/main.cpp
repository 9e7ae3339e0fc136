#include "core/Bankpruefung.h"
#include "debit/Sev_Sepa.h"
#include "shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The forms below the direct debit reach its bank-data check through core.
  velkaro::Bankdatenpruefung_setzen(velkaro::Bankdaten_pruefen);
  velkaro::Main fenster;
  fenster.Form_Load();
  fenster.show();
  // The first activation signs on; the program may end there already.
  fenster.Form_Activate();
  if (fenster.beendet()) return 0;
  return app.exec();
}
