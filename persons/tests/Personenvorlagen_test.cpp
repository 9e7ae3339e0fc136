// The participant and lecturer forms hand their person to the template register.
#include "core/Datenbank.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "persons/tests/Testteilnehmer.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Seriendruckdaten.h"
#include "templates/Vorlagen.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Clicks the form's template button and records what the register finds at the moment it opens,
// since the hand-over travels through fields of the global G.
class Personenvorlagen : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Testanwendung(); }
  void SetUp() override { G.Berechtigungen[0] = 1; }
  // The handler set by aufrufen refers to that method's local variables, so it must not outlive
  // the test.
  void TearDown() override { Modalanzeiger_setzen({}); }
  // The register as it was opened: its hand-over, its category and the recipients' names.
  struct Aufruf {
    // The defaults differ from what the tests expect, so a click that opens no register fails
    // instead of passing unnoticed.
    int vorgegeben = -1, modus = -1;
    std::array<int64_t, 4> uebergabe{};
    QString kategorie;
    bool kategorie_fest = false;
    QStringList namen;
    bool alte_datei = true;
  };
  // An empty recipients file is laid down first; alte_datei then tells whether it still existed
  // when the register opened. art is the recipient category, 10 for participants and 20 for
  // lecturers.
  Aufruf aufrufen(QPushButton* knopf, int art) {
    QFile f(Empfaengerdatei());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Aufruf a;
    Modalanzeiger_setzen([&](QDialog& d) {
      // Casting to a reference throws if some other dialog opens, so the test cannot read the
      // wrong window.
      auto& v = dynamic_cast<Vorlagen&>(d);
      a.alte_datei = QFile::exists(Empfaengerdatei());
      a.vorgegeben = G.Empfaenger_vorgegeben;
      a.modus = G.Aufrufmodus_Vorlagen;
      for (int i = 0; i < 4; ++i) a.uebergabe[i] = G.Vorlagenuebergabe[i];
      a.kategorie = v.Combo1->currentText();
      a.kategorie_fest = !v.Combo1->isEnabled();
      int fehlend = 0;
      for (const auto& e : Empfaenger_bestimmen(art, art, fehlend)) a.namen << e.name;
      return int(QDialog::Rejected);
    });
    // The handler runs inside this call and closes the register with Rejected, so the record is
    // complete when click returns.
    knopf->click();
    return a;
  }
  Testinstallation inst;
  Meldungsrekorder rekorder;
};

TEST_F(Personenvorlagen, TeilnehmerformularUebergibtSeinenTeilnehmer) {
  const int64_t id = Teilnehmer_einfuegen(Hauptdatenbank(), QStringLiteral("Adler"), QStringLiteral("Anna"));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = id;
  Teilnehmer t;
  ASSERT_TRUE(t.aktivieren());
  auto* knopf = t.findChild<QPushButton*>(QStringLiteral("Command15"));
  ASSERT_TRUE(knopf);
  EXPECT_TRUE(knopf->isEnabled());
  const Aufruf a = aufrufen(knopf, 10);
  EXPECT_FALSE(a.alte_datei);
  EXPECT_EQ(a.vorgegeben, 1);
  EXPECT_EQ(a.modus, 10);
  // The participant's id goes into slot 1 and the other slots are 0; the lecturer form below uses
  // slot 2. Mixing them up would address a person of the other table.
  EXPECT_EQ(a.uebergabe, (std::array<int64_t, 4>{0, id, 0, 0}));
  EXPECT_EQ(a.kategorie, u"Teilnehmer");
  EXPECT_TRUE(a.kategorie_fest);
  EXPECT_EQ(a.namen, QStringList{QStringLiteral("Adler, Anna")});
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST_F(Personenvorlagen, DozentenformularUebergibtSeinenDozenten) {
  const int64_t id = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_anrede]) values ('Weber', 'Eva', 'Frau');"));
  G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
  G.Datensatz_ID = id;
  Dozenten d;
  ASSERT_TRUE(d.aktivieren());
  auto* knopf = d.findChild<QPushButton*>(QStringLiteral("Command16"));
  ASSERT_TRUE(knopf);
  EXPECT_TRUE(knopf->isEnabled());
  const Aufruf a = aufrufen(knopf, 20);
  EXPECT_FALSE(a.alte_datei);
  EXPECT_EQ(a.vorgegeben, 1);
  EXPECT_EQ(a.modus, 20);
  // Slot 2 carries the lecturer, and slot 1 stays 0 so that no participant is handed over with
  // him.
  EXPECT_EQ(a.uebergabe, (std::array<int64_t, 4>{0, 0, id, 0}));
  EXPECT_EQ(a.kategorie, u"Dozenten");
  EXPECT_EQ(a.namen, QStringList{QStringLiteral("Weber, Eva")});
}

} // namespace
