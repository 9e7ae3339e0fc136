// What a person sees under a real window manager on a virtual display: notices that
// reach the user while a modal dialog runs, and the middle-button paste of the X
// selection through the key rule.
#include "core/AussenProgramme.h"
#include "core/Eingabesteuerung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Bildschirm.h"
#include "core/tests/support/Testinstallation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

bool warten_bis(const std::function<bool()>& bedingung, int ms = 10000) {
  const QDeadlineTimer frist(ms);
  while (!bedingung()) {
    if (frist.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

QMessageBox* sichtbare_box(const QString& teiltext) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().contains(teiltext)) return b;
  return nullptr;
}

QAbstractButton* knopf(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

class AufDemBildschirm : public ::testing::Test {
protected:
  void SetUp() override {
    if (!bildschirm.laeuft()) GTEST_SKIP() << "no X server with a window manager: " << bildschirm.grund().toStdString();
    test::Testanwendung();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    G.Programmtitel = QStringLiteral("Velkaro");
    haupt = std::make_unique<QMainWindow>();
    haupt->setWindowTitle(QStringLiteral("Velkaro"));
    haupt->resize(900, 600);
    haupt->show();
    if (!QTest::qWaitForWindowExposed(haupt.get(), 10000)) {
      // The first window of a fresh window manager may be lost; mapped again it is not.
      haupt->hide();
      haupt->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(haupt.get(), 30000));
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != haupt.get() && w->isVisible()) w->close();
    haupt.reset();
  }

  // A real click of the window manager's pointer on the middle of a widget.
  void klicken(QWidget* w, int taste = 1) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window(), 30000));
    // The window manager places the window after it is mapped.
    QTest::qWait(200);
    const QPoint p = w->mapToGlobal(w->rect().center());
    bildschirm.werkzeug(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                         QString::number(p.y()), QStringLiteral("click"), QString::number(taste)});
  }

  // Whether the window manager stacks w above every other client window.
  bool zuoberst(const QWidget* w) {
    const QStringList s = bildschirm.stapel();
    return !s.isEmpty() && s.last() == test::Bildschirm::fenster_id(w);
  }

  test::Bildschirm& bildschirm = test::Bildschirm::starten();
  std::unique_ptr<QMainWindow> haupt;
};

} // namespace

// The notice after a question in a modal dialog belongs to that dialog: it is on top
// and its OK takes a real click while the dialog runs on.
TEST_F(AufDemBildschirm, HinweisNachEinerFrageImModalenDialogIstObenUndKlickbar) {
  QDialog dialog(haupt.get());
  dialog.setWindowTitle(QStringLiteral("Lastschrift"));
  dialog.resize(500, 350);
  bool gesehen = false, oben = false, geschlossen = false, dialog_lief = false;
  QWidget* eltern = nullptr;
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // The question box is answered by a real click on "Ja".
    QTimer::singleShot(0, [&] {
      QMessageBox* frage = nullptr;
      ASSERT_TRUE(warten_bis([&] { return (frage = sichtbare_box(QStringLiteral("Datei erstellen?"))) != nullptr; }));
      EXPECT_EQ(frage->parentWidget(), &dialog);
      klicken(knopf(frage, QStringLiteral("&Ja")));
    });
    EXPECT_EQ(Meldung(QStringLiteral("Datei erstellen?"), Frage + JaNein), AntwortJa);
    // Just after the question box closed: no window is active yet.
    Hinweis(QStringLiteral("Für Dateien dieser Art ist kein Programm eingerichtet."));
    QMessageBox* hinweis = sichtbare_box(QStringLiteral("kein Programm eingerichtet"));
    ASSERT_NE(hinweis, nullptr);
    eltern = hinweis->parentWidget();
    gesehen = QTest::qWaitForWindowExposed(hinweis, 30000);
    oben = warten_bis([&] { return zuoberst(hinweis); });
    QPointer<QMessageBox> verfolgt(hinweis);
    klicken(knopf(hinweis, QStringLiteral("OK")));
    geschlossen = warten_bis([&] { return !verfolgt || !verfolgt->isVisible(); });
    dialog_lief = dialog.isVisible();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(eltern, &dialog);
  EXPECT_TRUE(gesehen);
  EXPECT_TRUE(oben) << bildschirm.stapel().join(u' ').toStdString();
  EXPECT_TRUE(geschlossen);
  EXPECT_TRUE(dialog_lief);
}

// After the dialog ended, two notices go to the main window; both show on top of it,
// neither hides below it, and each closes by its own OK.
TEST_F(AufDemBildschirm, HinweiseNachDemDialogGehoerenDemHauptfenster) {
  {
    QDialog dialog(haupt.get());
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.exec();
  }
  Hinweis(QStringLiteral("Erster Hinweis"));
  Hinweis(QStringLiteral("Zweiter Hinweis"));
  QMessageBox* erster = sichtbare_box(QStringLiteral("Erster Hinweis"));
  QMessageBox* zweiter = sichtbare_box(QStringLiteral("Zweiter Hinweis"));
  ASSERT_NE(erster, nullptr);
  ASSERT_NE(zweiter, nullptr);
  EXPECT_EQ(erster->parentWidget(), haupt.get());
  EXPECT_EQ(zweiter->parentWidget(), haupt.get());
  ASSERT_TRUE(warten_bis([&] { return zuoberst(zweiter); })) << bildschirm.stapel().join(u' ').toStdString();
  const QStringList stapel = bildschirm.stapel();
  EXPECT_GT(stapel.indexOf(test::Bildschirm::fenster_id(erster)), stapel.indexOf(test::Bildschirm::fenster_id(haupt.get())));
  QPointer<QMessageBox> z(zweiter), e(erster);
  klicken(knopf(zweiter, QStringLiteral("OK")));
  EXPECT_TRUE(warten_bis([&] { return !z || !z->isVisible(); }));
  ASSERT_TRUE(e && e->isVisible());
  klicken(knopf(erster, QStringLiteral("OK")));
  EXPECT_TRUE(warten_bis([&] { return !e || !e->isVisible(); }));
}

// The X selection pasted by the middle button goes through the field's rule, as the
// same text typed does.
TEST_F(AufDemBildschirm, MittelklickFuegtDieAuswahlDurchDieTastenregelEin) {
  QDialog dialog(haupt.get());
  auto* l = new QVBoxLayout(&dialog);
  auto* betrag = new QLineEdit(&dialog);
  l->addWidget(betrag);
  betrag->setMaxLength(7);
  Eingabefeld_einrichten(betrag, QStringLiteral("-32"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
  // The selection as the X server hands it out.
  QGuiApplication::clipboard()->setText(QStringLiteral("1a2,3x45"), QClipboard::Selection);
  ASSERT_TRUE(warten_bis(
      [] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == QStringLiteral("1a2,3x45"); }));
  klicken(betrag, 2);
  EXPECT_TRUE(warten_bis([&] { return !betrag->text().isEmpty(); }));
  EXPECT_EQ(betrag->text(), QStringLiteral("12.34"));

  // A read-only field takes nothing.
  betrag->clear();
  betrag->setReadOnly(true);
  klicken(betrag, 2);
  QTest::qWait(300);
  EXPECT_EQ(betrag->text(), QString());
}
