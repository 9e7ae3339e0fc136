// The archive of the registration files: what it keeps and who may read it.
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Anmeldearchiv : public ::testing::Test {
protected:
  void SetUp() override { Testanwendung(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

// The website's file arrives readable by all; in the archive it is the group's only.
TEST_F(Anmeldearchiv, ArchivierteDateiNurFuerDieGruppe) {
  Geteilter_Ordner(G.Archivordner);
  const QString pfad = Anmeldedatei_ablegen(QStringLiteral("a.csv"), Anmeldetext(Anmeldefelder(7)));
  ASSERT_TRUE(QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
  ASSERT_EQ(Anmeldungen_einlesen(), 1);
  EXPECT_EQ(Rechte(G.Archivordner + QStringLiteral("a.csv")), 0660);
}

} // namespace
