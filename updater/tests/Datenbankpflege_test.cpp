// Backup, upgrade and compaction of facility databases of the previous layout.
#include "Updatetest.h"

#include "core/Fehler.h"
#include "core/Wartung.h"
#include "core/tests/support/Kindprozess.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <map>

#include <unistd.h>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

struct Feldfall {
  const char* tabelle;
  const char* feld;
  int breite; // -1: the field must be gone
};

int breite(const QString& pfad, const char* tabelle, const char* feld) {
  int b = 0;
  {
    auto db = Datenbank::oeffnen(pfad, Alte_Installation::passwort());
    bool da = false;
    Abfrage q(*db, QStringLiteral("PRAGMA table_info([%1]);").arg(QString::fromUtf8(tabelle)));
    while (q.naechste()) da = da || q.text(1).compare(QString::fromUtf8(feld), Qt::CaseInsensitive) == 0;
    b = da ? db->feldgroesse(QString::fromUtf8(tabelle), QString::fromUtf8(feld)) : -1;
  }
  Datenbank::schliessen(pfad);
  return b;
}

// The width a field's check allows ("-" without one), read from the table's text.
QString pruefbreite(const QString& tabellensql, const QString& feld) {
  const QRegularExpression pruefung(QStringLiteral("CHECK\\s*\\(\\s*length\\(\\s*\\[%1\\]\\s*\\)\\s*<=\\s*(\\d+)\\s*\\)")
                                        .arg(QRegularExpression::escape(feld)),
                                    QRegularExpression::CaseInsensitiveOption);
  const auto m = pruefung.match(tabellensql);
  return m.hasMatch() ? m.captured(1) : QStringLiteral("-");
}

// A field's collation as the engine resolves it.
QString kollation(Datenbank& db, const QString& tabelle, const QString& feld) {
  const char* typ = nullptr;
  const char* folge = nullptr;
  int nicht_null = 0, schluessel = 0, zaehlend = 0;
  const QByteArray t = tabelle.toUtf8(), f = feld.toUtf8();
  if (sqlite3_table_column_metadata(db.roh(), "main", t.constData(), f.constData(), &typ, &folge, &nicht_null,
                                    &schluessel, &zaehlend) != SQLITE_OK)
    return QStringLiteral("?");
  return QString::fromUtf8(folge);
}

// Every table's fields (name, type, Null allowed, default, key, collation, width
// check) and every index (unique, partial, its keys in order with their collation), as
// lines in the order of their names.
QStringList aufbau(const QString& pfad) {
  QStringList zeilen;
  {
    auto db = Datenbank::oeffnen(pfad, Alte_Installation::passwort());
    std::vector<std::pair<QString, QString>> tabellen;
    {
      Abfrage q(*db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite%' ORDER BY name;"));
      while (q.naechste()) tabellen.emplace_back(q.text(0), q.text(1));
    }
    for (const auto& [tabelle, sql] : tabellen) {
      QStringList felder;
      std::vector<QString> namen;
      {
        Abfrage q(*db, QStringLiteral("PRAGMA table_info([%1]);").arg(tabelle));
        while (q.naechste()) {
          namen.push_back(q.text(1));
          felder << QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                        .arg(tabelle, q.text(1), q.text(2), q.text(3), q.istNull(4) ? QStringLiteral("-") : q.text(4),
                             q.text(5));
        }
      }
      for (qsizetype i = 0; i < felder.size(); ++i)
        felder[i] += QStringLiteral(" collate=%1 check<=%2")
                         .arg(kollation(*db, tabelle, namen[i]), pruefbreite(sql, namen[i]));
      felder.sort();
      zeilen << felder;
      std::vector<QString> indizes;
      QStringList art;
      {
        // seq, name, unique, origin, partial; the indexes the table's own keys bring are left out.
        Abfrage q(*db, QStringLiteral("PRAGMA index_list([%1]);").arg(tabelle));
        std::map<QString, QString> gefunden;
        while (q.naechste())
          if (q.text(3) == u"c") gefunden[q.text(1)] = QStringLiteral("unique=%1 partial=%2").arg(q.text(2), q.text(4));
        for (const auto& [name, a] : gefunden) {
          indizes.push_back(name);
          art << a;
        }
      }
      for (size_t i = 0; i < indizes.size(); ++i) {
        QStringList schluessel;
        // seqno, cid, name, desc, coll, key: the keys in their order, without the row id.
        Abfrage q(*db, QStringLiteral("PRAGMA index_xinfo([%1]);").arg(indizes[i]));
        while (q.naechste())
          if (q.zahl(5) == 1)
            schluessel << QStringLiteral("%1 %2 %3")
                              .arg(q.istNull(2) ? QStringLiteral("<Ausdruck>") : q.text(2), q.text(3), q.text(4));
        zeilen << QStringLiteral("index %1 on %2 %3 (%4)")
                      .arg(indizes[i], tabelle, art[static_cast<qsizetype>(i)], schluessel.join(QStringLiteral(", ")));
      }
    }
  }
  Datenbank::schliessen(pfad);
  return zeilen;
}

// A facility database as the installation of the previous release laid it out, with
// the version it recorded.
void vorversion_anlegen(const QString& pfad, const QString& passwort) {
  datenbank_von_frueher(pfad, passwort,
                        QString::fromUtf8(lesen(QStringLiteral(VELKARO_VORVERSION))) +
                            QStringLiteral("\nPRAGMA user_version = 7070000;"));
}

// The version this build's updater brings a database to.
const int64_t Ziel = Programmversion_Nummer();

// What each data step of the program leaves in the previous release's database, row by
// row as the program's list: a query that gives 1 once the step has run, 0 before.
struct Schrittwirkung {
  const char* name;
  const char* erreicht;
};
const Schrittwirkung Wirkungen[] = {
    {"kollation_angleichen", "SELECT count(*) = 0 FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%';"},
};

// The steps with the name of each written down when it runs.
std::vector<Datenschritt> mitgeschrieben(std::vector<Datenschritt> liste, QStringList& gelaufen) {
  for (Datenschritt& d : liste)
    d.ausfuehren = [f = d.ausfuehren, name = d.name, &gelaufen](Datenbank& db) {
      gelaufen << QString::fromUtf8(name);
      f(db);
    };
  return liste;
}

// A step of the tests that leaves one row in a table of its own each time it runs.
void geplant(Datenbank& db) {
  db.skript(QStringLiteral("CREATE TABLE IF NOT EXISTS [geplant] ([n] INTEGER); INSERT INTO [geplant] VALUES (1);"));
}

class Datenbankpflege : public ::testing::Test {
protected:
  void SetUp() override { U.Installationsordner = inst.programmordner(); }
  void TearDown() override { Aktualisierung_Eingriff_setzen({}); }
  Alte_Installation inst;
  velkaro::test::Meldungsrekorder rekorder;
  QString pw = Alte_Installation::passwort();
};

} // namespace

TEST_F(Datenbankpflege, UpgradeOfTheOldLayoutKeepsEveryRowAndValue) {
  const QString db = inst.datenbank(1);
  const QStringList vorher = alle_zeilen(db, pw);
  ASSERT_EQ(vorher.size(), 11);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'\n').toStdString();
  EXPECT_EQ(alle_zeilen(db, pw), vorher);

  // The fields the template adds are compared with a new installation below; these are
  // the changes the template cannot say.
  const std::vector<Feldfall> felder = {
      {"kurse", "Temp", -1},
      {"teilnehmer", "TLn_Bank", 50},
      // Only a field of exactly the old size is widened.
      {"teilnehmer", "TLn_Kontoinhaber", 40},
      {"kurse", "Kur_Bemerkung", 255},
  };
  for (const Feldfall& f : felder) {
    SCOPED_TRACE(std::string(f.tabelle) + "." + f.feld);
    EXPECT_EQ(breite(db, f.tabelle, f.feld), f.breite);
  }
  // Yes/No fields are 0 in the old rows, new text fields Null.
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM teilnehmer WHERE TLn_geloescht = 0;")), 3);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM kurse WHERE Mehrfachsollstellung = 0;")), 3);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM teilnehmer WHERE TLn_IBAN IS NULL;")), 3);
  // The widened fields take long texts now, and keys are not reused after the rebuild.
  {
    auto d = Datenbank::oeffnen(db, pw);
    d->ausfuehren(QStringLiteral("UPDATE kurse SET kur_bemerkung = ? WHERE kur_id = 1;"), {QString(255, u'x')});
    EXPECT_EQ(d->einfuegen(QStringLiteral("INSERT INTO teilnehmer (tln_name) VALUES ('Neu');")), 6);
    EXPECT_THROW(
        d->ausfuehren(QStringLiteral("UPDATE teilnehmer SET tln_bank = ? WHERE tln_id = 1;"), {QString(51, u'x')}),
        DatenbankFehler);
  }
  Datenbank::schliessen(db);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("PRAGMA user_version;")), Ziel);
}

// The previous release's database, upgraded, has every table of a new installation field
// by field and index by index, and a second upgrade changes nothing.
TEST_F(Datenbankpflege, TheUpgradedPreviousReleaseIsLaidOutAsANewInstallation) {
  const QString db = inst.datenbank(1);
  vorversion_anlegen(db, pw);
  const QStringList neu = aufbau(inst.datenbank(0));
  ASSERT_GT(neu.size(), 150);
  ASSERT_NE(aufbau(db), neu);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'\n').toStdString();
  const QStringList nachher = aufbau(db);
  for (qsizetype i = 0; i < std::max(neu.size(), nachher.size()); ++i)
    ASSERT_EQ(nachher.value(i), neu.value(i)) << "Zeile " << i;
  const QStringList s = schema(db, pw);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_EQ(schema(db, pw), s);
}

// A table of the template that an old database lacks is created with its indexes.
TEST_F(Datenbankpflege, ATableTheOldDatabaseLacksIsCreated) {
  const QString db = inst.datenbank(1);
  vorversion_anlegen(db, pw);
  {
    auto d = Datenbank::oeffnen(db, pw);
    d->skript(QStringLiteral("DROP TABLE [vorlagen]; DROP TABLE [teilnahmen];"));
  }
  Datenbank::schliessen(db);
  const QStringList neu = aufbau(inst.datenbank(0));
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'\n').toStdString();
  const QStringList nachher = aufbau(db);
  for (qsizetype i = 0; i < std::max(neu.size(), nachher.size()); ++i)
    ASSERT_EQ(nachher.value(i), neu.value(i)) << "Zeile " << i;
}

TEST_F(Datenbankpflege, UpgradeBringsTheCollationAndTheEnrolmentIndexOfTheTemplate) {
  const QString db = inst.datenbank(1);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  const QStringList s = schema(db, pw);
  EXPECT_FALSE(s.join(u'\n').contains(QStringLiteral("NOCASE"), Qt::CaseInsensitive));
  // Umlauts compare without case now, as in a database laid out today.
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM teilnehmer WHERE tln_name = 'MÜLLER E1';")), 1);
  EXPECT_EQ(zahl(db, pw,
                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'teilnahmen_teilnehmer_kurs' "
                                "AND sql LIKE 'CREATE UNIQUE INDEX%';")),
            1);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'teilnahmen_teilnehmer';")), 0);
  for (const char* index : {"kurse_nummer", "teilnehmer_name", "teilnahmen_kurs", "dozent_name"})
    EXPECT_EQ(
        zahl(db, pw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1';").arg(QLatin1String(index))),
        1)
        << index;
  {
    auto d = Datenbank::oeffnen(db, pw);
    Abfrage pruefung(*d, QStringLiteral("PRAGMA integrity_check;"));
    ASSERT_TRUE(pruefung.naechste());
    EXPECT_EQ(pruefung.text(0), QStringLiteral("ok"));
  }
  Datenbank::schliessen(db);
  // A second upgrade finds nothing to do.
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_EQ(schema(db, pw), s);
}

// Doubled enrolments keep the plain index; the first upgrade after they were cleared makes
// the template's unique one, even at the version the database already has.
TEST_F(Datenbankpflege, TheEnrolmentIndexComesOnceTheDoublesAreCleared) {
  const QString db = inst.datenbank(1);
  const QString eindeutig = QStringLiteral(
      "SELECT count(*) FROM sqlite_master WHERE name = 'teilnahmen_teilnehmer_kurs' AND sql LIKE 'CREATE UNIQUE INDEX%';");
  const QString schlicht = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'teilnahmen_teilnehmer';");
  const auto aendern_und_aktualisieren = [&](const QString& sql) {
    Datenbank::oeffnen(db, pw)->skript(sql);
    Datenbank::schliessen(db);
    return Datenbank_aktualisieren(db, pw, Ziel);
  };
  ASSERT_TRUE(aendern_und_aktualisieren(QStringLiteral("INSERT INTO [teilnahmen] VALUES (4, 1, 1);")));
  EXPECT_EQ(zahl(db, pw, eindeutig), 0);
  EXPECT_EQ(zahl(db, pw, schlicht), 1);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM teilnahmen;")), 4);
  ASSERT_TRUE(aendern_und_aktualisieren(QStringLiteral("DELETE FROM [teilnahmen] WHERE tna_id = 4;")));
  EXPECT_EQ(zahl(db, pw, eindeutig), 1);
  EXPECT_EQ(zahl(db, pw, schlicht), 0);
}

// The program's list: oldest first, each name once, none of a version after this
// program's (the updater brings a database to that version only, so such a step would
// never run).
TEST(Datenschritte, TheListRunsOldestFirstUpToThisVersion) {
  ASSERT_FALSE(Datenschritte().empty());
  int64_t vorige = 0;
  QStringList namen;
  for (const Datenschritt& d : Datenschritte()) {
    SCOPED_TRACE(d.name);
    EXPECT_GE(d.version, vorige);
    EXPECT_LE(d.version, Ziel);
    EXPECT_FALSE(namen.contains(QString::fromUtf8(d.name)));
    EXPECT_TRUE(d.ausfuehren);
    vorige = d.version;
    namen << QString::fromUtf8(d.name);
  }
}

// Every step of the list runs on the upgraded previous release, in the list's order,
// and leaves its effect; the version then recorded lets a second run run none again.
TEST_F(Datenbankpflege, EveryDataStepRunsOnceOnThePreviousRelease) {
  const QString db = inst.datenbank(1);
  vorversion_anlegen(db, pw);
  QStringList erwartet, liste;
  for (const Schrittwirkung& w : Wirkungen) erwartet << QString::fromUtf8(w.name);
  for (const Datenschritt& d : Datenschritte()) liste << QString::fromUtf8(d.name);
  // A step added without its effect here, left out or moved fails first.
  ASSERT_EQ(liste, erwartet);
  for (const Schrittwirkung& w : Wirkungen) EXPECT_EQ(zahl(db, pw, QString::fromUtf8(w.erreicht)), 0) << w.name;
  QStringList gelaufen;
  const std::vector<Datenschritt> schritte = mitgeschrieben(Datenschritte(), gelaufen);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel, schritte));
  EXPECT_EQ(gelaufen, erwartet);
  for (const Schrittwirkung& w : Wirkungen) EXPECT_EQ(zahl(db, pw, QString::fromUtf8(w.erreicht)), 1) << w.name;
  gelaufen.clear();
  const QStringList s = schema(db, pw);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel, schritte));
  EXPECT_EQ(gelaufen, QStringList());
  EXPECT_EQ(schema(db, pw), s);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'\n').toStdString();
}

// A step planted in the list runs in its place, and once: a run that fails after it
// takes its change back with everything else, and the next run makes it.
TEST_F(Datenbankpflege, APlantedDataStepRunsOnceInItsPlace) {
  const QString db = inst.datenbank(1);
  vorversion_anlegen(db, pw);
  const QStringList schema_vorher = schema(db, pw);
  std::vector<Datenschritt> schritte = Datenschritte();
  schritte.insert(schritte.begin() + 1, {Ziel, "geplant", geplant});
  int versuche = 0;
  schritte.push_back({Ziel, "scheitert_einmal", [&versuche](Datenbank&) {
                        if (versuche++ == 0) throw Fehler(QStringLiteral("Eingriff"));
                      }});
  QStringList gelaufen, erwartet;
  schritte = mitgeschrieben(schritte, gelaufen);
  for (const Datenschritt& d : Datenschritte()) erwartet << QString::fromUtf8(d.name);
  erwartet.insert(1, QStringLiteral("geplant"));
  erwartet << QStringLiteral("scheitert_einmal");

  EXPECT_FALSE(Datenbank_aktualisieren(db, pw, Ziel, schritte));
  EXPECT_EQ(gelaufen, erwartet);
  EXPECT_EQ(schema(db, pw), schema_vorher);

  gelaufen.clear();
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel, schritte));
  EXPECT_EQ(gelaufen, erwartet);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM [geplant];")), 1);

  gelaufen.clear();
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel, schritte));
  EXPECT_EQ(gelaufen, QStringList());
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM [geplant];")), 1);
}

// A step runs on a database that records a version below its own, upgraded to its
// version or a later one; never on one that has had it, nor in an upgrade to an older
// version (which the database would then record).
TEST_F(Datenbankpflege, ADataStepRunsBetweenTheRecordedAndTheNewVersion) {
  struct Fall {
    int64_t bisher;
    int64_t ziel;
    bool laeuft;
  };
  const Fall faelle[] = {
      {0, 7'080'000, true},          {7'070'000, 7'080'000, true},  {7'070'000, 7'090'000, true},
      {7'080'000, 7'090'000, false}, {7'090'000, 7'090'000, false}, {7'060'000, 7'070'000, false},
  };
  const std::vector<Datenschritt> schritte = {{7'080'000, "geplant", geplant}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.bisher) + " -> " + std::to_string(f.ziel));
    const QString db = inst.datenbank(2);
    alte_datenbank(db, pw, 2, QStringLiteral("PRAGMA user_version = %1;").arg(f.bisher));
    ASSERT_TRUE(Datenbank_aktualisieren(db, pw, f.ziel, schritte));
    EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'geplant';")),
              f.laeuft ? 1 : 0);
    EXPECT_EQ(zahl(db, pw, QStringLiteral("PRAGMA user_version;")), f.ziel);
  }
}

TEST_F(Datenbankpflege, DoubledEnrolmentsKeepThePlainIndex) {
  const QString db = inst.datenbank(2);
  alte_datenbank(db, pw, 2, QStringLiteral("INSERT INTO [teilnahmen] VALUES (4, 1, 1);"));
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'teilnahmen_teilnehmer';")), 1);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM teilnahmen;")), 4);
  EXPECT_EQ(breite(db, "teilnehmer", "TLn_Bank"), 50);
}

TEST_F(Datenbankpflege, AFailureHalfWayLeavesTheDatabaseAsItWas) {
  const QString db = inst.datenbank(1);
  const QStringList zeilen_vorher = alle_zeilen(db, pw);
  const QStringList schema_vorher = schema(db, pw);
  // A failure after each step in turn, until the upgrade runs through.
  int bei = 1;
  for (;; ++bei) {
    SCOPED_TRACE(bei);
    bool erreicht = false;
    Aktualisierung_Eingriff_setzen([bei, &erreicht](const QString&, int schritt) {
      if (schritt != bei) return;
      erreicht = true;
      throw Fehler(QStringLiteral("Eingriff"));
    });
    const bool gelungen = Datenbank_aktualisieren(db, pw, Ziel);
    if (!erreicht) {
      EXPECT_TRUE(gelungen);
      break;
    }
    EXPECT_FALSE(gelungen);
    EXPECT_EQ(schema(db, pw), schema_vorher);
    EXPECT_EQ(alle_zeilen(db, pw), zeilen_vorher);
    ASSERT_FALSE(rekorder.texte().isEmpty());
    EXPECT_TRUE(rekorder.texte().back().startsWith(QStringLiteral("Beim Datenbankupdate trat ein Fehler auf.")));
  }
  EXPECT_GE(bei, 14);
  EXPECT_NE(schema(db, pw), schema_vorher);
}

TEST_F(Datenbankpflege, BackupOfTwoFacilitiesKeepsBoth) {
  QStringList vorher[3];
  for (int e = 1; e <= 2; ++e) {
    vorher[e] = alle_zeilen(inst.datenbank(e), pw);
    ASSERT_EQ(velkaro::test::Seitengroesse_roh(inst.datenbank(e), pw), Seitengroesse_alt);
  }
  for (int e = 1; e <= 2; ++e) {
    int fehler = -1;
    Datenbank_sichern(fehler, inst.datenbank(e), pw);
    EXPECT_EQ(fehler, 0);
  }
  for (int e = 1; e <= 2; ++e) {
    const QString kopie = Sicherungsordner(QFileInfo(inst.datenbank(e)).absolutePath()) +
                          QLatin1String(Sicherung_vor_Update);
    ASSERT_TRUE(QFileInfo(kopie).isFile()) << kopie.toStdString();
    EXPECT_EQ(alle_zeilen(kopie, pw), alle_zeilen(inst.datenbank(e), pw));
    EXPECT_EQ(zahl(kopie, pw, QStringLiteral("SELECT count(*) FROM teilnehmer WHERE tln_name = 'Müller E%1';").arg(e)),
              1);
    // The backup keeps the old pages; the database itself now has the new ones, every row kept.
    EXPECT_EQ(velkaro::test::Seitengroesse_roh(kopie, pw), Seitengroesse_alt);
    EXPECT_EQ(velkaro::test::Seitengroesse_roh(inst.datenbank(e), pw), Seitengroesse_neu);
    EXPECT_EQ(alle_zeilen(inst.datenbank(e), pw), vorher[e]);
  }
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST_F(Datenbankpflege, FailedBackupSaysNoCopyWasMade) {
  const QString db = inst.datenbank(1);
  // A file where the backup folder belongs.
  schreiben(QFileInfo(db).absolutePath() + QStringLiteral("/sicherung"), "kein Ordner");
  int fehler = 0;
  Datenbank_sichern(fehler, db, pw);
  EXPECT_EQ(fehler, 90);
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.texte()[0].startsWith(QStringLiteral("(Fehler 90)\n\n")));
  EXPECT_TRUE(rekorder.texte()[0].contains(QStringLiteral("Es wurde keine Sicherungskopie angelegt")));
  EXPECT_FALSE(rekorder.texte()[0].contains(QStringLiteral("SICHER1.MDB")));
}

TEST_F(Datenbankpflege, CompactionKeepsTheStateBeforeIt) {
  const QString db = inst.datenbank(2);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  const QStringList zeilen_vorher = alle_zeilen(db, pw);
  int fehler = -1;
  Datenbank_komprimieren(fehler, db, pw);
  EXPECT_EQ(fehler, 0);
  EXPECT_EQ(alle_zeilen(db, pw), zeilen_vorher);
  const QString vorher = Sicherungsordner(QFileInfo(db).absolutePath()) + QLatin1String(Sicherung_vor_Komprimierung);
  ASSERT_TRUE(QFileInfo(vorher).isFile());
  EXPECT_EQ(zahl(vorher, pw, QStringLiteral("PRAGMA user_version;")), Ziel);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("PRAGMA user_version;")), Ziel);
}

TEST_F(Datenbankpflege, ADatabaseOfTheTemplateIsLeftAsItIs) {
  const QString db = inst.datenbank(0);
  QStringList vorher = schema(db, pw);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  QStringList nachher = schema(db, pw);
  EXPECT_EQ(nachher.takeLast(), QStringLiteral("user_version %1").arg(Ziel));
  vorher.removeLast();
  EXPECT_EQ(nachher, vorher);
}

TEST_F(Datenbankpflege, TheBackupOfADatabaseWithAHalfDoneWriteIsWhole) {
  const QString db = inst.datenbank(1);
  const QStringList vorher = alle_zeilen(db, pw);
  // A workstation that dies in the middle of a long write, its pages partly in the file.
  velkaro::test::Im_Kindprozess([&] {
    auto d = Datenbank::oeffnen(db, pw);
    d->skript(QStringLiteral("PRAGMA cache_size = 2;"));
    Transaktion t(*d);
    d->ausfuehren(QStringLiteral("UPDATE teilnehmer SET tln_name = 'Kaputt';"));
    for (int i = 0; i < 3000; ++i)
      d->ausfuehren(QStringLiteral("INSERT INTO teilnehmer (tln_name, tln_vorname) VALUES (?, ?);"),
                    {QStringLiteral("Neu %1").arg(i), QString(20, u'x')});
    ::_exit(0);
    return 0;
  });
  ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-journal")));
  int fehler = -1;
  Datenbank_sichern(fehler, db, pw);
  EXPECT_EQ(fehler, 0);
  // The copy stands on its own, without the journal.
  const QString kopie = Sicherungsordner(QFileInfo(db).absolutePath()) + QLatin1String(Sicherung_vor_Update);
  ASSERT_FALSE(QFileInfo::exists(kopie + QStringLiteral("-journal")));
  EXPECT_EQ(alle_zeilen(kopie, pw), vorher);
  EXPECT_EQ(alle_zeilen(db, pw), vorher);
}

// The payments of a direct-debit run get the field that names their run, with its index.
TEST_F(Datenbankpflege, BuchungenErhaltenDenLastschriftlauf) {
  const QString db = inst.datenbank(1);
  {
    auto d = Datenbank::oeffnen(db, pw);
    d->skript(QStringLiteral("CREATE TABLE [buchungen] ([bch_id] INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "[bch_teilnehmer_id] INTEGER DEFAULT 0, [bch_betrag] INTEGER DEFAULT 0, [bch_text] TEXT(50));"
                             "INSERT INTO [buchungen] ([bch_teilnehmer_id], [bch_betrag]) VALUES (1, 500);"));
  }
  Datenbank::schliessen(db);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_EQ(breite(db, "buchungen", "bch_lastschriftlauf"), 35);
  EXPECT_EQ(
      zahl(db, pw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'buchungen_lastschriftlauf';")), 1);
  EXPECT_EQ(zahl(db, pw, QStringLiteral("SELECT count(*) FROM buchungen WHERE bch_lastschriftlauf IS NULL;")), 1);
  const QStringList s = schema(db, pw);
  ASSERT_TRUE(Datenbank_aktualisieren(db, pw, Ziel));
  EXPECT_EQ(schema(db, pw), s);
}

// A registrations database laid out before the workbench read its list by key gets the
// indexes of the template, its rows untouched; a second run changes nothing.
TEST_F(Datenbankpflege, AnmeldungenErhaltenDieIndizesDerListe) {
  const QString db = inst.programmordner() + QStringLiteral("E001/Anmeldungen.mdb");
  const QString indizes = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                         "('Anmeldungen_Liste', 'Anmeldungen_Liste_alle', 'Anmeldungen_Zeitpunkt', "
                                         "'Anmeldungen_Zeitpunkt_alle');");
  ASSERT_EQ(zahl(db, {}, indizes), 4); // as the template lays it out
  {
    auto d = Datenbank::oeffnen(db, {});
    d->skript(QStringLiteral("DROP INDEX [Anmeldungen_Liste]; DROP INDEX [Anmeldungen_Liste_alle]; "
                             "DROP INDEX [Anmeldungen_Zeitpunkt]; DROP INDEX [Anmeldungen_Zeitpunkt_alle];"
                             "INSERT INTO [Anmeldungen] ([Kursnummer], [Status]) VALUES ('K1', 0), (NULL, 1);"));
  }
  Datenbank::schliessen(db);
  ASSERT_EQ(zahl(db, {}, indizes), 0);
  ASSERT_TRUE(Anmeldedatenbank_aktualisieren(db));
  EXPECT_EQ(zahl(db, {}, indizes), 4);
  EXPECT_EQ(zahl(db, {}, QStringLiteral("SELECT count(*) FROM [Anmeldungen];")), 2);
  const QStringList s = schema(db, {});
  ASSERT_TRUE(Anmeldedatenbank_aktualisieren(db));
  EXPECT_EQ(schema(db, {}), s);
  EXPECT_TRUE(rekorder.texte().isEmpty());
}
