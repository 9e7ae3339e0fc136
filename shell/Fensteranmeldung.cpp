#include "shell/Fensteranmeldung.h"

#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "shell/Symbole.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"

namespace velkaro {

void Fenster_anmelden() {
  // The pictures of the command buttons, for every window as for the main window's.
  Befehlsbilder_setzen(Befehlsbild_zeichnen);
  Fenster_registrieren(Fensterart::Kursart, Formoeffner<Kursart>());
  Fenster_registrieren(Fensterart::Kursbearbeitung, Formoeffner<Kursbearbeitung>());
  Fenster_registrieren(Fensterart::Dozenten, Formoeffner<Dozenten>());
  Fenster_registrieren(Fensterart::Teilnehmer, Formoeffner<Teilnehmer>());
}

} // namespace velkaro
