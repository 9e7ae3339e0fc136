#pragma once
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Feldtabelle.h"
#include "core/Zeichenfilter.h"

namespace velkaro {

// The fields of the course form, in the order the user fills them in; the last two
// are shown only, outside the tab order.
enum class Kursfeld {
  Gruppe,         // Combo1
  Nummer,         // Text1(1)
  Bezeichnung,    // Text1(5)
  Beginn,         // Text1(2)
  Ende,           // Text1(3)
  Wochentag,      // Combo3
  Dozent,         // Combo2
  Traeger,        // Text1(4)
  Startzeit,      // Text2(0)
  Endzeit,        // Text2(1)
  Sitzungen,      // Text2(2)
  Extern,         // Check1
  Ort1,           // Text2(3)
  Ort2,           // Text2(4)
  GebuehrIntern,  // Text4(0)
  GebuehrExtern,  // Text4(1)
  Dozentenkosten, // Text4(2)
  Fahrtkosten,    // Text4(3)
  Raumkosten,     // Text4(4)
  Verpflegung,    // Text4(5)
  Sachmittel,     // Text4(6)
  Sonstige,       // Text4(7)
  Mehrfach,       // Check2
  Bemerkung,      // Text8
  Ab,             // Text1(6)
  Bis,            // Text1(7)
  MaxTeilnehmer,  // Text3(6)
  BeginnIntern,   // Text3(0)
  BeginnExtern,   // Text3(1)
  MitteIntern,    // Text3(2)
  MitteExtern,    // Text3(3)
  EndeIntern,     // Text3(4)
  EndeExtern,     // Text3(5)
  Kuerzel,        // Text1(0)
  Belegt,         // Text3(7)
};

// How a field of the course form takes keys, and so how it is bound.
enum class Kurstaste {
  Anzeige,     // read only: Enter and Escape move
  Zahlanzeige, // a count, read only
  Text,        // any character but the double quote
  Frei,        // any character; Enter and Escape move
  Datum,       // digits and "." ("," becomes ".")
  Ziffern,     // digits only
  Zeit,        // digits, ":", "/" and "." ("," becomes ".")
  Betrag,      // digits, one decimal comma ("." becomes ","), a leading minus
  Haken,       // check box: Escape means nothing there
  Mehrfach,    // check box: Escape moves back
  Bemerkung,   // the remark: Enter moves on, a line break takes Ctrl+Enter
  Auswahl,     // combo box
};

// The character rule of a kind; Alle: every character.
constexpr Zeichenart Kurszeichen(Kurstaste t) {
  switch (t) {
  case Kurstaste::Text: return Zeichenart::OhneAnfuehrung;
  case Kurstaste::Datum: return Zeichenart::ZiffernPunkt;
  case Kurstaste::Ziffern: return Zeichenart::Ziffern;
  case Kurstaste::Zeit: return Zeichenart::Uhrzeit;
  case Kurstaste::Betrag: return Zeichenart::BetragMitVorzeichen;
  case Kurstaste::Anzeige:
  case Kurstaste::Zahlanzeige:
  case Kurstaste::Frei:
  case Kurstaste::Haken:
  case Kurstaste::Mehrfach:
  case Kurstaste::Bemerkung:
  case Kurstaste::Auswahl: return Zeichenart::Alle;
  }
  return Zeichenart::Alle;
}

// A row of the course table: the common columns, then the control's place in its page.
struct Kursfeldzeile : Formularfeld<Kursfeld, Kurstaste> {
  Feldplatz platz;
};

// How the binder holds a field follows from its kind of keys.
constexpr Feldbindung Kursbindung(Kurstaste t) {
  switch (t) {
  case Kurstaste::Datum: return Feldbindung::Datum;
  case Kurstaste::Ziffern: return Feldbindung::Ganzzahl;
  case Kurstaste::Betrag: return Feldbindung::Betrag;
  case Kurstaste::Haken:
  case Kurstaste::Mehrfach: return Feldbindung::JaNein;
  case Kurstaste::Auswahl: return Feldbindung::Auswahl;
  case Kurstaste::Anzeige:
  case Kurstaste::Zahlanzeige: return Feldbindung::Anzeige;
  default: return Feldbindung::Text;
  }
}

// The tab pages of the course form, in their order; Kopf: above the pages.
namespace Kursseite {
enum : int { Kopf = -1, Durchfuehrung, Kosten, Statistik, Bemerkung };
}

namespace kursfelder_detail {
namespace k = db::kurse;
using F = Kursfeld;
using T = Kurstaste;
namespace S = Kursseite;

// The field table of the course form. Publication dates are stored in the form's own
// code (as dates), the occupied places are counted.
// clang-format off
inline constexpr Kursfeldzeile tabelle[] = {
    {F::Gruppe, "Combo1", "Kursgruppe ", k::kur_kursart_id, T::Auswahl, S::Kopf, 0, {0, 1, 2}},
    {F::Nummer, "Text1(1)", "Kurs Nr ", k::kur_nummer, T::Text, S::Kopf, 15, {1, 1, 1}},
    {F::Bezeichnung, "Text1(5)", "Bezeichnung ", k::kur_bezeichnung, T::Text, S::Kopf, 50, {1, 3, 3}},
    {F::Beginn, "Text1(2)", "Kurszeitraum ", k::kur_beginndatum, T::Datum, S::Kopf, 10, {2, 1, 1}},
    {F::Ende, "Text1(3)", "bis", k::kur_endedatum, T::Datum, S::Kopf, 10, {2, 3, 1}},
    {F::Wochentag, "Combo3", "Veranstaltungstag ", k::kur_wochentag, T::Auswahl, S::Kopf, 0, {3, 1, 1}},
    {F::Dozent, "Combo2", "Dozent ", k::kur_dozent_id, T::Auswahl, S::Kopf, 0, {4, 1, 2}},
    {F::Traeger, "Text1(4)", "Kursträger ", k::kur_traeger, T::Text, S::Kopf, 30, {5, 1, 3}},
    {F::Startzeit, "Text2(0)", "Uhrzeit ", k::kur_startuhrzeit, T::Zeit, S::Durchfuehrung, 5, {0, 1, 1}},
    {F::Endzeit, "Text2(1)", "bis", k::kur_endeuhrzeit, T::Zeit, S::Durchfuehrung, 5, {0, 3, 1}},
    {F::Sitzungen, "Text2(2)", "Sitzungen ", k::kur_anzahl_sitzungen, T::Ziffern, S::Durchfuehrung, 2, {1, 1, 1}},
    {F::Extern, "Check1", "extern ", k::kur_extern, T::Haken, S::Durchfuehrung, 0, {2, 3, 1}},
    {F::Ort1, "Text2(3)", "Ort ", k::kur_ort1, T::Frei, S::Durchfuehrung, 30, {3, 1, 4}},
    {F::Ort2, "Text2(4)", nullptr, k::kur_ort2, T::Frei, S::Durchfuehrung, 30, {4, 1, 4}},
    {F::GebuehrIntern, "Text4(0)", "Gebühr Mitarbeiter ", k::kur_gebuehr_intern, T::Betrag, S::Kosten, 7, {0, 1, 1}},
    {F::GebuehrExtern, "Text4(1)", "Gebühr Externe ", k::kur_gebuehr_extern, T::Betrag, S::Kosten, 7, {1, 1, 1}},
    {F::Dozentenkosten, "Text4(2)", "Dozentenkosten ", k::kur_gebuehr_dozent, T::Betrag, S::Kosten, 7, {2, 1, 1}},
    {F::Fahrtkosten, "Text4(3)", "Dozent Fahrtk. ", k::kur_gebuehr_fahrt, T::Betrag, S::Kosten, 7, {3, 1, 1}},
    {F::Raumkosten, "Text4(4)", "Raumkosten ", k::kur_gebuehr_raum, T::Betrag, S::Kosten, 7, {0, 3, 1}},
    {F::Verpflegung, "Text4(5)", "Verpflegungsk. ", k::kur_gebuehr_verpflegung, T::Betrag, S::Kosten, 7, {1, 3, 1}},
    {F::Sachmittel, "Text4(6)", "Sachmittel ", k::kur_gebuehr_sachmittel, T::Betrag, S::Kosten, 7, {2, 3, 1}},
    {F::Sonstige, "Text4(7)", "sonstige Kosten ", k::kur_gebuehr_sonst, T::Betrag, S::Kosten, 7, {3, 3, 1}},
    {F::Mehrfach, "Check2", "Mehrfach-Sollstellung zulassen", k::Mehrfachsollstellung, T::Mehrfach, S::Kosten, 0, {4, 0, 3}},
    {F::Bemerkung, "Text8", nullptr, k::kur_bemerkung, T::Bemerkung, S::Bemerkung, 0, {1, 0, 5}},
    {F::Ab, "Text1(6)", "Veröffentlichung auf Website ", nullptr, T::Datum, S::Bemerkung, 10, {0, 2, 1}},
    {F::Bis, "Text1(7)", "bis", nullptr, T::Datum, S::Bemerkung, 10, {0, 4, 1}},
    {F::MaxTeilnehmer, "Text3(6)", "max. Teilnehmerzahl ", k::kur_max_teilnehmer, T::Ziffern, S::Statistik, 3, {4, 1, 1}},
    {F::BeginnIntern, "Text3(0)", "Teilnehmer Kursbeginn ", k::kur_teilnehmer_beginn_intern, T::Ziffern, S::Statistik, 3, {1, 1, 1}},
    {F::BeginnExtern, "Text3(1)", nullptr, k::kur_teilnehmer_beginn_extern, T::Ziffern, S::Statistik, 3, {1, 2, 1}},
    {F::MitteIntern, "Text3(2)", "Teilnehmer Kursmitte ", k::kur_teilnehmer_mitte_intern, T::Ziffern, S::Statistik, 3, {2, 1, 1}},
    {F::MitteExtern, "Text3(3)", nullptr, k::kur_teilnehmer_mitte_extern, T::Ziffern, S::Statistik, 3, {2, 2, 1}},
    {F::EndeIntern, "Text3(4)", "Teilnehmer Kursende ", k::kur_teilnehmer_ende_intern, T::Ziffern, S::Statistik, 3, {3, 1, 1}},
    {F::EndeExtern, "Text3(5)", nullptr, k::kur_teilnehmer_ende_extern, T::Ziffern, S::Statistik, 3, {3, 2, 1}},
    {F::Kuerzel, "Text1(0)", "Kürzel ", nullptr, T::Anzeige, S::Kopf, 0, {0, 5, 1}},
    {F::Belegt, "Text3(7)", "davon belegt ", nullptr, T::Zahlanzeige, S::Statistik, 3, {5, 1, 1}},
};
// clang-format on
} // namespace kursfelder_detail
inline constexpr const auto& Kursfelder = kursfelder_detail::tabelle;

// Row i holds the field of value i, so a form can keep its controls by field.
constexpr bool Kursfelder_geordnet() {
  for (std::size_t i = 0; i < std::size(Kursfelder); ++i)
    if (static_cast<std::size_t>(Kursfelder[i].feld) != i) return false;
  return std::size(Kursfelder) == static_cast<std::size_t>(Kursfeld::Belegt) + 1;
}
static_assert(Kursfelder_geordnet());

inline const Kursfeldzeile& Kursfeldzeile_von(Kursfeld feld) { return *Feldzeile(Kursfelder, feld); }

// The key rule of a kind: Enter moves on and Escape back (a check box keeps Escape),
// characters as the kind allows; accepted characters mark the course changed.
Tastenwirkung Kurs_Taste(Kurstaste art, const Feldzustand& feld, int taste);

// Pasted text for an amount box: beside a decimal comma the dots are thousands dots.
QString Betrag_einfuegetext(const QString& text);

} // namespace velkaro
