// Every window that moves money, at every rights level: its menu item and icon are
// there below level 4 only, and the window and its actions refuse every other level
// whichever way they are reached.
#include "billing/Buchungen.h"
#include "billing/KursSollstellung.h"
#include "billing/Sollstellung.h"
#include "billing/tests/Testdaten.h"
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/DATA.h"
#include "shell/Main.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

struct Geldfenster {
  const char* menuepunkt;
  int symbol;
  const char* fenster; // objectName of the window
};
const Geldfenster Geldfenster_alle[] = {
    {"MTeilnehmer(80)", 6, "Buchungen"},
    {"MTeilnehmer(90)", 16, "DATA"},
    {"MKurs(7)", 8, "KursSollstellung"},
};

int64_t Buchungszahl() { return Zahl(QStringLiteral("select count(*) from [buchungen];")); }

} // namespace

TEST(Geldbefehle, MenuepunktSymbolUndFensterJeEbene) {
  Testanwendung();
  Testinstallation inst;
  for (int ebene = 1; ebene <= 5; ++ebene) {
    SCOPED_TRACE(ebene);
    const bool darf = ebene < 4;
    G.Berechtigungen[0] = ebene;
    Main haupt;
    haupt.Menue_Berechtigung(ebene, 1);
    for (const Geldfenster& g : Geldfenster_alle) {
      SCOPED_TRACE(g.fenster);
      EXPECT_EQ(haupt.Element(QString::fromUtf8(g.menuepunkt))->isVisible(), darf);
      EXPECT_EQ(!haupt.Picture1[g.symbol]->isHidden(), darf);
      // A hidden item or icon may still be reached (a shortcut, a script): the window decides.
      for (int weg = 0; weg < 2; ++weg) {
        Meldungsrekorder r;
        QStringList gezeigt;
        Modalanzeiger_setzen([&](QDialog& d) {
          gezeigt << d.objectName();
          return int(QDialog::Rejected);
        });
        if (weg == 0) haupt.Element(QString::fromUtf8(g.menuepunkt))->trigger();
        else haupt.Picture1_Click(g.symbol);
        Modalanzeiger_setzen({});
        Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, QString());
        EXPECT_EQ(gezeigt, darf ? QStringList{QString::fromUtf8(g.fenster)} : QStringList{}) << weg;
        EXPECT_EQ(r.texte().contains(Geldbewegung_verweigert()), !darf) << r.texte().join(u'|').toStdString();
      }
    }
  }
}

// The actions themselves refuse too, with nothing written: a run, a posting, a manual
// booking, a fee debit of a course and of one enrolment.
TEST(Geldbefehle, HandlerVerweigernOhneBerechtigung) {
  Testanwendung();
  Testinstallation inst;
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-1")}, {"kur_gebühr_intern", 5000}, {"kur_gebühr_extern", 6000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")}, {"tln_saldo", -1000}});
  const int64_t tna = Kursteilnahme_anlegen(kurs, tln);
  for (int ebene : {4, 5}) {
    SCOPED_TRACE(ebene);
    G.Berechtigungen[0] = ebene;
    Meldungsrekorder r;
    {
      DATA d;
      EXPECT_FALSE(d.aktivieren());
      d.Command2_Click();
      EXPECT_FALSE(d.DATA_verbuchen());
    }
    {
      Buchungen b;
      EXPECT_FALSE(b.aktivieren());
      ASSERT_TRUE(b.Teilnehmer_laden(tln, true, false));
      b.Text1[1]->setText(QStringLiteral("10,00"));
      b.Text1[2]->setText(QStringLiteral("Zahlung"));
      b.Text1[3]->setText(G.Tagesdatum);
      b.Buchung_speichern();
    }
    {
      KursSollstellung k;
      EXPECT_FALSE(k.aktivieren());
    }
    EXPECT_FALSE(Kurs_sollstellen_gesperrt(kurs, Erstsollstellung));
    EXPECT_FALSE(
        Teilnahme_sollstellen_gesperrt(kurs, tln, tna, 5000, 6000, QStringLiteral("K-1"), QStringLiteral("Kurs")));
    EXPECT_EQ(Buchungszahl(), 0);
    EXPECT_EQ(Saldo(tln), -1000);
    EXPECT_TRUE(QDir(G.Bankdateiordner).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Sperren_lesen().empty());
    for (const QString& t : r.texte()) EXPECT_EQ(t, Geldbewegung_verweigert());
    EXPECT_EQ(r.texte().size(), 8);
  }
  // Level 3 may: the fee debit runs.
  G.Berechtigungen[0] = 3;
  Meldungsrekorder r;
  EXPECT_TRUE(Kurs_sollstellen_gesperrt(kurs, Erstsollstellung));
  EXPECT_EQ(Buchungszahl(), 1);
}
