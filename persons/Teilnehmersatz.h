#pragma once
#include "core/Datenbank.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// One participant's entries as the participant form holds them, for the checks and
// the take-over of a registration. Codes are 0 when no entry is chosen; dates are
// texts as typed.
struct Teilnehmerwerte {
  int64_t id = 0; // 0: a new participant
  QString anrede, briefanrede;
  QString name, vorname, strasse, plz, ort, geburtsdatum;
  bool intern = false;
  int zahlungsart = 0;
  QString bank, blz, konto, inhaber, bic, iban;
  QString mandat_rest; // the editable rest of the mandate reference
  QString mandat_datum;
  int folge = 0; // Lastschriftfolge
  int mandatsart = 0;
  QString letzte_mandat_nr; // the previous mandate, written by the direct debit
  QString telefon, telefon_gesch, mobil, telefax, email;
  QString krankenkasse, kk_nr, bemerkung1, bemerkung2;
  // The waiting slots: course group and the reason that goes with it.
  int64_t warte1 = 0, warte2 = 0, warte3 = 0;
  QString warte1_text, warte2_text, warte3_text;
  int64_t saldo = 0;
};

// The id the next new participant row gets; read inside the save's transaction it is
// the id the row will have (keys are never reused).
int64_t Naechste_Teilnehmer_ID(Datenbank& db);

// The participant's bookings, newest first.
struct Buchungszeile {
  int64_t id = 0;
  QString datum;
  QString text;
  std::optional<int64_t> betrag;
};
std::vector<Buchungszeile> Buchungen_lesen(Datenbank& db, int64_t tln_id);

// The participant's enrolments, latest course start first; an enrolment whose course
// is gone shows "---", "o.A. - o.A.", "unbkannt".
struct Teilnahmezeile {
  int64_t kurs_id = 0;
  QString gruppe, zeitraum, nummer, titel;
};
std::vector<Teilnahmezeile> Teilnahmen_lesen(Datenbank& db, int64_t tln_id);

// Course groups for the waiting slots: "Kürzel - Bezeichnung" with their art_id.
struct Kursgruppe {
  int64_t id = 0;
  QString text;
};
std::vector<Kursgruppe> Kursgruppen_lesen(Datenbank& db);

} // namespace velkaro
