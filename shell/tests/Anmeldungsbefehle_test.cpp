/*
 * Triggers two participant menu items of the built main window and records which dialogs they
 * open, while a callback answers in place of the user; the menu must be locked meanwhile and free
 * again afterwards.
 */
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Main.h"

#include <QAction>
#include <QDialog>
#include <gtest/gtest.h>

using namespace velkaro;

// The participant menu opens the registration import and the registrations workbench.
TEST(Anmeldungsbefehle, OeffnenImportUndWerkbank) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  QStringList gezeigt;
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << d.objectName();
    EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
    return int(QDialog::Rejected);
  });
  haupt.Element(QStringLiteral("MTeilnehmer(24)"))->trigger();
  haupt.Element(QStringLiteral("MTeilnehmer(26)"))->trigger();
  // The callback refers to locals of this test, so it is taken out before they go.
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, (QStringList{"Anmeldungen_importieren", "Anmeldungen"}));
  EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
