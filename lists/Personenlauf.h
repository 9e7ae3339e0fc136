#pragma once
#include "lists/Listenabfragen.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// One criterion row of the person selection: the criterion code (0 none, 10 name,
// 20 number, 30 course begin, 40 course group, 50 town, 60 birth date) and its values.
struct Personenkriterium {
  int code = 0;
  QString text;             // name, number or town as typed ("*" and "?" are wildcards)
  int32_t von = 0, bis = 0; // yyyymmdd of a range
  int64_t gruppe = 0;       // art_id of a course group
};

// The participants that both rows select, each once, never one marked deleted, by
// name, first name and id. Without criteria every participant not deleted.
Listenabfrage Personen_SQL_bilden(const Personenkriterium& zeile1, const Personenkriterium& zeile2);
// The lecturers whose name begins with the letter (all with a null letter).
Listenabfrage Dozenten_SQL_bilden(QChar buchstabe);

// One entry of the selection list.
struct Personeneintrag {
  int64_t id = 0;
  QString name; // "Name, Vorname"
  QString ort;  // "Plz Ort"
};
// art 1 participants, 2 lecturers.
std::vector<Personeneintrag> Personen_laden(int art, const Listenabfrage& abfrage);

// The export file of a participant's statement: "KtoAusz_", the list text cleaned (","
// becomes "_", only printable ASCII other than / \ . ; : ! and the double quote
// stays), "_", today as yyyymmdd, ".dat". A name already given in the same run gets
// the participant's id after the cleaned text, so namesakes get files of their own.
QString Kontoauszug_Dateiname(const QString& listentext, int64_t id, QSet<QString>& vergeben);

} // namespace velkaro
