#pragma once
#include "core/Listenfueller.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// Enrolments of a course (rows of teilnahmen) as the course form shows, adds and
// removes them, and the take-over mark of the matching online registration.

// Tags of the list items: the signed id, then optionally a TAB and a mark.
// The text before the first TAB (the whole tag without one).
QString Tag_vor_Tab(const QString& tag);
// The text after the first TAB; "" without a TAB or when the TAB is the last character.
QString Tag_nach_Tab(const QString& tag);
// The signed id of a tag: the leading number of the text before the TAB.
int64_t Tag_Wert(const QString& tag);
// A participant marked deleted: a TAB followed by "1".
bool Tag_geloescht(const QString& tag);

// A participant row's name as the course form shows it: tln_name, then ", " and
// tln_vorname when the first name is not Null.
QString Teilnehmername(const Abfrage& zeile);

// One item of the enrolment list.
struct Teilnahmeeintrag {
  int64_t tln_id = 0;
  QString name;      // "Name, Vorname", the name alone, or "unbekannt" without a participant row
  QString korrektur; // the fee correction as an amount, "" when none is stored
  bool sollgestellt = false;
  bool geloescht = false;
  // The id, negative while not debited, then TAB and "1" for a participant marked deleted.
  QString tag() const;
};
// The enrolments of the course, ordered by their text as the list shows them.
std::vector<Teilnahmeeintrag> Teilnahmen_lesen(int64_t kur_id);

// A further enrolment exceeds the course's maximum when as many are enrolled already.
bool Maximum_erreicht(int64_t belegt, int64_t maximum);

enum class Aufnahme {
  Aufgenommen,
  Voll,            // as many enrolled as the maximum allows: nothing written
  Verzichtet,      // No to the maximum question
  SchonTeilnehmer, // enrolled meanwhile, also from another workstation
  PersonGesperrt,  // the participant row is missing or marked deleted
  KursFehlt,
};

// Writes the enrolment row (entry date and user) unless the person is enrolled in
// the course already or is no participant to enrol; the test and the insert are one
// transaction and a unique index backs it, so two workstations cannot both enrol.
// With a maximum, the course's enrolments are counted in the same transaction and a
// full course (Maximum_erreicht) takes nobody: Voll, nothing written. So a place
// taken at another workstation since a form read its count is never given twice.
Aufnahme Teilnahme_anlegen(int64_t tln_id, int64_t kur_id, std::optional<int64_t> maximum = std::nullopt);

// Shows the refusal of an enrolment (nothing for an enrolment or a No).
void Aufnahme_melden(Aufnahme ergebnis);

// Enrols the person: asks the maximum question when the course is full by the count
// of the enrolment's own transaction (not by a count the form read earlier), writes
// the enrolment and marks the first registration of this participant for the course
// number as taken into the course. The question is asked after that transaction has
// ended, never while it holds the database; Yes enrols beyond the maximum. Refusals
// are shown. A failed mark of the registration is shown and leaves the enrolment.
Aufnahme Teilnehmer_hinzufuegen(int64_t tln_id, int64_t kur_id, const QString& kursnummer, int64_t maximum);

// The number of the course's enrolments as stored now.
int64_t Teilnahmen_anzahl(int64_t kur_id);

enum class Entfernung { Entfernt, NichtGefunden, Sollgestellt };

// Deletes the person's enrolment in the course unless it is debited (the delete is
// conditional on the debit mark, so a debit at another workstation meanwhile wins).
// Unless it was refused, the registration's take-over mark is cleared, also when no
// enrolment was found. Shows nothing but a failed mark of the registration.
Entfernung Teilnehmer_entfernen(int64_t kur_id, int64_t tln_id, const QString& kursnummer);

// Sets or clears Uebernahme_in_Kurs of the first registration (in key order) of the
// participant for that course number; nothing without one.
void Anmeldung_kennzeichnen(const QString& kursnummer, int64_t tln_id, bool in_kurs);

// tna_id of the person's enrolment in the course, 0 without one.
int64_t Teilnahme_suchen(int64_t tln_id, int64_t kur_id);

// Filters of the person selection; persons marked deleted are never offered.
Bedingung Personenfilter_alle();
// Name or first name begins with the text.
Bedingung Personenfilter_Suche(const QString& text);
// Name begins with the letter.
Bedingung Personenfilter_Buchstabe(const QString& buchstabe);
// Waiting for the course group in one of the three slots.
Bedingung Personenfilter_Warteliste(int64_t art_id);

} // namespace velkaro
