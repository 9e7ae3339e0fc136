#pragma once
#include "lists/Listenabfragen.h"
#include "lists/Listenrahmen.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velkaro {

// The dialog "Stammdatenlisten": the list kind (preselected from Aufrufmodus_Listen),
// up to two sort and two selection criteria, sort direction, search mode and printer;
// then the list printed, previewed or exported. It stays open for the next list.
class DruckListen : public QDialog {
  Q_OBJECT
public:
  explicit DruckListen(QWidget* eltern = nullptr);

  // The checks of every command: the choices into `wahl`; false after the message of
  // the first missing entry (its field gets the focus), or without one when no list
  // kind is chosen.
  bool Eingaben_pruefen(Listenwahl& wahl);
  // The three commands.
  Listenergebnis Drucken();
  Listenergebnis Anzeigen();
  Listenergebnis Exportieren();

  void Kriterien_einstellen(int listenart);
  void Bedienelemente_freigeben(bool an);

  std::array<QComboBox*, 3> Combo1{};     // list kind, main and secondary sort
  std::array<QComboBox*, 2> Combo2{};     // main and secondary selection
  std::array<QLineEdit*, 2> Text1{};      // their search texts
  QComboBox* Combo3 = nullptr;            // printer
  QComboBox* Combo4 = nullptr;            // sort direction
  QComboBox* Combo5 = nullptr;            // payment type, over Text1(1)
  std::array<QRadioButton*, 2> Option1{}; // search mode
  std::array<QPushButton*, 2> Command4{}; // "Optionen"
  QPushButton* Command1 = nullptr;        // close
  QPushButton* Command2 = nullptr;        // print
  QPushButton* Command3 = nullptr;        // preview
  QPushButton* Command5 = nullptr;        // export
  QPushButton* Command6 = nullptr;        // OK of the options panel
  QGroupBox* Frame2 = nullptr;            // options panel

protected:
  void reject() override;

private:
  void aufbauen();
  void Auswahlfelder_fuellen(int listenart);
  void Kriterienliste_fuellen(QComboBox* box, int liste, int variante, int position);
  void Selektion_gewaehlt(int zeile);
  int Listenart() const;
  Listenergebnis Ausgeben(int ziel);
};

} // namespace velkaro
