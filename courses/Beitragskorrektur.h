#pragma once
#include <QString>
#include <cstdint>

namespace velkaro {

// The fee correction of one enrolment (tna_korrekturbetrag in cents, signed, and
// its reason), edited in the course form's frame "Beitragskorrektur".

// Users of levels 1 to 4 may change a correction while the enrolment is not
// debited, or at any time when the facility allows repeated debits.
bool Korrektur_bearbeitbar(int rechte, bool sollgestellt, bool mehrfach_erlaubt);

// What the frame shows of the person's enrolment in the course.
struct Korrekturanzeige {
  QString name; // "Name, Vorname", or "unbekannt" without a participant row
  QString strasse, plz, ort;
  int64_t tna_id = 0; // 0: no enrolment, a save then reports the error
  QString betrag = QStringLiteral("0,00");
  QString begruendung;
  bool sollgestellt = false;
};
Korrekturanzeige Korrektur_lesen(int64_t kur_id, int64_t tln_id);

enum class Korrekturergebnis { Gespeichert, TeilnahmeFehlt, Gesperrt };

// Writes amount and reason into the enrolment, the enrolment re-read inside the
// transaction: gone meanwhile, or debited meanwhile elsewhere so that the rules
// above no longer allow the change, and nothing is written. Shows nothing.
Korrekturergebnis Korrektur_schreiben(int64_t tna_id, int64_t cent, const QString& begruendung, int rechte,
                                      bool mehrfach_erlaubt);

// The user's messages of a refused save.
QString Korrektur_Fehlertext(Korrekturergebnis ergebnis);

} // namespace velkaro
