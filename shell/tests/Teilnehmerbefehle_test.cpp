/*
 * Opens the participant form through two menu items and the icon and checks the state it starts
 * in. A callback takes the place of the modal display, so the form and the main window are
 * inspected while the form counts as open; it then returns as rejected and the checks after the
 * call run.
 */
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Teilnehmer.h"
#include "shell/Main.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
struct Fall {
  const char* element; // menu item, or "" for the participant icon
  // Expected in G.Aufrufmodus_Teilnehmer after the command: -1 for a new record, otherwise 0.
  int aufrufmodus;
  bool neu;
};
class Teilnehmerbefehle : public ::testing::TestWithParam<Fall> {};
} // namespace

TEST_P(Teilnehmerbefehle, OeffnenDasTeilnehmerformular) {
  const Fall& f = GetParam();
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  // Leftovers on purpose: the command must reset the 17 to 0 and replace the call mode.
  G.Datensatz_ID = 17;
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Personenwahl;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    // The cast to a reference throws if another dialog is opened.
    auto& form = dynamic_cast<Teilnehmer&>(d);
    ++gezeigt;
    EXPECT_EQ(G.Datensatz_ID, 0);
    EXPECT_EQ(form.neuer_Datensatz(), f.neu);
    EXPECT_EQ(form.bearbeitet(), f.neu);
    EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
    return int(QDialog::Rejected);
  });
  if (*f.element) haupt.Element(QString::fromUtf8(f.element))->trigger();
  else haupt.Picture1_Click(4);
  // The callback refers to locals of this test, so it is taken out before they end.
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(G.Aufrufmodus_Teilnehmer, f.aufrufmodus);
  EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Teilnehmer"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Teilnehmerbefehle,
                         ::testing::Values(Fall{"MTeilnehmer(10)", 0, false}, Fall{"MTeilnehmer(20)", -1, true},
                                           Fall{"", 0, false}));
