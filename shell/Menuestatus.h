#pragma once
#include <QString>
#include <array>
#include <span>

namespace velkaro {

// The main window's menus and icons as data: what exists, where an icon sits, what
// it calls, and who sees it. The main window applies the tables; they are checked
// here without a window.

// One item of a menu array: index and caption ("-" a separator); a non-empty
// untermenue names the item array of its sub-menu.
struct Menuepunkt {
  int index;
  const char* text;
  const char* untermenue = "";
  bool sichtbar = true;  // design visibility
};

struct Menue {
  const char* name;     // the top menu's name, or empty for a sub-menu
  const char* text;
  const char* feld;     // name of the item array
  std::span<const Menuepunkt> punkte;
};

// The seven top menus in menu-bar order, then the three sub-menus.
std::span<const Menue> Menuetabelle();
const Menue* Menue_mit_Feld(const QString& feld);

// Icons of the bar: index into Picture1 (0..16; 9 and 13 are never shown).
struct Symbol {
  int index;
  const char* name;     // stem of the picture file
  int leiste;           // 1 left bar, 2 right bar
  int position;         // from 1 within the bar
  int abstand;          // quarter steps of extra space before the icon
  const char* tipp;
  const char* feld;     // menu handler that offers the same function
  int menuepunkt;
};
inline constexpr int Hoechster_Symbolindex = 16;
std::span<const Symbol> Symboltabelle();
const Symbol* Symbol_mit_Index(int index);

// Horizontal positions (twips) of the visible icons: bar 1 from x0 to the right,
// bar 2 from the right edge of the frame to the left; hidden icons take no room.
// Slots of hidden or unknown icons stay -1.
std::array<int, Hoechster_Symbolindex + 1> Icon_Position(
    const std::array<bool, Hoechster_Symbolindex + 1>& sichtbar, int x0, int symbolbreite,
    int rahmenbreite);

// Rights-dependent visibility: the element is a menu item ("MStamm(5)"), a whole top
// menu ("Menü_DB") or an icon ("Picture1(14)").
struct Sichtregel {
  const char* element;
  enum Art { NichtWartung, EbeneUnter, Immer } art;
  int schwelle = 0;
};
std::span<const Sichtregel> Sichtregeln();
// Whether a rights level lies below a threshold; level 0 (no access) never does.
bool Ebene_unter(int ebene, int schwelle);
bool Sichtbar(const Sichtregel& regel, int ebene, int benutzernummer);

// Name of one element of an array, as the objectName of its control.
QString Elementname(const QString& feld, int index);

} // namespace velkaro
