#pragma once
#include "templates/Wordanbindung.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace velkaro {

// One recipient of a letter or e-mail with the values of its merge fields.
struct Empfaenger {
  int art = 0; // Personenart 10 participant, 20 lecturer
  int64_t id = 0;
  QString name; // "Name, Vorname", for reports
  QString email;
  Feldwerte werte;
};

// The merge fields offered, by recipient kind (10, 20) and whether course data come
// with them (templates of category 30): the institution's (stm_…), "Datum", the
// person's (tln_… or doz_…) and the course's (kur_…, with its lecturer's doz_… for
// participants).
QStringList Seriendruckfelder_angeboten(int empfaengerart, bool mit_kurs);

// The recipients that the opener of the template form handed over (Empfaengerdatei.h)
// for a template of this category and recipient kind. The recipients file is written
// for a single recipient or a course too, so every run reads its recipients from it.
// Persons that no longer exist are left out and counted in fehlend. Throws Fehler
// when the recipients file cannot be written or read (the user has been told of a
// failed write) and when nothing has been handed over.
std::vector<Empfaenger> Empfaenger_bestimmen(int kategorie, int empfaengerart, int& fehlend);

} // namespace velkaro
