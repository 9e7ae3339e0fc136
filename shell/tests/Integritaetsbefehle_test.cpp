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

// The menu item is level 1's, the eye icon the database menu's: levels 2 and 3 reach
// the tests through the icon only, and the dialog opens for whoever reaches it.
TEST(Integritaetsbefehle, MenuepunktEbeneEinsSymbolBisEbeneDrei) {
  const auto regeln = Sichtregeln();
  const Sichtregel* punkt = nullptr;
  const Sichtregel* symbol = nullptr;
  for (const Sichtelement& e : regeln) {
    if (e.element == u"MDB(2)") punkt = &e.regel;
    if (e.element == u"Picture1(15)") symbol = &e.regel;
  }
  ASSERT_TRUE(punkt && symbol);
  for (int ebene = 0; ebene <= 5; ++ebene) {
    EXPECT_EQ(Sichtbar(*punkt, ebene, 1), ebene == 1) << ebene;
    EXPECT_EQ(Sichtbar(*punkt, ebene, 1), Teilnahmen_loeschen_erlaubt(ebene)) << ebene;
    EXPECT_EQ(Sichtbar(*symbol, ebene, 1), ebene >= 1 && ebene <= 3) << ebene;
    EXPECT_EQ(Sichtbar(*symbol, ebene, 1), Datenintegritaet_erlaubt(ebene)) << ebene;
  }
}

// At levels 2 and 3 the icon opens the dialog; at 4 and 5 the icon is gone and the
// dialog refuses when reached all the same.
TEST(Integritaetsbefehle, SymbolOeffnetDenTestBisEbeneDrei) {
  test::Testanwendung();
  test::Testinstallation inst;
  for (int ebene = 1; ebene <= 5; ++ebene) {
    SCOPED_TRACE(ebene);
    G.Berechtigungen[0] = ebene;
    test::Meldungsrekorder rekorder;
    Main haupt;
    haupt.Menue_Berechtigung(ebene, 1);
    const bool darf = ebene <= 3;
    EXPECT_EQ(!haupt.Picture1[15]->isHidden(), darf);
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog&) {
      ++gezeigt;
      return int(QDialog::Rejected);
    });
    haupt.Picture1_Click(15);
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, darf ? 1 : 0);
    EXPECT_EQ(rekorder.texte(),
              darf ? QStringList{} : QStringList{u"Sie haben keine Berechtigung für den Datenintegritätstest."_qs});
  }
}
