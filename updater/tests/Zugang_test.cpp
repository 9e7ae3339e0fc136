// The updater opens the databases only under a login of an administrator of every
// facility or the maintenance login; where an older installation still keeps the key in
// Installation.ini, the login is only checked: the key changes at the end of the run.
#include "Updatetest.h"

#include "core/Benutzerdatei.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zugang.h"
#include "updater/Schluesselwechsel.h"

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

const QString Falsch = QStringLiteral("Benutzername oder Kennwort sind falsch.");
const QString Nur_Verwalter = QStringLiteral(
    "Das Update darf nur ein Administrator (Berechtigungsstufe 1 in allen Einrichtungen) oder der Wartungszugang "
    "durchführen. Bitte melden Sie sich mit einer solchen Anmeldung an.");

// An installation of the previous version with the five users of an office: readable
// passwords (Administrator, SCHULZ, WEBER) and hashed ones (MEIER, LANGE).
struct Mit_Benutzern {
  Mit_Benutzern() {
    Benutzerdatei_schreiben(inst.programmordner(), Fuenf_Benutzer());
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

TEST(Updatezugang, NurEinVerwalterAllerEinrichtungenMeldetSichAnUndNichtsWirdDabeiGeschrieben) {
  Mit_Benutzern m;
  const QByteArray benutzerdatei = lesen(m.inst.programmordner() + QStringLiteral("user.dat"));
  velkaro::test::Meldungsrekorder rekorder;
  // Wrong password, unknown name, level 5 in E001, level 2 in every facility, then the
  // administrator (whose name is compared without regard to case).
  rekorder.eingaben({QStringLiteral("MEIER"), QStringLiteral("falsch"), QStringLiteral("Niemand"),
                     QStringLiteral("Kurs2026"), QStringLiteral("weber"), QStringLiteral("WEBER-5"),
                     QStringLiteral("MEIER"), QStringLiteral("kurs2026"), QStringLiteral("administrator"),
                     QStringLiteral("Chef-2026")});
  ASSERT_TRUE(Zugang_erfragen());
  const QStringList texte = rekorder.texte();
  ASSERT_EQ(texte.size(), 5) << texte.join(u'\n').toStdString();
  EXPECT_EQ(texte.mid(0, 4), (QStringList{Falsch, Falsch, Nur_Verwalter, Nur_Verwalter}));
  // Before the key changes, the users who will need a new password are named and asked.
  EXPECT_TRUE(texte[4].contains(QStringLiteral("MEIER (Stufe 2)\nLANGE (Stufe 4)"))) << texte[4].toStdString();
  EXPECT_FALSE(texte[4].contains(QStringLiteral("SCHULZ")));
  EXPECT_FALSE(texte[4].contains(QStringLiteral("WEBER")));
  EXPECT_EQ(rekorder.anfragen()[1].art, Eingabeart::Kennwort);
  EXPECT_EQ(U.Anmeldenummer, 1);
  // The old program keeps working: its key, its user file, no wrapped key.
  EXPECT_EQ(Klares_Installationskennwort(G.Programmordner), Alte_Installation::passwort());
  EXPECT_EQ(DB_Kennwort(), Alte_Installation::passwort());
  EXPECT_EQ(lesen(m.inst.programmordner() + QStringLiteral("user.dat")), benutzerdatei);
  EXPECT_FALSE(QFileInfo::exists(Schluesseldatei()));
}

TEST(Updatezugang, NeinBeiDenBenutzernOhneZugangBeendetDasUpdateOhneAenderung) {
  Mit_Benutzern m;
  velkaro::test::Meldungsrekorder rekorder;
  rekorder.eingaben({QStringLiteral("Administrator"), QStringLiteral("Chef-2026")});
  rekorder.antworten({AntwortJa, AntwortNein});
  Laufwerte l;
  Update_durchfuehren(l);
  EXPECT_TRUE(rekorder.texte().back().startsWith(QStringLiteral("Das Update gibt den Datenbanken einen neuen")));
  EXPECT_EQ(zahl(m.inst.datenbank(1), Alte_Installation::passwort(), QStringLiteral("PRAGMA user_version;")), 0);
  EXPECT_EQ(installierte_version(m.inst.programmordner()), QStringLiteral("07.01.0000"));
  EXPECT_EQ(Klares_Installationskennwort(G.Programmordner), Alte_Installation::passwort());
}

TEST(Updatezugang, ohneAnmeldungLaeuftNurEineNochNichtUmgestellteInstallation) {
  Mit_Benutzern m;
  {
    // Cancelled while the key still stands in the clear: the run goes on with it, unchanged.
    velkaro::test::Meldungsrekorder rekorder;
    ASSERT_TRUE(Zugang_erfragen());
    EXPECT_TRUE(rekorder.texte().isEmpty());
    EXPECT_TRUE(U.Anmeldung_abgebrochen);
    EXPECT_EQ(DB_Kennwort(), Alte_Installation::passwort());
    EXPECT_FALSE(Klares_Installationskennwort(G.Programmordner).isEmpty());
    // What the update keeps of user.dat holds no readable password afterwards.
    EXPECT_FALSE(Ist_Kennworthash(benutzer().Namen[3][2]));
    Benutzerkennwoerter_hashen();
    const Benutzertabelle t = benutzer();
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Ist_Kennworthash(t.Namen[i][2])) << i;
    EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[3][2], QStringLiteral("abc-1")));
    EXPECT_EQ(t.Ebenen[3], 3);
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
  rekorder.eingaben({QStringLiteral("Administrator"), QStringLiteral("Chef-2026"), QStringLiteral("Pflege"), kennwort});
  Laufwerte l;
  Update_durchfuehren(l);
  // The administrator never signed on while the key stood in the clear: his login opens
  // nothing, and he is not told to ask the administrator.
  ASSERT_GE(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[1], Meldung_kein_Schluessel(1));
  EXPECT_TRUE(rekorder.texte()[1].contains(QStringLiteral("--notfallschluessel")));
  EXPECT_FALSE(rekorder.texte()[1].contains(QStringLiteral("wenden Sie sich")));
  EXPECT_EQ(rekorder.texte().back(), QStringLiteral("Das Update wurde ordnungsgemäß installiert."))
      << rekorder.texte().join(u'\n').toStdString();
  EXPECT_EQ(l.GlobalFehler, 0);
  EXPECT_EQ(installierte_version(m.inst.programmordner()), QStringLiteral("07.07.0000"));
  EXPECT_EQ(zahl(m.inst.datenbank(1), Alte_Installation::passwort(), QStringLiteral("PRAGMA user_version;")),
            7'070'000);
}
