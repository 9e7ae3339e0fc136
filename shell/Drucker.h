#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace velkaro {

// One printer as the system offers it, with the setting codes the dialog shows.
struct Druckerinfo {
  QString name;
  QString treiber;
  QString anschluss;
  int papierformat = 0;
  int papierschacht = 0;
  int qualitaet = 0;
};

// The printers installed on this machine, in the system's order.
std::vector<Druckerinfo> Installierte_Drucker();
// Tests replace the printing system's list.
void Druckerliste_setzen(std::function<std::vector<Druckerinfo>()> liste);

QString druckqualitaet(int code);
QString papierschacht(int code);
QString papierformat(int code);

// Selects the printer recorded in drucker.dat for this workstation and user.
void Drucker_voreinstellen(int& fehler);
// Selects an installed printer by name (without regard to case).
void Drucker_waehlen(const QString& name, bool& gefunden);
// The tooltip of the main window's printer icon: the device reports go to now, with no
// printer the PDF file that takes them.
QString Druckersymbol_Tipp();
// Records the current printer for this workstation and user in drucker.dat.
// Throws DateiFehler when the file cannot be written.
void Druckerwahl_speichern();

// The printer settings dialog.
class Drucker : public QDialog {
  Q_OBJECT
public:
  explicit Drucker(QWidget* eltern = nullptr);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void auswahlGeaendert(int index);
  void ok();
  std::vector<Druckerinfo> drucker_;
  QComboBox* Combo1;
  QLabel* Label1[6] = {};
  QLabel* Hinweis;
  QPushButton* Command1;
  QPushButton* Command2;
};

} // namespace velkaro
