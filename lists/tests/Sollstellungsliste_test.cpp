// The debit list of one course on the printer (a PDF read back), the preview and
// the export file.
#include "lists/ListenDrucken.h"

#include "Listendaten.h"

#include <QRegularExpression>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Each test gets one course in group Englisch under class Sprachen, with an internal and an
// external participant. Amounts are stored in cents: a fee of 10000 less 1500 is shown as 85,00,
// and 15000 less 1500 as 135,00.
class Sollstellungsliste : public Listentest {
protected:
  void SetUp() override {
    Listentest::SetUp();
    // The group goes in before its class exists, so it first points at whatever row the subselect
    // finds. The update further down moves it under Sprachen.
    const int64_t gruppe = Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) "
                       "values ('Englisch', 'ENG', 0, (select [art_id] from [kursart] limit 1));"));
    Hauptdatenbank().ausfuehren(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse]) "
                                               "values ('Sprachen', 1);"));
    Hauptdatenbank().ausfuehren(
        QStringLiteral("update [kursart] set [art_zuordnung] = (select [art_id] from [kursart] where "
                       "[art_klasse] = 1) where [art_id] = ?;"),
        {Wert(gruppe)});
    // The number contains a slash and a full stop so that both must reach the printout and the
    // export unchanged. The two fees differ, so an amount shows which one was charged.
    kurs = Kurs_anlegen(
        {{"kur_nummer", QStringLiteral("K-12/3.b")}, {"kur_gebühr_intern", 10000}, {"kur_gebühr_extern", 15000}});
    // Without a where clause this puts every course present at this moment into the group. A
    // course that a test adds later is not touched by it.
    Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ?;"), {Wert(gruppe)});
    // The flag marks Adler as internal. Zöllner is created without it and is charged the external
    // fee.
    const int64_t innen = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")}, {"tln_intern_extern", true}});
    const int64_t aussen = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Zöllner")}});
    // Both get the same correction, so the amounts differ by the fee alone.
    Kursteilnahme_anlegen(kurs, innen, {{"tna_korrekturbetrag", -1500}});
    tna_aussen = Kursteilnahme_anlegen(kurs, aussen, {{"tna_korrekturbetrag", -1500}});
    // Limited to the one participation, so the list has a row with a debit date and a row without.
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1, "
                                               "[tna_sollstellung_am] = '20.12.2026' where [tna_id] = ?;"),
                                {Wert(tna_aussen)});
  }
  static QStringList exportzeilen(const QString& pfad) { return Exportzeilen(pfad); }

  // Filled in SetUp; gtest builds a new fixture object for each test, so no id carries over from
  // another one.
  int64_t kurs = 0, tna_aussen = 0;
};

// Checks the printed layout, where a participant takes two lines: name, origin, fee and debit date
// on the first, place, phone, correction and amount on the second.
TEST_F(Sollstellungsliste, DruckZeigtGebuehrKorrekturUndBetragJeHerkunft) {
  ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Drucker, kurs, {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  // Has to be an assertion that stops the test, because the next line reads the first page.
  ASSERT_EQ(seiten.size(), 1);
  const QString& s = seiten[0];
  for (const char* erwartet : {"Sollstellungen pro Kurs", "Kursklasse", "Sprachen", "Kursgruppe", "Englisch", "KursNr",
                               "K-12/3.b", "Beschreibung", "Englisch für Anfänger", "lfd Nr", "Plz Ort",
                               "intern/extern", "Kursgebühr", "Korrektur", "Sollstellung am", "Betrag"})
    EXPECT_TRUE(s.contains(QString::fromUtf8(erwartet))) << erwartet;
  // Sorted by name: the internal participant first, not debited yet.
  const QRegularExpression adler(QStringLiteral("1 +Adler, Eva +interner Teilnehmer +100,00\\s*\\n"));
  // The pattern allows nothing but white space between the fee and the line end, which proves that
  // no debit date is printed for Adler.
  EXPECT_TRUE(s.contains(adler)) << s.toStdString();
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("50667 Köln +0221 12345 +-15,00 +85,00"))));
  // The same line for an external participant, this time with the date after the fee.
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("2 +Zöllner, Eva +externer Teilnehmer +150,00 +20.12.2026"))));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("-15,00 +135,00"))));
}

// In the export a participant is one line of ten tab-separated fields, and the course data stand
// above the column captions as pairs of caption and value.
TEST_F(Sollstellungsliste, ExportInDerReihenfolgeDerKoepfe) {
  const QString pfad = ordner.filePath(QStringLiteral("liste.dat"));
  ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Export, kurs, pfad), Listenergebnis::Ausgegeben);
  const QStringList z = exportzeilen(pfad);
  // Six head lines, one line of captions and two participants make nine.
  ASSERT_EQ(z.size(), 9);
  EXPECT_EQ(z[0], u"Titel\tSollstellungen pro Kurs");
  EXPECT_EQ(z[1], u"Kursklasse\tSprachen");
  EXPECT_EQ(z[2], QStringLiteral("ID\t%1").arg(kurs));
  EXPECT_EQ(z[3], u"Kursgruppe\tEnglisch");
  // A hex escape takes in every hex digit that follows it. The letters after these escapes (r, n
  // and, in the captions, h) are not hex digits, so the strings need no splitting.
  EXPECT_EQ(z[4], QString::fromLatin1("Beschreibung\tEnglisch f\xfcr Anf\xe4nger"));
  EXPECT_EQ(z[5], u"KursNr\tK-12/3.b");
  EXPECT_EQ(z[6], QString::fromLatin1("lfd Nr\tID\tName\tPlz Ort\tintern/extern\tTelefon\tKursgeb\xfchr\tKorrektur\t"
                                      "Sollstellung am\tBetrag"));
  // The second field is the ID, which the fixture does not keep for Adler, so the row is checked
  // from its two ends.
  EXPECT_TRUE(z[7].startsWith(u"1\t")) << z[7].toStdString();
  // The two tabs in a row are the empty debit date between correction and amount.
  EXPECT_TRUE(z[7].endsWith(u"\tinterner Teilnehmer\t0221 12345\t100,00\t-15,00\t\t85,00")) << z[7].toStdString();
  EXPECT_TRUE(z[8].endsWith(u"\t150,00\t-15,00\t20.12.2026\t135,00")) << z[8].toStdString();
}

// A course without participations still counts as a successful output, with a notice in place of
// the rows; an unknown course does not.
TEST_F(Sollstellungsliste, KursOhneTeilnahmen) {
  const int64_t leer = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("LEER")}, {"kur_gebühr_intern", 100}, {"kur_gebühr_extern", 100}});
  ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Drucker, leer, {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  EXPECT_TRUE(seiten[0].contains(u"Es existieren noch keine Sollstellungen zu diesem Kurs."));
  const QString pfad = ordner.filePath(QStringLiteral("leer.dat"));
  ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Export, leer, pfad), Listenergebnis::Ausgegeben);
  const QStringList z = exportzeilen(pfad);
  ASSERT_FALSE(z.isEmpty());
  // The export's notice lacks the word "noch" that the printed one has, so the two texts are
  // checked separately.
  EXPECT_EQ(z.last(), u"Es existieren keine Sollstellungen zu diesem Kurs.");
  // A course that does not exist: no file and no message.
  const QString nichts = ordner.filePath(QStringLiteral("nichts.dat"));
  EXPECT_EQ(Sollstellungsliste_Kurs(Ziel_Export, 9999, nichts), Listenergebnis::Nicht_gefunden);
  // The course is checked before the file is created.
  EXPECT_FALSE(QFile::exists(nichts));
  // Covers the whole test: neither the two empty lists nor the unknown course may raise a message.
  EXPECT_TRUE(meldungen.meldungen().empty());
}

TEST_F(Sollstellungsliste, SeitenumbruchMitKoepfenAufJederSeite) {
  {
    // The block ends the transaction object before the list is printed.
    Transaktion t(Hauptdatenbank());
    // The names run from N00 to N59, padded to two digits so that sorting them as text keeps the
    // numeric order.
    for (int i = 0; i < 60; ++i)
      Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0'))}}));
    t.bestaetigen();
  }
  ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Drucker, kurs, {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  // A lower bound is enough here; the exact number of pages depends on fonts and margins.
  ASSERT_GE(seiten.size(), 3);
  EXPECT_EQ(G.Seitenzaehler, seiten.size());
  int zeilen = 0;
  for (const QString& s : seiten) {
    EXPECT_TRUE(s.contains(u"Sollstellungen pro Kurs"));
    EXPECT_TRUE(s.contains(u"Sollstellung am"));
    // The caption "intern/extern" does not match, since the pattern needs "er Teilnehmer" after
    // the word. So this counts participants, not page heads.
    zeilen += int(s.split(u'\n').filter(QRegularExpression(QStringLiteral("(intern|extern)er Teilnehmer"))).size());
  }
  // The 60 new participants and the two of the fixture: no row is lost or repeated at a page
  // break.
  EXPECT_EQ(zeilen, 62);
  // The preview stores as many pages, each with its own head.
  {
    // While this object lives, output for the printer is recorded as preview pages. Its destructor
    // sets G.Seitenzaehler, so the block must close before the counter is read.
    Vorschauaufnahme aufnahme;
    ASSERT_EQ(Sollstellungsliste_Kurs(Ziel_Drucker, kurs, {}), Listenergebnis::Ausgegeben);
  }
  EXPECT_GE(G.Seitenzaehler, 3);
  // The counter goes one past the page limit when a recording overflows, and no page exists there.
  // A stored page at this index therefore also shows that the limit was not exceeded.
  EXPECT_NE(Vorschauseite(G.Seitenzaehler), nullptr);
  // The pages lie in storage shared by the whole program and would otherwise outlast the test.
  Vorschauseiten_freigeben();
}

// Runs without the fixture and so sets the date itself. The date ends up as year, month and day:
// 26.12.2026 becomes 20261226.
TEST(Sollstellungsliste_Dateiname, LaesstUnerlaubteZeichenAus) {
  G.Tagesdatum = QStringLiteral("26.12.2026");
  // The slash and the full stop are dropped without a substitute, while the hyphen stays.
  EXPECT_EQ(Sollstellungsliste_Dateiname(QStringLiteral("K-12/3.b")), u"Sollstellung_K-123b_20261226.dat");
  // Nothing of this number is left, not even the umlaut, so the two underscores meet.
  EXPECT_EQ(Sollstellungsliste_Dateiname(QStringLiteral("/.:; ä")), u"Sollstellung__20261226.dat");
}

} // namespace
