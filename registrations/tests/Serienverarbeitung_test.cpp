/*
 * Runs the batch takeover of registrations through the real window and checks what it leaves in
 * both databases. Tests insert rows into the registration database, queue the answer to the
 * confirmation question, click Command9 and then read the message texts, the registration's status
 * and link, and the participant record. The answer has to be queued before the click, because the
 * run asks and reports within it. One test calls the bank check directly with a table of IBAN and
 * BIC pairs.
 */
#include "registrations/Uebernahme.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "persons/Mandat.h"
#include "registrations/Anmeldungen.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// The defaults describe a complete, open registration with good bank data, so a test names just
// what differs. The last name comes first and has no default, which lets a call pass it alone, as
// in anmeldung({"Neumann"}).
struct Reg {
  QString name, vorname = QStringLiteral("Eva");
  Wert geburtstag = QStringLiteral("1980-03-02");
  QString iban = QStringLiteral("DE49 3705 0198 0000 0000 18"), bic = QStringLiteral("COLSDE33XXX");
  QString plz = QStringLiteral("50667");
  int status = 0;
  QString tn_name = QStringLiteral("Kind"), tn_vorname = QStringLiteral("Klara");
  QString anrede = QStringLiteral("Frau");
};

// Returns the new row's ID, which the tests later hand to stand(). Course, street, town, phone,
// mail and account holder are fixed here, so participants meant to match must carry the same
// values.
int64_t anmeldung(const Reg& r) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Kursbeginn], "
                     "[Anrede], [Nachname], [Vorname], [TeilnehmerNachname], [TeilnehmerVorname], [Strasse], "
                     "[PLZ], [Ort], [Geburtstag], [Telpriv], [eMail], [BIC], [IBAN], [Bank], "
                     "[Kontoinhaber], [Status]) values (1, '2026-12-01 10:00:00', 'K1', '2027-01-10', "
                     "?, ?, ?, ?, ?, 'Ring 1', ?, 'Köln', ?, '0221 1', 'e@example.org', ?, ?, "
                     "'Bank der Anmeldung', 'Eva Konto', ?);"),
      {r.anrede, r.name, r.vorname, r.tn_name, r.tn_vorname, r.plz, r.geburtstag, r.bic, r.iban, r.status});
}

struct Stand {
  int64_t status;
  int64_t tln;
};
// Keeps two cases apart that would otherwise look alike: -99 means there is no such registration,
// -1 means the row exists but is linked to no participant.
Stand stand(int64_t id) {
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(id))});
  if (!q.naechste()) return {-99, -99};
  return {q.zahl("Status"), q.istNull("Teilnehmer_ID") ? -1 : q.zahl("Teilnehmer_ID")};
}

int64_t teilnehmer_anzahl() {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) as n from [teilnehmer];"));
  q.naechste();
  return q.zahl("n");
}

} // namespace

// The bank data outlive a single test, so they are released before the first test and after each
// one; otherwise a test could depend on what an earlier one had loaded. The installation and the
// message recorder are members and so are built anew for each test, before SetUp runs.
class Serie : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Bankdaten_freigeben(); }
  void SetUp() override { Testanwendung(); }
  void TearDown() override { Bankdaten_freigeben(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

// Five registrations: identical, new with good bank data, found with another
// street, incomplete, new with a refused IBAN; and one already taken over.
TEST_F(Serie, FuenfAnmeldungenUndZusammenfassung) {
  // Equal to the default registration although the spelling differs: the IBAN has no blanks, the
  // phone reads 0221-1 instead of 0221 1, and the mail starts with a capital. The run must still
  // treat the two as identical.
  const int64_t bekannt = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_geburtsdatum], "
                     "[tln_geburtsdatum_def], [tln_strasse], [tln_plz], [tln_ort], [tln_anrede], [tln_telefon], "
                     "[tln_email], [Tln_BIC], [TLn_IBAN], [tln_kontoinhaber], [tln_bemerkung2]) values ('Alt', "
                     "'Eva', '02.03.1980', 19800302, 'Ring 1', '50667', 'Köln', 'Frau', '0221-1', "
                     "'E@example.org', 'COLSDE33XXX', 'DE49370501980000000018', 'Eva Konto', 'Kind Klara');"));
  // Same name and birth date as the registration below, but Weg 9 instead of Ring 1: found, yet
  // not identical.
  Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_geburtsdatum], "
                     "[tln_geburtsdatum_def], [tln_strasse]) values ('Anders', 'Eva', '02.03.1980', 19800302, "
                     "'Weg 9');"));
  const int64_t a_identisch = anmeldung({QStringLiteral("Alt")});
  const int64_t a_neu = anmeldung({QStringLiteral("Neumann")});
  const int64_t a_abweichend = anmeldung({QStringLiteral("Anders")});
  Reg unvollstaendig{QStringLiteral("Ohneplz")};
  unvollstaendig.plz.clear();
  const int64_t a_unvollstaendig = anmeldung(unvollstaendig);
  Reg falsch{QStringLiteral("Falsch")};
  falsch.iban = QStringLiteral("DE00370400440532013000");
  const int64_t a_falsch = anmeldung(falsch);
  Reg erledigt{QStringLiteral("Erledigt")};
  erledigt.status = 1;
  const int64_t a_erledigt = anmeldung(erledigt);

  Anmeldungen w;
  w.Combo1->setCurrentIndex(4); // all: the run takes only the open rows
  ASSERT_EQ(w.ListView1->model()->rowCount(), 6);
  const int64_t vorher = teilnehmer_anzahl();
  meldungen.antworten({AntwortJa});
  w.Command9->click();
  // The first message is the question, the second the summary.
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
  EXPECT_TRUE(meldungen.texte()[0].startsWith(QStringLiteral("Wenn Sie diesen Programmteil auführen, werden:\n\na.) ")));
  // The counts add up to 4 for five open rows: 1 new, 1 existing, 2 refused. The registration with
  // the other street is in none of them; it just stays open.
  EXPECT_EQ(meldungen.texte()[1],
            QStringLiteral("Es wurden 1 Teilnehmerdatensätze neu angelegt und 1 Datensätze als bestehend "
                           "gekennzeichnet. 2 Datensätze konnten nicht angelegt werde, da sie unvollständig "
                           "waren, oder falsche Bankdaten beinhalteten.\n\nNicht angelegt wurden:\n"
                           "Ohneplz, Eva: unvollständig (es fehlt: PLZ)\n"
                           "Falsch, Eva: falsche Bankdaten (IBAN DE00370400440532013000, BIC COLSDE33XXX)"));
  EXPECT_EQ(teilnehmer_anzahl(), vorher + 1);

  // Status 2 marks a registration linked to an existing participant, status 1 one for which a
  // participant was created.
  EXPECT_EQ(stand(a_identisch).status, 2);
  EXPECT_EQ(stand(a_identisch).tln, bekannt);
  const Stand neu = stand(a_neu);
  EXPECT_EQ(neu.status, 1);
  for (int64_t offen : {a_abweichend, a_unvollstaendig, a_falsch}) EXPECT_EQ(stand(offen).status, 0) << offen;
  // Inserted with status 1 and no link; still having none shows that the run passed over it.
  EXPECT_EQ(stand(a_erledigt).tln, -1);

  Abfrage t(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"),
            {Wert(static_cast<long long>(neu.tln))});
  ASSERT_TRUE(t.naechste());
  EXPECT_EQ(t.text("tln_name"), QStringLiteral("Neumann"));
  EXPECT_EQ(t.text("tln_ort"), QStringLiteral("Köln"));
  // The registration's 1980-03-02 is stored twice, as the text 02.03.1980 and as the number
  // 19800302.
  EXPECT_EQ(t.text("tln_geburtsdatum"), QStringLiteral("02.03.1980"));
  EXPECT_EQ(t.zahl("tln_geburtsdatum_def"), 19800302);
  EXPECT_EQ(t.text("TLn_IBAN"), QStringLiteral("DE49370501980000000018"));
  EXPECT_EQ(t.text("Tln_BIC"), QStringLiteral("COLSDE33XXX"));
  // The bank's name from the directory, umlauts kept.
  EXPECT_EQ(t.text("tln_bank"), QStringLiteral("Sparkasse KölnBonn"));
  EXPECT_EQ(t.text("tln_kontoinhaber"), QStringLiteral("Eva Konto"));
  // The mandate number contains the participant's ID, so the expected value can be formed only
  // once the new ID is known.
  EXPECT_EQ(t.text("TLn_SEPA_Mandat_Nr"), Mandatsnummer(neu.tln, QStringLiteral("1")));
  EXPECT_EQ(t.text("TLn_SEPA_Mandat_Datum"), QStringLiteral("2026-12-26"));
  EXPECT_EQ(t.zahl("Tln_SEPA_ErstFolgeLS"), 1);
  EXPECT_EQ(t.zahl("Tln_SEPA_Mandatsart"), 1);
  EXPECT_EQ(t.zahl("tln_zahlungsart"), 2);
  EXPECT_EQ(t.text("tln_bemerkung2"), QStringLiteral("Kind Klara"));
  EXPECT_EQ(t.zahl("tln_saldo"), 0);
  // The list shows the new statuses.
  EXPECT_EQ(Spaltentexte(w.ListView1, 1).count(QStringLiteral("offen")), 3);
}

// Answering No does not end silently: the summary still appears, built from a default result and
// so with zeros.
TEST_F(Serie, NeinAendertNichtsUndMeldetNullen) {
  const int64_t id = anmeldung({QStringLiteral("Neumann")});
  Anmeldungen w;
  const int64_t vorher = teilnehmer_anzahl();
  meldungen.antworten({AntwortNein});
  w.Command9->click();
  EXPECT_EQ(meldungen.texte().back(), Serienergebnis_Text({}));
  EXPECT_TRUE(meldungen.texte().back().startsWith(QStringLiteral("Es wurden 0 Teilnehmerdatensätze")));
  EXPECT_EQ(teilnehmer_anzahl(), vorher);
  EXPECT_EQ(stand(id).status, 0);
}

TEST_F(Serie, BankpruefungTabelle) {
  Meldungsrekorder still;
  ASSERT_TRUE(Bankdaten_bereitstellen());
  struct Fall {
    const char* iban;
    const char* bic;
    bool angenommen;
    const char* bic_aus;
    const char* bank;
  };
  // DE00 carries check digits that do not fit the account, and the IBAN ending in 19 differs from
  // the accepted one in its last digit alone, so its check digits 49 no longer fit. The French
  // IBAN is refused even though it comes with a French BIC.
  for (const Fall& f : {
           Fall{"DE49370501980000000018", "COLSDE33XXX", true, "COLSDE33XXX", "Sparkasse KölnBonn"},
           // The BIC is not the bank's: the bank's own is taken.
           Fall{"DE41370400440000000001", "DEUTDEFFXXX", true, "COBADEFFXXX", "Commerzbank"},
           Fall{"DE00370400440532013000", "COBADEFFXXX", false, "", ""},
           Fall{"DE49370501980000000019", "COLSDE33XXX", false, "", ""},
           Fall{"FR7630006000011234567890189", "AGRIFRPPXXX", false, "", ""},
       }) {
    const Bankpruefung p = Anmeldebank_pruefen(QLatin1String(f.iban), QLatin1String(f.bic));
    EXPECT_EQ(p.angenommen, f.angenommen) << f.iban;
    // For a refused pair the BIC and bank name are left unchecked, so the empty strings in the
    // table are no promise about them.
    if (!f.angenommen) continue;
    EXPECT_EQ(p.bic, QLatin1String(f.bic_aus)) << f.iban;
    EXPECT_EQ(p.bankname, QString::fromUtf8(f.bank)) << f.iban;
  }
}

// Three values exceed 50 characters: the name has 60, the bank's name 58, and the remark 40 + 1 +
// 20 = 61. Cut to 50, the remark keeps all 40 T, the blank and 9 V.
TEST_F(Serie, LangeWerteWerdenAufDieFeldgroesseGekuerzt) {
  Reg r{QString(60, u'N')};
  r.iban = QStringLiteral("DE69763500000000000017");
  r.bic = QStringLiteral("BYLADEM1ERH");
  r.tn_name = QString(40, u'T');
  r.tn_vorname = QString(20, u'V');
  const int64_t id = anmeldung(r);
  Anmeldungen w;
  meldungen.antworten({AntwortJa});
  w.Command9->click();
  const Stand s = stand(id);
  ASSERT_EQ(s.status, 1) << meldungen.texte().join(u'|').toStdString();
  // After the run the window holds the ID of the participant it has just created.
  EXPECT_EQ(w.Pruef_Teilnehmer_ID, s.tln);
  Abfrage t(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"),
            {Wert(static_cast<long long>(s.tln))});
  ASSERT_TRUE(t.naechste());
  EXPECT_EQ(t.text("tln_name"), QString(50, u'N'));
  EXPECT_EQ(t.text("tln_bank"), QStringLiteral("Stadt- u. Kreissparkasse Erlangen Höchstadt Herzogenaurach").left(50));
  EXPECT_EQ(t.text("tln_bemerkung2"), (QString(40, u'T') + u' ' + QString(20, u'V')).left(50));
}

TEST_F(Serie, EineZeileDieNichtPasstHaeltDenLaufNichtAuf) {
  Reg lang{QStringLiteral("Mitte")};
  lang.anrede = QStringLiteral("Frau Prof. Dr.");
  // The refused row stands third, so the last one shows that the run goes on after a failure. The
  // initialisers are evaluated from left to right, so the rows are inserted in this order.
  const int64_t ids[] = {anmeldung({QStringLiteral("Erste")}), anmeldung(lang), anmeldung({QStringLiteral("Kaputt")}),
                         anmeldung({QStringLiteral("Letzte")})};
  // A row the database refuses, as a damaged or foreign value would be refused.
  Hauptdatenbank().skript(QStringLiteral("CREATE TEMP TRIGGER [abweisen] BEFORE INSERT ON [teilnehmer] "
                                         "WHEN NEW.[tln_name] = 'Kaputt' BEGIN SELECT RAISE(ABORT, 'abgewiesen'); END;"));
  Anmeldungen w;
  const int64_t vorher = teilnehmer_anzahl();
  meldungen.antworten({AntwortJa});
  w.Command9->click();
  ASSERT_EQ(meldungen.meldungen().size(), 2u) << meldungen.texte().join(u'|').toStdString();
  const QString zusammenfassung = meldungen.texte()[1];
  // The overlong salutation counts as a success, since it is shortened; only the row refused by
  // the trigger counts as not created.
  EXPECT_TRUE(zusammenfassung.startsWith(
      QStringLiteral("Es wurden 3 Teilnehmerdatensätze neu angelegt und 0 Datensätze als bestehend "
                     "gekennzeichnet. 1 Datensätze konnten nicht angelegt werde")))
      << zusammenfassung.toStdString();
  EXPECT_TRUE(zusammenfassung.contains(QStringLiteral("Kaputt, Eva: "))) << zusammenfassung.toStdString();
  EXPECT_EQ(teilnehmer_anzahl(), vorher + 3);
  for (int i : {0, 1, 3}) EXPECT_EQ(stand(ids[i]).status, 1) << i;
  // A failed insert must leave the registration open and without a link, so that it can be taken
  // over later.
  EXPECT_EQ(stand(ids[2]).status, 0);
  EXPECT_EQ(stand(ids[2]).tln, -1);
  Abfrage t(Hauptdatenbank(), QStringLiteral("select [tln_anrede] from [teilnehmer] where [tln_id] = ?;"),
            {Wert(static_cast<long long>(stand(ids[1]).tln))});
  ASSERT_TRUE(t.naechste());
  // Ten characters remain: "Frau Prof."
  EXPECT_EQ(t.text(0), QStringLiteral("Frau Prof. Dr.").left(10));
}
