#pragma once
#include "lists/Listenabfragen.h"
#include "lists/Listenrahmen.h"

#include <QString>
#include <cstdint>

namespace velkaro {

// The choices of the waiting list dialog (Auswahlwerte, Auswahloptionen, Auswahltexte).
struct Wartelistenwahl {
  int64_t klasse = 0; // art_id of the chosen class, 0 all
  int64_t gruppe = 0; // art_id of the chosen group, 0 all
  int sortierung = 0; // -1 or 0 none, 1 name, 3 town, 4 postcode, 20 class and group
  bool absteigend = false;
  QString name; // surname search text as typed
  bool volltext = false;
};

// The waiting-list statement; with sort 20 it joins kursart and gives one row per
// participant and waiting group (verbunden). In a class run (a class without group)
// the groups of the class come from `gruppen`, and the statement's first three bound
// values are missing: the art_id of each group in turn.
struct Wartelistenabfrage {
  Listenabfrage gruppen;
  Listenabfrage liste;
  bool verbunden = false;
  bool klassenlauf = false;
};
Wartelistenabfrage Warteliste_SQL_bilden(const Wartelistenwahl& wahl);
// "Warteliste_", today as yyyymmdd, ".dat".
QString Warteliste_Dateiname_bilden();

// The waiting list: one row per waiting mark, under the chosen class and group.
Listenergebnis Warteliste_ausgeben(int ziel, const Wartelistenabfrage& abfrage, const Wartelistenwahl& wahl,
                                   const QString& pfad);

} // namespace velkaro
