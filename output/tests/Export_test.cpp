// Export files: preparation in the facility's export directory and every line form.
#include "Berichtshilfe.h"
#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// The fixture is built anew for each test, so every test starts with its own installation and an
// empty message recorder. Members are destroyed in reverse order, which means the recorder goes
// before the installation. SetUp runs only after both members have been constructed.
class Export : public ::testing::Test {
protected:
  void SetUp() override { Anwendung(); }
  // EXPECT is used because an ASSERT cannot stand in a function that returns a value. If opening
  // fails, the path is reported and an empty array comes back. The file is opened without text
  // mode, so the CR LF pairs reach the comparison as they are on disk.
  QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
    return f.readAll();
  }
  // The facility directory must end in "/", because "Export" is appended without a separator. The
  // result itself has no closing "/", so callers add one before the file name.
  QString exportverzeichnis() const { return G.Einrichtungsordner + QStringLiteral("Export"); }

  Testinstallation installation;
  Meldungsrekorder meldungen;
};

} // namespace

// Runs one export from preparation to closing and compares the whole file, so a changed separator,
// line end or letter in any part shows up here.
TEST_F(Export, KleineTabelleByteFuerByte) {
  // The variable goes in as a bare file name and comes back as the full path, which the open call
  // then needs.
  QString pfad = QStringLiteral("Teilnehmer_24K07.dat");
  int status = 0;
  Exportdatei_vorbereiten(pfad, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(pfad, exportverzeichnis() + QStringLiteral("/Teilnehmer_24K07.dat"));

  Exportdatei datei;
  ASSERT_TRUE(datei.oeffnen(pfad));
  // Only complete under its name.
  EXPECT_FALSE(QFileInfo::exists(pfad));
  // A zeroed page layout and empty head positions are enough here: the export writes fields one
  // after the other and takes only the texts.
  Seitenlayout layout{};
  Kopflayout kl;
  Kopftexte kt;
  // The slot order is not the line order in the file. Slot 1 (Kursklasse) is written first, then
  // slot 0 as "ID", then slots 2 to 6.
  kt[0] = QStringLiteral("17");
  kt[1] = QStringLiteral("Sprachen");
  kt[2] = QStringLiteral("Französisch");
  kt[3] = QStringLiteral("Konversation für Anfänger");
  kt[4] = QStringLiteral("24/K 07");
  kt[5] = QStringLiteral("01.02.2024 bis 30.06.2024");
  kt[6] = QStringLiteral("18:00 - 19:30 Uhr");
  int y = 0;
  Listenkopf(Ziel_Export, 30, Querformat, layout, y, kl, kt, &datei);

  // Three columns; the middle one has two printed lines; the last holds amounts.
  Spaltendefinition sd;
  // Row 0 of the definition holds values for the whole table; the columns start at row 1.
  sd(0, Tabellenslot::Spaltenzahl) = 3;
  sd(0, Tabellenslot::Druckzeilen) = 2;
  // With 0 decimals the name in column 2 passes through as text, while the 2 set for column 3
  // turns "12.5" into "12,50".
  sd(2, Spaltenslot::Stellen_Zeile1) = 0;
  sd(3, Spaltenslot::Stellen_Zeile1) = 2;
  // Each printed line of a column has its own number of decimals. This one formats the second
  // amount, so "7" becomes "7,00".
  sd(3, Spaltenslot::Stellen_Zeile2) = 2;
  Spaltentitel titel;
  // Titles are addressed as (column, line). Column 1 gets no second line, yet its place is kept:
  // the expected heading has two TABs between "Nr" and "Name".
  titel(1, 1) = QStringLiteral("Nr");
  titel(2, 1) = QStringLiteral("Name");
  titel(2, 2) = QStringLiteral("Straße");
  titel(3, 1) = QStringLiteral("Beitrag");
  titel(3, 2) = QStringLiteral("Korrektur");
  int band = 0;
  Spaltenkoepfe(Ziel_Export, sd, titel, y, band, &datei, 0);

  Zeilenwerte w;
  w(1, 1) = QStringLiteral("1");
  w(2, 1) = QStringLiteral("Jürgen Weiß");
  w(2, 2) = QStringLiteral("Hauptstr. 1");
  w(3, 1) = QStringLiteral("12.5");
  w(3, 2) = QString(); // an empty amount stays empty
  // The two printed lines of a column become neighbouring fields of one row. Three columns with
  // two lines each give six fields and five TABs, including the one before the empty last amount.
  Zeile_ausgeben(Ziel_Export, sd, w, y, 1, 2, 0, &datei);
  // The same object is filled again for the second row. Without clearing, "1" and "Jürgen Weiß"
  // would appear there too, where the expected row has empty fields.
  w.leeren();
  // Empty leading fields keep their columns; TAB and line breaks cannot break the row.
  w(2, 2) = QStringLiteral("Am\tBach\r\n3");
  // An amount without a digit before the point gets its zero: "-.29" is written as "-0,29".
  w(3, 1) = QStringLiteral("-.29");
  w(3, 2) = QStringLiteral("7");
  // TAB, CR and LF are replaced by one blank each, so "Am\tBach\r\n3" comes out as "Am Bach  3",
  // with two blanks where CR LF stood.
  Zeile_ausgeben(Ziel_Export, sd, w, y, 1, 2, 0, &datei);
  datei.Zeile_schreiben(QStringLiteral("es konnten keine weiteren Teilnehmer gefunden werden"));
  // Letters outside the code page are transliterated as in the bank file.
  datei.Zeile_schreiben(QStringLiteral("Dvořák, Zoë; Čapek"));
  // Closing gives the file its final name, so the rights and the content can be checked only after
  // this call.
  ASSERT_TRUE(datei.schliessen());
  // Heads and rows move y only where something is laid out on a page; for an export it must stay
  // at its start value.
  EXPECT_EQ(y, 0);
  // An export holds personal data: for the user who made it alone.
  EXPECT_EQ(Rechte(pfad), 0600);

  // The literal is split after "Stra\xdf" because a hex escape takes in every hex digit that
  // follows, and the "e" would become part of it. The other escapes are followed by characters
  // that are no hex digits. Umlauts are one byte each, "ř" and "Č" fall back to "r" and "C", and
  // "á" and "ë" exist in the code page and stay.
  const QByteArray erwartet = "Titel\tTeilnehmerliste\r\n"
                              "Kursklasse\tSprachen\r\n"
                              "ID\t17\r\n"
                              "Kursgruppe\tFranz\xf6sisch\r\n"
                              "Beschreibung\tKonversation f\xfcr Anf\xe4nger\r\n"
                              "KursNr\t24/K 07\r\n"
                              "Zeitraum\t01.02.2024 bis 30.06.2024\r\n"
                              "Uhrzeit\t18:00 - 19:30 Uhr\r\n"
                              "Nr\t\tName\tStra\xdf"
                              "e\tBeitrag\tKorrektur\r\n"
                              "1\t\tJ\xfcrgen Wei\xdf\tHauptstr. 1\t12,50\t\r\n"
                              "\t\t\tAm Bach  3\t-0,29\t7,00\r\n"
                              "es konnten keine weiteren Teilnehmer gefunden werden\r\n"
                              "Dvor\xe1k, Zo\xeb; Capek\r\n";
  EXPECT_EQ(lesen(pfad), erwartet);
  EXPECT_TRUE(meldungen.meldungen().empty());
}

// Covers the forms in which a single title line is chosen or a group line is added, and two
// finance heads of which only one writes to the file.
TEST_F(Export, BeschriftungszeileEinzelnUndGruppenzeile) {
  QTemporaryDir ordner;
  const QString pfad = ordner.filePath(QStringLiteral("a.dat"));
  Exportdatei datei;
  ASSERT_TRUE(datei.oeffnen(pfad));
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 3;
  sd(0, Tabellenslot::Druckzeilen) = 1;
  // Two title lines stand against one printed line, so the heading must take its line count from
  // the titles and not from the rows.
  sd(0, Tabellenslot::Titelzeilen) = 2;
  Spaltentitel t;
  for (int c = 1; c <= 3; ++c)
    for (int l = 1; l <= 2; ++l) t(c, l) = QStringLiteral("%1.%2").arg(c).arg(l);
  // A start value other than 0 also reveals a function that resets y instead of leaving it alone.
  int y = 5, band = 0;
  // The last argument picks the title line: 2 writes only "1.2", "2.2" and "3.2". The group head
  // below passes 0 and gets both lines of every column, side by side.
  Spaltenkoepfe(Ziel_Export, sd, t, y, band, &datei, 2);
  Gruppendefinition gd;
  gd(0, Gruppenkopfslot::Anzahl) = 3;
  Gruppentexte gt;
  // An empty group text still takes up its columns: the group line starts with five TABs before
  // "-- Kurs --".
  gt[1] = QString();
  gt[2] = QStringLiteral("-- Kurs --");
  gt[3] = QStringLiteral("-- Kursgruppe --");
  Spaltengruppenkopf(Ziel_Export, sd, t, gd, gt, y, &datei, 0);
  Kopftexte kt;
  // Slot meanings depend on the head. Here slot 1 is the period, while the list heads use it for
  // the course class or an ID.
  kt[1] = QStringLiteral("März 2024");
  Kopf_Finanznachweis(Ziel_Export, 11, Querformat, Seitenlayout{}, y, Kopflayout{}, kt, &datei);
  // This head gets no file, and the expected content has no line from it: for the export target it
  // writes nothing and leaves y at 5.
  Kopf_Finanzuebersicht(Ziel_Export, 10, Hochformat, Seitenlayout{}, y, Kopflayout{}, kt);
  ASSERT_TRUE(datei.schliessen());
  EXPECT_EQ(y, 5);
  EXPECT_EQ(lesen(pfad), QByteArray("1.2\t2.2\t3.2\r\n"
                                    "\t\t\t\t\t-- Kurs --\t\t\t-- Kursgruppe --\r\n"
                                    "1.1\t1.2\t2.1\t2.2\t3.1\t3.2\r\n"
                                    "Titel\tUmsatznachweis\r\n"
                                    "Zeitraum\tM\xe4rz 2024\r\n"));
}

// Checks the head lines for each list code, including codes that must write nothing even though
// texts are filled in.
TEST_F(Export, KopfzeilenJeListencode) {
  // The expected lines are stored without line ends and in Unicode; the loop below adds CR LF and
  // converts them to the code page.
  struct Fall {
    int code;
    const char* kt1;
    const char* kt2;
    QStringList zeilen;
  };
  const QString t = QStringLiteral("Titel\t");
  const QString stichtag = QStringLiteral("Stichtag\t26.12.2026");
  // Empty texts are treated differently from code to code. Code 12 drops the class line when the
  // class is empty, and the group with it, even if the group is filled. Code 34 writes "ID",
  // "Beschreibung" and "KursNr" with nothing behind the TAB.
  const std::vector<Fall> faelle = {
      {10, "a", "b", {}},
      {11, "", "", {t + QStringLiteral("Liste aller Teilnehmer")}},
      {12,
       "Klasse",
       "Gruppe",
       {t + QStringLiteral("Warteliste"), QStringLiteral("Kursklasse\tKlasse"), QStringLiteral("Kursgruppe\tGruppe")}},
      {12, "", "Gruppe", {t + QStringLiteral("Warteliste")}},
      {12, "Klasse", "", {t + QStringLiteral("Warteliste"), QStringLiteral("Kursklasse\tKlasse")}},
      {13,
       "4711",
       "Müller, Anna",
       {t + QStringLiteral("Kontoauszug"), QStringLiteral("ID\t4711"), QStringLiteral("Teilnehmer\tMüller, Anna")}},
      {14, "", "", {t + QStringLiteral("aktuelle Zahlungsrückstände"), stichtag}},
      {15, "", "", {t + QStringLiteral("aktuelle Überzahlungen"), stichtag}},
      {16, "", "", {t + QStringLiteral("offene Sollstellungen"), stichtag}},
      {20, "", "", {}},
      {21, "", "", {t + QStringLiteral("Liste aller Dozenten")}},
      {31, "", "", {t + QStringLiteral("Kursliste")}},
      {32, "", "", {t + QStringLiteral("Liste der Kursarten")}},
      {33, "", "", {t + QStringLiteral("Liste der freien Plätze")}},
      {34,
       "K",
       "G",
       {t + QStringLiteral("Sollstellungen pro Kurs"), QStringLiteral("Kursklasse\tK"), QStringLiteral("ID\t"),
        QStringLiteral("Kursgruppe\tG"), QStringLiteral("Beschreibung\t"), QStringLiteral("KursNr\t")}},
      {40, "", "", {}},
      {17, "", "", {}},
  };
  QTemporaryDir ordner;
  for (const Fall& f : faelle) {
    // All cases share one name, so each closing also has to replace the file of the case before.
    const QString pfad = ordner.filePath(QStringLiteral("k.dat"));
    Exportdatei datei;
    ASSERT_TRUE(datei.oeffnen(pfad));
    Kopftexte kt;
    kt[1] = QString::fromUtf8(f.kt1);
    kt[2] = QString::fromUtf8(f.kt2);
    int y = 3;
    // Remembered because the counter is global: an export head must not count a page.
    const int seiten = G.Seitenzaehler;
    Listenkopf(Ziel_Export, f.code, Querformat, Seitenlayout{}, y, Kopflayout{}, kt, &datei);
    ASSERT_TRUE(datei.schliessen());
    EXPECT_EQ(y, 3);
    EXPECT_EQ(G.Seitenzaehler, seiten);
    QByteArray erwartet;
    for (const QString& z : f.zeilen) erwartet += zuAnsi(z) + "\r\n";
    // Where no lines are expected the file must be empty but present, since lesen reports a file
    // it cannot open.
    EXPECT_EQ(lesen(pfad), erwartet) << "code " << f.code;
  }
}

// The steps build on each other: the directory made first receives the file for the question, and
// the message counts add up. Status 0 means ready, 1 refused and 2 kept by the user's choice.
TEST_F(Export, VorbereitenUndMeldung) {
  const QString ordner = G.Einrichtungsordner;
  // The first export creates the directory; without closing "/" the path is the same.
  QDir(exportverzeichnis()).removeRecursively();
  QString name = QStringLiteral("Liste_20261226.dat");
  int status = 0;
  // Removes the closing "/" for this one call. The global is restored right afterwards, because
  // exportverzeichnis depends on it.
  G.Einrichtungsordner = ordner.chopped(1);
  Exportdatei_vorbereiten(name, status);
  G.Einrichtungsordner = ordner;
  EXPECT_EQ(status, 0);
  const QString pfad = exportverzeichnis() + QStringLiteral("/Liste_20261226.dat");
  EXPECT_EQ(name, pfad);
  EXPECT_TRUE(QFileInfo(exportverzeichnis()).isDir());
  EXPECT_TRUE(meldungen.meldungen().empty());

  // An existing read-only file: No keeps it (status 2, name already the full path) ...
  {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alt");
  }
  // Write protection on the file does not stop the later removal: on POSIX systems deleting a name
  // needs rights on the directory, not on the file.
  QFile::setPermissions(pfad, QFileDevice::ReadOwner);
  // Only one answer is queued. The second call below relies on the recorder answering Yes once
  // this No is used up.
  meldungen.antworten({AntwortNein});
  name = QStringLiteral("Liste_20261226.dat");
  status = 0;
  Exportdatei_vorbereiten(name, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(name, pfad);
  EXPECT_TRUE(QFile::exists(pfad));
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
  EXPECT_EQ(meldungen.meldungen()[0].text,
            QStringLiteral("Im Exportverzeichnis existiert bereits eine Datei mit gleichen Dateinamen. "
                           "Möchten Sie die Datei\n\nPfad:\t") +
                exportverzeichnis() + QStringLiteral("\nDatei:\tListe_20261226.dat\n\nüberschreiben?"));
  // ... Yes removes it.
  name = QStringLiteral("Liste_20261226.dat");
  status = 0;
  Exportdatei_vorbereiten(name, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(QFile::exists(pfad));

  // With 0 the message names the directory and the file, with 1 only the directory. The path ends
  // in "/" here, unlike in the question above.
  EXPECT_EQ(Exportmeldung(pfad, 0), QStringLiteral("Die exportierten Daten wurden unter\n\nPfad:\t") +
                                        exportverzeichnis() +
                                        QStringLiteral("/\nDatei:\tListe_20261226.dat\n\nabgelegt."));
  EXPECT_EQ(Exportmeldung(pfad, 1), QStringLiteral("Die exportierten Daten wurden unter\n\nPfad:\t") +
                                        exportverzeichnis() + QStringLiteral("/\n\nabgelegt."));

  // Refusals: a name with a directory part, a missing facility directory.
  const auto meldungen_vorher = meldungen.meldungen().size();
  // Each refused name must come back unchanged, so a caller never holds a half-built path. The
  // empty name counts as refused too.
  for (const QString& schlecht : {QStringLiteral("../weg.dat"), QStringLiteral("a/b.dat"), QString()}) {
    name = schlecht;
    status = 0;
    Exportdatei_vorbereiten(name, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(name, schlecht);
  }
  // The export directory is created only below an existing facility directory; a missing facility
  // directory is refused and not made.
  G.Einrichtungsordner = ordner + QStringLiteral("fehlt/");
  name = QStringLiteral("x.dat");
  status = 0;
  Exportdatei_vorbereiten(name, status);
  G.Einrichtungsordner = ordner;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(name, QStringLiteral("x.dat"));
  // Four refusals with one message each: three bad names and the missing directory.
  ASSERT_EQ(meldungen.meldungen().size(), meldungen_vorher + 4);
  EXPECT_EQ(meldungen.meldungen().back().text,
            QStringLiteral("Die Exportdatei kann nicht erstellt werden. Aktion abgebrochen."));
  EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
}

// Two failures are tested: a target directory that does not exist, and a medium that takes no more
// data while rows are written.
TEST_F(Export, SchreibfehlerWirdGemeldet) {
  Exportdatei datei;
  EXPECT_FALSE(datei.oeffnen(G.Einrichtungsordner + QStringLiteral("fehlt/x.dat")));
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  // A file size limit refuses every write beyond 4 KiB, as a full medium would.
  QDir().mkpath(exportverzeichnis());
  const QString pfad = exportverzeichnis() + QStringLiteral("/voll.dat");
  {
    // The old content serves as a witness: it must survive the failed export.
    QFile alt(pfad);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt");
  }
  // Both flags start with the opposite of what is expected, so the checks also fail if the
  // function is never run.
  bool geoeffnet = false, ausgegeben = true;
  // The file object lives inside the lambda and is gone before the directory is listed. The list
  // must be long enough to pass 4096 bytes, otherwise ausgeben would succeed and the failure would
  // not be tested.
  Mit_Dateigrenze(4096, [&] {
    Exportdatei voll;
    geoeffnet = voll.oeffnen(pfad);
    Musterliste liste;
    ausgegeben = liste.ausgeben(Ziel_Export, 2000, &voll);
  });
  EXPECT_TRUE(geoeffnet);
  EXPECT_FALSE(ausgegeben);
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  // Index 1 is the write failure; index 0 came from the failed open at the start.
  EXPECT_EQ(meldungen.meldungen()[1].text,
            QStringLiteral("Beim Schreiben der Exportdatei ist ein Fehler aufgetreten. Aktion abgebrochen."));
  // Nothing half-written takes the name, and no scratch file stays.
  EXPECT_EQ(lesen(pfad), QByteArray("alt"));
  EXPECT_EQ(QDir(exportverzeichnis()).entryList(QDir::Files), QStringList{QStringLiteral("voll.dat")});
}

// A colleague who plants a link at the export's name, before the question or while the
// export is written, has nothing of his target changed: neither its rights nor its
// content; the export is a file of its own, for its maker alone.
TEST_F(Export, EinGelegterLinkWirdErsetztNichtBeschrieben) {
  QTemporaryDir fremd;
  const QString opfer = fremd.filePath(QStringLiteral("eigenes.txt"));
  {
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("meins");
  }
  // Sets the rights explicitly so that the umask has no say, and to a value that differs from the
  // 0600 of an export.
  ASSERT_EQ(::chmod(QFile::encodeName(opfer).constData(), 0644), 0);
  QDir().mkpath(exportverzeichnis());
  const QString pfad = exportverzeichnis() + QStringLiteral("/Liste.dat");
  // Removing acts on the link itself, not on its target. It has to come first, because symlink
  // fails when the name is already taken.
  const auto verlinken = [&] {
    QFile::remove(pfad);
    ASSERT_EQ(::symlink(QFile::encodeName(opfer).constData(), QFile::encodeName(pfad).constData()), 0);
  };
  // The first pass has the link in place before the preparation, the second plants it again once
  // the export is open. In the second pass verlinken first removes the export left by the first.
  for (const bool waehrend : {false, true}) {
    SCOPED_TRACE(waehrend ? "waehrend" : "vorher");
    verlinken();
    // The link counts as an existing file, so the question appears; Yes removes the link and
    // leaves its target.
    meldungen.antworten({AntwortJa});
    QString name = QStringLiteral("Liste.dat");
    int status = 0;
    Exportdatei_vorbereiten(name, status);
    ASSERT_EQ(status, 0);
    Exportdatei datei;
    ASSERT_TRUE(datei.oeffnen(name));
    // At this point the export is open but does not have its name yet. Closing must put the
    // finished file in place of the link instead of writing through it.
    if (waehrend) verlinken();
    datei.Felder_schreiben({QStringLiteral("Eva"), QStringLiteral("Meier")});
    ASSERT_TRUE(datei.schliessen());
    EXPECT_FALSE(QFileInfo(pfad).isSymLink());
    EXPECT_EQ(lesen(pfad), QByteArray("Eva\tMeier\r\n"));
    EXPECT_EQ(Rechte(pfad), 0600);
    EXPECT_EQ(lesen(opfer), QByteArray("meins"));
    EXPECT_EQ(Rechte(opfer), 0644);
  }
}
