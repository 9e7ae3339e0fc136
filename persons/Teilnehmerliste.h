#pragma once
#include "core/Datenbank.h"
#include "core/Listenfueller.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// One row of the participant list.
struct Teilnehmerzeile {
  int64_t id = 0;
  QString name, vorname;
};

// Every participant not deleted, by name and first name; with a condition (as
// Bedingung_anhaengen builds it, values bound) only those that match it.
std::vector<Teilnehmerzeile> Teilnehmerliste_laden(Datenbank& db, const Bedingung* bedingung = nullptr);

// The list's "Nr": the id with at least five digits.
QString Teilnehmer_Nr(int64_t id);

// Full-text search: the text anywhere in the name or the first name, case ignored.
bool Volltext_trifft(const QString& name, const QString& vorname, const QString& suchtext);
// Letter buttons: the name's first character is exactly the letter.
bool Name_beginnt_mit_Buchstabe(const QString& name, QChar buchstabe);
// Incremental search: the name begins with the typed text, case ignored.
bool Name_beginnt_mit(const QString& name, const QString& getippt);

} // namespace velkaro

#include "core/Schluesselfenster.h"

#include <QAbstractTableModel>
#include <optional>

namespace velkaro {

struct Teilnehmerlistenzeile {
  int64_t id = 0;
  QString name, vorname;
  bool name_null = false, vorname_null = false;
  int marke = -1; // search mark: -1 none, 0 hit, 1 no hit
  QString geburtsdatum, strasse; // read only by a list that shows them
};

// The participant list of the form, read lazily by key. Columns "Nr", "Name",
// "Vorname" and the hidden search mark "Select"; column 0 carries the id in TagRolle.
class Teilnehmerlistenmodell : public Schluesselfenster<Teilnehmerlistenzeile, QAbstractTableModel> {
public:
  using Zeile = Teilnehmerlistenzeile;

  explicit Teilnehmerlistenmodell(QObject* eltern = nullptr);

  // The optional condition (values bound) that every listed row meets besides not
  // being deleted. Takes effect at the next load.
  void bedingung_setzen(const Bedingung* bedingung);
  // Starts afresh at the beginning of the list; the search marks are dropped.
  void laden();
  // Starts afresh around a listed participant; its row, or -1 (then from the start).
  int laden_bei(int64_t id);
  // Orders the list by a column (0 Nr, 1 Name, 2 Vorname, 3 search mark) and reloads
  // it around the participant id (0: from the start); the marks stay.
  int sortieren(int spalte, int64_t id = 0);
  int sortierung() const { return sortierung_; }
  // Marks every participant whose name or first name contains the text (case ignored)
  // and orders the list by the mark, hits first; reloads from the start.
  void markieren(const QString& suchtext);
  bool markiert() const { return !suchtext_.isEmpty(); }
  // The first row whose name begins exactly with the letter (in name order), or whose
  // name begins with the typed text, case ignored (in the list's order); the window
  // is moved there. -1 when there is none.
  int buchstabe_finden(QChar buchstabe);
  int anfang_finden(const QString& getippt);

  int columnCount(const QModelIndex& eltern = {}) const override;
  QVariant data(const QModelIndex& index, int rolle = Qt::DisplayRole) const override;
  QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

protected:
  // mit_anschrift: the rows carry birth date and street as well.
  Teilnehmerlistenmodell(QObject* eltern, bool mit_anschrift);

private:
  QString auswahl() const;
  std::vector<Zeile> holen(const Zeile* anker, Richtung richtung, int anzahl, bool* weiter) const override;
  std::vector<Zeile> abschnitt_holen(int abschnitt, const Zeile* anker, Richtung richtung, int anzahl) const;
  bool vorher(const Zeile& a, const Zeile& b) const override;
  int marke(const Zeile& z) const;
  bool geteilt() const { return sortierung_ == 3 && markiert(); }
  std::optional<Zeile> lesen(int64_t id) const override;

  bool mit_anschrift_ = false;
  int sortierung_ = 1;
  QString suchtext_;
  std::optional<Bedingung> bedingung_;
};

} // namespace velkaro
