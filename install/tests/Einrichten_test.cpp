// velkaro-einrichten checks the folder, its locks, the rights and the space before it
// writes anything, and a step that fails later takes back all that was written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

struct Lauf {
  int rc;
  QString fehler;
};

Lauf einrichten(const QStringList& argumente, const QString& vorladen = {}) {
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  if (!vorladen.isEmpty()) {
    env.insert(QStringLiteral("LD_PRELOAD"), vorladen);
    // In the sanitizer build the preloaded library comes before the sanitizer's runtime.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
  }
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VELKARO_EINRICHTEN), argumente);
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QStringList inhalt(const QString& ordner) {
  QStringList alle;
  QDir dir(ordner);
  for (const QString& e : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    alle << e;
  return alle;
}

// A small file system of its own, so that space and files can run out for real.
class Kleine_Platte {
public:
  Kleine_Platte(const QString& ordner, const char* optionen) : ordner_(ordner) {
    QDir().mkpath(ordner);
    eingehaengt_ = ::mount("tmpfs", QFile::encodeName(ordner).constData(), "tmpfs", 0, optionen) == 0;
  }
  ~Kleine_Platte() {
    if (eingehaengt_) ::umount2(QFile::encodeName(ordner_).constData(), MNT_DETACH);
  }
  bool eingehaengt() const { return eingehaengt_; }

private:
  QString ordner_;
  bool eingehaengt_ = false;
};


} // namespace

TEST(Einrichten, OhneSperrumwandlungWirdNichtsAngelegt) {
  QTemporaryDir dir;
  const QString ziel = dir.filePath(QStringLiteral("velkaro"));
  const Lauf l = einrichten({ziel}, QStringLiteral(SPERRVERWEIGERER));
  EXPECT_EQ(l.rc, 1);
  EXPECT_TRUE(l.fehler.contains(u"Umwandlung einer geteilten Sperre in eine ausschließliche")) << l.fehler.toStdString();
  EXPECT_TRUE(l.fehler.contains(u"Safe network shares")) << l.fehler.toStdString();
  EXPECT_TRUE(inhalt(dir.path()).isEmpty()) << inhalt(dir.path()).join(u' ').toStdString();
  // Where the locks hold, the same call lays the installation out.
  const Lauf gut = einrichten({ziel});
  EXPECT_EQ(gut.rc, 0) << gut.fehler.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QDir(ziel).filePath(QStringLiteral("E001/velkaro.mdb"))));
  // An installation that stands is neither overwritten nor touched.
  const QStringList vorher = inhalt(ziel);
  const Lauf nochmal = einrichten({ziel});
  EXPECT_EQ(nochmal.rc, 1);
  EXPECT_TRUE(nochmal.fehler.contains(u"liegt schon eine Velkaro-Installation")) << nochmal.fehler.toStdString();
  EXPECT_EQ(inhalt(ziel), vorher);
  // Nor is the maintenance login set where the locks do not hold.
  QFile kennwort(dir.filePath(QStringLiteral("kennwort")));
  ASSERT_TRUE(kennwort.open(QIODevice::WriteOnly));
  kennwort.write("wartung-1\n");
  kennwort.close();
  const QByteArray ini = [&] {
    QFile f(QDir(ziel).filePath(QStringLiteral("Installation.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const Lauf wartung = einrichten({ziel, QStringLiteral("--wartung"), QStringLiteral("QVT"),
                                   QStringLiteral("--wartung-kennwortdatei"), kennwort.fileName()},
                                  QStringLiteral(SPERRVERWEIGERER));
  EXPECT_EQ(wartung.rc, 1);
  QFile f(QDir(ziel).filePath(QStringLiteral("Installation.ini")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), ini);
}

TEST(Einrichten, OhnePlatzWirdNichtsAngelegt) {
  QTemporaryDir dir;
  const Kleine_Platte platte(dir.filePath(QStringLiteral("platte")), "size=2m");
  if (!platte.eingehaengt()) GTEST_SKIP() << "no right to mount a tmpfs here";
  const QString ziel = dir.filePath(QStringLiteral("platte/velkaro"));
  const Lauf l = einrichten({ziel});
  EXPECT_EQ(l.rc, 1);
  EXPECT_TRUE(l.fehler.contains(u"MB frei")) << l.fehler.toStdString();
  EXPECT_TRUE(inhalt(dir.filePath(QStringLiteral("platte"))).isEmpty());
}

TEST(Einrichten, EinSpaeterFehlschlagNimmtZurueckWasGeschriebenWurde) {
  QTemporaryDir dir;
  const QString ordner = dir.filePath(QStringLiteral("platte"));
  // Room enough, but files for only part of the installation.
  const Kleine_Platte platte(ordner, "size=128m,nr_inodes=14");
  if (!platte.eingehaengt()) GTEST_SKIP() << "no right to mount a tmpfs here";
  QFile alt(QDir(ordner).filePath(QStringLiteral("notiz.txt")));
  ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
  alt.write("bleibt\n");
  alt.close();
  for (const QString& ziel : {ordner, QDir(ordner).filePath(QStringLiteral("neu/velkaro"))}) {
    SCOPED_TRACE(ziel.toStdString());
    const Lauf l = einrichten({ziel, QStringLiteral("--einrichtungen"), QStringLiteral("4")});
    EXPECT_EQ(l.rc, 1);
    EXPECT_FALSE(l.fehler.isEmpty());
    EXPECT_EQ(inhalt(ordner), QStringList{QStringLiteral("notiz.txt")});
  }
}
