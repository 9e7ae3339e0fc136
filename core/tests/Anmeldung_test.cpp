/*
 * Checks how signing on and off changes login.dat, the tab-separated list of who is signed on at
 * which computer, and how the list is read and cleared. The tests put the file into a known state
 * with vorbereiten, call Anmeldung_verwalten or the list functions, and compare the lines or raw
 * bytes that result. Messages go to a Meldungsrekorder, which must exist, with its answer queued,
 * before the call that may ask. The sign-on question is driven by a table of cases, the other
 * paths by plain tests.
 */
#include "core/Anmeldung.h"

#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

// googletest finds PrintTo by the namespace of the argument's type, so this overload stands
// outside velkaro, beside QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;
using velkaro::test::Meldungsrekorder;
using velkaro::test::Testinstallation;

namespace {

const QString Kopf = QStringLiteral("[angemeldete User]");
const QString Fehlertext = QStringLiteral(
    "Bei der Anmeldung trat ein Fehler auf. Bitte beenden Sie Velkaro und starten Sie die "
    "Software erneut.");
// Fields in order: computer, login, user number, rights level, date, time. These older lines have
// six fields, a newly written one has seven; both forms must be accepted.
const char* const GleicherLoginAnderswo = "PLATZ2\tTESTER\t1\t1\t25.12.2026\t10:00:00";
const char* const AndererBenutzerHier = "PLATZ1\tANDERER\t2\t3\t25.12.2026\t10:05:00";
// Lower case on purpose: it must count as the same login on the same computer as PLATZ1 and
// TESTER.
const char* const AltHier = "platz1\ttester\t1\t1\t25.12.2026\t07:00:00";
const char* const AltHier2 = "PLATZ1\tTESTER\t1\t1\t24.12.2026\t07:30:00";

QString login_dat() { return G.Programmordner + QStringLiteral("login.dat"); }

// A missing file and an empty one both give an empty array.
QByteArray bytes() {
  QFile f(login_dat());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList zeilen() { return Ansi_Zeilen_lesen(login_dat()).value_or(QStringList{}); }

// nullopt leaves no file at all, while a list is written as given, header included, so a test can
// also supply a wrong header.
void vorbereiten(std::optional<QStringList> inhalt) {
  QFile::remove(login_dat());
  if (inhalt) Ansi_Zeilen_schreiben(login_dat(), *inhalt);
}

void pruefe_neue_Zeile(const QString& zeile, const QString& login, const QString& nummer) {
  const QStringList f = zeile.split(u'\t');
  // The seventh field names the facility entered (1 in the tests' state), for the updater.
  ASSERT_EQ(f.size(), 7) << qPrintable(zeile);
  // The date is compared with a fixed day, the time below only by its form. The size assertion
  // above keeps the index accesses within the list.
  EXPECT_EQ(f.mid(0, 5), (QStringList{"PLATZ1", login, nummer, "2", "26.12.2026"}));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(f[5]).hasMatch());
  EXPECT_EQ(f[6], QStringLiteral("1"));
}

// One row of the sign-on table: the state before, the prepared answer and what must come of it.
// The answer is queued even where no question is expected.
struct Fall {
  const char* name;
  const char* benutzer;
  int nummer;
  // nullopt means no login.dat; otherwise the header is put in front of these lines.
  std::optional<std::vector<const char*>> vorher; // lines after the header
  int antwort;
  bool frage;
  bool ok;
  std::vector<const char*> bleiben; // lines kept before the new one; unused when refused
};

class Anmelden : public ::testing::TestWithParam<Fall> {};

TEST_P(Anmelden, Uebernahmefrage) {
  const Fall& f = GetParam();
  Testinstallation inst;
  // Lower case here shows that the question names the computer as it is set, while the written
  // line has PLATZ1.
  G.Arbeitsplatz = QStringLiteral("platz1");
  G.Benutzername = QString::fromUtf8(f.benutzer);
  G.Benutzernummer = f.nummer;
  // This level is the "2" that pruefe_neue_Zeile expects in the fourth field.
  G.Berechtigungen[0] = 2;
  std::optional<QStringList> inhalt;
  if (f.vorher) {
    inhalt = QStringList{Kopf};
    for (const char* z : *f.vorher) inhalt->append(QString::fromUtf8(z));
  }
  vorbereiten(inhalt);
  const QByteArray vorher = bytes();
  Meldungsrekorder rekorder;
  rekorder.antworten({f.antwort});
  // ok starts as the opposite of what is expected, so a call that never sets it fails the test.
  bool anmelden = true, ok = !f.ok;
  Anmeldung_verwalten(anmelden, G.Benutzername, f.nummer, ok, {});

  ASSERT_EQ(rekorder.meldungen().size(), f.frage ? 1u : 0u);
  if (f.frage) {
    const auto& m = rekorder.meldungen()[0];
    EXPECT_EQ(m.stil, Frage + JaNein);
    EXPECT_TRUE(
        m.text.startsWith(QStringLiteral("Für die verwendeten Anmeldedaten\n\nUser\t%1\nRechner\tplatz1\n\n"
                                         "existiert noch eine Programmanmeldung. Eine nochmalige Anmeldung ist nicht "
                                         "möglich. Wenn Sie sich trotzdem mit diesen Logindaten anmelden, übernehmen "
                                         "Sie alle bestehenden ")
                              .arg(G.Benutzername)))
        << qPrintable(m.text);
    EXPECT_TRUE(m.text.endsWith(u" Datenkonflikten und Datenverlusten.\n\nMöchten Sie mit der Anmeldung fortfahren und "
                                u"Velkaro trotzdem starten?"));
  }
  EXPECT_EQ(ok, f.ok);
  EXPECT_EQ(anmelden, f.ok);
  // A refusal must leave the file untouched byte for byte, and it clears anmelden as well as ok.
  if (!f.ok) {
    EXPECT_EQ(bytes(), vorher);
    return;
  }
  const QStringList z = zeilen();
  // The two extra lines are the header and the new entry. In AltHierJa four entries shrink to the
  // two kept, which makes four lines.
  ASSERT_EQ(z.size(), static_cast<qsizetype>(f.bleiben.size()) + 2);
  EXPECT_EQ(z[0], Kopf);
  for (size_t i = 0; i < f.bleiben.size(); ++i) EXPECT_EQ(z[i + 1], QString::fromUtf8(f.bleiben[i]));
  pruefe_neue_Zeile(z.last(), G.Benutzername.toUpper(), QString::number(f.nummer));
  EXPECT_TRUE(bytes().endsWith("\r\n"));
}

// Only an entry with the same login on the same computer raises the question: in AltHierJa both
// such lines go after a yes, whatever their case, and the other two stay. With user number 0 the
// old line is replaced without asking, so the queued no has no effect.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Anmelden,
    ::testing::Values(
        Fall{"OhneDatei", "TESTER", 1, std::nullopt, AntwortJa, false, true, {}},
        Fall{"AndereRechner",
             "TESTER",
             1,
             std::vector{GleicherLoginAnderswo, AndererBenutzerHier},
             AntwortJa,
             false,
             true,
             {GleicherLoginAnderswo, AndererBenutzerHier}},
        Fall{"AltHierJa",
             "TESTER",
             1,
             std::vector{AltHier, GleicherLoginAnderswo, AltHier2, AndererBenutzerHier},
             AntwortJa,
             true,
             true,
             {GleicherLoginAnderswo, AndererBenutzerHier}},
        Fall{"AltHierNein", "TESTER", 1, std::vector{AltHier, AndererBenutzerHier}, AntwortNein, true, false, {}},
        // The maintenance login is known by its user number 0, whatever its name.
        Fall{"WartungOhneFrage",
             "PFLEGE",
             0,
             std::vector{"PLATZ1\tPFLEGE\t0\t1\t25.12.2026\t07:00:00", AndererBenutzerHier},
             AntwortNein,
             false,
             true,
             {AndererBenutzerHier}},
        Fall{"NameQvtIstKeinWartungszugang",
             "QVT",
             3,
             std::vector{"PLATZ1\tQVT\t3\t1\t25.12.2026\t07:00:00"},
             AntwortNein,
             true,
             false,
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Abmelden, EntferntNurDieseAnmeldungUndSchreibtImmerNeu) {
  Testinstallation inst;
  Meldungsrekorder rekorder;
  bool anmelden = false, ok = false;
  vorbereiten(std::nullopt);
  Anmeldung_verwalten(anmelden, "TESTER", 1, ok, {});
  EXPECT_TRUE(ok);
  EXPECT_EQ(bytes(), "[angemeldete User]\r\n");

  // Another computer's entry, named by the administration; the header is written anew.
  vorbereiten(QStringList{"[alt]", AltHier, GleicherLoginAnderswo, AndererBenutzerHier});
  // A write-protected list must not stop the sign-off; afterwards the owner can write it again.
  QFile::setPermissions(login_dat(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  Anmeldung_verwalten(anmelden, "tester", 0, ok, "platz2");
  EXPECT_TRUE(ok);
  EXPECT_EQ(zeilen(), (QStringList{Kopf, AltHier, AndererBenutzerHier}));
  EXPECT_TRUE(QFile::permissions(login_dat()) & QFile::WriteOwner);
  // Without a computer name the own computer is meant. The entry goes although it carries number 1
  // and the call passes 0, so name and computer decide here.
  Anmeldung_verwalten(anmelden, "TESTER", 0, ok, {});
  EXPECT_EQ(zeilen(), (QStringList{Kopf, AndererBenutzerHier}));
  // No entry matched: rewritten all the same.
  vorbereiten(QStringList{"[alt]", AndererBenutzerHier});
  Anmeldung_verwalten(anmelden, "TESTER", 0, ok, {});
  EXPECT_TRUE(ok);
  EXPECT_EQ(zeilen(), (QStringList{Kopf, AndererBenutzerHier}));
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST(Anmeldung_verwalten, FehlerWirdGemeldetUndDateiBleibt) {
  Testinstallation inst;
  struct Fehlerfall {
    QByteArray inhalt;
    bool schreibsperre;
  };
  const QByteArray gut = "[angemeldete User]\r\nPLATZ2\tTESTER\t1\t1\t25.12.2026\t10:00:00\r\n";
  // Three ways to fail: an empty file without header, a line with eight fields, and a good file
  // that cannot be written back.
  for (const Fehlerfall& ff :
       {Fehlerfall{"", false}, Fehlerfall{"[angemeldete User]\r\nA\tB\t1\t1\t2\t3\t4\t5\r\n", false},
        Fehlerfall{gut, true}}) {
    {
      QFile f(login_dat());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(ff.inhalt);
    }
    Meldungsrekorder rekorder;
    bool anmelden = true, ok = true;
    rlimit alt{};
    getrlimit(RLIMIT_FSIZE, &alt);
    if (ff.schreibsperre) {
      // Writing past the size limit raises SIGXFSZ, which would end the process; ignored, the
      // write returns an error instead.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit eng = alt;
      // Eight bytes are fewer than the header line needs. Only the soft limit is lowered, so it
      // can be raised again after the call.
      eng.rlim_cur = 8;
      setrlimit(RLIMIT_FSIZE, &eng);
    }
    Anmeldung_verwalten(anmelden, "TESTER", 1, ok, {});
    setrlimit(RLIMIT_FSIZE, &alt);
    EXPECT_FALSE(ok);
    // An error leaves anmelden true, unlike a refusal, which clears it.
    EXPECT_TRUE(anmelden);
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_EQ(rekorder.meldungen()[0].text, Fehlertext);
    EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
    EXPECT_EQ(bytes(), ff.inhalt);
  }
}

TEST(Anmeldeliste, LesenUndLoeschen) {
  Testinstallation inst;
  vorbereiten(std::nullopt);
  EXPECT_TRUE(Anmeldungen_lesen().empty());
  vorbereiten(QStringList{Kopf, GleicherLoginAnderswo, AndererBenutzerHier});
  const auto a = Anmeldungen_lesen();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].arbeitsplatz, u"PLATZ1");
  EXPECT_EQ(a[1].benutzer, u"ANDERER");
  EXPECT_EQ(a[1].benutzernummer, u"2");
  EXPECT_EQ(a[1].berechtigung, u"3");
  EXPECT_EQ(a[1].datum, u"25.12.2026");
  EXPECT_EQ(a[1].uhrzeit, u"10:05:00");
  // The entry read from the list serves as the key for deleting it; the other line stays.
  EXPECT_TRUE(Anmeldeeintrag_loeschen(a[0]));
  EXPECT_EQ(zeilen(), (QStringList{Kopf, AndererBenutzerHier}));
  Anmeldungen_alle_loeschen();
  EXPECT_EQ(bytes(), "[angemeldete User]\r\n");
}

} // namespace
