#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>

namespace velkaro {

// The two header lines the website writes; they differ in the fourteenth column.
extern const QString Anmeldekopf_Dienst;
extern const QString Anmeldekopf_Mobil;
inline constexpr int Anmeldefelder_Anzahl = 21;

// The data fields of a registration file's text (1-based in the list: [0] is field 1),
// or nullopt when the text begins with neither header. Every line end inside (CR LF,
// LF or CR) becomes a blank, blanks around the data are removed.
std::optional<QStringList> Anmeldung_zerlegen(const QString& text);

// What became of one registration file.
enum class Importergebnis {
  Neu,         // one new row
  Doppelt,     // its number is there already (message B)
  Gespeichert, // this very registration was stored by an earlier run that stopped before
               // archiving it: archived without a message
  Ungueltig,   // a required field is missing or the field count is wrong (message A)
  Unbekannt,   // no known header (message C)
  Fehler,      // it could not be read or written; nothing of it was stored
};

// Imports one file into the registrations database in one transaction (a savepoint
// inside the caller's) and says what it was; the caller shows the message and
// archives. Rows up to frueher_bis_id were stored before this run. Throws core's
// typed errors.
Importergebnis Anmeldedatei_einlesen(const QString& pfad, int64_t frueher_bis_id = std::numeric_limits<int64_t>::max());

// The whole run over every "*.csv" of Anmeldungsordner with its messages and the
// move into Archivordner; returns the number of new rows committed.
int Anmeldungen_einlesen();

// The registration files waiting in the folder, in name order.
QStringList Anmeldedateien(const QString& ordner);

// Moves the file into the archive folder under its name; an archived file of that
// name is first renamed to a free name, so no earlier file is lost. False on failure.
bool Anmeldedatei_archivieren(const QString& pfad, const QString& archivordner);

} // namespace velkaro
