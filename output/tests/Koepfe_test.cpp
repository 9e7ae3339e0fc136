// Report heads: where each head leaves y, whether it counts a page, and what it prints.
#include "Berichtshilfe.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Chooses which of the four head functions a table row calls.
enum Kopf { Stamm, Liste, Uebersicht, Nachweis };

// One row of the table: which head is drawn with which code, target and texts, and what must come
// of it.
struct Fall {
  Kopf kopf;
  int code;
  int ziel;
  // Filled slots change the height of the field block. Master data head 41 advances 30 with none
  // filled, 40 with slots 3 and 4, and 35 when slot 8 is added.
  std::vector<int> gefuellt; // head slots holding a value
  int vorschub;              // y below the page head's y; unused when no page is counted
  // The default suits printed heads; rows that must not count a page pass false as the last value.
  bool zaehlt = true;
};

// Different top margins for printer and display keep the two start positions apart: 2 + 16 = 18
// and 12 + 20 = 32.
const int ObenDruck = 2, ObenAnzeige = 12;

// Builds the layout for the target, fills the requested slots and passes both to the chosen head.
// y is changed by the head alone.
void Kopf_zeichnen(const Fall& f, int& y) {
  Seitenlayout l = f.ziel == Ziel_Drucker ? Seitenlayout{278, 188, 16, ObenDruck}
                                          : Seitenlayout{217, 149, 20, ObenAnzeige};
  Kopflayout kl;
  for (int feld = 1; feld <= 4; ++feld) {
    // The fields stand at 60, 100, 140 and 180 on the printer and at 55, 90, 125 and 160 on the
    // display. The table checks only y, so these values do not affect its results.
    kl(feld, Kopfslot::X_Drucker) = 20 + 40 * feld;
    kl(feld, Kopfslot::X_Anzeige) = 20 + 35 * feld;
  }
  Kopftexte kt;
  // The text itself does not matter, only that the slot is not empty.
  for (int s : f.gefuellt) kt[s] = QStringLiteral("Wert%1").arg(s);
  switch (f.kopf) {
  case Stamm: Kopf_Stammdaten(f.ziel, f.code, Querformat, l, y, kl, kt); break;
  case Liste: Listenkopf(f.ziel, f.code, Querformat, l, y, kl, kt); break;
  case Uebersicht: Kopf_Finanzuebersicht(f.ziel, f.code, Querformat, l, y, kl, kt); break;
  case Nachweis: Kopf_Finanznachweis(f.ziel, f.code, Querformat, l, y, kl, kt); break;
  }
}

class Koepfe : public ::testing::TestWithParam<Fall> {
protected:
  // One installation for the whole table: the heads only read the shared state.
  static void SetUpTestSuite() {
    Anwendung();
    // Held by pointer because it must be created after Anwendung() and destroyed when the suite
    // ends, not at program exit.
    installation = new Testinstallation;
  }
  static void TearDownTestSuite() {
    delete installation;
    installation = nullptr;
  }
  // The printer is redirected into the test's own directory before it is set up, so nothing
  // reaches a real one. The page counter is reset because the shared installation carries it from
  // case to case.
  void SetUp() override {
    Anwendung();
    Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("k.pdf")));
    Drucker_einrichten(Querformat);
    G.Seitenzaehler = 0;
  }
  // The print job ends before the redirection is lifted. Both happen before the temporary
  // directory is removed, as members are destroyed after TearDown.
  void TearDown() override {
    Druck_beenden();
    Druck_in_PDF_umleiten({});
  }
  static Testinstallation* installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
};
Testinstallation* Koepfe::installation = nullptr;

} // namespace

TEST_P(Koepfe, VorschubUndSeitenzaehler) {
  const Fall& f = GetParam();
  // An arbitrary start value that shows whether a head sets y anew or adds to it.
  int y = 77;
  Kopf_zeichnen(f, y);
  const int seitenkopf_y = f.ziel == Ziel_Drucker ? ObenDruck + 16 : ObenAnzeige + 20;
  EXPECT_EQ(G.Seitenzaehler, f.zaehlt ? 1 : 0);
  // With a counted page, y is measured from the page head whatever its start: master data head 11
  // ends at 18 + 22 = 40. Without one, the advance counts from 77, so list head 40 ends at 87 and
  // a head that draws nothing stays at 77.
  if (f.zaehlt) EXPECT_EQ(y - seitenkopf_y, f.vorschub);
  else EXPECT_EQ(y, 77 + f.vorschub);
}

// Expected advances as the heads are laid out: title advance plus field block. Target 2
// draws no head and counts no page (the preview records the printer's heads).
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Koepfe,
    ::testing::Values(Fall{Stamm, 11, Ziel_Drucker, {}, 22}, Fall{Stamm, 10, Ziel_Export, {}, 0, false},
                      Fall{Stamm, 5, Ziel_Drucker, {}, 0, false}, Fall{Stamm, 60, Ziel_Drucker, {}, 0, false},
                      Fall{Stamm, 30, Ziel_Drucker, {}, 57}, Fall{Stamm, 32, Ziel_Drucker, {}, 51},
                      Fall{Stamm, 41, Ziel_Drucker, {}, 30}, Fall{Stamm, 41, Ziel_Drucker, {3, 4}, 40},
                      Fall{Stamm, 41, Ziel_Drucker, {3, 4, 8}, 35}, Fall{Stamm, 41, Ziel_Drucker, {3, 4, 9, 10}, 45},
                      Fall{Stamm, 51, Ziel_Drucker, {10}, 30}, Fall{Stamm, 95, Ziel_Drucker, {}, 12},
                      Fall{Liste, 10, Ziel_Drucker, {}, 22}, Fall{Liste, 20, Ziel_Drucker, {}, 20},
                      Fall{Liste, 12, Ziel_Drucker, {1, 2}, 26}, Fall{Liste, 12, Ziel_Drucker, {2}, 16},
                      Fall{Liste, 17, Ziel_Drucker, {}, 0}, Fall{Liste, 25, Ziel_Drucker, {}, 0},
                      Fall{Liste, 38, Ziel_Drucker, {}, 0}, Fall{Liste, 30, Ziel_Drucker, {}, 25},
                      Fall{Liste, 31, Ziel_Drucker, {}, 2}, Fall{Liste, 40, Ziel_Drucker, {}, 10, false},
                      Fall{Liste, 9, Ziel_Drucker, {}, 0, false}, Fall{Liste, 50, Ziel_Drucker, {}, 0, false},
                      Fall{Uebersicht, 10, Ziel_Drucker, {}, 20}, Fall{Uebersicht, 12, Ziel_Drucker, {}, 0},
                      Fall{Uebersicht, 10, Ziel_Export, {}, 0, false}, Fall{Uebersicht, 20, Ziel_Drucker, {}, 0, false},
                      Fall{Nachweis, 10, Ziel_Drucker, {}, 15}, Fall{Nachweis, 12, Ziel_Drucker, {}, 0},
                      Fall{Nachweis, 9, Ziel_Drucker, {}, 0, false}, Fall{Stamm, 30, Ziel_Anzeige, {}, 0, false},
                      Fall{Liste, 11, Ziel_Anzeige, {}, 0, false}, Fall{Uebersicht, 10, Ziel_Anzeige, {}, 0, false},
                      Fall{Nachweis, 11, Ziel_Anzeige, {}, 0, false}));

// The printed texts of the course head and the statistics head, read back from the PDF.
TEST(KoepfeText, KurskopfUndStatistikkopf) {
  Anwendung();
  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("t.pdf"));
  Druck_in_PDF_umleiten(pdf);
  // Starting at 0 makes the second head print "Seite 2", which is checked below.
  G.Seitenzaehler = 0;
  Drucker_einrichten(Hochformat);
  // The size is read after the printer has been set up for portrait, so that it belongs to the
  // page being printed.
  Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 5};
  Kopflayout kl;
  kl(1, Kopfslot::X_Drucker) = 14;
  kl(2, Kopfslot::X_Drucker) = 52;
  kl(3, Kopfslot::X_Drucker) = 130;
  kl(4, Kopfslot::X_Drucker) = l.rechts;
  // The last field is aligned to the right edge, so its position is where the text ends.
  kl(4, Kopfslot::Ausrichtung) = Textausrichtung::Rechts;
  Kopftexte kt;
  kt[0] = QStringLiteral("17");
  kt[1] = QStringLiteral("Sprachen");
  // Only the start date is given. The empty slot 6 is what makes the head print "bis o.A.".
  kt[5] = QStringLiteral("01.02.2024");
  kt[7] = QStringLiteral("18:00");
  kt[8] = QStringLiteral("19:30");
  // The same texts go to both course heads; the lecturer must show under code 33 and be left out
  // under code 32.
  kt[14] = QStringLiteral("Meier, Hans");
  int y = 0;
  Kopf_Stammdaten(Ziel_Drucker, 32, Hochformat, l, y, kl, kt);
  // Each head gets a page of its own, so the index into the pages read back equals the order of
  // the calls.
  ASSERT_TRUE(Neue_Seite());
  Kopf_Stammdaten(Ziel_Drucker, 33, Hochformat, l, y, kl, kt);
  ASSERT_TRUE(Neue_Seite());
  Kopftexte st;
  st[1] = QStringLiteral("Sprachen");
  st[2] = QStringLiteral("Französisch");
  st[5] = QStringLiteral("4");
  // Once slot 8 is filled, the statistics head shows "Jahreszuordnung" and no "Beginndatum",
  // although slot 3 is filled as well.
  st[8] = QStringLiteral("2024");
  st[3] = QStringLiteral("nicht gezeigt");
  Kopf_Stammdaten(Ziel_Drucker, 41, Hochformat, l, y, kl, st);
  // The job has to be finished before the PDF is read. The redirection is lifted before the next
  // ASSERT, which could leave the test early.
  ASSERT_TRUE(Druck_beenden());
  Druck_in_PDF_umleiten({});

  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 3);
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("Dozentenabrechnung")));
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("01.02.2024 bis o.A.")));
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("18:00 - 19:30 Uhr")));
  // The blank at the end matters: "Dozent" alone would also be found in the title
  // "Dozentenabrechnung".
  EXPECT_FALSE(seiten[0].contains(QStringLiteral("Dozent ")));
  EXPECT_FALSE(seiten[0].contains(QStringLiteral("max. Teilnehmer")));
  EXPECT_TRUE(seiten[1].contains(QStringLiteral("Anwesenheitsliste")));
  // Label and value are separate texts on the page, so the pattern accepts any white space between
  // them in the extracted text.
  EXPECT_TRUE(seiten[1].contains(QRegularExpression(QStringLiteral("Dozent\\s+Meier, Hans\\s+max. Teilnehmer"))));
  EXPECT_TRUE(seiten[1].contains(QStringLiteral("Seite 2")));
  EXPECT_TRUE(seiten[2].contains(QStringLiteral("Gruppenstatistik")));
  EXPECT_TRUE(seiten[2].contains(QRegularExpression(QStringLiteral("Kursgruppe\\s+Französisch\\s+Anzahl Kurse\\s+4"))));
  EXPECT_TRUE(seiten[2].contains(QRegularExpression(QStringLiteral("Jahreszuordnung\\s+2024"))));
  EXPECT_FALSE(seiten[2].contains(QStringLiteral("Beginndatum")));
}
