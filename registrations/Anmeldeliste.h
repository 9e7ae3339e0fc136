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
  int status = 0;            // 0..3, -1 all
  int jahr = 0;              // year of registration, 0 all
  QString kursnummer = QStringLiteral("alle");
  QString von, bis;          // course-start period, "TT.MM.JJJJ" or empty
  int selektierfeld = 0;     // 0 none, 1..12
  QString inhalt;            // what is sought in that field, as typed
};

// The query of the list with its bound values, or the message that stops it.
struct Anmeldeabfrage {
  QString sql;
  std::vector<Wert> werte;
  // Set when the list must stay as it is (the period is incomplete or reversed).
  QString abbruch;
  // Shown before the list is read (a selection date that is no date; no rows then).
  QString hinweis;
  // Where the order clause begins in sql, so that one row can be read with the same filters.
  qsizetype ordnung = 0;
};
// sortierfeld: "Anmeldezeitpunkt" (also for an empty text) or "Geburtstag".
Anmeldeabfrage Anmeldeabfrage_bauen(const Anmeldefilter& filter, const QString& sortierfeld);

inline constexpr int Anmeldespalten = 24;
struct Anmeldezeile {
  int64_t id = 0;
  std::array<QString, Anmeldespalten> spalten;  // columns 1..24 at 0..23
};
// Runs the query on the registrations database: one row per registration.
std::vector<Anmeldezeile> Anmeldungen_lesen(const Anmeldeabfrage& abfrage);
// The row the query stands on ("select *" of the registrations table).
Anmeldezeile Anmeldezeile_aus(const Abfrage& q);

// One row of the workbench list kept compact: the 24 column texts one after another
// in one string, so that a large list costs one allocation per row.
struct Anmeldelisteneintrag {
  int64_t id = 0;
  QString text;
  std::array<uint32_t, Anmeldespalten> ende{};  // where column i ends in text
  QStringView spalte(int i) const {
    const uint32_t anfang = i == 0 ? 0 : ende[static_cast<size_t>(i - 1)];
    return QStringView(text).mid(anfang, ende[static_cast<size_t>(i)] - anfang);
  }
};
Anmeldelisteneintrag Anmeldelisteneintrag_aus(const Anmeldezeile& z);
Anmeldezeile Anmeldezeile_von(const Anmeldelisteneintrag& e);
// The rows of the query, compact; the statement is finished when this returns.
std::vector<Anmeldelisteneintrag> Anmeldelisteneintraege_lesen(const Anmeldeabfrage& abfrage);
// The one registration id as the query's filters see it; none when it no longer meets them.
std::optional<Anmeldelisteneintrag> Anmeldelisteneintrag_lesen(const Anmeldeabfrage& abfrage, int64_t id);

// The list's column headers and width shares (per mille).
struct Anmeldespalte {
  const char* titel;
  int promille;
};
extern const std::array<Anmeldespalte, Anmeldespalten> Anmeldelistenspalten;

// The distinct course numbers of the registrations: by course-start period when both
// texts are dates, else by year of registration (0: all), in order.
std::vector<QString> Anmeldekursnummern(const QString& von, const QString& bis, int jahr);

// Stores the processing status, the remark and the course mark of one registration;
// false when there is no such row.
bool Status_aendern(int64_t id, int status, const QString& bemerkung, bool in_kurs);

// Sets the course start of every registration that has a course number again from the
// main database, in one transaction; a registration whose course has no valid start
// keeps its date (an empty one gets today). Returns the number really changed.
int Kursbeginn_auffrischen();

} // namespace velkaro

#include <QAbstractTableModel>

namespace velkaro {

// The workbench list: the 24 columns over compact rows; column 0 carries the id in
// TagRolle. A changed registration is replaced or removed alone.
class Anmeldelistenmodell : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  void setzen(std::vector<Anmeldelisteneintrag> zeilen);
  // Orders the rows by the text of one column (0-based), equal texts keeping their order.
  void sortieren(int spalte);
  const Anmeldelisteneintrag& zeile(int i) const { return zeilen_[static_cast<size_t>(i)]; }
  int zeilen() const { return static_cast<int>(zeilen_.size()); }
  // The row of the registration, -1 when it is not listed.
  int zeile_von(int64_t id) const;
  void ersetzen(int i, Anmeldelisteneintrag e);
  void entfernen(int i);

  int rowCount(const QModelIndex& eltern = {}) const override;
  int columnCount(const QModelIndex& eltern = {}) const override;
  QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
  QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

private:
  std::vector<Anmeldelisteneintrag> zeilen_;
};

} // namespace velkaro
