#pragma once
#include "core/Feldtabelle.h"
#include "core/Felder.h"
#include "core/Zeichenfilter.h"
#include "persons/Mandat.h"
#include "persons/Teilnehmersatz.h"

#include <QString>
#include <cstdint>
#include <iterator>
#include <variant>

namespace velkaro {

// The entries of the participant form, named as their controls.
enum class Teilnehmerfeld {
  Keins,
  Anrede,       // Combo2
  Nachname,     // Text1(0)
  Vorname,      // Text1(1)
  Strasse,      // Text1(2)
  PLZ,          // Text1(3)
  Ort,          // Text1(4)
  Geburtsdatum, // Text1(5)
  Intern,       // Check1
  Zahlungsart,  // Combo3
  Bank,         // Text4(0)
  BLZ,          // Text4(1)
  Konto,        // Text4(2)
  Inhaber,      // Text4(3)
  BIC,          // Text4(4)
  IBAN,         // Text4(5)
  Mandatsrest,  // Text4(6)
  Mandatsdatum, // Text4(7)
  Folge,        // Combo6
  Mandatsart,   // Combo7
  Telefon,      // Text2(0)
  Mobil,        // Text2(1)
  Telefax,      // Text2(2)
  Email,        // Text2(3)
  TelefonGesch, // Text2(4)
  Briefanrede,  // Combo5
  Krankenkasse, // Text5(0)
  KKNummer,     // Text5(1)
  Bemerkung1,   // Text5(2)
  Bemerkung2,   // Text5(3)
  Warte1,       // Combo4(0)
  Warte1Text,   // Text3(0)
  Warte2,       // Combo4(1)
  Warte2Text,   // Text3(1)
  Warte3,       // Combo4(2)
  Warte3Text,   // Text3(2)
};

// The kind of a control and the keys it takes. Only what the user types or pastes is
// filtered: a stored value is shown as it is.
enum class Teilnehmertaste {
  Text,           // a box that takes every character
  Ziffern,        // digits only
  Telefon,        // digits, "-" and "/"
  Datum,          // digits and "," ("." is typed as ",")
  Bankname,       // the characters a bank file carries
  Kontoinhaber,   // the characters of an account holder's name
  Anrede,         // a choice from the list only; typing and Escape do nothing
  Auswahl,        // a choice from the list
  Eingabeauswahl, // a choice from the list or a text of one's own
  Schalter,       // a check box; its caption is its own text
};

// The character rule of a kind; Alle leaves typed and pasted characters to the control.
constexpr Zeichenart Teilnehmerzeichen(Teilnehmertaste t) {
  switch (t) {
  case Teilnehmertaste::Ziffern: return Zeichenart::Ziffern;
  case Teilnehmertaste::Telefon: return Zeichenart::Telefon;
  case Teilnehmertaste::Datum: return Zeichenart::ZiffernKomma;
  case Teilnehmertaste::Bankname: return Zeichenart::Bankname;
  case Teilnehmertaste::Kontoinhaber: return Zeichenart::Kontoinhaber;
  case Teilnehmertaste::Anrede: return Zeichenart::Keine;
  case Teilnehmertaste::Text:
  case Teilnehmertaste::Auswahl:
  case Teilnehmertaste::Eingabeauswahl:
  case Teilnehmertaste::Schalter: return Zeichenart::Alle;
  }
  return Zeichenart::Alle;
}

// The tab pages of the form, in their order; Kopf: above the pages.
namespace Teilnehmerseite {
enum : int { Kopf = -1, Abrechnung, Kommunikation, Kontoauszug, Kursteilnahmen, Sonstiges, Warteliste };
}

// How the record binder holds the column.

// The member of Teilnehmerwerte that holds the entry.
using Teilnehmerwert =
    std::variant<QString Teilnehmerwerte::*, int Teilnehmerwerte::*, int64_t Teilnehmerwerte::*, bool Teilnehmerwerte::*>;

struct Teilnehmerfeldzeile : Formularfeld<Teilnehmerfeld, Teilnehmertaste> {
  Feldbindung bindung;
  Teilnehmerwert wert;
  Feldplatz platz;
};

namespace teilnehmerfelder {
using F = Teilnehmerfeld;
using T = Teilnehmertaste;
using B = Feldbindung;
using W = Teilnehmerwerte;
namespace tf = db::teilnehmer;
namespace S = Teilnehmerseite;

// The fields of the participant form, in their tab order. A row reads: field,
// control (objectName), caption (nullptr: none), column, key kind, page, length where
// the column gives none (0: the column's); then how the binder holds the column, the
// member of Teilnehmerwerte, and the place on the page (grid row, grid column,
// columns spanned).
// clang-format off
inline constexpr Teilnehmerfeldzeile Tabelle[] = {
    {F::Anrede,       "Combo2",    "Anrede ",               tf::tln_anrede,            T::Anrede,         S::Kopf,          0,                  B::ImCode,  &W::anrede,        {1, 1, 1}},
    {F::Nachname,     "Text1(0)",  "Nachname ",             tf::tln_name,              T::Text,           S::Kopf,          0,                  B::Text,    &W::name,          {2, 1, 3}},
    {F::Vorname,      "Text1(1)",  "Vorname ",              tf::tln_vorname,           T::Text,           S::Kopf,          0,                  B::Text,    &W::vorname,       {3, 1, 3}},
    {F::Strasse,      "Text1(2)",  "Straße ",               tf::tln_strasse,           T::Text,           S::Kopf,          0,                  B::Text,    &W::strasse,       {4, 1, 3}},
    {F::PLZ,          "Text1(3)",  "PLZ / Ort ",            tf::tln_plz,               T::Ziffern,        S::Kopf,          0,                  B::Text,    &W::plz,           {5, 1, 1}},
    {F::Ort,          "Text1(4)",  nullptr,                 tf::tln_ort,               T::Text,           S::Kopf,          0,                  B::Text,    &W::ort,           {5, 2, 2}},
    {F::Geburtsdatum, "Text1(5)",  "Geburtsdatum ",         tf::tln_geburtsdatum,      T::Datum,          S::Kopf,          0,                  B::Datum,   &W::geburtsdatum,  {6, 1, 1}},
    {F::Intern,       "Check1",    "interner Mitarbeiter ", tf::tln_intern_extern,     T::Schalter,       S::Kopf,          0,                  B::JaNein,  &W::intern,        {6, 2, 2}},

    {F::Zahlungsart,  "Combo3",    "Zahlungsweise ",        tf::tln_zahlungsart,       T::Auswahl,        S::Abrechnung,    0,                  B::Auswahl, &W::zahlungsart,   {0, 1, 1}},
    {F::Bank,         "Text4(0)",  "Bank ",                 tf::tln_bank,              T::Bankname,       S::Abrechnung,    0,                  B::Text,    &W::bank,          {1, 1, 4}},
    {F::BLZ,          "Text4(1)",  "BLZ ",                  tf::tln_bankleitzahl,      T::Ziffern,        S::Abrechnung,    0,                  B::Text,    &W::blz,           {3, 3, 1}},
    {F::Konto,        "Text4(2)",  "Konto-Nr ",             tf::Tln_Kontonummer,       T::Ziffern,        S::Abrechnung,    0,                  B::Text,    &W::konto,         {3, 1, 1}},
    {F::Inhaber,      "Text4(3)",  "Kontoinhaber ",         tf::tln_kontoinhaber,      T::Kontoinhaber,   S::Abrechnung,    0,                  B::Text,    &W::inhaber,       {2, 1, 4}},
    {F::BIC,          "Text4(4)",  "BIC ",                  tf::Tln_BIC,               T::Text,           S::Abrechnung,    0,                  B::Text,    &W::bic,           {5, 1, 1}},
    {F::IBAN,         "Text4(5)",  "IBAN ",                 tf::TLn_IBAN,              T::Text,           S::Abrechnung,    0,                  B::Text,    &W::iban,          {4, 1, 4}},
    // The editable rest of the mandate reference; the save writes the whole reference.
    {F::Mandatsrest,  "Text4(6)",  "Mand.-Nr ",             nullptr,                   T::Text,           S::Abrechnung,    Mandatsrest_Laenge, B::ImCode,  &W::mandat_rest,   {6, 1, 0}},
    {F::Mandatsdatum, "Text4(7)",  "Mandats-Datum ",        tf::TLn_SEPA_Mandat_Datum, T::Text,           S::Abrechnung,    10,                 B::ImCode,  &W::mandat_datum,  {5, 3, 1}},
    {F::Folge,        "Combo6",    "Nächste LS ist ",       tf::Tln_SEPA_ErstFolgeLS,  T::Auswahl,        S::Abrechnung,    0,                  B::ImCode,  &W::folge,         {7, 1, 1}},
    {F::Mandatsart,   "Combo7",    "Mand-Art ",             tf::Tln_SEPA_Mandatsart,   T::Auswahl,        S::Abrechnung,    0,                  B::ImCode,  &W::mandatsart,    {6, 3, 1}},

    {F::Telefon,      "Text2(0)",  "Telefon (privat) ",     tf::tln_telefon,           T::Telefon,        S::Kommunikation, 0,                  B::Text,    &W::telefon,       {0, 1, 1}},
    {F::Mobil,        "Text2(1)",  "Mobil ",                tf::tln_mobil,             T::Telefon,        S::Kommunikation, 0,                  B::Text,    &W::mobil,         {2, 1, 1}},
    {F::Telefax,      "Text2(2)",  "Telefax ",              tf::tln_telefax,           T::Telefon,        S::Kommunikation, 0,                  B::Text,    &W::telefax,       {3, 1, 1}},
    {F::Email,        "Text2(3)",  "EMail ",                tf::tln_email,             T::Text,           S::Kommunikation, 0,                  B::Text,    &W::email,         {4, 1, 1}},
    {F::TelefonGesch, "Text2(4)",  "Telefon (gesch.) ",     tf::tln_telefon_gesch,     T::Telefon,        S::Kommunikation, 0,                  B::Text,    &W::telefon_gesch, {1, 1, 1}},
    {F::Briefanrede,  "Combo5",    "Briefanrede ",          tf::tln_briefanrede,       T::Eingabeauswahl, S::Kommunikation, 0,                  B::ImCode,  &W::briefanrede,   {5, 1, 1}},

    {F::Krankenkasse, "Text5(0)",  "Krankenkasse ",         tf::tln_krankenkasse,      T::Text,           S::Sonstiges,     0,                  B::Text,    &W::krankenkasse,  {0, 1, 1}},
    {F::KKNummer,     "Text5(1)",  "KK-Nummer ",            tf::tln_krankenkasse_nr,   T::Text,           S::Sonstiges,     0,                  B::Text,    &W::kk_nr,         {1, 1, 1}},
    {F::Bemerkung1,   "Text5(2)",  "Bemerkung ",            tf::tln_bemerkung1,        T::Text,           S::Sonstiges,     0,                  B::Text,    &W::bemerkung1,    {2, 1, 1}},
    {F::Bemerkung2,   "Text5(3)",  nullptr,                 tf::tln_bemerkung2,        T::Text,           S::Sonstiges,     0,                  B::Text,    &W::bemerkung2,    {3, 1, 1}},

    {F::Warte1,       "Combo4(0)", nullptr,                 tf::tln_warte1,            T::Auswahl,        S::Warteliste,    0,                  B::Auswahl, &W::warte1,        {0, 0, 1}},
    {F::Warte1Text,   "Text3(0)",  nullptr,                 tf::tln_warte1_text,       T::Text,           S::Warteliste,    0,                  B::Text,    &W::warte1_text,   {1, 0, 2}},
    {F::Warte2,       "Combo4(1)", nullptr,                 tf::tln_warte2,            T::Auswahl,        S::Warteliste,    0,                  B::Auswahl, &W::warte2,        {2, 0, 1}},
    {F::Warte2Text,   "Text3(1)",  nullptr,                 tf::tln_warte2_text,       T::Text,           S::Warteliste,    0,                  B::Text,    &W::warte2_text,   {3, 0, 2}},
    {F::Warte3,       "Combo4(2)", nullptr,                 tf::tln_warte3,            T::Auswahl,        S::Warteliste,    0,                  B::Auswahl, &W::warte3,        {4, 0, 1}},
    {F::Warte3Text,   "Text3(2)",  nullptr,                 tf::tln_warte3_text,       T::Text,           S::Warteliste,    0,                  B::Text,    &W::warte3_text,   {5, 0, 2}},
};
// clang-format on

// The waiting slots: the course group and the reason that goes with it.
struct Warteplatz {
  F gruppe, text;
};
inline constexpr Warteplatz Warteplaetze[] = {
    {F::Warte1, F::Warte1Text}, {F::Warte2, F::Warte2Text}, {F::Warte3, F::Warte3Text}};
} // namespace teilnehmerfelder

using teilnehmerfelder::Warteplaetze;
using teilnehmerfelder::Warteplatz;
inline constexpr const auto& Teilnehmerfelder = teilnehmerfelder::Tabelle;
inline constexpr std::size_t Teilnehmerfeldanzahl = std::size(teilnehmerfelder::Tabelle);

// The position of a field's row in the table; -1 (as size_t) for Keins.
constexpr std::size_t Teilnehmerfeldindex(Teilnehmerfeld feld) { return Feldindex(Teilnehmerfelder, feld); }

// The control of a field, as the tests and window pictures know it.
QString Teilnehmerfeld_Name(Teilnehmerfeld feld);

} // namespace velkaro
