#pragma once
#include <QString>

namespace velkaro::test {

// Enough participants for the database file to have many pages; every connection is
// closed afterwards, so the next one reads the file as it lies on the disk.
void Datenbank_fuellen(const QString& pfad, const QString& passwort);

// Damage as a share can leave it: the last pages cut off (a write that never reached
// the server), a page overwritten (a torn write), the root page of the bookings' index
// by participant overwritten, one booking missing from that index with the file
// otherwise intact (what a share with client-side locks leaves), the first page
// overwritten, or the file emptied to 0 bytes. Closes every connection first.
enum class Schaden { Ende_fehlt, Seite_ueberschrieben, Indexseite_ueberschrieben, Indexzeile_fehlt, Erste_Seite, Leer };
void Datenbank_beschaedigen(const QString& pfad, Schaden art = Schaden::Ende_fehlt);
// For Schaden::Indexzeile_fehlt the password of the file is needed.
void Datenbank_beschaedigen(const QString& pfad, const QString& passwort, Schaden art);

} // namespace velkaro::test
