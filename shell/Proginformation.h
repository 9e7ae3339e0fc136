#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace velkaro {

// The about box: title, own version, the maker's address block and the result of the
// internet version query.
class Proginformation : public QDialog {
  Q_OBJECT
public:
  explicit Proginformation(QWidget* eltern = nullptr);
  void StartSysInfo();

private:
  QLabel* lblTitle;
  QLabel* lblDescription;
  QLabel* lblVersion;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label5;
  QLabel* Image1;
  QPushButton* cmdSysInfo;
  QPushButton* cmdOK;
};

} // namespace velkaro
