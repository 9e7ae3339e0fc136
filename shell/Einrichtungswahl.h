#pragma once
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace velkaro {

// Lets the signed-on user choose the facility to work in among those with rights.
// OK sets Einrichtung_Nr and sets the facility up at once; Abbrechen changes nothing.
class Einrichtungswahl : public QDialog {
  Q_OBJECT
public:
  explicit Einrichtungswahl(QWidget* eltern = nullptr);

  void Command1_Click();
  void Command2_Click();

  // One line of the list: "002     A   B".
  static QString Listenzeile(int einrichtung);

  QListWidget* List1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
};

} // namespace velkaro
