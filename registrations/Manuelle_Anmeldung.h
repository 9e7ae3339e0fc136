#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// A participant of the choice list of the manual registration.
struct Anmeldeperson {
  int64_t tln_id = 0;
  QString nummer; // five digits with leading zeros (longer ids whole)
  QString name, vorname, geburtsdatum, strasse;
};
// The participants not marked deleted, by name and first name.
std::vector<Anmeldeperson> Anmeldepersonen();
QString Teilnehmernummer_Text(int64_t tln_id);

// A course of the year choice.
struct Anmeldekurs {
  int64_t kur_id = 0;
  QString nummer, bezeichnung, beginn, ende;
};
// The courses that start or end in the year, by number; those without course group
// (empty or -1) or without number are left out.
std::vector<Anmeldekurs> Anmeldekurse_im_Jahr(int jahr);
// One course by id; kur_id 0 when it is gone.
Anmeldekurs Anmeldekurs_lesen(int64_t kur_id);

// Adds an open registration of the participant for the course, both read afresh from
// the main database; false (nothing written) when either no longer exists.
bool Manuelle_Anmeldung_speichern(int64_t tln_id, int64_t kur_id);

} // namespace velkaro
