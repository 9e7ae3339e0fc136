#pragma once
#include "lists/Listenabfragen.h"
#include "lists/Listenrahmen.h"

#include <QString>
#include <cstdint>

namespace velkaro {

// The list routines. Each draws one list to the printer (ziel 1), the preview store
// (2; the caller resets the page counter first and shows the preview) or the export
// file at pfad (3); the routines of one record check it first and give Nicht_gefunden
// after their own message, before any page or file exists.

// The lists of the person and master list dialog, from the statement it built.
Listenergebnis Liste_Teilnehmer(int ziel, const Listenabfrage& abfrage, const QString& pfad);
// art 1 arrears, 2 overpayments; ends with the sum of the balances.
Listenergebnis Liste_Salden(int ziel, int art, const Listenabfrage& abfrage, const QString& pfad);
Listenergebnis Liste_offene_Sollstellungen(int ziel, const Listenabfrage& abfrage, const QString& pfad);
Listenergebnis Liste_Dozenten(int ziel, const Listenabfrage& abfrage, const QString& pfad);
// The groups query of one class: the class's art_id is bound as its last value.
Listenergebnis Liste_Kursarten(int ziel, const Listenabfrage& gruppen, const QString& pfad);

// The list of the dialog's kind with the dialog's statement.
Listenergebnis Listenart_waehlen(int ziel, const Listenwahl& wahl, const Listenabfrage& abfrage, const QString& pfad);

// The courses a lecturer held, on the printer.
Listenergebnis Liste_gehaltene_Kurse(int64_t doz_id);
// The participants of one course: the full list and the short one with contact data.
Listenergebnis Teilnehmerliste_Beitrag(int ziel, int64_t kur_id, const QString& pfad);
Listenergebnis Teilnehmerliste_Kontakt(int ziel, int64_t kur_id, const QString& pfad);
// A participant's account statement: opening balance, bookings with the running
// balance, today's balance.
Listenergebnis Kontoauszug_ausgeben(int ziel, int64_t tln_id, const QString& pfad);
// The enrolments of one participant, on the printer.
Listenergebnis Liste_Kursteilnahmen(int64_t tln_id);
// The debit list of one course. A course that does not exist gives no output and no
// message.
Listenergebnis Sollstellungsliste_Kurs(int ziel, int64_t kur_id, const QString& pfad);
// "Sollstellung_" + the course number without the characters a file name must not
// hold + "_" + today as yyyymmdd + ".dat".
QString Sollstellungsliste_Dateiname(const QString& kursnummer);

} // namespace velkaro
