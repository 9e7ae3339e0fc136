// Page size of the databases: new ones with 4 KB pages, old 1 KB ones still opened.
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Ini.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
const QString Pw = QString::fromLatin1(test::Testinstallation::Passwort);

// Counts the rows of [t] through a connection of its own. A query without a result row gives -1,
// which no real count can equal. The query is declared after the connection and is therefore
// destroyed before it.
int64_t teilnehmerzahl(const QString& pfad) {
  auto db = Datenbank::oeffnen(pfad, Pw);
  Abfrage q(*db, QStringLiteral("SELECT count(*) FROM [t];"));
  return q.naechste() ? q.zahl(0) : -1;
}
} // namespace

TEST(Seitengroesse, NeueInstallationHatVierKilobyteSeiten) {
  test::Testinstallation inst;
  // The connections are closed before the raw readings, which look at the files on disk and not
  // through an open database.
  Datenbank::alle_schliessen();
  const QString prog = QDir(inst.programmordner()).absolutePath() + u'/';
  for (const QString& e : {QStringLiteral("E000"), QStringLiteral("E001")}) {
    EXPECT_EQ(test::Seitengroesse_roh(prog + e + QStringLiteral("/velkaro.mdb"), Pw), Seitengroesse_neu)
        << e.toStdString();
    EXPECT_EQ(test::Seitengroesse_roh(prog + e + QStringLiteral("/Anmeldungen.mdb"), QString()), Seitengroesse_neu);
  }
  EXPECT_EQ(INI_lesen(QStringLiteral("Datenbank"), QStringLiteral("Seitengroesse"), {},
                      prog + QStringLiteral("Installation.ini")),
            u"4096");
  // The setting just read from the ini becomes the process-wide default, which the getter then has
  // to report.
  DB_Seitengroesse_einstellen(prog + QStringLiteral("Installation.ini"));
  EXPECT_EQ(Seitengroesse_vorgabe(), Seitengroesse_neu);
}

TEST(Seitengroesse, AlteUndNeueDateienOeffnenMitJederVorgabe) {
  QTemporaryDir dir;
  const QString alt = dir.filePath(QStringLiteral("alt.mdb")), neu = dir.filePath(QStringLiteral("neu.mdb"));
  test::Datei_mit_alten_Seiten(alt, Pw);
  {
    auto db = Datenbank::oeffnen(alt, Pw);
    db->skript(QStringLiteral("CREATE TABLE [t] (x); INSERT INTO [t] VALUES (1), (2), (3);"));
  }
  // The handle of the new file is a temporary and gone at the end of this statement; the block
  // above does the same for the old file.
  Datenbank::anlegen(neu, Pw)->skript(QStringLiteral("CREATE TABLE [t] (x); INSERT INTO [t] VALUES (1);"));
  Datenbank::alle_schliessen();
  ASSERT_EQ(test::Seitengroesse_roh(alt, Pw), Seitengroesse_alt);
  ASSERT_EQ(test::Seitengroesse_roh(neu, Pw), Seitengroesse_neu);
  // Whatever the installation's setting says, both open, and a wrong password still fails.
  for (int vorgabe : {Seitengroesse_alt, Seitengroesse_neu}) {
    Seitengroesse_vorgeben(vorgabe);
    EXPECT_EQ(teilnehmerzahl(alt), 3);
    EXPECT_EQ(teilnehmerzahl(neu), 1);
    EXPECT_EQ(Datenbank::oeffnen(alt, Pw)->seitengroesse(), Seitengroesse_alt);
    EXPECT_EQ(Datenbank::oeffnen(neu, Pw)->seitengroesse(), Seitengroesse_neu);
    // Closed again so that the wrong password meets a file that has to be opened afresh.
    Datenbank::alle_schliessen();
    try {
      Datenbank::oeffnen(alt, QStringLiteral("falsch"));
      // ADD_FAILURE records and does not throw, so the catch below sees nothing but what the
      // opening threw.
      ADD_FAILURE() << "falsches Passwort angenommen";
    } catch (const DatenbankFehler& f) {
      EXPECT_EQ(f.art(), DatenbankFehler::Art::FalschesPasswort);
    }
  }
  // The default outlives this test, so it is left at the new size for those that follow in the
  // same process.
  Seitengroesse_vorgeben(Seitengroesse_neu);
}

TEST(Seitengroesse, UmstellungBehaeltJedeZeile) {
  QTemporaryDir dir;
  const QString pfad = dir.filePath(QStringLiteral("velkaro.mdb"));
  test::Datei_mit_alten_Seiten(pfad, Pw);
  {
    auto db = Datenbank::oeffnen(pfad, Pw);
    // The version number is set here to be read back after the conversion; a row count alone would
    // not show its loss.
    db->skript(
        QStringLiteral("CREATE TABLE [t] (x TEXT); CREATE INDEX [t_x] ON [t] ([x]); PRAGMA user_version = 7070000;"));
    // One transaction holds all 5000 inserts; without it each would be a commit of its own.
    Transaktion t(*db);
    for (int i = 0; i < 5000; ++i)
      db->ausfuehren(QStringLiteral("INSERT INTO [t] VALUES (?);"), {QStringLiteral("Zeile %1").arg(i)});
    t.bestaetigen();
  }
  ASSERT_TRUE(DB_Seiten_umstellen(pfad, Pw));
  Datenbank::alle_schliessen();
  EXPECT_EQ(test::Seitengroesse_roh(pfad, Pw), Seitengroesse_neu);
  EXPECT_EQ(teilnehmerzahl(pfad), 5000);
  auto db = Datenbank::oeffnen(pfad, Pw);
  Abfrage v(*db, QStringLiteral("PRAGMA user_version;"));
  ASSERT_TRUE(v.naechste());
  EXPECT_EQ(v.zahl(0), 7070000);
  // Once converted there is nothing more to do; no scratch file is left.
  EXPECT_FALSE(DB_Seiten_umstellen(pfad, Pw));
  // The two lock files may be there or not; any other name in the folder fails.
  for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
    EXPECT_TRUE(f == u"velkaro.mdb" || f == u"velkaro.mdb.lck" || f == u"velkaro.mdb.reihe.lck") << f.toStdString();
}
