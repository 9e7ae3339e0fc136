// The lecturer settlement of a course, from one and from two workstations.
#include "billing/Dozentenabrechnung.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;

// gtest finds PrintTo by argument-dependent lookup, so the function has to sit in the namespace of
// QString; a failed comparison then shows the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Each test starts with one lecturer whose totals are null and one course assigned to him; angaben
// stands for what a form would hand over.
class Dozentenabrechnung : public ::testing::Test {
protected:
  // Also called by hand for each case of the refusal test, which is why it sets both ids anew. The
  // course row holds cents and the form data the same amounts as text: 15000 beside 150,00 and
  // 1240 beside 12,40.
  void SetUp() override {
    doz = Hauptdatenbank().einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_gesamt_honorar], "
                                                    "[doz_gesamt_fahrtkosten]) values ('Lehrer', null, null);"));
    kurs = Hauptdatenbank().einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_dozent_id], "
                                                     "[kur_gebühr_dozent], [kur_gebühr_fahrt]) "
                                                     "values ('K-1', ?, 15000, 1240);"),
                                      {Wert(doz)});
    angaben.kur_id = kurs;
    angaben.doz_id = doz;
    angaben.honorar = QStringLiteral("150,00");
    angaben.fahrtkosten = QStringLiteral("12,40");
  }
  // Concatenation with null gives null, so coalesce is what makes an untouched lecturer readable
  // as "null/null". The result is empty when the lecturer's row is gone.
  QString summen() {
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select coalesce([doz_gesamt_honorar], 'null') || '/' || "
                             "coalesce([doz_gesamt_fahrtkosten], 'null') from [dozent] where [doz_id] = ?;"),
              {Wert(doz)});
    return q.naechste() ? q.text(0) : QString();
  }
  QString kursmarke() {
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [kur_dozent_abgerechnet] || ' ' || coalesce([kur_dozent_abgerechnet_am], '') || "
                             "' ' || coalesce([kur_dozent_abgerechnet_durch], '') from [kurse] where [kur_id] = ?;"),
              {Wert(kurs)});
    return q.naechste() ? q.text(0) : QString();
  }
  // For outcomes that leave the focus flag false: it starts as true, so a call that never writes
  // it fails here. The test with the question calls the function directly because it expects true.
  int abrechnen() {
    bool fokus = true;
    const int r = Dozentenabrechnung_durchfuehren(angaben, fokus);
    EXPECT_FALSE(fokus);
    return r;
  }
  // This user's locks anywhere in netz.dat.
  int eigene_sperren() {
    // The filter is the user in G at the moment of the call, so a test that switches users counts
    // the locks of the one it switched to last.
    int n = 0;
    for (const Sperreintrag& e : Sperren_lesen())
      if (e.benutzer == G.Benutzername) ++n;
    return n;
  }

  // Declared first and therefore destroyed last: the installation outlives the recorder below it.
  test::Testinstallation installation;
  test::Meldungsrekorder meldungen;
  int64_t doz = 0, kurs = 0;
  Abrechnungsangaben angaben;
};

TEST_F(Dozentenabrechnung, AddiertHonorarUndFahrtkostenEinmal) {
  // Course and lecturer share the id 1: the own course lock must not refuse the settlement.
  ASSERT_EQ(kurs, doz);
  EXPECT_EQ(abrechnen(), Abgerechnet);
  // The totals started as null, so this also shows null being counted as zero in the addition.
  EXPECT_EQ(summen(), u"15000/1240");
  EXPECT_EQ(kursmarke(), u"1 26.12.2026 TESTER");
  EXPECT_TRUE(meldungen.meldungen().empty());
  EXPECT_EQ(eigene_sperren(), 0);
}

TEST_F(Dozentenabrechnung, ZweiArbeitsplaetzeRechnenNurEinmalAb) {
  // Both forms show the course as not settled.
  EXPECT_EQ(abrechnen(), Abgerechnet);
  // The second workstation is played in the same process by changing the identity. angaben stays
  // as it was, with the course not marked as settled, so the refusal has to come from the stored
  // row.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  G.Benutzername = QStringLiteral("ZWEITER");
  EXPECT_EQ(abrechnen(), Bereits_abgerechnet);
  // A second addition would read 30000/2480.
  EXPECT_EQ(summen(), u"15000/1240");
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].text, u"Die Dozentenabrechnung wurde bereits durchgeführt. Aktion abgebrochen.");
  EXPECT_EQ(eigene_sperren(), 0);
  // eigene_sperren now sees ZWEITER's locks; this line covers those of the first user as well.
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Dozentenabrechnung, AblehnungenSchreibenNichtsUndLassenKeineSperre) {
  struct Fall {
    const char* name;
    std::function<void()> vorbereiten;
    int ergebnis;
    // %1 and %2 are replaced by the lecturer and course id when the texts are compared, as the ids
    // are known only after SetUp.
    const char* meldung;
  };
  const Fall faelle[] = {
      {"kein Dozent gewählt", [this] { angaben.doz_id.reset(); }, Nicht_abgerechnet,
       "Diesem Kurs ist kein Dozent zugeordnet. Aktion abgebrochen."},
      {"im Formular abgerechnet", [this] { angaben.abgerechnet = true; }, Bereits_abgerechnet,
       "Die Dozentenabrechnung wurde bereits durchgeführt. Aktion abgebrochen."},
      {"Dozent fehlt", [] { Hauptdatenbank().ausfuehren(QStringLiteral("delete from [dozent];")); }, Nicht_abgerechnet,
       "Ein Dozent mit ID %1 existiert nicht. Eine Abrechnung ist nicht möglich."},
      {"Kurs fehlt", [] { Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse];")); }, Nicht_abgerechnet,
       "Ein Kurs mit ID %2 existiert nicht. Eine Abrechnung ist nicht möglich."},
      {"Kurs ohne Dozent gespeichert",
       [] { Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_id] = 0;")); },
       Nicht_abgerechnet, "Diesem Kurs ist kein Dozent zugeordnet. Aktion abgebrochen."},
  };
  for (const Fall& f : faelle) {
    // Each case on an installation of its own.
    test::Testinstallation eigene;
    test::Meldungsrekorder m;
    // Without the reset, abgerechnet = true from the second case would refuse the later cases for
    // the wrong reason. SetUp fills in ids and amounts but leaves that flag alone.
    angaben = {};
    SetUp();
    f.vorbereiten();
    EXPECT_EQ(abrechnen(), f.ergebnis) << f.name;
    ASSERT_EQ(m.meldungen().size(), 1u) << f.name;
    EXPECT_EQ(m.meldungen()[0].text, QString::fromUtf8(f.meldung)
                                         .replace(QStringLiteral("%1"), QString::number(doz))
                                         .replace(QStringLiteral("%2"), QString::number(kurs)))
        << f.name;
    EXPECT_EQ(m.meldungen()[0].stil, Kritisch) << f.name;
    // The update writes the number back unchanged; it serves to show that no course row carries
    // the settled flag.
    EXPECT_EQ(Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_nummer] = [kur_nummer] "
                                                         "where [kur_dozent_abgerechnet] = 1;")),
              0)
        << f.name;
    EXPECT_TRUE(Sperren_lesen().empty()) << f.name;
  }
}

TEST_F(Dozentenabrechnung, OhneHonorarNurNachRueckfrage) {
  angaben.honorar = QStringLiteral("0,00");
  meldungen.antworten({AntwortNein});
  // Starts as false, the reverse of abrechnen, because declining the question must set it.
  bool fokus = false;
  EXPECT_EQ(Dozentenabrechnung_durchfuehren(angaben, fokus), Nicht_abgerechnet);
  EXPECT_TRUE(fokus);
  EXPECT_EQ(summen(), u"null/null");
  EXPECT_TRUE(Sperren_lesen().empty());
  meldungen.antworten({AntwortJa});
  // The stored fee is set to zero as well, matching the form. The total then becomes 0 and no
  // longer null, which tells a settlement without a fee from none at all.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_gebühr_dozent] = 0;"));
  EXPECT_EQ(Dozentenabrechnung_durchfuehren(angaben, fokus), Abgerechnet);
  EXPECT_EQ(summen(), u"0/1240");
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[0].text, u"Es ist kein Dozentenhonorar erfasst, ist dies korrekt?");
}

TEST_F(Dozentenabrechnung, GesperrterKursOderDozent) {
  for (int bereich : {int(Bereich::Kurse), int(Bereich::DozentenAbr)}) {
    // The lock is taken under another identity, which is switched back before settling, so it
    // counts as somebody else's.
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    G.Benutzername = QStringLiteral("ANDERER");
    bool ok = false;
    QString meldung;
    Sperre_setzen(G.Benutzername, 1, bereich == Bereich::Kurse ? kurs : doz, bereich, ok, meldung);
    ASSERT_TRUE(ok);
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    G.Benutzername = QStringLiteral("TESTER");
    EXPECT_EQ(abrechnen(), Nicht_abgerechnet) << bereich;
    EXPECT_EQ(summen(), u"null/null");
    // ANDERER's lock still exists here and is not counted; TESTER must not keep a lock he took
    // before being refused.
    EXPECT_EQ(eigene_sperren(), 0) << bereich;
    // Without this, the course lock of the first pass would also refuse the second, and the
    // lecturer lock would go untested.
    Sperren_alle_loeschen();
  }
  EXPECT_EQ(meldungen.meldungen().size(), 2u);
}

} // namespace
