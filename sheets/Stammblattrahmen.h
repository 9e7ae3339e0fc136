#pragma once
// The frame that every master sheet is built on: printer and page set-up, the head
// columns, the head, section headings, caption/value pairs and the end of the job.
#include "core/Fehler.h"
#include "core/Meldungen.h"
#include "output/Ausgabe.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace velkaro {

class Abfrage;

struct Stammblatt {
  Seitenlayout l{};
  Kopflayout kl;
  Kopftexte kt;
  int y = 0;

  // Sets up the printer in the orientation and fills the page layout: left margin 12,
  // top margin as given.
  void Drucker(int ausrichtung, int oben);
  // Erases the head layout and fills columns 1, 2, ... with (x, alignment).
  void Spalten(std::initializer_list<std::pair<int, int>> spalten);
  void Kopf(int dokumenttyp, int ausrichtung);
  // The section heading at y; y moves to the section's first line.
  int Abschnitt(const QString& titel);
  // A block of hoehe mm from y on that would reach the footer rule goes onto a new page
  // under the sheet's head, as the lists move their rows.
  void Platz_fuer(int hoehe, int dokumenttyp, int ausrichtung);
  // Captions regular, values bold, at the column's x and alignment.
  void Beschriftung(int spalte, const QString& text, int zeile, int groesse = 9) const;
  void Wert(int spalte, const QString& text, int zeile, int groesse = 9, int max_breite = 0) const;
  void Paar(int spalte, const QString& beschriftung, const QString& wert, int zeile) const {
    Beschriftung(spalte, beschriftung, zeile);
    Wert(spalte + 1, wert, zeile);
  }
};

// Runs one sheet: `lesen` gathers everything from the database before the first page is
// drawn, so a database failure leaves no half-printed job; it returns false when the
// record is missing (after its message). `drucken` draws and ends the job. A database
// failure is shown once; status becomes 1 on every failure, a missing record included.
// True when the sheet was printed.
template <class Lesen, class Drucken> bool Stammblatt_ausfuehren(int& status, Lesen&& lesen, Drucken&& drucken) {
  try {
    if (!lesen()) {
      status = 1;
      return false;
    }
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    status = 1;
    return false;
  }
  try {
    drucken();
  } catch (const Fehler& f) {
    // Nothing is read while drawing; should it fail all the same, the job ends here.
    Meldung(f.meldung(), Kritisch);
    Druck_beenden();
    status = 1;
    return false;
  }
  // A printer failure has been told by the engine already.
  if (!Druck_beenden()) {
    status = 1;
    return false;
  }
  return true;
}

// One row read whole, so that the printing holds no statement open. Fields by name
// without regard to case; a field the row lacks is a database error, as in Abfrage.
class Satz {
public:
  Satz() = default;
  explicit Satz(const Abfrage& q);
  bool istNull(const char* feld) const;
  // Null reads as the empty text and as 0.
  QString text(const char* feld) const;
  int64_t zahl(const char* feld) const;
  QDate datum(const char* feld) const;
  // "Name, Vorname": the name when there is one, then ", " and the first name when
  // there is one.
  QString Name_Vorname(const char* name, const char* vorname) const;
  // "Plz Ort": the postal code and a blank when there is one, then the town.
  QString Plz_Ort(const char* plz, const char* ort) const;
  // A whole number as decimal text, empty for Null.
  QString Zahltext(const char* feld) const;
  // A yes/no field that holds yes (the old databases' True or Wahr).
  bool ja(const char* feld) const { return zahl(feld) != 0; }

private:
  struct Feld {
    QString name, text;
    int64_t zahl = 0;
    bool null = true;
  };
  const Feld& feld(const char* name) const;
  std::vector<Feld> felder_;
};

// The first row of a query; nullopt when it has none.
std::optional<Satz> Erster_Satz(Abfrage&& q);
std::vector<Satz> Alle_Saetze(Abfrage&& q);

// Shown when the sheet's record does not exist.
QString Fehlermeldung_Ausgabe(const QString& was);

} // namespace velkaro
