#pragma once
#include "core/Datenbankschaden.h"

#include <QString>
#include <cstdint>
#include <QStringList>
#include <functional>

namespace velkaro {

// Version of this release, major.minor.revision.
int Programmversion_Haupt();
int Programmversion_Neben();
int Programmversion_Revision();
QString Programmversion_Text();
// major * 1,000,000 + minor * 10,000 + revision, as the databases and version.dat record it.
int64_t Programmversion_Nummer();

// The database password from the installation's settings; empty for a program
// version that the installation's databases are not meant for.
QString DB_Passwort();
QString DB_Passwort_fuer_Version(int haupt, int neben);
// Takes the page size of the installation's keyed databases from its settings file
// (none written: the 1 KB pages of earlier layouts), for every later opening.
void DB_Seitengroesse_einstellen(const QString& installationsdatei);

// Lays a database of 1 KB pages out anew with the new page size, under the caller's
// exclusive maintenance lock: a scratch file in its folder takes every row and takes
// the file's name only once each table holds as many rows as before and the file is
// sound. True when it was converted; throws Fehler (the file is then unchanged).
bool DB_Seiten_umstellen(const QString& datenbank, const QString& passwort);

// Writes the database anew into a scratch file beside it, with the new page size under
// the key neues_passwort, which takes the file's name in one rename once it holds every
// table with as many rows as before and is sound and on the disk: a kill leaves the old
// file or the new one. The caller holds the maintenance lock. vor_dem_ersetzen runs just
// before the rename. Throws Fehler, with the text unvollstaendig when the new file falls
// short; the file is then unchanged.
void Datenbank_umschreiben(const QString& datenbank, const QString& passwort, const QString& neues_passwort,
                           const QString& unvollstaendig, const std::function<void()>& vor_dem_ersetzen = {});

// Names of the backups that compaction and repair keep in the work directory.
inline constexpr const char* Sicherung_Komprimierung = "BeforeCompress.MDB";
inline constexpr const char* Sicherung_Reparatur = "BeforeRepair.MDB";

// Compacts the database into a new file, keeps the old one as "BeforeCompress.MDB"
// in the work directory and puts the new one in its place. The database file exists
// at every moment: the checked new file takes its name in one rename, once the backup
// is complete, so a crash at any step leaves a whole database. fehler becomes 1 after
// a failure, which has been shown; the database file is then the one from before.
// An interrupted earlier run is put right first, before anything is removed.
void DB_komprimieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner);
// The same for another program of the installation (the updater), with the backup's
// name in the work directory and the message after a failure of its own.
void DB_komprimieren_als(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner,
                         const char* sicherungsname, const QString& meldung);
// The same with "BeforeRepair.MDB". The new file is laid out anew either way: every
// table from its definition with every row that can be read, every index built afresh,
// so that a damaged index never passes into it. A compaction takes the file only when
// every row could be read; a repair keeps what could, and either takes the new file
// only once it passed the full check. A file that cannot be read at all stays as it is,
// and the message says to put back a backup.
void DB_reparieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner);

// What the last successful compaction or repair of this process rebuilt, and the rows
// of damaged tables it could not read (one line per table), for its closing message.
struct Wartungsbericht {
  int tabellen = 0;
  int indizes = 0;
  QStringList unlesbar;
};
const Wartungsbericht& Letzter_Wartungsbericht();
// What was rebuilt, what could not be read, and whether a backup is still needed.
QString Wartungsbericht_Text(const Wartungsbericht& bericht);

// Puts back a database file that is missing after an interrupted maintenance run:
// from the newest backup in the work directory that opens with the password and is
// sound, or else from the finished result of the run; the user is told which file it
// came from. True when a file was put back.
bool Datenbank_wiederherstellen(const QString& datenbank, const QString& passwort, const QString& arbeitsordner);

// What crashed processes left behind, put right when a facility is entered (sign-on,
// change of facility): the facility's database as above, and the scratch files of
// gone processes of this computer in the program and the facility directory.
void Unterbrochenes_beheben();

// The check of a database. It copies the file into a private scratch file in short
// reads, each under the engine's read lock for some milliseconds only at any size of the
// file, so that the other workstations' writes never wait for it; a write that comes
// between two reads makes it read again what may have changed. The copy then gets the
// engine's full integrity check: pages, records and every index against its table. A
// file that is empty, does not open with the installation's password or cannot be read
// is damaged too. What it finds is recorded for the file (see Datenbankschaden.h):
// damage stands until a check passes. Not checked are a missing file, one kept busy too
// long or changed without pause for minutes, and one that found no room for its copy.
// The check runs in a thread of its own with connections of its own; what waits for
// it in the program's thread keeps the windows answering and shows its progress.
struct Pruefergebnis {
  enum class Stand { Heil, Beschaedigt, Nicht_geprueft };
  Stand stand = Stand::Nicht_geprueft;
  QStringList befund;
  // Why it was not checked (empty for a missing file), and whether the file was busy.
  QString grund;
  bool belegt = false;
  // How the copy went: its rounds of reads and the longest time one read held the lock.
  int runden = 0;
  double laengste_Lesung_ms = 0;
};
// Checks and waits for the result, with the progress shown.
Pruefergebnis Datenbank_pruefen(const QString& datenbank, const QString& passwort);
// The check's copy lies in a scratch folder of this name stem in the temporary folder
// (TMPDIR); the next start removes those of processes that died.
inline constexpr const char* Pruefkopie_Stamm = "velkaro-pruefung";
// What the check found; empty when the file is sound or was not checked.
QStringList Datenbank_Befund(const QString& datenbank, const QString& passwort);
// Before a run that moves money or changes the file (direct debit, the posting of a
// file left by a crash, the update): the check of the database, by default the
// facility's. On damage the message is shown and false returned: the run must not start.
bool Datenbank_unbeschaedigt();
bool Datenbank_unbeschaedigt(const QString& datenbank, const QString& passwort, const QString& titel);
// The same at the first sign-on of a day in the facility: the day and finding of the
// last check are kept in the facility folder, where every workstation sees them. While
// damage stands it is checked and shown at every sign-on. The sign-on goes on while the
// check runs in the background (the status line tells how far it is); damage is shown
// when it ends, and the repair of the database menu can be run.
void Datenbank_taeglich_pruefen();
// Whether a check runs in the background now; waiting for it to end (with its result
// recorded and shown as it would be).
bool Datenbankpruefung_laeuft();
void Datenbankpruefung_abwarten();
// Ends a running check without a result (nothing recorded, nothing shown).
void Datenbankpruefung_abbrechen();
// Where the background check tells how far it is (the main window's status line); an
// empty text when it has ended.
void Datenbankpruefung_anzeige_setzen(std::function<void(const QString& text)> anzeige);

// Tests step in between the maintenance steps: 1 new file written and checked,
// 2 backup complete, 3 new file in place, 4 the new pages' file written and checked;
// 5 where a check of a database begins.
void Wartung_Eingriff_setzen(std::function<void(int schritt)> eingriff);

} // namespace velkaro
