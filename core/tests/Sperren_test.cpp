/*
 * Checks the record locks that workstations share through the text file netz.dat. Most tests write
 * that file by hand, make one request as the user and workstation held in the global G, and
 * compare the answer, the message and the lines left behind. A table of request against standing
 * lock covers the conflict rules, and single tests cover file format, own locks, release and write
 * failure. One test lets several processes compete for the same locks and replays their shared
 * log. Each test needs a live Testinstallation, because the path of the lock file comes from G.
 */
#include "core/Sperren.h"

#include "core/Anmeldung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/resource.h>

// GoogleTest finds this by the namespace of its argument, so it has to stand in the global one,
// where QString lives. Without it a failed comparison would print a QString as a list of
// characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;
using velkaro::test::Testinstallation;

namespace {

// The header line of the lock file. Readers pass over the first line whatever it holds, so a
// hand-written file needs it or its first lock goes unseen.
const QString Kopf = QStringLiteral("[Datensatzsperren]");
// A lock of somebody else, as it stands in the file.
const QString Fremd = QStringLiteral("ANDERER\t7\tPLATZ2\t%1\t%2\t01.12.2026\t09:15:00");

// Worked out at every call, because the folder in G belongs to the installation of the running
// test.
QString netz() { return G.Einrichtungsordner + QStringLiteral("netz.dat"); }

void netz_schreiben(const QStringList& zeilen) { Ansi_Zeilen_schreiben(netz(), zeilen); }

// A file that can't be read gives an empty list, just like an empty file; a test that must tell
// them apart looks at the bytes or at the exception.
QStringList netz_zeilen() { return Ansi_Zeilen_lesen(netz()).value_or(QStringList{}); }

// The raw bytes show line ends and encoding, which reading by lines would hide, and so prove that
// a file was left untouched.
QByteArray netz_bytes() {
  QFile f(netz());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A lock line of the test's own user, seven fields parted by tabs: eigene(3, 5) gives TESTER, 1,
// PLATZ1, 3, 5, 26.12.2026, 08:00:00. The fixed time lets a line that should survive be compared
// whole. The two-argument arg() fills %1 and %2 together, then the numbers take %3 and %4.
QString eigene(int bereich, int64_t satz, const QString& platz = QStringLiteral("PLATZ1"),
               const QString& login = QStringLiteral("TESTER")) {
  return QStringLiteral("%1\t1\t%2\t%3\t%4\t26.12.2026\t08:00:00").arg(login, platz).arg(bereich).arg(satz);
}

// Builds the full refusal message for the lock in Fremd, so user, workstation, date and time here
// must match that line. Just the reason, the word for the area and the closing sentence vary from
// case to case.
QString ablehnung_fremd(const char* grund, const char* wort, const char* schluss) {
  return QString::fromUtf8(grund) + QStringLiteral("\n\nBenutzer\t\tANDERER\nArbeitsplatz\tPLATZ2\nBereich\t\t") +
         QString::fromUtf8(wort) + QStringLiteral("\nDatum\t\t01.12.2026\nUhrzeit\t\t09:15:00\n\n") +
         QString::fromUtf8(schluss);
}

// Fields 1..7 of a freshly written own lock line, the time checked for its form.
void pruefe_neue_Zeile(const QString& zeile, int bereich, int64_t satz) {
  const QStringList f = zeile.split(u'\t');
  // A failed ASSERT leaves this helper and not the calling test; it keeps f[6] below within the
  // list.
  ASSERT_EQ(f.size(), 7) << qPrintable(zeile);
  // The day is compared exactly, so this holds only while the code under test takes 26.12.2026 for
  // today; the time is free within its form.
  EXPECT_EQ(f.mid(0, 6),
            (QStringList{"TESTER", "1", "PLATZ1", QString::number(bereich), QString::number(satz), "26.12.2026"}));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(f[6]).hasMatch()) << qPrintable(f[6]);
}

// One row of the conflict table: R and r are area and record of the request, L and l those of the
// lock already standing. Fall{1, 17, 1, 18} asks for record 17 of area 1 while record 18 is held,
// and with no texts given it expects a grant.
struct Fall {
  int R;
  int64_t r;
  int L;
  int64_t l;
  const char* grund = nullptr; // nullptr: granted
  const char* wort = nullptr;
  const char* schluss = nullptr;
};

// Closing sentences that several rows of the table share.
const char* const KB = "Eine Bearbeitung ist nicht möglich.";
const char* const KE = "Der Gebühreneinzug kann nicht gestartet werden.";
const char* const KS = "Eine Sollstellung ist nicht möglich.";
const char* const KBu = "Eine Bebuchung ist nicht möglich.";
const char* const KA = "Eine Abrechnung ist nicht möglich.";

// All rows share one installation, built before the first and dropped after the last, which saves
// a setup per row. The lock file therefore carries over from row to row, and each has to write its
// own starting state.
class Konfliktmatrix : public ::testing::TestWithParam<Fall> {
protected:
  static void SetUpTestSuite() { inst_ = std::make_unique<Testinstallation>(); }
  static void TearDownTestSuite() { inst_.reset(); }
  static std::unique_ptr<Testinstallation> inst_;
};
std::unique_ptr<Testinstallation> Konfliktmatrix::inst_;

// Another user's lock at another workstation against a request of this one,
// through the real file: a refusal leaves it untouched, a grant appends one line.
TEST_P(Konfliktmatrix, FremdeSperre) {
  const Fall& f = GetParam();
  netz_schreiben({Kopf, Fremd.arg(f.L).arg(f.l)});
  const QByteArray vorher = netz_bytes();
  bool ok = true;
  // A marker, not an empty text, shows that a grant leaves the caller's message alone.
  QString meldung = QStringLiteral("unberührt");
  // Here the record comes before the area; Sperre_pruefen below takes the area first. Both are
  // integers, so the compiler would not notice a swap.
  Sperre_setzen(QStringLiteral("TESTER"), 1, f.r, f.R, ok, meldung);
  if (f.grund) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(meldung, ablehnung_fremd(f.grund, f.wort, f.schluss));
    EXPECT_EQ(netz_bytes(), vorher);
  } else {
    EXPECT_TRUE(ok);
    EXPECT_EQ(meldung, u"unberührt");
    const QStringList z = netz_zeilen();
    // Header, the other's lock and the new one, which goes to the end.
    ASSERT_EQ(z.size(), 3);
    EXPECT_EQ(z.mid(0, 2), (QStringList{Kopf, Fremd.arg(f.L).arg(f.l)}));
    pruefe_neue_Zeile(z[2], f.R, f.r);
  }
  // The check alone judges alike and writes nothing.
  QString nur_meldung;
  // The file is written anew because a grant above has added a lock of TESTER, and the check
  // counts own locks too. For Fall{1, 17, 1, 18} it would meet the fresh lock on record 17 and
  // refuse.
  netz_schreiben({Kopf, Fremd.arg(f.L).arg(f.l)});
  EXPECT_EQ(Sperre_pruefen(f.R, f.r, nur_meldung), f.grund == nullptr);
  if (f.grund) {
    EXPECT_EQ(nur_meldung, ablehnung_fremd(f.grund, f.wort, f.schluss));
  }
  EXPECT_EQ(netz_zeilen().size(), 2);
}

// In a row, record -1 means the whole area and area -1 the whole database. So {1, -1, 1, 17} is
// refused because one record is still held, and {1, 17, 1, -1} because the area is. Sharing an
// area and record is not always a conflict: {7, 12, 7, 12} is granted. The texts are compared
// letter for letter, so a change of wording in the messages has to be made here as well.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Konfliktmatrix,
    ::testing::Values(
        Fall{-1, 0, 5, 0, "Es besteht noch mindestens eine Datensatzsperre durch", "Stammdaten",
             "Eine allgemeine Datenbanksperre konnte nicht gesetzt werden."},
        Fall{-1, -1, -1, 0, "Es besteht noch mindestens eine Datensatzsperre durch", "unbekannt",
             "Eine allgemeine Datenbanksperre konnte nicht gesetzt werden."},
        Fall{1, 17, 1, 17, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Bearbeitungssperre durch",
             "Teilnehmerbearbeitung", KB},
        Fall{1, -1, 1, 17, "Es besteht noch mindestens eine Teilnehmer-Sperre durch", "Teilnehmerbearbeitung",
             "Die allgemeine Teilnehmer-Sperre kann nicht gesetzt werden."},
        Fall{1, 17, 1, -1, "Es besteht eine allgemeine Bearbeitungssperre für Teilnehmer durch",
             "allgemeine Teilnehmersperre", KB},
        Fall{1, -1, 1, -1, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Bearbeitungssperre durch",
             "Teilnehmerbearbeitung", KB},
        Fall{1, 17, 8, 17, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Bearbeitungssperre durch", "Buchungen",
             KB},
        Fall{1, 17, 1, 18}, Fall{1, 17, 8, 0}, Fall{1, 17, 2, 17},
        Fall{2, 5, 2, 5, "Zu diesem Dozenten-Datensatz besteht bereits eine Bearbeitungssperre durch",
             "Dozentenbearbeitung", KB},
        Fall{2, -1, 2, 5, "Es besteht noch mindestens eine Dozenten-Sperre durch", "Dozentenbearbeitung",
             "Die allgemeine Dozenten-Sperre kann nicht gesetzt werden."},
        Fall{2, 5, 2, -1, "Es besteht eine allgemeine Bearbeitungssperre für Dozenten durch",
             "allgemeine Dozentensperre", KB},
        Fall{2, 5, 9, 5, "Zu diesem Dozenten-Datensatz besteht bereits eine Bearbeitungssperre durch",
             "Dozentenabrechnung", KB},
        Fall{2, 5, 9, 0}, Fall{2, 5, 2, 6},
        Fall{3, 5, 3, 5, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungsperre durch", "Kursbearbeitung", KB},
        Fall{3, -1, 3, 5, "Es besteht noch mindestens eine Kurssperre durch", "allgemeine Kurssperre",
             "Die allgemeine Kurssperre kann nicht gesetzt werden."},
        Fall{3, 5, 3, -1, "Es besteht eine allgemeine Bearbeitungssperre für Kurse druch", "allgemeine Kurssperre", KB},
        Fall{3, 5, 6, 0, "Die Kursgruppenstruktur wird bearbeitet und ist daher gesperrt durch", "Kursgruppenstruktur",
             KB},
        Fall{3, 5, 7, 5, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch", "Sollstellung", KB},
        Fall{3, 5, 7, 6}, Fall{3, 5, 1, 5}, Fall{3, 5, 0, 0}, Fall{3, 5, 11, 5},
        Fall{4, 0, 4, 3, "Der Gebühreneinzug wird bereits durchgeführt und ist gesperrt durch", "Gebühreneinzug", KE},
        Fall{4, 0, 7, 12, "Der Gebühreneinzug ist wegen aktiver Sollstellungen gesperrt durch", "Sollstellung", KE},
        Fall{4, 0, 8, 0, "Der Gebühreneinzug ist wegen aktiver Buchungen gesperrt durch", "Buchungen", KE},
        Fall{4, 0, 3, 1},
        Fall{5, 0, 5, 0, "Die Stammdaten werden bereits bearbeitet und sind daher gesperrt durch", "Stammdaten", KB},
        Fall{5, 0, 6, 0},
        Fall{6, 0, 3, 9, "Es besteht noch mindestens eine Kursbearbeitungssperre durch", "Kursbearbeitung", KB},
        Fall{6, 0, 6, 0, "Die Kursgruppenstruktur wird bereits bearbeitet und ist daher gesperrt durch",
             "Kursgruppenstruktur", KB},
        Fall{6, 0, 7, 1},
        Fall{7, 12, 3, 12, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch", "Kursbearbeitung",
             KS},
        Fall{7, 12, 3, -1, "Es besteht eine allgemeine Bearbeitungssperre für Kurse durch", "allgemeine Kurssperre", KS},
        Fall{7, 12, 4, 0, "Eine Sollstellung ist auf Grund des aktiven Gebühreneinzugs durch", "Gebühreneinzug", KS},
        Fall{7, 12, 7, 12}, Fall{7, 12, 3, 13},
        Fall{8, 17, 1, 17, "Zu diesem Teilnehmer-Datensatz besteht bereits eine Buchungssperre durch",
             "Teilnehmerbearbeitung", KBu},
        Fall{8, 17, 1, -1, "Es besteht eine allgemeine Bearbeitungssperre für Teilnehmer durch",
             "allgemeine Teilnehmersperre", "Eine Bebuchung von Teilnehmern ist generell nicht möglich."},
        Fall{8, 0, 4, 0, "Es besteht eine allgemeine Buchungssperre durch", "DATA-Abrechnung", KB},
        Fall{8, 0, 8, 0, "Die Buchungsmaske wird bereits verwendet und ist gesperrt durch", "Buchungen", KBu},
        Fall{8, 17, 1, 18},
        Fall{9, 5, 2, 5, "Zu diesem Dozenten-Datensatz besteht bereits eine Sperre durch", "Dozentenbearbeitung", KA},
        Fall{9, 5, 2, -1, "Es besteht eine allgemeine Bearbeitungssperre für Dozenten durch", "Dozentenbearbeitung", KA},
        Fall{9, 5, 3, 5, "Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungssperre durch", "Kursbearbeitung", KA},
        Fall{9, 5, 9, 5, "Zu diesem Dozenten-Datensatz besteht bereits eine Abrechnungssperre durch",
             "Dozentenabrechnung", KA},
        Fall{9, 5, 9, 6},
        Fall{10, 3, 10, 3, "Zu diesem Vorlagen-Datensatz besteht bereits eine Bearbeitungssperre durch", "Vorlagen", KB},
        Fall{10, 3, 10, 4}, Fall{0, 0, 1, 1}, Fall{11, 0, 11, 0},
        // The whole-database lock of another workstation keeps every request out.
        Fall{3, 5, -1, 0, "Die Datenbank wird gewartet und ist daher gesperrt durch", "allgemeine Datenbanksperre", KB},
        Fall{11, 0, -1, -1, "Die Datenbank wird gewartet und ist daher gesperrt durch", "allgemeine Datenbanksperre",
             KB}));

TEST(Sperre_setzen, LegtDateiAnUndSchreibtAnsiMitCrLf) {
  Testinstallation inst;
  inst.Sperren_frei();
  // Without the file, the request has to create it with its header before adding the lock.
  QFile::remove(netz());
  // The umlaut tells the encodings apart: one byte, DC, in the ANSI file, where UTF-8 would need
  // two.
  G.Benutzername = QStringLiteral("MÜLLER");
  bool ok = false;
  QString meldung;
  Sperre_setzen(QStringLiteral("MÜLLER"), 4, 17, 1, ok, meldung);
  EXPECT_TRUE(ok);
  const QByteArray b = netz_bytes();
  // The escape ends by itself before the L, which is no hex digit. The differing numbers pin the
  // field order: user number 4, workstation, area 1, record 17, although the call names the record
  // before the area.
  EXPECT_TRUE(b.startsWith("[Datensatzsperren]\r\nM\xdcLLER\t4\tPLATZ1\t1\t17\t26.12.2026\t")) << b.constData();
  EXPECT_TRUE(b.endsWith("\r\n"));
  EXPECT_EQ(b.count('\n'), 2);
}

TEST(Sperre_setzen, EigeneSperren) {
  Testinstallation inst;
  inst.Sperren_frei();
  bool ok = false;
  QString meldung;
  // The own lock of the area here gives way, the others stay.
  netz_schreiben({Kopf, eigene(3, 5), eigene(1, 2), eigene(2, 4, "PLATZ9")});
  // Asks for record 8 in area 3, where the user already holds record 5. That line goes and the new
  // one is appended, so the remaining locks keep their order.
  Sperre_setzen("TESTER", 1, 8, 3, ok, meldung);
  EXPECT_TRUE(ok);
  QStringList z = netz_zeilen();
  ASSERT_EQ(z.size(), 4);
  EXPECT_EQ(z.mid(0, 3), (QStringList{Kopf, eigene(1, 2), eigene(2, 4, "PLATZ9")}));
  pruefe_neue_Zeile(z[3], 3, 8);

  // The own lock of another area, and of the same area on another computer, count
  // like anybody's.
  for (const QString& platz : {QStringLiteral("PLATZ1"), QStringLiteral("PLATZ9")}) {
    // At PLATZ1 the request must name another area, since an own lock of the same area there would
    // simply give way; area 6 conflicts with any course lock. At PLATZ9 the same area 3 is asked
    // for, to show that it does not give way from another computer.
    const int bereich = platz == u"PLATZ1" ? 6 : 3;
    netz_schreiben({Kopf, eigene(3, 8, platz)});
    Sperre_setzen("TESTER", 1, 8, bereich, ok, meldung);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(meldung.contains(QStringLiteral("\n\nBenutzer\t\tTESTER\nArbeitsplatz\t") + platz + u'\n'))
        << qPrintable(meldung);
  }

  // A refused request keeps the own earlier lock of that area.
  netz_schreiben({Kopf, eigene(3, 5), Fremd.arg(3).arg(7)});
  const QByteArray vorher = netz_bytes();
  // The own line stands before the one that refuses, so a rewrite that dropped it before the
  // verdict was known would change the bytes.
  Sperre_setzen("TESTER", 1, 7, 3, ok, meldung);
  EXPECT_FALSE(ok);
  EXPECT_EQ(netz_bytes(), vorher);

  // Check only: the own lock of the area counts, nothing is removed.
  netz_schreiben({Kopf, eigene(3, 5)});
  // The same line would give way in Sperre_setzen, so a free result there does not imply one here.
  EXPECT_FALSE(Sperre_pruefen(3, 5, meldung));
  EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, eigene(3, 5)}));
}

TEST(Sperre_setzen, GanzeDatenbank) {
  Testinstallation inst;
  inst.Sperren_frei();
  bool ok = false;
  QString meldung;
  // Only own locks here: they go, the database lock comes.
  netz_schreiben({Kopf, eigene(3, 5), eigene(1, -1)});
  Sperre_setzen("TESTER", 1, 0, -1, ok, meldung);
  EXPECT_TRUE(ok);
  QStringList z = netz_zeilen();
  // Both own locks, the single course and the whole area 1, have been replaced by the one database
  // lock.
  ASSERT_EQ(z.size(), 2);
  pruefe_neue_Zeile(z[1], -1, 0);
  // Own requests here still get through, another workstation's do not.
  Sperre_setzen("TESTER", 1, 9, 3, ok, meldung);
  EXPECT_TRUE(ok);
  const QStringList gehalten = netz_zeilen();
  // Which workstation asks is read from G and not passed in, so G has to change for the other's
  // request and be set back below.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  Sperre_setzen("ANDERER", 7, 12, 7, ok, meldung);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(meldung.startsWith("Die Datenbank wird gewartet und ist daher gesperrt durch"));
  EXPECT_EQ(netz_zeilen(), gehalten);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");

  // The same login elsewhere and an empty line refuse it; the own locks stay.
  for (const QString& andere : {eigene(2, 4, "PLATZ2"), QString()}) {
    // The first pass leaves a lock of the same user at PLATZ2, the second a line without any
    // fields. Each stands after the own lock, which must not be dropped on the way to the refusal.
    netz_schreiben({Kopf, eigene(3, 5), andere});
    Sperre_setzen("TESTER", 1, 0, -1, ok, meldung);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(meldung.startsWith("Es besteht noch mindestens eine Datensatzsperre durch"));
    EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, eigene(3, 5), andere}));
  }
  // The message left here is from the last pass, the empty line: with no area to read, the word
  // becomes "unbekannt".
  EXPECT_TRUE(meldung.contains(u"\nBereich\t\tunbekannt\n"));
}

TEST(Sperre_setzen, ErsteZeileWirdUebergangen) {
  Testinstallation inst;
  inst.Sperren_frei();
  bool ok = false;
  QString meldung;
  // This lock on area 5 would refuse the request below if it stood on the second line; on the
  // first it is taken for the header.
  netz_schreiben({Fremd.arg(5).arg(0)});
  Sperre_setzen("TESTER", 1, 0, 5, ok, meldung);
  EXPECT_TRUE(ok);
  EXPECT_EQ(netz_zeilen().first(), Fremd.arg(5).arg(0));
  // An empty file gets its header first, or the lock would not be seen.
  netz_schreiben({});
  Sperre_setzen("TESTER", 1, 0, 5, ok, meldung);
  // Header and lock; without the header the new lock would be the first line and be passed over by
  // the next reader.
  EXPECT_EQ(netz_zeilen().size(), 2);
  EXPECT_EQ(netz_zeilen().first(), Kopf);
  // Check only without a lock file is a failure of the file, not a grant.
  QFile::remove(netz());
  EXPECT_THROW(Sperre_pruefen(5, 0, meldung), DateiFehler);
}

TEST(Sperre_aufheben, NachBereichLoginUndArbeitsplatz) {
  Testinstallation inst;
  inst.Sperren_frei();
  // The odd header shows whether the file was rewritten: a rewrite puts the usual one in its
  // place. The other lines differ from the first in record, area, workstation or login, one at a
  // time.
  const QStringList alle{
      QStringLiteral("[alt]"),          eigene(3, 5), eigene(3, 6), eigene(1, 2), eigene(3, 5, "PLATZ2"),
      eigene(3, 5, "PLATZ1", "ANDERER")};
  netz_schreiben(alle);
  // Login and workstation match in lower case too, and the user number plays no part: 0 is passed
  // while the lines carry 1. Both records of area 3 go, since the record is not asked for.
  Sperre_aufheben("tester", 0, 3, "platz1");
  EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, eigene(1, 2), eigene(3, 5, "PLATZ2"), eigene(3, 5, "PLATZ1", "ANDERER")}));
  netz_schreiben(alle);
  // Area -1 takes the user's locks of every area at this workstation; the line at PLATZ2 and the
  // one of ANDERER stay.
  Sperre_aufheben("TESTER", 0, -1, "");
  EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, eigene(3, 5, "PLATZ2"), eigene(3, 5, "PLATZ1", "ANDERER")}));
  // Nothing to drop: the file is not touched.
  netz_schreiben(alle);
  Sperre_aufheben("TESTER", 0, 0, "PLATZ7");
  // The old header is still there, so nothing was written.
  EXPECT_EQ(netz_zeilen(), alle);
  // A missing file is created with its header.
  QFile::remove(netz());
  Sperre_aufheben("TESTER", 0, 0, "");
  EXPECT_EQ(netz_bytes(), "[Datensatzsperren]\r\n");
}

TEST(Sperre_aufheben, FehlschlagWirdGemeldet) {
  Testinstallation inst;
  inst.Sperren_frei();
  netz_schreiben({Kopf, eigene(3, 5), Fremd.arg(1).arg(2)});
  const QByteArray vorher = netz_bytes();
  // No file beyond a few bytes can be written now.
  std::signal(SIGXFSZ, SIG_IGN);
  // Exceeding the limit raises SIGXFSZ, which would end the process by default. With the signal
  // ignored, the write fails with an error that the code can turn into an exception.
  rlimit alt{};
  getrlimit(RLIMIT_FSIZE, &alt);
  rlimit eng = alt;
  // Eight bytes are less than the header alone. Only the soft limit is lowered, so that the
  // process may raise it again afterwards.
  eng.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &eng);
  EXPECT_THROW(Sperre_aufheben("TESTER", 1, 3, ""), DateiFehler);
  // Put back at once, since the limit holds for the whole process and would also hit later tests
  // and any report written to a file. EXPECT_THROW does not leave the test on failure, so this
  // line is reached either way.
  setrlimit(RLIMIT_FSIZE, &alt);
  // The failed release must leave the old locks whole and not cut the file short.
  EXPECT_EQ(netz_bytes(), vorher);
}

TEST(Sperrliste, LesenUndLoeschen) {
  Testinstallation inst;
  inst.Sperren_frei();
  QFile::remove(netz());
  // For the list a missing file means no locks, whereas Sperre_pruefen throws.
  EXPECT_TRUE(Sperren_lesen().empty());
  netz_schreiben({Kopf, Fremd.arg(7).arg(12), Fremd.arg(-1).arg(-1), Fremd.arg(5).arg(0), eigene(3, 5, "PLATZ2")});
  const auto s = Sperren_lesen();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].benutzer, u"ANDERER");
  // The user number stays text as it stands in the line; area and record are turned into numbers.
  EXPECT_EQ(s[0].benutzernummer, u"7");
  EXPECT_EQ(s[0].arbeitsplatz, u"PLATZ2");
  EXPECT_EQ(s[0].bereich, 7);
  EXPECT_EQ(s[0].datensatz, 12);
  EXPECT_EQ(s[0].datum, u"01.12.2026");
  EXPECT_EQ(s[0].uhrzeit, u"09:15:00");
  EXPECT_EQ(s[1].bereich, -1);
  EXPECT_EQ(s[1].datensatz, -1);
  // Deleting a known area takes only that area of that login there.
  Sperreintrag_loeschen(s[2]);
  EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, Fremd.arg(7).arg(12), Fremd.arg(-1).arg(-1), eigene(3, 5, "PLATZ2")}));
  // The whole-database entry takes every lock of that login there.
  Sperreintrag_loeschen(s[1]);
  EXPECT_EQ(netz_zeilen(), (QStringList{Kopf, eigene(3, 5, "PLATZ2")}));
  Sperren_alle_loeschen();
  EXPECT_EQ(netz_bytes(), "[Datensatzsperren]\r\n");
}

// Several workstation processes on one installation: each takes and releases course
// locks many times, marking in a shared log when it holds one, while a lock and a
// sign-on of its own must survive every rewrite of the others.
TEST(SperrenZwischenArbeitsplaetzen, HoechstensEinHalterUndKeineZeileVerloren) {
  Testinstallation inst;
  inst.Sperren_frei();
  // Four processes with 150 rounds each make 600 attempts, and every one must end as granted or
  // refused.
  constexpr int Prozesse = 4, Runden = 150;
  const QString protokoll = G.Programmordner + QStringLiteral("protokoll.txt");
  const QString start = G.Programmordner + QStringLiteral("los");
  // QProcess can't be copied or moved, hence the pointers. If an ASSERT ends the test early, their
  // destructors kill the helpers still running.
  std::vector<std::unique_ptr<QProcess>> platz;
  for (int k = 1; k <= Prozesse; ++k) {
    auto p = std::make_unique<QProcess>();
    auto env = QProcessEnvironment::systemEnvironment();
    // The environment gives each helper its own workstation name; otherwise all would count as one
    // and their own locks would give way to each other.
    env.insert(QStringLiteral("VELKARO_ARBEITSPLATZ"), QStringLiteral("Platz%1").arg(k));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(SPERRTEST_HELFER),
             {G.Einrichtungsordner, G.Programmordner, protokoll, start, QString::number(Runden), QString::number(k)});
    ASSERT_TRUE(p->waitForStarted(10000));
    platz.push_back(std::move(p));
  }
  // Everyone has signed on and holds its own lock before the contest begins.
  for (int warten = 0; static_cast<int>(Sperren_lesen().size()) < Prozesse && warten < 1000; ++warten)
    QThread::msleep(10);
  // The appearance of this file is the starting signal; its content doesn't matter. The wait above
  // ends after about 10 seconds, 1000 times 10 ms, even if a helper has not shown its lock, and
  // the checks below then have to tell.
  QFile(start).open(QIODevice::WriteOnly);

  int vergeben = 0, abgelehnt = 0;
  for (auto& p : platz) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
    // Each helper prints two numbers, granted and refused; the second carries the line end and is
    // trimmed for that reason.
    const QStringList zahlen = QString::fromUtf8(p->readAllStandardOutput()).split(u' ');
    ASSERT_EQ(zahlen.size(), 2);
    vergeben += zahlen[0].toInt();
    abgelehnt += zahlen[1].trimmed().toInt();
  }
  RecordProperty("vergeben", vergeben);
  RecordProperty("abgelehnt", abgelehnt);
  EXPECT_EQ(vergeben + abgelehnt, Prozesse * Runden);
  EXPECT_GT(abgelehnt, 0) << "no contention happened";

  // Replay the marks: a course has one holder, the whole area excludes every course.
  QFile f(protokoll);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Maps each held course to its holder, with -1 as the key for the whole area.
  std::map<int64_t, QString> halter;
  int eintritte = 0;
  while (!f.atEnd()) {
    const QStringList m = QString::fromUtf8(f.readLine()).trimmed().split(u' ');
    // A mark has three words: E for entering or another letter for leaving, the holder, and the
    // record.
    ASSERT_EQ(m.size(), 3);
    const int64_t satz = m[2].toLongLong();
    if (m[0] == u"E") {
      ++eintritte;
      if (satz == -1) {
        EXPECT_TRUE(halter.empty()) << qPrintable(m[1]) << " took the area while held";
      } else {
        EXPECT_FALSE(halter.count(satz)) << qPrintable(m[1]) << " took course " << satz;
        EXPECT_FALSE(halter.count(-1)) << qPrintable(m[1]) << " took a course in a held area";
      }
      // Entered even when a check above failed, so that the replay goes on and the matching leave
      // is still found.
      halter[satz] = m[1];
    } else {
      // Leaving something that is not held makes an empty entry here, which does not match the
      // name and so fails; the next line removes it again.
      EXPECT_EQ(halter[satz], m[1]);
      halter.erase(satz);
    }
  }
  // Ties the log to the helpers' own counts: each grant must have left exactly one entering mark.
  EXPECT_EQ(eintritte, vergeben);
  EXPECT_TRUE(halter.empty());

  // Only what each workstation keeps for good is left.
  std::set<QString> sperren, anmeldungen;
  // Which helper wrote last depends on timing, so the lines are compared as sets and not in file
  // order.
  for (const auto& s : Sperren_lesen())
    sperren.insert(QStringLiteral("%1 %2 %3 %4").arg(s.benutzer, s.arbeitsplatz).arg(s.bereich).arg(s.datensatz));
  for (const auto& a : Anmeldungen_lesen()) anmeldungen.insert(a.benutzer + u' ' + a.arbeitsplatz);
  std::set<QString> sperren_soll, anmeldungen_soll;
  for (int k = 1; k <= Prozesse; ++k) {
    // Helper 1 keeps record 101 of area 10, helper 4 record 104. The lock carries the workstation
    // name as given, the sign-on below has it in capitals.
    sperren_soll.insert(QStringLiteral("NUTZER Platz%1 10 %2").arg(k).arg(100 + k));
    anmeldungen_soll.insert(QStringLiteral("NUTZER PLATZ%1").arg(k));
  }
  EXPECT_EQ(sperren, sperren_soll);
  EXPECT_EQ(anmeldungen, anmeldungen_soll);
  // A set would swallow a doubled line, so the lines are counted too: four locks and the header.
  EXPECT_EQ(netz_zeilen().size(), Prozesse + 1);
}

} // namespace

// The test's installation fails the test that leaves a lock of its user at its
// workstation, unless the test said it would; others' locks are the test's own affair.
void Sperre_zuruecklassen(bool erwartet) {
  Testinstallation inst;
  bool ok = false;
  QString meldung;
  // This lock stands at the same workstation under another login and must not count against the
  // test; the next one, on another record of the same area, must.
  Sperre_setzen(QStringLiteral("ANDERER"), 2, 5, 3, ok, meldung);
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 4, 3, ok, meldung);
  // Has to be said before the function ends, because inst is destroyed there and its check runs.
  if (erwartet) inst.Sperre_erwarten(G.Benutzername, 3);
}

TEST(Testinstallation, ZurueckgelasseneSperreLaesstDenTestScheitern) {
  // Catches the failure and demands exactly one with this text, so a second report for the lock of
  // ANDERER would show as well.
  EXPECT_NONFATAL_FAILURE(Sperre_zuruecklassen(false), "Sperre am Arbeitsplatz zurückgelassen");
  // Not wrapped: any failure reported here counts against this test.
  Sperre_zuruecklassen(true);
}

int main(int argc, char** argv) {
  // The application object exists before the first test and outlives the last, as Qt expects while
  // QProcess is in use.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
