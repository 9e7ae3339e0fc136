#include "core/Fenster.h"
#include "core/Fensterlage.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace velkaro;

namespace {

// A window with one list whose columns start far too narrow for their rows.
struct Listenfenster : QDialog {
  QTreeWidget* liste = new QTreeWidget(this);
  Listenfenster() {
    setObjectName(QStringLiteral("Listenfenster"));
    liste->setObjectName(QStringLiteral("ListView1"));
    liste->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Ort")});
    for (int i = 0; i < 3; ++i) liste->setColumnWidth(i, 20);
    liste->addTopLevelItem(new QTreeWidgetItem(QStringList{
        QStringLiteral("26-FOTO-0001"), QStringLiteral("Beck, Sebastian-Maximilian"), QStringLiteral("Ort")}));
    (new QVBoxLayout(this))->addWidget(liste);
    resize(300, 200);
  }
};

int inhalt(QAbstractItemView* liste, int spalte) { return liste->sizeHintForColumn(spalte); }

// Shows the window through the program's one road, lets drive() act on it, hides it.
void zeigen(Listenfenster& f, const std::function<void(Listenfenster&)>& drive) {
  Modalanzeiger_setzen([&](QDialog&) {
    f.show();
    drive(f);
    f.hide();
    return int(QDialog::Accepted);
  });
  Modal_zeigen(f);
  Modalanzeiger_setzen({});
}

} // namespace

TEST(Fensterlage, SpaltenNachInhaltUndLageJeArbeitsplatzUndBenutzer) {
  test::Testanwendung();
  test::Testinstallation installation;
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  G.Benutzername = QStringLiteral("ANNA");

  // At the first opening the columns take their content's width and stay resizable.
  {
    Listenfenster f;
    zeigen(f, [](Listenfenster& f) {
      QHeaderView* k = f.liste->header();
      for (int i = 0; i < 2; ++i) {
        EXPECT_GE(k->sectionSize(i), inhalt(f.liste, i)) << i;
        EXPECT_GT(k->sectionSize(i), 20) << i;
        EXPECT_EQ(k->sectionResizeMode(i), QHeaderView::Interactive);
      }
      // The user widens the window and sets his own widths.
      f.resize(520, 340);
      k->resizeSection(0, 150);
      k->resizeSection(1, 90);
    });
  }
  // Kept in the workstation's own profile, not in the shared program folder.
  EXPECT_TRUE(QFile::exists(G.Profilordner + QString::fromLatin1(Fensterlagendatei)));
  EXPECT_TRUE(QDir(installation.programmordner()).entryList({QStringLiteral("Fensterlagen*")}).isEmpty());
  {
    Listenfenster f;
    zeigen(f, [](Listenfenster& f) {
      EXPECT_EQ(f.size(), QSize(520, 340));
      EXPECT_EQ(f.liste->header()->sectionSize(0), 150);
      EXPECT_EQ(f.liste->header()->sectionSize(1), 90);
    });
  }
  // Another user at the same workstation keeps his own.
  G.Benutzername = QStringLiteral("BERND");
  {
    Listenfenster f;
    zeigen(f, [](Listenfenster& f) {
      EXPECT_EQ(f.size(), QSize(300, 200));
      EXPECT_GE(f.liste->header()->sectionSize(1), inhalt(f.liste, 1));
      EXPECT_NE(f.liste->header()->sectionSize(1), 90);
    });
  }
}

// Rows that come after the window opened widen their columns at once; a column the
// user set by hand keeps his width.
TEST(Fensterlage, SpaltenFolgenEinerSpaeterenFuellung) {
  test::Testanwendung();
  test::Testinstallation installation;
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  Listenfenster f;
  f.liste->clear();
  zeigen(f, [](Listenfenster& f) {
    QHeaderView* k = f.liste->header();
    const int leer = k->sectionSize(1);
    k->resizeSection(0, 40); // the user narrows "Nr" on purpose
    f.liste->addTopLevelItem(new QTreeWidgetItem(QStringList{
        QStringLiteral("22.09.2026"), QStringLiteral("Kursgebühr 26-PIL-03 - Pilates am Mittwochabend"),
        QStringLiteral("Ein sehr langer Ortsname")}));
    QApplication::processEvents();
    EXPECT_GE(k->sectionSize(1), inhalt(f.liste, 1));
    EXPECT_GT(k->sectionSize(1), leer);
    EXPECT_EQ(k->sectionSize(0), 40);
  });
  // Kept with the mark of the hand: the next opening keeps it too.
  Listenfenster g;
  zeigen(g, [](Listenfenster& g) {
    EXPECT_EQ(g.liste->header()->sectionSize(0), 40);
    EXPECT_GE(g.liste->header()->sectionSize(1), inhalt(g.liste, 1));
  });
}

// A list that shows lecturers or participants keeps widths per kind.
TEST(Fensterlage, BreitenJeListenart) {
  test::Testanwendung();
  test::Testinstallation installation;
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  Listenfenster f;
  zeigen(f, [](Listenfenster& f) {
    Listenart_setzen(f.liste, QStringLiteral("Dozenten"));
    f.liste->header()->resizeSection(0, 140);
    Listenart_setzen(f.liste, QStringLiteral("Teilnehmer"));
    f.liste->header()->resizeSection(0, 60);
    Listenart_setzen(f.liste, QStringLiteral("Dozenten"));
    EXPECT_EQ(f.liste->header()->sectionSize(0), 140);
    Listenart_setzen(f.liste, QStringLiteral("Teilnehmer"));
    EXPECT_EQ(f.liste->header()->sectionSize(0), 60);
  });
}

// A size kept on a large screen comes back no larger than this screen's available area;
// a window that keeps no size (the preview) is never given one.
TEST(Fensterlage, GroesseNurInnerhalbDesBildschirms) {
  test::Testanwendung();
  test::Testinstallation installation;
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  const QRect schirm = QGuiApplication::primaryScreen()->availableGeometry();
  {
    Listenfenster f;
    zeigen(f, [&](Listenfenster& f) { f.resize(schirm.width() + 600, schirm.height() + 400); });
  }
  {
    Listenfenster f;
    zeigen(f, [&](Listenfenster& f) {
      EXPECT_LE(f.width(), schirm.width());
      EXPECT_LE(f.height(), schirm.height());
      const QRect g = f.frameGeometry();
      EXPECT_TRUE(schirm.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << " in "
                                      << schirm.x() << "," << schirm.y() << " " << schirm.width() << "x"
                                      << schirm.height();
    });
  }
  for (int i = 0; i < 2; ++i) {
    Listenfenster f;
    f.setProperty("Groesse_merken", false);
    zeigen(f, [&](Listenfenster& f) {
      EXPECT_EQ(f.size(), QSize(300, 200)) << i;
      f.resize(250, 180);
    });
  }
}

// A list filled while its page is hidden gets its columns fitted when the page is shown,
// and those widths, not the cut ones, are kept.
TEST(Fensterlage, ListeAufVerborgenerSeiteWirdBeimZeigenEingepasst) {
  test::Testanwendung();
  test::Testinstallation installation;
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  QDialog f;
  f.setObjectName(QStringLiteral("Reiterfenster"));
  auto* reiter = new QTabWidget(&f);
  (new QVBoxLayout(&f))->addWidget(reiter);
  reiter->addTab(new QWidget, QStringLiteral("Person"));
  auto* liste = new QTreeWidget;
  liste->setObjectName(QStringLiteral("ListView2"));
  liste->setHeaderLabels({QStringLiteral("Zeitraum"), QStringLiteral("Kurs")});
  for (int i = 0; i < 2; ++i) liste->setColumnWidth(i, 30);
  reiter->addTab(liste, QStringLiteral("Kursteilnahmen"));
  f.resize(500, 300);
  Modalanzeiger_setzen([&](QDialog&) {
    f.show();
    QApplication::processEvents();
    // Filled by the activation of the record while its page is not shown.
    liste->addTopLevelItem(new QTreeWidgetItem(
        QStringList{QStringLiteral("08.09.2026 - 15.12.2026"), QStringLiteral("26-TOEPFERN-01 Töpfern für Anfänger")}));
    QApplication::processEvents();
    EXPECT_FALSE(liste->isVisible());
    reiter->setCurrentIndex(1);
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) EXPECT_GE(liste->header()->sectionSize(i), inhalt(liste, i)) << i;
    f.hide();
    return int(QDialog::Accepted);
  });
  Modal_zeigen(f);
  Modalanzeiger_setzen({});
  const QStringList breiten = INI_lesen(QStringLiteral("Fenster_") + G.Benutzername,
                                        QStringLiteral("Reiterfenster_ListView2"), QString(), QStringLiteral("Fensterlagen.ini"))
                                  .split(u';');
  ASSERT_EQ(breiten.size(), 2);
  EXPECT_GE(breiten[0].toInt(), inhalt(liste, 0));
}
