#pragma once
#include "core/Datenbank.h"

#include <cstdint>
#include <vector>

class QWidget;

namespace velkaro {

// The selection of a group statistic: one course group, optionally narrowed. Either a
// year (courses beginning or ending in it) or the date bounds apply; 0 means no bound.
struct Gruppenauswahl {
  int64_t kursgruppe = 0; // art_id of a course group (not of a class)
  int64_t kursklasse = 0; // for the class statistic: art_id of a class, its groups' courses
  int64_t dozent = 0;     // doz_id, 0 every lecturer
  int jahr = 0;           // above 1: that year, and the dates are not looked at
  int ort = 0;            // 0 every venue, 1 "extern", 2 "intern"
  int32_t beginn_von = 0, beginn_bis = 0, ende_von = 0, ende_bis = 0; // yyyymmdd
};

// Whether the group statistic is offered for a node of the course structure: only for
// a course group, never for a class.
bool Gruppenstatistik_moeglich(int64_t art_id);

// The statistic over every course of the selection, in the order of their names, on
// two portrait pages to the printer (1) or the preview (2). Returns the number of
// courses. A selection that names no course group, or finds no course, puts nothing
// out and says so. Any other target gathers the figures and draws nothing. Throws
// DatenbankFehler.
int Gruppenstatistik(int ziel, const Gruppenauswahl& auswahl);

// The same over every course of the groups of one course class (kursklasse), headed
// as the class statistic. A selection that names no class puts nothing out and says so.
int Klassenstatistik(int ziel, const Gruppenauswahl& auswahl);
// The courses a selection covers, in the statistic's order, with the query's bound
// values: of the group, else of the class's groups, else every course.
QString Statistik_Kursabfrage(const Gruppenauswahl& auswahl, std::vector<Wert>& werte);
// The group statistic in the preview (counter reset, hourglass); the preview window
// opens when there was a course, and its print button prints the same selection.
void Gruppenstatistik_zeigen(const Gruppenauswahl& auswahl, QWidget* eltern);
// The class statistic in the preview, likewise (the print button's run 12).
void Klassenstatistik_zeigen(const Gruppenauswahl& auswahl, QWidget* eltern);

} // namespace velkaro
