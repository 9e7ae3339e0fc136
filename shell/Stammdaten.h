#pragma once
#include "core/Schreibbefehle.h"
#include "core/Feldtabelle.h"
#include "core/Fenster.h"
#include "core/Sperrensatz.h"
#include "core/Stammdaten.h"
#include "core/Zeichenfilter.h"

#include <QDialog>

#include <array>
#include <span>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velkaro {

// The institution's own data of the current facility, changed under the
// master-data lock.
class Stammdaten : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  // The fields, each its element (line) of stamm.dat.
  using Feld = Stammzeile::Zeile;

  // One row of the field table: the characters a box keeps, and where the field
  // stands on the form (column 1, or 2 beside the line's first field).
  struct Zeile : Formularfeld<Feld, Zeichenart> {
    int zeile;
    int spalte = 1;
    bool liste = false; // a fixed list instead of a box
  };
  // In the order of making, which is the order of Tab and Enter.
  static std::span<const Zeile> Felder();

  explicit Stammdaten(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // Its writing commands; the master data change below level 3.
  static std::span<const Schreibbefehl<Stammdaten>> Schreibbefehle();

  // The modes of Form_aktivieren; other values change nothing.
  enum Modus : int { Ansicht = 0, Bearbeitung = 1 };
  void Form_aktivieren(int modus);
  void PlausiKontrolle(int& fehler);
  void Stammdaten_anzeigen();
  void Stammdaten_speichern();

  bool ungespeichert() const { return ungespeichert_; }
  bool bearbeitet() const { return bearbeitung_; }

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  void reject() override;

private:
  void felder_anlegen();
  void felder_anordnen(QGridLayout* raster);
  QWidget* feld(Feld f) const { return felder_[static_cast<std::size_t>(f)]; }
  QLineEdit* textfeld(Feld f) const;
  bool eingabe_gut();
  void aendern();
  void speichern();
  void ok();
  void abbrechen();
  void info();
  bool fehlerAn(Feld feld, const QString& text);

  // The controls of the field table, by element.
  std::array<QWidget*, 20> felder_{};
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* cmdApply;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  bool ungespeichert_ = false;
  bool bearbeitung_ = false;
  bool schliessen_ = false;
  // The master data's lock while editing.
  Sperrensatz sperren_;
};

} // namespace velkaro
