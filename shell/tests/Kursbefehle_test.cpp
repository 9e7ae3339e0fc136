/*
 * Fires the main window's course commands and inspects the dialog each would show. A handler set
 * with Modalanzeiger_setzen receives that dialog, checks it together with the globals in G, and
 * returns Rejected as if the user had cancelled. G is filled with leftover values before each
 * command, so the expected ones can only come from the command itself. The handler refers to
 * locals of the test and is therefore cleared before they go out of scope.
 */
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"

#include <QTreeWidget>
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
    // The reference cast throws std::bad_cast for a dialog of another class, so a wrong form
    // cannot pass unnoticed.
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

TEST(Kursbefehle, KursdatenPflegenUndDasSymbolOeffnenDieKursuebersicht) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  QStringList gezeigt;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& form = dynamic_cast<Kurswahl&>(d);
    gezeigt << form.windowTitle();
    EXPECT_EQ(G.Kurs_ID, 0);
    EXPECT_EQ(G.Aufrufmodus_Kurs, 0);
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);  // the demo courses begin next year
    return int(QDialog::Rejected);
  });
  G.Kurs_ID = 3;
  G.Aufrufmodus_Kurs = 1;
  haupt.Element(QStringLiteral("MKurs(1)"))->trigger();
  // The first command has already cleared the course, so a new leftover is needed to show that the
  // icon clears it too.
  G.Kurs_ID = 2;
  haupt.Picture1_Click(12);  // the icon "Kurse erfassen und bearbeiten"
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, QStringList({QStringLiteral("Kursauswahl"), QStringLiteral("Kursauswahl")}));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
