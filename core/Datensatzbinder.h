#pragma once
#include "core/Datenbank.h"
#include "core/Fehler.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTextEdit;
class QWidget;

namespace velkaro {

// The one reading of a typed amount as cents; nullopt when the text is no amount.
std::optional<int64_t> Eingabe_in_Cent(const QString& text);

// A box whose text cannot be stored; the form puts the focus on it.
class Eingabefehler : public Fehler {
public:
  Eingabefehler(const QString& meldung, QWidget* feld) : Fehler(meldung), feld_(feld) {}
  QWidget* feld() const { return feld_; }

private:
  QWidget* feld_;
};

// The row changed at another workstation since this form read it.
class Aenderungskonflikt : public Fehler {
public:
  using Fehler::Fehler;
};

// Binds a form's widgets to one row of one table: load a row by its key, begin an
// edit or a new row, discard, save. A save writes the bound fields and the fields the
// form sets in code as one statement in one transaction; inside it the row is read
// again, and a row that another workstation changed or deleted since it was read is
// not overwritten. Nothing is ever written except by speichern(), so closing a form
// loses pending input instead of storing it.
class Datensatzbinder {
public:
  enum class Zustand { Leer, Anzeige, Bearbeiten, Neu };
  // How a combo box stands for its field: by the position of the entry or by its
  // item data (Qt::UserRole).
  enum class Kombiart { Index, Daten };

  // Field names as the schema spells them.
  Datensatzbinder(QString tabelle, QString schluessel);

  void text(QLineEdit* feld, const char* name);
  void text(QTextEdit* feld, const char* name);
  // Whole cents, shown as "1234,50".
  void betrag(QLineEdit* feld, const char* name);
  // A date text "TT.MM.JJJJ" with its date number in the companion field.
  void datum(QLineEdit* feld, const char* name, const char* def_name);
  void ganzzahl(QLineEdit* feld, const char* name);
  void janein(QCheckBox* feld, const char* name);
  // ohne_auswahl: what is stored while no entry is selected; nullopt keeps the
  // stored value.
  void auswahl(QComboBox* feld, const char* name, Kombiart art, std::optional<int64_t> ohne_auswahl);

  // Shows the row with that key; false (and the bound widgets emptied) when there
  // is none.
  bool laden(int64_t id);
  // Starts editing the shown row, read afresh; false when it no longer exists.
  bool bearbeiten();
  // Empties the bound widgets for a row that does not exist yet.
  void neu();
  // Gives up pending input: the widgets show the row as read, and a new row is
  // forgotten.
  void verwerfen();

  // Fields the form writes in code, in the same statement as the bound ones.
  using Feldwerte = std::vector<std::pair<QString, Wert>>;
  // Runs inside the transaction before anything is written; throws to refuse.
  using Pruefung = std::function<void(Datenbank& db)>;
  // Stores the row and shows it as stored; returns its key. Throws Eingabefehler for
  // a box that holds no storable value, Aenderungskonflikt, or DatenbankFehler; the
  // widgets and the state are then left as they were.
  int64_t speichern(const Feldwerte& im_code = {}, const Pruefung& pruefung = {});

  Zustand zustand() const { return zustand_; }
  int64_t id() const { return id_; }
  // A stored value of the row as read (Null as "" or 0).
  QString gelesen_text(const char* name) const;
  int64_t gelesen_zahl(const char* name) const;
  bool gelesen_null(const char* name) const;

private:
  enum class Art { Text, Mehrzeilig, Betrag, Datum, Ganzzahl, JaNein, Auswahl };
  struct Bindung {
    Art art;
    QWidget* feld;
    QString name;
    QString def_name;
    Kombiart kombiart = Kombiart::Daten;
    std::optional<int64_t> ohne_auswahl;
  };
  // One stored value: Null or its text.
  struct Spalte {
    QString name;
    bool null = true;
    QString text;
    bool operator==(const Spalte&) const = default;
  };
  using Zeile = std::vector<Spalte>;

  std::optional<Zeile> lesen(Datenbank& db, int64_t id) const;
  // The row as a write leaves it; nothing when a written field is not among its columns.
  static std::optional<Zeile> mit_werten(Zeile zeile, const Feldwerte& werte);
  const Spalte* spalte(const char* name) const;
  void zeigen();
  void leeren();
  Feldwerte werte_der_felder() const;

  QString tabelle_;
  QString schluessel_;
  std::vector<Bindung> bindungen_;
  Zeile zeile_;
  int64_t id_ = 0;
  Zustand zustand_ = Zustand::Leer;
};

} // namespace velkaro
