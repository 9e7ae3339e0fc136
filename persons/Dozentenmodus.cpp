#include "persons/Dozentenmodus.h"

#include "core/Codes.h"
#include "core/Modustabelle.h"

#include <array>

namespace velkaro {

namespace {
// One cell of the table: how a group stands in one mode.
enum class Regel : char {
  Aus,
  Ein,
  Bleibt,            // not touched
  WennListe,         // the lecturer list has entries
  WennRecht,         // the user may change lecturers
  WennRechtUndListe, // both
  WennKurse,         // the held-courses list shows rows
};

using R = Regel;
// Rows in the order of Dozentengruppe.
// clang-format off
constexpr Modustabelle<Regel, 6, static_cast<std::size_t>(Dozentengruppe::AnredeLoeschen) + 1> Tabelle = {
    {Dozentenmodus::Pflege, Dozentenmodus::Bearbeiten, Dozentenmodus::Neu, Dozentenmodus::Fremdformular,
     Dozentenmodus::Personenwahl, Dozentenmodus::Zuordnung},
    {{
    /* IdFeld         */ {R::Ein, R::Aus, R::Aus, R::Aus, R::Aus, R::Bleibt},
    /* Suche          */ {R::WennListe, R::Aus, R::Aus, R::Aus, R::Aus, R::Aus},
    /* Eingaben       */ {R::Aus, R::Ein, R::Ein, R::Aus, R::Aus, R::Aus},
    /* Zuordnen       */ {R::Aus, R::Ein, R::Ein, R::Aus, R::Aus, R::Aus},
    /* Abbrechen      */ {R::Ein, R::Ein, R::Ein, R::Ein, R::Ein, R::Aus},
    /* Aendern        */ {R::WennRechtUndListe, R::Aus, R::Aus, R::WennRecht, R::Aus, R::Aus},
    /* Speichern      */ {R::Aus, R::Ein, R::Ein, R::Aus, R::Aus, R::Aus},
    /* Neu            */ {R::WennRecht, R::Aus, R::Aus, R::Aus, R::Aus, R::Aus},
    /* Loeschen       */ {R::Aus, R::Ein, R::Aus, R::Aus, R::Aus, R::Aus},
    /* Stammblatt     */ {R::Ein, R::Aus, R::Aus, R::Ein, R::Ein, R::Aus},
    /* Kursliste      */ {R::WennKurse, R::Aus, R::Aus, R::WennKurse, R::WennKurse, R::Aus},
    /* Vorlagen       */ {R::Ein, R::Aus, R::Aus, R::Ein, R::Ein, R::Aus},
    /* AnredeLoeschen */ {R::Aus, R::Ein, R::Ein, R::Aus, R::Aus, R::Aus},
    }}};
// clang-format on
} // namespace

bool Dozenten_bearbeitbar(int ebene) { return Ebene_erlaubt(ebene, Aenderung_Ebene); }

std::optional<bool> Dozenten_Schaltung(Dozentengruppe gruppe, const Dozentenlage& lage) {
  const bool recht = Dozenten_bearbeitbar(lage.ebene);
  return Tabelle.schaltung(static_cast<std::size_t>(gruppe), lage.modus, [&](Regel r) -> std::optional<bool> {
    switch (r) {
    case R::Aus: return false;
    case R::Ein: return true;
    case R::Bleibt: return std::nullopt;
    case R::WennListe: return lage.anzahl > 0;
    case R::WennRecht: return recht;
    case R::WennRechtUndListe: return recht && lage.anzahl > 0;
    case R::WennKurse: return lage.liste_hat_zeilen;
    }
    return std::nullopt;
  });
}

} // namespace velkaro
