/*
 * Checks how course classes and groups are assigned on two trees fed from a test database. The
 * fixture stores two classes and three groups, builds the structure tree from them and gives the
 * assignment tree just its root; the tests then move nodes across with Kursgruppe_zuordnen.
 * Results are read twice: bild draws the tree as text, and Kursarten_zusammenstellen gives the ids
 * joined by "/", which Kursarten_zerlegen and Kursarten_einlesen turn back into a tree. Rows
 * inserted after SetUp need another aufbauen before knoten can find them.
 */
#include "persons/Dozentenkursarten.h"

#include "core/Datenbank.h"
#include "core/Listenfueller.h"
#include "core/tests/support/Testinstallation.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// The returned key is what later rows refer to: in these tests a class has klasse 1 and zuordnung
// 0, a group has klasse 0 and its class's key as zuordnung.
int64_t kursart(const QString& name, const QString& kurz, int klasse, int64_t zuordnung, int64_t id = 0) {
  if (id > 0)
    return Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kursart] ([art_id], [art_bezeichnung], [art_kürzel], [art_klasse], "
                       "[art_zuordnung]) values (?, ?, ?, ?, ?);"),
        {Wert(static_cast<long long>(id)), name, kurz, klasse, Wert(static_cast<long long>(zuordnung))});
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) "
                     "values (?, ?, ?, ?);"),
      {name, kurz, klasse, Wert(static_cast<long long>(zuordnung))});
}

// The tree as "text(children)" in tree order, without the root's own text.
QString bild(QTreeWidgetItem* k) {
  QString s = k->text(0);
  // A leaf has no brackets, so a class left without groups reads "Sport", not "Sport()".
  if (k->childCount() == 0) return s;
  QStringList kinder;
  for (int i = 0; i < k->childCount(); ++i) kinder << bild(k->child(i));
  return s + u'(' + kinder.join(u',') + u')';
}
// Needs a tree that already has its root, since the first top-level item is used unchecked.
QString bild(QTreeWidget* b) {
  QTreeWidgetItem* wurzel = b->topLevelItem(0);
  QStringList kinder;
  for (int i = 0; i < wurzel->childCount(); ++i) kinder << bild(wurzel->child(i));
  return kinder.join(u',');
}

class Kursarten : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::Testanwendung(); }
  // Classes go in before their groups, because a group stores the key its class has just received.
  void SetUp() override {
    sprachen = kursart(QStringLiteral("Sprachen"), {}, 1, 0);
    sport = kursart(QStringLiteral("Sport"), {}, 1, 0);
    englisch = kursart(QStringLiteral("Englisch"), QStringLiteral("ENG"), 0, sprachen);
    spanisch = kursart(QStringLiteral("Spanisch"), QStringLiteral("SPA"), 0, sprachen);
    yoga = kursart(QStringLiteral("Yoga"), QStringLiteral("YOG"), 0, sport);
    aufbauen();
  }
  void aufbauen() {
    Kursstruktur_aufbauen(&struktur, {}, 0, 0, nullptr);
    struktur.clearSelection();
    Kursstruktur_Wurzel(&zuordnung, {}, 0, nullptr);
  }
  // The id is compared as decimal text with the node's tag; an id without a node gives nullptr.
  QTreeWidgetItem* knoten(int64_t id) {
    for (QTreeWidgetItemIterator it(&struktur); *it; ++it)
      if (Eintrag_Tag(*it) == QString::number(id)) return *it;
    return nullptr;
  }
  QTreeWidgetItem* zugeordnet(int64_t id) {
    for (QTreeWidgetItemIterator it(&zuordnung); *it; ++it)
      if (Eintrag_Tag(*it) == QString::number(id)) return *it;
    return nullptr;
  }
  // Order counts here: the ids 1 and 3 give "1/3", which is a different text from "3/1".
  QString ids(std::initializer_list<int64_t> liste) {
    QStringList s;
    for (int64_t i : liste) s << QString::number(i);
    return s.join(u'/');
  }

  test::Testinstallation inst;
  QTreeWidget struktur, zuordnung;
  int64_t sprachen = 0, sport = 0, englisch = 0, spanisch = 0, yoga = 0;
};

TEST_F(Kursarten, KlasseKommtMitAllenGruppenUndWirdNichtVerdoppelt) {
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(sprachen), true);
  EXPECT_EQ(bild(&zuordnung), "Sprachen(ENG - Englisch,SPA - Spanisch)");
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(sprachen), true);
  EXPECT_EQ(bild(&zuordnung), "Sprachen(ENG - Englisch,SPA - Spanisch)");
  // The root is counted: root, class and two groups make 4, also after the second assignment.
  EXPECT_EQ(Knotenanzahl(&zuordnung), 4);
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sprachen, englisch, spanisch}));
}

TEST_F(Kursarten, GruppeBringtIhreKlasseOhneDerenAndereGruppen) {
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(spanisch), true);
  EXPECT_EQ(bild(&zuordnung), "Sprachen(SPA - Spanisch)");
  // The class comes first in the stored text.
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sprachen, spanisch}));
  // With its class present, a group is added below it and nothing else.
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(englisch), true);
  // Below the class the groups stand in the order they were assigned, although the structure lists
  // ENG first.
  EXPECT_EQ(bild(&zuordnung), "Sprachen(SPA - Spanisch,ENG - Englisch)");
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sprachen, spanisch, englisch}));
}

TEST_F(Kursarten, TextFolgtDerReihenfolgeDerZuordnung) {
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(englisch), true);
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(yoga), true);
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(spanisch), true);
  // Spanisch belongs to Sprachen but was assigned last, so its id ends the text. A walk down the
  // tree would give sprachen/englisch/spanisch/sport/yoga instead.
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sprachen, englisch, sport, yoga, spanisch}));
}

TEST_F(Kursarten, EntfernenNimmtDenTeilbaumUndLaesstDieWurzel) {
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(sprachen), true);
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(yoga), true);
  // Removing the class takes both its groups along, while Sport stays untouched.
  Zuordnung_entfernen(&zuordnung, zugeordnet(sprachen));
  EXPECT_EQ(bild(&zuordnung), "Sport(YOG - Yoga)");
  // The last group gone, the class stays: a qualification for the whole class.
  Zuordnung_entfernen(&zuordnung, zugeordnet(yoga));
  EXPECT_EQ(bild(&zuordnung), "Sport");
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sport}));
  Zuordnung_entfernen(&zuordnung, zuordnung.topLevelItem(0));
  // The root cannot be removed: it and Sport are the two nodes left.
  EXPECT_EQ(Knotenanzahl(&zuordnung), 2);
}

TEST_F(Kursarten, NurDieWurzelGibtDenLeerenText) {
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), "");
  EXPECT_TRUE(Kursarten_zerlegen(QStringLiteral("  ")).empty());
  QTreeWidget kopie;
  Baum_kopieren(&zuordnung, &kopie, {});
  EXPECT_EQ(Knotenanzahl(&kopie), 1);
  EXPECT_EQ(Knoten_Schluessel(kopie.topLevelItem(0)), "X00.0000");
}

TEST_F(Kursarten, KopieGleichtDemOriginal) {
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(spanisch), true);
  Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(sport), true);
  QTreeWidget kopie;
  Baum_kopieren(&zuordnung, &kopie, {});
  EXPECT_EQ(bild(&kopie), bild(&zuordnung));
  // The ids are compared besides the picture, as equal captions alone would not show that the tags
  // were copied.
  EXPECT_EQ(Kursarten_zusammenstellen(&kopie), Kursarten_zusammenstellen(&zuordnung));
}

TEST_F(Kursarten, GeloeschteGruppeFaelltBeimEinlesenWeg) {
  // 9999 has no node in the structure and is dropped, while its neighbours survive. Yoga's class
  // is missing from the list and is put in before it; Sprachen, named alone, comes without its
  // groups.
  Kursarten_einlesen(&zuordnung, &struktur, {sprachen, 9999, yoga}, false, {});
  EXPECT_EQ(bild(&zuordnung), "Sprachen,Sport(YOG - Yoga)");
  EXPECT_EQ(Kursarten_zusammenstellen(&zuordnung), ids({sprachen, sport, yoga}));
}

// Forty groups in four classes, each assigned alone: every id is stored and read back,
// far beyond the 99 characters the text was once cut to.
TEST_F(Kursarten, VierzigGruppenHinUndZurueck) {
  std::vector<int64_t> gruppen;
  for (int k = 0; k < 4; ++k) {
    const int64_t klasse = kursart(QStringLiteral("Klasse %1").arg(k), {}, 1, 0);
    for (int g = 0; g < 10; ++g)
      gruppen.push_back(
          kursart(QStringLiteral("Gruppe %1-%2").arg(k).arg(g), QStringLiteral("G%1").arg(k * 10 + g), 0, klasse));
  }
  aufbauen();
  // Assigned from the last to the first, so the order is not the structure's.
  for (auto it = gruppen.rbegin(); it != gruppen.rend(); ++it)
    Kursgruppe_zuordnen(&struktur, &zuordnung, knoten(*it), true);
  const QString text = Kursarten_zusammenstellen(&zuordnung);
  const std::vector<int64_t> gelesen = Kursarten_zerlegen(text);
  // 40 groups and the 4 classes they brought along.
  ASSERT_EQ(gelesen.size(), 44u);
  EXPECT_GT(text.size(), 99);
  for (int64_t g : gruppen) EXPECT_NE(std::find(gelesen.begin(), gelesen.end(), g), gelesen.end()) << g;

  QTreeWidget wieder;
  Kursarten_einlesen(&wieder, &struktur, gelesen, false, {});
  // The same 44 entries plus the root.
  EXPECT_EQ(Knotenanzahl(&wieder), 45);
  EXPECT_EQ(bild(&wieder), bild(&zuordnung));
  EXPECT_EQ(Kursarten_zusammenstellen(&wieder), text);
}

} // namespace
