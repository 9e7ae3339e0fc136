#pragma once
#include "lists/Listenabfragen.h"
#include "lists/Listenrahmen.h"

#include <QString>
#include <cstdint>

namespace velkaro {

// The list kinds of the course list dialog; the same numbers open it (Aufrufmodus_Listen).
namespace Kurslistenart {
enum : int { Kursliste = 1, Freie_Plaetze = 2 };
}

// The choices of the course list dialog (Kurslisten_Auswahl, _Grenzen, _Texte).
struct Kurslistenwahl {
  int art = 0;          // Kurslistenart
  int64_t klasse = 0;   // art_id of the class (also when a group is chosen)
  int64_t gruppe = 0;   // art_id of the group
  int sortierung1 = -1; // -1 none, 1 title, 2 number, 10 begin, 20 class/group, 30 lecturer
  int sortierung2 = -1;
  int64_t dozent = 0;                                                 // doz_id, 0 all
  int jahr = 0;                                                       // 0 no year
  int ort = 0;                                                        // 0 all, 1 external, 2 internal
  int32_t beginn_von = 0, beginn_bis = 0, ende_von = 0, ende_bis = 0; // yyyymmdd, 0 open
  QString nummer_von, nummer_bis;
};

// The course query, and in class mode (a class without group chosen) the query of the
// class's groups: then the course query's first bound value is missing and is the
// art_id of each group in turn.
struct Kurslistenabfrage {
  Listenabfrage gruppen;
  Listenabfrage kurse;
  bool klassenlauf = false;
};
Kurslistenabfrage Kurslisten_SQL_bilden(const Kurslistenwahl& wahl);

// "Kursliste_" or "freiePlaetze_", today as yyyymmdd, ".dat".
QString Kurslisten_Dateiname_bilden(int art);

// The course list and the list of courses with free places, with the chosen
// criteria beside the head on every page.
Listenergebnis Kursliste_ausgeben(int ziel, const Kurslistenabfrage& abfrage, const Kurslistenwahl& wahl,
                                  const QString& pfad);
Listenergebnis Liste_freie_Plaetze(int ziel, const Kurslistenabfrage& abfrage, const Kurslistenwahl& wahl,
                                   const QString& pfad);

// The criteria as caption and value pairs, in their fixed order (class and group,
// year, begin, end, venue, numbers, lecturer); only those that are set.
struct Selektionsnamen {
  QString klasse, gruppe, dozent;
};
Selektionsnamen Selektionsnamen_lesen(const Kurslistenwahl& wahl);
std::vector<std::pair<QString, QString>> Selektionskriterien(const Kurslistenwahl& wahl, const Selektionsnamen& n);

} // namespace velkaro
