#pragma once
#include "persons/Anmeldungsuebernahme.h"
#include "registrations/Anmeldeliste.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace velkaro {

// The hand-over of a registration to the participant form (slot Art "1" new, "2"
// update; the other Uebergabeslot its fields); all empty when the registration is gone.
Anmeldungsdaten Anmeldungsuebergabe_fuellen(int64_t id, const QString& art);

// The outcome of a take-over, written after the participant form has returned:
// status, remark, course mark and participant in one update of the registration.
bool Uebernahme_kennzeichnen(int64_t id, int status, const QString& bemerkung, bool in_kurs, int64_t tln_id);

// The bank data of a new participant from a registration: accepted or not, the BIC to
// store (computed when the listed one is not the bank's) and the bank's name from the
// directory (control characters dropped). Only a known good result accepts.
struct Bankpruefung {
  bool angenommen = false;
  QString bic;
  QString bankname;
};
Bankpruefung Anmeldebank_pruefen(const QString& iban, const QString& bic);

// The batch run over the open rows of the list.
struct Serienergebnis {
  int neu = 0;
  int bestehend = 0;
  int nicht_angelegt = 0;
  QStringList nicht_angelegt_gruende; // "Name, Vorname: reason" of each row counted in nicht_angelegt
  QStringList fehler; // "Name, Vorname: reason" of each row taken over whose registration stayed open
};
// Identical participant → status 2; not found, complete and with accepted bank data →
// a new participant (mandate "<id>.1", single mandate, first debit, bank transfer)
// → status 1. Pruef_Teilnehmer_ID holds the last id set. Texts longer than their
// participant field are cut to it. A row that fails with a database error writes
// nothing, counts as not created with its name and reason, and the run goes on.
Serienergebnis Serienverarbeitung(const std::vector<Anmeldezeile>& zeilen, int64_t& Pruef_Teilnehmer_ID);
QString Serienergebnis_Text(const Serienergebnis& e);

} // namespace velkaro
