#pragma once
#include "core/Schreibbefehle.h"
#include "core/Fenster.h"
#include "courses/Kursabfrage.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <array>
#include <cstdint>
#include <span>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velkaro {

// The course overview: the courses by structure, period, lecturer and venue, and
// what is done with them (open, create, delete, duplicate, website export). The
// main window sets Kurs_ID (the course to keep selected) and shows it modally.
class Kurswahl : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Kurswahl(QWidget* eltern = nullptr);
  ~Kurswahl() override;
  void Command6_Click(); // "Kurslisten"
  bool aktivieren() override;
  // Its writing commands; level 5 reads only.
  static std::span<const Schreibbefehl<Kurswahl>> Schreibbefehle();

  // Only users above the lowest rights level create, copy or delete courses.
  static bool Aenderungen_erlaubt();

  void Filter_vorbelegen();
  void Spalten_definieren();
  void Filter_anwenden(int64_t kurs_id);
  void Kursliste_laden(const Filter_Struktur& struktur, const Filter_Termin& termin, int64_t kurs_id);
  // The buttons that need a selected course.
  void Auswahlstatus(bool ausgewaehlt);
  void Form_aktivieren(bool ein);
  // The id of the selected course, 0 when none is selected.
  int64_t Ausgewaehlter_Kurs() const;

  // Deletes the course row when it has no enrolments, in one transaction: grund 1
  // enrolments exist, 0 the course is gone.
  static void Kurs_loeschen(int64_t kur_id, int& grund, bool& geloescht);

  void Command1_Click();  // "&Abbrechen"
  void Command2_Click();  // "&Bearbeiten"
  void Command3_Click();  // "&Neu"
  void Command4_Click();  // "&Löschen"
  void Command5_Click();  // "S&tatistik"
  void Command7_Click();  // "A&ktualisieren"
  void Command8_Click();  // "OK" of the duplication frame
  void Command9_Click();  // "Abbrechen" of the duplication frame
  void Command10_Click(); // "Duplikat"
  void Command11_Click(); // "Website-Exp."
  void ListView1_DblClick();
  void ListView1_ColumnClick(int spalte);
  void Pop_Kurse1_Click(int index);
  void Option1_Click(int index);
  // Leaving a date field: false when the date is refused (the field keeps its text).
  bool Datumsfeld_verlassen(int index);

  bool Laden_aktiv = false;
  bool Filter_behalten = false;

  QTreeWidget* TreeView1;
  QTreeWidget* ListView1;
  std::array<QRadioButton*, 2> Option1{};
  std::array<QComboBox*, 2> Combo1{};
  QComboBox* Combo2;
  std::array<QLineEdit*, 4> Text1{};
  QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command10, *Command11;
  QGroupBox* Frame1;
  std::array<QRadioButton*, 3> Option2{};
  QPushButton *Command8, *Command9;
  QMenu* PopUp_Kurse;
  std::array<QAction*, 13> Pop_Kurse1{}; // 1..12

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  void aufbauen();
  void Filterfelder_anlegen();
  QGridLayout* Filter_anordnen();
  void Knoepfe_anlegen();
  void Duplikatrahmen_aufbauen();
  void Kontextmenue_aufbauen();
  void Tabreihenfolge_setzen();
  // Every control's signal to its handler.
  void Signale_verbinden();
  void Kurs_oeffnen(int64_t kurs_id, int aufrufmodus);

  QList<QIcon> bilder_;
  // Column of the list's order; -1: by the start dates.
  int sortierspalte_ = 0;
  // Restoring the stored selection reloads once, after the last control.
  bool wiederherstellen_ = false;
  bool im_verlassen_ = false;
};

} // namespace velkaro
