// The updater opens the databases only under a login that unwraps the key, and takes
// the key out of Installation.ini where an older installation still keeps it there.
#include "Updatetest.h"

#include "core/Benutzerdatei.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zeilencodec.h"
#include "core/Zugang.h"

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

// An installation of the previous version whose user.dat holds readable passwords, as
// old files did: MEIER (entry 2) and SCHULZ (entry 3).
struct Mit_Benutzern {
  Mit_Benutzern() {
    QStringList z;
    const auto eintrag = [&z](QString name, QString kennwort, QString ebene) {
      QString eins = QStringLiteral("-1");
      z << Zeile_verschluesseln(name) << Zeile_verschluesseln(kennwort) << Zeile_verschluesseln(ebene)
        << Zeile_verschluesseln(eins) << Zeile_verschluesseln(eins);
    };
    eintrag(QStringLiteral("Administrator"), QStringLiteral("Chef-2026"), QStringLiteral("1"));
    eintrag(QStringLiteral("MEIER"), QStringLiteral("Kurs2026"), QStringLiteral("2"));
    eintrag(QStringLiteral("SCHULZ"), QStringLiteral("Abc-1"), QStringLiteral("4"));
    for (int i = 4; i <= Benutzertabelle::Eintraege; ++i) eintrag({}, {}, QStringLiteral("0"));
    Ansi_Zeilen_schreiben(inst.programmordner() + QStringLiteral("user.dat"), z);
    richten(paket, inst);
    G.Programmordner = inst.programmordner();
  }
  Alte_Installation inst;
  Paket paket{QStringLiteral("07.07.0000"), 2};
};

Benutzertabelle benutzer() {
  Benutzertabelle t;
  int f = 0;
  Benutzer_lesen(t, f);
  return t;
}

} // namespace

TEST(Updatezugang, stelltDieInstallationFuerDieAnmeldungUmUndHashtLesbarePasswoerter) {
  Mit_Benutzern m;
  velkaro::test::Meldungsrekorder rekorder;
  rekorder.eingaben({QStringLiteral("MEIER"), QStringLiteral("falsch"), QStringLiteral("Niemand"),
                     QStringLiteral("Kurs2026"), QStringLiteral("meier"), QStringLiteral("KURS2026")});
  ASSERT_TRUE(Zugang_erfragen());
  EXPECT_EQ(rekorder.texte(), QStringList(2, QStringLiteral("Benutzername oder Kennwort sind falsch.")));
  EXPECT_EQ(rekorder.anfragen().size(), 6u);
  EXPECT_EQ(rekorder.anfragen()[1].art, Eingabeart::Kennwort);
  EXPECT_EQ(DB_Kennwort(), Alte_Installation::passwort());
  EXPECT_TRUE(Klares_Installationskennwort(G.Programmordner).isEmpty());
  EXPECT_EQ(Schluessel_fuer_Benutzer(2, QStringLiteral("kurs2026")), Alte_Installation::passwort());
  // The sign-on rewrote user.dat with MEIER's hash, and so hashed every readable password.
  const Benutzertabelle t = benutzer();
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Ist_Kennworthash(t.Namen[i][2])) << i;
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[2][2], QStringLiteral("kurs2026")));
}

TEST(Updatezugang, ohneAnmeldungLaeuftNurEineNochNichtUmgestellteInstallation) {
  Mit_Benutzern m;
  {
    // Cancelled while the key still stands in the clear: the run goes on with it, unchanged.
    velkaro::test::Meldungsrekorder rekorder;
    ASSERT_TRUE(Zugang_erfragen());
    EXPECT_TRUE(rekorder.texte().isEmpty());
    EXPECT_EQ(DB_Kennwort(), Alte_Installation::passwort());
    EXPECT_FALSE(Klares_Installationskennwort(G.Programmordner).isEmpty());
    // What the update keeps of user.dat holds no readable password afterwards.
    EXPECT_FALSE(Ist_Kennworthash(benutzer().Namen[3][2]));
    Benutzerkennwoerter_hashen();
    const Benutzertabelle t = benutzer();
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Ist_Kennworthash(t.Namen[i][2])) << i;
    EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[3][2], QStringLiteral("abc-1")));
    EXPECT_EQ(t.Ebenen[3], 4);
  }
  Klares_Installationskennwort_entfernen(G.Programmordner);
  velkaro::test::Meldungsrekorder rekorder;
  Laufwerte l;
  Update_durchfuehren(l);
  ASSERT_FALSE(rekorder.texte().isEmpty());
  EXPECT_EQ(rekorder.texte().back(),
            QStringLiteral("Ohne eine Anmeldung, die die Datenbanken öffnet, kann das Update nicht durchgeführt "
                           "werden."));
  EXPECT_EQ(installierte_version(m.inst.programmordner()), QStringLiteral("07.01.0000"));
}

TEST(Updatezugang, eineUmgestellteInstallationWirdMitDemGewickeltenSchluesselAktualisiert) {
  Mit_Benutzern m;
  const QString kennwort = QStringLiteral("Wartung-2026-lang");
  Wartungszugang_schreiben(QStringLiteral("Pflege"), kennwort, Alte_Installation::passwort());
  Klares_Installationskennwort_entfernen(G.Programmordner);
  velkaro::test::Meldungsrekorder rekorder;
  rekorder.eingaben({QStringLiteral("MEIER"), QStringLiteral("Kurs2026"), QStringLiteral("Pflege"), kennwort});
  Laufwerte l;
  Update_durchfuehren(l);
  // MEIER never signed on while the key stood in the clear: his login opens nothing.
  ASSERT_GE(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[1], Meldung_kein_Schluessel());
  EXPECT_EQ(rekorder.texte().back(), QStringLiteral("Das Update wurde ordnungsgemäß installiert."))
      << rekorder.texte().join(u'\n').toStdString();
  EXPECT_EQ(l.GlobalFehler, 0);
  EXPECT_EQ(installierte_version(m.inst.programmordner()), QStringLiteral("07.07.0000"));
  EXPECT_EQ(zahl(m.inst.datenbank(1), Alte_Installation::passwort(), QStringLiteral("PRAGMA user_version;")),
            7'070'000);
}
