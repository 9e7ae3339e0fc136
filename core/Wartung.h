#pragma once
#include <QString>
#include <functional>

namespace velkaro {

// Version of this release, major.minor.revision.
int Programmversion_Haupt();
int Programmversion_Neben();
int Programmversion_Revision();
QString Programmversion_Text();

// The database password from the installation's settings; empty for a program
// version that the installation's databases are not meant for.
QString DB_Passwort();
QString DB_Passwort_fuer_Version(int haupt, int neben);

// Compacts the database into a new file, keeps the old one as
// "beforecompress.mdb" in the work directory and puts the new one in its place.
// fehler becomes 1 after a failure, which has been shown; the database file is
// then the one from before.
void DB_komprimieren(int& fehler, const QString& datenbank, const QString& passwort,
                     QString& arbeitsordner);
void DB_reparieren(int& fehler, const QString& datenbank, const QString& passwort,
                   QString& arbeitsordner);

// Tests step in between the maintenance steps (1 compacted, 2 old file renamed).
void Wartung_Eingriff_setzen(std::function<void(int schritt)> eingriff);

} // namespace velkaro
