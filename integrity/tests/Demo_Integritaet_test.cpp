#include "core/tests/support/Testinstallation.h"
#include "install/Demo.h"
#include "integrity/Integritaetstests.h"

#include <gtest/gtest.h>

namespace velkaro {
namespace {

// The generated demo must be a facility the program's own consistency tests accept.
TEST(Demoinstallation, bestehtDieKonsistenztestsOhneKritischenFehler) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Demo_erzeugen(inst.einrichtungsordner(), QString::fromLatin1(test::Testinstallation::Passwort), 2026);
  Testbericht bericht;
  const Testlauf lauf = Tests_ausfuehren(bericht);
  EXPECT_EQ(lauf.durchgefuehrt, Testanzahl);
  for (int i = 0; i < Testanzahl; ++i) {
    EXPECT_NE(lauf.status[i], Teststatus::Fehler) << "Test " << i + 1 << "\n" << bericht.text().toStdString();
    EXPECT_NE(lauf.status[i], Teststatus::Gescheitert) << "Test " << i + 1 << "\n" << bericht.text().toStdString();
  }
  EXPECT_EQ(lauf.zaehler(0, 0) - lauf.zaehler(0, 2), 0) << bericht.text().toStdString();
  // Nothing asked: a clean facility has nothing to delete.
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

} // namespace
} // namespace velkaro
