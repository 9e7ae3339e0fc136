#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "integrity/Datenintegritaet.h"
#include "integrity/Integritaetstests.h"
#include "shell/Main.h"
#include "shell/Menuestatus.h"

#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velkaro;

// The menu item and the eye icon open the integrity dialog with the course values cleared.
TEST(Integritaetsbefehle, MenuepunktUndSymbolOeffnenDenIntegritaetstest) {
  test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Main haupt;
  haupt.Menue_Berechtigung(1, 1);
  for (const char* weg : {"MDB(2)", "Picture1(15)"}) {
    G.Kurs_ID = 4;
    G.Aufrufmodus_Kursart = 3;
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& d) {
      EXPECT_NE(dynamic_cast<Datenintegritaet*>(&d), nullptr) << weg;
      ++gezeigt;
      EXPECT_EQ(G.Kurs_ID, 0);
      EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Bearbeiten);
      EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_DB"))->isEnabled());
      return int(QDialog::Rejected);
    });
    if (QAction* aktion = haupt.Element(QString::fromUtf8(weg))) aktion->trigger();
    else haupt.Picture1[15]->click();
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 1) << weg;
    EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_DB"))->isEnabled()) << weg;
  }
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// One rule for the menu item, the icon and the dialog, at every level.
TEST(Integritaetsbefehle, MenuepunktSymbolUndDialogFolgenEinerRegel) {
  const auto regeln = Sichtregeln();
  const Sichtregel* punkt = nullptr;
  const Sichtregel* symbol = nullptr;
  for (const Sichtelement& e : regeln) {
    if (e.element == u"MDB(2)") punkt = &e.regel;
    if (e.element == u"Picture1(15)") symbol = &e.regel;
  }
  ASSERT_TRUE(punkt && symbol);
  for (int ebene = 0; ebene <= 5; ++ebene) {
    EXPECT_EQ(Sichtbar(*punkt, ebene, 1), Datenintegritaet_erlaubt(ebene)) << ebene;
    EXPECT_EQ(Sichtbar(*symbol, ebene, 1), Datenintegritaet_erlaubt(ebene)) << ebene;
  }
}
