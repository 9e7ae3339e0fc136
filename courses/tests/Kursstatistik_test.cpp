// The course overview and the course form show the statistic of their course in the
// preview, whose print button prints it.
#include "core/Fenster.h"
#include "core/Sperren.h"
#include "courses/Kurswahl.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Kursstatistik : public Kursformulartest {
protected:
  void SetUp() override {
    Kursformulartest::SetUp();
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {});
    pdf = ordner.filePath(QStringLiteral("statistik.pdf"));
    Druck_in_PDF_umleiten(pdf);
    // The preview window: how many pages it shows, then its print button.
    Modalanzeiger_setzen([this](QDialog& d) {
      auto* fenster = qobject_cast<Anzeige*>(&d);
      if (!fenster) return int(QDialog::Rejected);
      fenster->show();
      seiten << fenster->Seitenanzahl();
      if (auto* drucken = fenster->findChild<QPushButton*>(QStringLiteral("Command6"))) drucken->click();
      fenster->close();
      return 0;
    });
  }
  void TearDown() override {
    Modalanzeiger_setzen({});
    Druck_in_PDF_umleiten({});
  }
  // The printed statistic names its course in the head.
  bool gedruckt_fuer(int64_t kurs) {
    const QStringList s = PDF_Seiten(pdf);
    return s.size() == 2 && s[0].contains(QStringLiteral("Einzelkursstatistik")) &&
           s[0].contains(QRegularExpression(QStringLiteral("ID +%1\\s").arg(kurs)));
  }

  QTemporaryDir ordner;
  QString pdf;
  QList<int> seiten;
};

} // namespace

TEST_F(Kursstatistik, AusDerKursuebersicht) {
  G.Kurs_ID = 3;
  Kurswahl f;
  ASSERT_TRUE(f.aktivieren());
  f.show();
  // The demo courses begin in the coming year.
  f.Text1[0]->setText(QStringLiteral("01.01.2027"));
  f.Text1[1]->setText(QStringLiteral("31.12.2027"));
  f.Filter_anwenden(3);
  ASSERT_EQ(f.Ausgewaehlter_Kurs(), 3);
  ASSERT_TRUE(f.Command5->isEnabled());
  f.Command5->click();
  EXPECT_EQ(seiten, QList<int>{2});
  EXPECT_EQ(G.Anzeige_Auswertung, 10);
  EXPECT_EQ(G.Anzeige_KursID, 3);
  EXPECT_TRUE(gedruckt_fuer(3));
  // The context menu's entry does the same; the course stays selected.
  QFile::remove(pdf);
  ASSERT_TRUE(f.Pop_Kurse1[10]->isEnabled());
  f.Pop_Kurse1[10]->trigger();
  EXPECT_EQ(seiten, (QList<int>{2, 2}));
  EXPECT_TRUE(gedruckt_fuer(3));
  EXPECT_EQ(f.Ausgewaehlter_Kurs(), 3);
}

TEST_F(Kursstatistik, AusDemKursformular) {
  auto f = oeffnen(3);
  auto* knopf = qobject_cast<QPushButton*>(element(*f, "Command3"));
  ASSERT_TRUE(knopf && knopf->isEnabled());
  knopf->click();
  EXPECT_EQ(seiten, QList<int>{2});
  EXPECT_EQ(G.Anzeige_KursID, 3);
  EXPECT_TRUE(gedruckt_fuer(3));
  // The form shows its course as before.
  EXPECT_EQ(f->Aktuelle_Kurs_ID, 3);
  EXPECT_EQ(f->textfeld(Kursfeld::Nummer)->text(), u"27-YOG-01");
  EXPECT_TRUE(rekorder.texte().filter(QStringLiteral("Fehler")).isEmpty()) << rekorder.texte().join(u'|').toStdString();
}
