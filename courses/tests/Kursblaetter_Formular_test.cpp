// The course form's master sheet button and the attendance list of its participant
// menu on the demo installation, printed to a PDF file and read back.
#include "courses/tests/Kursbearbeitung_hilfe.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velkaro;
using namespace velkaro::test;

// Fixture that sends printing into a PDF inside a temporary folder, which QTemporaryDir deletes
// together with the fixture.
class Kursblaetter_Formular : public Kursformulartest {
protected:
  void SetUp() override {
    Kursformulartest::SetUp();
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("blatt.pdf"));
    Druck_in_PDF_umleiten(pdf);
  }
  // The redirection is set through a free function and not held by the fixture, so it is reset
  // here with an empty path; otherwise later tests would still print to this folder.
  void TearDown() override { Druck_in_PDF_umleiten({}); }
  QString drucker() const { return QStringLiteral("PDF-Datei ") + QDir::toNativeSeparators(pdf); }

  QTemporaryDir ordner;
  QString pdf;
};

// Course 3 "27-YOG-01" with Weiß (3) enrolled.
TEST_F(Kursblaetter_Formular, StammblattknopfDrucktDenKurs) {
  auto f = oeffnen(3);
  ASSERT_TRUE(f->Command11->isEnabled());
  // The answer has to be queued before the click, because the question is asked while the click is
  // being handled.
  rekorder.antworten({AntwortJa});
  f->Command11->click();
  EXPECT_EQ(rekorder.texte(), (QStringList{QStringLiteral("Möchten Sie das Stammdatenblatt auf Drucker ") + drucker() +
                                               QStringLiteral(" ausgeben?"),
                                           u"Stammdatenblatt wurde gedruckt."_qs}));
  const QString text = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(text.contains(u"Kursstammdaten"_qs));
  EXPECT_TRUE(text.contains(u"27-YOG-01"_qs));
}

TEST_F(Kursblaetter_Formular, AnwesenheitslisteAusDemTeilnehmermenue) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  ASSERT_TRUE(f->Pop_Tln1[15]->isEnabled());
  rekorder.antworten({AntwortNein});
  f->Pop_Tln1[15]->trigger();
  EXPECT_EQ(rekorder.texte(), QStringList{QStringLiteral("Möchten Sie eine Anwesenheitsliste auf ") + drucker() +
                                          QStringLiteral(" drucken?")});
  EXPECT_FALSE(QFile::exists(pdf));
  // A leftover count of 57 makes the last check meaningful: if numbering went on from there, the
  // text would hold "Seite 57" or higher and not "Seite 1".
  G.Seitenzaehler = 57;
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[15]->trigger();
  // The recorder keeps the texts of both runs: the declined question, the repeated question, then
  // the confirmation at index 2.
  ASSERT_EQ(rekorder.texte().size(), 3);
  EXPECT_EQ(rekorder.texte()[2], u"Anwesenheitsliste wurde gedruckt.");
  const QString text = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(text.contains(u"Anwesenheitsliste"_qs));
  EXPECT_TRUE(text.contains(u"Weiß, Sabine"_qs));
  EXPECT_TRUE(text.contains(u"Seite 1"_qs)); // numbered from 1 whatever ran before
}
