// Printing to real printer queues: a CUPS scheduler of the test's own with cups-pdf
// queues, read back from what the queues wrote.
#include "Berichtshilfe.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Druckserver.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Drucksystem : public ::testing::Test {
protected:
  void SetUp() override {
    Anwendung();
    if (!server.laeuft()) GTEST_SKIP() << "kein CUPS-Scheduler: " << server.grund().toStdString();
    ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Buero_A4"))) << server.grund().toStdString();
    Druck_in_PDF_umleiten({});
    G.Druckername = QStringLiteral("Buero_A4");
    G.Seitenzaehler = 0;
  }
  void TearDown() override {
    G.Druckername.clear();
    Logo_setzen(QImage());
    Druck_in_PDF_umleiten({});
  }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  Druckserver server;
};

// A logo with a soft edge, as the program's logo has.
QImage Halbtransparentes_Logo() {
  QImage logo(200, 140, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x) logo.setPixelColor(x, y, QColor(0, 80, 160, (x * 255) / logo.width()));
  return logo;
}

// The transmittal-note kind of report: no named head, it names its job itself.
bool Hochformatseite(const QString& name, const QString& text) {
  Drucker_einrichten(Hochformat);
  Druckauftrag_benennen(name);
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 2};
  int y = 0;
  Seitenkopf_Drucker(Hochformat, l, y);
  Text_drucken(text, l.links + 10, 65, 18, Textstil::Fett);
  return Druck_beenden();
}

} // namespace

// Two jobs arrive separately and in order, each titled with its report's name, on A4,
// with the page's words as text: the logo is drawn without alpha, so the PostScript
// driver does not turn the page into one picture.
// A job "Kontoauszug" begun on the chosen printer: its first page head is drawn.
static void Kontoauszug_beginnen() {
  G.Seitenzaehler = 0;
  Drucker_einrichten(Hochformat);
  Druckauftrag_benennen(QStringLiteral("Kontoauszug"));
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 2};
  int y = 0;
  Seitenkopf_Drucker(Hochformat, l, y);
}

TEST_F(Drucksystem, JederAuftragMitSeinemNamenInDerReihenfolge) {
  Logo_setzen(Halbtransparentes_Logo());
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 3));
  ASSERT_TRUE(Hochformatseite(QStringLiteral("Diskettenbegleitzettel"), QStringLiteral("DISKETTEN - BEGLEITZETTEL")));
  EXPECT_TRUE(meldungen.meldungen().empty()) << meldungen.texte().join(u'\n').toStdString();

  const auto auftraege = server.Auftraege(QStringLiteral("Buero_A4"), 2);
  ASSERT_EQ(auftraege.size(), 2u);
  EXPECT_EQ(auftraege[0].titel, QStringLiteral("Liste aller Dozenten"));
  EXPECT_EQ(auftraege[1].titel, QStringLiteral("Diskettenbegleitzettel"));
  for (const auto& a : auftraege) {
    EXPECT_EQ(a.seiten, 1) << a.titel.toStdString();
    EXPECT_EQ(a.papier, QStringLiteral("595 x 842 pts (A4)")) << a.titel.toStdString();
  }
  // Head, foot, caption band and three rows of four cells: well over 20 words.
  const int woerter_liste = int(auftraege[0].woerter.size());
  EXPECT_GT(woerter_liste, 20);
  // Head, foot and the note's title.
  const int woerter_zettel = int(auftraege[1].woerter.size());
  EXPECT_GT(woerter_zettel, 8);
}

// A queue taken out of service loses nothing silently: the job is refused before it
// starts, and one refused by the scheduler while it was drawn is reported as well.
TEST_F(Drucksystem, AbweisendeWarteschlangeMeldetDenFehler) {
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsreject"), {QStringLiteral("Buero_A4")}));
  Musterliste liste;
  EXPECT_FALSE(liste.ausgeben(Ziel_Drucker, 3));
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(
      meldungen.meldungen()[0].text,
      QStringLiteral("Der Drucker\n\nBuero_A4\n\nnimmt zur Zeit keine Druckaufträge an. Es wurde nichts gedruckt."));
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);

  // Taken out of service while the job is being drawn: the scheduler's answer counts.
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsaccept"), {QStringLiteral("Buero_A4")}));
  Kontoauszug_beginnen();
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsreject"), {QStringLiteral("Buero_A4")}));
  EXPECT_FALSE(Druck_beenden());
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_TRUE(meldungen.meldungen()[1].text.startsWith(
      QStringLiteral("Der Drucker\n\nBuero_A4\n\nhat den Druckauftrag \"Kontoauszug\" nicht angenommen")))
      << meldungen.meldungen()[1].text.toStdString();
  EXPECT_EQ(meldungen.meldungen()[1].stil, Kritisch);
  EXPECT_TRUE(server.Auftraege(QStringLiteral("Buero_A4"), 0).empty());

  // Back in service, the next job goes through again.
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsaccept"), {QStringLiteral("Buero_A4")}));
  G.Seitenzaehler = 0;
  EXPECT_TRUE(liste.ausgeben(Ziel_Drucker, 1));
  EXPECT_EQ(server.Auftraege(QStringLiteral("Buero_A4"), 1).size(), 1u);
}

// A queue removed between the choice and the end of the job: the user reads in German
// that the printer is no longer there, not the scheduler's "No such file or directory".
TEST_F(Drucksystem, EntfernteWarteschlangeWirdAufDeutschGemeldet) {
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Laser_Keller")));
  G.Druckername = QStringLiteral("Laser_Keller");
  Kontoauszug_beginnen();
  ASSERT_TRUE(server.Befehl(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Laser_Keller")}));
  EXPECT_FALSE(Druck_beenden());
  ASSERT_FALSE(meldungen.meldungen().empty());
  EXPECT_EQ(meldungen.meldungen().back().text,
            QStringLiteral("Der Drucker\n\nLaser_Keller\n\nist nicht mehr eingerichtet. Es wurde nichts gedruckt."));
  EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
}

// A printer with only Letter paper gets its pages laid out on Letter: a landscape list
// loses nothing at its right end (amounts, page head), so the sheet holds as many words
// as the same list on an A4 printer.
TEST_F(Drucksystem, NurLetterPapierWirdAufLetterGesetzt) {
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Amerika"), Druckserver::Papier::Nur_Letter))
      << server.grund().toStdString();
  Musterliste liste;
  for (const QString& drucker : {QStringLiteral("Buero_A4"), QStringLiteral("Amerika")}) {
    G.Druckername = drucker;
    G.Seitenzaehler = 0;
    ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 3));
  }
  EXPECT_LE(G.Drucker_Breite, 0.97 * 279.4);
  const auto a4 = server.Auftraege(QStringLiteral("Buero_A4"), 1);
  const auto letter = server.Auftraege(QStringLiteral("Amerika"), 1);
  ASSERT_EQ(a4.size(), 1u);
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_EQ(letter[0].papier, QStringLiteral("612 x 792 pts (letter)"));
  EXPECT_GT(a4[0].woerter.size(), 20u);
  EXPECT_EQ(letter[0].woerter.size(), a4[0].woerter.size());
  for (const auto& w : letter[0].woerter) {
    EXPECT_LE(w.x1, 612);
    EXPECT_LE(w.y1, 792);
  }
}

// A chosen queue that has gone is named in the print question, with the printer the job
// would go to instead, so the user can still say no.
TEST_F(Drucksystem, VerschwundeneWarteschlangeStehtInDerFrage) {
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Laser_Flur")));
  G.Druckername = QStringLiteral("Laser_Flur");
  EXPECT_EQ(Druckername(), QStringLiteral("Laser_Flur"));
  ASSERT_TRUE(server.Befehl(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Laser_Flur")}));

  Nachdruck_anmelden(10, [] { ADD_FAILURE() << "printed although the user said no"; });
  Musterliste vorschau;
  {
    Vorschauaufnahme aufnahme;
    ASSERT_TRUE(vorschau.ausgeben(Ziel_Drucker, 1));
  }
  G.Anzeige_Auswertung = 10;
  Anzeige fenster;
  fenster.show();
  meldungen.antworten({AntwortNein});
  fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->click();
  Nachdruck_anmelden(10, {});
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].text,
            QStringLiteral("Möchten Sie die angezeigte Auswertung auf Buero_A4 (statt des nicht mehr vorhandenen "
                           "Druckers Laser_Flur) ausdrucken?"));
  EXPECT_TRUE(server.Auftraege(QStringLiteral("Buero_A4"), 0).empty());
}

// The printer choice shows where a queue sends its jobs.
TEST_F(Drucksystem, AnschlussIstDasGeraetDerWarteschlange) {
  EXPECT_EQ(Druckeranschluss(QStringLiteral("Buero_A4")), server.geraet(QStringLiteral("Buero_A4")));
  EXPECT_TRUE(Druckeranschluss(QStringLiteral("Gibt_es_nicht")).isEmpty());
}
