/*
 * Triggers menu items and icons of the main window and checks which dialog they open and with
 * which values in G. Control passes from the command to the handler set with Modalanzeiger_setzen,
 * which examines the dialog in place of a user and returns Rejected, and then back through the
 * command to the test. While the handler runs, the tests for a new course, the Dozenten form and
 * the templates expect the command's own menu to be disabled, and enabled again once the command
 * has returned.
 */
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"
#include "persons/Dozenten.h"
#include "shell/Main.h"
#include "templates/Vorlagen.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <functional>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;

TEST(Kursbefehle, NeuerKursOeffnetDasKursformularFuerEinenNeuenKurs) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  G.Kurs_ID = 3;
  // This is the state that editing course 3 would leave; the command has to replace both values to
  // open an empty form.
  G.Aufrufmodus_Kurs = Kursaufruf::Bearbeiten;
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
  // The mode is not put back when the dialog closes, so it can still be read here.
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Neu);
  EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Kurse"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST(Dozentenbefehle, PflegenUndNeuanlageOeffnenDasDozentenformularImRichtigenModus) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  struct Fall {
    const char* element;
    int modus;
  };
  // One form serves both items, and only the mode tells them apart: 0 for MDozent(1), -1 for
  // MDozent(2).
  for (const Fall& f : {Fall{"MDozent(1)", 0}, Fall{"MDozent(2)", -1}}) {
    // Neither 7 nor 5 is an expected value, and both are set anew for each item, so the second
    // cannot profit from what the first left.
    G.Aufrufmodus_Dozenten = 7;
    G.Datensatz_ID = 5;
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& d) {
      // The pointer cast gives null for another class, which records a failure but lets the
      // remaining checks run.
      EXPECT_NE(dynamic_cast<Dozenten*>(&d), nullptr) << f.element;
      ++gezeigt;
      EXPECT_EQ(G.Aufrufmodus_Dozenten, f.modus) << f.element;
      EXPECT_EQ(G.Datensatz_ID, 0) << f.element;
      EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Dozent"))->isEnabled()) << f.element;
      return int(QDialog::Rejected);
    });
    haupt.Element(QString::fromUtf8(f.element))->trigger();
    Modalanzeiger_setzen({});
    EXPECT_EQ(gezeigt, 1) << f.element;
    EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Dozent"))->isEnabled()) << f.element;
  }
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
    EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
    return int(QDialog::Rejected);
  });
  G.Kurs_ID = 3;
  G.Aufrufmodus_Kurs = Kursaufruf::Bearbeiten;
  haupt.Element(QStringLiteral("MKurs(1)"))->trigger();
  // The first command left the course at 0; without a new value the icon's own reset would go
  // unproven.
  G.Kurs_ID = 2;
  haupt.Picture1_Click(12); // the icon "Kurse erfassen und bearbeiten"
  Modalanzeiger_setzen({});
  // One title per way in, so a command that opened nothing, or opened the dialog twice, also fails
  // here.
  EXPECT_EQ(gezeigt, QStringList({QStringLiteral("Kursauswahl"), QStringLiteral("Kursauswahl")}));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST(Vorlagenbefehle, MenuepunktUndSymbolOeffnenDieVorlagenverwaltungOhneEmpfaenger) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& form = dynamic_cast<Vorlagen&>(d);
    ++gezeigt;
    EXPECT_EQ(form.windowTitle(), u"Vorlagenverwaltung");
    EXPECT_EQ(G.Empfaenger_vorgegeben, 0);
    EXPECT_EQ(G.Aufrufmodus_Vorlagen, Personenart::Alle);
    // Every category, and no letters without recipients.
    EXPECT_EQ(form.Combo1->currentText(), u"Alle");
    EXPECT_TRUE(form.Combo1->isEnabled());
    EXPECT_FALSE(form.Command5->isEnabled());
    EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Stamm"))->isEnabled());
    return int(QDialog::Rejected);
  });
  // The two lambdas have different types; wrapping them in std::function lets them share one list
  // and run through the same preparation.
  for (auto klick : {std::function<void()>([&] { haupt.Element(QStringLiteral("MStamm(3)"))->trigger(); }),
                     std::function<void()>([&] { haupt.Picture1_Click(10); })}) {
    // Both ways start as if a letter to given recipients had been prepared, which the command must
    // undo before the dialog appears.
    G.Empfaenger_vorgegeben = 1;
    G.Aufrufmodus_Vorlagen = Personenart::Dozenten;
    klick();
  }
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 2);
  EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Stamm"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}
