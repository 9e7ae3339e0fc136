/*
 * Drives the takeover of a stored registration into the participant table through the forms and
 * checks both databases afterwards. A test inserts a registration with status 0, opens it in the
 * Anmeldungen form and presses its buttons; the modal participant form is answered by a function
 * given to Modalanzeiger_setzen, which has to be in place before the button that opens the form is
 * pressed. The outcome is read back from the registration row, because status, participant id,
 * course flag and remark together show how it was marked. The permission level in G and the
 * handover slots are global, so the fixture sets the level again for each test.
 */
#include "registrations/Uebernahme.h"

#include "core/Datenbank.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "persons/Teilnehmer.h"
#include "registrations/Anmeldungen.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Only name and street vary, so a test decides by them whether the registration fits a stored
// participant. The IBAN is stored in lower case with blanks, and the tests expect
// DE89370400440532013000 from it.
int64_t anmeldung(const QString& name, const QString& strasse) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Kursbeginn], "
                     "[Anrede], [Nachname], [Vorname], [Strasse], [PLZ], [Ort], [Geburtstag], [BIC], [IBAN], "
                     "[Bank], [Kontoinhaber], [Status]) values (1, '2026-12-01 10:00:00', 'K1', '2027-01-10', "
                     "'Frau', ?, 'Eva', ?, '50667', 'Köln', '1980-03-02', 'COBADEFFXXX', "
                     "'de89 3704 0044 0532 0130 00', 'Commerzbank', 'Eva Konto', 0);"),
      {name, strasse});
}

struct Stand {
  int64_t status, tln, in_kurs;
  QString bemerkung;
};
Stand stand(int64_t id) {
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(id))});
  // A missing row yields -99, which cannot be confused with the -1 that stands for a Null column
  // below.
  if (!q.naechste()) return {-99, -99, -99, {}};
  // Null becomes -1 so that a course flag of 0, written by a takeover without the box ticked,
  // differs from one never written.
  return {q.zahl("Status"), q.istNull("Teilnehmer_ID") ? -1 : q.zahl("Teilnehmer_ID"),
          q.istNull("Uebernahme_in_Kurs") ? -1 : q.zahl("Uebernahme_in_Kurs"), q.text("Bearbeitungsbemerkung")};
}

} // namespace

class Uebernahme : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    Bankdaten_freigeben();
    // Level 2 is below 4, the level from which creating participants is refused, so the tests
    // start with the right to create.
    G.Berechtigungen[0] = 2;
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference; left installed, the next test
    // could call into variables that no longer exist.
    Modalanzeiger_setzen({});
    Bankdaten_freigeben();
  }
  // The row has to be selected first, because the double-click handler gets no argument naming it.
  // The name must be in the list; Listenzeile gives -1 otherwise.
  void oeffnen(Anmeldungen& w, const QString& name) {
    Zeile_waehlen(w.ListView1, Listenzeile(w.ListView1, name));
    w.ListView1_DblClick();
  }
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

TEST_F(Uebernahme, UebergabeDerFelder) {
  const int64_t id = anmeldung(QStringLiteral("Neu"), QStringLiteral("Ring 1"));
  const auto s = Anmeldungsuebergabe_fuellen(id, QStringLiteral("1"));
  EXPECT_EQ(s[Uebergabeslot::Art], QStringLiteral("1"));
  EXPECT_EQ(s[Uebergabeslot::Anrede], QStringLiteral("Frau"));
  EXPECT_EQ(s[Uebergabeslot::Nachname], QStringLiteral("Neu"));
  EXPECT_EQ(s[Uebergabeslot::Strasse], QStringLiteral("Ring 1"));
  EXPECT_EQ(s[Uebergabeslot::Geburtstag], QStringLiteral("02.03.1980"));
  EXPECT_EQ(s[Uebergabeslot::IBAN], QStringLiteral("DE89370400440532013000"));
  // The stored time of day is dropped: 2026-12-01 10:00:00 becomes 01.12.2026.
  EXPECT_EQ(s[Uebergabeslot::Anmeldedatum], QStringLiteral("01.12.2026"));
  EXPECT_TRUE(s[Uebergabeslot::Anmeldedatum + 1].isEmpty());
  // An unknown id leaves even the Art slot empty although "1" was passed in, so a filled Art slot
  // tells that there is a registration to hand over.
  EXPECT_TRUE(Anmeldungsuebergabe_fuellen(987654, QStringLiteral("1"))[Uebergabeslot::Art].isEmpty());
}

TEST_F(Uebernahme, NeuAnlegenDurchDasTeilnehmerformular) {
  const int64_t id = anmeldung(QStringLiteral("Neu"), QStringLiteral("Ring 1"));
  Anmeldungen w;
  oeffnen(w, QStringLiteral("Neu"));
  ASSERT_TRUE(w.Command6->isEnabled());
  w.Command6->click();
  EXPECT_EQ(w.Label6->text(), QStringLiteral("Keine Übereinstimmung gefunden."));
  EXPECT_TRUE(w.Command7->isEnabled());
  EXPECT_FALSE(w.Command8->isEnabled());
  w.Text2->setText(QStringLiteral("per Web"));
  w.Check1->setChecked(true);

  // First the user leaves the form without saving: nothing is marked.
  Modalanzeiger_setzen([&](QDialog& d) {
    // The cast to a reference throws if a different dialog is shown, which fails the test instead
    // of passing over it.
    auto& t = dynamic_cast<Teilnehmer&>(d);
    EXPECT_TRUE(t.neuer_Datensatz());
    EXPECT_TRUE(G.Anmeldungsuebergabe[Uebergabeslot::Art].isEmpty()); // applied
    return int(QDialog::Rejected);
  });
  w.Command7->click();
  EXPECT_EQ(stand(id).status, 0);
  // The frame stays open after the rejected form, so the second click below works on the same
  // registration without opening it again.
  EXPECT_FALSE(w.Frame1->isHidden());

  int64_t gespeichert = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& t = dynamic_cast<Teilnehmer&>(d);
    t.Command5_Click();
    EXPECT_FALSE(t.bearbeitet()) << meldungen.texte().join(u'|').toStdString();
    // The id is copied out while the form still exists; the test needs it after the click has
    // returned.
    gespeichert = t.teilnehmer_id();
    return int(QDialog::Accepted);
  });
  w.Command7->click();
  ASSERT_GT(gespeichert, 0);
  const Stand s = stand(id);
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.tln, gespeichert);
  EXPECT_EQ(s.in_kurs, 1);
  EXPECT_EQ(s.bemerkung, QStringLiteral("per Web"));
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_EQ(meldungen.texte().back(),
            QStringLiteral("Die Anmeldung wurde als 'Teilnehmerdaten übernommen' gekennzeichnet."));
  Abfrage t(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"),
            {Wert(static_cast<long long>(gespeichert))});
  ASSERT_TRUE(t.naechste());
  EXPECT_EQ(t.text("tln_name"), QStringLiteral("Neu"));
  EXPECT_EQ(t.text("TLn_IBAN"), QStringLiteral("DE89370400440532013000"));
  EXPECT_EQ(Listenzeile(w.ListView1, QStringLiteral("Neu")), -1); // no longer open
}

TEST_F(Uebernahme, AktualisierenDesGefundenenTeilnehmers) {
  // Name, first name, birth date, postal code and town agree with the registration, only the
  // street differs (Weg 9 against Ring 1). The search is expected to find this participant all the
  // same.
  const int64_t tln = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_geburtsdatum], "
                     "[tln_geburtsdatum_def], [tln_strasse], [tln_plz], [tln_ort], [tln_anrede], "
                     "[tln_zahlungsart]) values ('Alt', 'Eva', '02.03.1980', 19800302, 'Weg 9', '50667', "
                     "'Köln', 'Frau', 2);"));
  const int64_t id = anmeldung(QStringLiteral("Alt"), QStringLiteral("Ring 1"));
  Anmeldungen w;
  oeffnen(w, QStringLiteral("Alt"));
  w.Command6->click();
  EXPECT_TRUE(w.Label6->text().startsWith(QString::number(tln) + QStringLiteral("\nEva\nAlt\nWeg 9\nKöln\n02.03.1980\n")))
      << w.Label6->text().toStdString();
  ASSERT_TRUE(w.Command8->isEnabled());
  EXPECT_EQ(w.Pruef_Teilnehmer_ID, tln);
  // Every question of the form answered No: nothing to update, and marked all the same.
  meldungen.antworten({AntwortNein, AntwortNein, AntwortNein, AntwortNein, AntwortNein});
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& t = dynamic_cast<Teilnehmer&>(d);
    EXPECT_EQ(t.teilnehmer_id(), tln);
    // Rejecting the form still leads to status 2 here, whereas a rejected new participant above
    // leaves the registration at 0.
    return int(QDialog::Rejected);
  });
  w.Command8->click();
  EXPECT_TRUE(meldungen.texte().contains(QStringLiteral(
      "Die Anmeldedaten entsprechen dem gespeicherten Datensatz. Eine Aktualisierung ist nicht erforderlich.")))
      << meldungen.texte().join(u'|').toStdString();
  const Stand s = stand(id);
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(s.tln, tln);
  EXPECT_EQ(s.in_kurs, 0);
  EXPECT_EQ(meldungen.texte().back(),
            QStringLiteral("Die Anmeldung wurde als 'Teilnehmerdaten aktualisiert' gekennzeichnet."));
}

TEST_F(Uebernahme, NeuanlageUndSerienverarbeitungNurUnterStufe4) {
  const int64_t id = anmeldung(QStringLiteral("Neu"), QStringLiteral("Ring 1"));
  for (int ebene = 5; ebene >= 1; --ebene) {
    SCOPED_TRACE(ebene);
    // The level is set before the form is built, because the state of Command9 is checked straight
    // after construction. Levels 5 and 4 are refused, 3 to 1 allowed.
    G.Berechtigungen[0] = ebene;
    const bool darf = ebene < 4;
    Anmeldungen w;
    EXPECT_EQ(w.Command9->isEnabled(), darf);
    const auto vorher = meldungen.meldungen().size();
    w.Command9_Click(); // also past the button: nothing asked, nothing created
    EXPECT_EQ(meldungen.meldungen().size() > vorher, darf);
    // The rest checks refusals only, so the allowed levels end here.
    if (darf) continue;
    oeffnen(w, QStringLiteral("Neu"));
    w.Command6->click();
    EXPECT_FALSE(w.Command7->isEnabled());
    bool gezeigt = false;
    Modalanzeiger_setzen([&](QDialog&) {
      gezeigt = true;
      return int(QDialog::Rejected);
    });
    // The handler is called directly since a click on a disabled button does nothing; the refusal
    // must therefore sit in the handler too.
    w.Command7_Click();
    EXPECT_FALSE(gezeigt);
    w.Command5_Click();
    EXPECT_TRUE(w.ListView1->isEnabled());
    EXPECT_FALSE(w.Command9->isEnabled()); // the workbench unlocked keeps it off
    EXPECT_EQ(stand(id).status, 0);
  }
}
