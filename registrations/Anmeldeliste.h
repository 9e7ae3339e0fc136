#pragma once
#include "core/Datenbank.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// The filters of the workbench as its controls hold them.
struct Anmeldefilter {
  int status = 0; // 0..3, -1 all
  int jahr = 0;   // year of registration, 0 all
  QString kursnummer = QStringLiteral("alle");
  QString von, bis;      // course-start period, "TT.MM.JJJJ" or empty
  int selektierfeld = 0; // 0 none, 1..12
  QString inhalt;        // what is sought in that field, as typed
};

// The query of the list with its bound values, or the message that stops it.
struct Anmeldeabfrage {
  // The whole query: every registration the filters take, in the query's own order.
  QString sql;
  std::vector<Wert> werte;
  // Set when the list must stay as it is (the period is incomplete or reversed).
  QString abbruch;
  // Shown before the list is read (a selection date that is no date; no rows then).
  QString hinweis;
  // The conditions alone (" where ..."), bound by werte, and the field of the query's
  // own order, so that the list can read a part of the rows in another order.
  QString filter;
  QString sortierfeld = QStringLiteral("Anmeldezeitpunkt");
};
// sortierfeld: "Anmeldezeitpunkt" (also for an empty text) or "Geburtstag".
Anmeldeabfrage Anmeldeabfrage_bauen(const Anmeldefilter& filter, const QString& sortierfeld);
// The order key of a date field of the query's own order: its text, Null as "", so
// that the key is never Null and an index of the template serves it.
QString Anmeldeordnung(const QString& sortierfeld);

inline constexpr int Anmeldespalten = 24;
struct Anmeldezeile {
  int64_t id = 0;
  std::array<QString, Anmeldespalten> spalten; // columns 1..24 at 0..23
};
// Runs the query on the registrations database: one row per registration.
std::vector<Anmeldezeile> Anmeldungen_lesen(const Anmeldeabfrage& abfrage);
// The row the query stands on ("select *" of the registrations table).
Anmeldezeile Anmeldezeile_aus(const Abfrage& q);
// Where the list's fields stand in a query's rows, found once for all its rows.
struct Anmeldefeldstellen {
  int id = 0;
  std::array<int, Anmeldespalten> feld{};
  explicit Anmeldefeldstellen(const Abfrage& q);
};
Anmeldezeile Anmeldezeile_aus(const Abfrage& q, const Anmeldefeldstellen& stellen);

// One row of the workbench list kept compact: the 24 column texts one after another
// in one string, so that a large list costs one allocation per row.
struct Anmeldelisteneintrag {
  int64_t id = 0;
  QString text;
  std::array<uint32_t, Anmeldespalten> ende{}; // where column i ends in text
  QStringView spalte(int i) const {
    const uint32_t anfang = i == 0 ? 0 : ende[static_cast<size_t>(i - 1)];
    return QStringView(text).mid(anfang, ende[static_cast<size_t>(i)] - anfang);
  }
};
Anmeldelisteneintrag Anmeldelisteneintrag_aus(const Anmeldezeile& z);

// The list's column headers and width shares (per mille).
struct Anmeldespalte {
  const char* titel;
  int promille;
};
extern const std::array<Anmeldespalte, Anmeldespalten> Anmeldelistenspalten;

// The distinct course numbers of the registrations: by course-start period when both
// texts are dates, else by year of registration (0: all), in order.
std::vector<QString> Anmeldekursnummern(const QString& von, const QString& bis, int jahr);
// The course number as stored that equals `nummer` (without regard to case) among the
// same registrations, by the course-number index; nothing when there is none.
std::optional<QString> Anmeldekursnummer_finden(const QString& nummer, const QString& von, const QString& bis,
                                                int jahr);

// Stores the processing status, the remark and the course mark of one registration;
// false when there is no such row.
bool Status_aendern(int64_t id, int status, const QString& bemerkung, bool in_kurs);

// Sets the course start of every registration that has a course number again from the
// main database, in one transaction; a registration whose course has no valid start
// keeps its date (an empty one gets today). Returns the number really changed.
int Kursbeginn_auffrischen();

} // namespace velkaro

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTreeView>
#include <functional>
#include <deque>

namespace velkaro {

// The workbench list, read lazily: it knows how many registrations the filters take
// and holds a window of rows that follow one another in the list's order; a row
// outside it is read by key (a block from the window's edge, or from the position)
// when it is asked for, so that opening and an action cost the same at 1,000 and at
// 100,000 registrations. The order is the query's own (time of registration or birth
// date) or the text of one column, then the query's own. Column 0 carries the id in
// TagRolle. A changed registration is replaced, moved or removed alone.
class Anmeldelistenmodell : public QAbstractTableModel {
public:
  // Rows read at a time (a few screens), and the most the window keeps.
  static constexpr int Block = 100;
  static constexpr int Fenster = 8 * Block;

  using QAbstractTableModel::QAbstractTableModel;
  // Reads the list afresh: the count and the first block. spalte: the 0-based column
  // whose text orders the list, -1 the query's own order (also for columns 1 and 12,
  // which the query orders itself). Throws when the database fails; the list is then
  // as it was.
  void laden(const Anmeldeabfrage& abfrage, int spalte);
  // The same filters in another order, from the start.
  void sortieren(int spalte);
  int spalte() const { return spalte_; }
  int zeilen() const { return anzahl_; }
  // The row at a position, read when it is not at hand; nullptr beyond the end or
  // when reading failed.
  const Anmeldelisteneintrag* zeile(int i) const;
  // The position of a registration among the rows at hand, -1 when it is not there.
  int zeile_von(int64_t id) const;
  // After an action on a listed registration: reads it again and replaces its row,
  // moves it where the order now wants it, or removes it when the filters no longer
  // take it.
  void zeile_erneuern(int64_t id);
  // A typed text: the first row from position ab on (round to the top again) whose text
  // in the column the list is ordered by begins with it, whatever its case; the window
  // moves there. Found by the order's index, not by reading the rows in between. When
  // the list stands in the order of a date, the text is sought in column `sonst`.
  // -1 when no row begins so.
  int anfang_finden(const QString& getippt, int ab, int sonst = -1);
  // Every row of the list in its order (the export, the batch run); the statement is
  // finished when this returns.
  std::vector<Anmeldezeile> alle_zeilen() const;
  // Rows read from the database since the last load (for tests and measurements).
  int64_t gelesen() const { return gelesen_; }

  int rowCount(const QModelIndex& eltern = {}) const override;
  int columnCount(const QModelIndex& eltern = {}) const override;
  QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
  QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

private:
  struct Eintrag {
    Anmeldelisteneintrag zeile;
    std::vector<Wert> schluessel; // the order key, the id last
  };
  enum class Richtung { Nach, Vor };
  Eintrag eintrag_aus(const Abfrage& q, const Anmeldefeldstellen& stellen, size_t schluessel) const;
  std::vector<QString> schluesselausdruecke() const;
  QString auswahl() const;
  // Up to anzahl rows after (or before, nearest first) the anchor; without one from
  // the start (or the end), passing over `ueberspringen` rows.
  std::vector<Eintrag> lesen(const Eintrag* anker, Richtung richtung, int anzahl, int ueberspringen = 0) const;
  std::optional<Eintrag> lesen(int64_t id) const;
  int64_t zaehlen(const Eintrag* vor = nullptr) const;
  const Eintrag* holen(int i) const;
  void springen(int i) const;
  // The first row after the anchor (from the start without one) whose text in a
  // column begins with the typed text; the column's expression first when ordered by it.
  std::optional<Eintrag> erster_treffer(int spalte, const QString& getippt, const Eintrag* anker) const;
  // Puts the window round a row found by key at position pos.
  void fenster_um(Eintrag e, int pos);
  // Another workstation changed the rows since the count: counted again after the
  // current event, and the list's end adjusted.
  void nachzaehlen_spaeter() const;
  void nachzaehlen();

  Anmeldeabfrage abfrage_;
  bool geladen_ = false;
  int spalte_ = -1;
  int anzahl_ = 0;
  mutable std::deque<Eintrag> fenster_;
  mutable int anfang_ = 0; // position of the window's first row
  // Positions from here on had no row when they were read (the list shrank meanwhile).
  mutable int grenze_ = 0;
  mutable bool gestoert_ = false, nachzaehlen_geplant_ = false;
  mutable int64_t gelesen_ = 0;
};

// The view of the workbench list: a typed text is found by the model's query, never by
// walking every row as the tree view itself would.
class Anmeldelistenansicht : public QTreeView {
public:
  using QTreeView::QTreeView;
  void keyboardSearch(const QString& text) override;
  // Over another model: how it finds the text typed (the row to look from, the current
  // column) and returns the row found, -1 none.
  using Suche = std::function<int(const QString& getippt, int ab, int spalte)>;
  void suche_setzen(Suche suche) { suche_ = std::move(suche); }

private:
  Suche suche_;
  QString getippt_;
  QElapsedTimer seit_;
};

} // namespace velkaro
