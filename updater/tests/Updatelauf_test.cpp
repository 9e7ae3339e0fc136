// The whole update run against an installation of the previous version with two
// facilities holding data, from the first question to the final message.
#include "Updatetest.h"

#include "core/Fehler.h"
#include "core/Freigabe.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "core/tests/support/Beschaedigung.h"
#include "updater/VelkaroUpdate.h"

#include <QDirIterator>
#include <QLabel>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

// The runs here give no login (the key of the installation stands in the clear), which
// the final message says.
const QString Ohne_Anmeldung = QStringLiteral("\n\n") + Hinweis_ohne_Anmeldung();
// Compared as a whole with the last text a run shows, so a change to either part of the message
// shows up in many tests below.
const QString Installiert_Meldung = QStringLiteral("Das Update wurde ordnungsgemäß installiert.") + Ohne_Anmeldung;
const QString Nur_Datenbank_Meldung =
    QStringLiteral(
        "Das UpDate wurde ordnungsgemäß durchgeführt, die entsprechenden Programmdateien wurde nicht kopiert.") +
    Ohne_Anmeldung;
const QString Fehlschlag_Meldung =
    QStringLiteral("Das Update konnte nicht ordnungsgemäß installiert werden.") + Ohne_Anmeldung;

// SQLite keeps user_version in the file itself and starts it at 0, so 0 stands for a database that
// no upgrade has stamped yet.
int64_t schemaversion(const QString& db) {
  return zahl(db, Alte_Installation::passwort(), QStringLiteral("PRAGMA user_version;"));
}

// Wants both the stamp 7070000 (07.07.0000) and the new column in the stored table definition, so
// a database that was only stamped, or only altered, does not count as upgraded. Databases without
// a password need an empty one passed here, as the default is that of the test installation.
bool aktualisiert(const QString& db, const QString& passwort = Alte_Installation::passwort()) {
  return zahl(db, passwort, QStringLiteral("PRAGMA user_version;")) == 7070000 &&
         zahl(db, passwort,
              QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE name = 'teilnehmer' AND sql LIKE '%TLn_IBAN%';")) == 1;
}

// Runs the update within the test process and returns its values, of which GlobalFehler is 1 after
// a failure. The callers create their Meldungsrekorder first, because the run asks questions and
// its texts are checked afterwards. The databases are closed at the end so that the tests look at
// files no longer held open by the run.
Laufwerte laufen(const Paket& p, const Alte_Installation& i) {
  richten(p, i);
  Laufwerte l;
  Update_durchfuehren(l);
  Datenbank::alle_schliessen();
  return l;
}

} // namespace

// One row of the table below: what is installed and which scope the package has, followed by
// everything the run must leave behind.
struct Versionsfall {
  const char* installiert;
  // 1 upgrades the databases alone, 2 also copies the program and its files, 3 additionally
  // replaces the user file. The relation of the two versions can narrow this or refuse the run.
  int umfang;
  int abweisung;          // message that refuses the run, 0: none
  bool datenbanken;       // facility databases backed up, upgraded, compacted
  bool programm;          // the program and the other files copied
  const char* danach;     // installed version afterwards
  const QString* schluss; // final message, nullptr: none
};

class Versionen_und_Umfaenge : public ::testing::TestWithParam<Versionsfall> {};

// Runs one row and checks it from outside: first the texts shown, then the two facility databases
// with their backups, then the copied files, the version file and the user file.
TEST_P(Versionen_und_Umfaenge, RunOfAPackageOfVersion070700) {
  const Versionsfall& f = GetParam();
  Alte_Installation inst(QString::fromLatin1(f.installiert));
  Paket paket(QStringLiteral("07.07.0000"), f.umfang);
  // Needed for the refused rows, where the database must keep its exact layout and not merely miss
  // the new column.
  const QStringList schema_vorher = schema(inst.datenbank(1), Alte_Installation::passwort());
  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  const QStringList texte = rekorder.texte();
  ASSERT_FALSE(texte.isEmpty());
  EXPECT_EQ(texte.front(), QStringLiteral("Möchten Sie das Programmupdate jetzt durchführen?"));
  if (f.abweisung != 0) {
    // A refused run shows two texts, the opening question and the numbered refusal. A third would
    // mean that it went on after refusing.
    ASSERT_EQ(texte.size(), 2) << texte.join(u'\n').toStdString();
    EXPECT_TRUE(texte[1].startsWith(QStringLiteral("(Fehler %1)").arg(f.abweisung)));
  }
  if (f.schluss) {
    EXPECT_EQ(texte.back(), *f.schluss) << texte.join(u'\n').toStdString();
  }
  // Holds for the refused rows too: a refusal is not counted as a failure of the run.
  EXPECT_EQ(l.GlobalFehler, 0);
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(aktualisiert(inst.datenbank(e)), f.datenbanken);
    // The backup lies in a folder derived from the facility's own database folder, so its presence
    // tells for each facility whether the backup step was reached.
    EXPECT_EQ(QFileInfo::exists(Sicherungsordner(QFileInfo(inst.datenbank(e)).absolutePath()) +
                                QLatin1String(Sicherung_vor_Update)),
              f.datenbanken);
  }
  if (!f.datenbanken) {
    EXPECT_EQ(schema(inst.datenbank(1), Alte_Installation::passwort()), schema_vorher);
  }
  // The test installation starts without this file, so its presence alone shows that the program
  // was copied.
  EXPECT_EQ(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")), f.programm);
  EXPECT_EQ(QFileInfo::exists(inst.programmordner() + QStringLiteral("handbuch/handbuch.pdf")), f.programm);
  EXPECT_EQ(installierte_version(inst.programmordner()), QString::fromLatin1(f.danach));
  // Scope 3 alone replaces the user file, after keeping the old one.
  const bool benutzer = f.programm && f.umfang == 3;
  EXPECT_EQ(lesen(inst.programmordner() + QStringLiteral("user.dat")),
            benutzer ? QByteArray("benutzer des updates\r\n") : QByteArray("benutzer der installation\r\n"));
  // Without a replacement there is nothing to keep, and reading the backup copy must give empty
  // content.
  EXPECT_EQ(lesen(inst.programmordner() + QStringLiteral("sicherung/user.dat")),
            benutzer ? QByteArray("benutzer der installation\r\n") : QByteArray());
  // Asked before, with the word that the present users' keys are lost with it.
  EXPECT_EQ(texte.filter(QStringLiteral("Damit gehen die Zugänge der bisherigen Benutzer verloren")).size(),
            benutzer ? 1 : 0);
}

// The installed version is compared with the package's 7070000. A lower one runs with the scope as
// given, an equal one refuses scope 3 with message 12, and a higher one, such as 7080000, is
// refused with message 11 whatever the scope. After scope 1 the installed version stays as it was,
// since no program file came.
static const Versionsfall Versionsfaelle[] = {
    {"07.01.0000", 1, 0, true, false, "07.01.0000", &Nur_Datenbank_Meldung},
    {"07.01.0000", 2, 0, true, true, "07.07.0000", &Installiert_Meldung},
    {"07.01.0000", 3, 0, true, true, "07.07.0000", &Installiert_Meldung},
    {"07.07.0000", 1, 0, true, false, "07.07.0000", &Nur_Datenbank_Meldung},
    // The same version with scope 2 runs as 22: no file; only databases still below the
    // version (these are of the old layout) are brought up to it.
    {"07.07.0000", 2, 0, true, false, "07.07.0000", &Installiert_Meldung},
    {"07.07.0000", 3, 12, false, false, "07.07.0000", nullptr},
    {"07.08.0000", 1, 11, false, false, "07.08.0000", nullptr},
    {"07.08.0000", 2, 11, false, false, "07.08.0000", nullptr},
    {"07.08.0000", 3, 11, false, false, "07.08.0000", nullptr},
};
// The rows become tests numbered 0 to 8 in table order, so a row inserted in the middle shifts the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Updatelauf, Versionen_und_Umfaenge, ::testing::ValuesIn(Versionsfaelle));

// The damage is in the second facility on purpose: the first one must stay old as well, which
// shows that the databases are checked before the first of them is upgraded.
TEST(Updatelauf, ADamagedDatabaseStopsTheUpdateBeforeAnythingChanges) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString e2 = inst.datenbank(2);
  velkaro::test::Datenbank_fuellen(e2, Alte_Installation::passwort());
  velkaro::test::Datenbank_beschaedigen(e2);
  // Read after the damage was done, so the comparison below proves that the run did not write to
  // the damaged file, not even to mend it.
  const QByteArray vorher = lesen(e2);
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  const QStringList texte = rekorder.texte();
  ASSERT_EQ(texte.size(), 2) << texte.join(u'\n').toStdString();
  EXPECT_TRUE(texte[1].startsWith(QStringLiteral("Die Prüfung der Datenbank ")) && texte[1].contains(u"E002"))
      << texte[1].toStdString();
  // The damaged file as it was, the sound one not upgraded either.
  EXPECT_EQ(lesen(e2), vorher);
  EXPECT_FALSE(aktualisiert(inst.datenbank(1)));
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_FALSE(QFileInfo::exists(Sicherungsordner(QFileInfo(inst.datenbank(e)).absolutePath()) +
                                   QLatin1String(Sicherung_vor_Update)));
  }
  EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, AShareWhoseLocksStayLocalStopsTheUpdateBeforeAnythingChanges) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  // The table of mounts lists resolved paths, so a temporary folder reached through a symbolic
  // link would not match without canonicalPath. A space is written there as a backslash and 040:
  // "/tmp/a b" becomes "/tmp/a\040b".
  QString punkt = QDir(inst.programmordner()).canonicalPath();
  punkt.replace(u' ', QStringLiteral("\\040"));
  // Two entries in the form of Linux's mountinfo: a local root, and above it an NFS share mounted
  // exactly at the program folder. The options nolock and local_lock=all keep file locks on the
  // one computer, so other workstations would not see them.
  Einhaengetabelle_vorgeben(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / %1 rw - nfs "
                                           "server:/velkaro rw,vers=3,nolock,local_lock=all\n")
                                .arg(punkt));
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  // Taken back before the first assertion: an ASSERT that fails leaves the test at once, and the
  // invented mounts would then apply to the tests that follow.
  Einhaengetabelle_vorgeben(std::nullopt);
  const QStringList texte = rekorder.texte();
  ASSERT_EQ(texte.size(), 2) << texte.join(u'\n').toStdString();
  EXPECT_TRUE(texte[1].contains(u"server:/velkaro") && texte[1].contains(u"nolock")) << texte[1].toStdString();
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_FALSE(aktualisiert(inst.datenbank(e)));
    EXPECT_FALSE(QFileInfo::exists(Sicherungsordner(QFileInfo(inst.datenbank(e)).absolutePath()) +
                                   QLatin1String(Sicherung_vor_Update)));
  }
  EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, AFailedUpgradeKeepsTheVersionFileAndARerunRepairsIt) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString e2 = inst.datenbank(2);
  const QStringList schema_vorher = schema(e2, Alte_Installation::passwort());
  const QStringList zeilen_vorher = alle_zeilen(e2, Alte_Installation::passwort());
  {
    velkaro::test::Meldungsrekorder rekorder;
    // Throws in the middle of the upgrade's transaction, and just for the second facility, so the
    // first one is upgraded as usual. Both paths are made absolute because the run may spell the
    // same file differently.
    Aktualisierung_Eingriff_setzen([e2](const QString& db, int schritt) {
      if (QFileInfo(db).absoluteFilePath() == QFileInfo(e2).absoluteFilePath() && schritt == 13)
        throw Fehler(QStringLiteral("Eingriff"));
    });
    const Laufwerte l = laufen(paket, inst);
    // Removed before the second run below, which would otherwise fail at the same step again.
    Aktualisierung_Eingriff_setzen({});
    EXPECT_EQ(l.GlobalFehler, 1);
    EXPECT_TRUE(rekorder.texte().join(u'\n').contains(QStringLiteral("Beim Datenbankupdate trat ein Fehler auf.")));
    EXPECT_EQ(rekorder.texte().back(), Fehlschlag_Meldung);
  }
  // Each facility is upgraded on its own: the failure in the second does not undo the first, while
  // the second is rolled back to its former layout and rows.
  EXPECT_TRUE(aktualisiert(inst.datenbank(1)));
  EXPECT_EQ(schema(e2, Alte_Installation::passwort()), schema_vorher);
  EXPECT_EQ(alle_zeilen(e2, Alte_Installation::passwort()), zeilen_vorher);
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
  // The new program does not come while a facility is still old.
  EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));

  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  // The rerun meets one facility already upgraded and one still old. It has to accept that mixture
  // and finish the old one.
  EXPECT_EQ(l.GlobalFehler, 0);
  EXPECT_EQ(rekorder.texte().back(), Installiert_Meldung);
  EXPECT_TRUE(aktualisiert(e2));
  // The data must read the same across the upgrade, not just after the rollback.
  EXPECT_EQ(alle_zeilen(e2, Alte_Installation::passwort()), zeilen_vorher);
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
}

TEST(Updatelauf, AFailedBackupSkipsItsFacilityAndCountsAsAFailure) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString e1 = inst.datenbank(1);
  // A plain file bears the name of the backup folder, so the folder cannot be created and the
  // backup of this facility fails.
  schreiben(QFileInfo(e1).absolutePath() + QStringLiteral("/sicherung"), "kein Ordner");
  const QStringList schema_vorher = schema(e1, Alte_Installation::passwort());
  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  const QStringList texte = rekorder.texte();
  EXPECT_EQ(l.GlobalFehler, 1);
  // The question's place in the list is looked up because the texts after it depend on how the
  // second facility fares.
  const auto frage = std::find_if(texte.begin(), texte.end(), [](const QString& t) {
    return t.startsWith(QStringLiteral("Bei der Datenbanksicherung trat ein schwerwiegender Fehler auf."));
  });
  ASSERT_NE(frage, texte.end());
  // Message 90 gives the cause and comes directly before the question whether to go on. Stepping
  // back by one is possible because the opening question stands first in the list.
  EXPECT_TRUE((frage - 1)->startsWith(QStringLiteral("(Fehler 90)")));
  EXPECT_EQ(schema(e1, Alte_Installation::passwort()), schema_vorher);
  // Nothing was preset for the recorder, and its own answers let the run go on to the second
  // facility. The facility left out still makes the whole run a failure, so the version file keeps
  // 07.01.0000.
  EXPECT_TRUE(aktualisiert(inst.datenbank(2)));
  EXPECT_EQ(texte.back(), Fehlschlag_Meldung);
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, NoAtTheBackupQuestionEndsTheRunWithoutFinalMessage) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  schreiben(QFileInfo(inst.datenbank(1)).absolutePath() + QStringLiteral("/sicherung"), "kein Ordner");
  velkaro::test::Meldungsrekorder rekorder;
  // One answer for each text in the order shown: yes to the opening question, OK to message 90, no
  // to going on. An additional message before the question would shift the answers.
  rekorder.antworten({AntwortJa, AntwortOK, AntwortNein});
  laufen(paket, inst);
  // The question itself is the last text, so no final message followed the "no".
  EXPECT_TRUE(rekorder.texte().back().startsWith(QStringLiteral("Bei der Datenbanksicherung")));
  EXPECT_FALSE(aktualisiert(inst.datenbank(2)));
  EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, SignOnsOfOtherWorkstationsAreNamedAndNoLeavesTheFacilityAsItWas) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  const QString gestern = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
  // Writes the sign-on list: a heading, then lines split by tabs with computer, user, two numbers,
  // date and time. This computer's own entry is there to be passed over. The entry of PLATZ3 dates
  // from yesterday and must be called a probable leftover, that of PLATZ2 is from today.
  const auto anmeldungen = [&](bool mit_platz2) {
    QStringList z{QStringLiteral("[angemeldete User]"),
                  Rechnername().toUpper() + QStringLiteral("\tADMIN\t1\t1\t") + heute + QStringLiteral("\t08:00:00"),
                  QStringLiteral("PLATZ3\tALT\t3\t2\t") + gestern + QStringLiteral("\t17:00:00")};
    if (mit_platz2) z << QStringLiteral("PLATZ2\tMEIER\t2\t3\t") + heute + QStringLiteral("\t09:15:00");
    Ansi_Zeilen_schreiben(inst.programmordner() + QStringLiteral("login.dat"), z);
  };
  const QString uebrig = QStringLiteral("PLATZ3, ALT, seit %1 17:00:00 (von einem früheren Tag: vermutlich übrig "
                                        "geblieben von einem Programm, das nicht beendet wurde, oder von einem Absturz)")
                             .arg(gestern);
  anmeldungen(true);
  {
    velkaro::test::Meldungsrekorder rekorder;
    rekorder.antworten({AntwortJa, AntwortNein});
    const Laufwerte l = laufen(paket, inst);
    const QStringList texte = rekorder.texte();
    ASSERT_EQ(texte.size(), 2) << texte.join(u'\n').toStdString();
    // A question of its own, before any backup was tried: no message of a failed backup.
    EXPECT_EQ(texte[1], Anmeldungsfrage(QStringLiteral("E001"),
                                        uebrig + QStringLiteral("\nPLATZ2, MEIER, seit %1 09:15:00").arg(heute)));
    EXPECT_TRUE(texte[1].contains(QStringLiteral("Mit \"Ja\" wird die Datenbank der Einrichtung trotzdem jetzt")));
    // ADMIN is signed on at this very computer, which must not stand in the way of its own update.
    EXPECT_FALSE(texte[1].contains(QStringLiteral("ADMIN")));
    EXPECT_FALSE(texte.join(u'\n').contains(QStringLiteral("(Fehler 90)")));
    // A "no" here counts as a failure, and it ends the run for the second facility too: both
    // databases stay old.
    EXPECT_EQ(l.GlobalFehler, 1);
    for (int e = 1; e <= 2; ++e) EXPECT_FALSE(aktualisiert(inst.datenbank(e))) << e;
    EXPECT_FALSE(QFileInfo::exists(Sicherungsordner(QFileInfo(inst.datenbank(1)).absolutePath()) +
                                   QLatin1String(Sicherung_vor_Update)));
    // The old program still opens its data with the key it knows.
    EXPECT_EQ(Klares_Installationskennwort(inst.programmordner()), Alte_Installation::passwort());
    EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  }
  // Only this workstation and an entry of yesterday (naming no facility): that one is
  // named as left over at each facility, and "Ja" goes on.
  anmeldungen(false);
  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  EXPECT_EQ(l.GlobalFehler, 0) << rekorder.texte().join(u'\n').toStdString();
  // The leftover entry names no facility, so it is asked about twice, once for E001 and once for
  // E002.
  EXPECT_EQ(rekorder.texte().filter(uebrig).size(), 2) << rekorder.texte().join(u'\n').toStdString();
  for (int e = 1; e <= 2; ++e) EXPECT_TRUE(aktualisiert(inst.datenbank(e))) << e;
}

TEST(Updatelauf, BackupsOfBothFacilitiesAreKeptApart) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  for (int e = 1; e <= 2; ++e) {
    const QString ordner = Sicherungsordner(QFileInfo(inst.datenbank(e)).absolutePath());
    const QString vor_update = ordner + QLatin1String(Sicherung_vor_Update);
    const QString vor_komprimierung = ordner + QLatin1String(Sicherung_vor_Komprimierung);
    // Each test database holds a participant whose name carries its facility's number. Were both
    // backups written to one place, or exchanged, the count for at least one of them would be 0.
    EXPECT_EQ(zahl(vor_update, Alte_Installation::passwort(),
                   QStringLiteral("SELECT count(*) FROM teilnehmer WHERE tln_name = 'Müller E%1';").arg(e)),
              1);
    // The two backups mark different moments: the first still has version 0, from before the
    // upgrade, while the one before compacting already holds the upgraded layout.
    EXPECT_EQ(schemaversion(vor_update), 0);
    EXPECT_TRUE(aktualisiert(vor_komprimierung));
  }
}

TEST(Updatelauf, FilesByScope) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString T = inst.programmordner();
  // The registrations of a facility stay; the package brings one for a facility without.
  schreiben(paket.pfad() + QStringLiteral("Anmeldungen.mdb"), "leer");
  // Gives the two facilities different starting points: E001 keeps its registrations file and must
  // not be overwritten, E002 has none and must receive the package's.
  QFile::remove(T + QStringLiteral("E002/Anmeldungen.mdb"));
  // Registrations laid out before the workbench read its list by key get its index.
  const QString anmeldungen = T + QStringLiteral("E001/Anmeldungen.mdb");
  const QString liste = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Anmeldungen_Liste';");
  {
    // The inner scope lets go of d before the file is closed below; after that the count of 0
    // proves that the index is really missing when the run begins.
    auto d = Datenbank::oeffnen(anmeldungen, {});
    d->skript(QStringLiteral("DROP INDEX [Anmeldungen_Liste];"));
  }
  Datenbank::schliessen(anmeldungen);
  ASSERT_EQ(zahl(anmeldungen, {}, liste), 0);
  // A running program keeps reading its old file.
  schreiben(T + QStringLiteral("velkaro"), "alt");
  // The old file may neither be written nor executed. The update must cope with that and still
  // leave an executable program, so it cannot simply take over the old file's permissions.
  QFile::setPermissions(T + QStringLiteral("velkaro"), QFileDevice::ReadOwner);
  QFile laufend(T + QStringLiteral("velkaro"));
  ASSERT_TRUE(laufend.open(QIODevice::ReadOnly));
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  EXPECT_EQ(rekorder.texte().back(), Installiert_Meldung);
  // The handle was opened before the run and still reads "alt". That works when the new file takes
  // the name and the old one lives on for those who have it open; writing into the old file would
  // show the new content here.
  EXPECT_EQ(laufend.readAll(), QByteArray("alt"));
  EXPECT_EQ(lesen(T + QStringLiteral("velkaro")), lesen(paket.pfad() + QStringLiteral("velkaro")));
  EXPECT_TRUE(QFileInfo(T + QStringLiteral("velkaro")).isExecutable());
  // What the package brings may be changed by the installation's users as the folder says.
  const auto rechte = QFile::permissions(T + QStringLiteral("E002/Anmeldungen.mdb"));
  EXPECT_TRUE(rechte & QFileDevice::WriteOwner);
  EXPECT_FALSE(rechte & QFileDevice::ExeOwner);
  EXPECT_TRUE(QFileInfo::exists(T + QStringLiteral("icons/velkaro.png")));
  // This file belongs to the template facility alone, unlike the letter template further down,
  // which reaches E000, E001 and E002.
  EXPECT_TRUE(QFileInfo::exists(T + QStringLiteral("E000/netz.new")));
  EXPECT_FALSE(QFileInfo::exists(T + QStringLiteral("E001/netz.new")));
  EXPECT_NE(lesen(T + QStringLiteral("E001/Anmeldungen.mdb")), QByteArray("leer"));
  EXPECT_EQ(zahl(anmeldungen, {}, liste), 1);
  EXPECT_EQ(lesen(T + QStringLiteral("E002/Anmeldungen.mdb")), QByteArray("leer"));
  for (const char* e : {"E000", "E001", "E002"})
    EXPECT_EQ(lesen(T + QLatin1String(e) + QStringLiteral("/vorlagen/Brief.docx")), QByteArray("brief")) << e;
  // The package's server type overrides the installation's.
  const auto z = Ansi_Zeilen_lesen(T + QStringLiteral("version.dat"));
  // The version file has three encoded lines: version, a reserved text and the server type, which
  // is read here from the third.
  ASSERT_TRUE(z && z->size() == 3);
  int f = 0;
  EXPECT_EQ(Zeile_dekodieren((*z)[2], f), QStringLiteral("FileServer"));
  EXPECT_EQ(f, 0);
}

TEST(Updatelauf, MissingProgramFileIsReportedAndKeepsTheVersion) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  QFile::remove(paket.pfad() + QStringLiteral("velkaro"));
  velkaro::test::Meldungsrekorder rekorder;
  // Message 101 concerns the main program. Without it the run is a failure, and the version file
  // must not claim 07.07.0000.
  const Laufwerte l = laufen(paket, inst);
  EXPECT_EQ(l.GlobalFehler, 1);
  EXPECT_TRUE(rekorder.texte().join(u'\n').contains(QStringLiteral("(Fehler 101)")));
  EXPECT_EQ(rekorder.texte().back(), Fehlschlag_Meldung);
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, ASingleFolderInstallationMovesIntoE001) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString T = inst.programmordner();
  // The template facility as the package brings it, then the installation as one folder.
  QDir().mkpath(paket.pfad() + QStringLiteral("E000"));
  ASSERT_TRUE(QFile::copy(T + QStringLiteral("E000/velkaro.mdb"), paket.pfad() + QStringLiteral("E000/velkaro.mdb")));
  // A package of 07.07.0000 brings its template at that version.
  Datenbank::oeffnen(paket.pfad() + QStringLiteral("E000/velkaro.mdb"), Alte_Installation::passwort())
      ->skript(QStringLiteral("PRAGMA user_version = 7070000;"));
  Datenbank::schliessen(paket.pfad() + QStringLiteral("E000/velkaro.mdb"));
  schreiben(paket.pfad() + QStringLiteral("E000/vorlagen/Vorlage.docx"), "vorlage");
  // Rebuilds the older form, with the database directly in the program folder under a capital
  // letter. The rename keeps the content, so the rows read below can be compared after the move.
  ASSERT_EQ(std::rename(QFile::encodeName(inst.datenbank(1)).constData(),
                        QFile::encodeName(T + QStringLiteral("Velkaro.mdb")).constData()),
            0);
  schreiben(T + QStringLiteral("Stamm.dat"), "Testschule\r\n");
  schreiben(T + QStringLiteral("vorlagen/Brief alt.docx"), "alt");
  schreiben(T + QStringLiteral("vorlagen/unter/tief.txt"), "tief");
  // Without E001 the installation counts as a single folder. E000 goes as well, so that the
  // template facility found after the run must have come from the package.
  ASSERT_TRUE(QDir(T + QStringLiteral("E001")).removeRecursively());
  ASSERT_TRUE(QDir(T + QStringLiteral("E000")).removeRecursively());
  const QStringList zeilen_vorher = alle_zeilen(T + QStringLiteral("Velkaro.mdb"), Alte_Installation::passwort());

  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  EXPECT_EQ(l.GlobalFehler, 0) << rekorder.texte().join(u'\n').toStdString();
  // The old places must be empty afterwards: the database and the templates are moved, not copied,
  // and the new database file is found where the facility's path expects it.
  EXPECT_FALSE(QFileInfo::exists(T + QStringLiteral("Velkaro.mdb")));
  EXPECT_FALSE(QFileInfo::exists(T + QStringLiteral("vorlagen")));
  EXPECT_EQ(alle_zeilen(inst.datenbank(1), Alte_Installation::passwort()), zeilen_vorher);
  EXPECT_TRUE(aktualisiert(inst.datenbank(1)));
  EXPECT_EQ(lesen(T + QStringLiteral("E001/Stamm.dat")), QByteArray("Testschule\r\n"));
  EXPECT_EQ(lesen(T + QStringLiteral("E001/vorlagen/Brief alt.docx")), QByteArray("alt"));
  EXPECT_EQ(lesen(T + QStringLiteral("E001/vorlagen/unter/tief.txt")), QByteArray("tief"));
  // The working folders of a facility must exist after the move, including those for which the
  // single folder had nothing to bring.
  for (const char* o : {"temp", "sicherung", "export", "daten", "data"})
    EXPECT_TRUE(QFileInfo(T + QStringLiteral("E001/") + QLatin1String(o)).isDir()) << o;
  EXPECT_EQ(lesen(T + QStringLiteral("E000/vorlagen/Vorlage.docx")), QByteArray("vorlage"));
  // The template is checked like a real facility, and E002, which already had its own folder, is
  // upgraded in the same run.
  EXPECT_TRUE(aktualisiert(T + QStringLiteral("E000/velkaro.mdb")));
  EXPECT_TRUE(aktualisiert(inst.datenbank(2)));
}

TEST(Updatelauf, NoMoveForAnInstallationFrom070199OrAnUpdateTo070200) {
  for (const auto& [installiert, update] :
       {std::pair{"07.01.9999", "07.07.0000"}, std::pair{"07.01.0000", "07.02.0000"}}) {
    SCOPED_TRACE(installiert);
    Alte_Installation inst(QString::fromLatin1(installiert));
    Paket paket(QString::fromLatin1(update), 2);
    const QString T = inst.programmordner();
    ASSERT_TRUE(QDir(T + QStringLiteral("E001")).removeRecursively());
    velkaro::test::Meldungsrekorder rekorder;
    laufen(paket, inst);
    EXPECT_FALSE(QFileInfo::exists(T + QStringLiteral("E001")));
  }
}

TEST(Updatelauf, ABrokenControlFileShowsMessages40And41AndChangesNothing) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  // The control file holds the version alone; the line with the scope is missing. Message 40
  // reports the file, message 41 follows, and with the opening question that makes three texts.
  Ansi_Zeilen_schreiben(paket.pfad() + QStringLiteral("update.cfg"), {Zeile_kodieren(QStringLiteral("07.07.0000"))});
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  ASSERT_EQ(rekorder.texte().size(), 3);
  EXPECT_TRUE(rekorder.texte()[1].startsWith(QStringLiteral("(Fehler 40)")));
  EXPECT_TRUE(rekorder.texte()[2].startsWith(QStringLiteral("(Fehler 41)")));
  EXPECT_FALSE(aktualisiert(inst.datenbank(1)));
}

TEST(Updatelauf, ADamagedVersionFileStopsWithMessage500) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  QString kaputt = Zeile_kodieren(QStringLiteral("07.01.0000"));
  // Position 3 is the middle digit of the first group. Another digit there changes the group's
  // value by at least ten, so it no longer fits the check sum.
  kaputt[3] = kaputt[3] == u'1' ? u'2' : u'1';
  // The second line is a valid encoding of an empty text, so the error can come from the first
  // line alone.
  Ansi_Zeilen_schreiben(inst.programmordner() + QStringLiteral("version.dat"), {kaputt, Zeile_kodieren(QString())});
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_TRUE(rekorder.texte()[1].startsWith(QStringLiteral("(Fehler 500)")));
  EXPECT_FALSE(aktualisiert(inst.datenbank(1)));
}

TEST(VelkaroUpdate, TheLightFollowsTheChosenFolder) {
  velkaro::test::Testanwendung();
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  U = Updatezustand{};
  U.Quellordner = paket.pfad();
  // Nothing found: the package folder is offered, which holds no installation.
  VelkaroUpdate fenster({QStringLiteral("/gibt/es/nicht/")});
  EXPECT_EQ(fenster.Label1->text(), paket.pfad());
  EXPECT_FALSE(fenster.Command1->isEnabled());
  // The window is not shown, so isVisible would be false for everything in it; isVisibleTo tells
  // whether the picture would appear with the window. Of the two pictures one at a time is on:
  // index 1 without an installation, index 0 with one.
  EXPECT_TRUE(fenster.Picture1[1]->isVisibleTo(&fenster));
  EXPECT_FALSE(fenster.Picture1[0]->isVisibleTo(&fenster));
  fenster.Ordner_waehlen(inst.programmordner());
  EXPECT_EQ(fenster.Label1->text(), inst.programmordner());
  EXPECT_TRUE(fenster.Command1->isEnabled());
  EXPECT_TRUE(fenster.Picture1[0]->isVisibleTo(&fenster));
  EXPECT_FALSE(fenster.Picture1[1]->isVisibleTo(&fenster));
  // An installation in one of the usual places is found at once.
  VelkaroUpdate gefunden({QStringLiteral("/gibt/es/nicht/"), inst.programmordner()});
  EXPECT_EQ(gefunden.Label1->text(), inst.programmordner());
  EXPECT_TRUE(gefunden.Command1->isEnabled());
}

TEST(VelkaroUpdate, HistoryOpensThePackagesHistoryFile) {
  velkaro::test::Testanwendung();
  Paket paket(QStringLiteral("07.07.0000"), 2);
  U = Updatezustand{};
  U.Quellordner = paket.pfad();
  velkaro::test::Meldungsrekorder rekorder;
  velkaro::test::Aussenrekorder aussen;
  // Plays a desktop without any program for the file, which leads to the second text.
  aussen.antworten({AussenKeinProgramm});
  VelkaroUpdate fenster({});
  fenster.Command3->click();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[0], QStringLiteral("Möchten Sie die Historie zu diesem Update anzeigen."));
  // Without a program for text files the file is named with its folder, no chooser.
  EXPECT_TRUE(rekorder.texte()[1].contains(QStringLiteral("Datei:\thistorie.txt")));
  EXPECT_TRUE(rekorder.anfragen().empty());
  // ASSERT rather than EXPECT, as the next line reads the first entry. That entry shows that
  // opening the file by its full path was tried before the notice appeared.
  ASSERT_GE(aussen.auftraege().size(), 1u);
  EXPECT_EQ(aussen.auftraege()[0].ziel, paket.pfad() + QStringLiteral("historie.txt"));
}

TEST(VelkaroUpdate, EnterInTheFileListMovesOn) {
  velkaro::test::Testanwendung();
  Paket paket(QStringLiteral("07.07.0000"), 2);
  U = Updatezustand{};
  U.Quellordner = paket.pfad();
  VelkaroUpdate fenster({});
  fenster.show();
  // A widget reports focus only in the active window, so the window is shown and activated before
  // the list gets the focus.
  QApplication::setActiveWindow(&fenster);
  fenster.File1->setFocus();
  ASSERT_TRUE(fenster.File1->hasFocus());
  QTest::keyClick(fenster.File1, Qt::Key_Return);
  EXPECT_FALSE(fenster.File1->hasFocus());
}

TEST(VelkaroUpdate, UpdateButtonRunsTheUpdateOfTheChosenFolder) {
  velkaro::test::Testanwendung();
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  U = Updatezustand{};
  U.Quellordner = paket.pfad();
  velkaro::test::Meldungsrekorder rekorder;
  VelkaroUpdate fenster({inst.programmordner()});
  fenster.Command1->click();
  // The run started by the button does not go through laufen, so the databases are closed here
  // before the files are looked at.
  Datenbank::alle_schliessen();
  EXPECT_EQ(rekorder.texte().back(), Installiert_Meldung);
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
  EXPECT_TRUE(aktualisiert(inst.datenbank(2)));
  // The window stays for another run.
  EXPECT_TRUE(fenster.Command1->isEnabled());
}

TEST(Updatelauf, AFailedMoveIntoE001PutsEverythingBackAndStops) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString T = inst.programmordner();
  // Makes the single-folder form again, this time with a file that cannot be moved, so that the
  // move fails partway and has to be undone.
  ASSERT_EQ(std::rename(QFile::encodeName(inst.datenbank(1)).constData(),
                        QFile::encodeName(T + QStringLiteral("Velkaro.mdb")).constData()),
            0);
  schreiben(T + QStringLiteral("vorlagen/Brief alt.docx"), "alt");
  schreiben(T + QStringLiteral("Stamm.dat"), "Testschule\r\n");
  ASSERT_TRUE(QDir(T + QStringLiteral("E001")).removeRecursively());
  // A file that not even its owner may move.
  const QByteArray gesperrt = QFile::encodeName(T + QStringLiteral("Stamm.dat"));
  // Setting the immutable flag takes root's rights and a file system that knows it. Where either
  // is missing the test is skipped, because the move would simply succeed. The quotes keep a path
  // with spaces in one piece.
  if (std::system(("chattr +i '" + gesperrt + "' 2>/dev/null").constData()) != 0)
    GTEST_SKIP() << "the file system cannot make a file immutable";
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  // Lifted before the first assertion, since a test that ends early would leave a file behind that
  // cannot be deleted with the temporary folder.
  std::system(("chattr -i '" + gesperrt + "'").constData());
  ASSERT_EQ(rekorder.texte().size(), 2) << rekorder.texte().join(u'\n').toStdString();
  EXPECT_TRUE(rekorder.texte()[1].startsWith(
      QStringLiteral("Die Installation konnte nicht in den Einrichtungsordner E001 verschoben werden.")));
  EXPECT_EQ(rekorder.meldungen()[1].stil, Kritisch);
  // Everything is back where it was: the database and the templates in the program folder, and no
  // half-filled E001. The run stops there, so even the untouched second facility is not upgraded.
  EXPECT_TRUE(QFileInfo::exists(T + QStringLiteral("Velkaro.mdb")));
  EXPECT_EQ(lesen(T + QStringLiteral("vorlagen/Brief alt.docx")), QByteArray("alt"));
  EXPECT_FALSE(QFileInfo::exists(T + QStringLiteral("E001")));
  EXPECT_FALSE(aktualisiert(inst.datenbank(2)));
  EXPECT_EQ(installierte_version(T), QStringLiteral("07.01.0000"));
}

TEST(Updatelauf, AFailingFileGroupIsReportedWithItsCode) {
  struct Fall {
    const char* im_weg; // a file where the installation needs a folder
    int code;
  };
  // One case for each of three file groups: icons give 116, a facility's templates 117, the
  // handbook 183. The code in the message tells which group failed.
  for (const Fall& f : {Fall{"icons", 116}, Fall{"E001/vorlagen", 117}, Fall{"handbuch", 183}}) {
    SCOPED_TRACE(f.im_weg);
    Alte_Installation inst;
    Paket paket(QStringLiteral("07.07.0000"), 2);
    // The folder has to go first, as a file of the same name cannot be created beside it.
    QDir(inst.programmordner() + QLatin1String(f.im_weg)).removeRecursively();
    schreiben(inst.programmordner() + QLatin1String(f.im_weg), "im Weg");
    velkaro::test::Meldungsrekorder rekorder;
    const Laufwerte l = laufen(paket, inst);
    EXPECT_EQ(l.GlobalFehler, 1);
    EXPECT_TRUE(rekorder.texte().join(u'\n').contains(QStringLiteral("(Fehler %1)").arg(f.code)));
    EXPECT_EQ(rekorder.texte().back(), Fehlschlag_Meldung);
    // The program file came, but the version waits for a run without failure.
    EXPECT_TRUE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
    EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.01.0000"));
  }
}

// A package whose file or folder is a symbolic link to a file that only root may read:
// the link is refused with its group's code and nothing of the file reaches the
// installation.
TEST(Updatelauf, SymbolicLinksInThePackageAreRefused) {
  QTemporaryDir draussen;
  const QString geheim = draussen.path() + QStringLiteral("/geheim");
  schreiben(geheim + QStringLiteral("/shadow"), "geheim");
  schreiben(geheim + QStringLiteral("/handbuch.pdf"), "geheim");
  schreiben(geheim + QStringLiteral("/brief.docx"), "geheim");
  ASSERT_EQ(::chmod(QFile::encodeName(geheim + QStringLiteral("/shadow")).constData(), 0600), 0);
  // One row for each kind of link: the program, a single file in a folder, a whole folder, the
  // handbook and a file of the template facility.
  struct Fall {
    const char* link;   // in the package
    const char* ziel;   // below "geheim"
    int code;           // 0: the template facility, which then is not laid out
    const char* danach; // what must not be in the installation
  };
  for (const Fall& f :
       {Fall{"velkaro", "shadow", 101, "velkaro"}, Fall{"icons/shadow.png", "shadow", 116, "icons/shadow.png"},
        Fall{"vorlagen", "", 117, "E001/vorlagen/brief.docx"},
        Fall{"handbuch/handbuch.pdf", "handbuch.pdf", 183, "handbuch/handbuch.pdf"},
        Fall{"E000/vorlagen/shadow.docx", "shadow", 0, "E000"}}) {
    SCOPED_TRACE(f.link);
    Alte_Installation inst;
    Paket paket(QStringLiteral("07.07.0000"), 2);
    const QString T = inst.programmordner();
    const QString link = paket.pfad() + QLatin1String(f.link);
    // The link's name may belong to a file or a folder in the package. Both kinds are removed, and
    // the parent folder is created if need be, so that the name is free for the link.
    QFile::remove(link);
    QDir(link).removeRecursively();
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The template facility is laid out from the package when the installation has none, so it
    // must be gone for this link to be met at all.
    if (f.code == 0) {
      ASSERT_TRUE(QDir(T + QStringLiteral("E000")).removeRecursively());
    }
    if (f.code == 101) QFile::remove(T + QStringLiteral("velkaro"));
    // For the folder case the target's name is empty and the path ends in a slash; cleanPath drops
    // it, so the link points to the folder itself.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(geheim + u'/' + QLatin1String(f.ziel)), link));
    velkaro::test::Meldungsrekorder rekorder;
    const Laufwerte l = laufen(paket, inst);
    const QString texte = rekorder.texte().join(u'\n');
    EXPECT_TRUE(texte.contains(QStringLiteral(" ist im Update eine symbolische Verknüpfung und wird nicht übernommen.")))
        << texte.toStdString();
    // The template case has no message code, so its failure mark is not checked. The refusal text
    // and the unchanged version hold for all five rows.
    if (f.code != 0) {
      EXPECT_EQ(l.GlobalFehler, 1);
      EXPECT_TRUE(texte.contains(QStringLiteral("(Fehler %1)").arg(f.code))) << texte.toStdString();
      EXPECT_EQ(rekorder.texte().back(), Fehlschlag_Meldung);
    }
    EXPECT_FALSE(QFileInfo::exists(T + QLatin1String(f.danach)));
    // Looks through the whole installation, hidden files included, so the content would also be
    // found under another name or in a leftover temporary file.
    QDirIterator alle(T, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (alle.hasNext()) EXPECT_NE(lesen(alle.next()), QByteArray("geheim")) << alle.filePath().toStdString();
    EXPECT_EQ(installierte_version(T), QStringLiteral("07.01.0000"));
  }
}

TEST(Updatelauf, DatabasesOfAnInstallationBefore070000AreUpgradedWithoutPassword) {
  // The second argument gives databases without a password, as the checks with an empty one below
  // show.
  Alte_Installation inst(QStringLiteral("06.05.0000"), true);
  Paket paket(QStringLiteral("07.07.0000"), 2);
  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  EXPECT_EQ(l.GlobalFehler, 0) << rekorder.texte().join(u'\n').toStdString();
  // Starts at 0, so the template facility E000 is included, unlike in the other loops over the
  // facilities.
  for (int e = 0; e <= 2; ++e) EXPECT_TRUE(aktualisiert(inst.datenbank(e), QString())) << e;
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
}

// Also a version file that earlier runs cut off left with an empty version line counts
// as none: the databases open with the installation's password and nothing looks damaged.
TEST(Updatelauf, AnInstallationWithoutVersionFileIsUpdatedWithItsPassword) {
  for (const bool leere_zeile : {false, true}) {
    SCOPED_TRACE(leere_zeile);
    // The braces matter: with round brackets, inst(QString()) would declare a function instead of
    // an object.
    Alte_Installation inst{QString()};
    if (leere_zeile)
      kodiert_schreiben(inst.programmordner() + QStringLiteral("version.dat"),
                        {QString(), QStringLiteral("Velkaro"), QStringLiteral("FileServer")});
    Paket paket(QStringLiteral("07.07.0000"), 2);
    velkaro::test::Meldungsrekorder rekorder;
    const Laufwerte l = laufen(paket, inst);
    EXPECT_EQ(l.GlobalFehler, 0) << rekorder.texte().join(u'\n').toStdString();
    EXPECT_EQ(rekorder.texte().back(), Installiert_Meldung);
    // Checked with the installation's password, which also shows that a missing version did not
    // make the run treat the databases as unprotected.
    for (int e = 1; e <= 2; ++e) EXPECT_TRUE(aktualisiert(inst.datenbank(e))) << e;
    EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
  }
}

TEST(Updatepaket, ScopeAndServerTypeOfTheControlFile) {
  struct Fall {
    const char* zeile2;
    bool dritte_zeile;
    int fehler;
    int umfang;
    int servertyp;
  };
  // The scope is the number after the first character, which need not be a U, and a space before
  // it does no harm: "X 12" gives 12. Text without a number gives 0 and is no error, whereas an
  // empty second line is error 40. The server type is still read in that case (1), and a missing
  // third line gives 0.
  const Fall faelle[] = {{"U3", true, 0, 3, 1},
                         {"X 12", true, 0, 12, 1},
                         {"Uabc", true, 0, 0, 1},
                         {"U2", false, 0, 2, 0},
                         {"", true, 40, 0, 1}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zeile2);
    Paket paket(QStringLiteral("07.07.0000"), 2);
    QStringList z = {Zeile_kodieren(QStringLiteral("07.07.0000")), Zeile_kodieren(QString::fromLatin1(f.zeile2))};
    if (f.dritte_zeile) z << Zeile_kodieren(QStringLiteral("FileServer"));
    Ansi_Zeilen_schreiben(paket.pfad() + QStringLiteral("update.cfg"), z);
    U = Updatezustand{};
    U.Quellordner = paket.pfad();
    velkaro::test::Meldungsrekorder rekorder;
    // Start values that no row expects, so the call must really have set them.
    int fehler = -1, umfang = -1;
    Update_Initialisierung(fehler, umfang);
    EXPECT_EQ(fehler, f.fehler);
    // The scope has no agreed value after an error and is left unchecked then.
    if (f.fehler == 0) {
      EXPECT_EQ(umfang, f.umfang);
    }
    EXPECT_EQ(U.Servertyp_Paket, f.servertyp);
    EXPECT_EQ(rekorder.meldungen().size(), f.fehler ? 1u : 0u);
  }
}

TEST(Updatepaket, WithoutServerTypeTheInstallationKeepsItsOwn) {
  Alte_Installation inst;
  Paket paket(QStringLiteral("07.07.0000"), 2);
  // Two lines and no server type. The installation's own TerminalServer must survive, although the
  // version file is written anew with the reserved text in its second line.
  Ansi_Zeilen_schreiben(paket.pfad() + QStringLiteral("update.cfg"),
                        {Zeile_kodieren(QStringLiteral("07.07.0000")), Zeile_kodieren(QStringLiteral("U2"))});
  velkaro::test::Meldungsrekorder rekorder;
  laufen(paket, inst);
  const auto z = Ansi_Zeilen_lesen(inst.programmordner() + QStringLiteral("version.dat"));
  ASSERT_TRUE(z && z->size() == 3);
  int f = 0;
  EXPECT_EQ(Zeile_dekodieren((*z)[2], f), QStringLiteral("TerminalServer"));
  EXPECT_EQ(Zeile_dekodieren((*z)[1], f), QString::fromLatin1(Reservierte_Zeile));
  EXPECT_EQ(f, 0);
}

// "Yes" at the question after the sign-on message goes on with that facility; only the
// facilities that the sign-ons name are asked about (an entry naming none may work in any).
TEST(Updatelauf, YesAfterASignOnUpdatesThatFacilityAndOnlyTheNamedOnesAreAsked) {
  struct Fall {
    const char* einrichtung; // seventh field of the entry
    int fragen;
  };
  // An entry for facility 1 or 2 brings one question, and one without the field brings two,
  // because its user may be working in either.
  for (const Fall f : {Fall{"\t1", 1}, Fall{"\t2", 1}, Fall{"", 2}}) {
    SCOPED_TRACE(f.einrichtung);
    Alte_Installation inst;
    Paket paket(QStringLiteral("07.07.0000"), 2);
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    Ansi_Zeilen_schreiben(inst.programmordner() + QStringLiteral("login.dat"),
                          {QStringLiteral("[angemeldete User]"), QStringLiteral("PLATZ2\tMEIER\t2\t3\t") + heute +
                                                                     QStringLiteral("\t09:15:00") +
                                                                     QString::fromLatin1(f.einrichtung)});
    velkaro::test::Meldungsrekorder rekorder;
    const Laufwerte l = laufen(paket, inst);
    const QStringList texte = rekorder.texte();
    // Counts the texts naming the signed-on user. No answers are preset, so the recorder's own let
    // the run go on, and it has to end without any failure.
    EXPECT_EQ(texte.filter(QStringLiteral("sind an anderen Arbeitsplätzen noch angemeldet:\n\nPLATZ2, MEIER")).size(),
              f.fragen)
        << texte.join(u'\n').toStdString();
    EXPECT_TRUE(texte.filter(QStringLiteral("(Fehler 90)")).isEmpty());
    EXPECT_EQ(l.GlobalFehler, 0) << texte.join(u'\n').toStdString();
    EXPECT_EQ(texte.back(), Installiert_Meldung);
    for (int e = 1; e <= 2; ++e) EXPECT_TRUE(aktualisiert(inst.datenbank(e))) << e;
    EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
    EXPECT_TRUE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  }
}

// A run that left a facility old (its backup failed) never ends "ordnungsgemäß", keeps
// the old program and no version file with an empty version; the next run, with the
// installation's password, finishes it.
TEST(Updatelauf, AnInstallationWithoutVersionFileLeftHalfDoneIsFinishedByTheNextRun) {
  Alte_Installation inst{QString()};
  Paket paket(QStringLiteral("07.07.0000"), 2);
  const QString sperre = QFileInfo(inst.datenbank(2)).absolutePath() + QStringLiteral("/sicherung");
  schreiben(sperre, "kein Ordner");
  {
    velkaro::test::Meldungsrekorder rekorder;
    // Yes to the update, OK to message 90, and yes to going on without the backup of E002. That
    // leaves the first facility upgraded and the second old.
    rekorder.antworten({AntwortJa, AntwortOK, AntwortJa});
    const Laufwerte l = laufen(paket, inst);
    EXPECT_EQ(l.GlobalFehler, 1);
    EXPECT_EQ(rekorder.texte().back(), Fehlschlag_Meldung);
    // The facility left behind is named together with the version it lacks, so the user knows why
    // the program did not come.
    EXPECT_TRUE(rekorder.texte().join(u'\n').contains(QStringLiteral("E002 sind noch nicht auf dem Stand 07.07.0000")));
    EXPECT_TRUE(aktualisiert(inst.datenbank(1)));
    EXPECT_FALSE(aktualisiert(inst.datenbank(2)));
    EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
    // There was no version file before, and the failed run must not create one: the next run would
    // otherwise read a state that was not reached.
    EXPECT_FALSE(QFileInfo::exists(inst.programmordner() + QStringLiteral("version.dat")));
  }
  // With the obstacle gone the backup folder can be created, and the second run can finish E002.
  QFile::remove(sperre);
  velkaro::test::Meldungsrekorder rekorder;
  const Laufwerte l = laufen(paket, inst);
  EXPECT_EQ(l.GlobalFehler, 0) << rekorder.texte().join(u'\n').toStdString();
  EXPECT_EQ(rekorder.texte().back(), Installiert_Meldung);
  // The half-finished state must not be mistaken for damage: E001 is already upgraded while E002
  // is still old, and both open with the same password.
  EXPECT_FALSE(rekorder.texte().join(u'\n').contains(QStringLiteral("Schäden")));
  for (int e = 1; e <= 2; ++e) EXPECT_TRUE(aktualisiert(inst.datenbank(e))) << e;
  EXPECT_TRUE(QFileInfo::exists(inst.programmordner() + QStringLiteral("velkaro")));
  EXPECT_EQ(installierte_version(inst.programmordner()), QStringLiteral("07.07.0000"));
  // The protocol tells both runs.
  const QByteArray protokoll = lesen(inst.programmordner() + QLatin1String(Protokolldatei));
  // Each run adds its own heading and does not overwrite the earlier one, so the failed and the
  // successful ending stand in the same file. E001 is noted as already up to date, since the first
  // run had finished it.
  EXPECT_EQ(protokoll.count("Update von "), 2);
  EXPECT_TRUE(protokoll.contains("E001: Die Datenbank ist bereits auf dem Stand 07.07.0000."));
  EXPECT_TRUE(protokoll.contains("Das Update konnte nicht ordnungsgemäß installiert werden."));
  EXPECT_TRUE(protokoll.contains("Das Update wurde ordnungsgemäß installiert."));
  // Both runs went on without a login: the protocol says that the key stays readable.
  EXPECT_EQ(protokoll.count(Hinweis_ohne_Anmeldung().toUtf8()), 2);
}
