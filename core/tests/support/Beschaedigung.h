#pragma once
#include <QString>

namespace velkaro::test {

// Enough participants for the database file to have many pages; every connection is
// closed afterwards, so the next one reads the file as it lies on the disk.
void Datenbank_fuellen(const QString& pfad, const QString& passwort);

// Damage as a share can leave it: the last pages cut off (a write that never reached
// the server) or a page overwritten (a torn write). Closes every connection first.
enum class Schaden { Ende_fehlt, Seite_ueberschrieben };
void Datenbank_beschaedigen(const QString& pfad, Schaden art = Schaden::Ende_fehlt);

} // namespace velkaro::test
