// The direct-debit run as a person sees it under a real window manager: the notice
// about the file's view stays readable through the chain of questions that follow it
// and outlives the dialog.
#include "core/Meldungen.h"
#include "core/tests/support/Bildschirm.h"
#include "debit/Bankdateien.h"
#include "debit/tests/Einzugsbestand.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace velkaro;
using namespace velkaro::test;

namespace {

QMessageBox* sichtbarer_hinweis(const QString& teiltext) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w);
        b && b->isVisible() && b->property("Hinweis").toBool() && b->text().contains(teiltext))
      return b;
  return nullptr;
}

class Einzugsfenster : public Einzugsbestand {
protected:
  void SetUp() override {
    if (!bildschirm.laeuft()) GTEST_SKIP() << "no X server with a window manager: " << bildschirm.grund().toStdString();
    Einzugsbestand::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    haupt = Bildschirm::hauptfenster(900, 600);
    ASSERT_TRUE(haupt);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != haupt.get() && w->isVisible()) w->close();
    haupt.reset();
    Einzugsbestand::TearDown();
  }

  // Each modal box is answered as a person would, "Ja" to every question, once the
  // window manager has stacked it; the stacking is kept from just before each answer.
  void Fragen_beantworten() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      // Marked on the box itself: a later box may take the same address.
      if (!box || !box->isVisible() || !box->isModal() || box->property("beantwortet").toBool()) continue;
      box->setProperty("beantwortet", true);
      QTimer::singleShot(400, box, [this, box] {
        stapel_vor_antwort_ << bildschirm.stapel();
        texte_ << box->text();
        ids_ << Bildschirm::fenster_id(box);
        QAbstractButton* ja = box->button(QMessageBox::Yes);
        (ja ? ja : box->button(QMessageBox::Ok))->click();
      });
    }
  }

  Bildschirm& bildschirm = Bildschirm::starten();
  std::unique_ptr<QMainWindow> haupt;
  QList<QStringList> stapel_vor_antwort_;
  QStringList texte_, ids_;
};

int Stelle(const QStringList& stapel, const QWidget* w) { return int(stapel.indexOf(Bildschirm::fenster_id(w))); }

// File, protocol and note, the view (no program for it here), the posting question and
// its answer, the copy dialog: the notice is above the dialog whenever a box has closed,
// and when the dialog closes it moves to the main window, on top and readable.
TEST_F(Einzugsfenster, HinweisZurAnsichtBleibtUeberDemDialogUndUeberlebtIhn) {
  Drei_Schuldner_anlegen();
  aussen_.antworten({AussenKeinProgramm});
  QTimer beantworter;
  QObject::connect(&beantworter, &QTimer::timeout, [this] { Fragen_beantworten(); });
  beantworter.start(50);
  // The copy dialog is shown for real and closed by its Abbrechen.
  Modalanzeiger_setzen({});
  // While the run works (no event loop turns), the answered start question is gone
  // from the screen, not left standing there.
  QStringList stapel_im_lauf;
  QString startfrage;
  Einzugspause_setzen([&](int) {
    if (!stapel_im_lauf.isEmpty() || ids_.isEmpty()) return;
    startfrage = ids_.first();
    QThread::msleep(500);
    stapel_im_lauf = bildschirm.stapel();
  });

  QPointer<QMessageBox> hinweis;
  bool ueber_dem_dialog_nach_dem_lauf = false;
  QStringList stapel_nach_dem_lauf;
  DATA d(haupt.get());
  QTimer::singleShot(0, &d, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 30000));
    QTimer kopie_schliessen;
    QObject::connect(&kopie_schliessen, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("DATA_Kopie") && w->isVisible())
          QTimer::singleShot(400, w, [w] {
            for (QPushButton* k : w->findChildren<QPushButton*>())
              if (QString(k->text()).remove(u'&').trimmed() == QStringLiteral("Abbrechen") && k->isVisible()) {
                k->click();
                return;
              }
          });
    });
    kopie_schliessen.start(300);
    d.Command2_Click();
    kopie_schliessen.stop();
    hinweis = sichtbarer_hinweis(QStringLiteral(".html"));
    ASSERT_TRUE(hinweis);
    EXPECT_EQ(hinweis->parentWidget(), &d);
    const QDeadlineTimer frist(10000);
    while (!frist.hasExpired() && !ueber_dem_dialog_nach_dem_lauf) {
      QTest::qWait(100);
      stapel_nach_dem_lauf = bildschirm.stapel();
      ueber_dem_dialog_nach_dem_lauf = Stelle(stapel_nach_dem_lauf, hinweis) > Stelle(stapel_nach_dem_lauf, &d);
    }
    d.Command1_Click();
  });
  ASSERT_TRUE(d.aktivieren());
  Modal_zeigen(d);
  beantworter.stop();

  // The questions of the chain came, each above the dialog.
  EXPECT_TRUE(texte_.filter(QStringLiteral("Lastschrifteinzug der Teilnahmegebühren beginnen")).size() == 1)
      << texte_.join(u'|').toStdString();
  EXPECT_EQ(texte_.filter(QStringLiteral("wurden als gezahlt verbucht")).size(), 1) << texte_.join(u'|').toStdString();
  EXPECT_TRUE(ueber_dem_dialog_nach_dem_lauf) << stapel_nach_dem_lauf.join(u' ').toStdString();
  ASSERT_FALSE(stapel_im_lauf.isEmpty());
  EXPECT_FALSE(stapel_im_lauf.contains(startfrage)) << stapel_im_lauf.join(u' ').toStdString();

  // The dialog is gone, the notice is not: it belongs to the main window and is on top.
  ASSERT_TRUE(hinweis);
  EXPECT_TRUE(hinweis->isVisible());
  EXPECT_EQ(hinweis->parentWidget(), haupt.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hinweis, 10000));
  QStringList stapel;
  const QDeadlineTimer frist(10000);
  while (!frist.hasExpired()) {
    stapel = bildschirm.stapel();
    if (!stapel.isEmpty() && stapel.last() == Bildschirm::fenster_id(hinweis)) break;
    QTest::qWait(100);
  }
  EXPECT_EQ(stapel.isEmpty() ? QString() : stapel.last(), Bildschirm::fenster_id(hinweis)) << stapel.join(u' ').toStdString();
  EXPECT_GT(Stelle(stapel, hinweis), Stelle(stapel, haupt.get()));
  hinweis->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hinweis; }, 5000));
}

} // namespace
