#pragma once
#include "core/Fehler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace velkaro {

// Who may read a file the program writes into a shared folder (see below): the group
// of the folder, for what colleagues take over (the shared files, the databases, bank
// files and their views), or only the user who made it, for what he makes for his own
// job (print files, exports, letters, workbooks).
enum class Dateirechte { Gruppe, Besitzer };

// Lines of an ANSI text file, line ends CR LF or LF; nullopt when it cannot be read.
std::optional<QStringList> Ansi_Zeilen_lesen(const QString& pfad);
// Writes the lines in ANSI with CR LF after each, through a scratch file of this
// process in the same folder and a rename, so readers see the old or the new file.
void Ansi_Zeilen_schreiben(const QString& pfad, const QStringList& zeilen, Dateirechte rechte = Dateirechte::Gruppe);
void Datei_atomar_schreiben(const QString& pfad, const QByteArray& inhalt, Dateirechte rechte = Dateirechte::Gruppe);
// The same for any content: schreiben fills the scratch file's descriptor and tells
// whether all went well. Throws DateiFehler; the old file then stays as it was.
void Datei_atomar_schreiben(const QString& pfad, const std::function<bool(int fd)>& schreiben,
                            Dateirechte rechte = Dateirechte::Gruppe);
// Gives the file von the name nach only while nothing stands there, a link neither
// (where the file system cannot rename so, nach is looked at first); false (errno
// set, EEXIST when taken) otherwise.
bool Datei_umbenennen_ohne_Ersetzen(const QString& von, const QString& nach);
// Copies a file so that the target is either the old one or the complete copy.
void Datei_atomar_kopieren(const QString& quelle, const QString& ziel, Dateirechte rechte = Dateirechte::Gruppe);

// Every file the program writes into a folder that others may write in goes this way:
// into a new scratch file of this process beside pfad, created exclusively with its
// rights (never opened through a link planted at its name), then moved into place by
// a rename, which replaces whatever stands at pfad, a link too, rather than following
// it. Until einsetzen() readers see the old file; a scratch file that is not set in
// place is removed with the object.
class Dateiersatz {
public:
  // Throws DateiFehler when the scratch file cannot be created.
  Dateiersatz(const QString& pfad, Dateirechte rechte);
  ~Dateiersatz();
  Dateiersatz(const Dateiersatz&) = delete;
  Dateiersatz& operator=(const Dateiersatz&) = delete;
  int fd() const { return fd_; }
  const QString& pfad() const { return pfad_; }
  // A name that leads to the scratch file whatever is renamed or planted in the folder
  // meanwhile (its open descriptor), for a library that opens its file itself by name
  // (a PDF printer, a workbook); valid in this process while the object lives.
  QString Schreibname() const;
  // Makes the content durable and renames it to pfad. Throws DateiFehler; the old file
  // then stays as it was.
  void einsetzen();

private:
  QString pfad_, neu_;
  int fd_ = -1;
};

// Finds a file in its folder without regard to case; returns the path as it exists,
// or the given path when there is none.
QString Datei_ohne_Gross_Klein(const QString& pfad);

// ---- Files that several users of one installation share ----
// Every file and folder the program creates gets the group of the folder it lies in
// and, unless it is one user's own (Dateirechte::Besitzer), that group's read and
// write right, so the users of the group can all work with it. Others may never
// write; a folder they may enter as its parent lets them, but they may read no file:
// the files hold personal and bank data, the installation's settings the database key.

// Gives what this process has just created (open descriptor fd, at pfad) those rights;
// a file for its owner only keeps nothing for the group (0600).
void Rechte_wie_Ordner(int fd, const QString& pfad, Dateirechte rechte = Dateirechte::Gruppe);
// The same for a file that a library has created itself (a database, a PDF file, a
// workbook) or that was moved in; false when it cannot be opened.
bool Rechte_wie_Ordner(const QString& pfad, Dateirechte rechte = Dateirechte::Gruppe);
// Creates a new file exclusively with those rights, never through a link standing at
// the name; its descriptor, or -1 (errno set).
int Datei_neu_anlegen(const QString& pfad, Dateirechte rechte = Dateirechte::Gruppe);
// Creates one folder level with those rights; true when the folder exists afterwards.
bool Ordner_anlegen(const QString& pfad);
// The same for every missing level of the path.
bool Ordnerpfad_anlegen(const QString& pfad);
// Copies the files and sub-folders of quelle into the folder ziel (which must exist),
// overwriting files of the same name; what is created gets the rights of the folder it
// lands in. Throws DateiFehler.
void Ordnerinhalt_kopieren(const QString& quelle, const QString& ziel);
// Opens the companion lock file "<pfad>.lck", creating it when missing; a lock file
// that this user may not write is opened for reading, which locks just as well.
// -1 when it cannot be opened at all.
int Sperrdatei_oeffnen(const QString& pfad);
// Locks the whole of an open lock file for this open of it (an open-file-description
// fcntl lock): two opens exclude each other, also in one process (two threads), and
// the lock meets the others wherever SQLite's own locks do: between NFS clients and
// the file server's own path (SMB shares are refused before any lock). A shared lock needs the
// file open for reading, an exclusive one open for writing. Tries again until the
// time is up: 0 once held, EAGAIN while another still holds it, else the errno.
int Sperrdatei_sperren(int fd, bool exklusiv, std::chrono::milliseconds wartezeit);
void Sperrdatei_freigeben(int fd);
// A file of passwords (netrc) may be used only when it is a regular file of this user
// that nobody else may read or change (rights 600).
enum class Zugangsdatei_Zustand { Gut, Fehlt, Offen };
Zugangsdatei_Zustand Zugangsdatei_pruefen(const QString& pfad);
// A path that begins with "~/" lies in the home folder of the user who runs the program.
QString Pfad_im_Heimordner(const QString& pfad);
// Makes the renames done in the folder survive a crash of the machine.
void Ordner_sichern(const QString& ordner);

// ---- Scratch files ----
// Name of a new scratch file for pfad in its folder; it carries this computer and
// process, so that the scratch files of a process that died can be told apart.
QString Arbeitsdatei(const QString& pfad);
// Removes the scratch files in the folder whose process on this computer is gone.
void Arbeitsdateien_aufraeumen(const QString& ordner);

// The lock of a shared file could not be had in time: another workstation holds it.
class Sperrzeitfehler : public DateiFehler {
public:
  using DateiFehler::DateiFehler;
};

// Exclusive OS lock that serialises read-change-write of one shared file between
// processes and workstations. Held on a companion file "<name>.lck", because the
// file itself is replaced by rename. Waits a few seconds at most, so a workstation
// that hangs cannot hold up all others; then throws Sperrzeitfehler naming the file.
class Dateisperre {
public:
  explicit Dateisperre(const QString& pfad);
  ~Dateisperre();
  Dateisperre(const Dateisperre&) = delete;
  Dateisperre& operator=(const Dateisperre&) = delete;
  static constexpr int Wartezeit_ms = 3000;

private:
  int fd_ = -1;
  int nebensperre_ = -1;
};

// Scratch folders of a process (the database check's copy): the template for
// QTemporaryDir carries the stem, this computer and process; the folders of gone
// processes of this computer and user are removed from the folder. Those of earlier
// versions (stem and six characters only) go once they are a day old.
QString Arbeitsordnervorlage(const QString& ordner, const QString& stamm);
void Arbeitsordner_aufraeumen(const QString& ordner, const QString& stamm);

} // namespace velkaro
