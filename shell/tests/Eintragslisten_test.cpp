/*
 * Checks that the sign-on list and the lock list show their text uncut. The fixture stores
 * sign-ons and locks under two identities, then each test activates one window and passes it to
 * the shared check, which measures the columns first and shows the window afterwards. Needed
 * widths are computed from the fonts in use, so no pixel value is fixed.
 */
#include "core/Anmeldung.h"
#include "core/Benutzersperren.h"
#include "core/Codes.h"
#include "core/Global.h"
#include "core/Netzwerksperren.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Every caption and every value of the list fits its column in the font in use, and
// the columns fit the window.
void pruefe_ungekuerzt(Eintragsliste& fenster) {
  QTreeWidget* liste = fenster.ListView1;
  // With no rows the inner loop would pass without measuring a value, so an empty list ends the
  // check here.
  ASSERT_GT(liste->topLevelItemCount(), 0);
  const QFontMetrics kopf(liste->header()->font());
  const QFontMetrics zeile(liste->font());
  int summe = 0;
  for (int c = 0; c < liste->columnCount(); ++c) {
    const int breite = liste->columnWidth(c);
    summe += breite;
    const QString titel = liste->headerItem()->text(c);
    EXPECT_GT(breite, kopf.horizontalAdvance(titel)) << titel.toStdString();
    for (int r = 0; r < liste->topLevelItemCount(); ++r) {
      const QString text = liste->topLevelItem(r)->text(c);
      // An icon in the first column shares the width with the text, so its width counts as well.
      const int bild = c == 0 && !liste->topLevelItem(r)->icon(0).isNull() ? liste->iconSize().width() : 0;
      EXPECT_GT(breite, zeile.horizontalAdvance(text) + bild) << text.toStdString();
    }
  }
  // The viewport has its laid-out width only after the window is shown and pending events have
  // run.
  fenster.show();
  QApplication::processEvents();
  EXPECT_LE(summe, liste->viewport()->width());
}

struct Listen : ::testing::Test {
  void SetUp() override {
    // The demo's sign-ons and locks, from a workstation with a long name.
    bool anmelden = true, ok = false;
    QString meldung;
    G.Arbeitsplatz = QStringLiteral("ARBEITSPLATZ-SEKRETARIAT-2");
    G.Benutzername = QStringLiteral("KURSLEITERIN");
    G.Berechtigungen[0] = 2;
    Anmeldung_verwalten(anmelden, G.Benutzername, 2, ok, {});
    Sperre_setzen(G.Benutzername, 2, 17, Bereich::Teilnehmer, ok, meldung);
    Sperre_setzen(G.Benutzername, 2, 0, Bereich::Stammdaten, ok, meldung);
    Sperre_setzen(G.Benutzername, 2, 12, Bereich::Sollstellung, ok, meldung);
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Benutzername = QStringLiteral("ADMINISTRATOR");
    G.Berechtigungen[0] = 1;
    anmelden = true;
    Anmeldung_verwalten(anmelden, G.Benutzername, 1, ok, {});
  }
  // Members are built in this order and before SetUp, so the application and the installation
  // exist when SetUp writes its entries.
  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation inst{true, 2};
  test::Meldungsrekorder meldungen;
};

TEST_F(Listen, anmeldelisteUngekuerzt) {
  Benutzersperren fenster;
  fenster.aktivieren();
  pruefe_ungekuerzt(fenster);
}

TEST_F(Listen, sperrlisteUngekuerzt) {
  Netzwerksperren fenster;
  fenster.aktivieren();
  pruefe_ungekuerzt(fenster);
}

} // namespace
