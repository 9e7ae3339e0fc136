// The person, balance, lecturer, structure and record lists on one installation with
// known contents: to PDF (read back), to the preview store and to export files; the
// query builders by the rows their statements return.
#include "lists/ListenDrucken.h"

#include "Listendaten.h"
#include "lists/DruckListen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <set>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Fixture for the person, balance and course lists. Its names, balances and dates are picked in
// contrasting pairs, so a wrong condition lets in a row that the expected lists don't hold. Sums,
// line counts and orders in the tests depend on these exact values.
class Listen : public Listentest {
protected:
  void SetUp() override {
    Listentest::SetUp();
    Datenbank& db = Hauptdatenbank();
    // Balances are in hundredths. The three negative ones, -1000, -250 and -5, add up to -1255,
    // which the arrears list must show as -12,55.
    adler = Teilnehmer_anlegen(
        {{"tln_name", QStringLiteral("Adler")}, {"tln_intern_extern", true}, {"tln_saldo", -1000}});
    obrien = Teilnehmer_anlegen(
        {{"tln_name", QStringLiteral("O'Brien")}, {"tln_saldo", -250}, {"tln_ort", QStringLiteral("Bonn")}});
    mueller = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller")}, {"tln_saldo", -5}});
    zoellner = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Zöllner")}, {"tln_saldo", 4000}});
    // This name and the next form a pair: an unescaped "50%" would also find 500er. A_B and AxB do
    // the same for the underscore.
    prozent = Teilnehmer_anlegen({{"tln_name", QStringLiteral("50%Rabatt")}});
    fuenfhundert = Teilnehmer_anlegen({{"tln_name", QStringLiteral("500er")}});
    unterstrich = Teilnehmer_anlegen({{"tln_name", QStringLiteral("A_B")}});
    axb = Teilnehmer_anlegen({{"tln_name", QStringLiteral("AxB")}});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = 2 where [tln_id] in (?, ?);"),
                  {Wert(obrien), Wert(zoellner)});
    // Adler alone is given a birth date, which lets a test show that sorting by it keeps the
    // people who have none.
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_geburtsdatum] = '01.01.1980', "
                                 "[tln_geburtsdatum_def] = 19800101 where [tln_id] = ?;"),
                  {Wert(adler)});
    klasse = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) "
                                         "values ('Sprachen', 1, 0);"));
    gruppe = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], "
                                         "[art_zuordnung]) values ('Englisch', 'ENG', 0, ?);"),
                          {Wert(klasse)});
    // The two fees differ so that the printed amount tells which one was taken: 120,00 for
    // internal participants, 150,00 for external ones.
    kurs = Kurs_anlegen(
        {{"kur_nummer", QStringLiteral("K-1")}, {"kur_gebühr_intern", 12000}, {"kur_gebühr_extern", 15000}});
    spaet = Kurs_anlegen({{"kur_nummer", QStringLiteral("K-2")},
                          {"kur_gebühr_intern", 8000},
                          {"kur_gebühr_extern", 9000},
                          {"kur_bezeichnung", QStringLiteral("Spanisch")}});
    // Without a where clause this puts both courses into the group, so it must run after both have
    // been created.
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ?;"), {Wert(gruppe)});
    // Moves K-2 to 2027, past the reporting day 26.12.2026. The begin condition of the open debits
    // and the order by start date both rest on this.
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_beginndatum] = '10.01.2027', [kur_beginndatum_def] = "
                                 "20270110 where [kur_id] = ?;"),
                  {Wert(spaet)});
    tna_adler = Kursteilnahme_anlegen(kurs, adler, {{"tna_korrekturbetrag", -500}});
    tna_obrien = Kursteilnahme_anlegen(kurs, obrien);
    tna_spaet = Kursteilnahme_anlegen(spaet, mueller);
    // Zöllner's participation is marked as debited. It must be missing from the open debits but
    // still count among the participants of the course.
    const int64_t debitiert = Kursteilnahme_anlegen(kurs, zoellner);
    db.ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1 where [tna_id] = ?;"),
                  {Wert(debitiert)});
    dozent = db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_ausbildung]) "
                                         "values ('Lehmann', 'Jan', 'Lehrer');"));
    db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_ausbildung]) values ('Berg', 'Ingenieur');"));
  }

  // The caller names the id column because the statements return different ones: tln_id, doz_id or
  // tna_id.
  std::vector<int64_t> ids(const Listenabfrage& a, const char* feld) {
    std::vector<int64_t> r;
    Abfrage q(Hauptdatenbank(), a.sql, a.werte);
    while (q.naechste()) r.push_back(q.zahl(feld));
    return r;
  }

  int64_t adler = 0, obrien = 0, mueller = 0, zoellner = 0, prozent = 0, fuenfhundert = 0, unterstrich = 0, axb = 0;
  int64_t klasse = 0, gruppe = 0, kurs = 0, spaet = 0, tna_adler = 0, tna_obrien = 0, tna_spaet = 0, dozent = 0;
};

// Checks the statements without any printing: each case is run against the database and compared
// by ids and their order.
TEST_F(Listen, AbfragenLiefernDieGewaehltenSaetze) {
  struct Fall {
    const char* name;
    Listenwahl wahl;
    std::vector<int64_t> erwartet; // in this order
  };
  // The defaults are a search from the beginning of the field and sort 1, by name. Each call sets
  // just the first selection; the cases that need more change the returned object afterwards.
  auto w = [](int art, int sel1, const char* text1, bool volltext = false, int sort1 = 1) {
    Listenwahl l;
    l.art = art;
    l.selektion1 = sel1;
    l.suchtext1 = QString::fromUtf8(text1);
    l.volltext = volltext;
    l.sortierung1 = sort1;
    return l;
  };
  // Criterion 7 is the payment method, given as the text "2". It is placed in the second selection
  // with the first left unset, so the second must work on its own.
  Listenwahl zahlweise = w(1, 0, "");
  zahlweise.selektion2 = 7;
  zahlweise.suchtext2 = QStringLiteral("2");
  // Place beginning with "k" and name beginning with "m" must both hold. O'Brien lives in Bonn and
  // fails the first; of the others, Müller alone passes the second.
  Listenwahl beide = w(1, 3, "k");
  beide.selektion2 = 1;
  beide.suchtext2 = QStringLiteral("m");
  Listenwahl ab = w(1, 1, "a");
  ab.absteigend = true;
  Listenwahl geburt = w(1, 0, "", false, 10);
  // A search text matches from the start of the field, ignoring case. "*" stands for any run of
  // characters and "?" for one, while "%" and "_" are ordinary characters. So "a_" finds A_B but
  // not Adler or AxB, and "ll" needs either the star or the full text switch to find Müller.
  const std::vector<Fall> faelle = {
      {"Anfang", w(1, 1, "a"), {unterstrich, adler, axb}},
      {"absteigend", ab, {axb, adler, unterstrich}},
      {"Apostroph", w(1, 1, "o'b"), {obrien}},
      {"Stern", w(1, 1, "*ll"), {mueller, zoellner}},
      {"Fragezeichen", w(1, 1, "m?ller"), {mueller}},
      {"Prozent woertlich", w(1, 1, "50%"), {prozent}},
      {"Unterstrich woertlich", w(1, 1, "a_"), {unterstrich}},
      {"Volltext", w(1, 1, "ll", true), {mueller, zoellner}},
      {"Umlaut ohne Gross/Klein", w(1, 1, "MÜ"), {mueller}},
      {"Ort", w(1, 3, "bo"), {obrien}},
      {"Zahlungsweise", zahlweise, {obrien, zoellner}},
      {"zwei Selektionen", beide, {mueller}},
      {"Rueckstand", w(10, 0, ""), {adler, mueller, obrien}},
      {"Ueberzahlung", w(11, 0, ""), {zoellner}},
      {"Rueckstand mit Name", w(10, 1, "o"), {obrien}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(ids(Listen_SQL_bilden(f.wahl), "tln_id"), f.erwartet) << f.name;
  // Sorting never filters: without birth dates the others still come.
  EXPECT_EQ(ids(Listen_SQL_bilden(geburt), "tln_id").size(), 8u);
  // Lecturers by their training, the open debits with and without the begin condition.
  EXPECT_EQ(ids(Listen_SQL_bilden(w(2, 9, "Leh")), "doz_id"), std::vector<int64_t>{dozent});
  // Zöllner's debited participation is left out here. Criterion 12 below also drops K-2, which
  // starts in 2027.
  EXPECT_EQ(ids(Listen_SQL_bilden(w(12, 0, "", false, 0)), "tna_id"),
            (std::vector<int64_t>{tna_adler, tna_obrien, tna_spaet}));
  EXPECT_EQ(ids(Listen_SQL_bilden(w(12, 12, "", false, 0)), "tna_id"), (std::vector<int64_t>{tna_adler, tna_obrien}));
  // An unknown list kind gives an empty statement, which a caller can test before running
  // anything.
  EXPECT_TRUE(Listen_SQL_bilden(w(99, 0, "")).sql.isEmpty());
}

// The person lists read the fields they print, not whole rows.
TEST_F(Listen, PersonenlistenLesenNurIhreSpalten) {
  // Pairs each list kind with its number of columns. A field added to one of these lists has to be
  // counted here as well.
  const struct {
    int art;
    int spalten;
  } faelle[] = {{1, 12}, {2, 11}, {10, 10}, {11, 10}};
  for (const auto& f : faelle) {
    Listenwahl wahl;
    wahl.art = f.art;
    const Listenabfrage a = Listen_SQL_bilden(wahl);
    Abfrage q(Hauptdatenbank(), a.sql, a.werte);
    // The column count belongs to the statement, so no row has to be fetched.
    EXPECT_EQ(q.spaltenanzahl(), f.spalten) << f.art;
  }
}

TEST_F(Listen, TeilnehmerlisteAufPapierUndImExport) {
  Listenwahl w;
  w.art = 1;
  w.sortierung1 = 1;
  w.selektion1 = 1;
  // The text "er" may stand anywhere after the star, so Adler, Müller, Zöllner and 500er match
  // while O'Brien doesn't.
  w.suchtext1 = QStringLiteral("*er");
  // Stands for a counter left over from an earlier run; the print must still start at page 1.
  G.Seitenzaehler = 7;
  ASSERT_EQ(Liste_Teilnehmer(Ziel_Drucker, Listen_SQL_bilden(w), {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  const QString& s = seiten[0];
  // A print job counts its own pages.
  EXPECT_TRUE(s.contains(u"Seite 1")) << s.toStdString();
  EXPECT_TRUE(s.contains(u"Liste aller Teilnehmer"));
  // indexOf gives -1 for a missing name, so the check a > 0 is needed: without it a missing Adler
  // would still pass as coming first.
  const qsizetype a = s.indexOf(u"Adler, Eva"), m = s.indexOf(u"Müller, Eva"), z = s.indexOf(u"Zöllner, Eva");
  EXPECT_TRUE(a > 0 && a < m && m < z) << s.toStdString();
  EXPECT_TRUE(s.contains(u"interner Teilnehmner"));
  EXPECT_FALSE(s.contains(u"O'Brien"));

  const QString pfad = datei("teilnehmer.dat");
  w.suchtext1 = QStringLiteral("o'");
  ASSERT_EQ(Liste_Teilnehmer(Ziel_Export, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  const QStringList zeilen = Exportzeilen(pfad);
  // Title, column heads and one person.
  ASSERT_EQ(zeilen.size(), 3);
  EXPECT_EQ(zeilen[0], u"Titel\tListe aller Teilnehmer");
  EXPECT_EQ(zeilen[1], QString::fromLatin1("lfd Nr\tID\tName\tVorname\tStrasse\tPostleitzahl\tOrt\tAnrede\t"
                                           "Geburtsdatum\textern / intern\t\t\tTelefon (priv.)\tTelefon (gesch.)\t"
                                           "Email\t"));
  EXPECT_EQ(zeilen[2], QStringLiteral("1\t%1\tO'Brien\tEva\t\t50667\tBonn\t\t\texterner Teilnehmer\t\t\t"
                                      "0221 12345\t\t\t")
                           .arg(obrien));
  // Fifteen tabs make sixteen cells, as many as the heads have. Empty cells keep their tab, or the
  // phone number would slide under another head.
  EXPECT_EQ(zeilen[2].count(u'\t'), 15);
}

// No match is still a successful run: the list is put out with a sentence in place of rows. A
// missing course or participant, in contrast, ends in Nicht_gefunden.
TEST_F(Listen, LeereTeilnehmerliste) {
  Listenwahl w;
  w.art = 1;
  w.selektion1 = 1;
  w.suchtext1 = QStringLiteral("Niemand");
  ASSERT_EQ(Liste_Teilnehmer(Ziel_Drucker, Listen_SQL_bilden(w), {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  EXPECT_TRUE(seiten[0].contains(u"es konnten keine Teilnehmer gefunden werden"));
  const QString pfad = datei("leer.dat");
  ASSERT_EQ(Liste_Teilnehmer(Ziel_Export, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  EXPECT_EQ(Exportzeilen(pfad).last(), u"es konnten keine Teilnehmer gefunden werden");
}

TEST_F(Listen, RueckstandslisteEndetMitDerSumme) {
  Listenwahl w;
  w.art = 10;
  w.sortierung1 = 1;
  // The number 1 selects the wording for arrears and 2 the one for overpayments. It has to go with
  // the kind in the statement, 10 or 11, because the two are passed separately.
  ASSERT_EQ(Liste_Salden(Ziel_Drucker, 1, Listen_SQL_bilden(w), {}), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"aktuelle Zahlungsrückstände"));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("Saldo aller Rückstände +-12,55"))));
  EXPECT_TRUE(s.contains(u"-10,00"));
  // The minus sign must survive when the whole part is zero: -5 becomes -0,05.
  EXPECT_TRUE(s.contains(u"-0,05"));
  const QString pfad = datei("rueckstand.dat");
  ASSERT_EQ(Liste_Salden(Ziel_Export, 1, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // Title, reporting day, heads, three people and the sum.
  ASSERT_EQ(z.size(), 7);
  EXPECT_EQ(z[1], u"Stichtag\t26.12.2026");
  // Eleven tabs place the sum in the twelfth cell, with empty cells between label and amount.
  EXPECT_EQ(z.last(), QString::fromUtf8("Saldo aller Rückstände") + QString(11, u'\t') + QStringLiteral("-12,55"));
  EXPECT_TRUE(z[3].endsWith(u"\t-10,00"));
  // The overpayments: a positive sum.
  w.art = 11;
  // Writes to the same path again, so the lines read next must come from the new list and not from
  // the arrears.
  ASSERT_EQ(Liste_Salden(Ziel_Export, 2, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  EXPECT_TRUE(Exportzeilen(pfad).last().startsWith(QString::fromUtf8("Saldo aller Überzahlungen")));
  EXPECT_TRUE(Exportzeilen(pfad).last().endsWith(u"\t40,00"));
}

TEST_F(Listen, OffeneSollstellungen) {
  // Without correction the cell stays empty.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = null where [tna_id] = ?;"), {Wert(tna_obrien)});
  Listenwahl w;
  w.art = 12;
  const QString pfad = datei("offen.dat");
  ASSERT_EQ(Liste_offene_Sollstellungen(Ziel_Export, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // Two lines come before the heads at index 2; the three open participations follow from index 3.
  ASSERT_EQ(z.size(), 6);
  EXPECT_EQ(z[0], u"Titel\toffene Sollstellungen");
  EXPECT_EQ(z[2].split(u'\t').size(), 15);
  const QStringList erste = z[3].split(u'\t');
  ASSERT_EQ(erste.size(), 15);
  EXPECT_EQ(erste[2], u"Adler, Eva");
  EXPECT_EQ(erste[6], u"K-1");
  EXPECT_EQ(erste[8], u"Englisch");
  EXPECT_EQ(erste[9], u"12.01.2026 - 30.03.2026");
  EXPECT_EQ(erste[11], u"interner Teilnehmer");
  // Adler is internal, so the fee is 120,00, and the correction of -500 brings it to 115,00.
  EXPECT_EQ((QStringList{erste[12], erste[13], erste[14]}), (QStringList{"120,00", "-5,00", "115,00"}));
  const QStringList zweite = z[4].split(u'\t');
  // O'Brien is external and pays 150,00. The null correction counts as zero in the total although
  // its cell is empty.
  EXPECT_EQ((QStringList{zweite[12], zweite[13], zweite[14]}), (QStringList{"150,00", "", "150,00"}));
  ASSERT_EQ(Liste_offene_Sollstellungen(Ziel_Drucker, Listen_SQL_bilden(w), {}), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"115,00"));
  // On paper the missing correction is the formatted zero.
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("(^|\\s)0,00(\\s|$)"))));
}

TEST_F(Listen, DozentenlisteUndGehalteneKurse) {
  Listenwahl w;
  w.art = 2;
  w.sortierung1 = 1;
  const QString pfad = datei("dozenten.dat");
  ASSERT_EQ(Liste_Dozenten(Ziel_Export, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  ASSERT_EQ(z.size(), 4);
  // Starts at 1 to skip the title; the heads and both lecturers must have the same twelve cells.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(z[i].split(u'\t').size(), 12) << z[i].toStdString();
  // Berg has no first name, so the name stands without a comma, unlike "Lehmann, Jan" in the next
  // row.
  EXPECT_TRUE(z[2].contains(u"\tBerg\t"));
  EXPECT_TRUE(z[3].contains(u"\tLehmann, Jan\t"));

  // Gives both courses to the lecturer with a fee of 45,00. Travel costs are then set for K-2
  // alone, so K-1 shows how a missing amount prints.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_id] = ?, [kur_gebühr_dozent] = 4500;"),
                              {Wert(dozent)});
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_gebühr_fahrt] = 1250 where [kur_id] = ?;"),
                              {Wert(spaet)});
  ASSERT_EQ(Liste_gehaltene_Kurse(dozent), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"Liste der gehaltenen Kurse"));
  EXPECT_TRUE(s.contains(u"Lehmann, Jan"));
  // By start date: K-1 (2026) before K-2 (2027).
  EXPECT_LT(s.indexOf(u"K-1"), s.indexOf(u"K-2"));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("45,00 +0,00 +45,00"))));
  // Fee plus travel: 4500 + 1250 = 5750, printed as 57,50.
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("45,00 +12,50 +57,50"))));
  // The PDF of the successful run has to go first; otherwise the check at the end would find it
  // and say nothing about the failed run.
  QFile::remove(pdf);
  EXPECT_EQ(Liste_gehaltene_Kurse(9999), Listenergebnis::Nicht_gefunden);
  EXPECT_EQ(meldungen.texte().last(), u"Beim Ausgeben der Kursliste trat ein Fehler auf. Aktion abgebrochen.");
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Listen, KursstrukturGruppeJeZeile) {
  Datenbank& db = Hauptdatenbank();
  const int64_t kunst = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], "
                                                    "[art_zuordnung]) values ('Kunst', 1, 0);"));
  // Inserted out of alphabetical order, so the expected order can't come from the order of
  // insertion.
  for (const char* g : {"Töpfern", "Aquarell", "Druck"})
    db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) "
                                "values (?, 0, ?);"),
                 {QString::fromUtf8(g), Wert(kunst)});
  db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) "
                              "values ('Französisch', 'FRA', 0, ?);"),
               {Wert(klasse)});
  Listenwahl w;
  w.art = 3;
  w.sortierung2 = 5;
  const QString pfad = datei("kursarten.dat");
  // The built statement reads the groups of one class and leaves the class id open; the list
  // function supplies it class by class.
  ASSERT_EQ(Liste_Kursarten(Ziel_Export, Listen_SQL_bilden(w), pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // Title, heads and five groups. A class has no line of its own and shows up in the cells of its
  // groups.
  ASSERT_EQ(z.size(), 7);
  // The escape is the Latin-1 byte for ü, to suit fromLatin1. It ends before the r, which is not a
  // hex digit.
  EXPECT_EQ(z[1], QString::fromLatin1("lfd Nr\tID\tKlasse\tBezeichnung\tK\xfcrzel"));
  QStringList reihen;
  for (int i = 2; i < 7; ++i) {
    const QStringList f = z[i].split(u'\t');
    // Joins running number, class and group into one text, so a single comparison covers the order
    // and shows that the count goes on from one class to the next.
    reihen << f[0] + u' ' + f[2] + u'/' + f[3];
  }
  EXPECT_EQ(reihen, (QStringList{"1 Kunst/Aquarell", "2 Kunst/Druck", QString::fromUtf8("3 Kunst/Töpfern"),
                                 "4 Sprachen/Englisch", QString::fromUtf8("5 Sprachen/Französisch")}));
  ASSERT_EQ(Liste_Kursarten(Ziel_Drucker, Listen_SQL_bilden(w), {}), Listenergebnis::Ausgegeben);
  EXPECT_TRUE(PDF_Seiten(pdf).join(u'\f').contains(u"Liste der Kursarten"));
}

TEST_F(Listen, TeilnehmerEinesKurses) {
  const QString voll = datei("voll.dat"), kurz = datei("kurz.dat");
  ASSERT_EQ(Teilnehmerliste_Beitrag(Ziel_Export, kurs, voll), Listenergebnis::Ausgegeben);
  ASSERT_EQ(Teilnehmerliste_Kontakt(Ziel_Export, kurs, kurz), Listenergebnis::Ausgegeben);
  const QStringList v = Exportzeilen(voll), k = Exportzeilen(kurz);
  // Eight lines about the course, the column heads at index 8 and three participants. Zöllner is
  // among them, since the debit mark plays no part in this list.
  ASSERT_EQ(v.size(), 12);
  EXPECT_EQ(v[6], u"Zeitraum\t12.01.2026 - 30.03.2026");
  // Without stored times both ends of the range are written as "o.A.".
  EXPECT_EQ(v[7], u"Uhrzeit\to.A. - o.A.");
  for (int i = 8; i < 12; ++i) EXPECT_EQ(v[i].split(u'\t').size(), 12);
  // By name: Adler, O'Brien, Zöllner; fee of the origin plus the correction.
  EXPECT_TRUE(v[9].endsWith(u"\tinterner Teilnehmer\t-5,00\t115,00")) << v[9].toStdString();
  EXPECT_TRUE(v[10].contains(u"\tO'Brien, Eva\t"));
  // A participation created without a correction shows 0,00 and the full external fee.
  EXPECT_TRUE(v[10].endsWith(u"\texterner Teilnehmer\t0,00\t150,00"));
  ASSERT_EQ(k.size(), 12);
  // The contact list has the same twelve lines but eight cells, without the amounts.
  EXPECT_EQ(k[8].split(u'\t').size(), 8);
  ASSERT_EQ(Teilnehmerliste_Beitrag(Ziel_Drucker, kurs, {}), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"Teilnehmerliste"));
  EXPECT_TRUE(s.contains(u"Sprachen"));
  // A course that does not exist: the message, no file.
  const QString nichts = datei("nichts.dat");
  EXPECT_EQ(Teilnehmerliste_Kontakt(Ziel_Export, 9999, nichts), Listenergebnis::Nicht_gefunden);
  EXPECT_FALSE(QFile::exists(nichts));
  EXPECT_EQ(meldungen.texte().last(), u"Beim Ausgeben der Teilnehmerliste trat ein Fehler auf. Aktion abgebrochen.");
}

// The opening balance is the stored balance minus the sum of the bookings. Here 5000 - 3000 - 2500
// = -500 equals the stored -500, so the statement opens at 0,00.
TEST_F(Listen, KontoauszugMitVortragLaufendemSaldoUndSchluss) {
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Konto")}, {"tln_saldo", -500}});
  Buchung_anlegen(tln, 5000, QStringLiteral("Zahlung"));
  Buchung_anlegen(tln, -3000, QStringLiteral("Sollstellung A"));
  Buchung_anlegen(tln, -2500, QStringLiteral("Sollstellung B"));
  const QString pfad = datei("konto.dat");
  ASSERT_EQ(Kontoauszug_ausgeben(Ziel_Export, tln, pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // The whole file is compared at once. The running balance goes 50,00, 20,00, -5,00, and the
  // closing line repeats the last value under the day of the report.
  EXPECT_EQ(
      z, (QStringList{"Titel\tKontoauszug", QStringLiteral("ID\t%1").arg(tln), "Teilnehmer\tKonto, Eva",
                      "lfd Nr\tDatum\tBuchungstext\tBetrag\tSaldo", "0\t\tSaldovortrag\t\t0,00",
                      "1\t01.02.2026\tZahlung\t50,00\t50,00", "2\t01.02.2026\tSollstellung A\t-30,00\t20,00",
                      "3\t01.02.2026\tSollstellung B\t-25,00\t-5,00", "\t26.12.2026\taktueller Kontosaldo\t\t-5,00"}));
  // A stored balance that differs from the bookings shows as the opening balance.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = 100 where [tln_id] = ?;"),
                              {Wert(tln)});
  // With 100 stored, the opening balance is 100 + 500 = 600, so 6,00. The bookings then lead to
  // 1,00, which must equal the stored balance.
  ASSERT_EQ(Kontoauszug_ausgeben(Ziel_Drucker, tln, {}), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("0 +Saldovortrag +6,00"))));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("Sollstellung B +-25,00 +1,00"))));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("26.12.2026 +aktueller Kontosaldo +1,00"))));
  const QString nichts = datei("nichts.dat");
  EXPECT_EQ(Kontoauszug_ausgeben(Ziel_Export, 9999, nichts), Listenergebnis::Nicht_gefunden);
  EXPECT_FALSE(QFile::exists(nichts));
  EXPECT_EQ(meldungen.texte().last(),
            u"Beim Ausgeben des Kontoauszuges trat ein Fehler auf. Teilnehmer nicht vorhanden.");
}

// Whatever the number of bookings, the closing part (rule, current balance, double
// rule) stays above the footer: when it does not fit it starts a page with its heads.
TEST_F(Listen, KontoauszugSchlussteilBleibtUeberDemFuss) {
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Konto")}});
  bool umgebrochen = false;
  // Adds one booking per pass and prints the whole statement again, so the closing part is tried
  // at each height of the page, including those where it just misses fitting.
  for (int n = 1; n <= 60; ++n) {
    Buchung_anlegen(tln, 100, QStringLiteral("Zahlung %1").arg(n));
    G.Seitenzaehler = 0;
    // Recording has to be on before the print, because the line positions are taken from the
    // drawing and can't be read from the PDF text.
    Linien_aufzeichnen(true);
    ASSERT_EQ(Kontoauszug_ausgeben(Ziel_Drucker, tln, {}), Listenergebnis::Ausgegeben);
    for (const Gezeichnete_Linie& l : Aufgezeichnete_Linien())
      if (!l.seitenkopf) {
        // Heights grow downwards, so the larger of the two ends is the one nearer the footer.
        // Lines of the page head are skipped above.
        ASSERT_LT(std::max(l.y1, l.y2), Fussgrenze({0, G.Drucker_Hoehe, 0, 0})) << n;
      }
    const QStringList seiten = PDF_Seiten(pdf);
    ASSERT_FALSE(seiten.isEmpty());
    const QString& letzte = seiten.last();
    ASSERT_TRUE(letzte.contains(u"aktueller Kontosaldo")) << n;
    EXPECT_TRUE(letzte.contains(u"Buchungstext")) << n; // the heads of its page
    // Each booking text contains "Zahlung", so a last page without that word holds no booking,
    // just the closing part with its heads.
    if (seiten.size() > 1 && !letzte.contains(u"Zahlung")) umgebrochen = true;
  }
  // The recording is a global switch and is turned off again here, so it doesn't run on into other
  // tests.
  Linien_aufzeichnen(false);
  // Some number of bookings filled the first page just so that only the closing part moved.
  EXPECT_TRUE(umgebrochen);
}

TEST_F(Listen, KursteilnahmenEinesTeilnehmers) {
  // Puts Adler into the second course too, with a correction of +10,00, so the list has two rows
  // to order and both signs of a correction.
  Kursteilnahme_anlegen(spaet, adler, {{"tna_korrekturbetrag", 1000}});
  ASSERT_EQ(Liste_Kursteilnahmen(adler), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"Kursteilnahmen"));
  EXPECT_TRUE(s.contains(u"Adler, Eva"));
  // The newest course first; the internal fee with the correction.
  EXPECT_LT(s.indexOf(u"K-2"), s.indexOf(u"K-1"));
  // The internal fee of K-2 applies: 80,00 + 10,00 = 90,00.
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("80,00 +10,00 +90,00"))));
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("120,00 +-5,00 +115,00"))));
  EXPECT_EQ(Liste_Kursteilnahmen(9999), Listenergebnis::Nicht_gefunden);
  EXPECT_EQ(meldungen.texte().last(), u"Beim Ausgeben der Teilnahmenliste trat ein Fehler auf. Aktion abgebrochen.");
}

TEST_F(Listen, FehlgeschlagenerLaufHinterlaesstNichts) {
  // The table doesn't exist, so the statement fails in the database when the list reads it, after
  // the list function has been called.
  const Listenabfrage kaputt{QStringLiteral("select * from [gibtsnicht];"), {}};
  const QString pfad = datei("kaputt.dat");
  // A failed statement ends in Abgebrochen with a message, unlike an empty result. No half-written
  // export may stay behind.
  EXPECT_EQ(Liste_Teilnehmer(Ziel_Export, kaputt, pfad), Listenergebnis::Abgebrochen);
  EXPECT_FALSE(QFile::exists(pfad));
  ASSERT_FALSE(meldungen.texte().isEmpty());
  EXPECT_TRUE(meldungen.texte().last().endsWith(u"Aktion abgebrochen."));
  {
    // As the preview runs it: its pages recorded from the printer's.
    Vorschauaufnahme aufnahme;
    EXPECT_EQ(Liste_Teilnehmer(Ziel_Drucker, kaputt, {}), Listenergebnis::Abgebrochen);
  }
  // The failed preview leaves neither a stored page nor a raised page counter, so no page of it
  // can be shown.
  EXPECT_EQ(Vorschauseite(1), nullptr);
  EXPECT_EQ(G.Seitenzaehler, 0);
}

// Each kind the dialog offers, opened by its number: its statement reads the database,
// and the print carries the kind's head on its first page.
TEST_F(Listen, JedeAngeboteneListenartBautIhreAbfrageUndDrucktIhrenKopf) {
  // The rows stand in the order of the dialog's selection box, and the comparison below is exact:
  // a new or moved list kind needs its row here too.
  const std::vector<std::pair<int, const char*>> koepfe = {
      {Listenart::Teilnehmer, "Liste aller Teilnehmer"},
      {Listenart::Dozenten, "Liste aller Dozenten"},
      {Listenart::Kursstruktur, "Liste der Kursarten"},
      {Listenart::Rueckstaende, "aktuelle Zahlungsrückstände"},
      {Listenart::Ueberzahlungen, "aktuelle Überzahlungen"},
      {Listenart::Offene_Sollstellungen, "offene Sollstellungen"},
  };
  std::vector<int> angeboten;
  {
    // This dialog serves only to read the offered kinds; its block closes it before the loop opens
    // one per kind.
    DruckListen dialog;
    for (int i = 0; i < dialog.Combo1[0]->count(); ++i) angeboten.push_back(dialog.Combo1[0]->itemData(i).toInt());
  }
  std::vector<int> erwartet;
  for (const auto& [art, kopf] : koepfe) erwartet.push_back(art);
  ASSERT_EQ(angeboten, erwartet);
  for (const auto& [art, kopf] : koepfe) {
    SCOPED_TRACE(art);
    // The kind must be set before the dialog is built, which opens with that kind selected.
    G.Aufrufmodus_Listen = art;
    DruckListen dialog;
    ASSERT_EQ(dialog.Combo1[0]->currentData().toInt(), art);
    Listenwahl wahl;
    // The inputs are left as the dialog opens, so the defaults of each kind must pass the check
    // and fill the selection.
    ASSERT_TRUE(dialog.Eingaben_pruefen(wahl));
    const Listenabfrage a = Listen_SQL_bilden(wahl);
    ASSERT_FALSE(a.sql.isEmpty());
    std::vector<Wert> werte = a.werte;
    // The course structure binds the class per class; any class will do here.
    if (art == Listenart::Kursstruktur) werte.push_back(Wert(klasse));
    {
      // Asks for at least one row, so the fixture needs data for every kind, such as Zöllner's
      // credit for the overpayments. The block ends the query before the dialog prints.
      Abfrage q(Hauptdatenbank(), a.sql, werte);
      EXPECT_TRUE(q.naechste());
    }
    // Removes the PDF of the previous kind, whose pages could otherwise be read as this one's.
    QFile::remove(pdf);
    // The answer has to be queued before printing, because Drucken asks for confirmation first.
    meldungen.antworten({AntwortJa});
    ASSERT_EQ(dialog.Drucken(), Listenergebnis::Ausgegeben);
    const QStringList seiten = PDF_Seiten(pdf);
    ASSERT_FALSE(seiten.isEmpty());
    EXPECT_TRUE(seiten[0].contains(QString::fromUtf8(kopf))) << seiten[0].toStdString();
  }
}

// Takes one dialog through a refused export, a good one, a change of list kind and a declined
// print. The steps build on each other, so their order matters.
TEST_F(Listen, DialogExportiertMitSuchtextUndPrueftEingaben) {
  G.Aufrufmodus_Listen = Listenart::Teilnehmer;
  DruckListen dialog;
  EXPECT_EQ(dialog.Combo1[0]->currentText(), u"Liste aller Teilnehmer");
  EXPECT_EQ(dialog.Combo2[1]->count(), 6);
  // A chosen criterion without search text is refused.
  dialog.Combo2[0]->setCurrentIndex(1);
  EXPECT_EQ(dialog.Exportieren(), Listenergebnis::Abgebrochen);
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie den Suchtext.");
  // The blanks must be trimmed, or the search from the start of the name would find nothing. The
  // apostrophe has to reach the statement as plain text.
  dialog.Text1[0]->setText(QStringLiteral("  o'b "));
  EXPECT_EQ(dialog.Exportieren(), Listenergebnis::Ausgegeben);
  // The file name is made of the list kind and the day as yyyymmdd.
  const QString pfad = G.Einrichtungsordner + QStringLiteral("Export/Teilnehmer_20261226.dat");
  const QStringList z = Exportzeilen(pfad);
  ASSERT_EQ(z.size(), 3);
  EXPECT_TRUE(z[2].contains(u"\tO'Brien\t"));
  EXPECT_TRUE(meldungen.texte().last().startsWith(u"Die Liste wurde exportiert. "));
  // The course structure: the main sort fixed on "Kursklasse", selections off.
  dialog.Combo1[0]->setCurrentIndex(2);
  // Takes the kind, 3, whereas the line above takes the position in the box, 2.
  dialog.Kriterien_einstellen(3);
  EXPECT_EQ(dialog.Combo1[1]->currentText(), u"Kursklasse");
  EXPECT_FALSE(dialog.Combo1[1]->isEnabled());
  EXPECT_FALSE(dialog.Combo2[0]->isEnabled());
  meldungen.antworten({AntwortNein});
  const size_t vorher = meldungen.meldungen().size();
  EXPECT_EQ(dialog.Drucken(), Listenergebnis::Abgebrochen);
  // Exactly one message more: the question itself. Declining it adds no further message.
  EXPECT_EQ(meldungen.meldungen().size(), vorher + 1);
  EXPECT_TRUE(meldungen.texte().last().endsWith(u" durcken?"));
}

} // namespace

namespace {

// Which criteria boxes a list kind offers, and whether the search texts are open once
// the options panel is closed again.
struct Freigabefall {
  int art;
  std::array<bool, 4> kriterien; // main sort, secondary sort, 1st and 2nd selection
  bool texte;
};
// Kinds 1, 2, 10 and 11 open everything. Kind 3 leaves just the secondary sort, its main sort
// being fixed, and kind 12 just the first selection; both keep the search texts closed.
constexpr Freigabefall Freigabefaelle[] = {
    {1, {true, true, true, true}, true},     {2, {true, true, true, true}, true},
    {3, {false, true, false, false}, false}, {10, {true, true, true, true}, true},
    {11, {true, true, true, true}, true},    {12, {false, false, true, false}, false},
};

// Choosing the list kind and coming back from the options panel give the same boxes.
TEST_F(Listentest, KriterienNachListenartUndNachDenOptionen) {
  // One dialog runs through all kinds, so each case also shows that nothing sticks from the one
  // before: after kind 3 the boxes must open again for kind 10.
  DruckListen dialog;
  // Reads the four boxes in the order of kriterien in the table, so the arrays can be compared
  // directly.
  auto boxen = [&] {
    return std::array<bool, 4>{dialog.Combo1[1]->isEnabled(), dialog.Combo1[2]->isEnabled(),
                               dialog.Combo2[0]->isEnabled(), dialog.Combo2[1]->isEnabled()};
  };
  for (const Freigabefall& f : Freigabefaelle) {
    SCOPED_TRACE(f.art);
    // The kind is looked up by its stored number, as it differs from the position: kind 10 is the
    // fourth entry.
    dialog.Combo1[0]->setCurrentIndex(dialog.Combo1[0]->findData(f.art));
    dialog.Kriterien_einstellen(f.art);
    EXPECT_EQ(boxen(), f.kriterien);
    dialog.Command4[0]->click();
    // An array with empty braces is all false: while the options panel is open the criteria are
    // locked, as are the list kind and Command2.
    EXPECT_EQ(boxen(), (std::array<bool, 4>{}));
    EXPECT_FALSE(dialog.Combo1[0]->isEnabled());
    EXPECT_FALSE(dialog.Command2->isEnabled());
    dialog.Command6->click();
    // Closing the panel must bring back the state of this kind; opening all four boxes would be
    // wrong for kinds 3 and 12.
    EXPECT_EQ(boxen(), f.kriterien);
    EXPECT_TRUE(dialog.Combo1[0]->isEnabled());
    EXPECT_TRUE(dialog.Command2->isEnabled());
    for (QLineEdit* t : dialog.Text1) EXPECT_EQ(t->isEnabled(), f.texte);
  }
}

} // namespace
