#pragma once
#include <QString>

namespace velkaro {

// Asks the maker's server for the latest and the recommended minimum version and
// compares both with the running program. Never shows a message: without an answer
// the texts stay "k.A." and both flags true.
void Versionsabfrage(QString& aktuell, QString& mindestens, bool& aktuellOk, bool& mindestensOk);
void Versionsabfrage_gegen(int haupt, int neben, int revision, QString& aktuell, QString& mindestens, bool& aktuellOk,
                           bool& mindestensOk);

// Downloads an address (https://, or file:// for a local copy) into a file.
// Certificates are checked; time-outs are short so a missing network costs seconds.
bool Datei_herunterladen(const QString& adresse, const QString& zielpfad, bool ohneCache);

// Address of the version file: the installation's setting of the maker's server.
QString Versionsdatei_Adresse();

} // namespace velkaro
