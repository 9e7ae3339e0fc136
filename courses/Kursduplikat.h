#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// How much of a course a copy takes over.
enum Duplikatart : int {
  Rumpfdaten = 1,        // the course's frame: group, number, name, lecturer, dates, venue, times
  Kursinformationen = 2, // also fees, maximum participants and remark
  Komplett = 3,          // also the head counts and the enrolments
};

// Copies the course into a new row, with the enrolments for Komplett (dated
// tagesdatum, undebited), all in one transaction. Publication period, debit and
// settlement marks are never copied. Returns the new kur_id, 0 when the course is
// gone. Throws DatenbankFehler; nothing is written then.
int64_t Kurs_duplizieren(int64_t kur_id, int art, const QString& tagesdatum);

// What became of a copy when its course form closed.
enum class Duplikatverbleib {
  Verworfen,     // removed with its enrolments
  Eigenstaendig, // saved under a number of its own (or gone): not touched
  Behalten,      // still the source's number, but debited, settled or booked: kept
};

// A copy that still carries its source's number was never saved as a course of its
// own: it is removed with its enrolments, in one transaction, unless a debit or
// settlement mark or a booking shows that money was reckoned on it meanwhile.
Duplikatverbleib Duplikat_verwerfen(int64_t kopie_id, const QString& nummer_der_quelle);

} // namespace velkaro
