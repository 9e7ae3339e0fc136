/*
 * Triggers three evaluation items of one main window in turn and checks, from inside the callback
 * that receives the dialog, that each preselects its own list type. The menu must be disabled
 * while the dialog is up and enabled again once the command returns.
 */
#include "billing/FinanzListen.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Main.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;

// "Auswertungen" opens the finance list dialog with the list of its item chosen.
TEST(Finanzbefehle, AuswertungenOeffnenDieFinanzlistenMitIhremListentyp) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  const std::pair<int, const char*> punkte[] = {
      {3, "Sollstellungsnachweis"}, {4, "Umsatznachweis"}, {5, "Finanzübersicht"}};
  for (const auto& [index, listentyp] : punkte) {
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& d) {
      auto& form = dynamic_cast<FinanzListen&>(d);
      ++gezeigt;
      // The mode is the item's index less 2: items 3, 4 and 5 give 1, 2 and 3.
      EXPECT_EQ(G.Aufrufmodus_Listen, index - 2);
      EXPECT_EQ(form.Combo4->currentText(), QString::fromUtf8(listentyp));
      // Command4 is enabled for items 3 and 4 and disabled for 5.
      EXPECT_EQ(form.Command4->isEnabled(), index != 5);
      EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Statistik"))->isEnabled());
      return int(QDialog::Rejected);
    });
    haupt.Element(QStringLiteral("MStatistik(%1)").arg(index))->trigger();
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 1) << index;
    EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Statistik"))->isEnabled());
  }
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
