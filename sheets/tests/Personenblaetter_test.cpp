// The participant and lecturer master sheets printed to PDF and read back.
#include "sheets/StammDrucken.h"
#include "sheets/tests/Stammblatthilfe.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Checks the participant and lecturer sheets by the text that reaches the page. A test writes its
// rows with Kursart_anlegen and einfuegen, prints by the new id, reads the PDF back through
// seiten() or alles(), and compares wording and order, mostly with in_Reihenfolge. The base
// fixture redirects printing to pdf in a temporary directory and records messages in meldungen.
// gtest builds a new fixture object per test, so one test never sees another's PDF; within a test
// the path stays the same, so tests that print in a loop delete the file before each pass.
class Personenblaetter : public Stammblatttest {};

} // namespace

// Fills nearly the whole participant row and expects one page, no message and status 0. The three
// waiting-list fields take different routes: a group with a short name, an id without a row, and a
// group without a short name.
TEST_F(Personenblaetter, TeilnehmerMitAllenAngaben) {
  // Called without a third argument, Kursart_anlegen writes a class (art_klasse 1, art_zuordnung
  // 0); given a class id it writes a group below that class (art_klasse 0).
  const int64_t sprachen = Kursart_anlegen(QStringLiteral("Sprachen"), QStringLiteral("SP"));
  const int64_t franz = Kursart_anlegen(QStringLiteral("Französisch"), QStringLiteral("FR"), sprachen);
  // The null QString makes Kursart_anlegen leave art_kürzel out of the row altogether, which is
  // not the same as storing an empty short name.
  const int64_t ohne_kurz = Kursart_anlegen(QStringLiteral("Töpfern"), QString(), sprachen);
  // tln_warte1 should print as "(FR)-Französisch", tln_warte2 with the unused id 9999 as
  // "unbekannt", and tln_warte3 as plain "Töpfern". The birth date goes in as finished text, while
  // the mandate date is a QDate that the sheet has to format: QDate(2026, 2, 1) becomes
  // "01.02.2026".
  const int64_t id = einfuegen("teilnehmer", {{"tln_anrede", "Herr"},
                                              {"tln_name", "Müller"},
                                              {"tln_vorname", "Jürgen"},
                                              {"tln_strasse", "Hauptstraße 5"},
                                              {"tln_plz", "50667"},
                                              {"tln_ort", "Köln"},
                                              {"tln_geburtsdatum", "03.04.1971"},
                                              {"tln_intern_extern", 1},
                                              {"tln_telefon", "0221 12345"},
                                              {"tln_telefax", "0221 12346"},
                                              {"tln_email", "j.mueller@example.org"},
                                              {"tln_krankenkasse", "AOK"},
                                              {"tln_warte1", Wert(static_cast<long long>(franz))},
                                              {"tln_warte1_text", "ab Frühjahr"},
                                              {"tln_warte2", 9999},
                                              {"tln_warte3", Wert(static_cast<long long>(ohne_kurz))},
                                              {"tln_bemerkung1", "Rollstuhl"},
                                              {"tln_bank", "Sparkasse KölnBonn"},
                                              {"tln_kontoinhaber", "Jürgen Müller"},
                                              {"Tln_BIC", "COLSDE33XXX"},
                                              {"TLn_IBAN", "DE89370400440532013000"},
                                              {"tln_zahlungsart", 1},
                                              {"Tln_SEPA_Mandatsart", 2},
                                              {"TLn_SEPA_Mandat_Nr", "M-0042"},
                                              {"TLn_SEPA_Mandat_Datum", QDate(2026, 2, 1)}});
  // Simulates a counter left over from an earlier print. The footer must still read "Seite 1", so
  // the print has to start its own count instead of going on from 41.
  G.Seitenzaehler = 41;
  int status = 0;
  Teilnehmerstammblatt_drucken(id, status);
  EXPECT_EQ(status, 0);
  // An unresolvable waiting-list id counts as ordinary data: 9999 is printed as "unbekannt" and
  // must raise neither a message nor an error status.
  EXPECT_TRUE(meldungen.texte().isEmpty()) << meldungen.texte().join(u'|').toStdString();
  const QStringList s = seiten();
  ASSERT_EQ(s.size(), 1);
  // Each text is searched from the end of the one before, so repeated words such as "Erläuterung"
  // stand for successive places on the page. Text lying between two entries is passed over, so a
  // label with no value after it in this list does not prove that its field is blank. The sheet
  // has two columns read line by line, which is why "Warteliste 2" comes before the "Erläuterung"
  // of the first entry.
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Velkaro"_qs,
                                    u"Teilnehmerstammdaten"_qs,
                                    u"ID"_qs,
                                    QString::number(id),
                                    u"Teilnehmer"_qs,
                                    u"Müller, Jürgen"_qs,
                                    u"Adressdaten"_qs,
                                    u"Anrede"_qs,
                                    u"Herr"_qs,
                                    u"Name"_qs,
                                    u"Müller"_qs,
                                    u"Vorname"_qs,
                                    u"Jürgen"_qs,
                                    u"Strasse"_qs,
                                    u"Hauptstraße 5"_qs,
                                    u"Plz / Ort"_qs,
                                    u"50667 Köln"_qs,
                                    u"Geburtsdatum"_qs,
                                    u"03.04.1971"_qs,
                                    u"Mitglied"_qs,
                                    u"interner Teilnehmer"_qs,
                                    u"Kommunikation"_qs,
                                    u"Telefon (privat)"_qs,
                                    u"0221 12345"_qs,
                                    u"Telefax"_qs,
                                    u"0221 12346"_qs,
                                    u"Telefon (gesch.)"_qs,
                                    u"Mobil (Handy)"_qs,
                                    u"EMail"_qs,
                                    u"j.mueller@example.org"_qs,
                                    u"Briefanrede"_qs,
                                    u"Sonstiges"_qs,
                                    u"Krankenkasse"_qs,
                                    u"AOK"_qs,
                                    u"KK-Nummer"_qs,
                                    u"Warteliste / Bemerkung"_qs,
                                    u"Warteliste 1"_qs,
                                    u"(FR)-Französisch"_qs,
                                    u"Warteliste 2"_qs,
                                    u"unbekannt"_qs,
                                    u"Erläuterung"_qs,
                                    u"ab Frühjahr"_qs,
                                    u"Erläuterung"_qs,
                                    u"Warteliste 3"_qs,
                                    u"Töpfern"_qs,
                                    u"Erläuterung"_qs,
                                    u"Bemerkung"_qs,
                                    u"Rollstuhl"_qs,
                                    u"Bankdaten"_qs,
                                    u"Bank"_qs,
                                    u"Sparkasse KölnBonn"_qs,
                                    u"Kontoinhaber"_qs,
                                    u"Jürgen Müller"_qs,
                                    u"BIC"_qs,
                                    u"COLSDE33XXX"_qs,
                                    u"IBAN"_qs,
                                    u"DE89370400440532013000"_qs,
                                    u"SEPA-Mandat"_qs,
                                    u"aktives SEPA-Mandat"_qs,
                                    u"Mandatsart"_qs,
                                    u"Dauermandat"_qs,
                                    u"Mandats-Nr."_qs,
                                    u"M-0042"_qs,
                                    u"Datum"_qs,
                                    u"01.02.2026"_qs,
                                    u"TESTER an PLATZ1"_qs,
                                    u"Seite 1"_qs,
                                    u"26.12.2026"_qs}));
  EXPECT_FALSE(s[0].contains(u"()-Töpfern")); // a group without short name: its name alone
}

// With the surname missing, the heading keeps its separator and reads ", Anna". The labels stay in
// place, and an unset tln_intern_extern prints as "externer Teilnehmer".
TEST_F(Personenblaetter, TeilnehmerOhneAngabenZeigtNurBeschriftungen) {
  const int64_t id = einfuegen("teilnehmer", {{"tln_vorname", "Anna"}, {"tln_zahlungsart", nullptr}});
  int status = 0;
  Teilnehmerstammblatt_drucken(id, status);
  EXPECT_EQ(status, 0);
  const QStringList s = seiten();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Teilnehmer"_qs, u", Anna"_qs, u"Plz / Ort"_qs, u"externer Teilnehmer"_qs,
                                    u"Warteliste 1"_qs, u"Warteliste 2"_qs, u"SEPA-Mandat"_qs}));
  // An unset waiting list must stay blank, unlike the id 9999 above, which gives "unbekannt".
  // "aktives" would also be found in "kein aktives SEPA-Mandat", so its absence shows that a null
  // payment type prints neither wording.
  for (const char* fehlt : {"aktives", "Mandatsart", "Mandats-Nr.", "unbekannt"})
    EXPECT_FALSE(s[0].contains(QString::fromUtf8(fehlt))) << fehlt;
}

TEST_F(Personenblaetter, ZahlungsartOhneMandatUndEinzelmandat) {
  // One payment type and mandate kind, with the texts that must and must not appear anywhere in
  // the printed document.
  struct Fall {
    int zahlungsart, mandatsart;
    QStringList da, nicht_da;
  };
  // Payment type 1 prints the mandate lines; 2 prints only "kein aktives SEPA-Mandat". Kind 1 is
  // "Einzelmandat", while 3 gives "Dauermandat" just as 2 does in the full sheet above. "aktives
  // SEPA-Mandat" is also part of the negative wording, so the second case needs "kein" in its
  // forbidden list to tell the two apart.
  const Fall faelle[] = {
      {2, 1, {u"kein aktives SEPA-Mandat"_qs}, {u"Mandatsart"_qs, u"Mandats-Nr."_qs}},
      {1, 1, {u"aktives SEPA-Mandat"_qs, u"Einzelmandat"_qs, u"Mandats-Nr."_qs}, {u"Dauermandat"_qs, u"kein"_qs}},
      {1, 3, {u"Dauermandat"_qs}, {u"Einzelmandat"_qs}},
  };
  for (const Fall& f : faelle) {
    // Without this, a pass that printed nothing would be checked against the PDF of the pass
    // before.
    QFile::remove(pdf);
    const int64_t id = einfuegen(
        "teilnehmer", {{"tln_name", "Weiß"}, {"tln_zahlungsart", f.zahlungsart}, {"Tln_SEPA_Mandatsart", f.mandatsart}});
    int status = 0;
    Teilnehmerstammblatt_drucken(id, status);
    const QString text = alles();
    for (const QString& t : f.da) EXPECT_TRUE(text.contains(t)) << f.zahlungsart << t.toStdString();
    for (const QString& t : f.nicht_da) EXPECT_FALSE(text.contains(t)) << f.zahlungsart << t.toStdString();
  }
}

// Both texts are equally long, so only the space given to their fields can explain why one is cut
// and the other is not.
TEST_F(Personenblaetter, LangeErlaeuterungWirdAufDieSpalteGekuerzt) {
  // 50 characters: wider than the 74 mm of the left column, narrower than the width
  // from the value column to the right edge that the remark has.
  const QString erlaeuterung = QStringLiteral("Wartet auf einen Platz im Abendkurs am Mittwoch E1");
  // The endings E1 and E2 mark the last characters: if the marker is gone, the end of the text was
  // cut off.
  const QString bemerkung = QStringLiteral("Bringt eigene Matte mit, kommt meist etwas spät E2");
  const int64_t id = einfuegen("teilnehmer", {{"tln_warte1_text", erlaeuterung}, {"tln_bemerkung1", bemerkung}});
  int status = 0;
  Teilnehmerstammblatt_drucken(id, status);
  const QString text = alles();
  // The first 20 characters, "Wartet auf einen Pla", must survive, so the text is shortened and
  // not dropped as a whole.
  EXPECT_TRUE(text.contains(erlaeuterung.left(20))) << text.toStdString();
  EXPECT_FALSE(text.contains(u"E1"_qs));
  EXPECT_TRUE(text.contains(bemerkung));
}

// No participant is inserted, so the id 4711 finds no row. The status starts at 0 and must come
// back as 1.
TEST_F(Personenblaetter, FehlenderTeilnehmerMeldetUndDrucktNichts) {
  int status = 0;
  Teilnehmerstammblatt_drucken(4711, status);
  EXPECT_EQ(status, 1);
  // ASSERT rather than EXPECT, because the next checks index element 0 and must not run on an
  // empty list.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].text,
            u"Beim Ausgeben der Teilnehmerstammdaten trat ein Fehler auf. Aktion abgebrochen.");
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  // The temporary directory is new for this test, so a file here could only come from this print.
  EXPECT_FALSE(QFile::exists(pdf));
}

// ---- Lecturer ----

TEST_F(Personenblaetter, DozentMitHonorarenUndKurszuordnung) {
  // Two classes are created in the reverse of their alphabetical order, and Spanisch before
  // Englisch, so a list in order of creation would not match the expected one.
  const int64_t sprachen = Kursart_anlegen(QStringLiteral("Sprachen"), QStringLiteral("SP"));
  const int64_t bewegung = Kursart_anlegen(QStringLiteral("Bewegung"), QStringLiteral("BW"));
  const int64_t spanisch = Kursart_anlegen(QStringLiteral("Spanisch"), QStringLiteral("ES"), sprachen);
  const int64_t englisch = Kursart_anlegen(QStringLiteral("Englisch"), QStringLiteral("EN"), sprachen);
  const int64_t yoga = Kursart_anlegen(QStringLiteral("Yoga"), QString(), bewegung);
  Kursart_anlegen(QStringLiteral("Pilates"), QStringLiteral("PI"), bewegung);
  // Its class id 9999 has no row, so this group exists but belongs to no class.
  const int64_t waise = Kursart_anlegen(QStringLiteral("Verwaist"), QStringLiteral("VW"), 9999);
  // Groups twice, a class, an orphan and a missing id: listed by class, then group, once each.
  const QString zuordnung =
      QStringLiteral("%1/%2/ %3/%4/%1/%5/77").arg(spanisch).arg(yoga).arg(englisch).arg(sprachen).arg(waise);
  // Amounts are stored in hundredths: 1250 prints as "12,50", 50 as "0,50" and 123456 as "1234,56"
  // without a thousands separator. A stored 0 prints as "0,00"; doz_honorar60 is null, and the
  // list below expects no amount for it.
  const int64_t id = einfuegen("dozent", {{"doz_anrede", "Frau"},
                                          {"doz_name", "Özdemir"},
                                          {"doz_vorname", "Ayşe"},
                                          {"doz_ort", "Düren"},
                                          {"doz_mobil", "0171 555"},
                                          {"doz_honorar45", 1250},
                                          {"doz_honorar60", nullptr},
                                          {"doz_honorar90", 0},
                                          {"doz_sonst_auslagen", 123456},
                                          {"doz_gesamt_honorar", 50},
                                          {"doz_gesamt_fahrtkosten", 1500},
                                          {"doz_beginndatum", "01.09.2020"},
                                          {"doz_bank", "Volksbank"},
                                          {"Doz_BIC", "GENODED1DKD"},
                                          {"Doz_IBAN", "DE02370602930000012345"},
                                          {"doz_kursarten", zuordnung}});
  int status = 0;
  Dozentenstammblatt_drucken(id, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(meldungen.texte().isEmpty());
  const QStringList s = seiten();
  // The course assignment starts on a page of its own, so even a short list makes two pages. The
  // ASSERT also guards the access to s[1].
  ASSERT_EQ(s.size(), 2);
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Dozentstammdaten"_qs,
                                    u"Dozent"_qs,
                                    u"Özdemir, Ayşe"_qs,
                                    u"Adressdaten"_qs,
                                    u"Frau"_qs,
                                    u"Plz / Ort"_qs,
                                    u"Düren"_qs,
                                    u"Kommunikation"_qs,
                                    u"Telefon"_qs,
                                    u"Telefax"_qs,
                                    u"Mobl (Handy)"_qs,
                                    u"0171 555"_qs,
                                    u"Honorare"_qs,
                                    u"Regelhonorar"_qs,
                                    u"12,50"_qs,
                                    u"pro 45 min"_qs,
                                    u"Honorarsummen"_qs,
                                    u"0,50"_qs,
                                    u"Honorar"_qs,
                                    u"pro 60 min"_qs,
                                    u"15,00"_qs,
                                    u"Fahrtkosten"_qs,
                                    u"0,00"_qs,
                                    u"pro 90 min"_qs,
                                    u"sonst. Auslagen"_qs,
                                    u"1234,56"_qs,
                                    u"Sonstiges / Bemerkung"_qs,
                                    u"Einstellung am"_qs,
                                    u"01.09.2020"_qs,
                                    u"Beruf / Ausbildung"_qs,
                                    u"Bemerkung"_qs,
                                    u"Bankdaten"_qs,
                                    u"Volksbank"_qs,
                                    u"BIC"_qs,
                                    u"GENODED1DKD"_qs,
                                    u"IBAN"_qs,
                                    u"DE02370602930000012345"_qs,
                                    u"Seite 1"_qs}));
  // From the seven entries three rows remain: 1 Bewegung/Yoga, 2 Sprachen/Englisch/EN, 3
  // Sprachen/Spanisch/ES. Englisch is found although a blank precedes its id in the list.
  EXPECT_TRUE(in_Reihenfolge(s[1], {u"Dozentstammdaten"_qs, u"Özdemir, Ayşe"_qs, u"Kurszuordnung"_qs, u"lfd Nr"_qs,
                                    u"Kursklasse"_qs, u"Kursgruppe"_qs, u"Kürzel"_qs, u"1"_qs, u"Bewegung"_qs,
                                    u"Yoga"_qs, u"2"_qs, u"Sprachen"_qs, u"Englisch"_qs, u"EN"_qs, u"3"_qs,
                                    u"Sprachen"_qs, u"Spanisch"_qs, u"ES"_qs, u"Seite 2"_qs}));
  // Pilates exists but is not assigned, and Verwaist is assigned but has no class; neither may be
  // listed. The placeholder line must not appear beside real rows.
  for (const char* fehlt : {"Pilates", "Verwaist", "keine Zuordnung"})
    EXPECT_FALSE(s[1].contains(QString::fromUtf8(fehlt))) << fehlt;
  // in_Reihenfolge would pass over a second row, so the doubled id of Spanisch needs this count.
  EXPECT_EQ(s[1].count(u"Spanisch"_qs), 1);
}

TEST_F(Personenblaetter, DozentOhneZuordnung) {
  // A class exists, so the placeholder must come from the empty assignment and not from an empty
  // course table.
  Kursart_anlegen(QStringLiteral("Sprachen"), QStringLiteral("SP"));
  // A null field and an empty text must give the same result: the second page is still printed,
  // with its table head and "keine Zuordnung definiert".
  for (const Wert& kursarten : {Wert(nullptr), Wert(QString())}) {
    QFile::remove(pdf);
    const int64_t id = einfuegen("dozent", {{"doz_name", "Berg"}, {"doz_kursarten", kursarten}});
    int status = 0;
    Dozentenstammblatt_drucken(id, status);
    EXPECT_EQ(status, 0);
    const QStringList s = seiten();
    ASSERT_EQ(s.size(), 2);
    EXPECT_TRUE(in_Reihenfolge(s[1], {u"Kurszuordnung"_qs, u"lfd Nr"_qs, u"keine Zuordnung definiert"_qs}));
  }
}

// Sixty groups are too many for one page, which tests the page break within the assignment table.
TEST_F(Personenblaetter, VieleGruppenLaufenUeberWeitereSeiten) {
  const int64_t klasse = Kursart_anlegen(QStringLiteral("Musik"), QStringLiteral("MU"));
  QStringList ids;
  // Padding to two digits gives "Gruppe 01" to "Gruppe 60", so order by name equals order by
  // number and no name is the beginning of another.
  for (int i = 1; i <= 60; ++i)
    ids << QString::number(Kursart_anlegen(QStringLiteral("Gruppe %1").arg(i, 2, 10, QChar(u'0')), QString(), klasse));
  const int64_t id = einfuegen("dozent", {{"doz_name", "Klang"}, {"doz_kursarten", ids.join(u'/')}});
  int status = 0;
  Dozentenstammblatt_drucken(id, status);
  const QStringList s = seiten();
  // One page of personal data plus at least two of assignments; with fewer, no break inside the
  // table would have been tested.
  ASSERT_GE(s.size(), 3);
  // Starts at 1 to skip the personal data. Each further page must repeat the title and the table
  // head, and index p carries page number p + 1, so s[1] shows "Seite 2".
  for (int p = 1; p < s.size(); ++p) {
    EXPECT_TRUE(in_Reihenfolge(s[p], {u"Dozentstammdaten"_qs, u"Kurszuordnung"_qs, u"lfd Nr"_qs})) << p;
    EXPECT_TRUE(s[p].contains(QStringLiteral("Seite %1").arg(p + 1))) << p;
  }
  // The running number goes on across the pages.
  const QString alle = s.mid(1).join(u'\n');
  EXPECT_TRUE(in_Reihenfolge(alle, {u"Gruppe 01"_qs, u"Gruppe 30"_qs, u"Gruppe 60"_qs}));
  // Ties number and name to one row: had the count restarted on a new page, Gruppe 60 would carry
  // a smaller number. \s+ allows for whatever spacing the text extraction puts between the
  // columns.
  EXPECT_TRUE(alle.contains(QRegularExpression(QStringLiteral("\\b60\\s+Musik\\s+Gruppe 60"))));
}

// The lecturer counterpart of the missing participant: no row has the id 99, so status 1 and no
// PDF are expected.
TEST_F(Personenblaetter, FehlenderDozentMeldetUndDrucktNichts) {
  int status = 0;
  Dozentenstammblatt_drucken(99, status);
  EXPECT_EQ(status, 1);
  // Comparing with a one-element list checks the wording and also that exactly one message was
  // given.
  EXPECT_EQ(meldungen.texte(),
            QStringList{u"Beim Ausgeben der Dozentenstammdaten trat ein Fehler auf. Aktion abgebrochen."_qs});
  EXPECT_FALSE(QFile::exists(pdf));
}
