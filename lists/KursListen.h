#pragma once
#include "lists/Kurslistenlauf.h"

#include <QDialog>
#include <QList>
#include <QIcon>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velkaro {

// The dialog "Kurslisten": the course list or the free places, narrowed by course
// class or group (tree), course numbers, year or begin and end period, lecturer and
// internal or external, sorted, then printed, previewed or exported.
class KursListen : public QDialog {
  Q_OBJECT
public:
  explicit KursListen(QWidget* eltern = nullptr);

  // The checks of every command; false after the message of the first wrong entry.
  bool Kursauswahl_pruefen(Kurslistenwahl& wahl);
  Listenergebnis Drucken();
  Listenergebnis Anzeigen();
  Listenergebnis Exportieren();
  // A click on a node of the tree.
  void Baum_gewaehlt();

  QTreeWidget* TreeView1 = nullptr;
  QComboBox* Combo5 = nullptr;        // list type
  std::array<QLineEdit*, 2> Text1{};  // class and group (display)
  std::array<QLineEdit*, 6> Text2{};  // numbers from/to, begin from/to, end from/to
  std::array<QComboBox*, 2> Combo1{}; // year, internal/external
  QComboBox* Combo2 = nullptr;        // lecturer
  std::array<QComboBox*, 2> Combo3{}; // main and secondary sort
  QComboBox* Combo4 = nullptr;        // printer
  QPushButton* Command1 = nullptr;    // close
  QPushButton* Command2 = nullptr;    // preview
  QPushButton* Command3 = nullptr;    // print
  QPushButton* Command4 = nullptr;    // export

protected:
  void reject() override;

private:
  void aufbauen();
  void Kurslisten_Felder_fuellen(int art);
  void Hauptsortierung_festlegen();
  Listenergebnis Ausgeben(int ziel);
  bool Klasse_gewaehlt = false;
};

} // namespace velkaro
