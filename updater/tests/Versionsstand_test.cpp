// An installation laid out by velkaro-einrichten carries its version, so that the
// updater never replaces its program with an older one.
#include "Updatetest.h"

#include "core/Meldungen.h"
#include "core/Wartung.h"

#include <QFile>
#include <QProcess>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

// Versions relative to this build's: -1 the release before, 0 this one, 1 the next.
QString version(int abstand) { return Versionstext(Programmversion_Nummer() + abstand * 10'000); }

struct Paketfall {
  int paket;
  bool ohne_versionsdatei; // version.dat lost: the databases tell the version
  bool abgewiesen;         // message 11, nothing copied
  int danach;              // version.dat afterwards, -9: none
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
  ASSERT_EQ(installierte_version(ziel), version(0));
  const auto z = Ansi_Zeilen_lesen(ziel + QStringLiteral("/version.dat"));
  ASSERT_TRUE(z && z->size() == 3);
  int fehler = 0;
  EXPECT_EQ(Zeile_dekodieren((*z)[2], fehler), QStringLiteral("FileServer"));
  EXPECT_EQ(fehler, 0);
  if (f.ohne_versionsdatei) {
    ASSERT_TRUE(QFile::remove(ziel + QStringLiteral("/version.dat")));
  }

  Paket paket(version(f.paket), 2);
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
    // Laid out without a maintenance login, the key stands in the clear; nobody signed on.
    EXPECT_EQ(texte.back(), QStringLiteral("Das Update wurde ordnungsgemäß installiert.\n\n") +
                                Hinweis_ohne_Anmeldung());
  }
  // Only a newer package brings its program.
  EXPECT_EQ(QFileInfo::exists(ziel + QStringLiteral("/velkaro")), f.paket > 0);
  EXPECT_EQ(installierte_version(ziel), f.danach == -9 ? QStringLiteral("<keine>") : version(f.danach));
}

INSTANTIATE_TEST_SUITE_P(Versionsstand, Frische_Installation,
                         ::testing::Values(Paketfall{-1, false, true, 0}, Paketfall{0, false, false, 0},
                                           Paketfall{1, false, false, 1}, Paketfall{-1, true, true, -9},
                                           Paketfall{1, true, false, 1}));

} // namespace
