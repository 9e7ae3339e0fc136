/*
 * Runs the start-up steps against a test installation and checks what they leave behind in the
 * global G and on disk: the settings with their defaults, the switch for the version query, the
 * version notice and the filling of facility folders. Each test sets up a Testinstallation before
 * it touches a path, because the paths come from G. The usual course is to plant raw values, call
 * the function under test, and then compare both G and the stored text, since reading the settings
 * may also write to the file. Inode and modification time tell a plain read from a rewrite.
 */
#include "shell/Startlauf.h"

#include "shell/Main.h"

#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Zeilencodec.h"
#include "core/tests/support/Testinstallation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velkaro;

namespace {

// Put together on each call, so it follows the facility folder that G holds at that moment. The
// folder must end in a slash, as nothing is inserted here.
QString einstellungen() { return G.Einrichtungsordner + QStringLiteral("Velkaro.ini"); }

// With a default such as "fehlt" a caller can tell a key stored empty from one that is absent;
// without it both read as an empty text.
QString lesen(const char* abschnitt, const char* schluessel, const QString& vorgabe = {}) {
  return INI_lesen(QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), vorgabe, einstellungen());
}

void setzen(const char* abschnitt, const char* schluessel, const QString& wert) {
  INI_schreiben(QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), wert, einstellungen());
}

// Checks both halves of a default: the value that lands in G and the text that is created in the
// file.
TEST(Einstellungen, fehlendeWerteBekommenIhreVorgabe) {
  test::Testinstallation inst;
  Einstellungen_lesen();
  EXPECT_EQ(G.PDF_Pause_mSek, 0);
  EXPECT_FALSE(G.Mehrfachsollstellung_erlaubt);
  EXPECT_EQ(G.Veroeffentlichung_ab, QStringLiteral("01.01.2000"));
  EXPECT_EQ(G.Veroeffentlichung_bis, QStringLiteral("31.12.2099"));
  EXPECT_EQ(lesen("PDF2Mail", "Pause_mSek"), QStringLiteral("0"));
  EXPECT_EQ(lesen("Einstellungen", "Mehrfachsollstellung"), QStringLiteral("0"));
  EXPECT_EQ(lesen("FTP_Export", "Veroeffentlichung_ab_Vorgabe"), QStringLiteral("01.01.2000"));
  // Empty text keys are created empty.
  for (const char* k : {"FTP_Host", "FTP_User", "FTP_Password", "FTP_Port"})
    EXPECT_EQ(lesen("FTP_Export", k, QStringLiteral("fehlt")), QString()) << k;
}

// Unusable values are treated in two ways. A pause of -250 is used as 250 and the flag "ja" counts
// as off, both with the stored text left alone; a date that does not exist and a pause that is no
// number are replaced in the file by their defaults.
TEST(Einstellungen, unbrauchbareWerteUndGespeicherteWerte) {
  test::Testinstallation inst;
  setzen("PDF2Mail", "Pause_mSek", QStringLiteral("-250"));
  setzen("Einstellungen", "Mehrfachsollstellung", QStringLiteral("ja"));
  setzen("FTP_Export", "Veroeffentlichung_bis_Vorgabe", QStringLiteral("31.02.2026"));
  setzen("FTP_Export", "Veroeffentlichung_ab_Vorgabe", QStringLiteral("15.03.2026"));
  Einstellungen_lesen();
  EXPECT_EQ(G.PDF_Pause_mSek, 250);
  EXPECT_EQ(lesen("PDF2Mail", "Pause_mSek"), QStringLiteral("-250")); // nothing written back
  EXPECT_FALSE(G.Mehrfachsollstellung_erlaubt);
  EXPECT_EQ(lesen("Einstellungen", "Mehrfachsollstellung"), QStringLiteral("ja"));
  EXPECT_EQ(G.Veroeffentlichung_bis, QStringLiteral("31.12.2099"));
  EXPECT_EQ(lesen("FTP_Export", "Veroeffentlichung_bis_Vorgabe"), QStringLiteral("31.12.2099"));
  EXPECT_EQ(G.Veroeffentlichung_ab, QStringLiteral("15.03.2026"));

  // The 250 of the first read must not survive: text that gives no number sets the pause to 0 and,
  // unlike -250, is overwritten in the file.
  setzen("PDF2Mail", "Pause_mSek", QStringLiteral("keine"));
  Einstellungen_lesen();
  EXPECT_EQ(G.PDF_Pause_mSek, 0);
  EXPECT_EQ(lesen("PDF2Mail", "Pause_mSek"), QStringLiteral("0"));
}

// What shows whether a file was rewritten: a rewrite goes through a new file and a
// rename, so it changes the inode, and the modification time with it.
struct Dateistand {
  ino_t inode = 0;
  // Nanoseconds rather than seconds, so two writes within the same second can still differ.
  int64_t geaendert_ns = 0;
  bool operator==(const Dateistand&) const = default;
};
// GoogleTest finds this function by the argument's namespace and prints inode@time when a
// comparison fails, instead of raw bytes.
void PrintTo(const Dateistand& d, std::ostream* os) { *os << d.inode << "@" << d.geaendert_ns; }

// EXPECT rather than ASSERT, because ASSERT can only be used in functions that return nothing. A
// failed stat is therefore reported with its path and the test goes on.
Dateistand stand(const QString& pfad) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(pfad).constData(), &st), 0) << pfad.toStdString();
  // Widened to 64 bits before the multiplication: 2 s and 5 ns become 2000000005.
  return {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Compares file states instead of contents, since a rewrite with the same text would leave the
// contents equal.
TEST(Einstellungen, aktivierungOhneAenderungSchreibtNichts) {
  test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder meldungen;
  G.Startlauf_offen = false; // signed on: each activation only re-reads the settings
  Main fenster;

  // The first activation creates the missing keys; the next ones find them all.
  fenster.Form_Activate();
  const Dateistand erstellt = stand(einstellungen());
  for (int i = 0; i < 3; ++i) fenster.Form_Activate();
  EXPECT_EQ(stand(einstellungen()), erstellt);

  // Empty and zero values are values: a file that holds every key as its default,
  // written by hand, is left as it is.
  Ansi_Zeilen_schreiben(einstellungen(),
                        {"[PDF2Mail]", "Pause_mSek=0", "[Einstellungen]", "Mehrfachsollstellung=0", "[FTP_Export]",
                         "FTP_Host=", "FTP_User=", "FTP_Password=", "Veroeffentlichung_ab_Vorgabe=01.01.2000",
                         "Veroeffentlichung_bis_Vorgabe=31.12.2099", "FTP_Port="});
  const Dateistand vonHand = stand(einstellungen());
  fenster.Form_Activate();
  EXPECT_EQ(stand(einstellungen()), vonHand);

  // A value that must be replaced is still written back, once.
  setzen("FTP_Export", "Veroeffentlichung_bis_Vorgabe", QStringLiteral("31.02.2026"));
  // Taken after setzen, which changes the file itself. Taken earlier, the check for a difference
  // would pass even if the activation wrote nothing.
  const Dateistand unbrauchbar = stand(einstellungen());
  fenster.Form_Activate();
  EXPECT_EQ(lesen("FTP_Export", "Veroeffentlichung_bis_Vorgabe"), QStringLiteral("31.12.2099"));
  const Dateistand ersetzt = stand(einstellungen());
  EXPECT_NE(ersetzt, unbrauchbar);
  // The replacement has to settle: this activation finds the valid 31.12.2099 and must leave the
  // file alone.
  fenster.Form_Activate();
  EXPECT_EQ(stand(einstellungen()), ersetzt);
  EXPECT_TRUE(meldungen.texte().isEmpty()) << meldungen.texte().join(u'|').toStdString();
}

// Of the four stored values only "0" turns the query off. The empty one and "ja" count as on and
// are normalised to "1" in the file.
TEST(Einstellungen, versionsabfrageNurMitNullAus) {
  test::Testinstallation inst;
  const struct {
    const char* gespeichert;
    bool ein;
    const char* danach;
  } faelle[] = {{"", true, "1"}, {"0", false, "0"}, {"1", true, "1"}, {"ja", true, "1"}};
  for (const auto& f : faelle) {
    INI_schreiben(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"),
                  QString::fromUtf8(f.gespeichert), QStringLiteral("Velkaro.ini"));
    Versionsabfrage_lesen();
    EXPECT_EQ(G.Versionsabfrage_ein, f.ein) << f.gespeichert;
    EXPECT_EQ(INI_lesen(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"), {},
                        QStringLiteral("Velkaro.ini")),
              QString::fromUtf8(f.danach));
  }
}

// The table holds as long as the running version is at least 1.0.0 and below 98.0.0. With the
// query off, a newer version alone stays silent, but a minimum above the running version still
// raises the notice, under the stronger head.
TEST(Versionshinweis, wichtigerHinweisAuchOhneVersionsabfrage) {
  test::Testinstallation inst;
  const QString server = G.Programmordner + QStringLiteral("server/");
  QDir().mkpath(server + QStringLiteral("versioncheck"));
  INI_schreiben(QStringLiteral("Internet"), QStringLiteral("Versionsserver"), QStringLiteral("file://") + server,
                Installationsdatei());
  const struct {
    const char* neueste;
    const char* mindestens;
    bool ein;
    const char* kopf; // "" = no notice
  } faelle[] = {{"99.0.0", "1.0.0", true, "H I N W E I S :"},
                {"99.0.0", "1.0.0", false, ""},
                {"99.0.0", "98.0.0", false, "A C H T U N G :"},
                {"1.0.0", "1.0.0", true, ""}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.neueste) + " " + f.mindestens);
    Ansi_Zeilen_schreiben(server + QStringLiteral("versioncheck/Velkaro.QVT"),
                          {QString::fromUtf8(f.neueste), QString::fromUtf8(f.mindestens)});
    G.Versionsabfrage_ein = f.ein;
    test::Meldungsrekorder meldungen;
    Versionshinweis_zeigen();
    if (!*f.kopf) {
      EXPECT_TRUE(meldungen.texte().isEmpty());
      continue;
    }
    // ASSERT, because the checks after it index the first message.
    ASSERT_EQ(meldungen.texte().size(), 1);
    EXPECT_TRUE(meldungen.texte()[0].startsWith(QString::fromUtf8(f.kopf) + QStringLiteral("\n\nUnter  ")));
    EXPECT_TRUE(meldungen.texte()[0].endsWith(QStringLiteral("\n\nVelkaro  ") + QString::fromUtf8(f.neueste) +
                                              QStringLiteral("\n\nzum Download bereit.")));
    EXPECT_EQ(meldungen.meldungen()[0].stil, Information);
  }
}

// Facility 2 is missing and facility 3 is there but empty. Only the missing one is filled, so the
// existence of the folder decides, not its contents.
TEST(Einrichtungsordner, fehlenderWirdAusDerVorlageGefuelltVorhandenerBleibt) {
  test::Testinstallation inst(false, 3);
  const QString e2 = G.Programmordner + QStringLiteral("E002");
  const QString e3 = G.Programmordner + QStringLiteral("E003");
  ASSERT_TRUE(QDir(e2).removeRecursively());
  ASSERT_TRUE(QDir(e3).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(e3)); // present but empty
  QDir().mkpath(G.Programmordner + QStringLiteral("E000/vorlagen"));
  // An empty file is enough: the question is whether the copy of the template also takes in its
  // subfolders.
  QFile brief(G.Programmordner + QStringLiteral("E000/vorlagen/Brief.docx"));
  ASSERT_TRUE(brief.open(QIODevice::WriteOnly));
  brief.close();

  Einrichtungsordner_alle_bereitstellen();
  EXPECT_TRUE(QFile::exists(e2 + QStringLiteral("/velkaro.mdb")));
  EXPECT_TRUE(QFile::exists(e2 + QStringLiteral("/vorlagen/Brief.docx")));
  EXPECT_TRUE(QDir(e3).isEmpty());
}

} // namespace
