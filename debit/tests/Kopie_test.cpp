/*
 * Tests how finished bank files are offered, copied to a target folder and deleted there through
 * the DATA_Kopie dialog, and how the writing functions beneath it behave when a medium fails. The
 * fixture fills the bank-file folder with complete and marked files and books two of them in the
 * database, since a file is offered by its booking as well as by its name. A Meldungsrekorder
 * stands in for the user: replies are queued before the click that asks for them, and the recorded
 * texts are compared afterwards. The fsync defined here serves the last test, which switches its
 * refusal on around a single write.
 */
#include "debit/Bankdateien.h"
#include "debit/DATA_Kopie.h"
#include "debit/Sepadatei.h"
#include "debit/tests/Einzugsbestand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// While set, a scratch file of a bank file cannot be synchronised (EINVAL), as on a
// medium whose flush fails; every other file as the system does.
std::atomic<bool> fsync_verweigern{false};
} // namespace

// Defined in the test program itself, this takes the place of the C library's fsync for the whole
// process, Qt and the database included. With the flag off it passes straight through.
extern "C" int fsync(int fd) {
  if (fsync_verweigern) {
    char name[4096] = {};
    // A descriptor carries no name, but its link under /proc/self/fd gives the path of the open
    // file.
    const std::string verweis = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the length comes from its result.
    const ssize_t n = ::readlink(verweis.c_str(), name, sizeof name - 1);
    // The suffix has 9 characters. The comparison also keeps out the -1 of a failed readlink
    // before the cast would turn it into a huge length; such a file then goes to the real fsync.
    if (n > 9 && std::string(name, static_cast<size_t>(n)).ends_with(".entsteht")) {
      errno = EINVAL;
      return -1;
    }
  }
  using Fsync = int (*)(int);
  // RTLD_NEXT looks behind this definition and finds the system's function; a plain call to fsync
  // here would recurse without end. The lookup is done once, at the first call that gets this far.
  static const Fsync echt = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return echt(fd);
}

using namespace velkaro;
using namespace velkaro::test;

namespace {

// A file that cannot be opened gives "<fehlt>", so it is not mistaken for an empty one.
QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
// ASSERT needs a function that returns void, and it leaves just this function: the caller runs on
// after a failure. The file is closed on return, so its content can be read at once.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
  f.write(inhalt);
}
QStringList Eintraege(const QListWidget* l) {
  QStringList n;
  for (int i = 0; i < l->count(); ++i) n << l->item(i)->text();
  return n;
}

// Each test gets its own fixture object and with it an empty target folder, which is removed at
// the end.
class Kopie : public Einzugsbestand {
protected:
  void SetUp() override {
    Einzugsbestand::SetUp();
    QDir().mkpath(G.Bankdateiordner);
    // Today's complete file, an older one, and what is never offered: the marked files
    // and a complete file whose run was never booked.
    for (const char* n : {"SEPA_20261226_101500.XML", "SEPA_20261120_090000.XML", "SEPA_20261226_111500.XML.fehlerhaft",
                          "SEPA_20261226_121500.XML.nicht_verbucht", "SEPA_20261226_131500.XML.entsteht",
                          "SEPA_20261226_141500.XML", "SEPA_20261226_151500.XML.zur_verbuchung"}) {
      // The first 20 characters are the name without ".XML" and without a marker, e.g.
      // SEPA_20261226_101500; they serve as the message id that the booking below refers to.
      Sepa_Lastschriftdatei d({QStringLiteral("Testschule"), QString::fromLatin1(IBAN_Commerzbank),
                               QString::fromLatin1(BIC_Commerzbank), QString::fromLatin1(Glaeubiger)},
                              QString::fromLatin1(n).left(20), QDateTime(QDate(2026, 12, 26), QTime(10, 15)));
      d.Gruppe_beginnen(Sepa_Folge::Erst, QDate(2026, 12, 29));
      ASSERT_EQ(d.Lastschrift_hinzufuegen({QStringLiteral("1"), 1250, QStringLiteral("Eva Meier"),
                                           QString::fromLatin1(IBAN_Postbank), QString::fromLatin1(BIC_Postbank),
                                           QStringLiteral("1-KURSTEILNAHMEGEBUEHR fuer Eva Meier"),
                                           QStringLiteral("M-1"), QDate(2025, 3, 1)}),
                Sepa_OK);
      // Marked files get the same valid content as the others, so what keeps them out of the list
      // is their name and not a broken file.
      schreiben(G.Bankdateiordner + QString::fromLatin1(n), d.xml());
      // The posted runs' payments carry their message ids.
      if (QString::fromLatin1(n).contains(QRegularExpression(QStringLiteral("(101500|090000).XML$"))))
        Hauptdatenbank().ausfuehren(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], "
                                                   "[bch_bu_art], [bch_lastschriftlauf]) values (1, 1250, 1, ?);"),
                                    {d.nachricht()});
    }
    Schemagueltig(G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML"));
    // Lies beside the bank file under the same base name and must not turn up in the list.
    schreiben(G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.html"), "<html></html>");
    ASSERT_TRUE(ziel_.isValid());
  }
  QString Ziel() const { return ziel_.path() + u'/'; }
  // A dialog on the target with today's file selected.
  std::unique_ptr<DATA_Kopie> Dialog(const QString& ziel) {
    // The lists are filled by aktivieren, so a row can be selected only after it. Row 0 is the
    // file of 101500, the one entry shown before older files are asked for.
    auto d = std::make_unique<DATA_Kopie>();
    d->aktivieren();
    d->Zielordner_setzen(ziel);
    d->File2->setCurrentRow(0);
    return d;
  }
  QTemporaryDir ziel_;
};

TEST_F(Kopie, NurVollstaendigeBankdateienWerdenAngeboten) {
  Meldungsrekorder r;
  DATA_Kopie d;
  d.aktivieren();
  EXPECT_EQ(Eintraege(d.File2), QStringList{QStringLiteral("SEPA_20261226_101500.XML")});
  // Command2 widens the list to older files, Command6 takes it back to today's. The file of 141500
  // stays out of both, as no booking carries its message id.
  d.Command2->click();
  EXPECT_EQ(Eintraege(d.File2),
            (QStringList{QStringLiteral("SEPA_20261120_090000.XML"), QStringLiteral("SEPA_20261226_101500.XML")}));
  d.Command6->click();
  EXPECT_EQ(Eintraege(d.File2).size(), 1);
  // Removable media come first among the targets, the home folder last.
  ASSERT_GE(d.Drive1->count(), 1);
  // The last entry is checked on its own and left out of the loop, so the test also holds on a
  // machine without removable media, where the home folder is the sole entry.
  EXPECT_EQ(d.Drive1->itemData(d.Drive1->count() - 1).toString(), QDir::homePath() + u'/');
  for (int i = 0; i + 1 < d.Drive1->count(); ++i)
    EXPECT_TRUE(d.Drive1->itemData(i).toString().contains(QStringLiteral("/media/")));
}

TEST_F(Kopie, KopiertabelleStandardnameEigenerNameUndNamensgleichheit) {
  const QByteArray quelle = lesen(G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML"));
  struct Fall {
    const char* name;
    // A name listed here gets the given content before the copy and must still have it afterwards.
    std::vector<std::pair<const char*, const char*>> vorher; // files in the target
    int antwort;
    const char* frage;      // the question asked
    const char* abbruch;    // the clash box, nullptr none
    const char* ergebnis;   // the last box
    const char* angekommen; // the file that holds the copy, nullptr none
  };
  const char* frage_neu = "Soll die Datei SEPA_20261226_101500.XML unter dem Standardnamen SEPA.XML in das "
                          "Zielverzeichnis geschrieben werden?";
  // The question turns round when SEPA.XML is taken: Yes now means the original name, while No
  // insists on the standard name and runs into the clash. In the other question Yes means the
  // standard name.
  const char* frage_da = "Im Zielverzeichnis existiert bereits eine Datei mit dem Standardnamen SEPA.XML. Soll die "
                         "Datei unter ihrem ursprünglichen Dateiname kopiert werden?";
  const Fall faelle[] = {
      {"keine Datei, Ja", {}, AntwortJa, frage_neu, nullptr, "Es wurde 1 Datei kopiert.", "SEPA.XML"},
      {"keine Datei, Nein", {}, AntwortNein, frage_neu, nullptr, "Es wurde 1 Datei kopiert.", "SEPA_20261226_101500.XML"},
      {"SEPA.XML da, Nein",
       {{"SEPA.XML", "alt"}},
       AntwortNein,
       frage_da,
       "Eine Datei mit dem Dateiname SEPA.XML existiert bereits im Zielverzeichnis. Der Kopiervorgang wird abgebrochen.",
       "Es konnte keine Datei kopiert werden.",
       nullptr},
      {"SEPA.XML da, Ja",
       {{"SEPA.XML", "alt"}},
       AntwortJa,
       frage_da,
       nullptr,
       "Es wurde 1 Datei kopiert.",
       "SEPA_20261226_101500.XML"},
      // FAT media know no case: sepa.xml is the standard name.
      {"sepa.xml da, Nein",
       {{"sepa.xml", "alt"}},
       AntwortNein,
       frage_da,
       "Eine Datei mit dem Dateiname SEPA.XML existiert bereits im Zielverzeichnis. Der Kopiervorgang wird abgebrochen.",
       "Es konnte keine Datei kopiert werden.",
       nullptr},
      {"beide da, Ja",
       {{"SEPA.XML", "alt"}, {"sepa_20261226_101500.xml", "alt"}},
       AntwortJa,
       frage_da,
       "Eine Datei mit dem Dateiname SEPA_20261226_101500.XML existiert bereits im Zielverzeichnis. Der Kopiervorgang "
       "wird abgebrochen.",
       "Es konnte keine Datei kopiert werden.",
       nullptr},
  };
  // Every case gets a folder of its own, so a copy made in one cannot cause a name clash in the
  // next.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    QTemporaryDir ziel;
    const QString z = ziel.path() + u'/';
    for (const auto& [n, inhalt] : f.vorher) schreiben(z + QString::fromLatin1(n), inhalt);
    Meldungsrekorder r;
    r.antworten({f.antwort});
    auto d = Dialog(z);
    d->Command1->click();
    // The whole list of boxes is compared, so an additional question or a missing clash box fails
    // too. The order is question, clash if there is one, result.
    QStringList erwartet{QString::fromUtf8(f.frage)};
    if (f.abbruch) erwartet << QString::fromUtf8(f.abbruch);
    erwartet << QString::fromUtf8(f.ergebnis);
    EXPECT_EQ(r.texte(), erwartet);
    // An existing file is never overwritten, whichever way the question is answered.
    for (const auto& [n, inhalt] : f.vorher) EXPECT_EQ(lesen(z + QString::fromLatin1(n)), QByteArray(inhalt));
    if (f.angekommen) {
      EXPECT_EQ(lesen(z + QString::fromLatin1(f.angekommen)), quelle);
    }
    // Nothing half-written stays behind, and the target list shows what is there.
    QStringList da = QDir(z).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(Eintraege(d->File1), da);
    for (const QString& n : da) EXPECT_FALSE(n.endsWith(QStringLiteral(".entsteht"))) << n.toStdString();
    // Counts what was there plus the copy, if one arrived: "SEPA.XML da, Ja" gives 1 + 1 = 2,
    // "beide da, Ja" gives 2 + 0 = 2.
    EXPECT_EQ(da.size(), int(f.vorher.size()) + (f.angekommen ? 1 : 0));
  }
}

TEST_F(Kopie, OhneAuswahlNurDieMeldung) {
  Meldungsrekorder r;
  DATA_Kopie d;
  d.aktivieren();
  d.Zielordner_setzen(Ziel());
  // With nothing selected the dialog must not ask for a name first; the comparison below allows
  // the one result box and no question.
  d.File2->clearSelection();
  d.Command1->click();
  EXPECT_EQ(r.texte(), QStringList{QStringLiteral("Es konnte keine Datei kopiert werden.")});
}

// A medium that runs full: the write really fails (a file size limit below the bank
// file's refuses it, as a full medium would), and nothing of the copy stays on the
// medium, nor the link to a device that stood at the scratch name: it was never written
// through.
TEST_F(Kopie, VollerDatentraegerHinterlaesstKeineTeildatei) {
  // Every write to /dev/full fails for lack of space. The link occupies the very name that the
  // copy of SEPA.XML uses while it is being written.
  ASSERT_EQ(
      ::symlink("/dev/full", (Ziel() + Bankdatei_Arbeitsname(QStringLiteral("SEPA.XML"))).toLocal8Bit().constData()), 0);
  Meldungsrekorder r;
  r.antworten({AntwortJa});
  auto d = Dialog(Ziel());
  // The limit below has an effect only if the source is larger than it; a smaller file would be
  // copied in full.
  ASSERT_GT(QFileInfo(G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML")).size(), 512);
  Mit_Dateigrenze(512, [&] { d->Command1->click(); });
  EXPECT_EQ(r.texte().last(), QStringLiteral("Beim Kopieren trat ein Fehler auf."));
  // QDir::System is needed to see a link to a device; without it a link left behind would go
  // unnoticed.
  EXPECT_EQ(QDir(Ziel()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList());
}

// A link planted at the scratch name or the bank file's name, before the write, is
// never written through: the bank file is the group's as its folder says, the copy to
// a medium its maker's alone, and a taken name on the medium is never replaced.
TEST_F(Kopie, EinGelegterLinkWirdNichtBeschrieben) {
  QTemporaryDir fremd;
  const QString opfer = fremd.filePath(QStringLiteral("eigenes.txt"));
  schreiben(opfer, "meins");
  // An existing file or link is removed first, because symlink refuses a name that is taken.
  // QFile::remove deletes the link itself and not the file it points to.
  const auto verlinken = [&](const QString& name) {
    QFile::remove(name);
    ASSERT_EQ(::symlink(QFile::encodeName(opfer).constData(), QFile::encodeName(name).constData()), 0);
  };
  ::umask(022);
  // Under the umask set above, a newly created file has no write permission for the group. The
  // 0660 expected below therefore shows that the rights are set to suit the shared folder.
  Geteilter_Ordner(G.Bankdateiordner);
  Sepa_Lastschriftdatei leer({QStringLiteral("Testschule"), QString::fromLatin1(IBAN_Commerzbank),
                              QString::fromLatin1(BIC_Commerzbank), QString::fromLatin1(Glaeubiger)},
                             QStringLiteral("LINK"), QDateTime(QDate(2026, 12, 26), QTime(10, 15)));
  const QString bankdatei = G.Bankdateiordner + QStringLiteral("SEPA_20261226_235958.XML");
  // The first round plants the link at the scratch name, the second at the final name. Both writes
  // must succeed, put a real file in the link's place and leave the link's target unchanged.
  for (const QString& gelegt : {bankdatei + QStringLiteral(".entsteht"), bankdatei}) {
    SCOPED_TRACE(gelegt.toStdString());
    verlinken(gelegt);
    QString fehler;
    ASSERT_TRUE(leer.schreiben(bankdatei, fehler)) << fehler.toStdString();
    EXPECT_FALSE(QFileInfo(bankdatei).isSymLink());
    EXPECT_EQ(lesen(bankdatei), leer.xml());
    EXPECT_EQ(Rechte(bankdatei), 0660);
    EXPECT_FALSE(QFileInfo::exists(bankdatei + QStringLiteral(".entsteht")));
    EXPECT_EQ(lesen(opfer), QByteArray("meins"));
    QFile::remove(bankdatei);
  }
  const QString quelle = G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML");
  // On the medium the two names are treated differently: a link at the scratch name is cleared
  // away and the copy succeeds, while one at the final name counts as a taken name and the copy is
  // refused.
  verlinken(Ziel() + QStringLiteral("SEPA.XML.entsteht"));
  QString fehler;
  ASSERT_TRUE(Bankdatei_kopieren(quelle, Ziel(), QStringLiteral("SEPA.XML"), fehler)) << fehler.toStdString();
  EXPECT_EQ(lesen(Ziel() + QStringLiteral("SEPA.XML")), lesen(quelle));
  EXPECT_EQ(Rechte(Ziel() + QStringLiteral("SEPA.XML")), 0600);
  EXPECT_FALSE(QFileInfo::exists(Ziel() + QStringLiteral("SEPA.XML.entsteht")));
  EXPECT_EQ(lesen(opfer), QByteArray("meins"));
  verlinken(Ziel() + QStringLiteral("SEPA2.XML"));
  EXPECT_FALSE(Bankdatei_kopieren(quelle, Ziel(), QStringLiteral("SEPA2.XML"), fehler));
  EXPECT_TRUE(QFileInfo(Ziel() + QStringLiteral("SEPA2.XML")).isSymLink());
  EXPECT_EQ(lesen(opfer), QByteArray("meins"));
  // The refused copy must leave no scratch file either.
  EXPECT_FALSE(QFileInfo::exists(Ziel() + QStringLiteral("SEPA2.XML.entsteht")));
}

// The same on a real file system of 16 KiB, where the kernel lets it be mounted.
TEST_F(Kopie, KleinerDatentraegerLaeuftVoll) {
  // A bank file of 500 debits is far larger than the medium.
  Sepa_Lastschriftdatei gross({QStringLiteral("Testschule"), QString::fromLatin1(IBAN_Commerzbank),
                               QString::fromLatin1(BIC_Commerzbank), QString::fromLatin1(Glaeubiger)},
                              QStringLiteral("GROSS"), QDateTime(QDate(2026, 12, 26), QTime(10, 15)));
  // Debit i has the amount 1000 + i cents, the same as in the rows inserted below, so the bookings
  // match the file.
  gross.Gruppe_beginnen(Sepa_Folge::Folge, QDate(2026, 12, 29));
  for (int i = 1; i <= 500; ++i)
    gross.Lastschrift_hinzufuegen({QString::number(i), 1000 + i, QStringLiteral("Eva Meier"),
                                   QString::fromLatin1(IBAN_Postbank), QString::fromLatin1(BIC_Postbank),
                                   QStringLiteral("%1-KURSTEILNAHMEGEBUEHR fuer Eva Meier").arg(i),
                                   QStringLiteral("M-%1").arg(i), QDate(2025, 3, 1)});
  // The large file takes the name of today's offered file, so Dialog selects it in row 0 as usual.
  const QString quelle = G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML");
  schreiben(quelle, gross.xml());
  // The file now carries the message id GROSS, for which SetUp booked nothing. The query counts i
  // from 1 to 500 and inserts one booking for each debit; without them the file would not be
  // offered.
  Hauptdatenbank().ausfuehren(QStringLiteral(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) insert into [buchungen] "
      "([bch_teilnehmer_id], [bch_betrag], [bch_bu_art], [bch_lastschriftlauf]) select i, 1000 + i, 1, 'GROSS' from n;"));
  // Four times the size of the medium, so the copy cannot fit even if little else takes up space.
  ASSERT_GT(QFileInfo(quelle).size(), 64 * 1024);
  Schemagueltig(quelle);
  QProcess m;
  m.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=16k"), QStringLiteral("velkaro-test"), ziel_.path()});
  // Also covers a mount command that cannot be started or does not end within ten seconds. The
  // skip comes before any copy, so nothing has to be unmounted.
  if (!m.waitForFinished(10000) || m.exitStatus() != QProcess::NormalExit || m.exitCode() != 0)
    GTEST_SKIP() << "no tmpfs mount here (needs root)";
  {
    // The inner block destroys the dialog before the umount, which fails while something on the
    // medium is still in use.
    Meldungsrekorder r;
    r.antworten({AntwortJa});
    auto d = Dialog(Ziel());
    d->Command1->click();
    EXPECT_EQ(r.texte().last(), QStringLiteral("Beim Kopieren trat ein Fehler auf."));
    EXPECT_EQ(QDir(Ziel()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
  QProcess u;
  u.start(QStringLiteral("umount"), {ziel_.path()});
  u.waitForFinished(10000);
}

// Two of the four names go: upper and lower case count alike, but the name must end in .XML, so
// SEPA.XML.alt stays.
TEST_F(Kopie, AlleLoeschenNurBankdateienUndNichtImProgrammordner) {
  for (const char* n : {"SEPA.XML", "sepa_20261120_090000.xml", "Brief.txt", "SEPA.XML.alt"})
    schreiben(Ziel() + QString::fromLatin1(n), "x");
  {
    Meldungsrekorder r;
    auto d = Dialog(Ziel());
    EXPECT_TRUE(d->Command3->isEnabled());
    // No reply is queued; the recorder's own answer lets the deletion go ahead.
    d->Command3->click();
    EXPECT_EQ(r.texte(), QStringList{QStringLiteral("Möchten Sie wirklich alle Bank-Dateien (SEPA*.XML) im "
                                                    "Zielverzeichnis löschen?")});
    EXPECT_EQ(QDir(Ziel()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Brief.txt"), QStringLiteral("SEPA.XML.alt")}));
    EXPECT_FALSE(d->Command3->isEnabled());
    // click() does nothing on a disabled button, so the handler is called directly to reach its
    // own check for an empty target.
    d->Command3_Click();
    EXPECT_EQ(r.texte().last(), QStringLiteral("Das Zielverzeichnis enthält keine Dateien die gelöscht werden können."));
  }
  // The bank-file folder lies in the facility folder: nothing is deleted there.
  for (const QString& ordner : {G.Bankdateiordner, G.Programmordner}) {
    Meldungsrekorder r;
    const QStringList vorher = QDir(ordner).entryList(QDir::Files);
    // Gives both folders a file that the deletion would otherwise match, so its survival shows the
    // refusal and not a lack of matching files.
    schreiben(ordner + QStringLiteral("SEPA.XML"), "x");
    auto d = Dialog(ordner);
    d->Command3->click();
    EXPECT_TRUE(r.texte().last().startsWith(QStringLiteral("Im Programm- und im Einrichtungsordner werden keine Dateien "
                                                           "gelöscht.")));
    EXPECT_TRUE(QFile::exists(ordner + QStringLiteral("SEPA.XML")));
    EXPECT_TRUE(QFile::exists(G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML")));
    QFile::remove(ordner + QStringLiteral("SEPA.XML"));
  }
}

TEST_F(Kopie, UnlesbaresZielSperrtKopierenUndLoeschen) {
  Meldungsrekorder r;
  DATA_Kopie d;
  d.aktivieren();
  // The folder is kept as target although it cannot be read, with a slash added at the end, as the
  // text of Dir1 shows further down. Until a readable one is set, both buttons stay closed.
  d.Zielordner_setzen(Ziel() + QStringLiteral("gibt-es-nicht"));
  EXPECT_EQ(r.texte().last(), QStringLiteral("Beim Zugriff auf das gewählte Verzeichnis ist ein Fehler aufgetreten."));
  EXPECT_FALSE(d.Command1->isEnabled());
  EXPECT_FALSE(d.Command3->isEnabled());
  // A medium gone from the drive list leaves the target as it was.
  d.Laufwerk_waehlen(Ziel() + QStringLiteral("ausgeworfen/"));
  EXPECT_EQ(r.texte().last(), QStringLiteral("Bei Laufwerkwechsel trat ein Fehler auf."));
  EXPECT_EQ(d.Dir1->text(), Ziel() + QStringLiteral("gibt-es-nicht/"));
  // A folder chosen in the folder dialog puts it right.
  r.eingaben({Ziel()});
  // The queued input is the answer of the folder dialog that Command7 opens.
  d.Command7->click();
  EXPECT_EQ(d.Dir1->text(), Ziel());
  EXPECT_TRUE(d.Command1->isEnabled());
}

TEST_F(Kopie, GetippterZielordnerWirdGenommen) {
  Meldungsrekorder r;
  auto d = Dialog(QDir::homePath());
  QDir().mkpath(Ziel() + QStringLiteral("Stick"));
  // Typed and copied at once, without Enter or leaving the box.
  d->Dir1->setFocus();
  // The selected text is replaced by the typing; otherwise the new path would be added to the old
  // one.
  d->Dir1->selectAll();
  QTest::keyClicks(d->Dir1, Ziel() + QStringLiteral("Stick"));
  d->File2->setCurrentRow(0);
  r.antworten({AntwortJa});
  // click() does not move the focus, so Dir1 gets no end of editing. The copy has to take over the
  // typed text itself, or the file would land in the home folder.
  d->Command1->click();
  EXPECT_EQ(d->Zielordner(), Ziel() + QStringLiteral("Stick/"));
  EXPECT_TRUE(QFile::exists(Ziel() + QStringLiteral("Stick/SEPA.XML")));
  EXPECT_EQ(Eintraege(d->File1), QStringList{QStringLiteral("SEPA.XML")});
  // Enter takes a typed folder and lists it; a missing one is told and closes the buttons.
  d->Dir1->selectAll();
  QTest::keyClicks(d->Dir1, Ziel() + QStringLiteral("fehlt"));
  // Here Enter alone triggers the check of the folder; no button is pressed.
  QTest::keyClick(d->Dir1, Qt::Key_Return);
  EXPECT_EQ(r.texte().last(), QStringLiteral("Beim Zugriff auf das gewählte Verzeichnis ist ein Fehler aufgetreten."));
  EXPECT_FALSE(d->Command1->isEnabled());
  // The caption of the chooser button fits.
  EXPECT_GE(d->Command7->width(), d->Command7->sizeHint().width());
  // The box must end before the button begins, or a long path would run beneath it.
  EXPECT_LE(d->Dir1->geometry().right(), d->Command7->geometry().left());
}

} // namespace

namespace {
// A scratch file that takes every byte but cannot be synchronised (fsync: EINVAL),
// standing in for a medium whose flush fails: the message gives the system's reason.
TEST_F(Kopie, FehlgeschlagenesFsyncNenntDenGrund) {
  const QString grund = Systemfehler(EINVAL);
  // Every text contains the empty one, so without a reason the comparison below would prove
  // nothing.
  ASSERT_FALSE(grund.isEmpty());
  const QString quelle = G.Bankdateiordner + QStringLiteral("SEPA_20261226_101500.XML");
  struct Fall {
    const char* name;
    QString ordner, datei;
    // Runs one write, puts the reason for a failure into its argument and returns whether it
    // succeeded.
    std::function<bool(QString&)> schreiben;
  };
  Sepa_Lastschriftdatei leer({QStringLiteral("Testschule"), QString::fromLatin1(IBAN_Commerzbank),
                              QString::fromLatin1(BIC_Commerzbank), QString::fromLatin1(Glaeubiger)},
                             QStringLiteral("SYNC"), QDateTime(QDate(2026, 12, 26), QTime(10, 15)));
  // The two ways a bank file reaches a disk: written new into the bank-file folder, and copied to
  // a target. Both must report a failed flush alike.
  const Fall faelle[] = {
      {"Bankdatei", G.Bankdateiordner, QStringLiteral("SEPA_20261226_235959.XML"),
       [&](QString& f) { return leer.schreiben(G.Bankdateiordner + QStringLiteral("SEPA_20261226_235959.XML"), f); }},
      {"Kopie", Ziel(), QStringLiteral("SEPA.XML"),
       [&](QString& f) { return Bankdatei_kopieren(quelle, Ziel(), QStringLiteral("SEPA.XML"), f); }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const QString arbeit = f.ordner + Bankdatei_Arbeitsname(f.datei);
    QString fehler;
    // Set for the one write and reset before the checks, so a failed check cannot leave the
    // refusal on for later tests.
    fsync_verweigern = true;
    const bool geschrieben = f.schreiben(fehler);
    fsync_verweigern = false;
    EXPECT_FALSE(geschrieben);
    EXPECT_TRUE(fehler.contains(grund)) << fehler.toStdString();
    // The C library gives this text for an error number it does not know, a sign that something
    // other than the number from fsync was passed on.
    EXPECT_FALSE(fehler.contains(QStringLiteral("Unknown error"))) << fehler.toStdString();
    // The final name may appear only after a successful flush; otherwise a file that never safely
    // reached the medium would look complete.
    EXPECT_FALSE(QFileInfo::exists(f.ordner + f.datei));
    EXPECT_FALSE(QFileInfo(arbeit).isSymLink());
  }
}
} // namespace
