#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Kursbearbeitung.h"
#include "shell/Main.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace velkaro;

TEST(Kursbefehle, NeuerKursOeffnetDasKursformularFuerEinenNeuenKurs) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  G.Kurs_ID = 3;
  G.Aufrufmodus_Kurs = 1;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& form = dynamic_cast<Kursbearbeitung&>(d);
    ++gezeigt;
    EXPECT_TRUE(form.Neuanlage);
    EXPECT_EQ(form.Aktuelle_Kurs_ID, 0);
    EXPECT_EQ(G.Kurs_ID, 0);
    EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Kurse"))->isEnabled());
    return int(QDialog::Rejected);
  });
  haupt.Element(QStringLiteral("MKurs(2)"))->trigger();
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(G.Aufrufmodus_Kurs, 2);
  EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Kurse"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
