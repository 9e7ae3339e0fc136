#pragma once
#include "core/Datenbank.h"
#include "core/Listenfueller.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// One row of the participant list.
struct Teilnehmerzeile {
  int64_t id = 0;
  QString name, vorname;
};

// Every participant not deleted, by name and first name; with a condition (as
// Bedingung_anhaengen builds it, values bound) only those that match it.
std::vector<Teilnehmerzeile> Teilnehmerliste_laden(Datenbank& db, const Bedingung* bedingung = nullptr);

// The list's "Nr": the id with at least five digits.
QString Teilnehmer_Nr(int64_t id);

// Full-text search: the text anywhere in the name or the first name, case ignored.
bool Volltext_trifft(const QString& name, const QString& vorname, const QString& suchtext);
// Letter buttons: the name's first character is exactly the letter.
bool Name_beginnt_mit_Buchstabe(const QString& name, QChar buchstabe);
// Incremental search: the name begins with the typed text, case ignored.
bool Name_beginnt_mit(const QString& name, const QString& getippt);

} // namespace velkaro
