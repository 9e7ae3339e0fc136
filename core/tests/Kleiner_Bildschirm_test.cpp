// Windows on a small screen (1024 x 600) under a real window manager: each fits the
// available area whatever gave it its size, scrolls where it cannot shrink, and the
// window manager's close does what the window's own cancel button does.
#include "core/Fenster.h"
#include "core/Fensterlage.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/tests/support/Bildschirm.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace velkaro;

namespace {

QString lage(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A form with a list, a panel with its own "Abbrechen" and the window's "Abbrechen".
struct Formular : QDialog {
  QPushButton* tafel_abbrechen = nullptr;
  QPushButton* abbrechen = nullptr;
  QStringList gedrueckt;
  explicit Formular(QWidget* eltern, QSize innen_mindestens = {}) : QDialog(eltern) {
    setWindowTitle(QStringLiteral("Benutzerprofile"));
    auto* l = new QVBoxLayout(this);
    auto* liste = new QTreeWidget(this);
    l->addWidget(liste);
    if (innen_mindestens.isValid()) {
      auto* gross = new QLabel(QStringLiteral("Feld"), this);
      gross->setMinimumSize(innen_mindestens);
      l->addWidget(gross);
    }
    auto* tafel = new QWidget(this);
    tafel_abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), tafel);
    l->addWidget(tafel);
    abbrechen = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                             QStringLiteral("Picture1"));
    l->addLayout(Knopfleiste({abbrechen}));
    connect(tafel_abbrechen, &QPushButton::clicked, this, [this] { gedrueckt << QStringLiteral("Tafel"); });
    connect(abbrechen, &QPushButton::clicked, this, [this] {
      gedrueckt << QStringLiteral("Abbrechen");
      done(QDialog::Rejected);
    });
    // The design size of the users' window: 911 x 737 points.
    Form_initialisieren(this, 13665, 11055);
  }
};

class KleinerBildschirm : public ::testing::Test {
protected:
  void SetUp() override {
    if (!bildschirm.laeuft()) GTEST_SKIP() << "no X server with a window manager: " << bildschirm.grund().toStdString();
    test::Testanwendung();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installation.emplace();
    G.Profilordner = profil.path() + u'/';
    haupt = test::Bildschirm::hauptfenster(900, 500);
    ASSERT_TRUE(haupt);
    Hauptfenster_setzen(haupt.get());
  }
  void TearDown() override {
    Hauptfenster_setzen(nullptr);
    haupt.reset();
    installation.reset();
  }

  // Shows the form through the program's road and, once the window manager has framed
  // it, runs pruefen on it; then Alt+F4 is pressed as a person would.
  void zeigen_und_schliessen(Formular& f, const std::function<void()>& pruefen) {
    bool geprueft = false;
    QTimer::singleShot(0, &f, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, 30000));
      QTest::qWait(800);
      pruefen();
      geprueft = true;
      const QString id = QString::number(f.winId());
      bildschirm.werkzeug(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
      bildschirm.werkzeug(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
      // Should the key not close it, the test ends the window itself.
      QTimer::singleShot(4000, &f, [&f] { f.done(QDialog::Accepted); });
    });
    Modal_zeigen(f);
    EXPECT_TRUE(geprueft);
  }

  QRect schirm() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  test::Bildschirm& bildschirm = test::Bildschirm::starten(1024, 600);
  std::optional<test::Testinstallation> installation;
  QTemporaryDir profil;
  std::unique_ptr<QMainWindow> haupt;
};

} // namespace

// At its design size the window would reach below the screen: it opens inside the
// available area, and Alt+F4 presses its own "Abbrechen", not the panel's.
TEST_F(KleinerBildschirm, FensterInDerEntwurfsgroesseWirdEingepasst) {
  Formular f(haupt.get());
  zeigen_und_schliessen(f, [&] {
    EXPECT_TRUE(schirm().contains(f.frameGeometry())) << lage(f.frameGeometry()).toStdString() << " in "
                                                      << lage(schirm()).toStdString();
    EXPECT_FALSE(f.findChild<QScrollArea*>(QStringLiteral("Rollflaeche")));
  });
  EXPECT_EQ(f.gedrueckt, QStringList{QStringLiteral("Abbrechen")});
  EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

// A window whose content cannot shrink to the screen scrolls: its frame fits, its
// button is reached through the scrolling area, Alt+F4 still cancels.
TEST_F(KleinerBildschirm, FensterDasNichtSchrumpftRollt) {
  Formular f(haupt.get(), QSize(1100, 700));
  zeigen_und_schliessen(f, [&] {
    EXPECT_TRUE(schirm().contains(f.frameGeometry())) << lage(f.frameGeometry()).toStdString() << " in "
                                                      << lage(schirm()).toStdString();
    auto* flaeche = f.findChild<QScrollArea*>(QStringLiteral("Rollflaeche"));
    ASSERT_TRUE(flaeche);
    EXPECT_TRUE(flaeche->widget()->isAncestorOf(f.abbrechen));
    flaeche->ensureWidgetVisible(f.abbrechen);
    QApplication::processEvents();
    const QRect knopf(f.abbrechen->mapTo(&f, QPoint(0, 0)), f.abbrechen->size());
    EXPECT_TRUE(f.rect().contains(knopf)) << lage(knopf).toStdString();
  });
  EXPECT_EQ(f.gedrueckt, QStringList{QStringLiteral("Abbrechen")});
  EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

// While the window's own button is disabled the window manager's close does nothing.
TEST_F(KleinerBildschirm, OhneFreienAbbruchBleibtDasFensterOffen) {
  Formular f(haupt.get());
  f.abbrechen->setEnabled(false);
  zeigen_und_schliessen(f, [] {});
  EXPECT_EQ(f.gedrueckt, QStringList{});
  EXPECT_EQ(f.result(), int(QDialog::Accepted));
}
