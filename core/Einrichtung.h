#pragma once
#include <QString>

namespace velkaro {

// The installation's own settings in the program directory: the database password,
// the facilities with their two name lines, and what else the installation fixes.
QString Installationsdatei();
// Reads the facility count and names into the shared state.
void Installation_lesen();

// Sets up the places of a facility (directories, database path, names, rights,
// institution data) and creates its missing sub-directories.
void Einrichtung_einrichten(int einrichtung);
void Unterverzeichnis_anlegen(QString& eltern, const QString& name, QString& pfad);
void Verzeichnis_anlegen(const QString& basis, QString& ergebnis, QString& unterverzeichnis);
// Directory name of a facility below the program directory ("E001").
QString Einrichtungsname(int einrichtung);

} // namespace velkaro
