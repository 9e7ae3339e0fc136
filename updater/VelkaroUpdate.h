#pragma once
#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace velkaro::update {

// The updater's only window: the installation folder, its light, the run.
class VelkaroUpdate : public QDialog {
  Q_OBJECT
public:
  // orte: the folders where an installation is looked for when the window opens.
  explicit VelkaroUpdate(const QStringList& orte, QWidget* parent = nullptr);
  // Shows the folder chosen in Dir1 in Label1 and switches light and button.
  void Dateisetzen(int Modus);
  // Points the folder list at a folder (the search at start, tests).
  void Ordner_waehlen(const QString& pfad);

  QComboBox* Drive1;
  QTreeView* Dir1;
  QListWidget* File1;
  QLabel* Label1;
  QLabel* Picture1[2];
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();
  void Command3_Click();
  QString gewaehlt() const;
  QGroupBox* Frame1;
  QFileSystemModel* modell_;
};

} // namespace velkaro::update
