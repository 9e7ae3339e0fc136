#pragma once
#include "persons/Teilnehmerliste.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// The choice list of the manual registration: the participants not marked deleted, by
// name and first name, read a block at a time as the view scrolls, so that opening the
// frame costs the same at any size of the participant file. Columns "Nr" (the id with
// at least five digits; TagRolle the id itself), "Name", "Vorname", "Geb-Datum", "Straße".
class Anmeldepersonenmodell : public Teilnehmerlistenmodell {
public:
  explicit Anmeldepersonenmodell(QObject* eltern = nullptr) : Teilnehmerlistenmodell(eltern, true) {}
  int columnCount(const QModelIndex& eltern = {}) const override;
  QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
  QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;
};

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
