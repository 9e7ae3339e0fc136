// The report heads: master sheets, statistics, integrity test, finance reports, lists.
#include "output/Ausgabe.h"

#include "core/Global.h"

#include <algorithm>
#include <cmath>

namespace velkaro {
namespace {

// Field numbers in the head layout. A caption's value sits in the next field, so Links (1) pairs
// with LinksWert (2), and Rechts (3) with field 4, which has no name of its own.
constexpr int Links = 1, LinksWert = 2, Rechts = 3;

// One caption/value pair of a head on the line y; captions regular, values bold.
void Paar(int ziel, const Kopflayout& kl, int feld, const QString& beschriftung, const QString& wert, int y,
          int groesse, int spalte, int max_breite = 0) {
  // Caption and value each take position and alignment from their own field; only the value gets
  // the width limit.
  Text_ausgeben(ziel, beschriftung, kl(feld, spalte), y, groesse, Textstil::Normal, kl(feld, Kopfslot::Ausrichtung));
  Text_ausgeben(ziel, wert, kl(feld + 1, spalte), y, groesse, Textstil::Fett, kl(feld + 1, Kopfslot::Ausrichtung),
                max_breite);
}
// Prints a value without a caption, for a second row beneath a pair. Here feld is the value's own
// field, so callers pass LinksWert and not Links.
void Wert(int ziel, const Kopflayout& kl, int feld, const QString& wert, int y, int groesse, int spalte) {
  Text_ausgeben(ziel, wert, kl(feld, spalte), y, groesse, Textstil::Fett, kl(feld, Kopfslot::Ausrichtung));
}

// Callers run this before their title, because everything they print is placed from the y it
// leaves behind.
void Seitenkopf(int ziel, int a, const Seitenlayout& l, int& y) {
  if (ziel == Ziel_Drucker) Seitenkopf_Drucker(a, l, y);
}

void Titel(int ziel, const QString& titel, const Seitenlayout& l, int y, int groesse) {
  Text_ausgeben(ziel, titel, l.links, y, groesse, Textstil::Fett, Textausrichtung::Links);
}

void Kopfzeile(Exportdatei* datei, const QString& beschriftung, const QString& wert) {
  if (datei) datei->Felder_schreiben({beschriftung, wert});
}

// Rows are placed at fixed offsets from the incoming y, which moves only at the end. Starting at y
// = 50, the last row stands at 92 and y leaves as 97; with code 32 the last row is at 81 and y
// leaves as 91.
void Kurskopf(int ziel, int code, int& y, const Kopflayout& kl, const Kopftexte& kt, int c) {
  const int g = 10;
  Paar(ziel, kl, Links, QStringLiteral("Kursklasse"), kt.wert(1), y, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("ID"), kt.wert(0), y, g, c);
  Paar(ziel, kl, Links, QStringLiteral("Kursgruppe"), kt.wert(2), y + 5, g, c);
  Paar(ziel, kl, Links, QStringLiteral("Beschreibung"), kt.wert(3), y + 10, g, c);
  Paar(ziel, kl, Links, QStringLiteral("KursNr"), kt.wert(4), y + 15, g, c);
  // Each end of the range is filled in separately, so a missing end date still prints as "<start>
  // bis o.A." and the row never stays blank.
  const QString zeitraum = (kt.wert(5).isEmpty() ? QStringLiteral("o.A.") : kt.wert(5)) + QStringLiteral(" bis ") +
                           (kt.wert(6).isEmpty() ? QStringLiteral("o.A.") : kt.wert(6));
  const QString uhrzeit = (kt.wert(7).isEmpty() ? QStringLiteral("o.A.") : kt.wert(7)) + QStringLiteral(" - ") +
                          (kt.wert(8).isEmpty() ? QStringLiteral("o.A.") : kt.wert(8)) + QStringLiteral(" Uhr");
  Paar(ziel, kl, Links, QStringLiteral("Durchführungszeit"), zeitraum, y + 21, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("Uhrzeit"), uhrzeit, y + 21, g, c);
  Paar(ziel, kl, Links, QStringLiteral("Durchführungsort"), kt.wert(9), y + 26, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("Sitzungen"), kt.wert(11), y + 26, g, c);
  Wert(ziel, kl, LinksWert, kt.wert(10), y + 31, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("Wochentag"), kt.wert(16), y + 31, g, c);
  // The lecturer accounting ends here, without the lecturer rows and the participant limit. The
  // smaller step of 41 matches the shorter head.
  if (ziel == Ziel_Drucker && code == 32) {
    y += 41;
    return;
  }
  Paar(ziel, kl, Links, QStringLiteral("Dozent"), kt.wert(14), y + 37, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("max. Teilnehmer"), kt.wert(12), y + 37, g, c);
  Wert(ziel, kl, LinksWert, kt.wert(15), y + 42, g, c);
  y += 47;
}

// Two columns share the space: the counts on the right sit at fixed rows y + 5 to y + 15, while
// the left column grows downwards with the filters that are set. With no filter y moves by 20, and
// each row printed through zeile adds 5.
void Statistikkopf(int ziel, bool gruppe, int& y, const Kopflayout& kl, const Kopftexte& kt, int c) {
  const int g = 10;
  Paar(ziel, kl, Links, QStringLiteral("Kursklasse"), kt.wert(1), y, g, c);
  // The group's name ends before the caption on its right.
  const QString kurse = QStringLiteral("Anzahl Kurse");
  // Room for the group's name, taking the right caption to reach leftwards from its position. With
  // the caption at 150, a text width of 24.3 and the value at 50, this gives 150 - 25 - 1 - 50 =
  // 74. Rounding the width up and taking off 1 more keeps a gap.
  const int vor_kurse = kl(Rechts, c) - int(std::ceil(Textbreite(ziel, kurse, g, Textstil::Normal))) - 1 -
                        kl(LinksWert, c);
  // Overlapping columns could make the width zero or negative. It is held at 1 or more because 0
  // is what Paar uses when no width is given.
  if (gruppe) Paar(ziel, kl, Links, QStringLiteral("Kursgruppe"), kt.wert(2), y + 5, g, c, std::max(1, vor_kurse));
  Paar(ziel, kl, Rechts, kurse, kt.wert(5), y + 5, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("Anzahl Dozenten"), kt.wert(6), y + 10, g, c);
  Paar(ziel, kl, Rechts, QStringLiteral("Anzahl Sitzungen"), kt.wert(7), y + 15, g, c);
  // The left column goes on below the group row even when that row is not printed, so class and
  // group statistics have their filters at the same height.
  y += 10;
  // Moves y itself after printing, so filters that are left out leave no gap between the others.
  auto zeile = [&](const char* beschriftung, int slot) {
    Paar(ziel, kl, Links, QString::fromUtf8(beschriftung), kt.wert(slot), y, g, c);
    y += 5;
  };
  // A year assignment replaces the start and end dates; they are not looked at when slot 8 is
  // filled.
  if (!kt.wert(8).isEmpty()) {
    zeile("Jahreszuordnung", 8);
  } else {
    if (!kt.wert(3).isEmpty()) zeile("Beginndatum", 3);
    if (!kt.wert(4).isEmpty()) zeile("Endedatum", 4);
  }
  if (!kt.wert(9).isEmpty()) zeile("Veranstaltungsort", 9);
  // These two rows do not move y. The closing step of 10 covers them and is taken without a
  // lecturer too.
  if (!kt.wert(10).isEmpty()) {
    Paar(ziel, kl, Links, QStringLiteral("Dozent"), kt.wert(10), y, g, c);
    Wert(ziel, kl, LinksWert, kt.wert(11), y + 5, g, c);
  }
  y += 10;
}

} // namespace

// The tens digit of the code picks the layout and the full code picks the title. A code with no
// title of its own, such as 42, still gets the page head and the body of its family, here the
// group statistics.
void Kopf_Stammdaten(int ziel, int code, int a, const Seitenlayout& l, int& y, const Kopflayout& kl,
                     const Kopftexte& kt) {
  if (ziel != Ziel_Drucker) return;
  const int familie = code / 10;
  // Codes 60 to 89 and anything outside 10 to 99 leave before the job is named or y is changed.
  const bool bekannt = (code >= 10 && code <= 59) || (code >= 90 && code <= 99);
  if (!bekannt) return;
  const int c = Kopfslot::X_Drucker;
  QString titel;
  switch (code) {
  case 10: titel = QStringLiteral("Teilnehmerstammdaten"); break;
  case 20: titel = QStringLiteral("Dozentstammdaten"); break;
  case 30: titel = QStringLiteral("Kursstammdaten"); break;
  case 31: titel = QStringLiteral("Einzelkursstatistik"); break;
  case 32: titel = QStringLiteral("Dozentenabrechnung"); break;
  case 33: titel = QStringLiteral("Anwesenheitsliste"); break;
  case 41: titel = QStringLiteral("Gruppenstatistik"); break;
  case 51: titel = QStringLiteral("Klassenstatistik"); break;
  default:
    if (familie == 9) titel = QStringLiteral("Datenintegritätstest");
    break;
  }
  // Named before the page head, since drawing on the printer surface can start the job.
  Druckauftrag_benennen(titel);
  Seitenkopf(ziel, a, l, y);

  // All codes from 90 to 99 share this head: title and current date side by side, the smaller date
  // set 2 lower. It returns early because no record data follows.
  if (familie == 9) {
    Titel(ziel, titel, l, y, 12);
    Text_ausgeben(ziel, G.Tagesdatum, kl(1, Kopfslot::X_Drucker), y + 2, 10, Textstil::Normal,
                  kl(1, Kopfslot::Ausrichtung));
    y += 12;
    return;
  }

  if (!titel.isEmpty()) Titel(ziel, titel, l, y, 12);
  // The step is taken even without a title, so the body starts at the same height either way.
  y += 10;

  switch (familie) {
  case 1:
  case 2:
    Paar(ziel, kl, Links, QStringLiteral("ID"), kt.wert(0), y, 11, c);
    Paar(ziel, kl, Links, familie == 1 ? QStringLiteral("Teilnehmer") : QStringLiteral("Dozent"), kt.wert(1), y + 7, 11,
         c);
    // The second row stands at y + 7, which leaves 5 below it for what follows.
    y += 12;
    break;
  case 3: Kurskopf(ziel, code, y, kl, kt, c); break;
  case 4: Statistikkopf(ziel, true, y, kl, kt, c); break;
  case 5: Statistikkopf(ziel, false, y, kl, kt, c); break;
  default: break;
  }
}

void Kopf_Finanzuebersicht(int ziel, int code, int a, const Seitenlayout& l, int& y, const Kopflayout& kl,
                           const Kopftexte& kt) {
  if (ziel != Ziel_Drucker) return;
  if (code < 10 || code >= 20) return;
  Druckauftrag_benennen(QStringLiteral("Finanzübersicht"));
  Seitenkopf(ziel, a, l, y);
  // Codes 11 to 19 get the job name and page head only, and y stays where the page head put it.
  if (code != 10) return;
  const int c = Kopfslot::X_Drucker;
  Titel(ziel, QStringLiteral("Finanzübersicht"), l, y, 12);
  y += 10;
  Paar(ziel, kl, Links, QStringLiteral("Zeitraum"), kt.wert(1), y, 10, c);
  y += 10;
}

// Serves the printer and the export file. The code range is checked first and so holds for both;
// the export branch writes caption and value lines and leaves y alone.
void Kopf_Finanznachweis(int ziel, int code, int a, const Seitenlayout& l, int& y, const Kopflayout& kl,
                         const Kopftexte& kt, Exportdatei* datei) {
  if (code < 10 || code >= 20) return;
  // An empty title marks codes 12 to 19. The export then writes nothing, while the printer still
  // gets its page head but no title or period.
  const QString titel = code == 10   ? QStringLiteral("Sollstellungsnachweis")
                        : code == 11 ? QStringLiteral("Umsatznachweis")
                                     : QString();
  if (ziel == Ziel_Export) {
    if (titel.isEmpty()) return;
    Kopfzeile(datei, QStringLiteral("Titel"), titel);
    Kopfzeile(datei, QStringLiteral("Zeitraum"), kt.wert(1));
    return;
  }
  if (ziel != Ziel_Drucker) return;
  Druckauftrag_benennen(titel);
  Seitenkopf(ziel, a, l, y);
  if (titel.isEmpty()) return;
  Titel(ziel, titel, l, y, 12);
  y += 8;
  Paar(ziel, kl, Links, QStringLiteral("Zeitraum"), kt.wert(1), y, 9, 0);
  y += 7;
}

namespace {

// Shared by export and print, so a list carries the same title in both. An empty result means the
// code is unknown.
QString Listentitel(int code) {
  switch (code) {
  case 10: return QStringLiteral("Kursteilnahmen");
  case 11: return QStringLiteral("Liste aller Teilnehmer");
  case 12: return QStringLiteral("Warteliste");
  case 13: return QStringLiteral("Kontoauszug");
  case 14: return QStringLiteral("aktuelle Zahlungsrückstände");
  case 15: return QStringLiteral("aktuelle Überzahlungen");
  case 16: return QStringLiteral("offene Sollstellungen");
  case 20: return QStringLiteral("Liste der gehaltenen Kurse");
  case 21: return QStringLiteral("Liste aller Dozenten");
  case 30: return QStringLiteral("Teilnehmerliste");
  case 31: return QStringLiteral("Kursliste");
  case 32: return QStringLiteral("Liste der Kursarten");
  case 33: return QStringLiteral("Liste der freien Plätze");
  case 34: return QStringLiteral("Sollstellungen pro Kurs");
  case 40: return QStringLiteral("DATA-Einzugprotokoll");
  default: return {};
  }
}

void Listenkopf_Export(int code, const Kopftexte& kt, Exportdatei* datei) {
  // Codes 10, 20 and 40 do have titles, but their exports get no head lines, so they are turned
  // away before the lookup.
  if (!datei || code == 10 || code == 20 || code == 40) return;
  const QString titel = Listentitel(code);
  if (titel.isEmpty()) return;
  Kopfzeile(datei, QStringLiteral("Titel"), titel);
  switch (code) {
  case 12:
    // The group is written only beneath a class; a group without a class is dropped. The printed
    // head follows the same rule.
    if (!kt.wert(1).isEmpty()) {
      Kopfzeile(datei, QStringLiteral("Kursklasse"), kt.wert(1));
      if (!kt.wert(2).isEmpty()) Kopfzeile(datei, QStringLiteral("Kursgruppe"), kt.wert(2));
    }
    break;
  case 13:
    Kopfzeile(datei, QStringLiteral("ID"), kt.wert(1));
    Kopfzeile(datei, QStringLiteral("Teilnehmer"), kt.wert(2));
    break;
  case 14:
  case 15:
  // The reference date is the program's current date and is not taken from the head texts.
  case 16: Kopfzeile(datei, QStringLiteral("Stichtag"), G.Tagesdatum); break;
  case 30:
  case 34:
    Kopfzeile(datei, QStringLiteral("Kursklasse"), kt.wert(1));
    Kopfzeile(datei, QStringLiteral("ID"), kt.wert(0));
    Kopfzeile(datei, QStringLiteral("Kursgruppe"), kt.wert(2));
    Kopfzeile(datei, QStringLiteral("Beschreibung"), kt.wert(3));
    Kopfzeile(datei, QStringLiteral("KursNr"), kt.wert(4));
    // Slots 5 and 6 hold the complete period and time here, whereas Kurskopf reads 5 to 8 as
    // separate starts and ends. The printed head of this list leaves both out.
    if (code == 30) {
      Kopfzeile(datei, QStringLiteral("Zeitraum"), kt.wert(5));
      Kopfzeile(datei, QStringLiteral("Uhrzeit"), kt.wert(6));
    }
    break;
  default: break;
  }
}

} // namespace

// Sends exports to Listenkopf_Export and draws the printed head itself; other targets do nothing.
// Callers continue printing at the y it leaves.
void Listenkopf(int ziel, int code, int a, const Seitenlayout& l, int& y, const Kopflayout& kl, const Kopftexte& kt,
                Exportdatei* datei) {
  if (ziel == Ziel_Export) {
    Listenkopf_Export(code, kt, datei);
    return;
  }
  if (ziel != Ziel_Drucker) return;
  // Must come before the range check, which would reject 40. Neither the job name nor the page
  // head is set here.
  if (code == 40) {
    // The collection protocol draws its own page head before.
    Titel(ziel, Listentitel(40), l, y, 12);
    y += 10;
    return;
  }
  if (code < 10 || code > 39) return;
  Druckauftrag_benennen(Listentitel(code));
  // Runs for every code from 10 to 39, so one without a case below, such as 17, gets a page head
  // but no title.
  Seitenkopf(ziel, a, l, y);
  const int c = Kopfslot::X_Drucker;
  const int feld = 10;
  const QString titel = Listentitel(code);
  switch (code) {
  case 10:
  case 20:
    Titel(ziel, titel, l, y, 12);
    y += 10;
    Paar(ziel, kl, Links, QStringLiteral("ID"), kt.wert(0), y, 11, c);
    Paar(ziel, kl, Links, code == 10 ? QStringLiteral("Teilnehmer") : QStringLiteral("Dozent"), kt.wert(1), y + 7, 11,
         c);
    y += code == 10 ? 12 : 10;
    break;
  case 11:
  case 21:
  case 32:
    Titel(ziel, titel, l, y, 12);
    y += 10;
    break;
  case 12:
    Titel(ziel, titel, l, y, 12);
    y += 10;
    if (!kt.wert(1).isEmpty()) {
      Paar(ziel, kl, Links, QStringLiteral("Kursklasse"), kt.wert(1), y, feld, c);
      y += 5;
      if (!kt.wert(2).isEmpty()) {
        Paar(ziel, kl, Links, QStringLiteral("Kursgruppe"), kt.wert(2), y, feld, c);
        y += 5;
      }
    }
    // The gap comes after the optional rows: y moves by 16 in total without a class, 21 with a
    // class and 26 with class and group.
    y += 6;
    break;
  case 13: {
    Titel(ziel, titel, l, y, 12);
    y += 10;
    // ID and name come from slots 1 and 2 here, not from 0 and 1 as for codes 10 and 20.
    Paar(ziel, kl, Links, QStringLiteral("ID"), kt.wert(1), y, 10, c);
    Paar(ziel, kl, Links, QStringLiteral("Teilnehmer"), kt.wert(2), y + 5, 10, c);
    y += 10;
    break;
  }
  case 14:
  case 15:
  case 16: {
    Titel(ziel, titel, l, y, 12);
    y += 10;
    Paar(ziel, kl, Links, QStringLiteral("Stichtag"), G.Tagesdatum, y, feld, c);
    y += 10;
    break;
  }
  case 30:
  case 34:
    Titel(ziel, titel, l, y, 12);
    y += 10;
    Paar(ziel, kl, Links, QStringLiteral("Kursklasse"), kt.wert(1), y, feld, c);
    Paar(ziel, kl, Rechts, QStringLiteral("ID"), kt.wert(0), y, feld, c);
    Paar(ziel, kl, Links, QStringLiteral("Kursgruppe"), kt.wert(2), y + 5, feld, c);
    Paar(ziel, kl, Rechts, QStringLiteral("KursNr"), kt.wert(4), y + 5, feld, c);
    Paar(ziel, kl, Links, QStringLiteral("Beschreibung"), kt.wert(3), y + 10, feld, c);
    y += 15;
    break;
  case 31:
  case 33:
    Titel(ziel, titel, l, y, 12);
    // Only 2 is added instead of the usual 10, so whatever is printed next starts almost level
    // with the title.
    y += 2;
    break;
  default: break;
  }
}

} // namespace velkaro
