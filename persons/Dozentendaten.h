#pragma once
#include "core/Listenfueller.h"
#include "core/Schluesselfenster.h"

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// What the lecturer form reads and writes besides its bound row.

// A typed rate or expense as cents: empty is 0, nullopt for a text that is no amount.
std::optional<int64_t> Honorar_in_Cent(const QString& text);

// The text cut to the declared width of that field of table dozent (unchanged for a
// field without a width).
QString Feldlaenge_begrenzen(const QString& text, const char* feld);
// Declared width of doz_kursarten, 0 when it has none.
int Kursarten_Feldgroesse();

// Deletes the lecturer unless a course names him as its lecturer, whatever its
// state; the check and the delete are one transaction. grund: 1 courses exist,
// 0 no such row.
bool Dozent_loeschen(int64_t doz_id, int& grund);

// One row of the held-courses list.
struct Gehaltener_Kurs {
  int64_t kur_id = 0;
  QString gruppe;   // art_bezeichnung of the course's group, "" without one
  QString zeitraum; // "begin - end", "o.A." for a missing date
  QString nummer;
  QString bezeichnung;
};
// The lecturer's courses by begin date.
std::vector<Gehaltener_Kurs> Gehaltene_Kurse(int64_t doz_id);

// The letter filter of the lecturer list: buttons 0..25 "A".."Z", 26 "Ä", 27 "Ö",
// 28 "Ü", 29 "alle". Sets the list mode (1 filtered, 0 all) and returns the
// condition on the last name.
Bedingung Buchstabenfilter(int knopf, const QString& beschriftung, int& filtermodus);
inline constexpr int Buchstabenknoepfe = 30;
QString Buchstabe(int knopf);

struct Dozentenlistenzeile {
  int64_t id = 0;
  QString name, vorname;
  bool name_null = false;
};

// The lecturer list of the form, read lazily by key in name order (the id breaks
// ties). Each row shows "00017  Name, Vorname" and carries doz_id in TagRolle.
class Dozentenlistenmodell : public Schluesselfenster<Dozentenlistenzeile, QAbstractListModel> {
public:
  using Zeile = Dozentenlistenzeile;

  explicit Dozentenlistenmodell(QObject* eltern = nullptr);

  // The optional condition on the lecturer (values bound, as Buchstabenfilter builds
  // it) that every listed row meets. Takes effect at the next load.
  void bedingung_setzen(const Bedingung* bedingung);
  bool gefiltert() const { return bedingung_.has_value(); }
  // Starts afresh around a listed lecturer: its row, or -1 when it is not listed
  // (then the window starts at the beginning of the list).
  int laden_bei(int64_t id);

  QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;

private:
  std::vector<Zeile> holen(const Zeile* anker, Richtung richtung, int anzahl, bool* weiter) const override;
  std::optional<Zeile> lesen(int64_t id) const override;
  bool vorher(const Zeile& a, const Zeile& b) const override;

  std::optional<Bedingung> bedingung_;
};

} // namespace velkaro
