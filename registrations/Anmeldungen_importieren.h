#pragma once
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace velkaro {

// "Anmeldungen importieren": lists the registration files waiting in the facility's
// registrations folder and imports all of them into the registrations database.
class Anmeldungen_importieren : public QDialog {
  Q_OBJECT
public:
  explicit Anmeldungen_importieren(QWidget* eltern = nullptr);

  void Dateiliste_auffrischen();
  void Command1_Click(); // "Abbrechen"
  void Command2_Click(); // "Daten importieren"

  QListWidget* File1;
  QPushButton* Command1;
  QPushButton* Command2;
};

} // namespace velkaro
