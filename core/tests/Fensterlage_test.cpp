#include "core/Fenster.h"
#include "core/Fensterlage.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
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
