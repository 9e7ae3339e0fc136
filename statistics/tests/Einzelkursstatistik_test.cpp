// The statistic of one course, printed (a PDF read back) and in the preview.
#include "statistics/Einzelkursstatistik.h"

#include "Statistikbericht.h"
#include "Statistikdaten.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Gives each test its own installation with one course, its group, lecturer and sample enrolments,
// and sends print output into a PDF that can be read back.
class Einzelkurs : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    pdf = ordner.filePath(QStringLiteral("statistik.pdf"));
    Druck_in_PDF_umleiten(pdf);
    // G outlives a single test, and the tests compare the page counter with exact numbers, so it
    // has to start at 0.
    G.Seitenzaehler = 0;
    Kursangaben a;
    a.gruppe = Kursgruppe_anlegen();
    a.dozent = Dozent_anlegen(QStringLiteral("Lehmann"));
    kurs = Kurs_anlegen(a);
    Musterteilnahmen_anlegen(kurs);
  }
  // The print redirection, the dialog handler and the preview pages are not members of the fixture
  // and would reach into the next test, whose temporary folder is a different one.
  void TearDown() override {
    Druck_in_PDF_umleiten({});
    Modalanzeiger_setzen({});
    Vorschauseiten_freigeben();
  }
  // The part of a page above its first section: the head.
  static QString Kopf(const QString& seite, const QString& erster_abschnitt) {
    // If the heading is missing, indexOf gives -1 and left(-1) returns the whole page, so the
    // comparison of the two heads fails instead of passing on empty texts. simplified() evens out
    // spaces and line breaks.
    return seite.left(seite.indexOf(erster_abschnitt)).simplified();
  }

  // Members are destroyed in reverse order: the temporary folder with its PDFs goes first, the
  // installation last.
  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
  int64_t kurs = 0;
};

} // namespace

TEST_F(Einzelkurs, ZweiSeitenAufDemDrucker) {
  ASSERT_TRUE(Einzelkursstatistik(Ziel_Drucker, kurs));
  EXPECT_TRUE(meldungen.meldungen().empty());
  EXPECT_EQ(G.Seitenzaehler, 2);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 2);
  const QString& s1 = seiten[0];
  const QString& s2 = seiten[1];

  const QList<QStringList> kopf = {{"Einzelkursstatistik"},
                                   {"Kursklasse", "Sprachen", "ID", QString::number(kurs)},
                                   {"Kursgruppe", "Englisch"},
                                   {"Beschreibung", "Englisch für Anfänger"},
                                   {"KursNr", "E-101"},
                                   {"Durchführungszeit", "01.01.2027 bis 31.03.2027", "Uhrzeit", "18:00 - 19:30 Uhr"},
                                   {"Durchführungsort", "Volkshochschule", "Sitzungen", "10"},
                                   {"Raum 12", "Wochentag", "Dienstag"},
                                   {"Dozent", "Lehmann, Jan", "max. Teilnehmer", "20"},
                                   {"50667 Köln"}};
  for (const QStringList& z : kopf) EXPECT_TRUE(Zeile(s1, z)) << z.join(u' ').toStdString();
  // Page 2 repeats the head exactly.
  EXPECT_EQ(Kopf(s2, QStringLiteral("Finanzstatistik")), Kopf(s1, QStringLiteral("Anmeldungen")));

  // Shares of enrolments are taken from all 8, also in the age rows: one internal child is 1 / 8 =
  // 12,5, not a third of the 3 internal ones. The shares of the head counts all refer to the 6
  // present at the beginning, so 5 in the middle give 83,3 and 4 at the end 66,7.
  const QList<QStringList> seite1 = {
      {"Anzahl", "Anteil (%)"},
      {"Interne Teilnehmer", "3", "37,5"},
      {"Externe Teilnehmer", "3", "37,5"},
      {"Herkunft unbestimmt", "2", "25,0"},
      {"Gesamtanmeldungen", "8", "100,0"},
      {"tatsächlicher Teilnahmeverlauf"},
      {"Kursbeginn", "Kursmitte", "Kursende"},
      {"Anzahl", "%", "Anzahl", "%", "Anzahl", "%"},
      {"Interne Teilnehmer", "4", "66,7", "4", "66,7", "3", "50,0"},
      {"Externe Teilnehmer", "2", "33,3", "1", "16,7", "1", "16,7"},
      {"Gesamtteilnehmer", "6", "100,0", "5", "83,3", "4", "66,7"},
      {"Altersverteilung"},
      {"Alter", "0-10", "11-20", "21-30", "31-40", "41-50", "51-60", ">60", "o.A.", "Ges"},
      {"Intern Anzahl", "1", "1", "0", "0", "0", "0", "1", "0", "3"},
      {"Intern (%)", "12,5", "12,5", "0,0", "0,0", "0,0", "0,0", "12,5", "0,0", "37,5"},
      {"Extern Anzahl", "1", "0", "0", "0", "0", "0", "0", "2", "3"},
      {"unb. Herkunft", "2", "2"},
      {"unb. Herk (%)", "25,0", "25,0"},
      {"Gesamt Anzahl", "2", "1", "0", "0", "0", "0", "1", "4", "8"},
      {"Gesamt (%)", "25,0", "12,5", "0,0", "0,0", "0,0", "0,0", "12,5", "50,0", "100,0"}};
  for (const QStringList& z : seite1)
    EXPECT_TRUE(Zeile(s1, z)) << z.join(u' ').toStdString() << "\n" << s1.toStdString();
  // Unknown origin has no age class: nothing stands left of "o.A." in its rows.
  EXPECT_FALSE(Zeile(s1, {"unb. Herkunft", "0"}));

  // 18:00 to 19:30 is 90 minutes, so the session figures stand in the third column: 10 x 40,00 =
  // 400,00, plus 15,00 makes 415,00. Costs are 400 + 20 + 30 + 0 + 10 + 5 = 465,00, income 300 - 5
  // + 450 + 2,50 + 0 - 1,20 = 746,30, the surplus 281,30. Amounts per participant divide by the 8
  // enrolments: 465,00 / 8 = 58,125 is rounded up to 58,13. Corrections by origin divide by that
  // origin's own count, -5,00 / 3 = -1,67.
  const QList<QStringList> seite2 = {
      {"Finanzstatistik - Solldaten"},
      {"45 Min", "60 Min", "90 Min", "andere", "sonst.Ausg.", "Summe"},
      {"Dozenthonorare", "25,00", "30,00", "40,00", "15,00"},
      {"Sitzungen", "10"},
      {"Sollhonorar", "400,00", "15,00", "415,00"},
      {"Gebühr intern", "100,00"},
      {"Teilnehmer intern", "3"},
      {"Sollgebühr intern", "300,00", "300,00"},
      {"Gebühr extern", "150,00"},
      {"Teilnehmer extern", "3"},
      {"Sollgebühr extern", "450,00", "450,00"},
      {"Finanzstatistik - Istdaten"},
      {"KOSTEN", "EINNAHMEN"},
      {"Dozentenkosten", "400,00", "Teil.Gebühr intern", "300,00"},
      {"Dozentenfahrtkosten", "20,00", "Korrekturen intern", "-5,00"},
      {"Raumkosten", "30,00", "Teil.Gebühr extern", "450,00"},
      {"Verpflegungskosten", "0,00", "Korrekturen extern", "2,50"},
      {"Sachmittel / Material", "10,00", "Teil.Gebühr unbek. Herkunft", "0,00"},
      {"sonstige Kosten", "5,00", "Korrekturen unbek. Herkunft", "-1,20"},
      {"Gesamtkosten", "465,00", "Gesamteinnahmen", "746,30"},
      {"Korrekturen pro Teiln. intern", "-1,67"},
      {"Korrekturen pro Teiln. extern", "0,83"},
      {"Korrekturen pro Teiln. unb.H.", "-0,60"},
      {"Korrekturen pro Teilnehmer", "-0,46"},
      {"Kosten pro Teilnehmer", "58,13", "Einnahmen pro Teilnehmer", "93,29"},
      {"verbleibende Kosten", "0,00", "überschüssige Einnahmen", "281,30"},
      {"verbl. Kosten pro Teilnehmer", "0,00", "übersch. Einnah. pro Teilnehmer", "35,16"}};
  for (const QStringList& z : seite2)
    EXPECT_TRUE(Zeile(s2, z)) << z.join(u' ').toStdString() << "\n" << s2.toStdString();

  // The printer draws no grey box (one would be thousands of pixels; the few of this
  // grey are the edges of letters) and no colour.
  for (int seite : {1, 2}) {
    const QImage bild = PDF_Bild(pdf, seite);
    ASSERT_FALSE(bild.isNull());
    EXPECT_EQ(Bildpunkte(bild, bunt), 0) << seite;
    EXPECT_LT(Bildpunkte(bild, grau230), 400) << seite;
  }
}

// The preview shows the statistic as the printer prints it: the same two pages, word for
// word, without the grey boxes and coloured amounts a screen page might have had.
TEST_F(Einzelkurs, VorschauZeigtDieGedrucktenSeiten) {
  ASSERT_TRUE(Einzelkursstatistik(Ziel_Drucker, kurs));
  const QString papier = ordner.filePath(QStringLiteral("papier.pdf"));
  // Renaming keeps the printed pages for the comparison and frees the redirected path, so that a
  // file found there later could come only from the preview having printed.
  ASSERT_TRUE(QFile::rename(pdf, papier));
  const QString vorschau = ordner.filePath(QStringLiteral("vorschau.pdf"));
  QImage s1, s2;
  // The handler stands in for the user at the modal window, so the pages are captured while the
  // window is up; the images are kept outside for the checks after it closes.
  Modalanzeiger_setzen([&](QDialog&) {
    // The printing above had already counted to 2, so 2 here also shows that the preview starts
    // its count anew instead of reaching 4.
    EXPECT_EQ(G.Seitenzaehler, 2);
    EXPECT_EQ(Vorschau_als_PDF(vorschau), 2);
    s1 = Vorschauseite_als_Bild(1);
    s2 = Vorschauseite_als_Bild(2);
    // Closing with Rejected leaves the window without printing.
    return int(QDialog::Rejected);
  });
  Einzelkursstatistik_zeigen(kurs, nullptr);
  EXPECT_FALSE(QFile::exists(pdf)); // nothing printed
  // Comparing the joined list with an empty text makes a failure print the differing words
  // themselves.
  EXPECT_EQ(Wortunterschiede(papier, vorschau).join(u'\n').toStdString(), "");
  for (const QImage& bild : {s1, s2}) {
    ASSERT_FALSE(bild.isNull());
    EXPECT_EQ(Bildpunkte(bild, rot), 0);
    EXPECT_EQ(Bildpunkte(bild, gruen), 0);
    EXPECT_LT(Bildpunkte(bild, grau230), 400);
  }
}

// An unknown course is reported through the return value alone: no PDF, no preview page, no
// counted page and no message.
TEST_F(Einzelkurs, UnbekannterKursGibtNichtsAus) {
  EXPECT_FALSE(Einzelkursstatistik(Ziel_Drucker, 987654));
  EXPECT_FALSE(QFile::exists(pdf));
  {
    // The braces end the recording before the checks below look for a page it might have left.
    Vorschauaufnahme aufnahme;
    EXPECT_FALSE(Einzelkursstatistik(Ziel_Drucker, 987654));
  }
  EXPECT_EQ(Vorschauseite(1), nullptr);
  EXPECT_EQ(G.Seitenzaehler, 0);
  EXPECT_TRUE(meldungen.meldungen().empty());
  // Any other target gathers and draws nothing.
  EXPECT_FALSE(Einzelkursstatistik(Ziel_Export, kurs));
  EXPECT_EQ(G.Seitenzaehler, 0);
}

// 10:00 to 12:00 is 120 minutes, which is none of 45, 60 or 90, and no enrolment exists to divide
// by.
TEST_F(Einzelkurs, KursOhneTeilnahmenUndAndereSitzungsdauer) {
  Kursangaben a;
  a.von = QStringLiteral("10:00");
  a.bis = QStringLiteral("12:00");
  a.dozent = Dozent_anlegen(QStringLiteral("Berg"));
  const int64_t leer = Kurs_anlegen(a);
  ASSERT_TRUE(Einzelkursstatistik(Ziel_Drucker, leer));
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(Zeile(seiten[0], {"Interne Teilnehmer", "0", "0,0"}));
  EXPECT_TRUE(Zeile(seiten[0], {"Herkunft unbestimmt", "0", "0,0"}));
  // The total row keeps its 100,0 even with a count of 0, while the rows by origin show 0,0.
  EXPECT_TRUE(Zeile(seiten[0], {"Gesamtanmeldungen", "0", "100,0"}));
  // "andere": the session figures stand in the fourth column, no lecturer fee.
  EXPECT_TRUE(Zeile(seiten[1], {"Sollhonorar", "0,00", "15,00", "15,00"}));
  EXPECT_TRUE(Zeile(seiten[1], {"Kosten pro Teilnehmer", "0,00"}));
  // The actual costs come from the course row and do not depend on enrolments or session length;
  // with no income the full 465,00 remain, yet the figure per participant is 0,00.
  EXPECT_TRUE(Zeile(seiten[1], {"verbleibende Kosten", "465,00", "überschüssige Einnahmen", "0,00"}));
}

TEST_F(Einzelkurs, VorschauFensterDrucktErneut) {
  int gezeigt = 0;
  Vorschau_drucken_lassen(gezeigt);
  Einzelkursstatistik_zeigen(kurs, nullptr);
  EXPECT_EQ(gezeigt, 1);
  // The globals still name the statistic and course shown after the window has closed; the group
  // statistic sets a different number and course 0.
  EXPECT_EQ(G.Anzeige_Auswertung, 10);
  EXPECT_EQ(G.Anzeige_KursID, kurs);
  // The print question, answered Yes; then the statistic anew on the printer.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_TRUE(meldungen.meldungen()[0].text.startsWith(QStringLiteral("Möchten Sie die angezeigte Auswertung")));
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(Zeile(seiten[0], {"Gesamtanmeldungen", "8", "100,0"}));
  // The page number shows that the new printing counts from the start: carried on from the two
  // preview pages, its second page would be number 4.
  EXPECT_TRUE(seiten[1].contains(QStringLiteral("Seite 2")));
}
