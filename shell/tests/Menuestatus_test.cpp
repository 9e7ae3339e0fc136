/*
 * Checks what each access level leaves visible in the main window, where the toolbar icons land,
 * and how the whole menu is switched off and on. The visibility cases call Menue_Berechtigung
 * twice on one window, first with a low level and then with the level under test, and compare the
 * menu actions and icon buttons with lists of hidden names. Icon_Position is tested with plain
 * numbers and needs no window. The last test follows one window from Menue_inaktiv to Menue_aktiv.
 */
#include "shell/Main.h"
#include "shell/Menuestatus.h"

#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QAction>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Expected hidden in every case below, even at level 1, so the case lists leave these names out.
const QStringList Nie_gezeigt = {"MKurs(10)", "MKurs(15)", "Picture1(9)", "Picture1(13)"};
// Level 2 keeps the integrity test's icon, which goes with the database menu at level 4.
const QStringList Ab_Ebene2 = {"MStamm(5)", "MStamm(7)", "MStamm(8)", "MStamm(9)", "MDB(2)"};
const QStringList Ab_Ebene3 = {"MTeilnehmer(60)", "MTeilnehmer(70)", "MKursart(1)"};
const QStringList Ab_Ebene4 = {"MDozent(2)", "MTeilnehmer(20)", "MKurs(2)", "MKurs(5)", "MKurs(6)", "MKurs(7)",
                               "Menü_DB", "Picture1(6)", "Picture1(8)", "Picture1(15)", "Picture1(16)",
                               // Booking and collecting money follow their icons.
                               "MTeilnehmer(80)", "MTeilnehmer(90)"};
// Hidden at level 1 with number 0, yet visible at level 1 with number 1, so the number decides
// here and not the level.
const QStringList Ohne_Kennwort = {"Picture1(14)", "MStamm(6)"};

struct Sichtfall {
  const char* name;
  int ebene;
  int nummer;
  QStringList verborgen; // besides the never shown ones
};

class Sichtbarkeit : public ::testing::TestWithParam<Sichtfall> {};

TEST_P(Sichtbarkeit, menuesUndSymboleNachEbene) {
  const Sichtfall f = GetParam();
  test::Testanwendung();
  test::Testinstallation inst;
  Main fenster;
  // A lower level first, so that every element has to come back where it may.
  fenster.Menue_Berechtigung(5, 0);
  fenster.Menue_Berechtigung(f.ebene, f.nummer);

  // One set holds menu and icon names together. The first loop can match only those starting with
  // M, the second only those of the buttons.
  const QSet<QString> verborgen(f.verborgen.begin(), f.verborgen.end());
  int geprueft = 0;
  for (QAction* aktion : fenster.findChildren<QAction*>()) {
    const QString name = aktion->objectName();
    if (!name.startsWith(u'M')) continue;
    ++geprueft;
    const bool erwartet = !verborgen.contains(name) && !Nie_gezeigt.contains(name);
    EXPECT_EQ(aktion->isVisible(), erwartet) << name.toStdString();
  }
  // Guards the name filter above: if the object names changed, the loop would skip the actions and
  // pass without checking them.
  EXPECT_EQ(geprueft, 66 + 7); // every item of the ten menu arrays and the seven top menus
  for (QToolButton* knopf : fenster.Picture1) {
    const QString name = knopf->objectName();
    const bool erwartet = !verborgen.contains(name) && !Nie_gezeigt.contains(name);
    // The window is never shown, so isVisible() would be false for every button. isHidden()
    // reports the button's own state.
    EXPECT_EQ(!knopf->isHidden(), erwartet) << name.toStdString();
  }
}

// The lists add up: level 3 hides what level 2 hides plus three more. Levels 4, 5 and 0 share one
// expectation.
INSTANTIATE_TEST_SUITE_P(Ebenen, Sichtbarkeit,
                         ::testing::Values(Sichtfall{"Ebene1", 1, 1, {}}, Sichtfall{"Ebene2", 2, 1, Ab_Ebene2},
                                           Sichtfall{"Ebene3", 3, 1, Ab_Ebene2 + Ab_Ebene3},
                                           Sichtfall{"Ebene4", 4, 1, Ab_Ebene2 + Ab_Ebene3 + Ab_Ebene4},
                                           Sichtfall{"Ebene5", 5, 1, Ab_Ebene2 + Ab_Ebene3 + Ab_Ebene4},
                                           Sichtfall{"Wartung", 1, 0, Ohne_Kennwort},
                                           // No access is never the widest rights.
                                           Sichtfall{"Ebene0", 0, 1, Ab_Ebene2 + Ab_Ebene3 + Ab_Ebene4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Symbolleiste, verborgeneSymboleNehmenKeinenPlatz) {
  std::array<bool, Hoechster_Symbolindex + 1> sichtbar;
  sichtbar.fill(true);
  for (int i : {6, 8, 9, 13, 15, 16}) sichtbar[i] = false; // level 4
  // The step of 640 is the icon width 540 plus a gap of 100. With 120 as left edge, icon 12 is
  // expected at 120 + 1280 + 160 = 1560. From the right edge 14000, icon 1 is expected at 13360
  // and icon 2 at 12560. Hidden icons get -1.
  const auto links = Icon_Position(sichtbar, 120, 540, 14000);
  const int schritt = 640;
  // Bar 1: dozent, teilneh, kursart after a quarter step, diagram, KtoAz.
  EXPECT_EQ(links[0], 120);
  EXPECT_EQ(links[4], 120 + schritt);
  EXPECT_EQ(links[12], 120 + 2 * schritt + schritt / 4);
  EXPECT_EQ(links[5], links[12] + schritt);
  EXPECT_EQ(links[11], links[5] + schritt);
  // Bar 2 from the right: the exit icon rightmost, the hidden eye leaves no gap.
  EXPECT_EQ(links[1], 14000 - 540 - 100);
  EXPECT_EQ(links[2], links[1] - schritt - schritt / 4);
  EXPECT_EQ(links[3], links[2] - schritt - schritt / 4);
  for (int i : {6, 8, 9, 13, 15, 16}) EXPECT_EQ(links[i], -1) << i;
}

TEST(Symbolleiste, inaktivSchaltetAllesAusAusserSepaUmstellung) {
  test::Testanwendung();
  test::Testinstallation inst;
  Main fenster;
  fenster.Menue_Berechtigung(1, 1);
  fenster.Menue_inaktiv();
  for (const char* top :
       {"Menü_Datei", "Menü_Dozent", "Menü_Teilnehmer", "Menü_Kurse", "Menü_Statistik", "Menü_Stamm", "Menü_DB"})
    EXPECT_FALSE(fenster.Element(QString::fromUtf8(top))->isEnabled()) << top;
  for (QToolButton* knopf : fenster.Picture1) EXPECT_FALSE(knopf->isEnabled());
  // This entry keeps its own enabled state although its top menu Menü_DB is off.
  EXPECT_TRUE(fenster.Element(QStringLiteral("MDB(10)"))->isEnabled());
  EXPECT_TRUE(fenster.Image1->isHidden());

  // No sign-on runs in this test, so the flag is set by hand before the menus are switched on
  // again.
  G.Anmeldung_ok = true;
  fenster.Menue_aktiv();
  for (const char* top : {"Menü_Datei", "Menü_DB"})
    EXPECT_TRUE(fenster.Element(QString::fromUtf8(top))->isEnabled()) << top;
  for (QToolButton* knopf : fenster.Picture1) EXPECT_TRUE(knopf->isEnabled());
  EXPECT_FALSE(fenster.Image1->isHidden());
}

} // namespace
