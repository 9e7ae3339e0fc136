#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace velkaro {

// What the validation of a course reads of the course form: the box texts as typed.
struct Kurseingabe {
  bool gruppe_gewaehlt = false;  // Combo1
  bool dozent_gewaehlt = false;  // Combo2
  QString nummer;                // Text1(1)
  QString bezeichnung;           // Text1(5)
  QString beginn, ende;          // Text1(2), Text1(3)
  QString ab, bis;               // Text1(6), Text1(7): publication period
  QString startzeit, endzeit;    // Text2(0), Text2(1)
  QString sitzungen;             // Text2(2)
  QString ort1;                  // Text2(3)
  bool extern_ = false;          // Check1
  QString max_teilnehmer;        // Text3(6)
  QString gebuehr_extern;        // Text4(1)
  QString dozentenkosten;        // Text4(2)
  QString raumkosten;            // Text4(4)
  int64_t kur_id = 0;            // the course itself is no duplicate
};

// The first rule that refused: its number, the control (object name) that gets the
// focus and the tab page to select (0: none). regel 0: the course passes.
struct Kurspruefung {
  int regel = 0;
  QString fokus;
  int seite = 0;
  bool abgelehnt() const { return regel != 0; }
};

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
