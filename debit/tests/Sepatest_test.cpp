/*
 * Runs the SEPA test dialog and the check made before a payment run against a small test database,
 * and compares list rows, counters, message boxes and printed pages with fixed German texts. The
 * tests store participants, lecturers or own master data where they need them, set up a
 * Meldungsrekorder before the action that raises messages, then click or call and read the results
 * back. The INI entry for the bank code file takes effect through Bankdaten_freigeben, so the test
 * that changes it calls this after the change and again after resetting it.
 */
#include "core/Einrichtung.h"
#include "core/Ini.h"
#include "debit/Bankdaten.h"
#include "debit/Sepa_Umstellung.h"
#include "debit/Sev_Sepa.h"
#include "debit/tests/Einzugsbestand.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// One list row as three texts. Equality covers all three columns, and Qt treats a null QString as
// equal to an empty one, so {} in an expected row matches an empty cell.
struct Zeile {
  QString text, spalte2, spalte3;
  bool operator==(const Zeile&) const = default;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Zeile. Without it a failed comparison would print raw bytes.
void PrintTo(const Zeile& z, std::ostream* o) {
  *o << '[' << z.text.toStdString() << " | " << z.spalte2.toStdString() << " | " << z.spalte3.toStdString() << ']';
}

// Copies the top-level rows in display order; child items would not appear in the result.
std::vector<Zeile> Zeilen(const Sepa_Umstellung& d) {
  std::vector<Zeile> z;
  for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = d.ListView1->topLevelItem(i);
    z.push_back({it->text(0), it->text(1), it->text(2)});
  }
  return z;
}

// The returned value serves the tests as tln_id. Without an id a default Wert() is bound in its
// place. For iban, {} and QString() are different inputs: with a bank account present, the dialog
// computes an IBAN for {}, but reports an empty text as faulty.
int64_t Teilnehmer_mit_Konto(std::optional<int64_t> id, const QString& name, int zahlungsart, const char* blz,
                             const char* konto, std::optional<QString> iban, std::optional<QString> bic) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral(
          "insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_zahlungsart], "
          "[tln_bankleitzahl], [Tln_Kontonummer], [TLn_IBAN], [Tln_BIC]) values (?, ?, 'Eva', ?, ?, ?, ?, ?);"),
      {id ? Wert(*id) : Wert(), name, zahlungsart, QString::fromLatin1(blz), QString::fromLatin1(konto),
       optional_text(iban), optional_text(bic)});
}

// The statement names no id column, so a test that needs the id takes it from the return value.
int64_t Dozent_mit_Konto(const QString& name, const char* blz, const char* konto, const char* iban, const char* bic) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_bankleitzahl], [doz_kontonummer], "
                     "[Doz_IBAN], [Doz_BIC]) values (?, 'Max', ?, ?, ?, ?);"),
      {name, QString::fromLatin1(blz), QString::fromLatin1(konto), QString::fromLatin1(iban), QString::fromLatin1(bic)});
}

// Adds nothing to the fixture but a suite name of its own; members such as druckordner_ come from
// the base.
class Sepatest : public Einzugsbestand {};

// The published Commerzbank account: bank code 37040044, account 532013000.
constexpr const char* BLZ = "37040044";
constexpr const char* KONTO = "532013000";
// Country code, check digits 89, the bank code, then the account number padded to ten digits:
// 532013000 becomes 0532013000. The four constants must be changed together.
constexpr const char* IBAN = "DE89370400440532013000";
constexpr const char* BIC = "COBADEFFXXX";

TEST_F(Sepatest, FehlerHinweiseUndGeschlosseneZeilen) {
  // The own data: bank code and account of the stored IBAN and BIC, so nothing to report.
  Stammdatenfeld s{};
  bool fehlt = false;
  // Reading first keeps the fields not set below, because Stammdaten_schreiben is given the whole
  // array.
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, s);
  s[10] = QString::fromLatin1(BLZ);
  s[11] = QString::fromLatin1(KONTO);
  s[17] = QString::fromLatin1(IBAN);
  Stammdaten_schreiben(G.Einrichtungsordner, s);

  // This record and the next differ in tln_zahlungsart: type 1 makes the empty IBAN an error (F:),
  // type 2 only a hint (H:).
  const int64_t lastschrift = Teilnehmer_mit_Konto({}, QStringLiteral("Leer"), 1, BLZ, KONTO, QString(), QString());
  const int64_t ueberweiser = Teilnehmer_mit_Konto({}, QStringLiteral("Zwei"), 2, BLZ, KONTO, QString(), QString());
  Teilnehmer_mit_Konto({}, QStringLiteral("Gut"), 1, BLZ, KONTO, QStringLiteral("DE89 3704 0044 0532 0130 00"),
                       QString::fromLatin1(BIC));                              // valid as stored: no row
  Teilnehmer_mit_Konto(123456, QStringLiteral("Ohne"), 1, BLZ, KONTO, {}, {}); // computed, kept
  Teilnehmer_mit_Konto({}, QStringLiteral("Keinkonto"), 1, "", KONTO, QString::fromLatin1(IBAN), {}); // not tested
  Dozent_mit_Konto(QStringLiteral("Passend"), BLZ, KONTO, IBAN, BIC);                                 // matches: no row
  // The IBAN fits the account, so only the BIC of another bank is left to report.
  const int64_t abweichend = Dozent_mit_Konto(QStringLiteral("Anders"), BLZ, KONTO, IBAN, "PBNKDEFFXXX");

  Meldungsrekorder r;
  Sepa_Umstellung d;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("SEPA - Prüfung"));
  // Opening the dialog does not unlock printing; a finished run does.
  EXPECT_FALSE(d.Command3->isEnabled());
  d.Command2_Click();

  const QString konto = QStringLiteral("37040044    532013000");
  // Participant ids are padded to five digits and lecturer ids to four, so 12 would appear as
  // 00012 or 0012, while 123456 is wider than the field and stays whole. The seven records fit
  // Leer, Zwei, Gut and Ohne, the two lecturers and the own data; Keinkonto has no bank code.
  std::vector<Zeile> erwartet = {
      {QStringLiteral("Prüfung Teilnehmerdaten"), {}, {}},
      {QStringLiteral("%1  Leer, Eva").arg(lastschrift, 5, 10, QChar(u'0')), konto, QStringLiteral("F:fehlerhafte IBAN")},
      {QStringLiteral("%1  Zwei, Eva").arg(ueberweiser, 5, 10, QChar(u'0')), konto, QStringLiteral("H:fehlerhafte IBAN")},
      {QStringLiteral("123456  Ohne, Eva"), konto, QStringLiteral("DE89370400440532013000 / COBADEFFXXX / OK")},
      {{}, {}, {}},
      {QStringLiteral("Prüfung Dozenten"), {}, {}},
      {QStringLiteral("%1  Anders, Max").arg(abweichend, 4, 10, QChar(u'0')), konto, QStringLiteral("H:fehlerhafte BIC")},
      {{}, {}, {}},
      {QStringLiteral("Konvertierung eigene Stammdaten"), {}, {}},
      {{}, {}, {}},
      {QStringLiteral("Es wurden 7 Datensätze"), {}, {}},
      {QStringLiteral("konvertiert!"), {}, {}},
      {{}, {}, {}},
      {QStringLiteral("ACHTUNG"), {}, {}},
      {QStringLiteral("Es sind 2 Fehler (F:) und"), {}, {}},
      {QStringLiteral("3 Hinweise (H:) bei"), {}, {}},
  };
  const auto z = Zeilen(d);
  // Ends the test if rows are missing, because the loop indexes z up to the size of erwartet.
  ASSERT_GE(z.size(), erwartet.size());
  for (size_t i = 0; i < erwartet.size(); ++i) EXPECT_EQ(z[i], erwartet[i]) << i;
  EXPECT_EQ(z.back().text, QStringLiteral("Konvertierung erneut."));
  // 16 + 11 = 27 rows; of the last eleven only the final one is compared by its text.
  EXPECT_EQ(z.size(), erwartet.size() + 11); // closing rows 8 to 18
  // The totals are not row counts: one F: row and two H: rows stand against 2 and 3. That fits
  // Leer and Zwei each having both an empty IBAN and an empty BIC.
  EXPECT_EQ(d.Fehler(), 2);
  EXPECT_EQ(d.Hinweise(), 3);
  EXPECT_EQ(r.texte().last(), QStringLiteral("Die Berechnung wurde mit 2 Fehler abgeschlossen. Sie können das Protokoll "
                                             "nun ausdrucken. Bitte beheben Sie die Fehler, und starten Sie danach die "
                                             "Konvertierung erneut."));
  EXPECT_TRUE(d.Command3->isEnabled());
  // The test changes nothing.
  EXPECT_EQ(Text(QStringLiteral("select [TLn_IBAN] from [teilnehmer] where [tln_id] = ?;"), {Wert(lastschrift)}),
            QString());
  EXPECT_EQ(Buchungen(), 0);

  // The printout: title, headers and rows, the long id in full.
  r.antworten({AntwortJa});
  // The click asks before printing, and the Ja queued above answers it.
  d.Command3_Click();
  // simplified() reduces each run of white space to one space, so the text searched for has one
  // space after 123456 where the list row has two.
  const QString pdf = PDF_Text(druckordner_ + QStringLiteral("laufend.pdf")).simplified();
  for (const QString& t : {QStringLiteral("SEPA-Konvertierung"), QStringLiteral("Bankleitzahl / Kontonummer"),
                           QStringLiteral("123456 Ohne, Eva"), QStringLiteral("F:fehlerhafte IBAN"),
                           QStringLiteral("Konvertierung erneut.")})
    EXPECT_TRUE(pdf.contains(t)) << t.toStdString();
  EXPECT_TRUE(r.texte().last().startsWith(QStringLiteral("Möchten Sie die Konvertierungsliste auf Drucker ")));
}

// With no bank details stored, each section still shows its heading and a line saying that nothing
// was done, and the ACHTUNG block is absent. The whole list is compared, so one extra row fails
// the test.
TEST_F(Sepatest, OhneBankdatenNurUeberschriftenUndFehlerfrei) {
  Meldungsrekorder r;
  Sepa_Umstellung d;
  d.Command2_Click();
  const std::vector<Zeile> erwartet = {{QStringLiteral("Prüfung Teilnehmerdaten"), {}, {}},
                                       {QStringLiteral("Keine Prüfungen"), {}, {}},
                                       {{}, {}, {}},
                                       {QStringLiteral("Prüfung Dozenten"), {}, {}},
                                       {QStringLiteral("Keine Konvertierungen"), {}, {}},
                                       {{}, {}, {}},
                                       {QStringLiteral("Konvertierung eigene Stammdaten"), {}, {}},
                                       {QStringLiteral("Keine Prüfungen"), {}, {}},
                                       {{}, {}, {}},
                                       {QStringLiteral("Es wurden 0 Datensätze"), {}, {}},
                                       {QStringLiteral("konvertiert!"), {}, {}}};
  EXPECT_EQ(Zeilen(d), erwartet);
  EXPECT_EQ(r.texte().last(), QStringLiteral("Die Berechnung wurde fehlerfrei abgeschlossen. Sie können das Protokoll "
                                             "nun ausdrucken. Ihr System ist bereits auf SEPA eingestellt."));
  // Declining a second run leaves the list empty; the print button stays.
  r.antworten({AntwortNein});
  d.Command2_Click();
  EXPECT_EQ(d.ListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(d.Command3->isEnabled());
}

// The run stops at the first participant for whom the bank codes are needed: the row for Erster
// has its first two columns but no result, and Zweiter is not listed.
TEST_F(Sepatest, FehlendesBankverzeichnisBeendetDenLauf) {
  INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), QStringLiteral("fehlt/blz.txt"),
                Installationsdatei());
  // Bank data loaded earlier must be dropped, or the new path would not be used.
  Bankdaten_freigeben();
  const int64_t id = Teilnehmer_mit_Konto({}, QStringLiteral("Erster"), 1, BLZ, KONTO, {}, {});
  Teilnehmer_mit_Konto({}, QStringLiteral("Zweiter"), 1, BLZ, KONTO, {}, {});
  Meldungsrekorder r;
  Sepa_Umstellung d;
  d.Command2_Click();
  EXPECT_TRUE(r.texte().contains(QStringLiteral("F:Bankleitzahlenverzeichnis nicht auffindbar")));
  // The message is shown with no statement in progress.
  EXPECT_EQ(r.bei_laufender_Anweisung(), QStringList{});
  const std::vector<Zeile> erwartet = {
      {QStringLiteral("Prüfung Teilnehmerdaten"), {}, {}},
      {QStringLiteral("%1  Erster, Eva").arg(id, 5, 10, QChar(u'0')), QStringLiteral("37040044    532013000"), {}}};
  EXPECT_EQ(Zeilen(d), erwartet);
  EXPECT_FALSE(d.Command3->isEnabled());
  // An empty entry selects the default file again; the call after it drops the state left by the
  // missing one.
  INI_schreiben(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), {}, Installationsdatei());
  Bankdaten_freigeben();
}

// A protocol longer than a page repeats the head, the title and the column headers.
TEST_F(Sepatest, DruckUeberMehrereSeiten) {
  // No bank has the code 99999999, so each participant adds one error, and 60 rows do not fit on
  // one page.
  for (int i = 0; i < 60; ++i)
    Teilnehmer_mit_Konto({}, QStringLiteral("Unbekannt%1").arg(i), 1, "99999999", KONTO, {}, {});
  Meldungsrekorder r;
  Sepa_Umstellung d;
  d.Command2_Click();
  EXPECT_EQ(d.Fehler(), 60);
  // Row 0 is the section heading, so row 1 is the first participant.
  ASSERT_EQ(Zeilen(d)[1].spalte3, QStringLiteral("F:Bankleitzahl existiert nicht"));
  r.antworten({AntwortJa});
  d.Command3_Click();
  // Form feeds separate the pages. simplified() would turn them into spaces, so it is not applied
  // here.
  const QStringList seiten = PDF_Text(druckordner_ + QStringLiteral("laufend.pdf")).split(u'\f', Qt::SkipEmptyParts);
  ASSERT_GE(seiten.size(), 2);
  for (const QString& seite : seiten) {
    if (seite.trimmed().isEmpty()) continue;
    EXPECT_TRUE(seite.contains(QStringLiteral("SEPA-Konvertierung")));
    EXPECT_TRUE(seite.contains(QStringLiteral("Bankleitzahl / Kontonummer")));
    EXPECT_TRUE(seite.contains(QStringLiteral("Velkaro")));
  }
  EXPECT_TRUE(seiten.last().contains(QStringLiteral("Konvertierung erneut.")));
}

// The pre-run check of a direct-debit run lists every fault in one message.
TEST_F(Sepatest, VorpruefungDesZahlungslaufs) {
  const QString kopf = QStringLiteral("In den nachfolgend aufgeführten Datensätzen sind Fehler in IBAN bzw. BIC "
                                      "aufgetreten.\nEine Durchführung des Zahlungslaufs ist nicht möglich. Bitte "
                                      "korrigieren Sie die Daten.\n\n");
  {
    Meldungsrekorder r;
    // 1 checks the own bank data and creditor ID, 2 the participants paying by direct debit. True
    // lets the run go ahead and shows no box.
    EXPECT_TRUE(Zahlungslauf_pruefen(1));
    EXPECT_TRUE(Zahlungslauf_pruefen(2)); // nobody pays by direct debit
    EXPECT_TRUE(r.meldungen().empty()) << r.texte().join(u'|').toStdString();
  }
  struct Fall {
    const char* bic;
    const char* glaeubiger;
    const char* liste;
  };
  // DE98 is the right pair of check digits for 09999999999 (mod 97, with ZZZ left out). The second
  // case changes the number and the third the check digits, so both are invalid.
  const Fall eigene[] = {
      {"", "", "Eigene Bankverbindung in Trägerstammdaten ist fehlerhaft.\nGläubiger-ID in Trägerstammdaten fehlt."},
      {"PBNKDEFFXXX", "DE98ZZZ09999999998",
       "Eigene Bankverbindung in Trägerstammdaten ist fehlerhaft.\nGläubiger-ID in Trägerstammdaten ist ungültig."},
      {"COBADEFFXXX", "DE99ZZZ09999999999", "Gläubiger-ID in Trägerstammdaten ist ungültig."},
  };
  for (const Fall& f : eigene) {
    Stammdatenfeld s{};
    bool fehlt = false;
    Stammdaten_lesen(fehlt, G.Einrichtungsordner, s);
    s[18] = QString::fromLatin1(f.bic);
    s[19] = QString::fromLatin1(f.glaeubiger);
    Stammdaten_schreiben(G.Einrichtungsordner, s);
    Meldungsrekorder r;
    EXPECT_FALSE(Zahlungslauf_pruefen(1));
    ASSERT_EQ(r.meldungen().size(), 1u);
    EXPECT_EQ(r.meldungen()[0].text, kopf + QString::fromUtf8(f.liste));
    EXPECT_EQ(r.meldungen()[0].stil, int(Kritisch));
  }
  // A missing stamm.dat: both own faults.
  QFile::remove(G.Einrichtungsordner + QStringLiteral("Stamm.dat"));
  // On a case-sensitive file system these are two different files. Removing one that does not
  // exist just returns false.
  QFile::remove(G.Einrichtungsordner + QStringLiteral("stamm.dat"));
  {
    Meldungsrekorder r;
    EXPECT_FALSE(Zahlungslauf_pruefen(1));
    ASSERT_EQ(r.meldungen().size(), 1u);
    // A missing file gives the same text as an empty BIC and creditor ID.
    EXPECT_EQ(r.meldungen()[0].text, kopf + QString::fromUtf8(eigene[0].liste));
  }

  // Participants: the first test that applies decides; keys padded, never cut.
  const int64_t ohne_iban = Teilnehmer_mit_Konto({}, QStringLiteral("Alt"), 1, "", "1234", {}, QStringLiteral("X"));
  // Raising the last digit of the valid IBAN by one moves the mod 97 remainder from 1 to 28, so
  // the check digits 89 no longer fit.
  const int64_t falsch = Teilnehmer_mit_Konto(12345, QStringLiteral("Falsch"), 1, "", "",
                                              QStringLiteral("DE89 3704 0044 0532 0130 01"), QString::fromLatin1(BIC));
  Teilnehmer_mit_Konto({}, QStringLiteral("Leer"), 1, "", "", QString(), QString()); // empty texts pass
  Teilnehmer_mit_Konto({}, QStringLiteral("Nichts"), 1, "", "", {}, {});             // nothing at all passes
  Teilnehmer_mit_Konto({}, QStringLiteral("NurIban"), 1, "", "", QString::fromLatin1(IBAN), {}); // passes
  Teilnehmer_mit_Konto({}, QStringLiteral("Bar"), 3, "", "1234", {}, {}); // not a direct-debit payer
  Meldungsrekorder r;
  EXPECT_FALSE(Zahlungslauf_pruefen(2));
  ASSERT_EQ(r.meldungen().size(), 1u);
  // Ids are padded to four digits here, not five, and 12345 stays whole. The IBAN appears without
  // its stored spaces.
  EXPECT_EQ(r.meldungen()[0].text,
            kopf + QStringLiteral("%1  Alt, Eva   IBAN/BIC fehlerhaft\n").arg(ohne_iban, 4, 10, QChar(u'0')) +
                QStringLiteral("%1  Falsch, Eva   DE89370400440532013001   COBADEFFXXX").arg(falsch));
  // Stamm.dat is still missing and Alt and Falsch are still stored, so true means that 7 triggers
  // neither check.
  EXPECT_TRUE(Zahlungslauf_pruefen(7));
}

} // namespace
