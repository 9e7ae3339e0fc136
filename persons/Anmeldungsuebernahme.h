#pragma once
#include "persons/Teilnehmersatz.h"

#include <QString>
#include <array>

namespace velkaro {

// An online registration as the registrations workbench hands it over
// (Anmeldungsuebergabe): slot Art "1" new participant, "2" update the matched one.
using Anmeldungsdaten = std::array<QString, 32>;

// The slots of the hand-over: the workbench writes them (Anmeldungsuebergabe_fuellen),
// the participant form reads them; the slots behind Anmeldedatum stay empty.
namespace Uebergabeslot {
enum : int {
  Art = 0,
  Anrede,
  Nachname,
  Vorname,
  TlnNachname, // the participant's own name when someone else registered him
  TlnVorname,
  Strasse,
  PLZ,
  Ort,
  Geburtstag,
  Telpriv,
  Telmobil,
  EMail,
  BIC,
  IBAN,
  Bank,
  Kontoinhaber,
  Anmeldedatum,
};
}

// "1": fills a new participant from the registration; with an IBAN it becomes a
// direct debit under a new standing mandate.
void Anmeldung_als_neuer_Teilnehmer(Teilnehmerwerte& werte, const Anmeldungsdaten& anmeldung);

// "2": asks field by field whether a differing value of the registration replaces the
// stored one; a new IBAN also starts a new mandate. True when anything was taken.
bool Anmeldung_abgleichen(Teilnehmerwerte& werte, const Anmeldungsdaten& anmeldung);

} // namespace velkaro
