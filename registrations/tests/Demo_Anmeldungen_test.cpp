#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Demo.h"
#include "registrations/Anmeldeimport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace velkaro {
namespace {

// The demo's waiting registrations are what the website delivers: all of them import.
TEST(Demoanmeldungen, werdenAlleEingelesenUndArchiviert) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  const Demoumfang u = Demo_erzeugen(inst.einrichtungsordner(), QString::fromLatin1(test::Testinstallation::Passwort),
                                     2026);
  ASSERT_GT(u.anmeldedateien, 0);
  EXPECT_EQ(Anmeldungen_einlesen(), u.anmeldedateien) << rekorder.texte().join(u'|').toStdString();
  EXPECT_TRUE(Anmeldedateien(G.Anmeldungsordner).isEmpty());
  EXPECT_EQ(QDir(G.Archivordner).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), u.anmeldedateien);
  // Each names a course of the facility, whose start the import took over.
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select count(*) from [Anmeldungen] where [Kursbeginn] is null;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), 0);
}

} // namespace
} // namespace velkaro
