// The course list and the free places: the query builder by the courses it returns,
// the list with its selection block on paper and in the export, the class run, and the
// dialog's checks.
#include "lists/KursListen.h"

#include "Listendaten.h"
#include "lists/Kurslistenlauf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Fixture for the course list tests: one class, three groups and three courses, chosen so that the
// filters pick out different sets. The ids stay in fields, so the tests compare rows by id and not
// by printed text. A change to a course here shifts the expected sets and line counts in the tests
// below.
class Kurslisten : public Listentest {
protected:
  void SetUp() override {
    Listentest::SetUp();
    Datenbank& db = Hauptdatenbank();
    // The class has to exist before its groups, because each group stores the class id as its
    // art_zuordnung. Latein gets no course, so a run through the class also meets a group without
    // rows.
    sprachen = art("Sprachen", 0);
    englisch = art("Englisch", sprachen);
    leer = art("Latein", sprachen);
    spanisch = art("Spanisch", sprachen);
    dozent = db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values ('Lehmann', 'Jan');"));
    // K-1 Englisch 2026, internal, lecturer; K-2 Spanisch 2027, external; K-10 without group 2025.
    k1 = kurs("K-1", englisch, 20260112, 20260330, 0, dozent, 12);
    // A maximum of 2 with the two participants added below makes K-2 exactly full, the boundary
    // case for the free places.
    k2 = kurs("K-2", spanisch, 20270110, 20270320, 1, 0, 2);
    k10 = kurs("K-10", 0, 20251001, 20260115, 0, 0, 0);
    for (int i = 0; i < 2; ++i)
      Kursteilnahme_anlegen(k2, Teilnehmer_anlegen({{"tln_name", QStringLiteral("T%1").arg(i)}}));
    Kursteilnahme_anlegen(k1, Teilnehmer_anlegen({{"tln_name", QStringLiteral("Einer")}}));
  }
  // A klasse of 0 creates a class (art_klasse 1, art_zuordnung 0); an id creates a group below
  // that class. The short name is the first three letters in capitals, so Englisch becomes ENG.
  int64_t art(const char* name, int64_t klasse) {
    return Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) "
                       "values (?, ?, ?, ?);"),
        {QString::fromUtf8(name), QString::fromUtf8(name).left(3).toUpper(), klasse == 0 ? 1 : 0, Wert(klasse)});
  }
  // Each date is stored twice, as German text and as a yyyymmdd number. A gruppe or doz of 0 binds
  // an empty value, which gives a course without group or lecturer.
  int64_t kurs(const char* nummer, int64_t gruppe, int32_t beginn, int32_t ende, int extern_, int64_t doz, int maximal) {
    // Splits the number by digits: 20260112 gives day 12, month 1 padded to 01 and year 2026, so
    // 12.01.2026.
    auto datum = [](int32_t d) {
      return QStringLiteral("%1.%2.%3")
          .arg(d % 100, 2, 10, QChar(u'0'))
          .arg(d / 100 % 100, 2, 10, QChar(u'0'))
          .arg(d / 10000);
    };
    // The literals at the end of the statement are the same for each course: internal fee 12050,
    // external fee null, weekday 2. The list test expects them as "120,50 / 0,00" and "Dienstag".
    return Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_beginndatum], "
                       "[kur_beginndatum_def], [kur_endedatum], [kur_endedatum_def], [kur_extern], [kur_dozent_id], "
                       "[kur_max_teilnehmer], [kur_gebühr_intern], [kur_gebühr_extern], [kur_wochentag]) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 12050, null, 2);"),
        {QString::fromLatin1(nummer), QStringLiteral("Kurs ") + QString::fromLatin1(nummer),
         gruppe ? Wert(gruppe) : Wert(), datum(beginn), Wert(beginn), datum(ende), Wert(ende), extern_,
         doz ? Wert(doz) : Wert(), maximal});
  }
  // Runs the built statements in the order they return rows, so the tests check the sorting along
  // with the selection.
  std::vector<int64_t> ids(const Kurslistenwahl& w) {
    const Kurslistenabfrage a = Kurslisten_SQL_bilden(w);
    std::vector<int64_t> r;
    auto lauf = [&](const std::vector<Wert>& werte) {
      Abfrage q(Hauptdatenbank(), a.kurse.sql, werte);
      while (q.naechste()) r.push_back(q.zahl("kur_id"));
    };
    // Without a class run one statement gives all the courses. With it, the group statement comes
    // first and the course statement runs once per group, so the order of groups decides the order
    // of courses.
    if (!a.klassenlauf) {
      lauf(a.kurse.werte);
    } else {
      Abfrage g(Hauptdatenbank(), a.gruppen.sql, a.gruppen.werte);
      while (g.naechste()) {
        // Parameters bind by position: the group id comes first, then the values shared by all
        // groups. Swapping them would compare the group with another filter's value.
        std::vector<Wert> werte{Wert(g.zahl("art_id"))};
        werte.insert(werte.end(), a.kurse.werte.begin(), a.kurse.werte.end());
        lauf(werte);
      }
    }
    return r;
  }
  int64_t sprachen = 0, englisch = 0, leer = 0, spanisch = 0, dozent = 0, k1 = 0, k2 = 0, k10 = 0;
};

TEST_F(Kurslisten, AbfrageLiefertDieGewaehltenKurse) {
  struct Fall {
    const char* name;
    Kurslistenwahl wahl;
    std::vector<int64_t> erwartet;
  };
  // Sets list kind 1 and sort 2 (course number) first and lets the case overwrite them, so a case
  // names just what differs.
  auto w = [](auto setzen) {
    Kurslistenwahl k;
    k.art = 1;
    k.sortierung1 = 2;
    setzen(k);
    return k;
  };
  // Numbers compare as text, hence K-1, K-10, K-2. The year matches on begin or end: K-10 starts
  // on 1.10.2025 but ends on 15.1.2026, so it counts for 2026.
  const std::vector<Fall> faelle = {
      {"alle nach Nummer (Text)", w([](auto&) {}), {k1, k10, k2}},
      {"Jahr 2026: Beginn oder Ende darin", w([](auto& k) { k.jahr = 2026; }), {k1, k10}},
      {"Gruppe",
       w([&](auto& k) {
         k.klasse = sprachen;
         k.gruppe = spanisch;
       }),
       {k2}},
      {"Klasse: Gruppe um Gruppe", w([&](auto& k) { k.klasse = sprachen; }), {k1, k2}},
      {"extern", w([](auto& k) { k.ort = 1; }), {k2}},
      {"intern", w([](auto& k) { k.ort = 2; }), {k1, k10}},
      {"Dozent", w([&](auto& k) { k.dozent = dozent; }), {k1}},
      {"Nummern von bis",
       w([](auto& k) {
         // As text K-1 lies before K-10, so the range from K-10 to K-2 leaves it out. The blanks
         // around the upper bound must be trimmed before the comparison.
         k.nummer_von = QStringLiteral("K-10");
         k.nummer_bis = QStringLiteral(" K-2 ");
       }),
       {k10, k2}},
      {"Beginn ab", w([](auto& k) { k.beginn_von = 20260101; }), {k1, k2}},
      {"Ende bis", w([](auto& k) { k.ende_bis = 20260131; }), {k10}},
      {"Beginn und Ende",
       w([](auto& k) {
         // Both bounds apply together: K-10 begins too early and K-2 ends in 2027, which leaves
         // K-1.
         k.beginn_von = 20260101;
         k.ende_bis = 20261231;
       }),
       {k1}},
      // Sorting never filters: courses without group or lecturer stay in the list.
      {"nach Dozent",
       w([](auto& k) {
         // Courses without lecturer come first, and the second sort orders them by number, K-10
         // before K-2. Under the class sort that follows, K-10 leads because it has no group.
         k.sortierung1 = 30;
         k.sortierung2 = 2;
       }),
       {k10, k2, k1}},
      {"nach Klasse und Gruppe", w([](auto& k) { k.sortierung1 = 20; }), {k10, k1, k2}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(ids(f.wahl), f.erwartet) << f.name;
  EXPECT_EQ(Kurslisten_Dateiname_bilden(2), u"freiePlaetze_20261226.dat");
  EXPECT_EQ(Kurslisten_Dateiname_bilden(1), u"Kursliste_20261226.dat");
}

// The four criteria together fit K-1 alone, so each one can be checked in the selection block
// while the list has a single row.
TEST_F(Kurslisten, KurslisteMitSelektionsblock) {
  Kurslistenwahl w;
  w.art = 1;
  w.klasse = sprachen;
  w.ort = 2;
  w.nummer_von = QStringLiteral("K-1");
  w.dozent = dozent;
  w.sortierung1 = 20;
  const Kurslistenabfrage a = Kurslisten_SQL_bilden(w);
  ASSERT_EQ(Kursliste_ausgeben(Ziel_Drucker, a, w, {}), Listenergebnis::Ausgegeben);
  const QString s = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(u"Kursliste"));
  for (const char* t :
       {"Klasse / Art:", "Sprachen / Alle", "Ort:", "intern", "Nummer:", "K-1 - o.A.", "Dozent:", "Lehmann, Jan"})
    EXPECT_TRUE(s.contains(QString::fromUtf8(t))) << t << "\n" << s.toStdString();
  // Amounts are stored in hundredths, so 12050 prints as 120,50; the external fee is null and
  // prints as zero.
  EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("120,50 / 0,00"))));
  EXPECT_TRUE(s.contains(u"Dienstag"));

  const QString pfad = datei("kurse.dat");
  ASSERT_EQ(Kursliste_ausgeben(Ziel_Export, a, w, pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // Title, four selection lines, column heads and one course make seven lines. A criterion left at
  // its default adds no line.
  ASSERT_EQ(z.size(), 7);
  EXPECT_EQ(z[0], u"Titel\tKursliste");
  EXPECT_EQ(z[1], u"Klasse / Art:\tSprachen / Alle");
  EXPECT_EQ(z[2], u"Ort:\tintern");
  // The open upper bound is written as "o.A.", not left blank.
  EXPECT_EQ(z[3], u"Nummer:\tK-1 - o.A.");
  EXPECT_EQ(z[4], u"Dozent:\tLehmann, Jan");
  EXPECT_EQ(z[5].split(u'\t').size(), 16);
  const QStringList kurs = z[6].split(u'\t');
  ASSERT_EQ(kurs.size(), 16);
  EXPECT_EQ(kurs[2], u"Englisch");
  EXPECT_EQ(kurs[6], u"Sprachen");
  EXPECT_EQ(kurs[8], u"12.01.2026 - 30.03.2026");
  EXPECT_EQ(kurs[15], u"120,50 / 0,00");
}

TEST_F(Kurslisten, FreiePlaetzeLassenVolleKurseAus) {
  // K-10 is created with a maximum of 0 and would drop out as full. With three places and no
  // participants it has 3 free.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_max_teilnehmer] = 3 where [kur_id] = ?;"),
                              {Wert(k10)});
  Kurslistenwahl w;
  w.art = 2;
  w.sortierung1 = 2;
  const QString pfad = datei("frei.dat");
  ASSERT_EQ(Liste_freie_Plaetze(Ziel_Export, Kurslisten_SQL_bilden(w), w, pfad), Listenergebnis::Ausgegeben);
  const QStringList z = Exportzeilen(pfad);
  // K-2 is full (2 of 2); K-1 has 1 of 12, K-10 none of 3; numbered without gap.
  ASSERT_EQ(z.size(), 4);
  EXPECT_EQ(z[1].split(u'\t').size(), 12);
  EXPECT_TRUE(z[2].startsWith(QStringLiteral("1\t%1\t").arg(k1)));
  // The last three cells are maximum, taken and free: 12 - 1 = 11.
  EXPECT_TRUE(z[2].endsWith(u"\t12\t1\t11"));
  EXPECT_TRUE(z[3].startsWith(QStringLiteral("2\t%1\t").arg(k10)));
  EXPECT_TRUE(z[3].endsWith(u"\t3\t0\t3"));
  // All full: the empty text.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_max_teilnehmer] = 0;"));
  ASSERT_EQ(Liste_freie_Plaetze(Ziel_Drucker, Kurslisten_SQL_bilden(w), w, {}), Listenergebnis::Ausgegeben);
  EXPECT_TRUE(PDF_Seiten(pdf).join(u'\f').contains(u"es konnten keine Kurse gefunden werden"));
}

// With the structure table empty, K-1 and K-2 point at groups that are gone. All three courses
// must still come, giving five lines with title and heads, so the statement may not demand a
// matching group row.
TEST_F(Kurslisten, OhneKursstrukturWerdenAlleKurseGelistet) {
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kursart];"));
  Kurslistenwahl w;
  w.art = 1;
  const QString pfad = datei("alle.dat");
  ASSERT_EQ(Kursliste_ausgeben(Ziel_Export, Kurslisten_SQL_bilden(w), w, pfad), Listenergebnis::Ausgegeben);
  EXPECT_EQ(Exportzeilen(pfad).size(), 5);
}

TEST_F(Kurslisten, DialogPrueftUndNimmtDasGepruefteJahr) {
  // The mode must be set before the dialog is constructed, since the dialog picks its list type
  // from it on opening.
  G.Aufrufmodus_Listen = Kurslistenart::Kursliste;
  KursListen d;
  EXPECT_EQ(d.Combo5->currentText(), u"Kurslisten");
  EXPECT_EQ(d.Text1[0]->text(), u"ALLE");
  // A class locks the main sort on class and group.
  QTreeWidgetItem* klasse = d.TreeView1->topLevelItem(0)->child(0);
  ASSERT_NE(klasse, nullptr);
  d.TreeView1->clearSelection();
  klasse->setSelected(true);
  d.Baum_gewaehlt();
  EXPECT_EQ(d.Text1[0]->text(), u"Sprachen");
  EXPECT_FALSE(d.Combo3[0]->isEnabled());
  // 20 is the sort by class and group, the same value the query test uses.
  EXPECT_EQ(d.Combo3[0]->currentData().toInt(), 20);
  // "26" is checked to 2026, and that year is used.
  d.Combo1[0]->setEditText(QStringLiteral("26"));
  Kurslistenwahl w;
  ASSERT_TRUE(d.Kursauswahl_pruefen(w));
  EXPECT_EQ(w.jahr, 2026);
  EXPECT_EQ(w.klasse, sprachen);
  // The year 26 is still set, so adding a begin date asks for a year and a period at once, which
  // is refused.
  d.Text2[2]->setText(QStringLiteral("1.2.26"));
  EXPECT_FALSE(d.Kursauswahl_pruefen(w));
  EXPECT_EQ(
      meldungen.texte().last(),
      QString::fromUtf8("Eine gleichzeitige Eingrenzung nach Jahres- und Zeitraumzugehörigkeit ist nicht möglich."));
  // The begin date is still filled in, yet the year message comes: the range of the year is
  // checked before the combination.
  d.Combo1[0]->setEditText(QStringLiteral("3000"));
  EXPECT_FALSE(d.Kursauswahl_pruefen(w));
  EXPECT_EQ(meldungen.texte().last(), G.Meldung_Jahresfehler);
  // The year has to be emptied first, or the clash of year and period could be reported in place
  // of the invalid day 32.
  d.Combo1[0]->setEditText({});
  d.Text2[2]->setText(QStringLiteral("32.1.26"));
  EXPECT_FALSE(d.Kursauswahl_pruefen(w));
  EXPECT_EQ(meldungen.texte().last(), G.Meldung_Datumsfehler);
  d.Text2[2]->clear();
  EXPECT_EQ(d.Exportieren(), Listenergebnis::Ausgegeben);
  // The class is still selected, so there are title, one selection line, heads, K-1 and K-2. K-10
  // has no group and stays out.
  EXPECT_EQ(Exportzeilen(G.Einrichtungsordner + QStringLiteral("Export/Kursliste_20261226.dat")).size(), 5);
  d.Combo5->setCurrentIndex(-1);
  EXPECT_EQ(d.Anzeigen(), Listenergebnis::Abgebrochen);
  EXPECT_EQ(meldungen.texte().last(), QString::fromUtf8("Bitte definieren Sie den gewünschten Listentyp."));
}

} // namespace

namespace {

TEST_F(Kurslisten, SeitenumbruchWiederholtKopfUndSelektion) {
  {
    Transaktion t(Hauptdatenbank());
    // Two padded digits keep text order and number order the same, M-00 to M-39. The temporary
    // byte array behind constData lives until the call returns, which is long enough for kurs.
    for (int i = 0; i < 40; ++i)
      kurs(QStringLiteral("M-%1").arg(i, 2, 10, QChar(u'0')).toLatin1().constData(), englisch, 20260201, 20260301, 0, 0,
           5);
    t.bestaetigen();
  }
  Kurslistenwahl w;
  w.art = 1;
  w.jahr = 2026;
  w.sortierung1 = 2;
  ASSERT_EQ(Kursliste_ausgeben(Ziel_Drucker, Kurslisten_SQL_bilden(w), w, {}), Listenergebnis::Ausgegeben);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_GE(seiten.size(), 3);
  for (const QString& s : seiten) {
    EXPECT_TRUE(s.contains(u"Kursliste"));
    // The gap between label and value comes from the print layout, so the pattern accepts one or
    // more blanks.
    EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("Jahr: +2026"))));
    EXPECT_TRUE(s.contains(u"Kursbezeichnung"));
  }
  // The running number goes on across pages: 42 courses in 2026.
  EXPECT_TRUE(seiten.last().contains(QRegularExpression(QStringLiteral("\\b42\\b"))));
  {
    // While this object lives, the printer output is recorded as preview pages. The inner block
    // ends the recording before the page store is read, and the page counter then gives the number
    // of the last page.
    Vorschauaufnahme aufnahme;
    ASSERT_EQ(Kursliste_ausgeben(Ziel_Drucker, Kurslisten_SQL_bilden(w), w, {}), Listenergebnis::Ausgegeben);
  }
  EXPECT_GE(G.Seitenzaehler, 3);
  EXPECT_NE(Vorschauseite(G.Seitenzaehler), nullptr);
}

} // namespace
