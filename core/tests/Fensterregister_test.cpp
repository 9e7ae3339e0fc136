/*
 * Drives the window registry through Fenster_registrieren and Fenster_zeigen: an opener function
 * is bound to a kind of window, called by that kind, and its result handed back to the caller.
 * Where a form is to be shown, a function set with Modalanzeiger_setzen takes the place of the
 * modal loop and supplies the result. Registrations and that function outlive a test, so the
 * fixture clears both afterwards. Messages to the user land in the fixture's recorder, where the
 * tests compare them.
 */
#include "core/Fensterregister.h"
#include "core/tests/support/Testinstallation.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
struct Oeffner : Aktivierbar {
  int aktivierungen = 0;
  bool aktivieren() override {
    ++aktivierungen;
    return true;
  }
};

// A window that counts its activation step, as the record forms have one.
class Probefenster : public QDialog, public Aktivierbar {
public:
  explicit Probefenster(QWidget* eltern) : QDialog(eltern) { ++erzeugt; }
  bool aktivieren() override {
    ++aktiviert;
    return true;
  }
  // Static because Formoeffner builds the form itself and the test gets no instance to ask. The
  // counts run on across tests, so a test that reads them sets them to zero first.
  static inline int erzeugt = 0;
  static inline int aktiviert = 0;
};

// A window whose data cannot be read.
class Unlesbares_Fenster : public QDialog {
public:
  explicit Unlesbares_Fenster(QWidget* eltern) : QDialog(eltern) {
    // Leaving the constructor by an exception means that no dialog exists that could be shown.
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges, QStringLiteral("Die Kurse konnten nicht gelesen werden."));
  }
};

class Fensterregister : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::Testanwendung(); }
  void TearDown() override {
    // An empty function removes a registration. Openers in the tests capture locals by reference,
    // so one left registered would refer to dead variables; a kind registered by a new test
    // belongs in this list.
    for (Fensterart a : {Fensterart::Kursbearbeitung, Fensterart::Kursart, Fensterart::Teilnehmer, Fensterart::Dozenten})
      Fenster_registrieren(a, {});
    Modalanzeiger_setzen({});
  }
  test::Meldungsrekorder rekorder;
};
} // namespace

TEST_F(Fensterregister, RegistrierterOeffnerWirdMitElternUndOeffnerGerufen) {
  QWidget eltern;
  Oeffner oeffner;
  std::vector<std::pair<QWidget*, Aktivierbar*>> aufrufe;
  Fenster_registrieren(Fensterart::Teilnehmer, [&](QWidget* e, Aktivierbar* o) {
    aufrufe.emplace_back(e, o);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(Fenster_zeigen(Fensterart::Teilnehmer, &eltern, &oeffner), QDialog::Accepted);
  ASSERT_EQ(aufrufe.size(), 1u);
  EXPECT_EQ(aufrufe[0].first, &eltern);
  EXPECT_EQ(aufrufe[0].second, &oeffner);
  // Another kind is not served by this opener.
  EXPECT_EQ(Fenster_zeigen(Fensterart::Dozenten, &eltern), QDialog::Rejected);
  // Still one call, and one message for the refused kind.
  EXPECT_EQ(aufrufe.size(), 1u);
  EXPECT_EQ(rekorder.meldungen().size(), 1u);
}

TEST_F(Fensterregister, FormoeffnerZeigtDieFormModalUndAktiviertDenOeffnerWieder) {
  Probefenster::erzeugt = Probefenster::aktiviert = 0;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    ++gezeigt;
    EXPECT_NE(dynamic_cast<Probefenster*>(&d), nullptr);
    return int(QDialog::Accepted);
  });
  Fenster_registrieren(Fensterart::Kursbearbeitung, Formoeffner<Probefenster>());
  Oeffner oeffner;
  EXPECT_EQ(Fenster_zeigen(Fensterart::Kursbearbeitung, nullptr, &oeffner), QDialog::Accepted);
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(Probefenster::erzeugt, 1);
  EXPECT_EQ(Probefenster::aktiviert, 1);
  EXPECT_EQ(oeffner.aktivierungen, 1);
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST_F(Fensterregister, NichtRegistriertMeldetUndAktiviertDenOeffner) {
  Oeffner oeffner;
  EXPECT_EQ(Fenster_zeigen(Fensterart::Kursbearbeitung, nullptr, &oeffner), QDialog::Rejected);
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            u"Das Fenster \"Kursbearbeitung\" steht in diesem Programm nicht zur Verfügung.");
  EXPECT_EQ(rekorder.meldungen()[0].stil, 16);
  EXPECT_EQ(oeffner.aktivierungen, 1);
  // Removing a registration refuses again.
  Fenster_registrieren(Fensterart::Kursart, [](QWidget*, Aktivierbar*) { return 1; });
  EXPECT_EQ(Fenster_zeigen(Fensterart::Kursart, nullptr), 1);
  Fenster_registrieren(Fensterart::Kursart, {});
  EXPECT_EQ(Fenster_zeigen(Fensterart::Kursart, nullptr), QDialog::Rejected);
  // The message names the kind Kursart as "Kursstruktur", so the displayed name is not simply the
  // enumerator's.
  EXPECT_EQ(rekorder.meldungen().back().text,
            u"Das Fenster \"Kursstruktur\" steht in diesem Programm nicht zur Verfügung.");
}

TEST_F(Fensterregister, EinFensterDasNichtEntstehenKannWirdGemeldetUndDerOeffnerAktiviert) {
  Fenster_registrieren(Fensterart::Kursbearbeitung, Formoeffner<Unlesbares_Fenster>());
  Oeffner oeffner;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog&) {
    ++gezeigt;
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(Fenster_zeigen(Fensterart::Kursbearbeitung, nullptr, &oeffner), QDialog::Rejected);
  // The failure comes before the display step, yet the opener is still activated and the
  // exception's text becomes the message.
  EXPECT_EQ(gezeigt, 0);
  EXPECT_EQ(oeffner.aktivierungen, 1);
  EXPECT_EQ(rekorder.texte(), QStringList{QStringLiteral("Die Kurse konnten nicht gelesen werden.")});
}
