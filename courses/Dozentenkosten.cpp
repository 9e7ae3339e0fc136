/*
 * Proposes what a lecturer costs for a course from the fees stored per meeting length.
 * Honorare_laden fills the fee array, and Dozentenkosten picks one entry by the minutes between
 * start and end and multiplies it by the meetings.
 */
#include "courses/Dozentenkosten.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Zahlwert.h"

namespace velkaro {

void Honorare_laden(int64_t doz_id, Honorarsaetze& honorare) {
  namespace d = db::dozent;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [dozent] where [doz_id] = ?;"),
            {Wert(static_cast<long long>(doz_id))});
  if (!q.naechste()) return;
  honorare = {};
  honorare[1] = q.zahl(d::doz_honorar45);
  honorare[2] = q.zahl(d::doz_honorar60);
  honorare[3] = q.zahl(d::doz_honorar90);
}

namespace {
// Minutes after midnight of a time text; 0 when it is no time.
int minuten(QString zeit) {
  QString norm;
  if (!Zeit_pruefen(zeit, norm)) return 0;
  const int p = norm.indexOf(u':');
  return norm.left(p).toInt() * 60 + norm.mid(p + 1).toInt();
}
} // namespace

// From 09:00 (540) to 10:30 (630) are 90 minutes; 12 meetings at honorare[3] = 4500 give 54000
// cents.
int64_t Dozentenkosten(const QString& startzeit, const QString& endzeit, const QString& sitzungen,
                       const Honorarsaetze& honorare) {
  const int start = minuten(startzeit), ende = minuten(endzeit);
  const Zahlwert w = zahlwert(sitzungen);
  // A negative count of meetings is taken as 0.
  const int64_t anzahl = w > 0 ? w.ganzzahl() : 0;
  if (start <= 0 || ende <= 0) return 0;
  switch (ende - start) {
  case 45: return anzahl * honorare[1];
  case 60: return anzahl * honorare[2];
  case 90: return anzahl * honorare[3];
  default: return 0;
  }
}

} // namespace velkaro
