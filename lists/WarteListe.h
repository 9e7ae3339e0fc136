#pragma once
#include "lists/Wartelistenlauf.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velkaro {

// The dialog "Warteliste": all waiting participants, those of one course class or of
// one group (tree), optionally by surname, sorted; printed, previewed or exported.
class WarteListe : public QDialog {
  Q_OBJECT
public:
  explicit WarteListe(QWidget* eltern = nullptr);

  Wartelistenwahl Parameter_sammeln() const;
  Listenergebnis Drucken();
  Listenergebnis Anzeigen();
  Listenergebnis Exportieren();
  void Baum_gewaehlt();
  void Form_aktivieren(bool an);

  QTreeWidget* TreeView1 = nullptr;
  std::array<QLineEdit*, 2> Text1{};      // class and group
  QLineEdit* Text2 = nullptr;             // surname
  std::array<QComboBox*, 1> Combo3{};     // sort field
  QComboBox* Combo4 = nullptr;            // printer
  QComboBox* Combo1 = nullptr;            // sort direction
  std::array<QRadioButton*, 2> Option1{}; // search mode
  std::array<QPushButton*, 2> Command4{}; // "Optionen"
  QGroupBox* Frame2 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr;

protected:
  void reject() override;

private:
  void aufbauen();
  Listenergebnis Ausgeben(int ziel);
  bool Klasse_gewaehlt = false;
};

} // namespace velkaro
