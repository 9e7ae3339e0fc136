/*
 * Fills Qt trees, combo boxes and lists from a test database and compares the resulting rows,
 * keys, tags and selections with exact expectations. The helpers insert rows through
 * Hauptdatenbank() and return the new ids, which the tests then look for in item tags and texts. A
 * search is built as a Bedingung, a clause with its bound values, and handed to the fill function,
 * in one test also to a query plan. The application has to exist before a widget and the
 * installation before the first insert, whether the fixture or the test itself creates them. The
 * sorting test does without a database and works on rows made by hand.
 */
#include "core/Listenfueller.h"
#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open if Qt was built with one. Failed comparisons then show readable
// text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
// A class has klasse 1 and zuordnung 0; a group has klasse 0 and carries the id of its class in
// zuordnung. A nullptr as kurz leaves the group without an abbreviation, which the tree shows as
// "ohne - Yoga".
int64_t kursart(const Wert& name, const Wert& kurz, int klasse, int64_t zuordnung) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], "
                                                   "[art_zuordnung]) values (?, ?, ?, ?);"),
                                    {name, kurz, klasse, zuordnung});
}

// The town is fixed to Bonn, so a condition on [tln_ort] matches every row made here and the other
// conditions decide the result.
int64_t teilnehmer(const char* name, const char* vorname, bool intern, int64_t warte2 = 0, bool geloescht = false) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_ort], "
                     "[tln_intern_extern], [tln_warte2], [Tln_geloescht]) values (?, ?, ?, ?, ?, ?);"),
      {name, vorname, "Bonn", intern, warte2, geloescht});
}

QStringList zeilen(QTreeWidget& liste) {
  QStringList z;
  for (int i = 0; i < liste.topLevelItemCount(); ++i) z << liste.topLevelItem(i)->text(0);
  return z;
}
} // namespace

// Two classes with three groups between them, one group without a class and one whose class does
// not exist: the cases that the tree and the text functions have to tell apart.
class Fueller : public ::testing::Test {
protected:
  void SetUp() override {
    sprachen = kursart("Sprachen", nullptr, 1, 0);
    gesundheit = kursart("Gesundheit", nullptr, 1, 0);
    franz = kursart("Französisch", "FRZ", 0, sprachen);
    englisch = kursart("Englisch", "ENG", 0, sprachen);
    yoga = kursart("Yoga", nullptr, 0, gesundheit);
    offen = kursart("Offen", "OFF", 0, 0);
    // No row has the id 999, so this group is absent from the expected tree and its class text
    // becomes "keine Kursklasse".
    verwaist = kursart("Verwaist", "VW", 0, 999);
  }
  // Members are built in the order of declaration, so the application is there before the
  // installation, and both before SetUp inserts its rows.
  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation installation;
  int64_t sprachen, gesundheit, franz, englisch, yoga, offen, verwaist;
};

TEST_F(Fueller, KursstrukturSchluesselUndOrdnung) {
  QTreeWidget baum;
  QComboBox klassen;
  Kursstruktur_aufbauen(&baum, {}, englisch, 1, &klassen);
  QStringList knoten;
  // Each node becomes one string of key, text and tag, so a single comparison covers order and
  // content. The root has no tag, hence the trailing space in its expected line.
  for (QTreeWidgetItemIterator it(&baum); *it; ++it)
    knoten << Knoten_Schluessel(*it) + u' ' + (*it)->text(0) + u' ' + Eintrag_Tag(*it);
  const auto id = [](int64_t i) { return QString::number(i); };
  // The part before the dot numbers the classes by name, the part after it the groups within a
  // class. Yoga starts at X01.0001 and Englisch again at X02.0001, but the group without a class
  // gets X00.0003: it keeps 00 in front and counts on from X02.0002.
  EXPECT_EQ(knoten, QStringList({
                        QStringLiteral("X00.0000 Kursgruppenstruktur "),
                        QStringLiteral("X01.0000 Gesundheit ") + id(gesundheit),
                        QStringLiteral("X01.0001 ohne - Yoga ") + id(yoga),
                        QStringLiteral("X02.0000 Sprachen ") + id(sprachen),
                        QStringLiteral("X02.0001 ENG - Englisch ") + id(englisch),
                        QStringLiteral("X02.0002 FRZ - Französisch ") + id(franz),
                        QStringLiteral("X00.0003 OFF - Offen ") + id(offen),
                    }));
  EXPECT_EQ(Strukturknoten_Art(QStringLiteral("X00.0000")), Knotenart::Wurzel);
  EXPECT_EQ(Strukturknoten_Art(QStringLiteral("X02.0000")), Knotenart::Klasse);
  EXPECT_EQ(Strukturknoten_Art(QStringLiteral("X00.0003")), Knotenart::Gruppe);
  ASSERT_EQ(klassen.count(), 2);
  EXPECT_EQ(klassen.itemText(0), QStringLiteral("Gesundheit"));
  EXPECT_EQ(klassen.itemData(1).toLongLong(), sprachen);

  QTreeWidgetItem* gewaehlt = nullptr;
  bool gefunden = false;
  // The id of englisch passed while building has already selected its node; this only reads the
  // selection back. The parent has to be expanded, or the selected node would be hidden.
  TreeView_Auswahl(&baum, gewaehlt, gefunden, 0);
  ASSERT_TRUE(gefunden);
  EXPECT_EQ(Eintrag_Tag(gewaehlt), id(englisch));
  EXPECT_TRUE(gewaehlt->parent()->isExpanded());
}

TEST_F(Fueller, WurzelWirdNieZurueckgegeben) {
  QTreeWidget baum;
  Kursstruktur_aufbauen(&baum, {}, 0, 0, nullptr);
  ASSERT_TRUE(baum.topLevelItem(0)->isSelected());
  QTreeWidgetItem* gewaehlt = nullptr;
  // Starts as true so that the false expected below must have been written by the call. With 0 as
  // the last argument a selected root counts as nothing found, with 1 it is returned like another
  // node.
  bool gefunden = true;
  TreeView_Auswahl(&baum, gewaehlt, gefunden, 0);
  EXPECT_FALSE(gefunden);
  TreeView_Auswahl(&baum, gewaehlt, gefunden, 1);
  EXPECT_TRUE(gefunden);
  EXPECT_EQ(Knoten_Schluessel(gewaehlt), QStringLiteral("X00.0000"));
}

TEST_F(Fueller, KursartUndDozentTexte) {
  std::array<QString, 3> t;
  Kursart_Text(franz, t);
  EXPECT_EQ(t[1], QStringLiteral("Sprachen"));
  EXPECT_EQ(t[2], QStringLiteral("Französisch"));
  // The same array is used again, so the text left by franz must be overwritten: a class fills
  // only its own name and leaves t[2] empty.
  Kursart_Text(sprachen, t);
  EXPECT_EQ(t[1], QStringLiteral("Sprachen"));
  EXPECT_EQ(t[2], QString());
  Kursart_Text(verwaist, t);
  EXPECT_EQ(t[1], QStringLiteral("keine Kursklasse"));
  Kursart_Text(4711, t);
  EXPECT_EQ(t[1], QStringLiteral("fehlende Angabe"));
  EXPECT_EQ(t[2], QStringLiteral("fehlende Angabe"));

  QComboBox gruppen;
  Kursarten_in_Combo(&gruppen);
  EXPECT_EQ(gruppen.itemText(0), QStringLiteral("OFF - Offen"));
  EXPECT_EQ(gruppen.currentIndex(), -1);

  QComboBox box;
  // Both results start with values that an empty table cannot give, which shows that the call sets
  // them even when there is nothing to list.
  int anzahl = -1;
  bool gefunden = true;
  Dozenten_in_Combo(0, anzahl, 0, &box, {}, gefunden);
  EXPECT_EQ(anzahl, 0);
  EXPECT_EQ(box.count(), 0);
  EXPECT_FALSE(gefunden);

  auto& db = Hauptdatenbank();
  const int64_t mueller = db.einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values ('Müller', 'Eva');"));
  db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values ('Abel', 'Tom');"));
  QString name;
  Dozent_Name(mueller, name, 1);
  EXPECT_EQ(name, QStringLiteral("Eva Müller"));
  Dozent_Name(mueller, name, 0);
  EXPECT_EQ(name, QStringLiteral("Müller, Eva"));
  Dozent_Name(4711, name, 0);
  EXPECT_EQ(name, QStringLiteral("unbekannt"));

  // With -1 the box gets the entry "ALLE" and selects it, but anzahl counts only the two
  // lecturers.
  Dozenten_in_Combo(-1, anzahl, 0, &box, {}, gefunden);
  EXPECT_EQ(anzahl, 2);
  EXPECT_EQ(box.currentText(), QStringLiteral("ALLE"));
  // An id that is not in the list reports false and falls back to the first entry instead of
  // leaving the box without a selection.
  Dozenten_in_Combo(0, anzahl, 4711, &box, {}, gefunden);
  EXPECT_FALSE(gefunden);
  EXPECT_EQ(box.currentIndex(), 0);
  Dozenten_in_Combo(0, anzahl, mueller, &box, {}, gefunden);
  EXPECT_TRUE(gefunden);
  // The id is padded to five digits and followed by two blanks; an id of 1 would read "00001
  // Müller, Eva".
  EXPECT_EQ(box.currentText(), QString::number(mueller).rightJustified(5, u'0') + QStringLiteral("  Müller, Eva"));
  Bedingung niemand;
  // The apostrophe travels as a bound value and cannot end an SQL string. No row matches, so the
  // box filled just before must come back empty.
  Bedingung_anhaengen(niemand, QStringLiteral("[doz_name] = ? "), 1, {"O'Neill"});
  Dozenten_in_Combo(1, anzahl, 0, &box, niemand, gefunden);
  EXPECT_EQ(anzahl, 0);
  EXPECT_EQ(box.count(), 0);
}

TEST_F(Fueller, TeilnehmerSucheMitGebundenemText) {
  const int64_t obrien = teilnehmer("O'Brien", "Sean", true, englisch);
  teilnehmer("Obst", "Anna", false);
  teilnehmer("Pro%zent", "Max", false);
  teilnehmer("Prozent", "Moritz", false, 0, true);
  QTreeWidget liste;
  liste.setColumnCount(5);
  // The search text is taken literally apart from case: "Pro%" finds only the name with a real
  // percent sign, while "pro" finds both. A search without a result also disables the list.
  for (const auto& [suche, erwartet] : std::vector<std::pair<QString, QStringList>>{
           {QStringLiteral("O'"), {QStringLiteral("O'Brien")}},
           {QStringLiteral("Pro%"), {QStringLiteral("Pro%zent")}},
           {QStringLiteral("pro"), {QStringLiteral("Pro%zent"), QStringLiteral("Prozent")}},
           {QStringLiteral("Z"), {}}}) {
    Bedingung b;
    Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), suche, 1);
    Teilnehmer_in_ListView(&liste, b, englisch, true);
    EXPECT_EQ(zeilen(liste), erwartet) << suche.toStdString();
    EXPECT_EQ(liste.isEnabled(), !erwartet.isEmpty());
  }
  // An empty condition lists all four, the deleted one included. O'Brien waits for englisch, so
  // with true as the last argument his tag is the negated id and he gets image 2; with false the
  // tag stays positive.
  Teilnehmer_in_ListView(&liste, {}, englisch, true);
  ASSERT_EQ(liste.topLevelItemCount(), 4);
  QTreeWidgetItem* o = liste.topLevelItem(0);
  EXPECT_EQ(o->text(3), QString::number(obrien));
  EXPECT_EQ(o->text(4), QStringLiteral("intern"));
  EXPECT_EQ(Eintrag_Tag(o), QString::number(-obrien));
  EXPECT_EQ(o->data(0, BildRolle).toInt(), 2);
  EXPECT_EQ(liste.topLevelItem(1)->text(4), QStringLiteral("extern"));
  Teilnehmer_in_ListView(&liste, {}, englisch, false);
  EXPECT_EQ(Eintrag_Tag(liste.topLevelItem(0)), QString::number(obrien));

  // The first part is introduced by " where ", later ones by " and ". Mode 3 adds its text without
  // a connecting word, as a trailing clause would need. The values must be appended in the order
  // of their placeholders.
  Bedingung zwei;
  Bedingung_anhaengen(zwei, QStringLiteral("[tln_ort] = ? "), 1, {"Bonn"});
  Bedingung_anhaengen(zwei, QStringLiteral("[Tln_geloescht] = ? "), 1, {0});
  Bedingung_anhaengen(zwei, QStringLiteral("[tln_name] <> ? "), 1, {"Obst"});
  EXPECT_EQ(zwei.klausel, QStringLiteral(" where [tln_ort] = ? and [Tln_geloescht] = ? and [tln_name] <> ? "));
  Bedingung ohne = zwei;
  Bedingung_anhaengen(ohne, QStringLiteral("x "), 3);
  EXPECT_EQ(ohne.klausel, zwei.klausel + QStringLiteral(" x "));
  // All four live in Bonn; the second condition drops Prozent and the third Obst, which leaves
  // two.
  Teilnehmer_in_ListView(&liste, zwei, 0, true);
  EXPECT_EQ(zeilen(liste), QStringList({QStringLiteral("O'Brien"), QStringLiteral("Pro%zent")}));

  for (const char* n : {"O'Brien", "Prozent"}) {
    Hauptdatenbank().ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id]) "
                                               "select [tln_id], 5 from [teilnehmer] where [tln_name] = ?;"),
                                {n});
  }
  // Prozent is enrolled in course 5 as well but marked deleted, so this list leaves him out by
  // itself, unlike Teilnehmer_in_ListView without a condition.
  Kursteilnehmer_in_ListView(&liste, 5);
  EXPECT_EQ(zeilen(liste), QStringList({QStringLiteral("O'Brien")}));
  EXPECT_EQ(liste.topLevelItem(0)->text(3), QStringLiteral("intern"));
  EXPECT_EQ(Eintrag_Tag(liste.topLevelItem(0)), QString::number(obrien));
  Kursteilnehmer_in_ListView(&liste, 6);
  EXPECT_FALSE(liste.isEnabled());
}

TEST(Namenssuche, FindetUmlauteUndApostropheInDerOrdnungDerNamen) {
  QApplication& anwendung = test::Testanwendung();
  (void)anwendung;
  test::Testinstallation installation;
  for (const char* name : {"Muller", "Müller", "MÜLLER-Lüdenscheidt", "Mueller", "Mu\u0308nch", "Mütze", "Özdemir",
                           "Ozdemir", "özdal", "O'Neill", "O'Nan", "Oneill", "ONeill", "Mu"})
    teilnehmer(name, "Eva", true);
  teilnehmer("Müller", "Anna", false);
  QTreeWidget liste;
  liste.setColumnCount(5);
  const auto namen = [&] {
    QStringList z;
    for (int i = 0; i < liste.topLevelItemCount(); ++i)
      z << liste.topLevelItem(i)->text(0) + u' ' + liste.topLevelItem(i)->text(1);
    return z;
  };
  // Case and the composed or decomposed form of an umlaut make no difference, but ü is not u or
  // ue: "Mü" skips Mueller and "mu" skips Müller. The apostrophe counts too, so "O'N" does not
  // find Oneill. Equal surnames are ordered by first name, Anna before Eva.
  for (const auto& [suche, erwartet] : std::vector<std::pair<QString, QStringList>>{
           {QStringLiteral("Mü"),
            {"Müller Anna", "Müller Eva", "MÜLLER-Lüdenscheidt Eva", "Mu\u0308nch Eva", "Mütze Eva"}},
           {QStringLiteral("mu\u0308"), // typed decomposed
            {"Müller Anna", "Müller Eva", "MÜLLER-Lüdenscheidt Eva", "Mu\u0308nch Eva", "Mütze Eva"}},
           {QStringLiteral("MÜN"), {"Mu\u0308nch Eva"}},
           {QStringLiteral("özd"), {"özdal Eva", "Özdemir Eva"}},
           {QStringLiteral("O'N"), {"O'Nan Eva", "O'Neill Eva"}},
           {QStringLiteral("mu"), {"Mu Eva", "Mueller Eva", "Muller Eva"}},
           {QStringLiteral("Mützen"), {}}}) {
    Bedingung b;
    Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), suche, 1);
    Teilnehmer_in_ListView(&liste, b, 0, false);
    EXPECT_EQ(namen(), erwartet) << suche.toStdString();

    // The name index is searched as a range, in its own order, for the list and the count.
    for (const QString& sql : {QStringLiteral("select * from [teilnehmer] ") + b.klausel +
                                   QStringLiteral(" order by [tln_name], [tln_vorname];"),
                               QStringLiteral("select count(*) from [teilnehmer] ") + b.klausel}) {
      Abfrage plan(Hauptdatenbank(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, b.werte);
      QStringList schritte;
      while (plan.naechste()) schritte << plan.text(plan.spaltenanzahl() - 1);
      // SQLite reports a separate step when it has to sort in a temporary tree. A single step
      // therefore proves that the index already delivers the rows in the requested order.
      ASSERT_EQ(schritte.size(), 1) << schritte.join(u'|').toStdString();
      EXPECT_TRUE(schritte[0].startsWith(u"SEARCH")) << schritte[0].toStdString();
      // The plan writes the bounds with > and < even where the clause includes the bound. COVERING
      // may appear for the count, which can be answered from the index alone.
      EXPECT_TRUE(schritte[0].contains(QRegularExpression(
          QStringLiteral("USING (COVERING )?INDEX teilnehmer_name \\(tln_name>\\? AND tln_name<\\?\\)"))))
          << schritte[0].toStdString();
    }
  }
}

TEST(Listensortierung, ZahlenNachWertDatenNachDatum) {
  QApplication& anwendung = test::Testanwendung();
  (void)anwendung;
  QTreeWidget liste;
  liste.setColumnCount(3);
  const char* zeilen_[][3] = {{"a", "10", "3.3.2025"},
                              {"b", "-5", "15.01.2023"},
                              {"c", "-10", "01.02.2024"},
                              {"d", "2.5", "31.12.2022"},
                              {"e", "", "01.01.2030"}};
  for (const auto& z : zeilen_)
    new QTreeWidgetItem(&liste, {QString::fromLatin1(z[0]), QString::fromLatin1(z[1]), QString::fromLatin1(z[2])});
  // Order 0 sorts upwards, and columns are counted from 1. By value this gives -10, -5, the empty
  // cell as 0, 2.5, 10; as text the empty cell would come first.
  int reihenfolge = 0;
  ListView_Datumsortierung(&liste, 2, 2, reihenfolge);
  EXPECT_EQ(zeilen(liste), QStringList({"c", "b", "e", "d", "a"}));
  EXPECT_EQ(liste.columnCount(), 3);
  // An order outside 0 and 1 is set to 1, which sorts downwards. The dates run from 2030 to 2022,
  // and "3.3.2025" is understood without leading zeros.
  reihenfolge = 5;
  ListView_Datumsortierung(&liste, 3, 3, reihenfolge);
  EXPECT_EQ(reihenfolge, 1);
  EXPECT_EQ(zeilen(liste), QStringList({"e", "a", "c", "b", "d"}));
  // The list has three columns, so a sort by the fourth must leave the rows as they are.
  ListView_Datumsortierung(&liste, 4, 2, reihenfolge);
  EXPECT_EQ(zeilen(liste), QStringList({"e", "a", "c", "b", "d"}));

  liste.topLevelItem(3)->setSelected(true);
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(&liste, e, gefunden);
  ASSERT_TRUE(gefunden);
  EXPECT_EQ(e->text(0), QStringLiteral("b"));
}
