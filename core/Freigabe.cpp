#include "core/Freigabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/Textdatei.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace velkaro {
namespace {

std::optional<QString>& vorgabe() {
  static std::optional<QString> v;
  return v;
}

QString einhaengetabelle() {
  if (vorgabe()) return *vorgabe();
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(f.readAll());
}

// The kernel writes blanks, tabs, line feeds and backslashes in paths as \ and three
// octal digits.
QString entschluesseln(const QString& feld) {
  QByteArray roh = feld.toLocal8Bit(), aus;
  for (qsizetype i = 0; i < roh.size(); ++i) {
    const auto oktal = [&](qsizetype k) { return roh[k] >= '0' && roh[k] <= '7'; };
    if (roh[i] == '\\' && i + 3 < roh.size() && oktal(i + 1) && oktal(i + 2) && oktal(i + 3)) {
      aus += static_cast<char>((roh[i + 1] - '0') * 64 + (roh[i + 2] - '0') * 8 + (roh[i + 3] - '0'));
      i += 3;
    } else {
      aus += roh[i];
    }
  }
  return QString::fromLocal8Bit(aus);
}

bool enthaelt(const QString& punkt, const QString& pfad) {
  if (punkt == u"/") return pfad.startsWith(u'/');
  return pfad == punkt || pfad.startsWith(punkt + u'/');
}

// The nearest folder that exists, with its links resolved.
QString aufgeloest(const QString& ordner) {
  QString p = QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
  while (!QFileInfo::exists(p) && p != u"/") p = QFileInfo(p).path();
  const QString echt = QFileInfo(p).canonicalFilePath();
  return echt.isEmpty() ? p : echt;
}

const QString Nur_hier = QStringLiteral("; Dateisperren gelten dann nur auf diesem Rechner.");
const QString Abschnitt_Freigaben = QStringLiteral(
    "Die README nennt im Abschnitt \u201eSafe network shares\u201c, was eine Freigabe sicher macht.");

// The engine takes its shared locks on these bytes of a database file (its own offsets,
// far beyond any content), so the probe asks the share for the same ranges.
constexpr off_t Probenbereich_Anfang = 0x40000002;
constexpr off_t Probenbereich_Laenge = 510;

QString Fehlertext(int grund) { return QString::fromLocal8Bit(std::strerror(grund)); }

// What a lock probe found; a folder the probe file cannot be written in is a matter of
// rights or space, not of locks.
struct Probenbefund {
  QString grund;
  bool schreibfehler = false;
};
Probenbefund Schreibgrund(int grund) {
  return {QStringLiteral("die Probedatei konnte nicht angelegt werden (%1)").arg(Fehlertext(grund)), true};
}

// The type of the file system that holds the path, from the file system itself, for a
// mount the table does not show; empty when it is none the program names.
QString Typ_des_Dateisystems(const QString& pfad) {
  struct statfs s {};
  if (::statfs(QFile::encodeName(pfad).constData(), &s) != 0) return {};
  struct Art {
    unsigned long magie;
    const char* typ;
  };
  static constexpr Art Arten[] = {
      {EXT4_SUPER_MAGIC, "ext4"},       {XFS_SUPER_MAGIC, "xfs"},     {BTRFS_SUPER_MAGIC, "btrfs"},
      {F2FS_SUPER_MAGIC, "f2fs"},       {REISERFS_SUPER_MAGIC, "reiserfs"}, {TMPFS_MAGIC, "tmpfs"},
      {OVERLAYFS_SUPER_MAGIC, "overlay"}, {NFS_SUPER_MAGIC, "nfs"},   {CIFS_SUPER_MAGIC, "cifs"},
      {SMB2_SUPER_MAGIC, "smb3"},       {V9FS_MAGIC, "9p"},           {FUSE_SUPER_MAGIC, "fuse"},
      {AFS_SUPER_MAGIC, "afs"},
  };
  for (const Art& a : Arten)
    if (static_cast<unsigned long>(s.f_type) == a.magie) return QString::fromLatin1(a.typ);
  return {};
}

} // namespace

std::optional<Einhaengung> Einhaengung_fuer(const QString& pfad, const QString& mountinfo) {
  std::optional<Einhaengung> beste;
  for (const QString& zeile : mountinfo.split(u'\n', Qt::SkipEmptyParts)) {
    // ID, parent, device, root, mount point, options, optional fields, "-", type,
    // source, options of the file system.
    const QStringList f = zeile.split(u' ', Qt::SkipEmptyParts);
    const qsizetype trenner = f.indexOf(QStringLiteral("-"), 6);
    if (f.size() < 6 || trenner < 0 || trenner + 2 >= f.size()) continue;
    Einhaengung e;
    e.einhaengepunkt = entschluesseln(f[4]);
    if (!enthaelt(e.einhaengepunkt, pfad)) continue;
    if (beste && beste->einhaengepunkt.size() > e.einhaengepunkt.size()) continue;
    e.typ = f[trenner + 1];
    e.quelle = entschluesseln(f[trenner + 2]);
    e.optionen = f[5].split(u',', Qt::SkipEmptyParts);
    if (trenner + 3 < f.size()) e.optionen += f[trenner + 3].split(u',', Qt::SkipEmptyParts);
    beste = e;
  }
  return beste;
}

namespace {

// File systems on a disk of this computer: their locks are the kernel's own, and a
// workstation elsewhere reaches them only through a share, which is judged by its own
// type. tmpfs and overlay hold local test folders and containers.
bool lokal(const QString& typ) {
  static const QStringList Lokal = {QStringLiteral("ext2"),  QStringLiteral("ext3"),     QStringLiteral("ext4"),
                                    QStringLiteral("xfs"),   QStringLiteral("btrfs"),    QStringLiteral("zfs"),
                                    QStringLiteral("f2fs"),  QStringLiteral("jfs"),      QStringLiteral("reiserfs"),
                                    QStringLiteral("bcachefs"), QStringLiteral("tmpfs"), QStringLiteral("overlay")};
  return Lokal.contains(typ);
}

const QString Abhilfe_NFS = QStringLiteral(
    "Legen Sie das Programmverzeichnis auf eine lokale Platte oder auf eine NFS-Freigabe (Version 4.1 oder 4.2).");

} // namespace

std::optional<Sperrmangel> Sperrmangel_der(const Einhaengung& e) {
  const auto option = [&e](const QString& name) { return e.optionen.contains(name); };
  if (lokal(e.typ)) return std::nullopt;
  if (e.typ == u"fuse" || e.typ == u"fuseblk" || e.typ.startsWith(u"fuse.")) {
    return Sperrmangel{e.typ, QStringLiteral("ist als FUSE-Dateisystem (%1) eingebunden").arg(e.typ) + Nur_hier,
                       QStringLiteral("Binden Sie die Freigabe über NFS ein (Version 4.1 oder 4.2), nicht über "
                                      "sshfs oder ein anderes FUSE-Dateisystem.")};
  }
  if (e.typ == u"nfs" || e.typ == u"nfs4") {
    if (!e.in_der_tabelle)
      return Sperrmangel{e.typ,
                         QStringLiteral("ist über NFS eingebunden, steht aber nicht in der Einhängetabelle dieses "
                                        "Rechners; ob sie mit hard und mit Dateisperren eingehängt ist, lässt sich "
                                        "so nicht prüfen."),
                         QStringLiteral("Starten Sie Velkaro außerhalb der abgeschotteten Umgebung (chroot), oder "
                                        "hängen Sie die Freigabe darin selbst ein.")};
    if (option(QStringLiteral("nolock")))
      return Sperrmangel{QStringLiteral("nolock"), QStringLiteral("ist mit der Option nolock eingehängt") + Nur_hier,
                         QStringLiteral("Hängen Sie die Freigabe ohne nolock ein (bei NFS Version 3 müssen dazu "
                                        "rpcbind und rpc.statd laufen) oder mit NFS Version 4.1 oder 4.2.")};
    // flock keeps only flock() locks local; the fcntl locks of the engine and the
    // program still go to the server.
    for (const QString& o : e.optionen)
      if (o.startsWith(u"local_lock=") && o != u"local_lock=none" && o != u"local_lock=flock")
        return Sperrmangel{o, QStringLiteral("ist mit der Option %1 eingehängt").arg(o) + Nur_hier,
                           QStringLiteral("Hängen Sie die Freigabe mit local_lock=none (der Voreinstellung) "
                                          "oder local_lock=flock ein.")};
    // A soft mount gives up on a server that does not answer and fails a write the
    // engine may already count as done.
    for (const QString& o : {QStringLiteral("soft"), QStringLiteral("softerr")})
      if (option(o))
        return Sperrmangel{o,
                           QStringLiteral("ist mit der Option %1 eingehängt: antwortet der Server einen Augenblick "
                                          "nicht, bricht ein Schreibzugriff mit einem Fehler ab, auch mitten in "
                                          "einer Buchung, die die Datenbank schon als geschrieben ansieht.")
                               .arg(o),
                           QStringLiteral("Hängen Sie die Freigabe mit der Option hard ein (der Voreinstellung)."),
                           QStringLiteral("Halb geschriebene Seiten blieben so in der Datei;")};
    return std::nullopt;
  }
  if (e.typ == u"cifs" || e.typ == u"smb3" || e.typ == u"smbfs") {
    return Sperrmangel{e.typ,
                       QStringLiteral("ist über SMB/CIFS (Samba) eingebunden. Dort wirken die Sperren, die die "
                                      "Datenbank braucht, nicht verlässlich: mit SMB 2 und 3 verweigert der "
                                      "Rechner die Umwandlung einer geteilten Sperre in eine ausschließliche, "
                                      "ohne die keine Buchung gespeichert werden kann; mit SMB 1 treffen die "
                                      "Sperren zweier Arbeitsplätze nicht sicher aufeinander, und Lesezugriffe "
                                      "sehen halb geschriebene Seiten."),
                       QStringLiteral("Samba/CIFS wird nicht unterstützt. Binden Sie den Ordner über NFS ein "
                                      "(Version 4.1 oder 4.2, oder Version 3 mit rpc.statd).")};
  }
  // The shared folders of virtual machines keep each guest's locks in that guest.
  if (e.typ == u"9p" || e.typ == u"virtiofs" || e.typ == u"vboxsf" || e.typ == u"vmhgfs") {
    return Sperrmangel{e.typ,
                       QStringLiteral("ist ein freigegebener Ordner einer virtuellen Maschine (%1)").arg(e.typ) +
                           QStringLiteral("; Dateisperren gelten dann nur in der jeweiligen Maschine, ein "
                                          "Arbeitsplatz in einer anderen sieht sie nicht."),
                       QStringLiteral("Geben Sie den Ordner den Maschinen über NFS frei (Version 4.1 oder 4.2).")};
  }
  if (e.typ == u"afs" || e.typ == u"openafs") {
    return Sperrmangel{e.typ, QStringLiteral("ist über AFS eingebunden, das Sperren auf Teile einer Datei nicht an "
                                             "den Server weitergibt") +
                                  Nur_hier,
                       Abhilfe_NFS};
  }
  const QString typ = e.typ.isEmpty() ? QStringLiteral("unbekannt") : e.typ;
  return Sperrmangel{typ,
                     QStringLiteral("liegt auf einem Dateisystem (%1), von dem Velkaro nicht weiß, ob es "
                                    "Dateisperren an die anderen Arbeitsplätze weitergibt. Sicher sind nur lokale "
                                    "Platten (ext4, xfs, btrfs) und NFS; eine Probe der Sperren auf diesem Rechner "
                                    "kann nicht zeigen, ob sie einen anderen Rechner erreichen.")
                         .arg(typ),
                     Abhilfe_NFS};
}

namespace {

Probenbefund proben(const QString& ordner) {
  const QByteArray name = QFile::encodeName(Arbeitsdatei(QDir(ordner).filePath(QStringLiteral("Sperrprobe"))));
  const int eins = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (eins < 0) return Schreibgrund(errno);
  const int zwei = ::open(name.constData(), O_RDWR | O_CLOEXEC);
  const auto aufraeumen = qScopeGuard([&] {
    ::unlink(name.constData());
    if (zwei >= 0) ::close(zwei);
    ::close(eins);
  });
  if (zwei < 0) return Schreibgrund(errno);
  // The engine's own kind of lock (owned by the process) on its range of shared locks,
  // and the program's own (owned by one open of the file) against it.
  const auto sperren = [](int fd, int befehl, short art) {
    struct flock f {};
    f.l_type = art;
    f.l_whence = SEEK_SET;
    f.l_start = Probenbereich_Anfang;
    f.l_len = Probenbereich_Laenge;
    while (::fcntl(fd, befehl, &f) != 0)
      if (errno != EINTR) return errno;
    return 0;
  };
  const auto verweigert = [](int grund) { return grund == EAGAIN || grund == EACCES; };
  const auto umwandlung_verweigert = [](int grund) {
    return QStringLiteral("die Umwandlung einer geteilten Sperre in eine ausschließliche wurde verweigert (%1)")
        .arg(Fehlertext(grund));
  };
  if (const int g = sperren(eins, F_SETLK, F_RDLCK); g != 0)
    return {QStringLiteral("eine geteilte Sperre wurde verweigert (%1)").arg(Fehlertext(g))};
  if (const int g = sperren(eins, F_SETLK, F_WRLCK); g != 0) return {umwandlung_verweigert(g)};
  if (const int g = sperren(zwei, F_OFD_SETLK, F_RDLCK); !verweigert(g))
    return {g == 0 ? QStringLiteral("eine zweite Öffnung der Datei erhielt eine Sperre, während eine ausschließliche "
                                    "gehalten wurde")
                   : QStringLiteral("eine Sperre der zweiten Öffnung scheiterte (%1)").arg(Fehlertext(g))};
  sperren(eins, F_SETLK, F_UNLCK);
  if (const int g = sperren(zwei, F_OFD_SETLK, F_RDLCK); g != 0)
    return {QStringLiteral("eine geteilte Sperre wurde nach der Freigabe verweigert (%1)").arg(Fehlertext(g))};
  if (const int g = sperren(zwei, F_OFD_SETLK, F_WRLCK); g != 0) return {umwandlung_verweigert(g)};
  if (const int g = sperren(eins, F_SETLK, F_RDLCK); !verweigert(g))
    return {g == 0 ? QStringLiteral("die Datenbank erhielt eine Sperre, während eine ausschließliche gehalten wurde")
                   : QStringLiteral("eine Sperre der ersten Öffnung scheiterte (%1)").arg(Fehlertext(g))};
  return {};
}

} // namespace

QString Sperrprobe(const QString& ordner) { return proben(ordner).grund; }

QString Freigabe_pruefen(const QString& ordner) {
  const QString echt = aufgeloest(ordner);
  auto e = Einhaengung_fuer(echt, einhaengetabelle());
  if (!e) e = Einhaengung{QString(), Typ_des_Dateisystems(echt), QString(), {}, false};
  const QString wo = e->in_der_tabelle
                         ? QStringLiteral("auf der Freigabe %1, eingehängt unter %2 (Dateisystem %3)")
                               .arg(e->quelle, e->einhaengepunkt, e->typ)
                         : QStringLiteral("auf einem Dateisystem (%1), das die Einhängetabelle dieses Rechners nicht "
                                          "zeigt")
                               .arg(e->typ.isEmpty() ? QStringLiteral("unbekannt") : e->typ);
  if (const auto mangel = Sperrmangel_der(*e))
    return QStringLiteral("Der Ordner %1 liegt %2. Die Freigabe %3 %4 Buchungen gingen verloren und die Datenbank "
                          "würde beschädigt. Velkaro arbeitet deshalb nicht in diesem Ordner.\n\n%5 %6")
        .arg(QDir::toNativeSeparators(ordner), wo, mangel->grund, mangel->folge, mangel->abhilfe, Abschnitt_Freigaben);
  // On a local disk or NFS the probe shows that the locks work in this folder; whether
  // they reach the other computers only the type above can tell.
  const auto [probe, schreibfehler] = proben(echt);
  if (probe.isEmpty()) return {};
  if (schreibfehler)
    return QStringLiteral("In den Ordner %1 kann Velkaro nicht schreiben: %2. Bitte prüfen Sie die Zugriffsrechte "
                          "und den freien Platz.")
        .arg(QDir::toNativeSeparators(echt), probe);
  return QStringLiteral("Der Ordner %1 liegt %2. Eine Probe der Dateisperren in diesem Ordner ist misslungen: %3. "
                        "Die Datenbank könnte dort keine Buchung sicher speichern, und zwei Arbeitsplätze könnten "
                        "zugleich dieselben Daten ändern. Velkaro arbeitet deshalb nicht in diesem Ordner.\n\n%4 %5")
      .arg(QDir::toNativeSeparators(ordner), wo, probe, Abhilfe_NFS, Abschnitt_Freigaben);
}

void Einhaengetabelle_vorgeben(std::optional<QString> mountinfo) { vorgabe() = std::move(mountinfo); }

} // namespace velkaro
