// The dialog "Datenintegrität" on real widgets: its rows and status images, the
// runner, the jump into the report, the print enabling and the printout as PDF.
#include "integrity/Datenintegritaet.h"

#include "Pruefdaten.h"
#include "core/Datenbank.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "integrity/Integritaetstests.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own installation
// and temporary folder. Printing is redirected into a PDF in that folder, where the pages can be
// read back; TearDown withdraws the path before the folder is deleted.
class Dialog : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    Druck_in_PDF_umleiten(pdf());
  }
  void TearDown() override { Druck_in_PDF_umleiten({}); }
  QString pdf() const { return ordner.filePath(QStringLiteral("bericht.pdf")); }
  // Asks for ten images although the list has seven rows; the last three are expected to stay 0.
  // The tests below pin the numbers: 1 question mark before a run, 2 no fault, 3 a critical fault,
  // 4 uncritical faults only, 5 a test that could not finish.
  std::vector<int> Bilder(const Datenintegritaet& d) {
    std::vector<int> b;
    for (int i = 0; i < 10; ++i) b.push_back(d.Statusbildnummer(i));
    return b;
  }
  void klicken(Datenintegritaet& d, int zeile) {
    QTreeWidgetItem* eintrag = d.ListView1->topLevelItem(zeile);
    // The list has to be visible and laid out before the item's rectangle is usable. The click
    // goes to the viewport, because that is the widget of an item view that receives mouse events.
    d.ListView1->show();
    QTest::mouseClick(d.ListView1->viewport(), Qt::LeftButton, {}, d.ListView1->visualItemRect(eintrag).center());
  }
  int caret(const Datenintegritaet& d) { return d.RichTextBox1->textCursor().position(); }
  QLabel* druckbild(Datenintegritaet& d) { return d.findChild<QLabel*>(QStringLiteral("Picture3")); }

  Testinstallation inst;
  QTemporaryDir ordner;
};

TEST_F(Dialog, NachDemLadenFragezeichenLeererBerichtUndKeinDrucken) {
  Datenintegritaet d;
  d.show();
  EXPECT_EQ(d.windowTitle(), u"Datenintegrität");
  ASSERT_EQ(d.ListView1->topLevelItemCount(), 7);
  const QStringList texte = {"  Dozenten-Test",   "  Teilnehmer-Test", "  Kurs-Test",    "  Kursgruppenstruktur-Test",
                             "  Teilnahmen-Test", "  Buchungs-Test",   "  Vorlagen-Test"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(d.ListView1->topLevelItem(i)->text(0), texte[i]);
    // The user role holds the row's jump mark, the report position as text. It is empty until a
    // run has filled it.
    EXPECT_TRUE(d.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toString().isEmpty());
  }
  EXPECT_EQ(Bilder(d), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(d.RichTextBox1->toPlainText().isEmpty());
  EXPECT_FALSE(d.Command3->isEnabled());
  EXPECT_EQ(druckbild(d)->property("Bildnummer").toInt(), 10);
  EXPECT_TRUE(d.Command2->isEnabled());
  EXPECT_TRUE(d.Command1->isEnabled());
  // Before a run a click in the list puts the caret at the start.
  klicken(d, 3);
  EXPECT_EQ(caret(d), 0);
}

TEST_F(Dialog, EinLaufZeigtDieErgebnisseSetztDieSprungmarkenUndGibtDasDruckenFrei) {
  Fehlerdaten daten;
  Meldungsrekorder rekorder;
  Datenintegritaet d;
  d.show();
  QTest::mouseClick(d.Command2, Qt::LeftButton);
  // Status and image number differ: status 2 of the first two tests shows as image 4, status 1 of
  // the other five as image 3.
  EXPECT_EQ(Bilder(d), (std::vector<int>{4, 4, 3, 3, 3, 3, 3, 0, 0, 0}));
  EXPECT_TRUE(d.Command3->isEnabled());
  EXPECT_EQ(druckbild(d)->property("Bildnummer").toInt(), 9);
  const QString bericht = d.RichTextBox1->toPlainText();
  // The last count belongs to the overall result: 2 uncritical faults from the lecturers, 2 from
  // the participants and 1 from the group structure make 5.
  EXPECT_TRUE(bericht.endsWith(u"\tdavon unkritisch\t\t5\n"_qs + QString(100, u'-') + u"\n\n"_qs));
  EXPECT_EQ(rekorder.texte(), QStringList{Loeschfrage(1)});

  klicken(d, 0);
  // The first section begins at the start of the report, so its mark is a real 0 and not a missing
  // one.
  EXPECT_EQ(caret(d), 0);
  klicken(d, 1);
  const int zweiter = caret(d);
  // The trailing blank makes nine characters and tells "Test II " from "Test III". Report
  // positions can serve as caret positions because a line break counts as one character in both.
  EXPECT_EQ(bericht.mid(zweiter, 9), u"\tTest II "_qs);
  EXPECT_EQ(d.ListView1->topLevelItem(1)->data(0, Qt::UserRole).toString(), QString::number(zweiter));
  klicken(d, 6);
  EXPECT_EQ(bericht.mid(caret(d), 10), u"\tTest VII "_qs);
}

TEST_F(Dialog, EinSaubererLaufZeigtSiebenHaken) {
  Saubere_Daten daten;
  Datenintegritaet d;
  d.Command2_Click();
  EXPECT_EQ(Bilder(d), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 0, 0, 0}));
  EXPECT_TRUE(d.Command3->isEnabled());
}

TEST_F(Dialog, EinZweiterLaufBeginntVonVornUndErsetztDenBericht) {
  Fehlerdaten daten;
  Meldungsrekorder rekorder;
  // Answering No keeps the broken enrolment in the table. The second run then meets the same data,
  // which is what allows the two reports to be compared for equality at the end.
  rekorder.antworten({AntwortNein});
  Datenintegritaet d;
  d.Command2_Click();
  const QString erster = d.RichTextBox1->toPlainText();
  // Test V asks in the middle of the second run: the rows after it show the question
  // mark again, printing is off, and the report holds only this run's first sections.
  std::vector<int> mitten;
  bool drucken_mitten = true;
  QString bericht_mitten;
  // The answerer is called while the enrolment test waits for its reply, which makes it a window
  // into the unfinished run. It answers No as well, so this run deletes nothing either.
  Meldungsantworter_setzen([&](const QString&, int, const QString&) {
    mitten = Bilder(d);
    drucken_mitten = d.Command3->isEnabled();
    bericht_mitten = d.RichTextBox1->toPlainText();
    return int(AntwortNein);
  });
  d.Command2_Click();
  // The lambda refers to local variables of this test and must not stay installed after them.
  Meldungsantworter_setzen({});
  // Four tests are finished at this point. The enrolment test is still inside its question, so its
  // row shows 1 like the two rows after it.
  EXPECT_EQ(mitten, (std::vector<int>{4, 4, 3, 3, 1, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(drucken_mitten);
  EXPECT_TRUE(erster.startsWith(bericht_mitten));
  EXPECT_TRUE(bericht_mitten.startsWith(u"\tTest I\t"_qs));
  // "Test V" is also the beginning of "Test VI" and "Test VII", so one search rules out all three
  // later sections.
  EXPECT_FALSE(bericht_mitten.contains(u"Test V"_qs));
  EXPECT_EQ(d.RichTextBox1->toPlainText(), erster);
  EXPECT_TRUE(d.Command3->isEnabled());
}

TEST_F(Dialog, EinGescheiterterTestZeigtSeinEigenesBildUndNieDenHaken) {
  Saubere_Daten daten;
  // With the table gone the booking test runs into a database error. Row 6 still gets its tick,
  // which shows that one failed test does not stop the next.
  Hauptdatenbank().ausfuehren(QStringLiteral("drop table [buchungen];"));
  Datenintegritaet d;
  d.Command2_Click();
  EXPECT_EQ(Bilder(d), (std::vector<int>{2, 2, 2, 2, 2, 5, 2, 0, 0, 0}));
  EXPECT_FALSE(d.ListView1->topLevelItem(5)->toolTip(0).isEmpty());
  EXPECT_TRUE(d.RichTextBox1->toPlainText().contains(u"\tdavon abgebrochen\t\t1\n"_qs));
}

TEST_F(Dialog, OhneBerechtigungOeffnetErNicht) {
  for (int ebene : {0, 4, 5}) {
    SCOPED_TRACE(ebene);
    G.Berechtigungen[0] = ebene;
    Meldungsrekorder rekorder;
    Datenintegritaet d;
    int gezeigt = 0;
    // Stands in for showing the window and counts the calls. A first call would return 1, the
    // value of QDialog::Accepted, so a dialog that opened in spite of the level would fail both
    // checks.
    Modalanzeiger_setzen([&](QDialog&) { return ++gezeigt; });
    EXPECT_EQ(Modal_zeigen(d), QDialog::Rejected);
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 0);
    EXPECT_EQ(rekorder.texte(), QStringList{u"Sie haben keine Berechtigung für den Datenintegritätstest."_qs});
  }
}

// Levels 2 and 3 run the seven tests and print the report; the broken enrolments
// stay, without the question, and the report says why.
TEST_F(Dialog, EbeneZweiUndDreiPruefenUndDruckenOhneZuLoeschen) {
  // Created once for both levels: as neither may delete, the second pass finds the same faults as
  // the first.
  Fehlerdaten daten;
  for (int ebene : {2, 3}) {
    SCOPED_TRACE(ebene);
    G.Berechtigungen[0] = ebene;
    Meldungsrekorder rekorder;
    Datenintegritaet d;
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& fenster) {
      ++gezeigt;
      auto& dialog = dynamic_cast<Datenintegritaet&>(fenster);
      dialog.Command2_Click();
      // Queued after the run, so that this Yes is meant for the print question.
      rekorder.antworten({AntwortJa});
      dialog.Command3_Click();
      return int(QDialog::Accepted);
    });
    Modal_zeigen(d);
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 1);
    // Every test ran; the enrolment test found its faults (3), none could not finish (5).
    for (int i = 0; i < Testanzahl; ++i) EXPECT_TRUE(d.Statusbildnummer(i) >= 2 && d.Statusbildnummer(i) <= 4) << i;
    EXPECT_EQ(d.Statusbildnummer(4), 3);
    const QString bericht = d.RichTextBox1->toPlainText();
    EXPECT_TRUE(bericht.contains(u"Keine Berechtigung zum Löschen"_qs)) << bericht.toStdString();
    EXPECT_TRUE(bericht.contains(u"Test VII"_qs));
    // The enrolment without course and participant is looked up by its key and must still be
    // there.
    Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where [tna_id] = ?;"),
              {Wert(daten.tna_ohne_beide)});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(q.zahl(0), 1);
    // No deletion question: the print question and its notice only.
    const QStringList texte = rekorder.texte();
    ASSERT_EQ(texte.size(), 2) << texte.join(u'|').toStdString();
    EXPECT_EQ(texte[1], u"Bericht wurde gedruckt."_qs);
    EXPECT_FALSE(PDF_Seiten(pdf()).isEmpty());
  }
}

TEST_F(Dialog, DerBerichtWirdGedrucktUndAlsPdfGelesen) {
  Fehlerdaten daten;
  // Enough faults for a second page.
  for (int i = 0; i < 60; ++i) Buchung(90000 + i, nullptr, 2);
  Meldungsrekorder rekorder;
  Datenintegritaet d;
  d.Command2_Click();
  rekorder.antworten({AntwortJa});
  // The run has already asked its deletion question. Remembering the count lets the checks below
  // look at the messages of the printing alone.
  const auto vorher = rekorder.meldungen().size();
  Anweisungswache wache;
  d.Command3_Click();
  // The finished tests left no statement in progress while the pages were drawn.
  EXPECT_GE(wache.seitenenden, 3);
  EXPECT_EQ(wache.offen.join(u'\n').toStdString(), "");
  EXPECT_EQ(rekorder.bei_laufender_Anweisung(), QStringList{});
  const QStringList texte = rekorder.texte().mid(int(vorher));
  ASSERT_EQ(texte.size(), 2);
  EXPECT_EQ(texte[0], u"Möchten Sie den Testbericht auf "_qs + Druckername() + u" ausgeben?"_qs);
  EXPECT_EQ(rekorder.meldungen()[vorher].stil, Frage + JaNein);
  EXPECT_EQ(texte[1], u"Bericht wurde gedruckt."_qs);
  EXPECT_EQ(rekorder.meldungen()[vorher + 1].stil, Information);

  const QStringList seiten = PDF_Seiten(pdf());
  // A booking fault takes four lines of 5 mm, so sixty more of them fill about 1200 mm of paper.
  ASSERT_GE(seiten.size(), 3);
  EXPECT_EQ(G.Seitenzaehler, seiten.size());
  for (const QString& seite : seiten) {
    EXPECT_TRUE(seite.contains(u"Datenintegritätstest"_qs));
    EXPECT_TRUE(seite.contains(u"26.12.2026"_qs));
  }
  const QString alles = seiten.join(u'\n');
  for (const char* t : {"Test I", "Kursgruppe 777 existiert nicht - Fehler kann nur manuell behoben werden",
                        "DsID:", "durchsuchte Datensätze", "durchgeführte Test",
                        "Kurs und Teilnehmer fehlen - Teilnahmedatensatz wird gelöscht"})
    EXPECT_TRUE(alles.contains(QString::fromUtf8(t))) << t;
  // pdftotext closes up the spaced titles.
  const QString ohne_blanks = QString(alles).remove(u' ');
  for (const char* t : {"TestIDOZENTENTEST", "TestVIIVORLAGENTEST", "TestGESAMTERGEBNIS"})
    EXPECT_TRUE(ohne_blanks.contains(QString::fromUtf8(t))) << t;
  // The rule prints with 99 dashes; TABs never reach the paper.
  EXPECT_TRUE(alles.contains(QString(99, u'-')));
  EXPECT_FALSE(alles.contains(QString(100, u'-')));
  EXPECT_FALSE(alles.contains(u'\t'));
  // Label at 11 mm, the second cell at 45 mm, a number after an empty cell at 70 mm.
  auto zeile = [&](const QString& text) {
    // Returns the first matching line of the whole printout. For "Ergebnis" and "gefundene Fehler"
    // that is the block of the first test, whose fault count is the 2 searched for below.
    for (const QString& z : alles.split(u'\n'))
      if (z.contains(text)) return z;
    return QString();
  };
  const QString kopf = zeile(u"DOZENTENTEST"_qs);
  const QString ergebnis = zeile(u"Ergebnis"_qs);
  const QString gefunden = zeile(u"gefundene Fehler"_qs);
  EXPECT_GT(kopf.indexOf(u"DOZENTENTEST"_qs), kopf.indexOf(u"Test I"_qs) + 10);
  // Both texts are second cells, so they must begin at the same character offset although their
  // first cells differ in length.
  EXPECT_EQ(kopf.indexOf(u"DOZENTENTEST"_qs), ergebnis.indexOf(u"Ergebnis"_qs));
  EXPECT_GT(gefunden.indexOf(u'2'), ergebnis.indexOf(u"Ergebnis"_qs) + 10);

  // No prints nothing.
  QFile::remove(pdf());
  rekorder.antworten({AntwortNein});
  d.Command3_Click();
  EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(Dialog, EinFehlgeschlagenerDruckWirdNichtAlsGedrucktGemeldet) {
  Saubere_Daten daten;
  // The folder "fehlt" is not created, so the PDF cannot be written and the print job has to fail.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/nicht.pdf")));
  Meldungsrekorder rekorder;
  Datenintegritaet d;
  d.Command2_Click();
  d.Command3_Click();
  EXPECT_FALSE(rekorder.texte().contains(u"Bericht wurde gedruckt."_qs)) << rekorder.texte().join(u'|').toStdString();
  // The print question and at least one further message: the failure must not pass silently.
  EXPECT_GE(rekorder.texte().size(), 2);
}

} // namespace
