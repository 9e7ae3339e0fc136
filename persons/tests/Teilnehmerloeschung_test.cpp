/*
 * Checks what Teilnehmer_loeschen returns for a participant and what it leaves in the database. A
 * table of cases inserts one participant with a chosen balance, enrolment and booking, deletes it
 * and compares the result code with the row that remains. A second participant and the row counts
 * of the linked tables show that the deletion stays within its own row. Two plain tests cover the
 * unknown id with the message texts, and a search for leftovers after a soft deletion. Each test
 * builds its own Testinstallation before it asks for Hauptdatenbank, so no test sees the rows of
 * another.
 */
#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Teilnehmerloeschung.h"
#include "persons/Teilnehmerliste.h"
#include "persons/tests/Testteilnehmer.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

using namespace velkaro;
using velkaro::test::Testinstallation;
using E = Loeschergebnis;

namespace {
// One state before the deletion and the result expected from it. The flag sollgestellt has an
// effect only together with teilnahme, because it is passed on with the inserted enrolment.
struct Fall {
  const char* name;
  bool teilnahme;
  bool sollgestellt;
  bool buchung;
  int64_t saldo;
  E ergebnis;
};
class Loeschen : public ::testing::TestWithParam<Fall> {};
} // namespace

// Endgueltig means the row is gone, Weich that it stays with its personal data overwritten, and
// the other results that it stays as it was.
TEST_P(Loeschen, EndgueltigOderWeich) {
  const Fall& f = GetParam();
  Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t id = test::Teilnehmer_einfuegen(db, QStringLiteral("Meier"), QStringLiteral("Anna"), f.saldo);
  // The insert helper leaves these columns out. They give a soft deletion something to clear
  // (IBAN, mandate date, tln_warte1) and something to keep (birth date, intern mark, mandate
  // kind).
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_geburtsdatum] = '01.02.1990', "
                               "[tln_geburtsdatum_def] = 19900201, [tln_intern_extern] = 1, "
                               "[Tln_SEPA_Mandatsart] = 2, [TLn_IBAN] = 'DE89370400440532013000', "
                               "[TLn_SEPA_Mandat_Datum] = '2026-01-01', [tln_warte1] = 4 where [tln_id] = ?;"),
                {static_cast<long long>(id)});
  // A bystander, inserted before the deletion, so that a deletion reaching beyond the given id
  // would show in the list below.
  const int64_t anderer = test::Teilnehmer_einfuegen(db, QStringLiteral("Zander"), QStringLiteral("Bob"));
  if (f.teilnahme) test::Teilnahme_einfuegen(db, id, test::Kurs_einfuegen(db, QStringLiteral("K1")), f.sollgestellt);
  // The amount has the opposite sign of the balance: a saldo of -1 is booked as 1.
  if (f.buchung) test::Buchung_einfuegen(db, id, QStringLiteral("01.03.2026"), 20260301, -f.saldo, QStringLiteral("x"));

  EXPECT_EQ(Teilnehmer_loeschen(db, id), f.ergebnis);

  // Read straight from the table, because the participant list leaves out softly deleted rows and
  // could not tell them from removed ones.
  Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {static_cast<long long>(id)});
  const bool da = q.naechste();
  EXPECT_EQ(da, f.ergebnis != E::Endgueltig);
  if (f.ergebnis == E::Weich) {
    EXPECT_EQ(q.text("tln_name"), u"gelöscht");
    EXPECT_EQ(q.text("tln_vorname"), u"gelöscht");
    for (const char* leer : {"tln_strasse", "tln_plz", "tln_ort", "tln_anrede", "TLn_IBAN", "TLn_SEPA_Mandat_Nr"})
      EXPECT_TRUE(q.text(leer).isEmpty()) << leer;
    EXPECT_TRUE(q.istNull("TLn_SEPA_Mandat_Datum"));
    EXPECT_EQ(q.zahl("tln_zahlungsart"), 2);
    EXPECT_EQ(q.zahl("Tln_SEPA_ErstFolgeLS"), 1);
    EXPECT_EQ(q.zahl("tln_warte1"), 0);
    EXPECT_TRUE(q.ja("Tln_geloescht"));
    // Kept: birth date, intern mark, mandate kind.
    EXPECT_EQ(q.text("tln_geburtsdatum"), u"01.02.1990");
    EXPECT_EQ(q.zahl("tln_geburtsdatum_def"), 19900201);
    EXPECT_TRUE(q.ja("tln_intern_extern"));
    EXPECT_EQ(q.zahl("Tln_SEPA_Mandatsart"), 2);
  } else if (da) {
    // Refused: nothing changed.
    EXPECT_EQ(q.text("tln_name"), u"Meier");
    EXPECT_FALSE(q.ja("Tln_geloescht"));
    EXPECT_EQ(q.zahl("tln_saldo"), f.saldo);
  }
  // Enrolments and bookings are never touched; the other participant stays.
  Abfrage n(db, QStringLiteral("select (select count(*) from [teilnahmen]), (select count(*) from [buchungen]);"));
  // Two scalar subqueries give exactly one row even when both tables are empty, so a missing row
  // means that the query itself failed.
  ASSERT_TRUE(n.naechste());
  EXPECT_EQ(n.zahl(0), f.teilnahme ? 1 : 0);
  EXPECT_EQ(n.zahl(1), f.buchung ? 1 : 0);
  const auto liste = Teilnehmerliste_laden(db);
  const bool gelistet = std::any_of(liste.begin(), liste.end(), [&](const auto& z) { return z.id == id; });
  // Only a refused deletion keeps the participant in the list. After Weich the row still exists,
  // so the list has to filter it out.
  EXPECT_EQ(gelistet, f.ergebnis != E::Endgueltig && f.ergebnis != E::Weich);
  EXPECT_TRUE(std::any_of(liste.begin(), liste.end(), [&](const auto& z) { return z.id == anderer; }));
}

// Balances of -1, 0 and 1 show that either sign blocks the deletion once an enrolment or a booking
// exists. The case names become test names, which allow no minus sign, hence "minus_1".
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Loeschen,
    ::testing::Values(Fall{"Weder_noch", false, false, false, 0, E::Endgueltig},
                      // Without enrolments and bookings a balance cannot stand in the way.
                      Fall{"Weder_noch_Saldo_minus_1", false, false, false, -1, E::Endgueltig},
                      Fall{"Nur_Teilnahmen_Saldo_0", true, true, false, 0, E::Weich},
                      Fall{"Nur_Teilnahmen_Saldo_minus_1", true, true, false, -1, E::Saldo},
                      Fall{"Nur_Teilnahmen_Saldo_plus_1", true, true, false, 1, E::Saldo},
                      Fall{"Nur_Buchungen_Saldo_0", false, false, true, 0, E::Weich},
                      Fall{"Nur_Buchungen_Saldo_minus_1", false, false, true, -1, E::Saldo},
                      Fall{"Nur_Buchungen_Saldo_plus_1", false, false, true, 1, E::Saldo},
                      Fall{"Beides_Saldo_0", true, true, true, 0, E::Weich},
                      // An enrolment not yet debited would lose its fee.
                      Fall{"Teilnahme_nicht_sollgestellt", true, false, false, 0, E::OffeneTeilnahmen},
                      Fall{"Teilnahme_nicht_sollgestellt_mit_Buchung", true, false, true, 0, E::OffeneTeilnahmen}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test without the fixture. The table's cases run under the suite name Tabelle/Loeschen,
// so the two do not collide.
TEST(Loeschen, NichtVorhanden) {
  Testinstallation inst;
  EXPECT_EQ(Teilnehmer_loeschen(Hauptdatenbank(), 4711), E::NichtGefunden);
  // Filled by Loeschmeldung through a reference, next to the returned text.
  int stil = 0;
  EXPECT_EQ(Loeschmeldung(E::NichtGefunden, stil), u"Beim Löschen trat ein Fehler auf.");
  EXPECT_EQ(stil, Kritisch);
  EXPECT_EQ(Loeschmeldung(E::Saldo, stil),
            u"Ser Kontosaldo dieses Teilnehmers ist nicht gleich '0'. Eine Löschung ist somit nicht möglich.");
  EXPECT_EQ(Loeschmeldung(E::Weich, stil),
            u"Der Teilnehmer wurde gelöscht, die zugehörigen Buchungen blieben für die Statistik erhalten.");
  EXPECT_EQ(stil, Information);
}

// Every column of the row is filled, so a personal field that the deletion forgets
// (or one added to the table later) shows: after it, only what the statistics keep
// and the deletion's own marks are left.
TEST(Loeschen, JedesPersonenfeldIstDanachLeer) {
  Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t id = test::Teilnehmer_einfuegen(db, QStringLiteral("Meier"), QStringLiteral("Anna"));
  // The booking forces the soft path: without enrolments and bookings the row would be removed and
  // there would be nothing to inspect.
  test::Buchung_einfuegen(db, id, QStringLiteral("01.03.2026"), 20260301, 0, QStringLiteral("x"));
  // Lower case throughout, because the column names are lowered before they are looked up here.
  const QStringList bleibt = {"tln_id", "tln_geburtsdatum", "tln_geburtsdatum_def", "tln_intern_extern",
                              "tln_sepa_mandatsart", "tln_name", "tln_vorname", "tln_zahlungsart",
                              "tln_sepa_erstfolgels", "tln_geloescht", "tln_saldo"};
  QStringList spalten;
  {
    // The columns come from the table itself, so a new one is tested without a change here. Field
    // 1 of table_info is the name.
    Abfrage t(db, QStringLiteral("PRAGMA table_info([teilnehmer]);"));
    while (t.naechste()) spalten << t.text(1);
  }
  for (const QString& s : spalten) {
    // The id must stay for the where clause, a balance other than 0 would make the deletion
    // refuse, and the deletion mark is for the deletion to set.
    if (s.toLower() == u"tln_id" || s.toLower() == u"tln_saldo" || s.toLower() == u"tln_geloescht") continue;
    // Text and null columns get the text '7', the others the number 7: 'Meier' becomes '7', a
    // payment kind of 2 becomes 7. The column name is put in with arg because a placeholder can
    // stand only for a value.
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [%1] = case when typeof([%1]) = 'text' or "
                                 "[%1] is null then substr('7', 1, 1) else 7 end where [tln_id] = ?;")
                      .arg(s),
                  {static_cast<long long>(id)});
  }
  ASSERT_EQ(Teilnehmer_loeschen(db, id), E::Weich);

  Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {static_cast<long long>(id)});
  ASSERT_TRUE(q.naechste());
  int geprueft = 0;
  for (int i = 0; i < q.spaltenanzahl(); ++i) {
    const QString name = q.spaltenname(i);
    if (bleibt.contains(name.toLower())) continue;
    ++geprueft;
    const QString wert = q.text(i);
    // A cleared column reads as empty or as 0 depending on its type. A surviving 7 fails and is
    // reported with its column name.
    EXPECT_TRUE(wert.isEmpty() || wert == u"0") << name.toStdString() << " = " << wert.toStdString();
  }
  // Guards against passing without having looked: a loop over too few columns would find no
  // leftovers either.
  EXPECT_GT(geprueft, 30);
  // The kept columns must still hold the filler, which shows that they were left alone and not
  // written anew.
  EXPECT_EQ(q.text("tln_geburtsdatum"), u"7");
  EXPECT_EQ(q.zahl("Tln_SEPA_Mandatsart"), 7);
  EXPECT_EQ(q.text("tln_name"), u"gelöscht");
}
