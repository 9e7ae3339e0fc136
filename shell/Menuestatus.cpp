/*
 * Holds the menus, their items and the icons as constant tables, together with the functions that
 * read them. Main builds its widgets from Menuetabelle and Symboltabelle; on a click Menuebefehl
 * finds the item's command and Vorgaben_setzen writes its presets into the shared state G.
 * Sichtregeln gathers the rules of all rows under the element names, and Sichtbar decides each one
 * for a level and a user number. Icon_Position works out where the visible icons stand. Rows refer
 * to each other by field name and index, so those have to be changed together.
 */
#include "shell/Menuestatus.h"

#include "core/Codes.h"
#include "core/Global.h"
#include "billing/FinanzDrucken.h"
#include "lists/Kurslistenlauf.h"
#include "lists/Listenabfragen.h"
#include "lists/PersonenWahl.h"

#include <cmath>

namespace velkaro {
namespace {

// Short form for the table rows. Ebene_unter judges the threshold later, when a user's level is
// known.
constexpr Sichtregel unter(int schwelle) { return {Sichtregel::EbeneUnter, schwelle}; }
constexpr Sichtregel Ohne_Wartung{Sichtregel::NichtWartung};
// Not the same as no rule: a row with Immer enters the list from Sichtregeln and is actively
// shown, while a row without a rule is left as it was created.
constexpr Sichtregel Immer{Sichtregel::Immer};
// Money moves only at the levels that may move it: items, icons and windows alike.
constexpr Sichtregel Geldbewegung = unter(Geldbewegung_Ebene);
// The menu item is level 1's, whose run may delete broken enrolments; the eye icon
// follows the database menu, and at levels 2 and 3 the tests only report.
constexpr Sichtregel Integritaet = unter(Verwaltung_Ebene);
// The icon can be visible where its menu item is hidden. Its click still works, because
// Menuebefehl looks at the command and not at the rule.
constexpr Sichtregel Integritaetssymbol = unter(Datenbank_Ebene);

using Z = Befehlsziel;
using A = Aufruf;
using O = Ohne;

// A row gives index, text, command, rule, sub-menu, visible and always enabled; what is left out
// keeps its default. The index is looked up by value and need not be continuous, but it is part of
// the element name and icons refer to it.
constexpr Menuepunkt Datei[] = {{1, "Drucker einstellen", {Z::Drucker}},
                                {2, "Programminfo", {Z::Proginformation}},
                                {3, "Handbuch", {Z::Handbuch}},
                                {4, "-"},
                                {5, "Einrichtungswechsel", {Z::Einrichtungswechsel}},
                                {6, "Benutzerwechsel", {Z::Benutzerwechsel}},
                                {7, "-"},
                                {8, "Velkaro verlassen", {Z::Beenden}}};
constexpr Menuepunkt Dozent[] = {
    {1, "Dozentendaten pflegen", {Z::Dozenten, A::Dozenten, Personenaufruf::Pflege, O::Datensatz}},
    {2, "neuen Dozenten anlegen", {Z::Dozenten, A::Dozenten, Personenaufruf::Neu, O::Datensatz}, unter(4)},
    {3, "-"},
    {4, "Dozentenliste", {Z::DruckListen, A::Listen, Listenart::Dozenten, O::Datensatz}},
    {5, "-"},
    {6, "Schriftverkehr", {Z::PersonenWahl, A::Listen, Personenwahlart::Briefe_Dozenten, O::Datensatz}}};
// Item 60 has no command and only opens MTListe. Separator 70 carries the same rule, so both
// disappear together.
constexpr Menuepunkt Teilnehmer[] = {
    {10, "Teilnehmerdaten pflegen", {Z::Teilnehmer, A::Teilnehmer, Personenaufruf::Pflege, O::Datensatz}},
    {20, "neuen Teilnehmer anlegen", {Z::Teilnehmer, A::Teilnehmer, Personenaufruf::Neu, O::Datensatz}, unter(4)},
    {22, "-"},
    {24, "Anmeldungen importieren", {Z::Anmeldungen_importieren}},
    {26, "Anmeldungen", {Z::Anmeldungen}},
    {38, "-"},
    {40, "Teilnehmerliste", {Z::DruckListen, A::Listen, Listenart::Teilnehmer, O::Datensatz}},
    {50, "Warteliste", {Z::WarteListe, A::Keiner, 0, O::Datensatz}},
    {60, "personenbez. Auswertungen", {}, unter(3), "MTListe"},
    {70, "-", {}, unter(3)},
    {80, "Teilnahmegebühren verbuchen", {Z::Buchungen}, Geldbewegung},
    {90, "Teilnahmegebühren einziehen", {Z::DATA}, Geldbewegung},
    {100, "Kontoauszug erstellen", {Z::PersonenWahl, A::Listen, Personenwahlart::Kontoauszuege, O::Datensatz}},
    {110, "-"},
    {120, "Schriftverkehr", {Z::PersonenWahl, A::Listen, Personenwahlart::Briefe_Teilnehmer, O::Datensatz}}};
// The same three lists appear in Statistik as items 7 to 9 with the same presets, so a change here
// belongs there too.
constexpr Menuepunkt TListe[] = {
    {1, "Rückstandsliste", {Z::DruckListen, A::Listen, Listenart::Rueckstaende, O::Datensatz}},
    {2, "Überzahlungsliste", {Z::DruckListen, A::Listen, Listenart::Ueberzahlungen, O::Datensatz}},
    {3, "Liste der offenen Sollstellungen", {Z::DruckListen, A::Listen, Listenart::Offene_Sollstellungen, O::Datensatz}}};
// Items 10 and 15 are created invisible and have no rule, so Menue_Berechtigung never shows them.
// Separator 6 shares the rule of item 5 above it.
constexpr Menuepunkt Kurs[] = {
    {1, "Kursdaten pflegen", {Z::Kurswahl, A::Kurs, Kursaufruf::Normal, O::Kurs}},
    {2, "neuen Kurs anlegen", {Z::Kursbearbeitung, A::Kurs, Kursaufruf::Normal, O::Kurs}, unter(4)},
    {3, "-"},
    {4, "Kursliste", {Z::KursListen, A::Listen, Kurslistenart::Kursliste, O::Datensatz}},
    {5, "Liste freier Plätze", {Z::KursListen, A::Listen, Kurslistenart::Freie_Plaetze, O::Datensatz}, unter(4)},
    {6, "-", {}, unter(4)},
    {7, "Kurssollstellung", {Z::KursSollstellung, A::Kurs, Kursaufruf::Normal, O::Kurs}, Geldbewegung},
    {10, "-", {}, {}, "", false},
    {15, "Kursdaten uploaden (FTP)", {}, {}, "", false}};
// The modes of the different list windows all end up in G.Aufrufmodus_Listen. A value has meaning
// only for the window in its own row, so target and mode must be changed as a pair.
constexpr Menuepunkt Statistik[] = {
    {1, "Kursstatistiken", {Z::KursStatistik}},
    {2, "-"},
    {3, "Sollstellungsnachweis", {Z::FinanzListen, A::Listen, Listentyp::Sollstellungsnachweis}},
    {4, "Umsatznachweis", {Z::FinanzListen, A::Listen, Listentyp::Umsatznachweis}},
    {5, "Finanzübersicht", {Z::FinanzListen, A::Listen, Listentyp::Finanzuebersicht}},
    {6, "-"},
    {7, "Rückstandsliste", {Z::DruckListen, A::Listen, Listenart::Rueckstaende, O::Datensatz}},
    {8, "Überzahlungsliste", {Z::DruckListen, A::Listen, Listenart::Ueberzahlungen, O::Datensatz}},
    {9, "Liste der offenen Sollstellungen", {Z::DruckListen, A::Listen, Listenart::Offene_Sollstellungen, O::Datensatz}}};
// Separator 7 has the rule of items 5, 8 and 9. For a user below those rights they all go and no
// stray line remains at the end of the menu.
constexpr Menuepunkt Stamm[] = {
    {1, "Eigene-Stammdaten", {Z::Stammdaten}},
    {2, "Kursgruppenstruktur", {}, {}, "MKursart"},
    {3, "Vorlagenverwaltung", {Z::Vorlagen, A::Vorlagen, Personenart::Alle, O::Empfaenger}, Immer},
    {4, "-"},
    {5, "Benutzerprofil", {Z::User}, unter(2)},
    {6, "Passwort", {Z::Passwort}, Ohne_Wartung},
    {7, "-", {}, unter(2)},
    {8, "Netzwerksperren", {Z::Netzwerksperren}, unter(2)},
    {9, "Benutzersperren", {Z::Benutzersperren}, unter(2)}};
constexpr Menuepunkt Kursart[] = {
    {1, "Kursgruppenstruktur definieren", {Z::Kursart, A::Kursart, Kursartaufruf::Bearbeiten, O::Datensatz}, unter(3)},
    {2, "Kursgruppenstruktur drucken", {Z::DruckListen, A::Listen, Listenart::Kursstruktur, O::Datensatz}}};
constexpr Menuepunkt DB[] = {
    {1, "Datenbanktools", {}, {}, "MDBTools"},
    {2, "Datenintegrität", {Z::Datenintegritaet, A::Kursart, Kursartaufruf::Bearbeiten, O::Kurs}, Integritaet},
    // Reachable only through its top menu, so it may stay enabled.
    {10, "Sepa-Umstellung", {Z::Sepa_Umstellung, A::Kursart, Kursartaufruf::Bearbeiten, O::Kurs}, {}, "", true, true}};
// The tool is chosen by the item's index.
constexpr Menuepunkt DBTools[] = {{1, "Datenbank reparieren", {Z::Datenbankwerkzeuge}},
                                  {2, "Datenbank komprimieren", {Z::Datenbankwerkzeuge}}};

// Rows with a name form the menu bar in this order; rows without one are sub-menus, reached by an
// item whose sub-menu entry equals their field. A visibility rule needs a row with a name, because
// Sichtregeln uses it as the element name.
const Menue Menues[] = {
    {"Menü_Datei", "Datei", "MDatei", Datei},
    {"Menü_Dozent", "Dozenten", "MDozent", Dozent},
    {"Menü_Teilnehmer", "Teilnehmer", "MTeilnehmer", Teilnehmer},
    {"Menü_Kurse", "Kursdaten", "MKurs", Kurs},
    {"Menü_Statistik", "Auswertungen", "MStatistik", Statistik},
    {"Menü_Stamm", "Stammdaten", "MStamm", Stamm},
    {"Menü_DB", "Datenbank", "MDB", DB, unter(4)},
    {"", "personenbez. Auswertungen", "MTListe", TListe},
    {"", "Kursgruppenstruktur", "MKursart", Kursart},
    {"", "Datenbanktools", "MDBTools", DBTools},
};

// For example, Soll is button Picture1[8], fifth in bar 1 with one quarter step of extra space; it
// runs MKurs(7) and takes over that item's rule. Positions within a bar must run from 1 without
// gaps, or Icon_Position finds none of the icons behind the gap.
constexpr Symbol Symbole[] = {
    {0, "dozent", 1, 1, 0, "Dozentendaten erfassen und pflegen", "MDozent", 1},
    {4, "teilneh", 1, 2, 0, "Teilnehmerdaten erfassen und pflegen", "MTeilnehmer", 10},
    {12, "kursart", 1, 3, 1, "Kurse erfassen und bearbeiten", "MKurs", 1},
    {5, "diagram", 1, 4, 0, "Kurs- und Kursklassen-Statistiken erstellen", "MStatistik", 1},
    {8, "Soll", 1, 5, 1, "Kurssollstellung durchführen", "MKurs", 7},
    {6, "Geld", 1, 6, 0, "Buchungen erfassen", "MTeilnehmer", 80},
    {16, "Disc", 1, 7, 0, "Lastschrifteinzug durchführen", "MTeilnehmer", 90},
    {11, "KtoAz", 1, 8, 0, "Kontoauszug für Teilnehmer erstellen", "MTeilnehmer", 100},
    {1, "ende", 2, 1, 0, "Velkaro verlassen", "MDatei", 8},
    {2, "info", 2, 2, 1, "Programm- u. Systeminfo", "MDatei", 2},
    {15, "eye", 2, 3, 0, "Datenintegrität prüfen", "MDB", 2, Integritaetssymbol},
    {3, "stamm", 2, 4, 1, "Stammdaten", "MStamm", 1},
    {7, "drucker", 2, 5, 0, "Druckerkonfiguration", "MDatei", 1},
    {14, "keycode", 2, 6, 0, "eigenes Zugangspasswort verändern", "MStamm", 6},
    {10, "word", 2, 7, 1, "Vorlagenverwaltung starten", "MStamm", 3},
};

// Positions tried in bar 1 and bar 2.
constexpr int Leistenplaetze[3] = {0, 8, 10};

} // namespace

std::span<const Menue> Menuetabelle() { return Menues; }

const Menue* Menue_mit_Feld(const QString& feld) {
  for (const Menue& m : Menues)
    if (feld == QLatin1String(m.feld)) return &m;
  return nullptr;
}

// Null stands for an unknown field, an unknown index and an item without a command, such as a
// separator or a sub-menu header. Callers can treat all three as nothing to do.
const Menuepunkt* Menuebefehl(const QString& feld, int index) {
  const Menue* menue = Menue_mit_Feld(feld);
  if (!menue) return nullptr;
  for (const Menuepunkt& p : menue->punkte)
    if (p.index == index) return p.befehl.ziel == Befehlsziel::Keins ? nullptr : &p;
  return nullptr;
}

void Vorgaben_setzen(const Befehl& b) {
  // Stays null for Keiner, so a command without a mode leaves all modes as an earlier command set
  // them.
  int* modus = nullptr;
  switch (b.aufruf) {
  case Aufruf::Keiner: break;
  case Aufruf::Listen: modus = &G.Aufrufmodus_Listen; break;
  case Aufruf::Dozenten: modus = &G.Aufrufmodus_Dozenten; break;
  case Aufruf::Teilnehmer: modus = &G.Aufrufmodus_Teilnehmer; break;
  case Aufruf::Kurs: modus = &G.Aufrufmodus_Kurs; break;
  case Aufruf::Kursart: modus = &G.Aufrufmodus_Kursart; break;
  case Aufruf::Vorlagen: modus = &G.Aufrufmodus_Vorlagen; break;
  }
  if (modus) *modus = b.modus;
  // Clears the record an earlier window may have left in G, so that the new one starts without a
  // selection. MDozent(2), for instance, sets the mode to Neu and Datensatz_ID to 0.
  switch (b.ohne) {
  case Ohne::Nichts: break;
  case Ohne::Datensatz: G.Datensatz_ID = 0; break;
  case Ohne::Kurs: G.Kurs_ID = 0; break;
  case Ohne::Empfaenger: G.Empfaenger_vorgegeben = 0; break;
  }
}

std::span<const Symbol> Symboltabelle() { return Symbole; }

const Symbol* Symbol_mit_Index(int index) {
  for (const Symbol& s : Symbole)
    if (s.index == index) return &s;
  return nullptr;
}

// Returns left edges in twips by icon index, -1 for icons without a place. Bar 1 grows from x0 to
// the right, bar 2 from the right edge to the left. With x0 = 120 and a width of 540, the first
// three icons of bar 1 stand at 120, 760 and 1560.
std::array<int, Hoechster_Symbolindex + 1> Icon_Position(const std::array<bool, Hoechster_Symbolindex + 1>& sichtbar,
                                                         int x0, int symbolbreite, int rahmenbreite) {
  std::array<int, Hoechster_Symbolindex + 1> links;
  links.fill(-1);
  const int schritt = symbolbreite + 100;
  auto leiste = [&](int nummer, int x, int richtung) {
    int k = 1;
    for (int versuch = 0; versuch < Leistenplaetze[nummer]; ++versuch) {
      const Symbol* gefunden = nullptr;
      for (const Symbol& s : Symbole)
        if (s.leiste == nummer && s.position == k) gefunden = &s;
      if (!gefunden) continue;
      // Moves on before the visibility check: a hidden icon uses up its position but no room, and
      // its extra space goes as well. With icon 4 hidden, icon 12 moves from 1560 to 920.
      ++k;
      if (!sichtbar[gefunden->index]) continue;
      // The extra space counts in quarter steps: at a step of 640, a value of 1 adds 160. It lies
      // before the icon in the bar's direction, so in bar 2 it is on the right.
      const int extra = static_cast<int>(std::lround(gefunden->abstand * 0.25 * schritt));
      const int links_kante = x + richtung * extra;
      links[gefunden->index] = links_kante;
      x = links_kante + richtung * schritt;
    }
  };
  leiste(1, x0, +1);
  // The first icon of bar 2 keeps 100 twips from the frame's right edge: in a frame 15150 wide it
  // starts at 14510.
  leiste(2, rahmenbreite - symbolbreite - 100, -1);
  return links;
}

std::vector<Sichtelement> Sichtregeln() {
  std::vector<Sichtelement> regeln;
  for (const Menue& m : Menues) {
    if (m.regel.art != Sichtregel::Keine) regeln.push_back({QString::fromUtf8(m.name), m.regel});
    for (const Menuepunkt& p : m.punkte)
      if (p.regel.art != Sichtregel::Keine)
        regeln.push_back({Elementname(QString::fromUtf8(m.feld), p.index), p.regel});
  }
  for (const Symbol& s : Symbole) {
    const Menuepunkt* p = Menuebefehl(QString::fromUtf8(s.feld), s.menuepunkt);
    // The icon's own rule comes first, otherwise that of its menu item applies, so that both
    // disappear together. Of the rows above, only the eye icon has its own.
    const Sichtregel regel = s.regel.art != Sichtregel::Keine ? s.regel : p ? p->regel : Sichtregel{};
    if (regel.art != Sichtregel::Keine) regeln.push_back({Elementname(QStringLiteral("Picture1"), s.index), regel});
  }
  return regeln;
}

bool Sichtbar(const Sichtregel& r, int ebene, int benutzernummer) {
  switch (r.art) {
  case Sichtregel::Keine: return true;
  // User number 0 is the maintenance login, which is not offered the password item or its icon.
  case Sichtregel::NichtWartung: return benutzernummer != 0;
  case Sichtregel::EbeneUnter: return Ebene_unter(ebene, r.schwelle);
  case Sichtregel::Immer: return true;
  }
  // Reached only by a value outside the enumeration; the element then stays visible.
  return true;
}

bool Ebene_unter(int ebene, int schwelle) { return Ebene_erlaubt(ebene, schwelle); }

// Gives names such as MKurs(7). The same text serves as object name, as key in Main's element
// table and in the list of write commands, so the format must not be changed in one place alone.
QString Elementname(const QString& feld, int index) { return feld + u'(' + QString::number(index) + u')'; }

} // namespace velkaro
