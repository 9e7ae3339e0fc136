// The archive of the registration files: what it keeps and who may read it.
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QFile>
#include <QFileInfo>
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
  ASSERT_TRUE(QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_EQ(Anmeldungen_einlesen(), 1);
  EXPECT_EQ(Rechte(G.Archivordner + QStringLiteral("a.csv")), 0660);
}

// A run that stopped after storing its rows but before archiving leaves its files
// waiting; the next run archives them without a message for each, and still reports
// a file whose number belongs to another registration.
TEST_F(Anmeldearchiv, UnterbrochenerLaufWirdOhneMeldungJeDateiNachgeholt) {
  const QStringList namen = {QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")};
  for (int i = 0; i < namen.size(); ++i) Anmeldedatei_ablegen(namen[i], Anmeldetext(Anmeldefelder(10 + i)));
  ASSERT_EQ(Anmeldungen_einlesen(), 3);
  const size_t vorher = meldungen.texte().size();
  for (const QString& n : namen) ASSERT_TRUE(QFile::copy(G.Archivordner + n, G.Anmeldungsordner + n));
  QStringList fremd = Anmeldefelder(11);
  fremd[4] = QStringLiteral("Anders");
  Anmeldedatei_ablegen(QStringLiteral("d.csv"), Anmeldetext(fremd));

  EXPECT_EQ(Anmeldungen_einlesen(), 0);
  EXPECT_EQ(meldungen.texte().mid(static_cast<qsizetype>(vorher)),
            QStringList{QStringLiteral("Die DateiNr ") + G.Anmeldungsordner +
                        QStringLiteral("d.csv besitzt eine ID, die bereits in der Anmeldungen-Datenbank existiert. "
                                       "Die Datei wird lediglich archiviert.")});
  EXPECT_TRUE(Anmeldedateien(G.Anmeldungsordner).isEmpty());
  EXPECT_EQ(Anmeldungen_zaehlen(), 3);
  for (const QString& n : namen)
    EXPECT_TRUE(QFile::exists(G.Archivordner + QFileInfo(n).completeBaseName() + QStringLiteral("_1.csv")))
        << n.toStdString();
}

} // namespace
