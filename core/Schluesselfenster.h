#pragma once
#include "core/Fehler.h"
#include "core/Meldungen.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace velkaro {

// What a view may tell a list read by key, whatever its rows.
class Schluesselliste {
public:
  virtual ~Schluesselliste() = default;
  // While it rests, the list reads no further rows for the view.
  void nachladen_ruhen(bool ruhen) { ruht_ = ruhen; }

protected:
  bool ruht_ = false;
};

// A list model read lazily by key: it holds a window of rows that follow one another
// in the list's order and reads the next (or the previous) block by key when the view
// reaches an end, so that opening, a save and a look-up read a screen of rows whatever
// the size of the table. Modell is the Qt model class it stands on; Zeile has an id.
// The derived model says how rows are read (holen, lesen) and what its order is (vorher).
template <class Zeile, class Modell>
class Schluesselfenster : public Modell, public Schluesselliste {
public:
  // Rows read at a time (a few screens).
  static constexpr int Block = 100;

  int zeile_von(int64_t id) const {
    const auto it = std::find_if(zeilen_.begin(), zeilen_.end(), [id](const Zeile& z) { return z.id == id; });
    return it == zeilen_.end() ? -1 : static_cast<int>(it - zeilen_.begin());
  }
  int64_t id(int zeile) const { return zeile >= 0 && zeile < rowCount() ? zeilen_[static_cast<size_t>(zeile)].id : 0; }
  const Zeile& zeile(int z) const { return zeilen_[static_cast<size_t>(z)]; }
  // Whether rows come before the window's first one; davor_laden reads a block of
  // them and returns how many came.
  bool mehr_davor() const { return mehr_davor_; }
  int davor_laden() {
    if (!mehr_davor_ || zeilen_.empty()) return 0;
    bool weiter = false;
    std::vector<Zeile> davor = holen(&zeilen_.front(), Richtung::Vor, Block, &weiter);
    mehr_davor_ = weiter;
    if (davor.empty()) return 0;
    const int n = static_cast<int>(davor.size());
    this->beginInsertRows({}, 0, n - 1);
    zeilen_.insert(zeilen_.begin(), std::make_move_iterator(davor.rbegin()), std::make_move_iterator(davor.rend()));
    this->endInsertRows();
    return n;
  }

  // After a save or a delete: reads that one row again and puts it where the order
  // wants it, or takes it out when it is no longer listed.
  void zeile_erneuern(int64_t id) {
    const int alt = zeile_von(id);
    if (alt >= 0 && !am_platz_) zeile_entfernen(alt);
    const std::optional<Zeile> z = lesen(id);
    if (alt >= 0 && am_platz_) {
      if (z && bleibt_stehen(alt, *z)) {
        zeilen_[static_cast<size_t>(alt)] = *z;
        // Through the item model: a list model keeps its column count to itself.
        const QAbstractItemModel& modell = *this;
        emit this->dataChanged(this->index(alt, 0), this->index(alt, modell.columnCount() - 1));
        return;
      }
      zeile_entfernen(alt);
    }
    if (!z) return;
    const auto stelle = std::lower_bound(zeilen_.begin(), zeilen_.end(), *z,
                                         [this](const Zeile& a, const Zeile& b) { return vorher(a, b); });
    const int zeile = static_cast<int>(stelle - zeilen_.begin());
    // Outside the window the row is read when the view gets there.
    if ((zeile == 0 && mehr_davor_) || (zeile == rowCount() && mehr_danach_)) return;
    this->beginInsertRows({}, zeile, zeile);
    zeilen_.insert(zeilen_.begin() + zeile, *z);
    this->endInsertRows();
  }

  int rowCount(const QModelIndex& eltern = {}) const override {
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
  }
  bool canFetchMore(const QModelIndex& eltern) const override {
    return !eltern.isValid() && mehr_danach_ && !ruht_;
  }
  void fetchMore(const QModelIndex& eltern) override {
    if (eltern.isValid() || !mehr_danach_ || zeilen_.empty()) return;
    try {
      bool weiter = false;
      std::vector<Zeile> ab = holen(&zeilen_.back(), Richtung::Nach, Block, &weiter);
      mehr_danach_ = weiter;
      if (ab.empty()) return;
      const int n = rowCount();
      this->beginInsertRows({}, n, n + static_cast<int>(ab.size()) - 1);
      zeilen_.insert(zeilen_.end(), std::make_move_iterator(ab.begin()), std::make_move_iterator(ab.end()));
      this->endInsertRows();
    } catch (const Fehler& e) {
      // Called by the view while it scrolls: the rest is read again at the next load.
      mehr_danach_ = false;
      Meldung(e.meldung(), Kritisch);
    }
  }

protected:
  enum class Richtung { Nach, Vor };

  // am_platz: a renewed row that stays between its neighbours changes in place
  // instead of being taken out and put in again.
  Schluesselfenster(QObject* eltern, bool am_platz) : Modell(eltern), am_platz_(am_platz) {}

  // Up to anzahl rows after (or before, nearest first) the anchor; none: from the
  // start (or the end). Sets *weiter when the list goes on beyond them.
  virtual std::vector<Zeile> holen(const Zeile* anker, Richtung richtung, int anzahl, bool* weiter) const = 0;
  // The listed row of that id, nullopt when it is not listed.
  virtual std::optional<Zeile> lesen(int64_t id) const = 0;
  // The list's order.
  virtual bool vorher(const Zeile& a, const Zeile& b) const = 0;

  // Starts afresh around the row (half a block before it, a block after it) or, without
  // one, at the beginning of the list; returns its row, or -1.
  int springen(const std::optional<Zeile>& mitte) {
    std::vector<Zeile> davor, ab;
    bool vor = false, nach = false;
    if (mitte) {
      davor = holen(&*mitte, Richtung::Vor, Block / 2, &vor);
      ab = holen(&*mitte, Richtung::Nach, Block, &nach);
      ab.insert(ab.begin(), *mitte);
    } else {
      ab = holen(nullptr, Richtung::Nach, Block, &nach);
    }
    this->beginResetModel();
    zeilen_.assign(std::make_move_iterator(davor.rbegin()), std::make_move_iterator(davor.rend()));
    zeilen_.insert(zeilen_.end(), std::make_move_iterator(ab.begin()), std::make_move_iterator(ab.end()));
    mehr_davor_ = vor;
    mehr_danach_ = nach;
    this->endResetModel();
    return mitte ? static_cast<int>(davor.size()) : -1;
  }

  std::vector<Zeile> zeilen_;
  bool mehr_davor_ = false, mehr_danach_ = false;

private:
  // Still between its neighbours, and not at an edge beyond which rows are unread:
  // the row changes in place and the view keeps its layout.
  bool bleibt_stehen(int alt, const Zeile& z) const {
    const bool vorn = alt > 0 ? !vorher(z, zeilen_[static_cast<size_t>(alt - 1)]) : !mehr_davor_;
    const bool hinten = alt + 1 < rowCount() ? !vorher(zeilen_[static_cast<size_t>(alt + 1)], z) : !mehr_danach_;
    return vorn && hinten;
  }
  void zeile_entfernen(int zeile) {
    this->beginRemoveRows({}, zeile, zeile);
    zeilen_.erase(zeilen_.begin() + zeile);
    this->endRemoveRows();
  }

  bool am_platz_;
};

// A tree view over a list read by key. Qt's tree view reads on at every full layout of
// its rows (after a row moved, came or went), so each save that moved a row read another
// block and the window grew by a block a save; once the rows read fill the view, more are
// read only when the user scrolls to the end of them.
class Schluesselansicht : public QTreeView {
public:
  using QTreeView::QTreeView;
  void doItemsLayout() override {
    auto* liste = dynamic_cast<Schluesselliste*>(model());
    // A row is at least a line of the view's font high.
    const bool voll = liste && model()->rowCount() * fontMetrics().height() >= viewport()->height();
    if (voll) liste->nachladen_ruhen(true);
    QTreeView::doItemsLayout();
    if (voll) liste->nachladen_ruhen(false);
  }
};

} // namespace velkaro
