// The course master sheet, the lecturer settlement sheet and the attendance list printed
// to PDF and read back; failures of the database and the printer.
#include "sheets/StammDrucken.h"
#include "sheets/tests/Stammblatthilfe.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Gives each test a course class, a course group below it and one lecturer with full bank data.
// The tests add their own courses, participants and enrolments through the helpers, print one
// sheet into the PDF file, and compare the text read back from it, the status and the collected
// messages.
class Kursblaetter : public Stammblatttest {
protected:
  void SetUp() override {
    Stammblatttest::SetUp();
    klasse = Kursart_anlegen(QStringLiteral("Gesundheit"), QStringLiteral("GE"));
    // Passing klasse puts the group under the class; the sheets are expected to print the pair as
    // "Kursklasse Gesundheit" and "Kursgruppe Rückenschule".
    gruppe = Kursart_anlegen(QStringLiteral("Rückenschule"), QStringLiteral("RS"), klasse);
    dozent = einfuegen("dozent", {{"doz_anrede", "Herr"},
                                  {"doz_name", "Weiß"},
                                  {"doz_vorname", "Günter"},
                                  {"doz_strasse", "Am Bach 2"},
                                  {"doz_plz", "52349"},
                                  {"doz_ort", "Düren"},
                                  {"doz_telefon", "02421 777"},
                                  {"doz_bank", "Sparkasse Düren"},
                                  {"doz_bankleitzahl", "39550110"},
                                  {"doz_kontonummer", "1234567"},
                                  {"Doz_BIC", "SDUEDE33XXX"},
                                  {"Doz_IBAN", "DE12395501100001234567"},
                                  {"doz_kontoinhaber", "G. Weiß"}});
  }
  // Creates a complete course for the group and lecturer of SetUp. A test passes only the fields
  // it is about and relies on an entry in mehr taking the place of the default with the same name,
  // nullptr included.
  int64_t Kurs_anlegen(Felder mehr = {}) {
    Felder f{{"kur_kursart_id", Wert(gruppe)}, {"kur_dozent_id", Wert(dozent)},   {"kur_bezeichnung", "Rücken fit"},
             {"kur_nummer", "27-RS-01"},       {"kur_beginndatum", "12.01.2027"}, {"kur_endedatum", "30.03.2027"},
             {"kur_startuhrzeit", "18:00"},    {"kur_endeuhrzeit", "19:30"},      {"kur_ort1", "Turnhalle Süd"},
             {"kur_ort2", "Eingang B"},        {"kur_anzahl_sitzungen", 10},      {"kur_wochentag", 2},
             {"kur_max_teilnehmer", 15}};
    // The qualifier is needed: inside the class the bare name would find this member function, not
    // the helper of the namespace.
    return test::Kurs_anlegen(mit(f, mehr));
  }
  // Takes Wert for the names so that a test can pass nullptr. An intern of 1 is expected on the
  // lists as "int", 0 as "ext".
  int64_t Teilnehmer(Wert name, Wert vorname, Wert intern) {
    return einfuegen("teilnehmer", {{"tln_name", name}, {"tln_vorname", vorname}, {"tln_intern_extern", intern}});
  }
  // The correction is in cents, so -500 stands for -5,00. The participant id is entered as given,
  // which lets tests enrol ids that have no participant row.
  void einschreiben(int64_t tln, int64_t kurs, int64_t korrektur = 0) {
    einfuegen("teilnahmen",
              {{"tna_teilnehmer_id", Wert(tln)}, {"tna_kurs_id", Wert(kurs)}, {"tna_korrekturbetrag", Wert(korrektur)}});
  }

  int64_t klasse = 0, gruppe = 0, dozent = 0;
};

} // namespace

// ---- Course master sheet ----

TEST_F(Kursblaetter, KursstammblattMitMatrixUndKosten) {
  // Amounts are in cents: 4550 has to appear as 45,50. Some counts and fees are Null or left out
  // on purpose, to show that they enter the totals as 0.
  const int64_t k = Kurs_anlegen({{"kur_teilnehmer_beginn_intern", 9},
                                  {"kur_teilnehmer_beginn_extern", 3},
                                  {"kur_teilnehmer_mitte_intern", 8},
                                  {"kur_teilnehmer_ende_extern", nullptr},
                                  {"kur_gebühr_intern", 4550},
                                  {"kur_gebühr_extern", nullptr},
                                  {"kur_gebühr_dozent", 30000},
                                  {"kur_gebühr_fahrt", 1500},
                                  {"kur_gebühr_raum", nullptr},
                                  {"kur_gebühr_sachmittel", 2050}});
  // Only the first of the three carries a correction of -500; together with the +200 of the
  // external participant that makes the -3,00 expected under "Beitragskorrekturen".
  for (int i = 0; i < 3; ++i) einschreiben(Teilnehmer("Intern", "I", 1), k, i == 0 ? -500 : 0);
  einschreiben(Teilnehmer("Extern", "E", 0), k, 200);
  einschreiben(4711, k); // the participant is gone: origin unknown
  int status = 0;
  Kursstammblatt_drucken(k, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(meldungen.texte().isEmpty()) << meldungen.texte().join(u'|').toStdString();
  const QStringList s = seiten();
  // Has to be an ASSERT, because everything below reads s[0].
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Kursstammdaten"_qs,
                                    u"Kursklasse"_qs,
                                    u"Gesundheit"_qs,
                                    u"ID"_qs,
                                    QString::number(k),
                                    u"Kursgruppe"_qs,
                                    u"Rückenschule"_qs,
                                    u"Beschreibung"_qs,
                                    u"Rücken fit"_qs,
                                    u"KursNr"_qs,
                                    u"27-RS-01"_qs,
                                    u"Durchführungszeit"_qs,
                                    u"12.01.2027 bis 30.03.2027"_qs,
                                    u"Uhrzeit"_qs,
                                    u"18:00 - 19:30 Uhr"_qs,
                                    u"Durchführungsort"_qs,
                                    u"Turnhalle Süd"_qs,
                                    u"Sitzungen"_qs,
                                    u"10"_qs,
                                    u"Eingang B"_qs,
                                    u"Wochentag"_qs,
                                    u"Dienstag"_qs,
                                    u"Dozent"_qs,
                                    u"Weiß, Günter"_qs,
                                    u"max. Teilnehmer"_qs,
                                    u"15"_qs,
                                    u"52349 Düren"_qs,
                                    u"Anmeldungen / Teilnahmen"_qs,
                                    u"Anmeldungen"_qs,
                                    u"Kursbeginn"_qs,
                                    u"Kursmitte"_qs,
                                    u"Kursende"_qs}));
  // The matrix rows: enrolments counted, then the recorded counts; the totals; utilisation.
  const QRegularExpression zeile(QStringLiteral("%1\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)"));
  // Returns the four figures behind a caption in the matrix. The caption is escaped because
  // "Auslastung (%)" contains brackets that would otherwise form a group. Without a match the list
  // is empty, so the comparison fails with a readable difference instead of reading captures that
  // are not there.
  const auto werte = [&](const char* beschriftung) {
    const auto m =
        QRegularExpression(zeile.pattern().arg(QRegularExpression::escape(QString::fromUtf8(beschriftung)))).match(s[0]);
    return m.hasMatch() ? QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)} : QStringList{};
  };
  // The first figure counts enrolments, the other three are the recorded numbers at beginning,
  // middle and end. No internal count was given for the end, hence 0.
  EXPECT_EQ(werte("Interne Teilnehmer"), (QStringList{u"3"_qs, u"9"_qs, u"8"_qs, u"0"_qs}));
  EXPECT_EQ(werte("Externe Teilnehmer"), (QStringList{u"1"_qs, u"3"_qs, u"0"_qs, u"0"_qs}));
  EXPECT_EQ(werte("Herkunft unbestimmt"), (QStringList{u"1"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
  // Column sums: 3 + 1 + 1 = 5 enrolments, so the one of unknown origin counts too, then 9 + 3 =
  // 12 and 8 + 0 = 8.
  EXPECT_EQ(werte("Gesamt"), (QStringList{u"5"_qs, u"12"_qs, u"8"_qs, u"0"_qs}));
  // Each total against the maximum of 15: 5/15 gives 33,3, 12/15 gives 80,0 and 8/15 gives 53,3.
  EXPECT_EQ(werte("Auslastung (%)"), (QStringList{u"33,3"_qs, u"80,0"_qs, u"53,3"_qs, u"0,0"_qs}));
  // The text is read across the page, so fee lines and cost lines alternate. The first "Summe"
  // belongs to the fees, with the corrections subtracted: 136,50 + 0,00 - (-3,00) = 139,50. The
  // second belongs to the costs: 300,00 + 15,00 + 20,50 = 335,50.
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Kosten"_qs,
                                    u"interne Teilnehmer"_qs,
                                    u"3"_qs,
                                    u"Dozentenkosten"_qs,
                                    u"300,00"_qs,
                                    u"Gebühr interne Teilnehmer"_qs,
                                    u"45,50"_qs,
                                    u"136,50"_qs,
                                    u"Dozent Fahrtkosten"_qs,
                                    u"15,00"_qs,
                                    u"externe Teilnehmer"_qs,
                                    u"1"_qs,
                                    u"Raumkosten"_qs,
                                    u"Gebühr externe Teilnehmer"_qs,
                                    u"0,00"_qs,
                                    u"0,00"_qs,
                                    u"Verpflegungskosten"_qs,
                                    u"Sachmittel"_qs,
                                    u"20,50"_qs,
                                    u"Beitragskorrekturen"_qs,
                                    u"-3,00"_qs,
                                    u"sonstige Kosten"_qs,
                                    u"Summe"_qs,
                                    u"139,50"_qs,
                                    u"Summe"_qs,
                                    u"335,50"_qs,
                                    u"Dozentendaten"_qs,
                                    u"Anrede"_qs,
                                    u"Herr"_qs,
                                    u"ID"_qs,
                                    QString::number(dozent),
                                    u"Name"_qs,
                                    u"Weiß, Günter"_qs,
                                    u"Strasse"_qs,
                                    u"Am Bach 2"_qs,
                                    u"Plz / Ort"_qs,
                                    u"52349 Düren"_qs,
                                    u"Telefon"_qs,
                                    u"02421 777"_qs,
                                    u"Mobil (Handy)"_qs,
                                    u"Telefax"_qs,
                                    u"Seite 1"_qs}));
}

TEST_F(Kursblaetter, AuslastungOhneMaximumUndZuGross) {
  struct Fall {
    Wert maximum;
    QString zeile; // what follows "Auslastung (%)" on its line
  };
  // With a maximum of 0 or Null the caption is expected to stand alone, without zeros. With a
  // maximum of 1 only the column that is too large turns into "*"; the others keep their 0,0.
  const Fall faelle[] = {
      {Wert(0), QString()},
      {Wert(nullptr), QString()},
      // 40 recorded at course begin against a maximum of 1: too large to show.
      {Wert(1), u"0,0 * 0,0 0,0"_qs},
  };
  for (const Fall& f : faelle) {
    // All cases print to the same path; removing the file keeps a case that prints nothing from
    // passing on the sheet of the case before.
    QFile::remove(pdf);
    const int64_t k = Kurs_anlegen({{"kur_max_teilnehmer", f.maximum}, {"kur_teilnehmer_beginn_intern", 40}});
    int status = 0;
    Kursstammblatt_drucken(k, status);
    const QString text = alles();
    // The capture stops at the line end, so an empty result means that nothing follows the caption
    // on its own line.
    const auto m = QRegularExpression(QStringLiteral("Auslastung \\(%\\)([^\\n]*)")).match(text);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).simplified(), f.zeile);
  }
}

TEST(Auslastung, ZehntelProzentMitRundungAbEinundfuenfzig) {
  // 2 of 3 is 666.67 and goes up to 667, while 1 of 2000 is exactly 0.5 and stays 0, being below
  // .51. 32 of 1 gives 32000 and can still be shown; 33 of 1 would be 33000 and yields -1. A
  // maximum of 0 or -3 gives 0 whatever the head count is.
  const std::tuple<int, int, int> faelle[] = {{12, 15, 800},  {1, 3, 333}, {2, 3, 667},  {1, 8, 125},
                                              {1, 2000, 0},   {0, 15, 0},  {5, 0, 0},    {5, -3, 0},
                                              {32, 1, 32000}, {33, 1, -1}, {1000, 1, -1}};
  for (const auto& [anzahl, maximum, erwartet] : faelle)
    EXPECT_EQ(Auslastung_Promille(anzahl, maximum), erwartet) << anzahl << "/" << maximum;
}

// Sets two kinds of missing data apart: without the course there is no sheet, only the message and
// status 1, whereas a course pointing to a lecturer who does not exist is still printed in full.
TEST_F(Kursblaetter, FehlenderKursUndFehlenderDozent) {
  int status = 0;
  Kursstammblatt_drucken(999, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(meldungen.texte(),
            QStringList{u"Beim Ausgeben der Kursstammdaten trat ein Fehler auf. Aktion abgebrochen."_qs});
  EXPECT_FALSE(QFile::exists(pdf));

  // Lecturer 555 has no row: the sheet keeps the stored id and shows "unbekannt" as the name. The
  // Null begin date becomes "o.A." while the end date stays.
  const int64_t k = Kurs_anlegen({{"kur_dozent_id", 555}, {"kur_beginndatum", nullptr}, {"kur_wochentag", nullptr}});
  status = 0;
  Kursstammblatt_drucken(k, status);
  EXPECT_EQ(status, 0);
  const QString text = alles();
  EXPECT_TRUE(in_Reihenfolge(text, {u"o.A. bis 30.03.2027"_qs, u"Dozent"_qs, u"unbekannt"_qs, u"Dozentendaten"_qs,
                                    u"ID"_qs, u"555"_qs, u"Name"_qs, u"unbekannt"_qs}));
}

// ---- Lecturer settlement sheet ----

TEST_F(Kursblaetter, DozentenabrechnungMitIbanUndBic) {
  // 800 + 255 cents make the 10,55 of "Gesamtauszahlung".
  const int64_t k = Kurs_anlegen({{"kur_gebühr_dozent", 800}, {"kur_gebühr_fahrt", 255}});
  G.Seitenzaehler = 0;
  EXPECT_TRUE(Dozentenabrechnung_drucken(k));
  EXPECT_TRUE(meldungen.texte().isEmpty());
  const QStringList s = seiten();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(in_Reihenfolge(s[0], {u"Dozentenabrechnung"_qs,
                                    u"Kursklasse"_qs,
                                    u"Gesundheit"_qs,
                                    u"Kursgruppe"_qs,
                                    u"Rückenschule"_qs,
                                    u"Durchführungszeit"_qs,
                                    u"Wochentag"_qs,
                                    u"Dienstag"_qs,
                                    u"Der Kurs wurde durchgeführt von:"_qs,
                                    u"Dozent ID"_qs,
                                    QString::number(dozent),
                                    u"Dozent"_qs,
                                    u"Weiß, Günter"_qs,
                                    u"Strasse"_qs,
                                    u"Am Bach 2"_qs,
                                    u"Plz Ort"_qs,
                                    u"52349 Düren"_qs,
                                    u"Telefon"_qs,
                                    u"02421 777"_qs,
                                    u"Handy"_qs,
                                    u"Telefax"_qs,
                                    u"Bank"_qs,
                                    u"Sparkasse Düren"_qs,
                                    u"BIC"_qs,
                                    u"SDUEDE33XXX"_qs,
                                    u"IBAN"_qs,
                                    u"DE12395501100001234567"_qs,
                                    u"Kontoinhaber"_qs,
                                    u"G. Weiß"_qs,
                                    u"Dem Dozenten ist auszuzahlen:"_qs,
                                    u"Dozentenhonorar"_qs,
                                    u"8,00"_qs,
                                    u"Fahrtkosten"_qs,
                                    u"2,55"_qs,
                                    u"Gesamtauszahlung"_qs,
                                    u"10,55"_qs,
                                    u"Auszahlung angeordnet:"_qs,
                                    u"Seite 1"_qs}));
  // SetUp does fill the old bank code and account number, so this proves that the sheet leaves
  // them out in favour of BIC and IBAN. The maximum of participants belongs to the heads of the
  // other two sheets only.
  for (const char* alt : {"BLZ", "Kontonummer", "max. Teilnehmer"})
    EXPECT_FALSE(s[0].contains(QString::fromUtf8(alt))) << alt;
  // The amounts end at 82 mm from the drawable area's left edge (5 mm margin of the PDF).
  const auto woerter = PDF_Woerter(pdf);
  // woerter holds one list of words per page; the loop below needs the first.
  ASSERT_FALSE(woerter.empty());
  for (const Wort& w : woerter[0])
    if (w.text == u"10,55") {
      // x1 is the right end of the word in points. Converted to mm it must lie at 87, the 82 of
      // the column plus the 5 of the margin, whatever the length of the amount.
      EXPECT_NEAR(w.x1 / PunkteProMm, 82 + 5, 0.6);
    }
  // A reprint, also after another job, is a page 1 of its own.
  QFile::remove(pdf);
  // A leftover count of 4 would show up as "Seite 5" if the job went on counting instead of
  // starting anew.
  G.Seitenzaehler = 4;
  EXPECT_TRUE(Dozentenabrechnung_drucken(k));
  EXPECT_TRUE(alles().contains(u"Seite 1"_qs));
  EXPECT_FALSE(alles().contains(u"Seite 2"_qs));
  EXPECT_FALSE(alles().contains(u"Seite 5"_qs));
}

TEST_F(Kursblaetter, DozentenabrechnungOhneDozentUndOhneBetraege) {
  // A Null lecturer is no failure: the id reads as 0, the name as "unbekannt", and both amounts as
  // 0,00, so the order is printed and the function returns true.
  const int64_t k = Kurs_anlegen(
      {{"kur_dozent_id", nullptr}, {"kur_gebühr_dozent", nullptr}, {"kur_gebühr_fahrt", nullptr}});
  EXPECT_TRUE(Dozentenabrechnung_drucken(k));
  const QString text = alles();
  EXPECT_TRUE(in_Reihenfolge(text, {u"Dozent ID"_qs, u"0"_qs, u"Dozent"_qs, u"unbekannt"_qs, u"Strasse"_qs,
                                    u"Dozentenhonorar"_qs, u"0,00"_qs, u"Fahrtkosten"_qs, u"0,00"_qs,
                                    u"Gesamtauszahlung"_qs, u"0,00"_qs}));
  EXPECT_FALSE(text.contains(u"Düren"_qs));
}

// This sheet has no status parameter; the return value alone tells the caller that nothing was
// printed, so it is checked together with the message and the absent file.
TEST_F(Kursblaetter, DozentenabrechnungEinesFehlendenKursesDrucktNichts) {
  EXPECT_FALSE(Dozentenabrechnung_drucken(999));
  EXPECT_EQ(meldungen.texte(),
            QStringList{u"Beim Ausgeben der Dozentenabrechnung trat ein Fehler auf. Aktion abgebrochen."_qs});
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_FALSE(QFile::exists(pdf));
}

// ---- Attendance list ----

TEST(Anwesenheit, KastenbreiteZwischenFuenfUndZwanzig) {
  // The space for the boxes is the edge minus 12 minus 73: 109 mm for 194 and 193 mm for 278. 109
  // / 8 is cut to 13; 109 / 4 = 27 is limited to 20; 109 / 40 = 2 is raised to 5. The same holds
  // in landscape, where 193 / 21 gives 9 and 193 / 40 = 4 is raised to 5.
  const std::tuple<int, int, int> faelle[] = {{194, 4, 20}, {194, 1, 20}, {194, 8, 13}, {194, 10, 10},
                                              {194, 20, 5}, {194, 40, 5}, {278, 30, 6}, {278, 40, 5},
                                              {278, 21, 9}, {194, 0, 0},  {194, -2, 0}};
  for (const auto& [rand, n, breite] : faelle) EXPECT_EQ(Anwesenheit_Kastenbreite(rand, 12, n), breite) << n;
}

TEST_F(Kursblaetter, AnwesenheitslisteNachSitzungen) {
  struct Fall {
    int sitzungen;
    bool quer;
    int breite; // mm
  };
  // Covers no boxes at all, the widest box, and both sides of the change of orientation: 20
  // meetings are the last in portrait with 109 / 20 = 5 mm, 21 the first in landscape with 193 /
  // 21 = 9 mm.
  const Fall faelle[] = {{0, false, 0}, {1, false, 20}, {20, false, 5}, {21, true, 9}};
  // Created in an order that is not alphabetical, so the expected sequence comes from sorting: the
  // Null name first, then Adler, then Zander. The same three are enrolled in the course of every
  // case.
  const int64_t anna = Teilnehmer("Zander", "Anna", 1);
  const int64_t bert = Teilnehmer("Adler", "Bert", 0);
  const int64_t ohne = Teilnehmer(nullptr, "Carla", 0);
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.sitzungen);
    QFile::remove(pdf);
    const int64_t k = Kurs_anlegen({{"kur_anzahl_sitzungen", f.sitzungen}});
    for (int64_t t : {anna, bert, ohne}) einschreiben(t, k);
    einschreiben(9999, k); // no participant row: not listed
    G.Seitenzaehler = 0;
    int status = 0;
    Anwesenheitsliste_drucken(k, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(meldungen.texte().isEmpty());
    const QSizeF seite = PDF_Seitengroesse(pdf);
    // A page wider than high is landscape, so one comparison covers both orientations.
    EXPECT_EQ(seite.width() > seite.height(), f.quer) << seite.width() << "x" << seite.height();
    const QStringList s = seiten();
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(in_Reihenfolge(s[0], {u"Anwesenheitsliste"_qs, u"Kursklasse"_qs, u"Gesundheit"_qs, u"Dozent"_qs,
                                      u"Weiß, Günter"_qs, u"max. Teilnehmer"_qs, u"52349 Düren"_qs, u"lfd Nr"_qs,
                                      u"Teilnehmer"_qs, u"int./ext."_qs, u"Anwesenheit"_qs, u"Termin"_qs}));
    EXPECT_TRUE(in_Reihenfolge(s[0], {u"1"_qs, u", Carla"_qs, u"ext"_qs, u"2"_qs, u"Adler, Bert"_qs, u"ext"_qs, u"3"_qs,
                                      u"Zander, Anna"_qs, u"int"_qs, u"Seite 1"_qs}));
    // A fourth row would start with this number; its absence shows that the enrolment without a
    // participant takes no running number either.
    EXPECT_FALSE(s[0].contains(u"\n 4 "_qs));
    // The meeting numbers stand centred in their boxes: one box width apart, the last
    // box ending at the right edge of the drawable area.
    std::vector<Wort> termine;
    double termin_y = -1;
    const auto woerter = PDF_Woerter(pdf)[0];
    // Finds the height of the "Termin" line first, because the meeting numbers can be told from
    // running numbers only by standing on that line.
    for (const Wort& w : woerter)
      if (w.text == u"Termin") termin_y = w.y0;
    // Words within 3 points of that height count as the same line, which allows for small
    // differences in the top edge of the glyphs.
    for (const Wort& w : woerter)
      if (std::abs(w.y0 - termin_y) < 3 && w.text != u"Termin") termine.push_back(w);
    // With 0 meetings the caption is still there, but no number may stand beside it. The count
    // also guards the indexing below.
    ASSERT_EQ(int(termine.size()), f.sitzungen);
    if (f.sitzungen >= 2) {
      // Compares the centres of the first two numbers, since their left edges would shift with the
      // width of the digits. Each sum of x0 and x1 is twice a centre, hence the division by 2.
      const double abstand = ((termine[1].x0 + termine[1].x1) - (termine[0].x0 + termine[0].x1)) / 2 / PunkteProMm;
      EXPECT_NEAR(abstand, f.breite, 0.3);
    }
    if (f.sitzungen >= 1) {
      // The drawable area begins 5 mm from the paper's edge; its right edge R is 97 % of
      // its width in whole mm.
      const double R = f.quer ? 278 : 194;
      const Wort& letzter = termine.back();
      // The last number's centre lies half a box left of the edge: 5 + 194 - 2.5 = 196.5 mm for 20
      // meetings and 5 + 278 - 4.5 = 278.5 mm for 21.
      EXPECT_NEAR((letzter.x0 + letzter.x1) / 2 / PunkteProMm, 5 + R - f.breite / 2.0, 0.6);
    }
  }
}

TEST_F(Kursblaetter, AnwesenheitslisteUeberMehrereSeiten) {
  const int64_t k = Kurs_anlegen();
  // The number in the name is padded to two digits so that sorting by text equals sorting by
  // number: "Name 07" must be row 7. This lets the check below compare the running number with the
  // name.
  for (int i = 1; i <= 40; ++i)
    einschreiben(Teilnehmer(QStringLiteral("Name %1").arg(i, 2, 10, QChar(u'0')), "V", i % 2), k);
  G.Seitenzaehler = 0;
  int status = 0;
  Anwesenheitsliste_drucken(k, status);
  const QStringList s = seiten();
  ASSERT_EQ(s.size(), 2);
  // Both pages must repeat the head and the column captions, and carry their own page number.
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(in_Reihenfolge(s[p], {u"Anwesenheitsliste"_qs, u"lfd Nr"_qs, u"Termin"_qs})) << p;
    EXPECT_TRUE(s[p].contains(QStringLiteral("Seite %1").arg(p + 1)));
  }
  // The running number goes on where the page before stopped.
  const auto m = QRegularExpression(QStringLiteral("Termin[^\\n]*\\n\\s*(\\d+)\\s+Name (\\d+)")).match(s[1]);
  ASSERT_TRUE(m.hasMatch()) << s[1].toStdString();
  // toInt drops a leading zero of the name's number, so that both sides are written alike.
  EXPECT_EQ(m.captured(1), QString::number(m.captured(2).toInt()));
  // A first row above 20 also means that page 1 held at least 20 participants and did not break
  // early.
  EXPECT_GT(m.captured(1).toInt(), 20);
  EXPECT_TRUE(s[1].contains(u"40"_qs));
}

TEST_F(Kursblaetter, AnwesenheitslisteEinesFehlendenKurses) {
  int status = 0;
  Anwesenheitsliste_drucken(999, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(meldungen.texte(),
            QStringList{u"Beim Ausgeben der Anwesenheitsliste trat ein Fehler auf. Aktion abgebrochen."_qs});
  EXPECT_FALSE(QFile::exists(pdf));
}

// ---- Failures ----

TEST_F(Kursblaetter, DatenbankfehlerEndetMitEinerMeldungOhneAusdruck) {
  const int64_t k = Kurs_anlegen();
  // The course has to exist before the table goes: the failure must come from reading the
  // enrolments, not from a missing course, which would produce a different message.
  Hauptdatenbank().ausfuehren(QStringLiteral("drop table [teilnahmen];"));
  int status = 0;
  Kursstammblatt_drucken(k, status);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_FALSE(QFile::exists(pdf));
  // The messages pile up across the jobs of a test, so the second failing sheet must bring the
  // count to 2, one for each job.
  status = 0;
  Anwesenheitsliste_drucken(k, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_FALSE(QFile::exists(pdf));
  // The next job prints again.
  status = 0;
  // The enrolment table is still gone, yet the settlement has to print, which shows that a failed
  // sheet does not block the next job.
  EXPECT_TRUE(Dozentenabrechnung_drucken(k));
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(Kursblaetter, DruckerfehlerEndetMitEinerMeldung) {
  const int64_t k = Kurs_anlegen();
  // The folder "fehlt" is not created by this test, so the PDF file cannot be opened. The database
  // stays intact, which leaves the printer as the only cause of failure.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/blatt.pdf")));
  int status = 0;
  Kursstammblatt_drucken(k, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(meldungen.texte(), QStringList{u"Beim Drucken ist ein Fehler aufgetreten. Aktion abgebrochen."_qs});
  status = 0;
  Anwesenheitsliste_drucken(k, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(meldungen.texte().size(), 2);
  // The settlement reports the same failure through its return value. After three jobs there must
  // be three messages, so neither the sheet nor the engine tells a failure twice.
  EXPECT_FALSE(Dozentenabrechnung_drucken(k));
  EXPECT_EQ(meldungen.texte().size(), 3);
}
