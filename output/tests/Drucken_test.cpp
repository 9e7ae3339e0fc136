// Reports drawn to the printer, here a PDF file, and read back with pdftotext.
#include "Berichtshilfe.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Checks printing by its visible result: the fixture points the printer at a PDF in a temporary
// folder and zeroes the global page counter, a test draws and ends its job, and the finished file
// is then read back as text lines. Layout is checked through the y position and band height that
// the drawing calls hand back by reference. The later tests switch the redirection off to reach
// the fallback for systems without a printer, where a job gets a file of its own in the temp
// folder. Redirection, page counter, printer name and page-end observer are global, so they must
// be reset between runs.
class Drucken : public ::testing::Test {
protected:
  void SetUp() override {
    Anwendung();
    // A fatal failure in SetUp keeps the test body from running, so nothing is drawn to a path in
    // a folder that could not be created.
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("druck.pdf"));
    Druck_in_PDF_umleiten(pdf);
    // The counter runs on from one job to the next. Tests that print several jobs therefore set it
    // to 0 again before the next one.
    G.Seitenzaehler = 0;
  }
  // The empty path ends the redirection. It is global state and would otherwise outlive this
  // fixture, pointing into a folder that is deleted with it.
  void TearDown() override { Druck_in_PDF_umleiten({}); }

  // Declared first, so it is built before the recorder and the temporary folder and destroyed
  // after them.
  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
};

// Counts lines, not hits: filter keeps a line when the pattern occurs anywhere in it, so two hits
// on one line count once.
int Zeilen_mit(const QString& seite, const QRegularExpression& muster) {
  return int(seite.split(u'\n').filter(muster).size());
}

} // namespace

TEST_F(Drucken, DruckbereichWieBeimBueroDrucker) {
  // A4 less the printer's margins leaves 287 x 198 mm in landscape.
  Drucker_einrichten(Querformat);
  // The area used for layout is smaller again than the sheet less its margins: 9 mm in width and
  // 10 mm in height.
  EXPECT_EQ(G.Drucker_Breite, 278);
  EXPECT_EQ(G.Drucker_Hoehe, 188);
  Drucker_einrichten(7); // unknown orientation: keeps landscape, computes again
  EXPECT_EQ(G.Drucker_Breite, 278);
  Drucker_einrichten(Hochformat);
  EXPECT_LT(G.Drucker_Breite, G.Drucker_Hoehe);
}

TEST_F(Drucken, ListeMitSeitenkopfUndSeitenumbruch) {
  Musterliste liste;
  const int zeilen = 70;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, zeilen));
  EXPECT_TRUE(meldungen.meldungen().empty());
  // Page head leaves y at top + 16, the list title adds 10, one caption line 7.
  EXPECT_EQ(liste.erste_Zeile_y, 2 + 16 + 10 + 7);

  // Rows per page from the page-break rule y + 12 > bottom - 4.
  int pro_Seite = 0;
  // Repeats the page break's own condition, so the expected row count follows the height of the
  // paper instead of being a fixed number. A row is counted only if its required space still ends
  // at or above the bottom limit.
  for (int y = liste.erste_Zeile_y; !(y + Musterliste::Platzbedarf > G.Drucker_Hoehe - 4); y += Musterliste::Zeilenhoehe)
    ++pro_Seite;
  // Division rounded up: if 30 rows fitted on a page, 70 rows would give (70 + 29) / 30 = 3 pages.
  const int seitenzahl = (zeilen + pro_Seite - 1) / pro_Seite;
  EXPECT_EQ(G.Seitenzaehler, seitenzahl);

  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), seitenzahl);
  // Runs on across the pages, so a row lost or printed twice at a page break shifts the numbers
  // and is noticed.
  int naechste = 1;
  for (int s = 0; s < seitenzahl; ++s) {
    const QString& text = seiten[s];
    EXPECT_TRUE(text.contains(QStringLiteral("Velkaro"))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("Testschule"))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("Zweite Zeile"))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("Liste aller Dozenten"))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("TESTER an PLATZ1"))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1").arg(s + 1))) << s;
    // The date is matched literally but the time only by its shape, so the program's date must be
    // a fixed one while its clock may run.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("26\\.12\\.2026 / \\d\\d:\\d\\d:\\d\\d"))));
    EXPECT_EQ(Zeilen_mit(text, QRegularExpression(QStringLiteral("Nr\\s+Name\\s+Ort\\s+Honorar"))), 1);
    // The rows of this page, in order, umlauts intact, amounts with a decimal comma.
    const int erwartet = std::min(pro_Seite, zeilen - s * pro_Seite);
    EXPECT_EQ(Zeilen_mit(text, QRegularExpression(QStringLiteral("Dozent \\d{4} Größe Ä"))), erwartet) << s;
    qsizetype pos = 0;
    for (int i = 0; i < erwartet; ++i, ++naechste) {
      // The search starts at the previous row's position, so a row printed above its predecessor
      // is not found. Starting on the hit itself does no harm, because the names carry different
      // numbers.
      const qsizetype p = text.indexOf(Musterliste::Name(naechste), pos);
      ASSERT_GE(p, 0) << naechste;
      const QString zeile = text.mid(p, text.indexOf(u'\n', p) - p);
      // Only the text from the name to the end of its line is searched, which ties the amount to
      // its own row: row 7 must show 70,50.
      EXPECT_TRUE(zeile.contains(QStringLiteral("%1,50").arg(naechste * 10))) << zeile.toStdString();
      pos = p;
    }
  }
  // The counter stands one past the last row, at 71, only if the pages together held all 70.
  EXPECT_EQ(naechste, zeilen + 1);
}

TEST_F(Drucken, SpaltenkoepfeMitMehrerenZeilen) {
  struct Fall {
    int beschriftungszeilen, druckzeilen, erwartete_zeilen;
  };
  // A title line count of 0 falls back to the number of print lines, as in the first and third
  // case. Otherwise the title count wins: 2 title lines with 1 print line give a band of 2.
  for (const Fall f : {Fall{0, 3, 3}, Fall{2, 1, 2}, Fall{0, 1, 1}}) {
    G.Seitenzaehler = 0;
    Drucker_einrichten(Hochformat);
    Spaltendefinition sd;
    sd(0, Tabellenslot::Spaltenzahl) = 3;
    sd(0, Tabellenslot::Druckzeilen) = f.druckzeilen;
    sd(0, Tabellenslot::Titelzeilen) = f.beschriftungszeilen;
    sd(0, Tabellenslot::Links) = 10;
    sd(0, Tabellenslot::Breite) = 150;
    sd(0, Tabellenslot::Groesse_Drucker) = 10;
    Spaltentitel t;
    for (int c = 1; c <= 3; ++c) {
      sd(c, Spaltenslot::X_Drucker) = 10 + 50 * (c - 1);
      // Three caption lines are supplied in each case, even where fewer are expected, so that a
      // surplus line would show up in the PDF.
      for (int l = 1; l <= 3; ++l) t(c, l) = QStringLiteral("K%1Z%2").arg(c).arg(l);
    }
    int y = 40, band = 0;
    Spaltenkoepfe(Ziel_Drucker, sd, t, y, band, nullptr, 0);
    const int n = f.erwartete_zeilen;
    // Each caption line takes 4 mm. With three lines the band is 13 high and y goes from 40 to 55;
    // with one line they are 5 and 47.
    EXPECT_EQ(band, 4 * n + 1);
    EXPECT_EQ(y, 40 + 4 * n + 3);
    // The job has to be ended before its file can be read. The next case writes to the same path,
    // and the single page found below shows that nothing of the earlier case remains.
    ASSERT_TRUE(Druck_beenden());
    const QStringList seiten = PDF_Seiten(pdf);
    ASSERT_EQ(seiten.size(), 1);
    // Caption line l of all columns stands on one text line, the lines in order.
    const QStringList zeilen = seiten[0].split(u'\n');
    int vorher = -1;
    for (int l = 1; l <= 3; ++l) {
      // One arg call fills all three places, since Qt replaces each occurrence of the same marker.
      const QRegularExpression muster(QStringLiteral("K1Z%1\\s+K2Z%1\\s+K3Z%1").arg(l));
      // Unlike filter, indexOf with a regular expression wants the whole line to match, so the
      // three captions must stand alone on their line.
      const auto treffer = zeilen.indexOf(muster);
      if (l <= n) {
        ASSERT_GE(treffer, 0) << l;
        EXPECT_GT(treffer, vorher);
        vorher = int(treffer);
      } else {
        EXPECT_FALSE(seiten[0].contains(QStringLiteral("Z%1").arg(l)));
      }
    }
  }
  // Another target, the preview's 2 among them (it records the printer's), draws nothing.
  Spaltendefinition sd;
  // With three lines set, a target wrongly handled like the printer would give a band of 13 and
  // move y to 35.
  sd(0, Tabellenslot::Druckzeilen) = 3;
  for (int ziel : {int(Ziel_Anzeige), 9}) {
    int y = 20, band = 0;
    Spaltenkoepfe(ziel, sd, Spaltentitel{}, y, band, nullptr, 0);
    EXPECT_EQ(band, 0) << ziel;
    EXPECT_EQ(y, 20) << ziel;
  }
}

TEST_F(Drucken, TextWirdAufHoechstbreiteGekuerzt) {
  Drucker_einrichten(Hochformat);
  const QString lang = QStringLiteral("Beschreibung eines überlangen Kurses");
  float ende = -1;
  Text_drucken(lang, 20, 40, 10, Textstil::Normal, 0, Textausrichtung::Links, 30, ende);
  Text_drucken(lang, 20, 60, 10, Textstil::Normal, 0, Textausrichtung::Links, 0, ende);
  // The 1 after the style suppresses the text. That it leaves no trace is shown by the count of
  // two lines below.
  Text_drucken(QStringLiteral("unterdrückt"), 20, 80, 10, Textstil::Normal, 1, Textausrichtung::Links, 0, ende);
  ASSERT_TRUE(Druck_beenden());
  const QStringList zeilen = PDF_Seiten(pdf).value(0).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(zeilen.size(), 2);
  const QString gekuerzt = zeilen[0].trimmed();
  // The shortened text is a plain beginning of the original, with no dots or other mark of the cut
  // added.
  EXPECT_TRUE(lang.startsWith(gekuerzt));
  EXPECT_LT(gekuerzt.size(), lang.size());
  // The longest prefix that is at most 30 mm wide.
  EXPECT_LE(Textbreite(Ziel_Drucker, gekuerzt, 10, Textstil::Normal), 30.0);
  // One character more would pass the limit, so the cut is not merely short enough but as late as
  // possible.
  EXPECT_GT(Textbreite(Ziel_Drucker, lang.left(gekuerzt.size() + 1), 10, Textstil::Normal), 30.0);
  EXPECT_EQ(zeilen[1].trimmed(), lang);
  Druck_beenden();
}

TEST_F(Drucken, AusrichtungUndEndeX) {
  Drucker_einrichten(Hochformat);
  const QString t = QStringLiteral("Mitte");
  const double w = Textbreite(Ziel_Drucker, t, 10, Textstil::Fett);
  float ende = -1;
  Text_drucken(t, 100, 40, 10, Textstil::Fett, 0, Textausrichtung::Links, 0, ende);
  // The position handed back is the end away from the anchor. For a text 12 mm wide at x = 100,
  // left alignment gives 112, right alignment gives 88 because the text runs leftwards, and
  // centring gives 106.
  EXPECT_NEAR(ende, 100 + w, 1e-3);
  Text_drucken(t, 100, 40, 10, Textstil::Fett, 0, Textausrichtung::Rechts, 0, ende);
  EXPECT_NEAR(ende, 100 - w, 1e-3);
  Text_drucken(t, 100, 40, 10, Textstil::Fett, 0, Textausrichtung::Zentriert, 0, ende);
  EXPECT_NEAR(ende, 100 + w / 2, 1e-3);
  // Set back to a value no placed text would give here, so that an untouched result can be told
  // from a written one.
  ende = -1;
  Text_drucken(t, 100, 40, 10, Textstil::Fett, 0, 3, 0, ende); // unknown alignment places nothing
  EXPECT_EQ(ende, -1);
  Druck_beenden();
}

TEST_F(Drucken, DruckfehlerWirdGemeldetUndNichtAlsErfolgGemeldet) {
  // The parent folders do not exist, so the file cannot be created.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/gibt/es/nicht.pdf")));
  Musterliste liste;
  EXPECT_FALSE(liste.ausgeben(Ziel_Drucker, 80));
  // One message for the whole run, however many rows were still to be drawn after the failure.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(meldungen.meldungen()[0].text.endsWith(QStringLiteral("Aktion abgebrochen.")));
  // The error state outlasts the failed run, so a caller can still ask for it afterwards. The
  // successful run below shows that a new job clears it.
  EXPECT_FALSE(Ausgabe_in_Ordnung(Ziel_Drucker));
  // The next run starts clean.
  Druck_in_PDF_umleiten(pdf);
  G.Seitenzaehler = 0;
  EXPECT_TRUE(liste.ausgeben(Ziel_Drucker, 3));
  EXPECT_EQ(PDF_Seiten(pdf).size(), 1);
}

TEST_F(Drucken, ZeilenMitBetraegenUndVorschub) {
  Drucker_einrichten(Hochformat);
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 2;
  sd(0, Tabellenslot::Druckzeilen) = 4;
  sd(0, Tabellenslot::Links) = 10;
  sd(0, Tabellenslot::Breite) = 150;
  sd(0, Tabellenslot::Groesse_Drucker) = 10;
  sd(1, Spaltenslot::X_Drucker) = 10;
  sd(2, Spaltenslot::X_Drucker) = 100;
  sd(2, Spaltenslot::Ausrichtung) = Textausrichtung::Rechts;
  sd(2, Spaltenslot::Stellen_Zeile1) = 2;
  sd(2, Spaltenslot::Stellen_Zeile3) = 1;
  sd(2, Spaltenslot::Fettzeile) = 2; // line 2 bold, and the decimals of the fourth line
  Zeilenwerte w;
  for (int l = 1; l <= 4; ++l) w(1, l) = QStringLiteral("Zeile%1").arg(l);
  w(2, 1) = QStringLiteral("12.5");
  w(2, 2) = QStringLiteral("zwei");
  w(2, 3) = QString();
  w(2, 4) = QStringLiteral("3");
  int y = 30;
  Zeile_ausgeben(Ziel_Drucker, sd, w, y, 1, 0, 0);
  sd.leerer_Betrag_als_Null_drucken = true;
  // Uses the y that the first call moved on. If it had stayed at 30, the two rows would lie on top
  // of each other and not read back as eight lines.
  Zeile_ausgeben(Ziel_Drucker, sd, w, y, 1, 2, 0);
  ASSERT_TRUE(Druck_beenden());
  const QStringList zeilen = PDF_Seiten(pdf).value(0).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(zeilen.size(), 8);
  const QStringList erwartet = {"Zeile1 12,50", "Zeile2 zwei", "Zeile3",     "Zeile4 3,00",
                                "Zeile1 12,50", "Zeile2 zwei", "Zeile3 0,0", "Zeile4 3,00"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(zeilen[i].simplified(), erwartet[i]) << i;

  // Another target, the preview's 2 among them, neither draws nor advances.
  Spaltendefinition v;
  v(0, Tabellenslot::Druckzeilen) = 3;
  for (int ziel : {0, int(Ziel_Anzeige)}) {
    y = 40;
    Zeile_ausgeben(ziel, v, Zeilenwerte{}, y, 0, 1, 5);
    EXPECT_EQ(y, 40) << ziel;
  }
}

TEST_F(Drucken, Abschnittsueberschrift) {
  Drucker_einrichten(Hochformat);
  Seitenlayout l{195, 270, 20, 5};
  int y = 40;
  Abschnittsueberschrift(Ziel_Drucker, QStringLiteral("Bankverbindung"), l, y);
  EXPECT_EQ(y, 42);
  Abschnittsueberschrift(Ziel_Export, QStringLiteral("nie"), l, y);
  // The export target neither moves y nor draws. The comparison of the whole page text below would
  // also catch its caption.
  EXPECT_EQ(y, 42);
  ASSERT_TRUE(Druck_beenden());
  EXPECT_EQ(PDF_Seiten(pdf).value(0).simplified(), QStringLiteral("Bankverbindung"));
}

TEST_F(Drucken, SpaltengruppenUeberDemBeschriftungsband) {
  Drucker_einrichten(Querformat);
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 4;
  sd(0, Tabellenslot::Druckzeilen) = 1;
  sd(0, Tabellenslot::Titelzeilen) = 2;
  sd(0, Tabellenslot::Links) = 16;
  sd(0, Tabellenslot::Breite) = 250;
  sd(0, Tabellenslot::Groesse_Drucker) = 8;
  Spaltentitel t;
  const int x[] = {0, 20, 60, 130, 170};
  for (int c = 1; c <= 4; ++c) sd(c, Spaltenslot::X_Drucker) = x[c];
  // The grouped columns leave their first caption line to the group captions.
  t(1, 2) = QStringLiteral("Name");
  t(2, 2) = QStringLiteral("Vorname");
  t(3, 2) = QStringLiteral("KursNr");
  t(4, 2) = QStringLiteral("Betrag");
  Gruppendefinition gd;
  gd(0, Gruppenkopfslot::Anzahl) = 2;
  gd(0, Gruppenkopfslot::Titelzeile) = 1;
  gd(0, Gruppenkopfslot::Groesse_Drucker) = 8;
  gd(0, Gruppenkopfslot::Trennstriche) = -1;
  gd(1, Gruppenslot::X_Drucker) = 20;
  gd(1, Gruppenslot::Strich_Drucker) = 18;
  gd(2, Gruppenslot::X_Drucker) = 130;
  gd(2, Gruppenslot::Strich_Drucker) = 128;
  Gruppentexte gt;
  gt[1] = QStringLiteral("-- Teilnehmer --");
  gt[2] = QStringLiteral("-- Kurs --");
  int y = 40;
  Spaltengruppenkopf(Ziel_Drucker, sd, t, gd, gt, y);
  EXPECT_EQ(y, 40 + 4 * 2 + 3); // as the caption band alone
  ASSERT_TRUE(Druck_beenden());
  const QStringList zeilen = PDF_Seiten(pdf).value(0).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(zeilen.size(), 2);
  EXPECT_EQ(zeilen[0].simplified(), QStringLiteral("-- Teilnehmer -- -- Kurs --"));
  EXPECT_EQ(zeilen[1].simplified(), QStringLiteral("Name Vorname KursNr Betrag"));
}

// The PDF files of the workstation's temp folder.
QStringList Ersatzdateien() { return QDir(G.Tempordner).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }

// Without a printer every job writes its own file, named after the report and the time,
// and never replaces another's; the message after the job names the file.
TEST_F(Drucken, OhneDruckerJederAuftragInSeineEigenePDFDatei) {
  Druck_in_PDF_umleiten({});
  if (!Druckerliste().isEmpty()) GTEST_SKIP() << "this system has a printer";
  // Leftovers would spoil the file counts below. The name is appended directly, so G.Tempordner
  // must end with a separator.
  for (const QString& f : Ersatzdateien()) QFile::remove(G.Tempordner + f);
  EXPECT_EQ(Druckername(), QStringLiteral("PDF-Datei im Ordner ") + QDir::toNativeSeparators(G.Tempordner));
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 2));
  G.Seitenzaehler = 0;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 3)); // within the same second as a rule
  // The transmittal-note kind of job: named by the report itself.
  G.Seitenzaehler = 0;
  Drucker_einrichten(Hochformat);
  Druckauftrag_benennen(QStringLiteral("Diskettenbegleitzettel"));
  int y = 0;
  Seitenkopf_Drucker(Hochformat, {G.Drucker_Breite, G.Drucker_Hoehe, 12, 2}, y);
  Text_drucken(QStringLiteral("DISKETTEN - BEGLEITZETTEL"), 22, 65, 18, Textstil::Fett);
  ASSERT_TRUE(Druck_beenden());

  // Sorted by name, which puts the note before the two lists although it was printed last; hence
  // index 0 for it below.
  const QStringList dateien = Ersatzdateien();
  ASSERT_EQ(dateien.size(), 3) << dateien.join(u' ').toStdString();
  // The suffix is optional because the two lists may fall into different seconds, and then their
  // times alone keep the names apart.
  const QRegularExpression liste_name(QStringLiteral("^Liste_aller_Dozenten_20261226_\\d{6}(_2)?\\.pdf$"));
  const QRegularExpression zettel_name(QStringLiteral("^Diskettenbegleitzettel_20261226_\\d{6}\\.pdf$"));
  EXPECT_TRUE(liste_name.match(dateien[1]).hasMatch()) << dateien[1].toStdString();
  EXPECT_TRUE(liste_name.match(dateien[2]).hasMatch()) << dateien[2].toStdString();
  EXPECT_TRUE(zettel_name.match(dateien[0]).hasMatch()) << dateien[0].toStdString();
  ASSERT_EQ(meldungen.meldungen().size(), 3u);
  QStringList genannt;
  for (const auto& m : meldungen.meldungen()) {
    EXPECT_EQ(m.stil, Information);
    const auto treffer = QRegularExpression(QStringLiteral("\n\n(.*)\n\ngespeichert\\.$")).match(m.text);
    ASSERT_TRUE(treffer.hasMatch()) << m.text.toStdString();
    genannt << QFileInfo(treffer.captured(1)).fileName();
  }
  // Each message names its own file: the two lists, then the note.
  EXPECT_EQ(genannt, (QStringList{genannt[0], genannt[1], dateien[0]}));
  EXPECT_NE(genannt[0], genannt[1]);
  EXPECT_TRUE(meldungen.meldungen()[0].text.contains(QStringLiteral("\"Liste aller Dozenten\"")));
  // Nothing was replaced: each file holds its own job.
  EXPECT_TRUE(PDF_Seiten(G.Tempordner + genannt[0]).value(0).contains(Musterliste::Name(2)));
  // The row counts tell the jobs apart: the first list ends at row 2, so row 3 in its file would
  // mean that the second job had overwritten it.
  EXPECT_FALSE(PDF_Seiten(G.Tempordner + genannt[0]).value(0).contains(Musterliste::Name(3)));
  EXPECT_TRUE(PDF_Seiten(G.Tempordner + genannt[1]).value(0).contains(Musterliste::Name(3)));
  EXPECT_TRUE(PDF_Seiten(G.Tempordner + dateien[0]).value(0).contains(QStringLiteral("DISKETTEN - BEGLEITZETTEL")));
}

// A job's file is its printer's alone, a protocol the office keeps the group's; a
// colleague who replaces the file by a link while the job prints has nothing of the
// link's target changed, and the job's file takes its name all the same.
TEST_F(Drucken, OhneDruckerGehoertDieDateiIhremBesitzerUndFolgtKeinemLink) {
  Druck_in_PDF_umleiten({});
  if (!Druckerliste().isEmpty()) GTEST_SKIP() << "this system has a printer";
  for (const QString& f : Ersatzdateien()) QFile::remove(G.Tempordner + f);
  Geteilter_Ordner(G.Tempordner);
  QTemporaryDir fremd;
  const QString opfer = fremd.filePath(QStringLiteral("eigenes.txt"));
  {
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("meins");
  }
  bool verlinkt = false;
  // Called at the end of a page, while the job is still open. The lambda holds references to local
  // variables and must be taken out again before they go.
  Seitenende_beobachten([&](int) {
    const QStringList da = Ersatzdateien();
    // Swaps the file only once, and only when exactly one PDF is there, so that it is surely this
    // job's.
    if (verlinkt || da.size() != 1) return;
    const QByteArray name = QFile::encodeName(G.Tempordner + da[0]);
    // The name must be freed first, as symlink fails on one that exists. The flag becomes true
    // only when both calls succeed.
    verlinkt = ::unlink(name.constData()) == 0 && ::symlink(QFile::encodeName(opfer).constData(), name.constData()) == 0;
  });
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 2));
  Seitenende_beobachten({});
  // Without this, the checks below would also pass if the swap had never taken place.
  EXPECT_TRUE(verlinkt);
  QStringList dateien = Ersatzdateien();
  ASSERT_EQ(dateien.size(), 1);
  // Hides the fixture's member of the same name; from here on it means the job's file in the temp
  // folder.
  const QString pdf = G.Tempordner + dateien[0];
  EXPECT_FALSE(QFileInfo(pdf).isSymLink());
  EXPECT_TRUE(PDF_Seiten(pdf).value(0).contains(Musterliste::Name(2)));
  EXPECT_EQ(Rechte(pdf), 0600);
  QFile f(opfer);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("meins"));

  G.Seitenzaehler = 0;
  Drucker_einrichten(Hochformat);
  Druckauftrag_benennen(QStringLiteral("Diskettenbegleitzettel"), Dateirechte::Gruppe);
  Text_drucken(QStringLiteral("DISKETTEN - BEGLEITZETTEL"), 22, 65, 18, Textstil::Fett);
  ASSERT_TRUE(Druck_beenden());
  dateien = Ersatzdateien();
  ASSERT_EQ(dateien.size(), 2);
  EXPECT_EQ(Rechte(G.Tempordner + dateien[0]), 0660) << dateien[0].toStdString();
  // No scratch file of either job stays.
  EXPECT_EQ(QDir(G.Tempordner).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::System), QStringList());
}

TEST_F(Drucken, VerschwundenerDruckerWirdVorDemErstenBlattGemeldet) {
  Druck_in_PDF_umleiten({});
  if (!Druckerliste().isEmpty()) GTEST_SKIP() << "this system has a printer";
  for (const QString& f : Ersatzdateien()) QFile::remove(G.Tempordner + f);
  G.Druckername = QStringLiteral("Laser Buero");
  // The question before a job names the file's folder and the missing printer.
  EXPECT_EQ(Druckername(), QStringLiteral("PDF-Datei im Ordner ") + QDir::toNativeSeparators(G.Tempordner) +
                               QStringLiteral(" (statt des nicht mehr vorhandenen Druckers Laser Buero)"));
  struct Gesehen {
    QString text;
    int stil;
    qint64 schon_geschrieben; // bytes in the folder's PDF files
  };
  std::vector<Gesehen> gesehen;
  // Runs at the moment a message appears and measures the PDF files then, which shows whether the
  // message came before or after the output.
  Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
    qint64 bytes = 0;
    for (const QString& f : Ersatzdateien()) bytes += QFileInfo(G.Tempordner + f).size();
    gesehen.push_back({text, stil, bytes});
    return int(AntwortOK);
  });
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 2));
  ASSERT_EQ(Ersatzdateien().size(), 1);
  const QString datei = QDir::toNativeSeparators(G.Tempordner + Ersatzdateien()[0]);
  const QString text = QStringLiteral("Der gewählte Drucker\n\nLaser Buero\n\nexistiert nicht mehr. Der "
                                      "Ausdruck geht daher an PDF-Datei ") +
                       datei + u'.';
  ASSERT_EQ(gesehen.size(), 2u); // before the first page, and the file after the job
  EXPECT_EQ(gesehen[0].text, text);
  EXPECT_EQ(gesehen[0].stil, Ausrufezeichen);
  // Nothing had been written when the missing printer was reported, so the message precedes the
  // first page.
  EXPECT_EQ(gesehen[0].schon_geschrieben, 0);
  EXPECT_TRUE(gesehen[1].text.contains(datei));
  EXPECT_TRUE(PDF_Seiten(datei).value(0).contains(Musterliste::Name(2)));

  // Every job that goes elsewhere is told; with the choice back to the default, none.
  G.Seitenzaehler = 0;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 1));
  EXPECT_EQ(gesehen.size(), 4u);
  G.Druckername.clear();
  G.Seitenzaehler = 0;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 1));
  // Only one more than before: with no printer chosen, the warning falls away and just the message
  // naming the file remains.
  EXPECT_EQ(gesehen.size(), 5u);
  EXPECT_FALSE(gesehen[4].text.contains(QStringLiteral("existiert nicht mehr")));
}

// The cut found by halving is the one found by taking off one character at a time: the
// longest beginning that is at most the maximum wide.
TEST_F(Drucken, KuerzenWieZeichenweise) {
  Drucker_einrichten(Hochformat);
  QString bemerkung;
  while (bemerkung.size() < 255) bemerkung += QStringLiteral("Nur mit Vorkenntnissen, Lehrbuch mitbringen! ");
  bemerkung.truncate(255);
  const QStringList texte{QString(),
                          QStringLiteral("a"),
                          QStringLiteral("Beschreibung eines überlangen Kurses"),
                          QStringLiteral("WWWWWWWWWWWWWWWWWWWW"),
                          QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
                          QStringLiteral("Ölmühle Jäger & Söhne, Straße 7"),
                          bemerkung};
  const int breiten[] = {1, 3, 10, 17, 30, 40, 120, 2000};
  for (int ziel : {int(Ziel_Drucker)})
    for (int stil : {0, 1})
      for (const QString& t : texte)
        for (int max : breiten) {
          // The slow but obvious method serves as the reference: take off one character until the
          // text fits or nothing is left.
          QString erwartet = t;
          while (!erwartet.isEmpty() && Textbreite(ziel, erwartet, 9, stil) > max) erwartet.chop(1);
          EXPECT_EQ(Text_gekuerzt(ziel, t, 9, stil, max), erwartet)
              << "Ziel " << ziel << " Stil " << stil << " Breite " << max << " Text " << t.toStdString();
        }
  EXPECT_EQ(Text_gekuerzt(Ziel_Drucker, bemerkung, 9, Textstil::Normal, 0), bemerkung); // 0: no limit
  // A character outside the basic plane is kept whole or dropped whole.
  const QString zeichen = QStringLiteral("Kurs \U0001F600\U0001F600\U0001F600");
  // Such a character takes two places in a QString, so a cut by plain count could leave half of
  // it. The rising widths move the cut through the text, and a result ending in a first half would
  // fail.
  for (int max = 1; max <= 15; ++max) {
    const QString g = Text_gekuerzt(Ziel_Drucker, zeichen, 9, Textstil::Normal, max);
    EXPECT_TRUE(g.isEmpty() || !g.back().isHighSurrogate()) << max;
    EXPECT_LE(Textbreite(Ziel_Drucker, g, 9, Textstil::Normal), max);
  }
  Druck_beenden();
}
