// Mandates the fee debit gives with the SEPA automatic go through the program's own
// bank file, whatever the course number holds.
#include "billing/Sollstellung.h"
#include "core/Codes.h"
#include "debit/Sepadatei.h"
#include "debit/tests/Einzugsbestand.h"

#include <QRegularExpression>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Reuses the debit fixture unchanged; the class of its own only gives these tests their own suite
// name.
class SollstellungLastschrift : public Einzugsbestand {};

// Follows a mandate from the fee debit to the bank file: each course number gets a participant
// without a mandate, the debit has to create one, and the file read back has to hold all of these
// participants.
TEST_F(SollstellungLastschrift, MandateAusKursnummernGehenAlleInDieBankdatei) {
  Meldungsrekorder r;
  G.SEPA_aktiv = true;
  G.Stammdatenwerte[Stammzeile::SEPA_Automatik] = QStringLiteral("ja");
  struct Fall {
    const char* kursnummer;
    const char* referenz; // after the participant id and "."
  };
  // The cases cover an umlaut written as two letters, underscores that are dropped, and an
  // ampersand that becomes a plus while the space disappears.
  const Fall faelle[] = {{"Töpfern-1", "Toepfern-1"}, {"26_TOE_1", "26TOE1"}, {"K&M 12", "K+M12"}};
  std::set<QString> schuldner;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.kursnummer);
    const int64_t kurs = Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_gebühr_intern], [kur_gebühr_extern]) "
                       "values (?, 'Kurs', 1500, 1500);"),
        {QString::fromUtf8(f.kursnummer)});
    Schuldnerdaten s;
    s.name = QString::fromUtf8(f.kursnummer);
    s.saldo = 0;
    // Starts as a bank transfer without a mandate, so the direct debit and the reference found
    // afterwards must come from the debit run.
    s.zahlungsart = int(Zahlungsart::Ueberweisung);
    s.mandat.reset();
    s.mandat_datum.reset();
    const int64_t tln = Schuldner_anlegen(s);
    Hauptdatenbank().ausfuehren(
        QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (?, ?);"),
        {Wert(kurs), Wert(tln)});
    int nichts = -1;
    Kurs_sollstellen(kurs, nichts, Erstsollstellung);
    // The reference is the participant id padded to five digits, a dot and the converted course
    // number: id 7 with "Töpfern-1" gives "00007.Toepfern-1".
    EXPECT_EQ(Text(QStringLiteral("select [TLn_SEPA_Mandat_Nr] from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)}),
              QStringLiteral("%1.%2").arg(tln, 5, 10, QChar(u'0')).arg(QString::fromUtf8(f.referenz)));
    EXPECT_EQ(Zahl(QStringLiteral("select [tln_zahlungsart] from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)}),
              int(Zahlungsart::Lastschrift));
    schuldner.insert(QString::number(tln));
  }

  // Marks where the debit's own messages end, so that the loop below looks only at those of the
  // bank file run.
  const size_t vorher = r.meldungen().size();
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  d.Command2_Click();
  for (size_t i = vorher; i < r.meldungen().size(); ++i)
    EXPECT_FALSE(r.meldungen()[i].text.contains(QStringLiteral("Fehler"))) << r.meldungen()[i].text.toStdString();
  const QString pfad = G.Bankdateiordner + d.Bankdatei();
  ASSERT_TRUE(d.Bankdatei().endsWith(QStringLiteral(".XML"))) << d.Bankdatei().toStdString();
  Schemagueltig(pfad);
  QString fehler;
  const auto datei = Sepa_Lastschriftdatei::lesen(pfad, fehler);
  ASSERT_TRUE(datei) << fehler.toStdString();
  std::set<QString> in_datei;
  for (const Sepa_Eintrag& e : datei->lastschriften()) in_datei.insert(e.lastschrift.kennung);
  // Comparing the sets shows a participant missing from the file as well as one that does not
  // belong there.
  EXPECT_EQ(in_datei, schuldner);
}

// The letters that no decomposition leads to a base letter get their Latin spellings.
TEST(SepaText, BuchstabenOhneZerlegung) {
  EXPECT_EQ(Sepa_Text(QStringLiteral("Łukasz Søren Æbelø Đorđe Iılık Œuvre Þórr Straße"), 140),
            QStringLiteral("Lukasz Soeren Aebeloe Dorde Iilik Oeuvre Thorr Strasse"));
  // Unlike the plain text above, a reference loses its spaces: Œ becomes Oe, the underscore goes,
  // ø becomes oe, the space goes and & becomes +, which leaves "Oeoe+x".
  EXPECT_EQ(Sepa_Mandatsreferenz(QStringLiteral("00007.Œ_ø &x"), 35), QStringLiteral("00007.Oeoe+x"));
}

} // namespace
