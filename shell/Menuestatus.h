#pragma once
#include <QString>
#include <array>
#include <span>
#include <vector>

namespace velkaro {

// The main window's menus and icons as data: what exists, where an icon sits, what
// it calls, and who sees it. The main window applies the tables; they are checked
// here without a window.

// Who sees an element, by rights level and sign-on; level 0 (no access) counts as
// the lowest rights.
struct Sichtregel {
  enum Art { Keine, NichtWartung, EbeneUnter, Immer } art = Keine;
  int schwelle = 0;
};
// Whether a rights level lies below a threshold; level 0 (no access) never does.
bool Ebene_unter(int ebene, int schwelle);
bool Sichtbar(const Sichtregel& regel, int ebene, int benutzernummer);

// What a menu command runs: the window it opens, or the step it takes itself.
enum class Befehlsziel {
  Keins, // separators, sub-menu headers and the item never shown
  Drucker,
  Proginformation,
  Handbuch,
  Einrichtungswechsel,
  Benutzerwechsel,
  Beenden,
  Dozenten,
  Teilnehmer,
  Anmeldungen_importieren,
  Anmeldungen,
  WarteListe,
  Buchungen,
  DATA,
  Kurswahl,
  Kursbearbeitung,
  KursSollstellung,
  KursStatistik,
  DruckListen,
  KursListen,
  PersonenWahl,
  FinanzListen,
  Stammdaten,
  Kursart,
  Vorlagen,
  User,
  Passwort,
  Netzwerksperren,
  Benutzersperren,
  Datenintegritaet,
  Sepa_Umstellung,
  Datenbankwerkzeuge,
};
// The opening values a command sets before its window: the opening mode it gives
// (one of the shared Aufrufmodus_ values, set to `modus`), and what the window starts
// without (no record, no course, no recipient given).
enum class Aufruf { Keiner, Listen, Dozenten, Teilnehmer, Kurs, Kursart, Vorlagen };
enum class Ohne { Nichts, Datensatz, Kurs, Empfaenger };
struct Befehl {
  Befehlsziel ziel = Befehlsziel::Keins;
  Aufruf aufruf = Aufruf::Keiner;
  int modus = 0;
  Ohne ohne = Ohne::Nichts;
};
// Sets the command's opening values in the shared state.
void Vorgaben_setzen(const Befehl& befehl);

// One item of a menu array: index and caption ("-" a separator), its command, who
// sees it; a non-empty untermenue names the item array of its sub-menu.
struct Menuepunkt {
  int index;
  const char* text;
  Befehl befehl = {};
  Sichtregel regel = {};
  const char* untermenue = "";
  bool sichtbar = true;    // design visibility
  bool immer_frei = false; // stays enabled while the menus are switched off
};

struct Menue {
  const char* name; // the top menu's name, or empty for a sub-menu
  const char* text;
  const char* feld; // name of the item array
  std::span<const Menuepunkt> punkte;
  Sichtregel regel = {};
};

// The seven top menus in menu-bar order, then the three sub-menus: the one table of
// the menu commands, from which menus, their state and the clicks are served.
std::span<const Menue> Menuetabelle();
const Menue* Menue_mit_Feld(const QString& feld);
// The item of a menu array that runs a command; nullptr for every other (separators,
// sub-menu headers, unknown items).
const Menuepunkt* Menuebefehl(const QString& feld, int index);

// Icons of the bar: index into Picture1 (0..16; 9 and 13 are never shown).
struct Symbol {
  int index;
  const char* name; // stem of the picture file
  int leiste;       // 1 left bar, 2 right bar
  int position;     // from 1 within the bar
  int abstand;      // quarter steps of extra space before the icon
  const char* tipp;
  const char* feld; // menu handler that offers the same function
  int menuepunkt;
  Sichtregel regel = {}; // who sees the icon when not the item's rule
};
inline constexpr int Hoechster_Symbolindex = 16;
std::span<const Symbol> Symboltabelle();
const Symbol* Symbol_mit_Index(int index);

// Horizontal positions (twips) of the visible icons: bar 1 from x0 to the right,
// bar 2 from the right edge of the frame to the left; hidden icons take no room.
// Slots of hidden or unknown icons stay -1.
std::array<int, Hoechster_Symbolindex + 1> Icon_Position(const std::array<bool, Hoechster_Symbolindex + 1>& sichtbar,
                                                         int x0, int symbolbreite, int rahmenbreite);

// Rights-dependent visibility of the elements that have a rule: menu items
// ("MStamm(5)"), whole top menus ("Menü_DB") and icons ("Picture1(14)"), an icon
// following the item whose command it offers.
struct Sichtelement {
  QString element;
  Sichtregel regel;
};
std::vector<Sichtelement> Sichtregeln();

// Name of one element of an array, as the objectName of its control.
QString Elementname(const QString& feld, int index);

} // namespace velkaro
