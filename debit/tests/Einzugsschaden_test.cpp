// A damaged database keeps the direct debit from starting.
#include "Einzugsbestand.h"

#include "core/Meldungen.h"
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

} // namespace
