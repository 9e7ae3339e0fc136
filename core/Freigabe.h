#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro {

// One mount as the kernel lists it in /proc/self/mountinfo.
struct Einhaengung {
  QString einhaengepunkt; // where it is mounted, escapes resolved
  QString typ;            // file system type: ext4, nfs4, cifs, fuse.sshfs, ...
  QString quelle;         // what is mounted: server:/export, //server/share, user@host:
  QStringList optionen;   // the mount's options and those of its file system
  // False when the mount table does not show the mount (a chroot hides the mounts
  // above its root): the type then comes from the file system itself, and the options
  // are not known.
  bool in_der_tabelle = true;
};

// The mount that holds the (absolute, resolved) path in the text of a mountinfo file:
// the longest mount point that contains it, the later one of two on the same point.
std::optional<Einhaengung> Einhaengung_fuer(const QString& pfad, const QString& mountinfo);

// Why the engine's and the program's locks through this mount cannot be trusted to keep
// another workstation out (they stay on this computer, or a write may fail half-way):
// the option or type that causes it, why, and what to change. Nullopt only for a local
// disk and for NFS mounted as the README asks; every other file system, the unknown
// ones included, is refused by its type, since a lock probe on one computer cannot
// show that its locks reach the others.
struct Sperrmangel {
  QString ursache; // "fuse.sshfs", "9p", "nolock", "soft", "local_lock=all", "cifs"
  QString grund;   // completes "Die Freigabe ..."
  QString abhilfe; // what the administrator changes
  QString folge = QStringLiteral("Zwei Arbeitsplätze könnten so zugleich dieselben Daten ändern;");
};
std::optional<Sperrmangel> Sperrmangel_der(const Einhaengung& e);

// Empty when the folder (or, when it does not exist yet, the nearest folder above it
// that does) lies where the workstations' locks meet; otherwise the German message
// that refuses it, naming the mount, the option and what to change. Symbolic links
// are followed; the mounts are read from /proc/self/mountinfo (a mount it does not
// show is judged by the file system's own type). On a mount not refused by its kind,
// a lock probe in the folder proves that the locks work there (Sperrprobe).
QString Freigabe_pruefen(const QString& ordner);

// Proves on a scratch file in the (existing) folder that the locks the engine and the
// program take work there: a shared lock of the engine's kind, its change to an
// exclusive one, a second open of the file refused while it is held, and the same the
// other way round. Empty when all held; otherwise what failed. The file is removed.
QString Sperrprobe(const QString& ordner);

// Tests give the mount table's text in place of /proc/self/mountinfo; nullopt
// restores the system's.
void Einhaengetabelle_vorgeben(std::optional<QString> mountinfo);

} // namespace velkaro
