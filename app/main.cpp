#include "core/Fensterregister.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "output/Ausgabe.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "shell/Main.h"
#include "shell/Symbole.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The windows that forms of lower floors open.
  velkaro::Fenster_registrieren(velkaro::Fensterart::Kursart, velkaro::Formoeffner<velkaro::Kursart>());
  velkaro::Fenster_registrieren(velkaro::Fensterart::Kursbearbeitung,
                                velkaro::Formoeffner<velkaro::Kursbearbeitung>());
  velkaro::Fenster_registrieren(velkaro::Fensterart::Dozenten, velkaro::Formoeffner<velkaro::Dozenten>());
  velkaro::Fenster_registrieren(velkaro::Fensterart::Teilnehmer, velkaro::Formoeffner<velkaro::Teilnehmer>());
  // Every page head shows the main window's logo.
  velkaro::Logo_setzen(velkaro::Programmlogo().toImage());
  velkaro::Main fenster;
  fenster.Form_Load();
  fenster.show();
  // The first activation signs on; the program may end there already.
  fenster.Form_Activate();
  if (fenster.beendet()) return 0;
  return app.exec();
}
