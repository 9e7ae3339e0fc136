// Compaction and repair against crashes: a real child process killed at every step,
// the recovery of a facility whose database an interrupted run left missing, and the
// removal of scratch files of processes that died.
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;

namespace {

// Returns -1 if the query yields no row, which cannot be confused with an empty table.
int64_t teilnehmer(Datenbank& db) {
  Abfrage q(db, QStringLiteral("select count(*) from [teilnehmer];"));
  return q.naechste() ? q.zahl(0) : -1;
}

int64_t teilnehmer() { return teilnehmer(Hauptdatenbank()); }

// Rows written and committed before maintenance starts.
int64_t Zeilen_anlegen() {
  // The result is the count of the whole table, not just of the three new rows, so tests compare
  // before and after instead of expecting 3.
  Datenbank& db = Hauptdatenbank();
  for (const char* name : {"Vor", "der", "Wartung"})
    db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"), {name});
  return teilnehmer(db);
}

// SQLite answers a sound database with the single row ok; otherwise the first finding is returned,
// which makes a failed comparison readable.
QString integritaet(const QString& pfad) {
  auto db = Datenbank::oeffnen(pfad, G.Datenbankpasswort);
  Abfrage q(*db, QStringLiteral("PRAGMA integrity_check;"));
  const QString t = q.naechste() ? q.text(0) : QString();
  return t;
}

// Finds unfinished work copies and their rollback journals, hidden ones included.
QStringList Arbeitsreste(const QString& ordner) {
  return QDir(ordner).entryList({"*.new", "*.new-journal"}, QDir::Files | QDir::Hidden);
}

// Yields the number of a process that has certainly ended. Waiting for it matters, since an
// unreaped child still exists as a zombie. _exit keeps the child from running the exit handlers
// and flushing the buffers it inherited from the test program.
pid_t Toter_Prozess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// This computer as scratch names carry it.
QString Rechnerteil() { return Arbeitsdatei(QStringLiteral("x")).section(u'.', 1, 1); }

// The assertion leaves only this helper, and it needs a void return type for that.
void Anlegen(const QString& pfad, const QByteArray& inhalt = "x") {
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
  f.write(inhalt);
}

} // namespace

TEST(Wartungsabbruch, InJedemSchrittBleibtDieDatenbankGanz) {
  // Every step gets its own installation, so nothing left by one kill can influence the next.
  for (int schritt : {1, 2, 3}) {
    SCOPED_TRACE(schritt);
    test::Testinstallation inst(true);
    test::Meldungsrekorder rekorder;
    const QString ordner = G.Einrichtungsordner;
    const int64_t vorher = Zeilen_anlegen();

    // The hook is set inside the child, so the later calls in this process run without it. SIGKILL
    // cannot be caught: no destructor or cleanup gets to tidy up, just as in a real crash.
    const int rc = test::Im_Kindprozess([schritt] {
      Wartung_Eingriff_setzen([schritt](int s) {
        if (s == schritt) ::raise(SIGKILL);
      });
      int fehler = 0;
      QString arbeitsordner = G.Einrichtungsordner;
      DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, arbeitsordner);
      return 3; // ran through: the step was never reached
    });
    // A death by signal is reported as 128 plus its number. A result of 3 would mean that the step
    // does not exist and nothing was tested.
    ASSERT_EQ(rc, 128 + SIGKILL);

    // The database is there at every step; the backup only once it is complete.
    ASSERT_TRUE(QFile::exists(G.Datenbankpfad));
    EXPECT_EQ(QFile::exists(ordner + "BeforeCompress.MDB"), schritt >= 2);
    if (schritt >= 2) {
      EXPECT_EQ(integritaet(ordner + "BeforeCompress.MDB"), u"ok");
      EXPECT_EQ(teilnehmer(*Datenbank::oeffnen(ordner + "BeforeCompress.MDB", G.Datenbankpasswort)), vorher);
      // The backup was opened only for the checks and is closed again before the sign-on works in
      // the same folder.
      Datenbank::schliessen(ordner + "BeforeCompress.MDB");
    }
    // Steps 1 and 2 leave an unfinished work copy behind; by step 3 none is left.
    EXPECT_EQ(Arbeitsreste(ordner).isEmpty(), schritt == 3) << Arbeitsreste(ordner).join(u' ').toStdString();

    // The next sign-on enters the facility: all committed rows, the dead run's work copy gone.
    Einrichtung_einrichten(1);
    // No message is expected, because the database was never missing and nothing had to be put
    // back.
    EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
    EXPECT_TRUE(Arbeitsreste(ordner).isEmpty());
    EXPECT_EQ(integritaet(G.Datenbankpfad), u"ok");
    EXPECT_EQ(teilnehmer(), vorher);

    // And the next compaction runs through.
    int fehler = -1;
    QString arbeitsordner = ordner;
    DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, arbeitsordner);
    EXPECT_EQ(fehler, 0);
    EXPECT_EQ(teilnehmer(), vorher);
  }
}

namespace {
// One state of the folder after an interruption, with the file that recovery must choose from it.
struct Lage {
  const char* fall;
  std::vector<const char*> kopien; // sound copies of the database, oldest first
  const char* verdorben;           // a newer file under this name that is no database
  const char* quelle;              // the file put back; nullptr: none
};

// Together the rows fix the choice: a backup from before a run wins over a result file even if
// that is newer, the newer of two backups wins, and a damaged file is passed over however new it
// is. A result file is used only when there is no backup.
const Lage Lagen[] = {
    // What the earlier program left when it was cut off between its two renames.
    {"zwischen den Umbenennungen", {"beforecompress.mdb", "aftercompress.mdb"}, nullptr, "beforecompress.mdb"},
    {"nur das Ergebnis eines alten Laufs", {"afterrepair.mdb"}, nullptr, "afterrepair.mdb"},
    {"neueste Sicherung verdorben", {"BeforeRepair.MDB"}, "BeforeCompress.MDB", "BeforeRepair.MDB"},
    {"zwei Sicherungen", {"BeforeCompress.MDB", "BeforeRepair.MDB"}, nullptr, "BeforeRepair.MDB"},
    {"nichts da", {}, "BeforeCompress.MDB", nullptr},
};

using Einstieg = std::function<void()>;
// Three ways into the facility; each must recover a missing database by itself, as any of them may
// be the first to run.
const std::pair<const char*, Einstieg> Einstiege[] = {
    {"Anmeldung", [] { Einrichtung_einrichten(1); }},
    {"Komprimierung",
     [] {
       int fehler = 0;
       QString ordner = G.Einrichtungsordner;
       DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
     }},
    {"Reparatur",
     [] {
       int fehler = 0;
       QString ordner = G.Einrichtungsordner;
       DB_reparieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
     }},
};
} // namespace

TEST(Wartungsabbruch, FehlendeDatenbankWirdZurueckgelegt) {
  // Three entries times five states give fifteen runs, each in a fresh installation.
  for (const auto& [einstieg, ausfuehren] : Einstiege) {
    for (const Lage& lage : Lagen) {
      SCOPED_TRACE(std::string(einstieg) + ": " + lage.fall);
      test::Testinstallation inst(true);
      const QString ordner = G.Einrichtungsordner;
      const int64_t vorher = Zeilen_anlegen();
      // The database is closed first so that the copies are made from a file no longer in use.
      Datenbank::alle_schliessen();
      QDateTime zeit = QDateTime::currentDateTime().addDays(-2);
      for (const char* name : lage.kopien) {
        ASSERT_TRUE(QFile::copy(G.Datenbankpfad, ordner + name));
        QFile f(ordner + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Each copy is ten minutes newer than the one before, starting two days back, so the order
        // does not depend on how fast the copies are made. The damaged file is written afterwards
        // with the current time and is thus the newest.
        ASSERT_TRUE(f.setFileTime(zeit = zeit.addSecs(600), QFileDevice::FileModificationTime));
      }
      if (lage.verdorben) Anlegen(ordner + lage.verdorben, QByteArray(8192, 'v'));
      ASSERT_TRUE(QFile::remove(G.Datenbankpfad));

      // Created only now, so the first message recorded comes from the entry under test.
      test::Meldungsrekorder rekorder;
      ausfuehren();
      if (!lage.quelle) {
        // Without a usable source the database must stay missing, and no message may claim that it
        // was restored.
        EXPECT_FALSE(QFile::exists(G.Datenbankpfad));
        for (const QString& t : rekorder.texte()) EXPECT_FALSE(t.contains(u"wiederhergestellt"));
        continue;
      }
      ASSERT_TRUE(QFile::exists(G.Datenbankpfad));
      ASSERT_FALSE(rekorder.meldungen().empty());
      const auto& hinweis = rekorder.meldungen().front();
      EXPECT_EQ(hinweis.stil, 64);
      // The message must name the file really used, so a right row count from the wrong source
      // would still fail.
      EXPECT_TRUE(hinweis.text.contains(QStringLiteral("wurde aus der Datei ") + ordner + lage.quelle +
                                        QStringLiteral(" vom ")))
          << hinweis.text.toStdString();
      EXPECT_EQ(integritaet(G.Datenbankpfad), u"ok");
      EXPECT_EQ(teilnehmer(), vorher);
      // A backup that was put back stays a backup.
      if (QString::fromLatin1(lage.quelle).startsWith(u"Before")) {
        // It must therefore be copied, not renamed, so that it is still there if the restored
        // database is damaged later.
        EXPECT_TRUE(QFile::exists(ordner + lage.quelle));
      }
    }
  }
}

// A scratch name carries the target file, the computer, the process number and a counter. Only
// files of this computer whose process is dead may go; for another computer a process number says
// nothing here.
TEST(Arbeitsdateien, DieToterProzesseWerdenEntfernt) {
  test::Testinstallation inst;
  const QString prog = G.Programmordner;
  const QString einr = G.Einrichtungsordner;
  const QString rechner = Rechnerteil();
  const QString tot = QString::number(Toter_Prozess());
  const QString lebt = QString::number(::getpid());
  // The names below are put together by hand, so this first makes sure that they follow the real
  // pattern.
  ASSERT_TRUE(Arbeitsdatei(prog + "login.dat").startsWith(prog + "login.dat." + rechner + "." + lebt + "."));

  struct Datei {
    QString pfad;
    bool bleibt;
  };
  // Called once per pass, because the first pass removes most of the files.
  auto anlegen = [&] {
    const std::vector<Datei> dateien{
        {prog + "login.dat." + rechner + "." + tot + ".0.new", false},
        {prog + "Installation.ini." + rechner + "." + tot + ".7.new", false},
        {prog + "user.dat." + rechner + "." + lebt + ".1.new", true}, // still being written
        {prog + "login.dat.ANDERER-PC." + tot + ".0.new", true},      // another computer's
        {prog + "notiz.new", true},
        {einr + "netz.dat." + rechner + "." + tot + ".3.new", false},
        {einr + "aftercompress.mdb." + rechner + "." + tot + ".0.new", false},
        {einr + "aftercompress.mdb." + rechner + "." + tot + ".0.new-journal", false},
        {einr + "BeforeCompress.MDB." + rechner + "." + tot + ".2.new", false},
    };
    for (const Datei& d : dateien) Anlegen(d.pfad);
    return dateien;
  };
  // Checks both directions: dead files must be gone, and the others must still be there.
  auto pruefen = [](const std::vector<Datei>& dateien) {
    for (const Datei& d : dateien) EXPECT_EQ(QFile::exists(d.pfad), d.bleibt) << d.pfad.toStdString();
  };

  // At the start, when the facility is entered.
  auto dateien = anlegen();
  Einrichtung_einrichten(1);
  pruefen(dateien);

  // At a maintenance run, in its work directory.
  dateien = anlegen();
  test::Meldungsrekorder rekorder;
  int fehler = -1;
  QString ordner = einr;
  DB_reparieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
  EXPECT_EQ(fehler, 0);
  // Only the work directory is checked after this run. All its entries belong to the dead process,
  // so none may remain.
  for (const Datei& d : dateien)
    if (d.pfad.startsWith(einr)) {
      EXPECT_FALSE(QFile::exists(d.pfad)) << d.pfad.toStdString();
    }
}
