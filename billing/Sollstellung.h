#pragma once
#include <QString>
#include <array>
#include <cstdint>

namespace velkaro {

// The kind of a course fee debit.
enum Sollstellungsart : int {
  Erstsollstellung = 0,  // only enrolments not yet debited; they are marked
  Folgesollstellung = 1, // every enrolment again; the marks stay as they are
};

// (0) enrolments handed to the enrolment debit, (1) debited, (2) failed because the
// participant row is missing. An enrolment of a deleted participant counts in (0) only.
using Sollstellungszaehler = std::array<int, 3>;

// Debits one enrolment: minus the fee of the participant's origin (code 10) and,
// when there is one, minus the fee correction (code 11), each with its change of
// the balance; with the institution's SEPA automatic a single mandate for a
// participant with valid bank data; a first debit marks the enrolment. All of it is
// one transaction, and a first debit of an enrolment that is marked by then (another
// run got there first) writes nothing and counts nothing. Fees, number and title
// come from the arguments, so the course form can debit with what it shows.
// Database failures raise core's typed errors with nothing of the enrolment written.
// `unbenutzt` is kept for the callers' sake (they pass 0).
void Teilnahme_sollstellen(int64_t tna_id, int64_t gebuehr_intern, int64_t gebuehr_extern, const QString& kursnummer,
                           const QString& kursbezeichnung, Sollstellungszaehler& zaehler, int unbenutzt,
                           int sollstellungsart);

// A debit run writes its enrolments in batches, each enrolment all or nothing within
// its batch. A batch ends after this much time, so other workstations never wait long
// for the database, or after this many enrolments. Tests set smaller batches.
struct Sollstellungsstapel {
  int teilnahmen = 1000;
  int millisekunden = 100;
};
Sollstellungsstapel& Sollstellungsstapel_Grenzen();

// Debits every enrolment of the course that the kind selects, each enrolment all or
// nothing (batched as above), marks the course and reports with its own messages.
// nichts_ausgewaehlt is 1 when no enrolment was selected. A failure stops the run:
// that enrolment is rolled back, the ones before it stay debited, and the message
// gives the counts so far; a run killed midway loses whole enrolments only. Neither
// asks nor locks: the callers hold area 1 as a whole and area 7 for the course.
// Today's date is taken afresh.
void Kurs_sollstellen(int64_t kur_id, int& nichts_ausgewaehlt, int sollstellungsart);

// The debit run of one course as both course-level callers do it (the fee debit
// dialog and the course form): the question, the whole area 1 and area 7 for the
// course, Kurs_sollstellen, and the release of those two locks only. Returns true
// when the debit ran; the caller refreshes its view then.
bool Kurs_sollstellen_gesperrt(int64_t kur_id, int sollstellungsart);

// The course form's debit of one participant's enrolment, with the fees, number
// and title the form shows: the question, area 7 for the course and area 1 for the
// participant, the first debit of that enrolment, the release of both, and the
// result told. Returns true when the enrolment was debited.
bool Teilnahme_sollstellen_gesperrt(int64_t kur_id, int64_t tln_id, int64_t tna_id, int64_t gebuehr_intern,
                                    int64_t gebuehr_extern, const QString& kursnummer, const QString& kursbezeichnung);

// The reference of a single mandate: the participant id (at least five digits, never
// cut), ".", the course number, cut at the end to the field's width.
QString Mandatsreferenz(int64_t tln_id, const QString& kursnummer, int feldbreite);

} // namespace velkaro
