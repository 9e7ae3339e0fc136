#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace velkaro {

// The processing states of a registration (field Status).
enum Verarbeitungsstatus : int {
  Status_offen = 0,
  Status_uebernommen = 1,
  Status_aktualisiert = 2,
  Status_abgewiesen = 3,
  Status_alle = -1
};
// The short text of the list ("offen" ...), empty for any other code.
QString Status_Listentext(int64_t status);
// The long text of the filter and the status choice; code -1 "alle Anmeldungen".
QString Status_Auswahltext(int status);

// The start date of the course with this number (blanks at both ends removed) in the
// main database, when it has one that is a date; otherwise today (Tagesdatum).
QDate Kursbeginn_ermitteln(const QString& kursnummer);
// The same start date, invalid when the course is missing or has none that is a date.
QDate Kursbeginn_im_Kursbestand(const QString& kursnummer);

// Today as a date value (Tagesdatum).
QDate Heute();

// A date or a moment as the registration files write them: "TT.MM.JJJJ" (the
// program's date rules) or ISO "JJJJ-MM-TT", each optionally followed by a time
// "hh:mm" or "hh:mm:ss" behind a blank or "T". nullopt when it is none.
std::optional<QDateTime> Zeitpunkt_lesen(const QString& text);
std::optional<QDate> Datum_lesen(const QString& text);

// Stored forms of the registrations database: dates as ISO text, moments with the time.
QString Zeitpunkt_speichern(const QDateTime& zeitpunkt);
// Shown forms: "TT.MM.JJJJ", a moment with " hh:mm:ss" unless it is midnight.
QString Datum_zeigen(const QString& gespeichert);
QString Zeitpunkt_zeigen(const QString& gespeichert);

} // namespace velkaro
