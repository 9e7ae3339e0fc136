#include "persons/Teilnehmermodus.h"

#include "core/Codes.h"
#include "core/Modustabelle.h"

#include <cstdint>

namespace velkaro {
namespace {

// What a cell of the table asks for before the group is enabled.
enum Regel : uint8_t {
  Aus,
  An,
  Zeilen,       // the participant list has rows
  Recht,        // the user may change participants
  RechtGezeigt, // ... and a participant is shown
  RechtZeilenGezeigt,
  EigeneZeilen, // the list shows rows of its own
  NichtFremd,   // the form was not opened for another form
};

constexpr std::size_t Gruppen = static_cast<std::size_t>(Teilnehmergruppe::Listen) + 1;

// Rows: groups in the order of Teilnehmergruppe.
// clang-format off
constexpr Modustabelle<Regel, 5, Gruppen> Tabelle = {
    {Teilnehmermodus::Pflege, Teilnehmermodus::Bearbeiten, Teilnehmermodus::Neu,
     Teilnehmermodus::Fremdformular, Teilnehmermodus::Personenwahl},
    {{
    /* IdFeld */ {An, Aus, Aus, Aus, Aus},
    /* Suche */ {Zeilen, Aus, Aus, Aus, Aus},
    /* Eingaben */ {Aus, An, An, Aus, Aus},
    /* Abbrechen */ {An, An, An, An, An},
    /* Aendern */ {RechtZeilenGezeigt, Aus, Aus, RechtGezeigt, Aus},
    /* Speichern */ {Aus, An, An, Aus, Aus},
    /* Loeschen */ {Aus, NichtFremd, Aus, Aus, Aus},
    /* Neu */ {Recht, Aus, Aus, Aus, Aus},
    /* Kursarten */ {An, Aus, Aus, An, Aus},
    /* Stammblatt */ {An, Aus, Aus, An, An},
    /* Vorlagen */ {An, Aus, Aus, An, An},
    /* AnredeLoeschen */ {Aus, An, An, Aus, Aus},
    /* Listen */ {EigeneZeilen, Aus, Aus, EigeneZeilen, Aus},
    }}};
// clang-format on

} // namespace

bool Teilnehmer_bearbeitbar(int ebene) { return Ebene_erlaubt(ebene, Aenderung_Ebene); }

std::optional<bool> Teilnehmer_Schaltung(Teilnehmergruppe gruppe, const Teilnehmerlage& lage) {
  const bool recht = Teilnehmer_bearbeitbar(lage.ebene);
  return Tabelle.schaltung(static_cast<std::size_t>(gruppe), lage.modus, [&](Regel r) {
    switch (r) {
    case Aus: return false;
    case An: return true;
    case Zeilen: return lage.anzahl > 0;
    case Recht: return recht;
    case RechtGezeigt: return recht && lage.gezeigt;
    case RechtZeilenGezeigt: return recht && lage.anzahl > 0 && lage.gezeigt;
    case EigeneZeilen: return lage.liste_hat_zeilen;
    case NichtFremd: return lage.aufrufmodus != Teilnehmermodus::Fremdformular;
    }
    return false;
  });
}

} // namespace velkaro
