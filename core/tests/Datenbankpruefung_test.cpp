// Damage to the database file does not go unseen: the quick check finds damaged and
// missing pages, refuses the runs that depend on it, and runs at the first sign-on of
// a day in a facility.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {

void Fuellen() { test::Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort); }

struct Schadensfall {
  const char* name;
  test::Schaden art;
};
const Schadensfall Schaeden[] = {{"Ende_fehlt", test::Schaden::Ende_fehlt},
                                 {"Seite_ueberschrieben", test::Schaden::Seite_ueberschrieben}};

} // namespace

TEST(Datenbankpruefung, BeschaedigteDateiVerweigertDieLaeufe) {
  for (const Schadensfall& s : Schaeden) {
    SCOPED_TRACE(s.name);
    test::Testinstallation inst;
    test::Meldungsrekorder rekorder;
    Fuellen();
    EXPECT_TRUE(Datenbank_Befund(G.Datenbankpfad, G.Datenbankpasswort).isEmpty());
    EXPECT_TRUE(Datenbank_unbeschaedigt());
    EXPECT_TRUE(rekorder.meldungen().empty());

    test::Datenbank_beschaedigen(G.Datenbankpfad, s.art);
    const QStringList befund = Datenbank_Befund(G.Datenbankpfad, G.Datenbankpasswort);
    EXPECT_FALSE(befund.isEmpty());
    EXPECT_FALSE(Datenbank_unbeschaedigt());
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
    const QString text = rekorder.texte()[0];
    for (const QString& teil : {QStringLiteral("Die Prüfung der Datenbank ") + G.Datenbankpfad, befund.value(0),
                                QStringLiteral("\"Datenbank reparieren\""), QStringLiteral("BeforeRepair.MDB"),
                                QStringLiteral("kein Lastschrifteinzug")})
      EXPECT_TRUE(text.contains(teil)) << text.toStdString() << "\n" << teil.toStdString();
    Datenbank::alle_schliessen();
  }
}

TEST(Datenbankpruefung, EinmalAmTagBisDerSchadenBehobenIst) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Fuellen();
  const QString datei = G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei);
  G.Tagesdatum = QStringLiteral("27.12.2026");
  Datenbank_taeglich_pruefen();
  EXPECT_EQ(Ansi_Zeilen_lesen(datei).value_or(QStringList{}), QStringList{G.Tagesdatum});
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The same day, at this or another workstation: not checked again.
  test::Datenbank_beschaedigen(G.Datenbankpfad);
  Datenbank_taeglich_pruefen();
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The next day the damage is found, and at every sign-on until it is mended.
  G.Tagesdatum = QStringLiteral("28.12.2026");
  for (size_t anmeldung = 1; anmeldung <= 2; ++anmeldung) {
    Datenbank_taeglich_pruefen();
    ASSERT_EQ(rekorder.meldungen().size(), anmeldung);
    EXPECT_TRUE(rekorder.texte().back().startsWith(u"Die Prüfung der Datenbank"));
    EXPECT_EQ(Ansi_Zeilen_lesen(datei).value_or(QStringList{}), QStringList{QStringLiteral("27.12.2026")});
  }
  Datenbank::alle_schliessen();
}
