/*
 * Runs menu commands of a real main window and inspects the dialog each one opens. A callback set
 * with Modalanzeiger_setzen receives the dialog, checks it and the global state while the command
 * is still running, and returns Rejected as its result. What must hold afterwards is checked once
 * the command has returned.
 */
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/DATA.h"
#include "debit/Sepa_Umstellung.h"
#include "shell/Main.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;

// "Teilnahmegebühren einziehen" and the disc icon open the direct-debit dialog, which
// holds the lock of the run while it is shown.
TEST(Einzugsbefehle, MenuepunktUndSymbolOeffnenDenGebuehreneinzug) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  for (int weg = 0; weg < 2; ++weg) {
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& d) {
      // The cast to a reference throws if another dialog arrives, so a wrong window fails the
      // test.
      auto& form = dynamic_cast<DATA&>(d);
      ++gezeigt;
      EXPECT_EQ(form.windowTitle(), QStringLiteral("Gebühreneinzug"));
      EXPECT_TRUE(form.Command2->isEnabled());
      bool gesperrt = false;
      for (const Sperreintrag& e : Sperren_lesen()) gesperrt |= e.bereich == 4 && e.benutzer == G.Benutzername;
      EXPECT_TRUE(gesperrt);
      EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
      form.Command1->click();
      return int(QDialog::Rejected);
    });
    // Pass 0 takes the menu item, pass 1 the icon. Both use the same main window, so the second
    // starts from what the first left behind.
    if (weg == 0) haupt.Element(QStringLiteral("MTeilnehmer(90)"))->trigger();
    else haupt.Picture1_Click(16);
    // The callback refers to locals of this pass and must be removed before they go out of scope.
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 1) << weg;
    EXPECT_TRUE(Sperren_lesen().empty());
    EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
  }
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// "Datenbank" → "Sepa-Umstellung" opens the SEPA test with the hand-over values cleared.
TEST(Einzugsbefehle, SepaUmstellungOeffnetDieSepaPruefung) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  G.Aufrufmodus_Kursart = 3;
  // A nonzero id is planted so that the 0 seen in the dialog proves the command cleared it.
  G.Kurs_ID = 17;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& form = dynamic_cast<Sepa_Umstellung&>(d);
    ++gezeigt;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SEPA - Prüfung"));
    EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Bearbeiten);
    EXPECT_EQ(G.Kurs_ID, 0);
    return int(QDialog::Rejected);
  });
  haupt.Element(QStringLiteral("MDB(10)"))->trigger();
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 1);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
