// The demo facility's direct-debit payers are collected in full: every mandate and
// bank connection the generator made is one the bank file and the posting accept.
#include "debit/tests/Einzugsbestand.h"
#include "install/Demo.h"

#include <gtest/gtest.h>

namespace velkaro::test {
namespace {

class DemoLastschrift : public Einzugsbestand {};

TEST_F(DemoLastschrift, jederSchuldnerKommtInDieDateiUndWirdVerbucht) {
  Demo_erzeugen(G.Einrichtungsordner, QString::fromLatin1(Testinstallation::Passwort), 2026);
  const QString schuldner = QStringLiteral(
      "from [teilnehmer] where [tln_zahlungsart] = 1 and [tln_saldo] < 0 and [Tln_geloescht] = 0");
  const int64_t anzahl = Zahl(QStringLiteral("select count(*) ") + schuldner + u';');
  ASSERT_GT(anzahl, 10);
  Meldungsrekorder r; // answers Yes: start the run, post it
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  d.Command2_Click();
  const QString name = d.Bankdatei();
  ASSERT_TRUE(name.endsWith(QStringLiteral(".XML"))) << name.toStdString() << r.texte().join(u'|').toStdString();
  Schemagueltig(G.Bankdateiordner + name);
  EXPECT_FALSE(Druck("Einzugprotokoll").contains(QStringLiteral("fehlerbehaftet")));
  // Posted: the payers' balances are settled, one collection booking each.
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) ") + schuldner + u';'), 0) << r.texte().join(u'|').toStdString();
  EXPECT_EQ(
      Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_bu_art] = 1 and [bch_datum] = '26.12.2026';")),
      anzahl);
}

} // namespace
} // namespace velkaro::test
