// The course and enrolment fee debit against a real installation.
#include "billing/Sollstellung.h"

#include "Testdaten.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Debits course and enrolment fees to participants' accounts in a test installation and checks
// what the database and the user see afterwards. The tests insert a course, participants and
// enrolments, start the debit for a whole course or a single enrolment, then read back balances,
// bookings and the marks on enrolment and course with SQL. Debits appear as negative amounts, and
// a correction gets a booking beside that of the fee. The fixture supplies the installation, a
// pinned date and a recorder for the messages. Several queries have no where clause and rely on
// the test having created just one matching row.
class Sollstellung : public ::testing::Test {
protected:
  void SetUp() override {
    // Pinned because the expected booking and mark dates are literals; with the real date the
    // comparisons would hold on one day only.
    Tagesquelle_setzen([] { return QStringLiteral("26.12.2026"); });
  }
  // The day source is set outside the fixture object and would outlast the test, so an empty
  // function replaces it, also where a test has moved the day on.
  void TearDown() override { Tagesquelle_setzen({}); }

  // Flattens one participant's bookings into amount/kind/text/date/course, joined by "|" in order
  // of bch_id, so that a single comparison covers number, order and content. Without bookings the
  // result is an empty string.
  QString buchungen(int64_t tln) {
    QStringList b;
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select * from [buchungen] where [bch_teilnehmer_id] = ? order by [bch_id];"), {Wert(tln)});
    // Text and date are filled in by one arg call, so a percent sign followed by a digit in the
    // booking text cannot swallow the date.
    while (q.naechste())
      b << QStringLiteral("%1/%2/%3/%4/%5")
               .arg(q.zahl("bch_betrag"))
               .arg(q.zahl("bch_bu_art"))
               .arg(q.text("bch_text"), q.text("bch_datum"))
               .arg(q.zahl("bch_kurs_id"));
    return b.join(u'|');
  }
  // Returns what the run leaves in its output argument. The start value -1 tells an untouched
  // argument from a 0. The tests below expect 0 after a debit and for an unknown course, and 1
  // when the course has no enrolment to debit.
  int kurs_sollstellen(int64_t kurs, int art = Erstsollstellung) {
    int nichts = -1;
    Kurs_sollstellen(kurs, nichts, art);
    return nichts;
  }

  // Members are built in this order and destroyed in reverse, so the installation exists before
  // the recorder and outlives it.
  Testinstallation installation;
  Meldungsrekorder meldungen;
};

TEST_F(Sollstellung, GebuehrUndKorrekturZweiBuchungen) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-12")}, {"kur_gebühr_intern", 3000}, {"kur_gebühr_extern", 4000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Weiß")}});
  const int64_t tna = Kursteilnahme_anlegen(
      kurs, tln, {{"tna_korrekturbetrag", 500}, {"tna_begründung_korrektur", QStringLiteral("Material")}});
  EXPECT_EQ(kurs_sollstellen(kurs), 0);
  // No internal/external mark was given for this participant, and the external fee applies: -(4000
  // + 500) = -4500. The internal fee would have given -3500.
  EXPECT_EQ(Saldo(tln), -4500);
  EXPECT_EQ(buchungen(tln), QStringLiteral("-4000/10/Kursgebühr K-12 - Englisch für Anfänger/26.12.2026/%1|"
                                           "-500/11/Korrektur K-12 - Material/26.12.2026/%1")
                                .arg(kurs));
  // The debit copies the correction amount into the enrolment, which keeps the amount charged even
  // if tna_korrekturbetrag is edited later.
  EXPECT_EQ(
      Zahl(QStringLiteral("select [tna_sollstellung_korrektur] from [teilnahmen] where [tna_id] = ?;"), {Wert(tna)}),
      500);
  // In SQL a concatenation with NULL is NULL, so this one comparison also fails if mark, date or
  // user was left unset.
  EXPECT_EQ(Text(QStringLiteral("select [tna_sollstellung] || ' ' || [tna_sollstellung_am] || ' ' || "
                                "[tna_sollstellung_durch] from [teilnahmen] where [tna_id] = ?;"),
                 {Wert(tna)}),
            u"1 26.12.2026 TESTER");
  EXPECT_EQ(Text(QStringLiteral("select [kur_sollstellung] || ' ' || [kur_sollstellung_am] || ' ' || "
                                "[kur_sollstellung_durch] from [kurse] where [kur_id] = ?;"),
                 {Wert(kurs)}),
            u"1 26.12.2026 TESTER");
  // ASSERT rather than EXPECT, because the next lines index the first message and must not run on
  // an empty list.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].text,
            u"Die Teilnahmegebühren wurden den Teilnehmerkonten belastet.\n\nverarbeitete Teilnahmen: 1");
  EXPECT_EQ(meldungen.meldungen()[0].stil, Information);
}

TEST_F(Sollstellung, VorzeichenDerKorrekturUndGebuehrNull) {
  // Input of one case and the expected outcome: the kind of participant, both fees and the
  // correction, then the balance and number of bookings they must lead to.
  struct Fall {
    bool intern;
    int64_t intern_gebuehr, extern_gebuehr, korrektur;
    int64_t saldo;
    int buchungen;
  };
  // In the first case the internal fee books -3000 and the correction of -500 books +500, which
  // leaves -2500 in two bookings. A correction of 0 makes no booking, so the other cases have one.
  const Fall faelle[] = {
      {true, 3000, 4000, -500, -2500, 2}, // a lowering correction is booked as a credit
      {false, 3000, 4000, 0, -4000, 1},
      {true, 0, 0, 0, 0, 1}, // fee 0 still gets its booking of 0
  };
  int n = 0;
  for (const Fall& f : faelle) {
    const int64_t kurs = Kurs_anlegen({{"kur_nummer", QStringLiteral("K-%1").arg(++n)},
                                       {"kur_gebühr_intern", f.intern_gebuehr},
                                       {"kur_gebühr_extern", f.extern_gebuehr}});
    const int64_t tln = Teilnehmer_anlegen(
        {{"tln_name", QStringLiteral("Fall %1").arg(n)}, {"tln_intern_extern", f.intern}});
    Kursteilnahme_anlegen(kurs, tln, {{"tna_korrekturbetrag", f.korrektur}});
    kurs_sollstellen(kurs);
    EXPECT_EQ(Saldo(tln), f.saldo) << n;
    EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_teilnehmer_id] = ?;"), {Wert(tln)}),
              f.buchungen)
        << n;
  }
  // Balance and bookings are stored separately, so their agreement is checked on its own over all
  // participants of the three cases.
  EXPECT_EQ(Abweichende_Salden(), 0);
}

TEST_F(Sollstellung, GeloeschteUndFehlendeTeilnehmer) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-3")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  const int64_t weg = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Gelöscht")}});
  // Marks the participant as deleted but keeps the row, unlike the enrolment below whose
  // participant id 9999 has no row at all.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                              {Wert(weg)});
  const int64_t da = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Da")}});
  const int64_t tna_weg = Kursteilnahme_anlegen(kurs, weg);
  Kursteilnahme_anlegen(kurs, 9999);
  Kursteilnahme_anlegen(kurs, da);
  kurs_sollstellen(kurs);
  EXPECT_EQ(Saldo(weg), 0);
  EXPECT_EQ(Saldo(da), -1000);
  // The skipped enrolment stays unmarked, so it still counts as open for a later first debit.
  EXPECT_EQ(Zahl(QStringLiteral("select [tna_sollstellung] from [teilnahmen] where [tna_id] = ?;"), {Wert(tna_weg)}), 0);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  // Of the three enrolments one is debited and the one without a participant row counts as faulty.
  // The participant marked as deleted is in the total only, which is why 1 and 1 do not add up to
  // 3.
  EXPECT_EQ(meldungen.meldungen()[0].text,
            u"Die Teilnahmegebühren wurden den Teilnehmerkonten belastet.\n\nzu verarbeitende Teilnahmen: 3\n"
            u"davon erfolgreich: 1\ninsgesamt fehlerhaft: 1\n\nBitte führen Sie einen Integrtätstest zur Diagnose "
            u"durch.");
  // One successful debit is enough to mark the course, even though two of its enrolments were not
  // debited.
  EXPECT_EQ(Zahl(QStringLiteral("select [kur_sollstellung] from [kurse] where [kur_id] = ?;"), {Wert(kurs)}), 1);
}

TEST_F(Sollstellung, ErstsollstellungOhneOffeneTeilnahme) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-4")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}}));
  kurs_sollstellen(kurs);
  // A second recorder starts empty, so the counts below leave out the message of the successful
  // first run.
  Meldungsrekorder neu;
  EXPECT_EQ(kurs_sollstellen(kurs), 1);
  ASSERT_EQ(neu.meldungen().size(), 1u);
  EXPECT_EQ(neu.meldungen()[0].text,
            u"Zu diesem Kurs wurden bereits alle Teilnahmen sollgestellt. Aktion vorzeitig abgebrochen.");
  EXPECT_EQ(neu.meldungen()[0].stil, Kritisch);
  // A course of no enrolments, and one that does not exist.
  EXPECT_EQ(
      kurs_sollstellen(
          Kurs_anlegen({{"kur_nummer", QStringLiteral("K-leer")}, {"kur_gebühr_intern", 1}, {"kur_gebühr_extern", 1}}),
          Folgesollstellung),
      1);
  EXPECT_EQ(kurs_sollstellen(424242), 0);
  // One message came from the repeated debit, so the empty course and the unknown course raised
  // just one more between them.
  EXPECT_EQ(neu.meldungen().size(), 2u);
}

TEST_F(Sollstellung, FolgesollstellungBuchtErneutOhneMarkenZuAendern) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-5")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 2000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}});
  const int64_t tna = Kursteilnahme_anlegen(kurs, tln, {{"tna_korrekturbetrag", 300}});
  kurs_sollstellen(kurs);
  // Raised between the runs so that the stored 300 and the current 400 can be told apart in what
  // the second run books and marks.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = 400;"));
  Tagesquelle_setzen([] { return QStringLiteral("02.01.2027"); });
  G.Benutzername = QStringLiteral("ANDERE");
  kurs_sollstellen(kurs, Folgesollstellung);
  // First run 2000 + 300, second run 2000 + 400: a follow-up debit charges the whole fee again
  // with the current correction, not just the difference of 100.
  EXPECT_EQ(Saldo(tln), -2300 - 2400);
  // The enrolment keeps date, user and correction of its first debit, while the course takes over
  // those of the latest run.
  EXPECT_EQ(Text(QStringLiteral("select [tna_sollstellung_am] || ' ' || [tna_sollstellung_durch] || ' ' || "
                                "[tna_sollstellung_korrektur] from [teilnahmen] where [tna_id] = ?;"),
                 {Wert(tna)}),
            u"26.12.2026 TESTER 300");
  EXPECT_EQ(Text(QStringLiteral("select [kur_sollstellung_am] || ' ' || [kur_sollstellung_durch] from [kurse];")),
            u"02.01.2027 ANDERE");
}

TEST_F(Sollstellung, EinzelneTeilnahmeWirdNieZweimalBelastet) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-6")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}});
  const int64_t tna = Kursteilnahme_anlegen(kurs, tln, {{"tna_korrekturbetrag", 100}});
  Sollstellungszaehler z{0, 0, 0};
  // The two amounts are the internal and the external fee. They are equal here, so the result does
  // not depend on the kind of participant.
  Teilnahme_sollstellen(tna, 1000, 1000, QStringLiteral("K-6"), QStringLiteral("T"), z, 0, Erstsollstellung);
  // The course form showed the enrolment as open; another workstation debited it meanwhile.
  Teilnahme_sollstellen(tna, 1000, 1000, QStringLiteral("K-6"), QStringLiteral("T"), z, 0, Erstsollstellung);
  // Slot 1 counts successful debits. Both calls share the counter, so 1 shows that the second
  // neither debited nor counted, and -1100 is one fee of 1000 plus the correction of 100.
  EXPECT_EQ(z[1], 1);
  EXPECT_EQ(Saldo(tln), -1100);
  // An enrolment that does not exist changes nothing.
  Teilnahme_sollstellen(777, 1000, 1000, QStringLiteral("K-6"), QStringLiteral("T"), z, 0, Erstsollstellung);
  EXPECT_EQ(z, (Sollstellungszaehler{0, 1, 0}));
}

TEST_F(Sollstellung, LangerKurstitelWirdAufDieFeldbreiteGekuerzt) {
  const int64_t kurs = Kurs_anlegen({{"kur_nummer", QStringLiteral("K-LANG-NUMMER15")},
                                     {"kur_gebühr_intern", 1000},
                                     {"kur_gebühr_extern", 1000},
                                     {"kur_bezeichnung", QString(50, u'ü')}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}});
  Kursteilnahme_anlegen(kurs, tln);
  kurs_sollstellen(kurs);
  const QString text = Text(QStringLiteral("select [bch_text] from [buchungen];"));
  // "Kursgebühr " takes 11 characters, the course number 15 and " - " 3, so 21 of the 50 ü fit.
  // The size counts UTF-16 units, in which ü is one, although it takes two bytes in UTF-8.
  EXPECT_EQ(text.size(), 50);
  EXPECT_TRUE(text.startsWith(u"Kursgebühr K-LANG-NUMMER15 - üü"));
}

TEST_F(Sollstellung, FehlerHaeltDenLaufAnUndNimmtDieTeilnahmeZurueck) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-7")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  std::vector<int64_t> tln;
  for (int i = 0; i < 5; ++i) {
    tln.push_back(Teilnehmer_anlegen({{"tln_name", QStringLiteral("T%1").arg(i)}}));
    Kursteilnahme_anlegen(kurs, tln.back(), {{"tna_korrekturbetrag", 200}});
  }
  // The correction booking of the third fails, after its balance and fee booking.
  Hauptdatenbank().skript(QStringLiteral("create temp trigger [scheitert] before insert on [buchungen] "
                                         "when new.[bch_bu_art] = 11 and new.[bch_teilnehmer_id] = %1 "
                                         "begin select raise(abort, 'Datenträger voll'); end;")
                              .arg(tln[2]));
  kurs_sollstellen(kurs);
  // The trigger would stop the second run at the same participant again.
  Hauptdatenbank().skript(QStringLiteral("drop trigger [scheitert];"));
  // What stays is written to the file, not only seen by this connection.
  EXPECT_FALSE(Hauptdatenbank().inTransaktion());
  Datenbank::alle_schliessen();
  EXPECT_EQ(Saldo(tln[0]), -1200);
  EXPECT_EQ(Saldo(tln[1]), -1200);
  EXPECT_EQ(Saldo(tln[2]), 0);
  EXPECT_EQ(Saldo(tln[3]), 0);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;")), 2);
  // Two participants with a fee and a correction booking each. The fee booking of the third was
  // written before the fault and must be gone.
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 4);
  EXPECT_EQ(Abweichende_Salden(), 0);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  const QString text = meldungen.meldungen()[0].text;
  EXPECT_TRUE(text.contains(u"Datenträger voll")) << text.toStdString();
  // The total covers the enrolments reached, 3 of 5. The one that failed is neither successful nor
  // faulty, since faulty means a missing participant.
  EXPECT_TRUE(text.contains(u"zu verarbeitende Teilnahmen: 3\ndavon erfolgreich: 2\ninsgesamt fehlerhaft: 0"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(u"Aktion abgebrochen."));
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  // The course shows the debits that were made; a new run debits exactly the rest.
  EXPECT_EQ(Zahl(QStringLiteral("select [kur_sollstellung] from [kurse];")), 1);
  kurs_sollstellen(kurs);
  for (int64_t t : tln) EXPECT_EQ(Saldo(t), -1200);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 10);
}

TEST_F(Sollstellung, FehlerImZweitenStapelBehaeltAlleTeilnahmenDavor) {
  // The run writes in batches: the failure falls into the second one, after a
  // participant who is missing and before the batch is full.
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-9")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  const Sollstellungsstapel vorher = Sollstellungsstapel_Grenzen();
  Sollstellungsstapel_Grenzen() = {100, 60000};
  // Restores the limits when the test ends, also when an ASSERT returns early. They are shared by
  // the whole process and would otherwise carry over into later tests.
  struct Zurueck {
    Sollstellungsstapel grenzen;
    ~Zurueck() { Sollstellungsstapel_Grenzen() = grenzen; }
  } zurueck{vorher};
  const int stapel = Sollstellungsstapel_Grenzen().teilnahmen;
  // With a batch of 100 the fault hits enrolment 150, halfway through the second batch, and the
  // missing participant is number 110. Both lie behind a batch already written.
  const int k = stapel + stapel / 2;
  const int fehlt = stapel + 10;
  std::vector<int64_t> tln;
  {
    // The block ends before the debit starts, so the run does not begin inside this transaction.
    Transaktion t(Hauptdatenbank());
    for (int i = 1; i <= k + 20; ++i) {
      tln.push_back(Teilnehmer_anlegen({{"tln_name", QStringLiteral("T%1").arg(i)}}));
      Kursteilnahme_anlegen(
          kurs, tln.back(),
          {{"tna_korrekturbetrag", i % 2 ? 300 : 0}, {"tna_begründung_korrektur", QStringLiteral("Buch")}});
    }
    // Participants are numbered from 1 but the vector from 0, hence the - 1. The enrolment stays
    // behind and points to no one.
    Hauptdatenbank().ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {Wert(tln[fehlt - 1])});
    t.bestaetigen();
  }
  // Here the fault sits on marking the enrolment, not on a booking as in the test before, so that
  // step has to take the bookings back as well.
  Hauptdatenbank().skript(QStringLiteral("create temp trigger [scheitert] before update of [tna_sollstellung] on "
                                         "[teilnahmen] when new.[tna_teilnehmer_id] = %1 "
                                         "begin select raise(abort, 'Netzwerkfehler'); end;")
                              .arg(tln[k - 1]));
  kurs_sollstellen(kurs);
  EXPECT_FALSE(Hauptdatenbank().inTransaktion());
  // Besides forcing the checks to read from the file, closing ends the connection that owns the
  // temp trigger. The trigger goes with it, which lets the run at the end succeed without a drop.
  Datenbank::alle_schliessen();
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  const QString text = meldungen.meldungen()[0].text;
  EXPECT_TRUE(text.contains(u"Netzwerkfehler")) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Die zuletzt bearbeitete Teilnahme wurde nicht sollgestellt.")) << text.toStdString();
  // With k = 150 the run reached 150 enrolments and debited 148; the missing participant is the
  // faulty one and the failing enrolment is in the total alone.
  EXPECT_TRUE(text.contains(QStringLiteral("zu verarbeitende Teilnahmen: %1\ndavon erfolgreich: %2\n"
                                           "insgesamt fehlerhaft: 1")
                                .arg(k)
                                .arg(k - 2)))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(u"Aktion abgebrochen."));
  // Every enrolment before the failing one is debited once, nothing of it or after it.
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;")), k - 2);
  for (int i = 1; i <= k + 20; ++i) {
    // The row was deleted, so there is no balance to read.
    if (i == fehlt) continue;
    // Before the fault odd numbers owe 1300 and even ones 1000; from number k on nothing is owed.
    // Losing the open batch would show as 0 from number 101.
    const int64_t erwartet = i < k ? -(1000 + (i % 2 ? 300 : 0)) : 0;
    EXPECT_EQ(Saldo(tln[i - 1]), erwartet) << i;
  }
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_teilnehmer_id] = ?;"), {Wert(tln[k - 1])}),
            0);
  EXPECT_EQ(Abweichende_Salden(), 0);
  EXPECT_EQ(Zahl(QStringLiteral("select [kur_sollstellung] from [kurse];")), 1);
  // Without the fault the next run debits exactly the rest.
  kurs_sollstellen(kurs);
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  // Still open are the failing enrolment, the 20 behind it and the one with the missing
  // participant: 22. That last one can never be debited and is counted again in each run.
  EXPECT_TRUE(meldungen.meldungen()[1].text.contains(QStringLiteral("zu verarbeitende Teilnahmen: %1\n").arg(22)))
      << meldungen.meldungen()[1].text.toStdString();
  // All k + 20 enrolments except the one without a participant.
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_sollstellung] = 1;")), k + 19);
  EXPECT_EQ(Abweichende_Salden(), 0);
}

TEST_F(Sollstellung, TagesdatumWirdZuBeginnErneuert) {
  // One day behind the day source, as in a program left running past midnight. The booking must
  // carry the date of the source, not this one.
  G.Tagesdatum = QStringLiteral("25.12.2026");
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-8")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}}));
  kurs_sollstellen(kurs);
  EXPECT_EQ(Text(QStringLiteral("select [bch_datum] from [buchungen];")), u"26.12.2026");
  // The same date as a number, year first, so that bookings sort and compare by date.
  EXPECT_EQ(Zahl(QStringLiteral("select [bch_datum_def] from [buchungen];")), 20261226);
}

TEST_F(Sollstellung, EinzelmandatDerSepaAutomatik) {
  G.SEPA_aktiv = true;
  G.Stammdatenwerte[Stammzeile::SEPA_Automatik] = QStringLiteral("ja");
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-9/A")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  const int64_t kurs2 = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-10")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Überweiser")}});
  // Payment kind 2 together with an IBAN and a BIC is the state from which the debit sets up a
  // mandate. The spaces in the IBAN do not prevent it.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = 2, "
                                             "[TLn_IBAN] = 'AT61 1904 3002 3457 3201', [Tln_BIC] = 'BKAUATWWXXX';"));
  Kursteilnahme_anlegen(kurs, tln);
  Kursteilnahme_anlegen(kurs2, tln);
  kurs_sollstellen(kurs);
  const QString mandat = QStringLiteral("select [tln_zahlungsart] || ' ' || [TLn_SEPA_Mandat_Nr] || ' ' || "
                                        "[TLn_SEPA_Mandat_Datum] || ' ' || [Tln_SEPA_Mandatsart] || ' ' || "
                                        "[Tln_SEPA_ErstFolgeLS] from [teilnehmer];");
  // The id is padded with zeros to five places, so id 1 gives 00001.K-9/A. Payment kind has gone
  // from 2 to 1, and the mandate date is stored year first, unlike the booking dates.
  const QString erwartet = QStringLiteral("1 %1.K-9/A 2026-12-26 1 1").arg(tln, 5, 10, QChar(u'0'));
  EXPECT_EQ(Text(mandat), erwartet);
  // Already paying by direct debit: the mandate stays.
  kurs_sollstellen(kurs2);
  EXPECT_EQ(Text(mandat), erwartet);
}

TEST_F(Sollstellung, OhneAutomatikOderBankdatenKeinMandat) {
  struct Fall {
    const char* automatik;
    const char* iban;
    Wert zahlungsart;
  };
  // Each row lacks one condition for a mandate: the automatic switch, valid check digits, an IBAN,
  // or a payment kind. The first and last use the IBAN that yields a mandate in the test above, so
  // it cannot be the reason there.
  const Fall faelle[] = {{"Nein", "AT611904300234573201", 2},
                         {"JA", "AT611904300234573202", 2}, // rejected check digits
                         {"JA", "", 2},
                         {"JA", "AT611904300234573201", Wert()}};
  G.SEPA_aktiv = true;
  int n = 0;
  for (const Fall& f : faelle) {
    G.Stammdatenwerte[Stammzeile::SEPA_Automatik] = QString::fromLatin1(f.automatik);
    const int64_t kurs = Kurs_anlegen(
        {{"kur_nummer", QStringLiteral("M-%1").arg(++n)}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1000}});
    const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Fall %1").arg(n)}});
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = ?, [TLn_IBAN] = ?, "
                                               "[Tln_BIC] = 'BKAUATWWXXX' where [tln_id] = ?;"),
                                {f.zahlungsart, QString::fromLatin1(f.iban), Wert(tln)});
    Kursteilnahme_anlegen(kurs, tln);
    kurs_sollstellen(kurs);
    // Coalesce makes a NULL and an empty mandate number equal, as either means that no mandate was
    // set up.
    EXPECT_EQ(Text(QStringLiteral("select coalesce([TLn_SEPA_Mandat_Nr], '') from [teilnehmer] where [tln_id] = ?;"),
                   {Wert(tln)}),
              u"")
        << n;
    // The fee is debited all the same; bank details decide about the mandate only.
    EXPECT_EQ(Saldo(tln), -1000) << n;
  }
}

TEST_F(Sollstellung, EinzelneTeilnahmeUnterIhrenSperren) {
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-11")}, {"kur_gebühr_intern", 1000}, {"kur_gebühr_extern", 1500}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("A")}});
  const int64_t tna = Kursteilnahme_anlegen(kurs, tln, {{"tna_korrekturbetrag", 100}});
  // Another workstation edits the participant: nothing is debited, no lock stays.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  bool ok = false;
  QString m;
  Sperre_setzen(QStringLiteral("ANDERER"), 2, tln, Bereich::Teilnehmer, ok, m);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  EXPECT_FALSE(Teilnahme_sollstellen_gesperrt(kurs, tln, tna, 1000, 1500, QStringLiteral("K-11"), QStringLiteral("T")));
  EXPECT_EQ(Saldo(tln), 0);
  // The one lock left is that of the other workstation, so the refused debit has released whatever
  // it had locked itself.
  ASSERT_EQ(Sperren_lesen().size(), 1u);
  Sperren_alle_loeschen();
  EXPECT_TRUE(Teilnahme_sollstellen_gesperrt(kurs, tln, tna, 1000, 1500, QStringLiteral("K-11"), QStringLiteral("T")));
  EXPECT_EQ(Saldo(tln), -1600);
  EXPECT_TRUE(Sperren_lesen().empty());
  // A second time (the form had not shown the debit yet): nothing more.
  EXPECT_FALSE(Teilnahme_sollstellen_gesperrt(kurs, tln, tna, 1000, 1500, QStringLiteral("K-11"), QStringLiteral("T")));
  EXPECT_EQ(Saldo(tln), -1600);
  const QStringList t = meldungen.texte();
  // Three calls leave six texts. Position 0 is the question of the first call, 3 the success of
  // the second and 5 the refusal of the third.
  ASSERT_EQ(t.size(), 6);
  EXPECT_TRUE(t[0].startsWith(u"Möchten Sie die Teilnahmegebühr zu diesem Teilnehmer sollstellen?\n\nIn diesem Fall"));
  EXPECT_EQ(t[3], u"Die Sollstellung wurde durchgeführt.");
  EXPECT_EQ(t[5], u"Die Teilnahmegebühr dieses Teilnehmers wurde bereits sollgestellt. Aktion abgebrochen.");
}

// Needs no installation, so it runs without the fixture. Five places are a minimum: 42 is filled
// up to 00042, while 1234567 keeps all seven digits.
TEST(Mandatsreferenz, BehaeltDieVolleTeilnehmerID) {
  EXPECT_EQ(Mandatsreferenz(42, QStringLiteral("K-1"), 21), u"00042.K-1");
  EXPECT_EQ(Mandatsreferenz(1234567, QStringLiteral("K-1"), 21), u"1234567.K-1");
  // Too long for the field: the course number gives way, never the id.
  EXPECT_EQ(Mandatsreferenz(123456, QStringLiteral("ABCDEFGHIJKLMNO"), 21), u"123456.ABCDEFGHIJKLMN");
}

} // namespace
