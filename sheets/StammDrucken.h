#pragma once
// The master sheets: printed, one record each, always on the printer (a PDF file when the
// system has none). Each reads everything it shows before its first page, so a database
// failure ends the run with its one message and no half-printed job; a printer failure
// is told once by the engine. The caller presets status 0 and confirms the print only
// when it is still 0: it becomes 1 on a missing record (after the message) and on every
// failure.
#include <QString>
#include <cstdint>
#include <functional>

namespace velkaro {

void Teilnehmerstammblatt_drucken(int64_t tln_id, int& status);
// The record pages, then the course groups the lecturer is assigned to, by class.
void Dozentenstammblatt_drucken(int64_t doz_id, int& status);
// Enrolments by origin beside the recorded head counts, the utilisation, fees and costs.
void Kursstammblatt_drucken(int64_t kur_id, int& status);
// The payment order of the course's lecturer. True when it was printed; a missing course
// prints nothing and says so.
bool Dozentenabrechnung_drucken(int64_t kur_id);
// Participants by name beside one box per meeting: portrait up to 20 meetings,
// landscape from 21; a course without meetings gets the rows without the boxes.
void Anwesenheitsliste_drucken(int64_t kur_id, int& status);

// The attendance list's box width in mm for n meetings between the name columns' end
// (left margin + 73) and the right edge: whole millimetres, 5 to 20; 0 without meetings.
int Anwesenheit_Kastenbreite(int rechter_rand, int linker_rand, int sitzungen);

// The course sheet's utilisation of a head count against the maximum, in tenths of a
// percent, rounded up only from a fraction of .51 on; -1 when the share is too large to
// show (printed "*"); 0 for a maximum of 0 or less.
int Auslastung_Promille(int anzahl, int maximum);

// The print entries of the record forms: asks the Yes/No question, prints under the
// hourglass and, when the status is still 0, tells the confirmation (information).
void Stammblatt_mit_Rueckfrage(const QString& frage, const QString& bestaetigung,
                               const std::function<void(int& status)>& drucken);
// The question of the master-sheet buttons, naming the printer.
QString Stammblatt_Frage();

} // namespace velkaro
