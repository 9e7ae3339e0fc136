#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/Wartung.h"
#include "core/Datenbankschaden.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Datenbankwerkzeuge.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
int64_t kurse() {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [kurse];"));
  return q.naechste() ? q.zahl(0) : -1;
}
} // namespace

TEST(Datenbankwerkzeuge, KomprimierenUnterDerDatenbanksperre) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  int inaktiv = 0, aktiviert = 0;
  auto aus = [&] { ++inaktiv; };
  auto an = [&] { ++aktiviert; };

  // While another workstation holds a lock, maintenance is refused before any question.
  G.Arbeitsplatz = "PLATZ2";
  bool ok = false;
  QString meldung;
  Sperre_setzen("ANDERE", 2, 4, 3, ok, meldung);
  ASSERT_TRUE(ok);
  G.Arbeitsplatz = "PLATZ1";
  MDBTools_ausfuehren(2, aus, an);
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.texte()[0].startsWith(u"Es besteht noch mindestens eine Datensatzsperre durch"));
  EXPECT_EQ(inaktiv, 0);
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "BeforeCompress.MDB"));
  Sperren_alle_loeschen();

  // No: nothing happens, the lock is gone again.
  rekorder.antworten({AntwortNein});
  MDBTools_ausfuehren(2, aus, an);
  EXPECT_EQ(inaktiv, 1);
  EXPECT_EQ(aktiviert, 1);
  EXPECT_TRUE(rekorder.texte().back().endsWith(u"Komprimierung der Datenbank jetzt durchführen?"));
  EXPECT_TRUE(Sperren_lesen().empty());
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "BeforeCompress.MDB"));

  // Yes: compacted, backup kept, success shown; while it ran, others were kept out.
  Wartung_Eingriff_setzen([](int schritt) {
    if (schritt != 1) return;
    const QString eigener = G.Arbeitsplatz;
    G.Arbeitsplatz = "PLATZ2";
    bool ok2 = true;
    QString text;
    Sperre_setzen("ANDERE", 2, 4, 3, ok2, text);
    G.Arbeitsplatz = eigener;
    EXPECT_FALSE(ok2);
    EXPECT_TRUE(text.startsWith(u"Die Datenbank wird gewartet"));
  });
  MDBTools_ausfuehren(2, aus, an);
  Wartung_Eingriff_setzen({});
  EXPECT_EQ(rekorder.texte().back(),
            u"Die Datenbank wurde erfolgreich komprimiert. Die unkomprimierte Datenbank finden Sie unter "
            u"dem Namen BeforeCompress.MDB.");
  EXPECT_EQ(rekorder.meldungen().back().stil, 64);
  EXPECT_TRUE(QFile::exists(G.Einrichtungsordner + "BeforeCompress.MDB"));
  EXPECT_EQ(kurse(), 3);
  EXPECT_TRUE(Sperren_lesen().empty());

  // A failure half-way: reported by the routine, no success text, database intact.
  const size_t vorher = rekorder.meldungen().size();
  Wartung_Eingriff_setzen([](int schritt) {
    if (schritt == 2) throw Fehler(QStringLiteral("Abbruch im Test"));
  });
  MDBTools_ausfuehren(1, aus, an);
  Wartung_Eingriff_setzen({});
  ASSERT_EQ(rekorder.meldungen().size(), vorher + 2); // question, then the error
  EXPECT_TRUE(rekorder.texte().back().startsWith(u"Es trat ein Fehler während der Datenbankrepartur auf."));
  // The question named the backup; it was complete before the failure and lies under that name.
  EXPECT_TRUE(rekorder.texte()[vorher].contains(u"mit dem Name BeforeRepair.MDB im Arbeitsverzeichnis"));
  EXPECT_TRUE(QDir(G.Einrichtungsordner).entryList(QDir::Files).contains("BeforeRepair.MDB"));
  EXPECT_EQ(kurse(), 3);
  EXPECT_TRUE(Sperren_lesen().empty());
}

// An index that lacks a row: the repair from the menu rebuilds it, says what it rebuilt
// and that no backup is needed, and writes are allowed again.
TEST(Datenbankwerkzeuge, ReparaturSagtWasSieNeuAufbaute) {
  test::Testanwendung();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  test::Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort);
  test::Datenbank_beschaedigen(G.Datenbankpfad, G.Datenbankpasswort, test::Schaden::Indexzeile_fehlt);
  ASSERT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Beschaedigt);
  Datenbank::alle_schliessen();
  rekorder.antworten({AntwortJa});
  MDBTools_ausfuehren(1, {}, {});
  ASSERT_EQ(rekorder.meldungen().size(), 2u) << rekorder.texte().join(u'\n').toStdString();
  const QString text = rekorder.texte().back();
  EXPECT_TRUE(text.startsWith(u"Die Datenbank wurde erfolgreich repariert. Die unreparierte Datenbank finden Sie unter "
                              u"dem Namen BeforeRepair.MDB.\n\nNeu aufgebaut wurden "))
      << text.toStdString();
  EXPECT_TRUE(text.contains(u"eine Sicherung muss nicht eingespielt werden"));
  EXPECT_EQ(rekorder.meldungen().back().stil, 64);
  EXPECT_TRUE(Schadensbefund(G.Datenbankpfad).isEmpty());
  EXPECT_EQ(Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_nummer] = [kur_nummer];")), 3);
  Datenbank::alle_schliessen();
}
