/*
 * Checks the version query from the answer file to the two verdicts on the running program, and
 * then the download function by itself. The helper writes the answer into a folder, enters that
 * folder as the server in the installation's ini file and runs the query for version 7.1.5.
 * Versions that cannot be learned read "k.A." and count as good enough.
 */
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Versionscheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
struct Ergebnis {
  QString aktuell, mindestens;
  // Both start as false, so a true verdict in a test was set by the query.
  bool aktuellOk = false, mindestensOk = false;
};

// The maker's server stands in as a folder reached by a file:// address.
Ergebnis abfragen(const QStringList* zeilen) {
  const QString server = G.Programmordner + "server/";
  QDir().mkpath(server + "versioncheck");
  // Removed first, so that a null list really means a server without an answer, whatever an
  // earlier call has left there.
  QFile::remove(server + "versioncheck/Velkaro.QVT");
  if (zeilen) Ansi_Zeilen_schreiben(server + "versioncheck/Velkaro.QVT", *zeilen);
  INI_schreiben("Internet", "Versionsserver", "file://" + server, Installationsdatei());
  Ergebnis e;
  Versionsabfrage_gegen(7, 1, 5, e.aktuell, e.mindestens, e.aktuellOk, e.mindestensOk);
  return e;
}
} // namespace

// A verdict is true when 7.1.5 is not below the version given. Short versions are filled up with
// zeros ("7.2" becomes 7.2.0), a single line serves for both values ("8" gives 8.0.0 twice), and
// an empty first line gives "k.A." without touching the second.
TEST(Versionscheck, VergleichMitDemProgramm) {
  test::Testinstallation inst;
  const struct {
    QStringList datei;
    const char* aktuell;
    bool aktuellOk;
    const char* mindestens;
    bool mindestensOk;
  } faelle[] = {
      {{"7.1.6", "7.0.0"}, "7.1.6", false, "7.0.0", true},
      {{"7.2", "7.1.5"}, "7.2.0", false, "7.1.5", true},
      {{"6.9.9", "6.0.0"}, "6.9.9", true, "6.0.0", true},
      {{"7.1.5", "7.1.5"}, "7.1.5", true, "7.1.5", true},
      {{"8"}, "8.0.0", false, "8.0.0", false},
      {{"7.3.0"}, "7.3.0", false, "7.3.0", false},
      {{"", "7.0.0"}, "k.A.", true, "7.0.0", true},
  };
  for (const auto& f : faelle) {
    const Ergebnis e = abfragen(&f.datei);
    const std::string fall = f.datei.join('|').toStdString();
    EXPECT_EQ(e.aktuell, QString::fromLatin1(f.aktuell)) << fall;
    EXPECT_EQ(e.aktuellOk, f.aktuellOk) << fall;
    EXPECT_EQ(e.mindestens, QString::fromLatin1(f.mindestens)) << fall;
    EXPECT_EQ(e.mindestensOk, f.mindestensOk) << fall;
  }
  // No copy stays in the facility directory after the query.
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "Velkaro.QVT"));
}

TEST(Versionscheck, dieKopieIstNurFuerIhrenBesitzerUndEineUebergrosseAntwortBleibtAus) {
  test::Testinstallation inst;
  test::Geteilter_Ordner(G.Einrichtungsordner);
  const QString server = G.Programmordner + "server/";
  QDir().mkpath(server);
  Ansi_Zeilen_schreiben(server + "klein.QVT", {"7.1.6"});
  ASSERT_TRUE(Datei_herunterladen("file://" + server + "klein.QVT", G.Einrichtungsordner + "x.QVT", false));
  // Read and write for the owner alone, even though the folder was set up as a shared one.
  EXPECT_EQ(test::Rechte(G.Einrichtungsordner + "x.QVT"), 0600);
  // A file:// answer tells no size beforehand: the bytes are counted as they come.
  QFile gross(server + "gross.QVT");
  ASSERT_TRUE(gross.open(QIODevice::WriteOnly));
  // 20 MiB, 20971520 bytes, must lie above the limit of the download. After the refusal neither
  // the target nor the partial file ending in ".teil" may remain.
  gross.write(QByteArray(20 * 1024 * 1024, 'x'));
  gross.close();
  EXPECT_FALSE(Datei_herunterladen("file://" + server + "gross.QVT", G.Einrichtungsordner + "y.QVT", false));
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "y.QVT"));
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "y.QVT.teil"));
}

TEST(Versionscheck, OhneAntwortBleibtEsBeiKeinerAngabe) {
  test::Testinstallation inst;
  // If this copy were read, 9.9.9 would turn both verdicts false. The query must neither use it
  // nor leave it behind.
  Ansi_Zeilen_schreiben(G.Einrichtungsordner + "Velkaro.QVT", {"9.9.9"}); // stale copy
  const Ergebnis e = abfragen(nullptr);
  EXPECT_EQ(e.aktuell, u"k.A.");
  EXPECT_EQ(e.mindestens, u"k.A.");
  EXPECT_TRUE(e.aktuellOk);
  EXPECT_TRUE(e.mindestensOk);
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "Velkaro.QVT"));

  // No server set, and an address nobody answers, return at once or within seconds.
  INI_schreiben("Internet", "Versionsserver", "", Installationsdatei());
  // A new result, so the "k.A." of the query above cannot stand in for one that was not set.
  Ergebnis leer;
  Versionsabfrage_gegen(7, 1, 5, leer.aktuell, leer.mindestens, leer.aktuellOk, leer.mindestensOk);
  EXPECT_EQ(leer.aktuell, u"k.A.");
  EXPECT_FALSE(Datei_herunterladen("https://127.0.0.1:9/versioncheck/Velkaro.QVT", G.Einrichtungsordner + "x.QVT", true));
  EXPECT_FALSE(Datei_herunterladen("http://127.0.0.1:9/x", G.Einrichtungsordner + "x.QVT", true));
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "x.QVT"));
}
