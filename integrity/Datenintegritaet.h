#pragma once
#include "core/Fenster.h"
#include "integrity/Testbericht.h"

#include <QDialog>
#include <QPixmap>
#include <array>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace velkaro {

// The pictures of the dialog: the small images of the test rows (1 a person, 2 a group,
// 3 a red ball, 4 an atom, 5 a sheet with a red pen, 6 a document) and the status
// images (1 not run, 2 no fault, 3 faults, 4 only uncritical faults, 5 the test could
// not run to its end).
QPixmap Testbild(int nummer);
QPixmap Statusbild(int nummer);

// The dialog "Datenintegrität": the seven consistency tests in a list with a status
// image beside each, their report, and its printout.
class Datenintegritaet : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Datenintegritaet(QWidget* eltern = nullptr);
  // Refuses (and closes) for a user whose level does not allow the tests.
  bool aktivieren() override;

  // "&Test starten": the seven tests in row order, then the overall result.
  void Command2_Click();
  // A click in the test list: the report's caret to the clicked test's section.
  void ListView1_Click();
  // "&Drucken": asks, then prints the report.
  void Command3_Click();
  // "&Abbrechen".
  void Command1_Click();

  // The status image a row shows (0 none yet).
  int Statusbildnummer(int zeile) const;

  QGroupBox* Frame1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  std::array<QLabel*, 10> Picture2{};
  QGroupBox* Frame2 = nullptr;
  QPlainTextEdit* RichTextBox1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;

private:
  void Form_Load();
  void Testliste_einrichten();
  void Testliste_fuellen();
  void Teststatus_zuruecksetzen();
  // Shows image `bild` beside row `zeile` (0-based) and raises zeile by 1.
  void Teststatus_anzeigen(int& zeile, int bild);
  // Brings the report box up to the report text.
  void Bericht_nachfuehren();

  Testbericht bericht_;
  int angezeigt_ = 0;
  int zeilenhoehe_ = 0;
};

} // namespace velkaro
