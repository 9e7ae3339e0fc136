#pragma once
#include <QString>
#include <QStringList>

namespace velkaro {

struct Installationsvorgaben {
  QString programmordner;   // created when missing
  QString passwort;         // the database password the installation keeps
  int einrichtungen = 1;    // facilities E001.. to lay out besides E000
  bool demodaten = false;   // fill E001 with the demo data
  QStringList namen;        // two name lines per facility, in order
};

// Lays out a program directory: Installation.ini, the template facility E000 with
// an empty keyed velkaro.mdb and an unkeyed Anmeldungen.mdb built from their
// schemas, and the facilities with the same two files. Throws Fehler.
void Installation_anlegen(const Installationsvorgaben& v);

// Creates a database file (keyed unless the password is empty) from a schema script.
void Datenbank_anlegen(const QString& pfad, const QString& passwort, const QString& skript);
QString Schema_Hauptdatenbank();
QString Schema_Anmeldedatenbank();
QString Demodaten();

} // namespace velkaro
