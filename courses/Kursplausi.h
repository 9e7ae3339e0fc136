#pragma once
#include "courses/Kursfelder.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace velkaro {

// What the validation of a course reads of the course form: the box texts as typed.
struct Kurseingabe {
  bool gruppe_gewaehlt = false;
  bool dozent_gewaehlt = false;
  QString nummer;
  QString bezeichnung;
  QString beginn, ende;
  QString ab, bis; // publication period
  QString startzeit, endzeit;
  QString sitzungen;
  QString ort1;
  bool extern_ = false;
  QString max_teilnehmer;
  QString gebuehr_extern;
  QString dozentenkosten;
  QString raumkosten;
  int64_t kur_id = 0; // the course itself is no duplicate
};

// The first rule that refused: its number, the field that gets the focus (none: the
// focus stays) and the tab page to select (0: none). regel 0: the course passes.
struct Kurspruefung {
  int regel = 0;
  std::optional<Kursfeld> fokus;
  int seite = 0;
  bool abgelehnt() const { return regel != 0; }
};

// The most sessions a course may have; the box's own check and the validation both
// hold to it.
inline constexpr int64_t Hoechste_Sitzungszahl = 40;

// Whether another course than kur_id already has the number (letter case ignored).
bool Kursnummer_vergeben(const QString& nummer, int64_t kur_id);
inline const QString Meldung_Kursnummer_doppelt = QStringLiteral(
    "Diese Kursnummer existiert bereits. Eine Doppeltvergabe der Kursnummern ist nicht möglich.");

// The course validation: the rules in their order, each refusal with its one message;
// the cost questions 18 to 20 only while their element of bestaetigt is false, a Yes
// setting it. Dates and times are read as the one parser of each reads them, so
// boxes not yet normalised by leaving them are judged as they will be stored.
Kurspruefung Kurs_pruefen(const Kurseingabe& e, std::array<bool, 11>& bestaetigt);

} // namespace velkaro
