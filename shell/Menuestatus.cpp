#include "shell/Menuestatus.h"

#include "core/Codes.h"
#include "integrity/Integritaetstests.h"

#include <cmath>

namespace velkaro {
namespace {

constexpr Menuepunkt Datei[] = {
    {1, "Drucker einstellen"}, {2, "Programminfo"}, {3, "Handbuch"}, {4, "-"},
    {5, "Einrichtungswechsel"}, {6, "Benutzerwechsel"}, {7, "-"}, {8, "Velkaro verlassen"}};
constexpr Menuepunkt Dozent[] = {{1, "Dozentendaten pflegen"}, {2, "neuen Dozenten anlegen"},
                                 {3, "-"}, {4, "Dozentenliste"}, {5, "-"}, {6, "Schriftverkehr"}};
constexpr Menuepunkt Teilnehmer[] = {
    {10, "Teilnehmerdaten pflegen"}, {20, "neuen Teilnehmer anlegen"}, {22, "-"},
    {24, "Anmeldungen importieren"}, {26, "Anmeldungen"}, {38, "-"}, {40, "Teilnehmerliste"},
    {50, "Warteliste"}, {60, "personenbez. Auswertungen", "MTListe"}, {70, "-"},
    {80, "Teilnahmegebühren verbuchen"}, {90, "Teilnahmegebühren einziehen"},
    {100, "Kontoauszug erstellen"}, {110, "-"}, {120, "Schriftverkehr"}};
constexpr Menuepunkt TListe[] = {
    {1, "Rückstandsliste"}, {2, "Überzahlungsliste"}, {3, "Liste der offenen Sollstellungen"}};
constexpr Menuepunkt Kurs[] = {
    {1, "Kursdaten pflegen"}, {2, "neuen Kurs anlegen"}, {3, "-"}, {4, "Kursliste"},
    {5, "Liste freier Plätze"}, {6, "-"}, {7, "Kurssollstellung"}, {10, "-", "", false},
    {15, "Kursdaten uploaden (FTP)", "", false}};
constexpr Menuepunkt Statistik[] = {
    {1, "Kursstatistiken"}, {2, "-"}, {3, "Sollstellungsnachweis"}, {4, "Umsatznachweis"},
    {5, "Finanzübersicht"}, {6, "-"}, {7, "Rückstandsliste"}, {8, "Überzahlungsliste"},
    {9, "Liste der offenen Sollstellungen"}};
constexpr Menuepunkt Stamm[] = {
    {1, "Eigene-Stammdaten"}, {2, "Kursgruppenstruktur", "MKursart"}, {3, "Vorlagenverwaltung"},
    {4, "-"}, {5, "Benutzerprofil"}, {6, "Passwort"}, {7, "-"}, {8, "Netzwerksperren"},
    {9, "Benutzersperren"}};
constexpr Menuepunkt Kursart[] = {{1, "Kursgruppenstruktur definieren"},
                                  {2, "Kursgruppenstruktur drucken"}};
constexpr Menuepunkt DB[] = {{1, "Datenbanktools", "MDBTools"}, {2, "Datenintegrität"},
                             {10, "Sepa-Umstellung"}};
constexpr Menuepunkt DBTools[] = {{1, "Datenbank reparieren"}, {2, "Datenbank komprimieren"}};

const Menue Menues[] = {
    {"Menü_Datei", "Datei", "MDatei", Datei},
    {"Menü_Dozent", "Dozenten", "MDozent", Dozent},
    {"Menü_Teilnehmer", "Teilnehmer", "MTeilnehmer", Teilnehmer},
    {"Menü_Kurse", "Kursdaten", "MKurs", Kurs},
    {"Menü_Statistik", "Auswertungen", "MStatistik", Statistik},
    {"Menü_Stamm", "Stammdaten", "MStamm", Stamm},
    {"Menü_DB", "Datenbank", "MDB", DB},
    {"", "personenbez. Auswertungen", "MTListe", TListe},
    {"", "Kursgruppenstruktur", "MKursart", Kursart},
    {"", "Datenbanktools", "MDBTools", DBTools},
};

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
    {15, "eye", 2, 3, 0, "Datenintegrität prüfen", "MDB", 2},
    {3, "stamm", 2, 4, 1, "Stammdaten", "MStamm", 1},
    {7, "drucker", 2, 5, 0, "Druckerkonfiguration", "MDatei", 1},
    {14, "keycode", 2, 6, 0, "eigenes Zugangspasswort verändern", "MStamm", 6},
    {10, "word", 2, 7, 1, "Vorlagenverwaltung starten", "MStamm", 3},
};

// Positions tried in bar 1 and bar 2.
constexpr int Leistenplaetze[3] = {0, 8, 10};

constexpr Sichtregel Regeln[] = {
    {"Picture1(14)", Sichtregel::NichtWartung},
    {"MStamm(6)", Sichtregel::NichtWartung},
    {"MStamm(5)", Sichtregel::EbeneUnter, 2},
    {"MStamm(7)", Sichtregel::EbeneUnter, 2},
    {"MStamm(8)", Sichtregel::EbeneUnter, 2},
    {"MStamm(9)", Sichtregel::EbeneUnter, 2},
    // The tests can delete: menu item and icon follow the one rule of the dialog.
    {"MDB(2)", Sichtregel::EbeneUnter, Datenintegritaet_Ebene},
    {"MTeilnehmer(60)", Sichtregel::EbeneUnter, 3},
    {"MTeilnehmer(70)", Sichtregel::EbeneUnter, 3},
    {"MKursart(1)", Sichtregel::EbeneUnter, 3},
    {"MDozent(2)", Sichtregel::EbeneUnter, 4},
    {"MTeilnehmer(20)", Sichtregel::EbeneUnter, 4},
    {"MKurs(2)", Sichtregel::EbeneUnter, 4},
    {"MKurs(5)", Sichtregel::EbeneUnter, 4},
    {"MKurs(6)", Sichtregel::EbeneUnter, 4},
    // Money moves only at the levels that may move it: items, icons and windows alike.
    {"MKurs(7)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"MTeilnehmer(80)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"MTeilnehmer(90)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"Menü_DB", Sichtregel::EbeneUnter, 4},
    {"Picture1(6)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"Picture1(8)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"Picture1(15)", Sichtregel::EbeneUnter, Datenintegritaet_Ebene},
    {"Picture1(16)", Sichtregel::EbeneUnter, Geldbewegung_Ebene},
    {"MStamm(3)", Sichtregel::Immer},
    {"Picture1(10)", Sichtregel::Immer},
};

} // namespace

std::span<const Menue> Menuetabelle() { return Menues; }

const Menue* Menue_mit_Feld(const QString& feld) {
  for (const Menue& m : Menues)
    if (feld == QLatin1String(m.feld)) return &m;
  return nullptr;
}

std::span<const Symbol> Symboltabelle() { return Symbole; }

const Symbol* Symbol_mit_Index(int index) {
  for (const Symbol& s : Symbole)
    if (s.index == index) return &s;
  return nullptr;
}

std::array<int, Hoechster_Symbolindex + 1> Icon_Position(
    const std::array<bool, Hoechster_Symbolindex + 1>& sichtbar, int x0, int symbolbreite,
    int rahmenbreite) {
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
      ++k;
      if (!sichtbar[gefunden->index]) continue;
      const int extra = static_cast<int>(std::lround(gefunden->abstand * 0.25 * schritt));
      const int links_kante = x + richtung * extra;
      links[gefunden->index] = links_kante;
      x = links_kante + richtung * schritt;
    }
  };
  leiste(1, x0, +1);
  leiste(2, rahmenbreite - symbolbreite - 100, -1);
  return links;
}

std::span<const Sichtregel> Sichtregeln() { return Regeln; }

bool Sichtbar(const Sichtregel& r, int ebene, int benutzernummer) {
  switch (r.art) {
  case Sichtregel::NichtWartung: return benutzernummer != 0;
  case Sichtregel::EbeneUnter: return Ebene_unter(ebene, r.schwelle);
  case Sichtregel::Immer: return true;
  }
  return true;
}

bool Ebene_unter(int ebene, int schwelle) { return ebene >= 1 && ebene < schwelle; }

QString Elementname(const QString& feld, int index) {
  return feld + u'(' + QString::number(index) + u')';
}

} // namespace velkaro
