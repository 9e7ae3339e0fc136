// Damage to the database file does not go unseen: the check finds damaged and missing
// pages, a damaged first page, an empty file and an index that lacks a row of its
// table, refuses the runs that depend on it, runs at the first sign-on of a day in a
// facility, and while a finding stands nothing is written into the file.
#include "core/Buchung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

void Fuellen() { test::Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort); }

struct Schadensfall {
  const char* name;
  test::Schaden art;
};
const Schadensfall Schaeden[] = {{"Ende_fehlt", test::Schaden::Ende_fehlt},
                                 {"Seite_ueberschrieben", test::Schaden::Seite_ueberschrieben},
                                 {"Indexseite_ueberschrieben", test::Schaden::Indexseite_ueberschrieben},
                                 {"Indexzeile_fehlt", test::Schaden::Indexzeile_fehlt},
                                 {"Erste_Seite", test::Schaden::Erste_Seite},
                                 {"Leer", test::Schaden::Leer}};

void Beschaedigen(test::Schaden art) { test::Datenbank_beschaedigen(G.Datenbankpfad, G.Datenbankpasswort, art); }

Buchungssatz Zahlung() {
  Buchungssatz b;
  b.teilnehmer_id = 1;
  b.datum = G.Tagesdatum;
  b.betrag = 2500;
  b.art = 2;
  b.text = QStringLiteral("Zahlung");
  return b;
}

int64_t Buchungszahl() {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [buchungen];"));
  return q.naechste() ? q.zahl(0) : -1;
}

// A booking written or refused; refused means the damage error with its advice.
bool Buchung_verweigert() {
  try {
    Buchung_schreiben(Hauptdatenbank(), Zahlung());
    return false;
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::Beschaedigt) << f.meldung().toStdString();
    EXPECT_TRUE(f.meldung().contains(u"\"Datenbank reparieren\"")) << f.meldung().toStdString();
    return true;
  }
}

QStringList Pruefdatei() {
  return Ansi_Zeilen_lesen(G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei)).value_or(QStringList{});
}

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

    Beschaedigen(s.art);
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
  Datenbankpruefung_abwarten();
  EXPECT_EQ(Ansi_Zeilen_lesen(datei).value_or(QStringList{}), QStringList{G.Tagesdatum});
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The same day, at this or another workstation: not checked again.
  test::Datenbank_beschaedigen(G.Datenbankpfad);
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The next day the damage is found, and at every sign-on until it is mended.
  G.Tagesdatum = QStringLiteral("28.12.2026");
  for (size_t anmeldung = 1; anmeldung <= 2; ++anmeldung) {
    Datenbank_taeglich_pruefen();
    Datenbankpruefung_abwarten();
    ASSERT_EQ(rekorder.meldungen().size(), anmeldung);
    EXPECT_TRUE(rekorder.texte().back().startsWith(u"Die Prüfung der Datenbank"));
    // The day is recorded with its finding, never as a sound check.
    const QStringList stand = Ansi_Zeilen_lesen(datei).value_or(QStringList{});
    ASSERT_GE(stand.size(), 2);
    EXPECT_EQ(stand[0], QStringLiteral("28.12.2026"));
  }
  Datenbank::alle_schliessen();
}

TEST(Datenbankpruefung, JederSchadenSperrtJedesSchreibenBisEinePruefungBesteht) {
  for (const Schadensfall& s : Schaeden) {
    SCOPED_TRACE(s.name);
    test::Testinstallation inst;
    test::Meldungsrekorder rekorder;
    G.Tagesdatum = QStringLiteral("28.12.2026");
    Fuellen();
    ASSERT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
    EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
    const int64_t vorher = Buchungszahl();
    Datenbank::alle_schliessen();
    const QString heil = G.Datenbankpfad + QStringLiteral(".heil");
    ASSERT_TRUE(QFile::copy(G.Datenbankpfad, heil));

    Beschaedigen(s.art);
    if (s.art == test::Schaden::Indexzeile_fehlt) {
      // The damage the quick check passes over: the table has a row its index lacks.
      Abfrage q(Hauptdatenbank(), QStringLiteral("PRAGMA quick_check;"));
      ASSERT_TRUE(q.naechste());
      EXPECT_EQ(q.text(0), u"ok");
    }
    Datenbank::alle_schliessen();
    const Pruefergebnis e = Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort);
    EXPECT_EQ(e.stand, Pruefergebnis::Stand::Beschaedigt);
    ASSERT_FALSE(e.befund.isEmpty());
    if (s.art == test::Schaden::Indexzeile_fehlt) {
      EXPECT_TRUE(e.befund.join(u' ').contains(u"buchungen_teilnehmer")) << e.befund.join(u'\n').toStdString();
    }
    // The day is kept with what was found, for every workstation.
    const QStringList stand = Pruefdatei();
    ASSERT_GE(stand.size(), 2);
    EXPECT_EQ(stand[0], G.Tagesdatum);
    EXPECT_EQ(Schadensbefund(G.Datenbankpfad), stand.mid(1));

    // No write gets in, whatever opens the file.
    EXPECT_TRUE(Buchung_verweigert());
    Datenbank::alle_schliessen();

    // The sound file put back: the finding stands until a check has passed.
    ASSERT_TRUE(QFile::remove(G.Datenbankpfad));
    ASSERT_TRUE(QFile::copy(heil, G.Datenbankpfad));
    EXPECT_TRUE(Buchung_verweigert());
    EXPECT_EQ(Buchungszahl(), vorher);
    Datenbank::alle_schliessen();
    EXPECT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
    EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
    EXPECT_TRUE(Schadensbefund(G.Datenbankpfad).isEmpty());
    EXPECT_FALSE(Buchung_verweigert());
    EXPECT_EQ(Buchungszahl(), vorher + 1);
    Datenbank::alle_schliessen();
  }
}

TEST(Datenbankpruefung, EineAnweisungDieAufDenSchadenTrifftSperrtAlleArbeitsplaetze) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  G.Tagesdatum = QStringLiteral("28.12.2026");
  Fuellen();
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
  test::Datenbank_beschaedigen(G.Datenbankpfad, test::Schaden::Seite_ueberschrieben);
  // Another workstation reads every participant and meets the damaged page.
  const int kind = test::Im_Kindprozess([] {
    try {
      Abfrage q(Hauptdatenbank(), QStringLiteral("select sum(length([tln_name])) from [teilnehmer];"));
      q.naechste();
      return 1;
    } catch (const DatenbankFehler& f) {
      return f.art() == DatenbankFehler::Art::Beschaedigt ? 0 : 2;
    }
  });
  ASSERT_EQ(kind, 0);
  // This one has not met it itself, and books nothing all the same.
  const QStringList stand = Pruefdatei();
  ASSERT_GE(stand.size(), 2);
  EXPECT_TRUE(Buchung_verweigert());
  // The same day's sign-on checks again while the finding stands.
  Datenbank::alle_schliessen();
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.texte()[0].startsWith(u"Die Prüfung der Datenbank"));
  Datenbank::alle_schliessen();
}
