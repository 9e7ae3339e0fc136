// A damaged database keeps the direct debit from starting; a sound one is checked once
// per run, not again before its posting. A posting stopped by damage offers nothing
// until a check passes, and a file whose bookings a put-back backup lost is not
// collected a second time without a warning.
#include "Einzugsbestand.h"

#include "core/Datenbankschaden.h"
#include "core/Meldungen.h"
#include "core/Wartung.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugslauf.h"
#include "core/tests/support/Beschaedigung.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Einzugsschaden : public Einzugsbestand {
protected:
  // One debtor among many other participants, then the file damaged.
  static void Beschaedigter_Bestand() {
    Schuldner_anlegen(Schuldnerdaten{});
    Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort);
    Datenbank_beschaedigen(G.Datenbankpfad);
  }
  static bool Schadensmeldung(const Meldungsrekorder& r) {
    for (const auto& m : r.meldungen())
      if (m.stil == Kritisch && m.text.startsWith(QStringLiteral("Die Prüfung der Datenbank ") + G.Datenbankpfad))
        return true;
    return false;
  }
};

TEST_F(Einzugsschaden, DerLaufBeginntNicht) {
  Beschaedigter_Bestand();
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(Schadensmeldung(r)) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(r.meldungen().size(), 2u); // the start question and the refusal
  EXPECT_TRUE(Bankdateien().isEmpty());
  EXPECT_TRUE(gedruckt_.isEmpty());
  Datenbank::alle_schliessen();
}

TEST_F(Einzugsschaden, EinePruefungJeLauf) {
  const int64_t tln = Schuldner_anlegen(Schuldnerdaten{});
  int pruefungen = 0;
  Wartung_Eingriff_setzen([&](int schritt) { pruefungen += schritt == 5; });
  Meldungsrekorder r;
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
  }
  Wartung_Eingriff_setzen({});
  EXPECT_FALSE(Schadensmeldung(r));
  EXPECT_EQ(Saldo(tln), 0) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(pruefungen, 1);
  Datenbank::alle_schliessen();
}

// Damage that the run meets after its check keeps the posting out all the same.
TEST_F(Einzugsschaden, SchadenNachDerPruefungVerhindertDieVerbuchung) {
  const int64_t tln = Schuldner_anlegen(Schuldnerdaten{});
  // Another workstation meets damage while the protocol is printed.
  Einzugsdruck_beobachten([](const QString&) {
    Schaden_vermerken(G.Datenbankpfad, {QStringLiteral("*** in database main *** Seite 7")});
  });
  Meldungsrekorder r;
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
  }
  Einzugsdruck_beobachten({});
  EXPECT_EQ(Saldo(tln), -1000);
  EXPECT_EQ(Buchungen(), 0);
  for (const QString& name : Bankdateien()) EXPECT_FALSE(name.endsWith(u".XML")) << name.toStdString();
  Datenbank::alle_schliessen();
}

} // namespace

namespace {

class Schaden_in_der_Verbuchung : public Einzugsschaden {
protected:
  void SetUp() override {
    Einzugsschaden::SetUp();
    ids_ = Drei_Schuldner_anlegen();
    grenzen_ = Verbuchungsstapel_Grenzen();
    // One debit a batch: damage can be met between any two.
    Verbuchungsstapel_Grenzen().posten = 1;
  }
  void TearDown() override {
    Einzug_Eingriff_setzen({});
    Verbuchungsstapel_Grenzen() = grenzen_;
    Einzugsschaden::TearDown();
  }
  QStringList Anbietbare() const {
    QStringList a;
    for (const QString& n : Bankdateien())
      if (Bankdatei_anbietbar(n)) a << n;
    return a;
  }
  static bool Angeboten(const Meldungsrekorder& r) {
    for (const QString& t : r.texte())
      if (t.contains(QStringLiteral("Bitte übertragen Sie nun"))) return true;
    return false;
  }
  int64_t Gebucht() const {
    int64_t n = 0;
    for (int64_t id : ids_) n += Saldo(id) == 0;
    return n;
  }
  std::vector<int64_t> ids_;
  Verbuchungsstapel grenzen_{};
};

// Another workstation meets damage after the first batch: the posting ends there, and
// its file is neither cut nor offered; a dialog opened while the damage stands leaves
// it; after the repair the next opening finishes the posting and offers the whole file.
TEST_F(Schaden_in_der_Verbuchung, DieDateiWartetAufEineBestandenePruefung) {
  int stapel = 0;
  Einzug_Eingriff_setzen([&](Einzugsschritt s) {
    if (s == Einzugsschritt::Stapel && ++stapel == 1)
      Schaden_vermerken(G.Datenbankpfad, {QStringLiteral("*** in database main *** Seite 7")});
  });
  {
    Meldungsrekorder r;
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
    EXPECT_FALSE(Angeboten(r)) << r.texte().join(u'\n').toStdString();
    bool gesagt = false;
    for (const QString& t : r.texte()) gesagt |= t.contains(QStringLiteral("weil die Datenbank beschädigt ist"));
    EXPECT_TRUE(gesagt) << r.texte().join(u'\n').toStdString();
  }
  Einzug_Eingriff_setzen({});
  EXPECT_EQ(Gebucht(), 1);
  EXPECT_TRUE(Anbietbare().isEmpty()) << Bankdateien().join(u' ').toStdString();
  const QStringList liegen = Bankdateien().filter(QStringLiteral(".zur_verbuchung"));
  ASSERT_EQ(liegen.size(), 1) << Bankdateien().join(u' ').toStdString();
  // Still the whole file: three debits.
  QString fehler;
  const auto datei = Sepa_Lastschriftdatei::lesen(G.Bankdateiordner + liegen[0], fehler);
  ASSERT_TRUE(datei.has_value()) << fehler.toStdString();
  EXPECT_EQ(datei->anzahl(), 3);

  // The damage is real (an index that lacks a row, found by the next sign-on's check):
  // the check at the next opening finds it again, and the file stays.
  Datenbank::alle_schliessen();
  Pruefung_bestanden(G.Datenbankpfad);
  Datenbank_beschaedigen(G.Datenbankpfad, G.Datenbankpasswort, Schaden::Indexzeile_fehlt);
  ASSERT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Beschaedigt);
  {
    Meldungsrekorder r;
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    EXPECT_TRUE(Schadensmeldung(r)) << r.texte().join(u'\n').toStdString();
    EXPECT_FALSE(Angeboten(r));
  }
  EXPECT_EQ(Bankdateien().filter(QStringLiteral(".zur_verbuchung")), liegen);
  EXPECT_TRUE(Anbietbare().isEmpty());
  EXPECT_EQ(Gebucht(), 1);
  Datenbank::alle_schliessen();

  // Repaired: the next opening finishes the posting and offers the whole file.
  Meldungsrekorder r;
  int fehler_rep = -1;
  QString ordner = G.Einrichtungsordner;
  DB_reparieren(fehler_rep, G.Datenbankpfad, G.Datenbankpasswort, ordner);
  ASSERT_EQ(fehler_rep, 0) << r.texte().join(u'\n').toStdString();
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
  }
  EXPECT_EQ(Gebucht(), 3) << r.texte().join(u'\n').toStdString();
  ASSERT_EQ(Anbietbare().size(), 1);
  EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + Anbietbare()[0]));
  const auto fertig = Sepa_Lastschriftdatei::lesen(G.Bankdateiordner + Anbietbare()[0], fehler);
  ASSERT_TRUE(fertig.has_value());
  EXPECT_EQ(fertig->anzahl(), 3);
  Datenbank::alle_schliessen();
}

// A backup of the database from before the posting is put back after the file was
// offered: the file's debits are no longer booked. The next opening never calls it a
// file from before the update, recommends booking it, and discarding it is asked again
// with the debtors a next run would collect twice.
TEST_F(Schaden_in_der_Verbuchung, NachEingespielterSicherungKeinZweiterEinzugOhneWarnung) {
  Datenbank::alle_schliessen();
  const QString sicherung = G.Datenbankpfad + QStringLiteral(".sicherung");
  ASSERT_TRUE(QFile::copy(G.Datenbankpfad, sicherung));
  {
    Meldungsrekorder r;
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
    EXPECT_TRUE(Angeboten(r)) << r.texte().join(u'\n').toStdString();
  }
  EXPECT_EQ(Gebucht(), 3);
  const QStringList angeboten = Anbietbare();
  ASSERT_EQ(angeboten.size(), 1);
  Datenbank::alle_schliessen();
  ASSERT_TRUE(QFile::remove(G.Datenbankpfad));
  ASSERT_TRUE(QFile::copy(sicherung, G.Datenbankpfad));
  EXPECT_EQ(Gebucht(), 0);

  Meldungsrekorder r;
  // No to booking, No to discarding: it is booked after all.
  r.antworten({AntwortNein, AntwortNein});
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
  }
  const QStringList texte = r.texte();
  for (const QString& t : texte) EXPECT_FALSE(t.contains(QStringLiteral("vor dem Update"))) << t.toStdString();
  ASSERT_GE(texte.size(), 2);
  EXPECT_TRUE(texte[0].contains(QStringLiteral("kann schon an die Bank gegangen sein"))) << texte[0].toStdString();
  EXPECT_TRUE(texte[0].contains(QStringLiteral("Es wird empfohlen")));
  EXPECT_TRUE(texte[1].contains(QStringLiteral("von 3 Teilnehmern ihre Beträge ein zweites Mal ein")))
      << texte[1].toStdString();
  EXPECT_EQ(Gebucht(), 3);
  EXPECT_EQ(Anbietbare(), angeboten);
  EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + angeboten[0]));
  // Nothing owed any more: a next run collects no one a second time.
  {
    Meldungsrekorder r2;
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    d.Command2_Click();
    bool keine = false;
    for (const QString& t : r2.texte()) keine |= t.contains(QStringLiteral("keine Posten zur Verarbeitung"));
    EXPECT_TRUE(keine) << r2.texte().join(u'\n').toStdString();
  }
  Datenbank::alle_schliessen();
}

} // namespace
