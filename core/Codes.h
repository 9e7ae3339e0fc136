#pragma once
#include <QString>

class QComboBox;

namespace velkaro {

// Lock areas of netz.dat; record id -1 locks a whole area, area -1 the whole database.
namespace Bereich {
enum : int {
  Datenbank = -1,
  Teilnehmer = 1,
  Dozenten = 2,
  Kurse = 3,
  Gebuehreneinzug = 4,
  Stammdaten = 5,
  Kursstruktur = 6,
  Sollstellung = 7,
  Buchungen = 8,
  DozentenAbr = 9,
  Vorlagen = 10,
};
}
QString Bereichscode_Text(int bereich);

// Booking types of bch_bu_art.
namespace Buchungsart {
enum : int {
  ZahlungseingangLastschrift = 1,
  Zahlungseingang = 2,
  Ruecklastschrift = 3,
  Gebuehrenkorrektur = 4,
  Saldokorrektur = 5,
  Rueckueberweisung = 6,
  Ruecklastschriftgebuehr = 7,
  SollstellungTeilnahmegebuehr = 10,
  SollstellungKorrekturen = 11,
};
}
// The booking types are walked by list position 1..9: positions 8 and 9 stand for
// the debit codes 10 and 11.
int Buchungsart_Code(int position);
// The type's text; with mit_vorzeichen exactly 1 its sign hint behind it (" (+)").
QString Buchungsart_Text(int position, int mit_vorzeichen);
// The text of a stored booking type code (bch_bu_art); empty for an unknown code.
QString Buchungsart_Name(int code);
// The types of manual bookings (positions 2 to 7) with their hints, item data the
// code, nothing selected.
void Buchungsarten_in_Combo(QComboBox* box);

// Kind of a SEPA mandate (Tln_SEPA_Mandatsart) and of the next debit (Tln_SEPA_ErstFolgeLS).
namespace Mandatsart {
enum : int { Einzelmandat = 1, Dauermandat = 2 };
}
namespace Lastschriftfolge {
enum : int { Erstlastschrift = 1, Folgelastschrift = 2 };
}

// Payment types of tln_zahlungsart.
namespace Zahlungsart {
enum : int { Lastschrift = 1, Ueberweisung = 2, Barzahlung = 3, Scheck = 4 };
}
QString Zahlungsart_Text(int art);
void Zahlungsart_in_Combo(QComboBox* box, int auswahl);

// Person kinds of templates (vorl_kategorie, Aufrufmodus_Vorlagen); Alle only in filters.
namespace Personenart {
enum : int { Alle = 0, Teilnehmer = 10, Dozenten = 20, Kurse = 30 };
}
QString Personenart_Text(int art);
QString Personenart_Text2(int art);
void Personenart_in_Combo(QComboBox* box, int mitAlle, int auswahl);

// Salutations.
QString Briefanrede(const QString& anrede);
QString Anrede_bilden(const QString& anrede, int fall);

// Rights levels below this one move money (bookings, fee debits, the direct debit);
// menus, icons and the windows themselves follow the one rule.
inline constexpr int Geldbewegung_Ebene = 4;
bool Geld_bewegen_erlaubt(int ebene);
// The refusal a money window shows to a level that may not move money.
QString Geldbewegung_verweigert();

// The other thresholds of the rights levels (1 the highest): a level below one may.
// Users, locks and sign-ons are administered, and broken enrolments deleted, at level 1.
inline constexpr int Verwaltung_Ebene = 2;
// The course structure is changed below level 3.
inline constexpr int Kursstruktur_Ebene = 3;
// The database menu (repair, compaction, the consistency tests) is there below level 4.
inline constexpr int Datenbank_Ebene = 4;
// Level 5 reads only: records, enrolments, registrations and templates change below it.
inline constexpr int Aenderung_Ebene = 5;
// The institution's master data change below level 3.
inline constexpr int Stammdaten_Ebene = 3;
// A registration makes a new participant below level 4.
inline constexpr int Anmeldung_Neuanlage_Ebene = 4;
// Whether a rights level lies below a threshold; level 0 (no access) never does.
bool Ebene_erlaubt(int ebene, int schwelle);
// The check every writing handler makes itself, whichever way it was reached: true
// when the current facility's level lies below the threshold, else the refusal is
// shown and false returned.
bool Recht_pruefen(int schwelle);
// The same with the window's own refusal (the money windows name what they refuse).
bool Recht_pruefen(int schwelle, const QString& verweigerung);
QString Berechtigung_verweigert();

} // namespace velkaro
