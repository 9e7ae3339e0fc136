#pragma once
#include "core/Fenster.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

// The institution's own data of the current facility, changed under the
// master-data lock.
class Stammdaten : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Stammdaten(QWidget* eltern = nullptr);
  bool aktivieren() override;

  void Form_aktivieren(int modus);
  void PlausiKontrolle(int& fehler);
  void Stammdaten_anzeigen();
  void Stammdaten_speichern();

  bool ungespeichert() const { return ungespeichert_; }
  bool bearbeitet() const { return bearbeitung_; }

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  bool eingabe_gut();
  void aendern();
  void speichern();
  void ok();
  void abbrechen();
  void info();
  bool fehlerAn(int feld, const QString& text);

  QLineEdit* Text1[16] = {};
  QComboBox* Combo1;
  QComboBox* Combo2;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* cmdApply;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  bool ungespeichert_ = false;
  bool bearbeitung_ = false;
  bool schliessen_ = false;
};

} // namespace velkaro
