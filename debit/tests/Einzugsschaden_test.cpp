// A damaged database keeps the direct debit from starting; a sound one is checked once
// per run, not again before its posting.
#include "Einzugsbestand.h"

#include "core/Meldungen.h"
#include "core/Wartung.h"
#include "core/tests/support/Beschaedigung.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Einzugsschaden : public Einzugsbestand {
protected:
  // One debtor among many other participants, then the file damaged.
  static void Beschaedigter_Bestand() {
    Schuldner_anlegen(Schuldnerdaten{});
    Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort);
    Datenbank_beschaedigen(G.Datenbankpfad);
  }
  static bool Schadensmeldung(const Meldungsrekorder& r) {
    for (const auto& m : r.meldungen())
      if (m.stil == Kritisch && m.text.startsWith(QStringLiteral("Die Prüfung der Datenbank ") + G.Datenbankpfad))
        return true;
    return false;
  }
};

TEST_F(Einzugsschaden, DerLaufBeginntNicht) {
  Beschaedigter_Bestand();
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(Schadensmeldung(r)) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(r.meldungen().size(), 2u); // the start question and the refusal
  EXPECT_TRUE(Bankdateien().isEmpty());
  EXPECT_TRUE(gedruckt_.isEmpty());
  Datenbank::alle_schliessen();
}

TEST_F(Einzugsschaden, EinePruefungJeLauf) {
  const int64_t tln = Schuldner_anlegen(Schuldnerdaten{});
  int pruefungen = 0;
  Wartung_Eingriff_setzen([&](int schritt) { pruefungen += schritt == 5; });
  Meldungsrekorder r;
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
  }
  Wartung_Eingriff_setzen({});
  EXPECT_FALSE(Schadensmeldung(r));
  EXPECT_EQ(Saldo(tln), 0) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(pruefungen, 1);
  Datenbank::alle_schliessen();
}

// Damage that the run meets after its check keeps the posting out all the same.
TEST_F(Einzugsschaden, SchadenNachDerPruefungVerhindertDieVerbuchung) {
  const int64_t tln = Schuldner_anlegen(Schuldnerdaten{});
  // Another workstation meets damage while the protocol is printed.
  Einzugsdruck_beobachten([](const QString&) {
    Schaden_vermerken(G.Datenbankpfad, {QStringLiteral("*** in database main *** Seite 7")});
  });
  Meldungsrekorder r;
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
  }
  Einzugsdruck_beobachten({});
  EXPECT_EQ(Saldo(tln), -1000);
  EXPECT_EQ(Buchungen(), 0);
  for (const QString& name : Bankdateien()) EXPECT_FALSE(name.endsWith(u".XML")) << name.toStdString();
  Datenbank::alle_schliessen();
}

} // namespace
