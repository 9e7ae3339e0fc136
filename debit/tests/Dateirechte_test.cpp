// The files of a direct-debit run hold bank data: the bank file, its readable view and
// the printed protocol are the group's as the folder says, never the others'.
#include "core/Meldungen.h"
#include "core/tests/support/Kindprozess.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugslauf.h"
#include "debit/tests/Einzugsbestand.h"

#include <csignal>
#include <sys/stat.h>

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

// A run ended by a crash right after its file was written (before its view), a debtor
// changed since: the next opening posts the file, cuts it down to what was booked and
// writes its view for the first time, neither of them for others.
TEST_F(Dateirechte, GekuerzteBankdateiUndIhreAnsichtNurFuerDieGruppe) {
  Schuldner_anlegen(Schuldnerdaten{});
  Schuldnerdaten zweiter;
  zweiter.name = QStringLiteral("Zweitmann");
  zweiter.inhaber = QStringLiteral("Otto Zweitmann");
  const int64_t geaendert = Schuldner_anlegen(zweiter);
  ::umask(022); // the usual one: a file written plainly would be readable by all
  QDir().mkpath(G.Bankdateiordner);
  Geteilter_Ordner(G.Bankdateiordner);
  const int rc = Im_Kindprozess([] {
    Einzug_Eingriff_setzen([](Einzugsschritt s) {
      if (s == Einzugsschritt::Datei) ::raise(SIGKILL);
    });
    Meldungsantworter_setzen([](const QString&, int stil, const QString&) {
      return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
    });
    DATA d;
    d.aktivieren();
    d.Command2_Click();
    return 3;
  });
  ASSERT_EQ(rc, 128 + SIGKILL);
  for (const QString& rest : Bankdateien()) ASSERT_FALSE(rest.endsWith(QStringLiteral(".html"))) << rest.toStdString();
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = -400 where [tln_id] = ?;"),
                              {Wert(geaendert)});

  Meldungsrekorder r; // Yes: post the file left over
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  const QString name = d.Bankdatei();
  ASSERT_EQ(name, Bankdatei_Stamm(name)) << r.texte().join(u'\n').toStdString();
  QFile ansicht(G.Bankdateiordner + Bankdatei_Ansicht(name));
  ASSERT_TRUE(ansicht.open(QIODevice::ReadOnly));
  const QByteArray html = ansicht.readAll();
  EXPECT_TRUE(html.contains("Eva Meier"));
  EXPECT_FALSE(html.contains("Zweitmann")) << "the view shows the debit left out";
  for (const QString& pfad : {G.Bankdateiordner + name, ansicht.fileName()}) {
    SCOPED_TRACE(pfad.toStdString());
    EXPECT_EQ(Rechte(pfad), 0660);
  }
  for (const QString& rest : Bankdateien()) EXPECT_FALSE(rest.endsWith(QStringLiteral(".new"))) << rest.toStdString();
}

} // namespace
