#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace velkaro {
class Datenbank;
}

namespace velkaro::update {

// State of the updater while it runs; folders end with "/".
struct Updatezustand {
  QString Quellordner;                  // the package folder, read only
  QString Installationsordner;          // the installation being updated
  std::array<int, 101> Datei_kopiert{}; // once-per-run marks of copied files
  int Servertyp_Paket = 0;
  // The login the run opens the databases with and changes the key for: its user
  // number (0 the maintenance login, -1 none) and password, for this run only.
  int Anmeldenummer = -1;
  QString Anmeldekennwort;
  // The login question was cancelled on an installation whose key stands in the clear.
  bool Anmeldung_abgebrochen = false;
};
extern Updatezustand U;

// The installation's own files (user.dat, schluessel.dat, Installation.ini) are found
// through the program directory: for its lifetime it is the installation being updated.
struct Im_Installationsordner {
  Im_Installationsordner();
  ~Im_Installationsordner();
  Im_Installationsordner(const Im_Installationsordner&) = delete;
  Im_Installationsordner& operator=(const Im_Installationsordner&) = delete;
  QString vorher;
};

inline constexpr const char* Updatetitel = "Update für QVT-Velkaro";

// ---- Line codec of update.cfg and version.dat ----
// Two digits of length, three digits per character, five digits of check sum; every
// line of both files passes through it. Its own, unlike the user file's codec.
QString Zeile_kodieren(const QString& text);
// "" with fehler := 500 when the line is damaged; "" without error for an empty line.
QString Zeile_dekodieren(const QString& zeile, int& fehler);
// 1 "FileServer", 2 "TerminalServer", else 0 (exact spelling).
int Servertyp_Code(const QString& text);
// major * 1,000,000 + minor * 10,000 + revision of a text such as "07.02.0000".
int64_t Versionsnummer(const QString& text);
// The text of such a number, "07.02.0000" for 7020000.
QString Versionstext(int64_t nummer);

// ---- Numbered messages ----
// The text of a code without its "(Fehler n)" head.
QString Fehlertext(int code);
// Shows "(Fehler n)", an empty line and the text, then the detail when one is given.
// Code 101 also clears the mark of the main program.
void Fehlermeldung(int code, const QString& zusatz = {});

// ---- Facility databases ----
// The database password of the installation being updated, whatever version it records:
// a version file that was cut short must not make the databases look damaged.
QString DB_Kennwort();
// Asks for a login of the installation (through the input seam) until one fits, may
// update the installation (an administrator of every facility or the maintenance
// login) and opens the database key, which DB_Kennwort then gives; the login is kept
// in U. Where the key still stands in the clear in Installation.ini, the login is only
// checked (nothing is written: the key changes at the end of the run, once the new
// program is in place), and the users who will need a new password then are named and
// the run asked for. False when the question was cancelled on an installation whose key
// is wrapped only (nothing could be opened) or the change was declined; on one whose
// key still stands in the clear a cancelled question lets the run go on with that key
// (U.Anmeldung_abgebrochen). A run that brings no program (umstellen false) changes no
// key and asks nothing about it.
bool Zugang_erfragen(bool umstellen = true);
// The text the final message and the protocol add when the run went on without a
// login and the key stays readable.
QString Hinweis_ohne_Anmeldung();
// Hashes the readable passwords of the installation's user.dat (an old file, or the
// one the package brought). Throws Fehler.
void Benutzerkennwoerter_hashen();
// Where the copies of one facility's database are kept: its own "sicherung" folder.
QString Sicherungsordner(const QString& einrichtungsordner);
inline constexpr const char* Sicherung_vor_Update = "sicher1.mdb";
inline constexpr const char* Sicherung_vor_Komprimierung = "sicher11.mdb";
// Beside them while a facility's compaction after its upgrade is still to come.
inline constexpr const char* Komprimierung_offen = "komprimieren.offen";

// Copies the database under the whole-database lock before anything changes; the
// previous copy is replaced only by a complete new one. A write that a crashed
// workstation left half done is rolled back first, so the copy is a whole database.
// fehler 0, or 90 after its message.
void Datenbank_sichern(int& fehler, const QString& datenbank, const QString& passwort);
// What the template cannot say about the rows and indexes a database holds already: a
// named function, brought by a program version (major * 1,000,000 + minor * 10,000 +
// revision). A database recording a version below it and upgraded to that version or a
// later one gets it, once: the steps run in the order of the list, in the upgrade's
// transaction, which records the new version with them, so a database's version says
// which steps it has had, also after a run that was cut off.
struct Datenschritt {
  int64_t version;
  const char* name;
  std::function<void(Datenbank& db)> ausfuehren;
};
// The program's list, oldest first.
const std::vector<Datenschritt>& Datenschritte();
// Adds and widens the fields of this program version, runs the data steps the database
// has not had (by default the program's) in one transaction and records the version in
// the database. False after a failure, which has been shown; the database is then
// exactly as before.
bool Datenbank_aktualisieren(const QString& datenbank, const QString& passwort, int64_t version);
bool Datenbank_aktualisieren(const QString& datenbank, const QString& passwort, int64_t version,
                             const std::vector<Datenschritt>& schritte);
// The registrations database of a facility gets the fields and indexes of its template.
// False after a failure, which has been shown; the database is then as before.
bool Anmeldedatenbank_aktualisieren(const QString& datenbank);
// The data layer's compaction, keeping the state before it as sicher11.mdb.
// fehler 0, or 70 after its message.
void Datenbank_komprimieren(int& fehler, const QString& datenbank, const QString& passwort);

// Tests step into the upgrade of a database after each of its steps (1, 2, ...).
void Aktualisierung_Eingriff_setzen(std::function<void(const QString& datenbank, int schritt)> eingriff);

// Opens a file with its program (the package's history).
void Externe_Anwendung_starten(const QString& pfad);

} // namespace velkaro::update
