// The files of a direct-debit run hold bank data: the bank file, its readable view and
// the printed protocol are the group's as the folder says, never the others'.
#include "debit/Bankdateien.h"
#include "debit/tests/Einzugsbestand.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Dateirechte : public Einzugsbestand {};

TEST_F(Dateirechte, BankdateiAnsichtUndProtokollNurFuerDieGruppe) {
  Schuldner_anlegen(Schuldnerdaten{});
  QDir().mkpath(G.Bankdateiordner);
  Geteilter_Ordner(G.Bankdateiordner);
  Geteilter_Ordner(druckordner_);
  Meldungsrekorder r;
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  d.Command2_Click();
  const QString name = d.Bankdatei();
  ASSERT_FALSE(name.isEmpty()) << r.texte().join(u'\n').toStdString();
  for (const QString& pfad : {G.Bankdateiordner + name, G.Bankdateiordner + Bankdatei_Ansicht(name),
                              druckordner_ + QStringLiteral("Einzugprotokoll.pdf")}) {
    SCOPED_TRACE(pfad.toStdString());
    EXPECT_EQ(Rechte(pfad), 0660);
  }
}

} // namespace
