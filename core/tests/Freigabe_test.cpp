// A program directory on a mount whose locks stay on one computer is recognised from
// the kernel's mount table and refused by the maintenance and the installation tool.
#include "core/Freigabe.h"

#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

struct Fall {
  const char* name;
  const char* zeile;   // one line of /proc/self/mountinfo, mounted at /srv/velkaro
  const char* ursache; // "" when the mount is safe
};

const Fall Faelle[] = {
    {"sshfs",
     "60 32 0:52 / /srv/velkaro rw,nosuid,nodev,relatime shared:30 - fuse.sshfs kurse@server:/srv "
     "rw,user_id=0,group_id=0",
     "fuse.sshfs"},
    {"fuse_andere", "61 32 0:53 / /srv/velkaro rw,relatime - fuse.s3fs s3fs rw,user_id=0", "fuse.s3fs"},
    {"fuse_ohne_untertyp", "62 32 0:54 / /srv/velkaro rw,relatime - fuse sshfs#kurse@server:/srv rw", "fuse"},
    {"nfs3_mit_sperren",
     "63 32 0:55 / /srv/velkaro rw,relatime - nfs server:/export rw,vers=3,hard,proto=tcp,"
     "local_lock=none,addr=10.0.0.1",
     ""},
    {"nfs3_nolock",
     "64 32 0:56 / /srv/velkaro rw,relatime - nfs server:/export rw,vers=3,hard,nolock,proto=tcp,"
     "local_lock=all,addr=10.0.0.1",
     "nolock"},
    {"nfs4_2",
     "65 32 0:57 / /srv/velkaro rw,relatime shared:40 - nfs4 server:/export rw,vers=4.2,hard,"
     "proto=tcp,timeo=600,sec=sys,local_lock=none,addr=10.0.0.1",
     ""},
    {"nfs4_local_lock_posix",
     "66 32 0:58 / /srv/velkaro rw,relatime - nfs4 server:/export rw,vers=4.1,hard,"
     "local_lock=posix,addr=10.0.0.1",
     "local_lock=posix"},
    // flock keeps only flock() locks on the client; fcntl locks still reach the server.
    {"nfs4_local_lock_flock", "67 32 0:59 / /srv/velkaro rw - nfs4 server:/export rw,vers=4.2,local_lock=flock", ""},
    {"nfs3_local_lock_flock",
     "75 32 0:65 / /srv/velkaro rw - nfs server:/export rw,vers=3,hard,local_lock=flock,addr=10.0.0.1", ""},
    {"nfs3_local_lock_all", "76 32 0:66 / /srv/velkaro rw - nfs server:/export rw,vers=3,local_lock=all",
     "local_lock=all"},
    {"cifs_strict",
     "68 32 0:60 / /srv/velkaro rw,relatime - cifs //server/kurse rw,vers=3.1.1,cache=strict,"
     "username=kurse,uid=0",
     "cifs"},
    {"cifs_nobrl",
     "69 32 0:61 / /srv/velkaro rw,relatime - cifs //server/kurse rw,vers=3.1.1,cache=strict,"
     "nobrl,uid=0",
     "cifs"},
    {"cifs_cache_loose", "70 32 0:62 / /srv/velkaro rw,relatime - cifs //server/kurse rw,vers=3.0,cache=loose",
     "cifs"},
    {"cifs_cache_none", "71 32 0:63 / /srv/velkaro rw,relatime - cifs //server/kurse rw,vers=3.0,cache=none", "cifs"},
    {"cifs_smb1_unix", "77 32 0:67 / /srv/velkaro rw - cifs //server/kurse rw,vers=1.0,unix,cache=strict", "cifs"},
    {"smb3", "78 32 0:68 / /srv/velkaro rw - smb3 //server/kurse rw,vers=3.1.1,cache=none,nounix", "smb3"},
    {"ext4", "72 32 8:1 / /srv/velkaro rw,relatime - ext4 /dev/sda1 rw,errors=remount-ro", ""},
    {"xfs", "73 32 8:2 / /srv/velkaro rw,relatime shared:1 - xfs /dev/sdb1 rw,attr2,inode64,noquota", ""},
    {"tmpfs", "74 32 0:64 / /srv/velkaro rw,nosuid,nodev - tmpfs tmpfs rw,size=1024k", ""},
    {"btrfs", "79 32 0:69 /@home /srv/velkaro rw,relatime - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@home", ""},
    {"overlay_eines_containers",
     "80 32 0:70 / /srv/velkaro rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w", ""},
    // A soft mount may fail a write half-way; softreval only changes how attributes are
    // looked up again.
    {"nfs4_soft", "81 32 0:71 / /srv/velkaro rw - nfs4 server:/export rw,vers=4.2,soft,local_lock=none", "soft"},
    {"nfs3_softerr", "82 32 0:72 / /srv/velkaro rw - nfs server:/export rw,vers=3,softerr,local_lock=none",
     "softerr"},
    {"nfs4_hard_softreval", "83 32 0:73 / /srv/velkaro rw - nfs4 server:/export rw,vers=4.2,hard,softreval", ""},
    {"nfs3_nolock_und_soft", "84 32 0:74 / /srv/velkaro rw - nfs server:/export rw,vers=3,soft,nolock", "nolock"},
    // Shares whose locks stay in each machine, though a probe on one machine passes.
    {"9p_einer_vm",
     "85 32 0:75 / /srv/velkaro rw,relatime - 9p kurse rw,sync,dirsync,access=client,msize=512000,trans=virtio",
     "9p"},
    {"virtiofs", "86 32 0:76 / /srv/velkaro rw,relatime - virtiofs kurse rw", "virtiofs"},
    {"vboxsf", "87 32 0:77 / /srv/velkaro rw,nodev,relatime - vboxsf kurse rw,iocharset=utf8,uid=0", "vboxsf"},
    {"vmhgfs", "88 32 0:78 / /srv/velkaro rw - vmhgfs .host:/kurse rw,ttl=1", "vmhgfs"},
    {"vmhgfs_fuse", "89 32 0:79 / /srv/velkaro rw - fuse.vmhgfs-fuse vmhgfs-fuse rw,user_id=0",
     "fuse.vmhgfs-fuse"},
    {"afs", "90 32 0:80 / /srv/velkaro rw - afs AFS rw", "afs"},
    // File systems the program does not name are refused, network or not.
    {"ceph", "91 32 0:81 / /srv/velkaro rw - ceph 10.0.0.1:6789:/ rw,name=kurse", "ceph"},
    {"gfs2", "92 32 253:3 / /srv/velkaro rw - gfs2 /dev/mapper/geteilt rw", "gfs2"},
};

const char* const Wurzel = "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";

TEST(Freigabe, SperrmangelNachEinhaengezeile) {
  for (const Fall& f : Faelle) {
    SCOPED_TRACE(f.name);
    const QString tabelle = QString::fromLatin1(Wurzel) + QString::fromLatin1(f.zeile) + u'\n';
    const auto e = Einhaengung_fuer(QStringLiteral("/srv/velkaro/E001"), tabelle);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->einhaengepunkt.toStdString(), "/srv/velkaro");
    const auto mangel = Sperrmangel_der(*e);
    EXPECT_EQ(mangel ? mangel->ursache.toStdString() : std::string(), f.ursache);
    if (mangel) {
      EXPECT_FALSE(mangel->grund.isEmpty());
      EXPECT_FALSE(mangel->abhilfe.isEmpty());
    }
  }
}

TEST(Freigabe, DieEinhaengungMitDemLaengstenPassendenPunkt) {
  const QString tabelle = QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "2 1 0:50 / /srv rw - nfs4 server:/srv rw,vers=4.2,local_lock=none\n"
                                         "3 2 0:51 / /srv/velkaro\\040neu rw - fuse.sshfs kurse@server:/neu rw\n"
                                         "4 2 0:52 / /srv/velk rw - cifs //server/velk rw,nobrl\n"
                                         // A second mount on the same point hides the first.
                                         "5 2 0:53 / /srv/alt rw - cifs //server/alt rw,nobrl\n"
                                         "6 5 0:54 / /srv/alt rw - ext4 /dev/sdc1 rw\n");
  struct Pfad {
    const char* pfad;
    const char* punkt;
    const char* typ;
  };
  for (const Pfad& p : {Pfad{"/srv/velkaro neu/E001", "/srv/velkaro neu", "fuse.sshfs"},
                        Pfad{"/srv/velkaro neu", "/srv/velkaro neu", "fuse.sshfs"}, Pfad{"/srv/velkaro", "/srv", "nfs4"},
                        Pfad{"/srv/velkaro/E001", "/srv", "nfs4"}, Pfad{"/srv/velk/E001", "/srv/velk", "cifs"},
                        Pfad{"/srv/alt/E001", "/srv/alt", "ext4"}, Pfad{"/home/kurse", "/", "ext4"}}) {
    SCOPED_TRACE(p.pfad);
    const auto e = Einhaengung_fuer(QString::fromUtf8(p.pfad), tabelle);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->einhaengepunkt.toStdString(), p.punkt);
    EXPECT_EQ(e->typ.toStdString(), p.typ);
  }
}

TEST(Freigabe, MeldungNenntEinhaengungOptionUndAbhilfe) {
  QTemporaryDir dir;
  // The installation is reached through a link; the mount of the link's target counts.
  const QString ziel = QDir(dir.path()).filePath(QStringLiteral("freigabe"));
  ASSERT_TRUE(QDir().mkpath(ziel));
  const QString verweis = QDir(dir.path()).filePath(QStringLiteral("velkaro"));
  ASSERT_TRUE(QFile::link(ziel, verweis));
  const QString echt = QDir(ziel).canonicalPath();
  Einhaengetabelle_vorgeben(QString::fromLatin1(Wurzel) + QStringLiteral("9 1 0:70 / %1 rw - nfs server:/kurse "
                                                                         "rw,vers=3,nolock,local_lock=all\n")
                                                              .arg(echt));
  const QString meldung = Freigabe_pruefen(verweis + QStringLiteral("/E001")); // not there yet
  Einhaengetabelle_vorgeben(std::nullopt);
  for (const QString& teil : {QStringLiteral("server:/kurse"), echt, QStringLiteral("nolock"),
                              QStringLiteral("rpc.statd"), QStringLiteral("Velkaro arbeitet deshalb nicht")})
    EXPECT_TRUE(meldung.contains(teil)) << meldung.toStdString() << "\n" << teil.toStdString();
  // This machine's own folders are local and safe: the temporary one and the test's own.
  EXPECT_EQ(Freigabe_pruefen(dir.path()).toStdString(), "");
  EXPECT_EQ(Freigabe_pruefen(QDir::currentPath()).toStdString(), "");
}

// The refusal of a share that passes the probe names the mount, its type, why and what
// to do, as every other refusal does.
TEST(Freigabe, VirtuelleUndWeicheFreigabenWerdenMitGanzerMeldungAbgelehnt) {
  QTemporaryDir dir;
  QString punkt = QDir(dir.path()).canonicalPath();
  struct Meldung {
    const char* zeilenende;
    std::vector<const char*> teile;
  };
  for (const Meldung& m :
       {Meldung{"rw - 9p kurse rw,trans=virtio", {"kurse", "(Dateisystem 9p)", "virtuellen Maschine", "über NFS"}},
        Meldung{"rw - nfs4 server:/kurse rw,vers=4.2,soft", {"server:/kurse", "Option soft", "hard", "Halb geschrieb"}},
        Meldung{"rw - lustre mgs@tcp:/kurse rw", {"mgs@tcp:/kurse", "(lustre)", "lokale Platte", "NFS"}}}) {
    SCOPED_TRACE(m.zeilenende);
    Einhaengetabelle_vorgeben(QString::fromLatin1(Wurzel) + QStringLiteral("9 1 0:70 / ") + punkt + u' ' +
                              QString::fromLatin1(m.zeilenende) + u'\n');
    const QString meldung = Freigabe_pruefen(dir.path());
    Einhaengetabelle_vorgeben(std::nullopt);
    for (const char* teil : m.teile)
      EXPECT_TRUE(meldung.contains(QString::fromUtf8(teil))) << meldung.toStdString() << "\n" << teil;
    for (const char* teil : {"Velkaro arbeitet deshalb nicht", "Abschnitt \u201eSafe network shares\u201c"})
      EXPECT_TRUE(meldung.contains(QString::fromUtf8(teil))) << meldung.toStdString();
  }
}

// A chroot's mount table hides the mount that holds its root: the file system's own
// type then decides, and an NFS share whose options cannot be seen is refused.
TEST(Freigabe, EineEinhaengungDieDieTabelleNichtZeigt) {
  QTemporaryDir dir;
  Einhaengetabelle_vorgeben(QStringLiteral("26 32 0:24 / /proc rw,relatime - proc proc rw\n"
                                           "27 32 0:25 / /sys rw,relatime - sysfs sysfs rw\n"));
  const QString meldung = Freigabe_pruefen(dir.path());
  Einhaengetabelle_vorgeben(std::nullopt);
  EXPECT_EQ(meldung.toStdString(), "");
  Einhaengung nfs;
  nfs.typ = QStringLiteral("nfs");
  nfs.in_der_tabelle = false;
  const auto mangel = Sperrmangel_der(nfs);
  ASSERT_TRUE(mangel.has_value());
  EXPECT_TRUE(mangel->grund.contains(u"hard")) << mangel->grund.toStdString();
}

} // namespace

namespace {

// The program directory of a test installation as if it lay on a share.
class Freigabe_vorgeben {
public:
  Freigabe_vorgeben(const QString& ordner, const QString& zeilenende) {
    QString punkt = QDir(ordner).canonicalPath();
    punkt.replace(u' ', QStringLiteral("\\040"));
    Einhaengetabelle_vorgeben(QString::fromLatin1(Wurzel) + QStringLiteral("2 1 0:50 / ") + punkt + u' ' + zeilenende +
                              u'\n');
  }
  ~Freigabe_vorgeben() { Einhaengetabelle_vorgeben(std::nullopt); }
};

QByteArray Inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Neither compaction nor repair touch a database there, nor does the installation
// tool lay anything out.
TEST(Freigabe, WartungUndEinrichtungWerdenVerweigert) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  const Freigabe_vorgeben freigabe(inst.programmordner(),
                                   QStringLiteral("rw - cifs //server/kurse rw,vers=3.0,cache=strict,nobrl"));
  const QByteArray vorher = Inhalt(G.Datenbankpfad);
  ASSERT_FALSE(vorher.isEmpty());
  for (const auto wartung : {&DB_komprimieren, &DB_reparieren}) {
    int fehler = 0;
    QString ordner = G.Einrichtungsordner;
    wartung(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
    EXPECT_EQ(fehler, 1);
  }
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  for (const auto& m : rekorder.meldungen()) {
    EXPECT_EQ(m.stil, Kritisch);
    EXPECT_TRUE(m.text.contains(u"//server/kurse") && m.text.contains(u"Samba/CIFS wird nicht unterstützt") &&
                m.text.contains(u"Abschnitt \u201eSafe network shares\u201c"))
        << m.text.toStdString();
  }
  EXPECT_EQ(Inhalt(G.Datenbankpfad), vorher);
  EXPECT_TRUE(QDir(G.Einrichtungsordner).entryList({"Before*"}, QDir::Files).isEmpty());

  Installationsvorgaben v;
  v.programmordner = inst.programmordner() + QStringLiteral("/neu");
  v.passwort = QString::fromLatin1(test::Testinstallation::Passwort);
  try {
    Installation_anlegen(v);
    ADD_FAILURE() << "laid out on the share";
  } catch (const Fehler& f) {
    EXPECT_TRUE(f.meldung().contains(u"SMB/CIFS")) << f.meldung().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(v.programmordner));
}

// Every SMB mount is refused, whatever its options: the lock the engine needs to commit
// is refused there (SMB 2 and 3) or does not reach the other workstations (SMB 1).
TEST(Freigabe, SambaWirdMitGrundUndAbhilfeAbgelehnt) {
  for (const char* optionen : {"vers=3.1.1,cache=strict", "vers=2.1,cache=none,nolease", "vers=1.0,unix"}) {
    SCOPED_TRACE(optionen);
    const auto e = Einhaengung_fuer(QStringLiteral("/srv/velkaro"),
                                    QString::fromLatin1(Wurzel) +
                                        QStringLiteral("9 1 0:70 / /srv/velkaro rw - cifs "
                                                       "//server/kurse rw,") +
                                        QString::fromLatin1(optionen) + u'\n');
    ASSERT_TRUE(e.has_value());
    const auto mangel = Sperrmangel_der(*e);
    ASSERT_TRUE(mangel.has_value());
    EXPECT_TRUE(mangel->grund.contains(u"ausschließliche")) << mangel->grund.toStdString();
    EXPECT_TRUE(mangel->abhilfe.contains(u"NFS")) << mangel->abhilfe.toStdString();
  }
}

// On a file system the program does not name, the probe shows that the locks hold and
// leaves nothing behind.
TEST(Freigabe, SperrprobeAufEinemLokalenOrdner) {
  QTemporaryDir dir;
  EXPECT_EQ(Sperrprobe(dir.path()).toStdString(), "");
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  // A folder the probe file cannot be laid out in is refused as well.
  EXPECT_FALSE(Sperrprobe(dir.filePath(QStringLiteral("fehlt"))).isEmpty());
}

// A facility that a link puts on a share whose locks stay local is not entered, and
// the facility worked in so far stays.
TEST(Freigabe, EineEinrichtungAufEinerUnsicherenFreigabeWirdNichtBetreten) {
  test::Testinstallation inst;
  QTemporaryDir anderswo;
  const QString ziel = QDir(anderswo.path()).filePath(QStringLiteral("E002"));
  ASSERT_TRUE(QDir().mkpath(ziel));
  ASSERT_TRUE(QFile::link(ziel, inst.programmordner() + QStringLiteral("E002")));
  const QString vorher = G.Einrichtungsordner, datenbank = G.Datenbankpfad;
  const Freigabe_vorgeben freigabe(ziel, QStringLiteral("rw - fuse.sshfs kurse@server:/E002 rw,user_id=0"));
  G.Einrichtung_Nr = 2;
  try {
    Einrichtung_einrichten(2);
    ADD_FAILURE() << "entered";
  } catch (const Fehler& f) {
    EXPECT_TRUE(f.meldung().contains(u"fuse.sshfs")) << f.meldung().toStdString();
  }
  G.Einrichtung_Nr = 1;
  EXPECT_EQ(G.Einrichtungsordner, vorher);
  EXPECT_EQ(G.Datenbankpfad, datenbank);
  EXPECT_TRUE(QDir(ziel).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
