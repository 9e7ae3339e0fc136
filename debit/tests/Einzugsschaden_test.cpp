// A damaged database keeps the direct debit from starting.
#include "Einzugsbestand.h"

#include "core/Meldungen.h"

#include <QFile>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Einzugsschaden : public Einzugsbestand {
protected:
  // One debtor among enough other participants for the file to have many pages.
  void Bestand() {
    Schuldner_anlegen(Schuldnerdaten{});
    Datenbank& db = Hauptdatenbank();
    Transaktion t(db);
    for (int i = 0; i < 3000; ++i)
      db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_zahlungsart]) values (?, 3);"),
                   {QStringLiteral("Bar %1").arg(i)});
    t.bestaetigen();
  }
  // A write that never reached the share: the file's last pages are missing.
  static void Beschaedigen() {
    Datenbank::alle_schliessen();
    QFile f(G.Datenbankpfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 3 * 4096));
  }
  static bool Schadensmeldung(const Meldungsrekorder& r) {
    for (const auto& m : r.meldungen())
      if (m.stil == Kritisch && m.text.startsWith(QStringLiteral("Die Prüfung der Datenbank ") + G.Datenbankpfad))
        return true;
    return false;
  }
};

TEST_F(Einzugsschaden, DerLaufBeginntNicht) {
  Bestand();
  Beschaedigen();
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(Schadensmeldung(r)) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(r.meldungen().size(), 2u);  // the start question and the refusal
  EXPECT_TRUE(Bankdateien().isEmpty());
  EXPECT_TRUE(gedruckt_.isEmpty());
  Datenbank::alle_schliessen();
}

} // namespace
