// The master-sheet buttons of the participant and lecturer forms: the question naming
// the printer, the printed sheet (a PDF file here) and the confirmation.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Druckserver.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Prints into a PDF file in a temporary folder, so a test can read the sheet back, and records the
// messages together with the answers given to them.
class Stammblattknoepfe : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    G.Berechtigungen[0] = 1;
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
    G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("blatt.pdf"));
    Druck_in_PDF_umleiten(pdf);
  }
  // The redirection lasts beyond a test, while the folder it points into is deleted with the
  // fixture; it is therefore taken back even when a test stops early.
  void TearDown() override { Druck_in_PDF_umleiten({}); }
  // With the redirection on, the printer is named "PDF-Datei" followed by the file's path, written
  // with the platform's separators.
  QString frage() const {
    return QStringLiteral("Möchten Sie das Stammdatenblatt auf Drucker PDF-Datei ") + QDir::toNativeSeparators(pdf) +
           QStringLiteral(" ausgeben?");
  }

  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  QTemporaryDir ordner;
  QString pdf;
};

} // namespace

TEST_F(Stammblattknoepfe, TeilnehmerformularDrucktDasStammblatt) {
  const int64_t id = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname]) values ('Kühn', 'Jörg');"));
  G.Datensatz_ID = id;
  Teilnehmer t;
  ASSERT_TRUE(t.aktivieren());
  auto* knopf = t.findChild<QPushButton*>(QStringLiteral("Command13"));
  ASSERT_TRUE(knopf);
  ASSERT_TRUE(knopf->isEnabled());
  // No ends the matter after the question: one message, and no file.
  rekorder.antworten({AntwortNein});
  knopf->click();
  EXPECT_EQ(rekorder.texte(), QStringList{frage()});
  EXPECT_FALSE(QFile::exists(pdf));
  rekorder.antworten({AntwortJa});
  knopf->click();
  // The recorder keeps counting: the refused question, the repeated question and the confirmation
  // make three.
  ASSERT_EQ(rekorder.texte().size(), 3);
  EXPECT_EQ(rekorder.texte()[2], u"Stammdatenblatt wurde gedruckt.");
  EXPECT_EQ(rekorder.meldungen()[2].stil, Information);
  // The pages are joined with form feeds, so the search does not depend on which page a text lands
  // on.
  const QString text = test::PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(text.contains(u"Teilnehmerstammdaten"_qs));
  EXPECT_TRUE(text.contains(u"Kühn, Jörg"_qs));
}

TEST_F(Stammblattknoepfe, TeilnehmerformularOhneTeilnehmerFragtNicht) {
  G.Datensatz_ID = 0;
  Teilnehmer t;
  ASSERT_TRUE(t.aktivieren());
  // The button may be off without a participant; the handler itself checks as well.
  t.Command13_Click();
  EXPECT_EQ(rekorder.texte(), QStringList{u"Bitte markieren Sie zunächst einen Teilnehmer."_qs});
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Stammblattknoepfe, DozentenformularDrucktDasStammblatt) {
  const int64_t id = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [Doz_IBAN]) values ('Groß', 'Ute', "
                     "'DE02370602930000012345');"));
  G.Datensatz_ID = id;
  Dozenten d;
  d.aktivieren();
  auto* knopf = d.findChild<QPushButton*>(QStringLiteral("Command14"));
  ASSERT_TRUE(knopf);
  ASSERT_TRUE(knopf->isEnabled());
  rekorder.antworten({AntwortJa});
  knopf->click();
  // Question and confirmation are all that is shown; an error message in between would break the
  // comparison.
  EXPECT_EQ(rekorder.texte(), (QStringList{frage(), u"Stammdatenblatt wurde gedruckt."_qs}));
  const QStringList seiten = test::PDF_Seiten(pdf);
  // The lecturer's personal data are on the first page and his course assignments on the second,
  // which says so when there are none.
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(seiten[0].contains(u"Groß, Ute"_qs));
  EXPECT_TRUE(seiten[0].contains(u"DE02370602930000012345"_qs));
  EXPECT_TRUE(seiten[1].contains(u"keine Zuordnung definiert"_qs));
}

// A queue taken out of service: the question names it, the refusal is shown, and the
// form does not claim the sheet was printed.
TEST_F(Stammblattknoepfe, AbweisenderDruckerMeldetDenFehlerStattDesDrucks) {
  test::Druckserver server;
  // Without a running CUPS scheduler there is no queue to refuse a job, so the test is skipped
  // rather than failed.
  if (!server.laeuft()) GTEST_SKIP() << "kein CUPS-Scheduler: " << server.grund().toStdString();
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Empfang"))) << server.grund().toStdString();
  // cupsreject leaves the queue in place but makes it turn new jobs away.
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsreject"), {QStringLiteral("Empfang")}));
  // SetUp's redirection has to go first, or the sheet would land in the PDF file and never reach
  // the queue.
  Druck_in_PDF_umleiten({});
  G.Druckername = QStringLiteral("Empfang");
  G.Datensatz_ID = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname]) values ('Kühn', 'Jörg');"));
  Teilnehmer t;
  ASSERT_TRUE(t.aktivieren());
  rekorder.antworten({AntwortJa});
  t.findChild<QPushButton*>(QStringLiteral("Command13"))->click();
  // Cleared before the checks, because a failing ASSERT leaves the test at once and the printer
  // name would stay set for the next one.
  G.Druckername.clear();
  ASSERT_EQ(rekorder.texte().size(), 2) << rekorder.texte().join(u'\n').toStdString();
  EXPECT_EQ(rekorder.texte()[0], u"Möchten Sie das Stammdatenblatt auf Drucker Empfang ausgeben?");
  EXPECT_EQ(rekorder.texte()[1],
            u"Der Drucker\n\nEmpfang\n\nnimmt zur Zeit keine Druckaufträge an. Es wurde nichts gedruckt.");
  EXPECT_EQ(rekorder.meldungen()[1].stil, Kritisch);
  // The refusal is checked at the server too: the queue holds no job.
  EXPECT_TRUE(server.Auftraege(QStringLiteral("Empfang"), 0).empty());
}
