#include "shell/Fensteranmeldung.h"

#include "core/Fensterregister.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"

namespace velkaro {

void Fenster_anmelden() {
  Fenster_registrieren(Fensterart::Kursart, Formoeffner<Kursart>());
  Fenster_registrieren(Fensterart::Kursbearbeitung, Formoeffner<Kursbearbeitung>());
  Fenster_registrieren(Fensterart::Dozenten, Formoeffner<Dozenten>());
  Fenster_registrieren(Fensterart::Teilnehmer, Formoeffner<Teilnehmer>());
}

} // namespace velkaro
