// An installation laid out by velkaro-einrichten carries its version, so that the
// updater never replaces its program with an older one.
#include "Updatetest.h"

#include "core/Meldungen.h"

#include <QFile>
#include <QProcess>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

struct Paketfall {
  const char* paket;
  bool ohne_versionsdatei; // version.dat lost: the databases tell the version
  bool abgewiesen;         // message 11, nothing copied
  const char* danach;      // version.dat afterwards
};

class Frische_Installation : public ::testing::TestWithParam<Paketfall> {};

TEST_P(Frische_Installation, NimmtGleicheUndNeuerePaketeUndWeistAeltereAb) {
  const Paketfall& f = GetParam();
  QTemporaryDir tmp;
  const QString ziel = tmp.filePath(QStringLiteral("velkaro"));
  // The tests' database key, from a file as scripts give it.
  const QString schluessel = tmp.filePath(QStringLiteral("schluessel"));
  {
    QFile f(schluessel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(velkaro::test::Testinstallation::Passwort);
  }
  QProcess einrichten;
  einrichten.start(QStringLiteral(VELKARO_EINRICHTEN), {ziel, QStringLiteral("--schluesseldatei"), schluessel,
                                                        QStringLiteral("--einrichtungen"), QStringLiteral("2")});
  ASSERT_TRUE(einrichten.waitForFinished(120000));
  ASSERT_EQ(einrichten.exitCode(), 0) << einrichten.readAllStandardError().toStdString();
  ASSERT_EQ(installierte_version(ziel), QStringLiteral("07.07.0000"));
  const auto z = Ansi_Zeilen_lesen(ziel + QStringLiteral("/version.dat"));
  ASSERT_TRUE(z && z->size() == 3);
  int fehler = 0;
  EXPECT_EQ(Zeile_dekodieren((*z)[2], fehler), QStringLiteral("FileServer"));
  EXPECT_EQ(fehler, 0);
  if (f.ohne_versionsdatei) {
    ASSERT_TRUE(QFile::remove(ziel + QStringLiteral("/version.dat")));
  }

  Paket paket(QString::fromLatin1(f.paket), 2);
  U = Updatezustand{};
  U.Quellordner = paket.pfad();
  U.Installationsordner = ziel + u'/';
  velkaro::test::Meldungsrekorder rekorder;
  Laufwerte l;
  Update_durchfuehren(l);
  Datenbank::alle_schliessen();
  const QStringList texte = rekorder.texte();
  ASSERT_FALSE(texte.isEmpty());
  if (f.abgewiesen) {
    EXPECT_EQ(l.Fehler, 11);
    ASSERT_EQ(texte.size(), 2) << texte.join(u'\n').toStdString();
    EXPECT_TRUE(texte[1].startsWith(QStringLiteral("(Fehler 11)"))) << texte[1].toStdString();
  } else {
    EXPECT_EQ(l.GlobalFehler, 0) << texte.join(u'\n').toStdString();
    EXPECT_EQ(texte.back(), QStringLiteral("Das Update wurde ordnungsgemäß installiert."));
  }
  // Only a newer package brings its program.
  const bool neuer = Versionsnummer(QString::fromLatin1(f.paket)) > 7'070'000;
  EXPECT_EQ(QFileInfo::exists(ziel + QStringLiteral("/velkaro")), neuer);
  EXPECT_EQ(installierte_version(ziel), QString::fromLatin1(f.danach));
}

INSTANTIATE_TEST_SUITE_P(Versionsstand, Frische_Installation,
                         ::testing::Values(Paketfall{"07.06.0000", false, true, "07.07.0000"},
                                           Paketfall{"07.07.0000", false, false, "07.07.0000"},
                                           Paketfall{"07.08.0000", false, false, "07.08.0000"},
                                           Paketfall{"07.06.0000", true, true, "<keine>"},
                                           Paketfall{"07.08.0000", true, false, "07.08.0000"}));

} // namespace
