/*
 * Drives a list model that holds only a window of rows from an ordered table and extends it at
 * either end on demand. Probeliste supplies the three things the base class asks for, reading a
 * run of rows beyond an anchor, reading one row by id and comparing two rows, all from a vector in
 * memory. The tests jump to a row, read on in both directions, change the table behind the model
 * and have single rows renewed. Changes to the table reach the window only through such a renewal
 * or a later read.
 */
#include "core/Schluesselfenster.h"

#include <QAbstractListModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace velkaro {
namespace {

struct Probezeile {
  int64_t id = 0;
  int rang = 0;
};

// A list over a table kept in memory, in order of rank and id, that counts the rows it
// hands out and can be made to fail while the view reads on.
class Probeliste : public Schluesselfenster<Probezeile, QAbstractListModel> {
public:
  Probeliste(std::vector<Probezeile> tabelle, bool am_platz)
      : Schluesselfenster(nullptr, am_platz), tabelle_(std::move(tabelle)) {}

  // An id of 0 or one missing from the table gives springen no row; the window then starts at the
  // top. The result is the position of the row in the window, or -1.
  int laden_bei(int64_t id) { return springen(id != 0 ? lesen(id) : std::nullopt); }
  void setzen(int64_t id, int rang) {
    for (Probezeile& z : tabelle_)
      if (z.id == id) z.rang = rang;
  }
  void entfernen(int64_t id) {
    std::erase_if(tabelle_, [id](const Probezeile& z) { return z.id == id; });
  }
  QVariant data(const QModelIndex& index, int rolle) const override {
    return rolle == Qt::DisplayRole ? QVariant::fromValue<qlonglong>(zeilen_[size_t(index.row())].id) : QVariant();
  }
  std::vector<int64_t> ids() const {
    std::vector<int64_t> v;
    for (const Probezeile& z : zeilen_) v.push_back(z.id);
    return v;
  }

  mutable int gelesen = 0;
  bool versagen = false;

private:
  // Returns the rows strictly beyond the anchor, nearest first, so for Richtung::Vor they come in
  // descending order. With ids 1 to 10, anchor 5, Vor and anzahl 2 the result is 4, 3 and *weiter
  // is true. Without an anchor reading starts at the outer end.
  std::vector<Probezeile> holen(const Probezeile* anker, Richtung richtung, int anzahl, bool* weiter) const override {
    if (versagen) throw Fehler(QStringLiteral("Die Liste kann nicht weitergelesen werden."));
    std::vector<Probezeile> sortiert = tabelle_;
    std::sort(sortiert.begin(), sortiert.end(), [this](const Probezeile& a, const Probezeile& b) { return vorher(a, b); });
    if (richtung == Richtung::Vor) std::reverse(sortiert.begin(), sortiert.end());
    std::vector<Probezeile> ergebnis;
    for (const Probezeile& z : sortiert) {
      const bool danach = !anker || (richtung == Richtung::Nach ? vorher(*anker, z) : vorher(z, *anker));
      if (danach) ergebnis.push_back(z);
    }
    *weiter = static_cast<int>(ergebnis.size()) > anzahl;
    if (*weiter) ergebnis.resize(size_t(anzahl));
    // Counted after the cut, so only rows handed out are included; a row fetched through lesen is
    // not.
    gelesen += static_cast<int>(ergebnis.size());
    return ergebnis;
  }
  std::optional<Probezeile> lesen(int64_t id) const override {
    for (const Probezeile& z : tabelle_)
      if (z.id == id) return z;
    return std::nullopt;
  }
  // The id settles equal ranks. Without it two such rows would count as neither before nor after
  // each other, and reading on from one would skip the other.
  bool vorher(const Probezeile& a, const Probezeile& b) const override {
    return a.rang != b.rang ? a.rang < b.rang : a.id < b.id;
  }

  std::vector<Probezeile> tabelle_;
};

// Ids 1..n with the rank 10 * id.
std::vector<Probezeile> tabelle(int n) {
  std::vector<Probezeile> t;
  // The gaps of ten leave room to move a row between two others, such as rank 55 between 50 and
  // 60.
  for (int i = 1; i <= n; ++i) t.push_back({i, 10 * i});
  return t;
}

constexpr int Block = Probeliste::Block;

TEST(Schluesselfenster, ein_sprung_liest_einen_halben_block_davor_und_einen_danach_und_die_enden_lesen_weiter) {
  const int n = 5 * Block;
  Probeliste m(tabelle(n), true);
  const int64_t mitte = 2 * Block;
  EXPECT_EQ(m.laden_bei(mitte), Block / 2);
  EXPECT_EQ(m.id(Block / 2), mitte);
  // The window holds half a block, the row itself and a full block. The row came through lesen,
  // which is why gelesen is one less than the row count.
  EXPECT_EQ(m.rowCount(), Block / 2 + 1 + Block);
  EXPECT_EQ(m.gelesen, Block / 2 + Block);
  EXPECT_TRUE(m.mehr_davor());
  EXPECT_TRUE(m.canFetchMore({}));

  while (m.canFetchMore({})) m.fetchMore({});
  int vorn = 0;
  while (m.davor_laden() > 0) ++vorn;
  // The window began at id 1.5 * Block, so 1.5 * Block - 1 rows were left in front: one full block
  // and one shorter read.
  EXPECT_EQ(vorn, 2);
  EXPECT_FALSE(m.mehr_davor());
  std::vector<int64_t> alle;
  for (int i = 1; i <= n; ++i) alle.push_back(i);
  EXPECT_EQ(m.ids(), alle);
  EXPECT_EQ(m.zeile_von(mitte), mitte - 1);
  EXPECT_EQ(m.id(n), 0);

  EXPECT_EQ(m.laden_bei(n + 1), -1);
  EXPECT_EQ(m.id(0), 1);
  EXPECT_FALSE(m.mehr_davor());
}

struct Erneuerung {
  const char* fall;
  bool am_platz;
  int neuer_rang; // of id 5 in 1..10; 0: no longer listed
  std::vector<int64_t> danach;
  bool bleibt_an_ort; // changed in place, no row taken out
};

// Runs the same renewal of id 5 once for each row of the table of cases below.
class Schluesselfenster_Erneuerung : public testing::TestWithParam<Erneuerung> {};

TEST_P(Schluesselfenster_Erneuerung, stellt_die_zeile_dahin_wo_die_ordnung_sie_will) {
  const Erneuerung& e = GetParam();
  Probeliste m(tabelle(10), e.am_platz);
  m.laden_bei(0);
  if (e.neuer_rang == 0) m.entfernen(5);
  else m.setzen(5, e.neuer_rang);
  // The spies are attached after loading, so they count only the signals of the renewal.
  QSignalSpy geaendert(&m, &QAbstractItemModel::dataChanged);
  QSignalSpy entfernt(&m, &QAbstractItemModel::rowsRemoved);
  m.zeile_erneuern(5);
  EXPECT_EQ(m.ids(), e.danach) << e.fall;
  EXPECT_EQ(geaendert.count(), e.bleibt_an_ort ? 1 : 0) << e.fall;
  EXPECT_EQ(entfernt.count(), e.bleibt_an_ort ? 0 : 1) << e.fall;
}

// Rank 55 stays between 40 and 60, 75 falls between ids 7 and 8, and 5 comes before id 1. With
// am_platz false the row is taken out and put back even if its position does not change, which the
// second case shows.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Schluesselfenster_Erneuerung,
    testing::Values(Erneuerung{"bleibt zwischen den Nachbarn", true, 55, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
                    Erneuerung{"ohne Aenderung am Ort herausgenommen", false, 55, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
                    Erneuerung{"wandert nach hinten", true, 75, {1, 2, 3, 4, 6, 7, 5, 8, 9, 10}, false},
                    Erneuerung{"wandert nach vorn", false, 5, {5, 1, 2, 3, 4, 6, 7, 8, 9, 10}, false},
                    Erneuerung{"nicht mehr gelistet", true, 0, {1, 2, 3, 4, 6, 7, 8, 9, 10}, false}));

TEST(Schluesselfenster, eine_erneuerte_zeile_jenseits_eines_ungelesenen_endes_wartet_bis_die_ansicht_dort_ist) {
  Probeliste m(tabelle(3 * Block), true);
  m.laden_bei(0);
  ASSERT_TRUE(m.canFetchMore({}));
  // The new rank lies just behind the last row of the table, far beyond the first block that has
  // been read. Put at the end of the window, the row would stand before rows not yet read, so it
  // has to leave until reading gets there.
  m.setzen(1, 10 * (3 * Block) + 5);
  m.zeile_erneuern(1);
  EXPECT_EQ(m.zeile_von(1), -1);
  EXPECT_EQ(m.rowCount(), Block - 1);
  while (m.canFetchMore({})) m.fetchMore({});
  EXPECT_EQ(m.id(m.rowCount() - 1), 1);
}

TEST(Schluesselfenster, ein_fehler_beim_weiterlesen_wird_gemeldet_und_beendet_das_weiterlesen) {
  QStringList meldungen;
  // Catches the message and answers it at once, so no dialog waits for a user.
  Meldungsantworter_setzen([&meldungen](const QString& text, int, const QString&) {
    meldungen << text;
    return int(AntwortOK);
  });
  Probeliste m(tabelle(2 * Block), true);
  m.laden_bei(0);
  // Set only after the first block has loaded, so the failure hits reading on. The rows already
  // shown must stay, and canFetchMore has to turn false or the view would ask again and repeat the
  // message.
  m.versagen = true;
  m.fetchMore({});
  // The handler refers to the local meldungen and must be removed before that list goes out of
  // scope.
  Meldungsantworter_setzen({});
  EXPECT_EQ(meldungen, QStringList{QStringLiteral("Die Liste kann nicht weitergelesen werden.")});
  EXPECT_FALSE(m.canFetchMore({}));
  EXPECT_EQ(m.rowCount(), Block);
}

} // namespace
} // namespace velkaro
