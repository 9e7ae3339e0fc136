/*
 * Answers whether a group of course form controls is enabled, from one fixed table with a row per
 * group and a column per mode. Kurs_Freigabe looks up the cell, and erfuellt turns its condition
 * into yes or no from the flags and the rights level in Kurslage. Kursfeld_Gruppe leads from a
 * single field to the row that governs it. Nothing is stored between calls, so the answer depends
 * on the arguments alone.
 */
#include "courses/Kursmodi.h"

#include "core/Codes.h"
#include "core/Modustabelle.h"

namespace velkaro {
namespace {
using F = Freigabe;

// The count comes from the last enumerator: 14 + 1 gives 15 rows. A group appended after
// Teilnehmerliste needs this line changed too.
constexpr std::size_t Gruppen = static_cast<std::size_t>(Kursmodusgruppe::Teilnehmerliste) + 1;

// Rows: groups in the order of Kursmodusgruppe; columns: view, edit, new course, panel open.
constexpr Modustabelle<Freigabe, 4, Gruppen> Tabelle = {
    {Kursmodus::Ansicht, Kursmodus::Bearbeiten, Kursmodus::Neu, Kursmodus::Rahmen},
    {{
        /* Kursdaten */ {F::Aus, F::An, F::An, F::Aus},
        /* Gebuehren */ {F::Aus, F::NichtSollgestellt, F::An, F::Aus},
        /* Honorar */ {F::Aus, F::NichtAbgerechnet, F::An, F::Aus},
        /* Kosten */ {F::Aus, F::An, F::An, F::Aus},
        /* Gruppendetails */ {F::GruppeGewaehlt, F::Aus, F::Aus, F::Aus},
        /* Dozentendetails */ {F::DozentGewaehlt, F::Aus, F::Aus, F::Aus},
        /* Abbrechen */ {F::An, F::An, F::An, F::Aus},
        /* Statistik */ {F::An, F::Aus, F::An, F::An},
        /* Teilnehmerknoepfe */ {F::Aus, F::An, F::Aus, F::Aus},
        /* Aendern */ {F::Ebene4, F::Aus, F::Aus, F::Aus},
        /* Speichern */ {F::Aus, F::An, F::An, F::Aus},
        /* Abrechnung */ {F::Ebene3, F::Aus, F::Aus, F::Aus},
        /* Ausgaben */ {F::An, F::Aus, F::Aus, F::Aus},
        /* Sollstellung */ {F::Ebene3MitTeilnehmern, F::Aus, F::Aus, F::Aus},
        /* Teilnehmerliste */ {F::An, F::An, F::An, F::Aus},
    }}};

bool erfuellt(Freigabe f, const Kurslage& l) {
  switch (f) {
  case Freigabe::Aus: return false;
  case Freigabe::An: return true;
  case Freigabe::NichtSollgestellt: return !l.sollgestellt;
  case Freigabe::NichtAbgerechnet: return !l.abgerechnet;
  case Freigabe::GruppeGewaehlt: return l.gruppe_gewaehlt;
  case Freigabe::DozentGewaehlt: return l.dozent_gewaehlt;
  // The same levels as the handlers' own checks.
  case Freigabe::Ebene4: return Ebene_erlaubt(l.ebene, Aenderung_Ebene);
  case Freigabe::Ebene3: return Ebene_erlaubt(l.ebene, Geldbewegung_Ebene);
  case Freigabe::Ebene3MitTeilnehmern: return Ebene_erlaubt(l.ebene, Geldbewegung_Ebene) && l.teilnehmer_vorhanden;
  }
  // Reached only by a value that is no enumerator; such a condition refuses.
  return false;
}
} // namespace

Kursmodusgruppe Kursfeld_Gruppe(Kursfeld feld) {
  switch (feld) {
  case Kursfeld::GebuehrIntern:
  case Kursfeld::GebuehrExtern: return Kursmodusgruppe::Gebuehren;
  case Kursfeld::Dozentenkosten:
  case Kursfeld::Fahrtkosten: return Kursmodusgruppe::Honorar;
  case Kursfeld::Raumkosten:
  case Kursfeld::Verpflegung:
  case Kursfeld::Sachmittel:
  case Kursfeld::Sonstige: return Kursmodusgruppe::Kosten;
  // A field not named above counts as course data, so a new amount field needs its own case to
  // follow the debiting or settlement lock.
  default: return Kursmodusgruppe::Kursdaten;
  }
}

// In mode 1 the row Gebuehren yields NichtSollgestellt, so sollgestellt = true gives false; mode 3
// has no column and ends in value_or.
bool Kurs_Freigabe(Kursmodusgruppe gruppe, const Kurslage& lage) {
  return Tabelle.schaltung(static_cast<std::size_t>(gruppe), lage.modus, [&](Freigabe f) { return erfuellt(f, lage); })
      .value_or(false);
}

} // namespace velkaro
