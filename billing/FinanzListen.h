#pragma once
#include "billing/FinanzDrucken.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velkaro {

// The kinds of period of the finance lists.
namespace Zeitraumart {
enum : int { Keine = 0, Monat = 1, Quartal = 2, Kalenderjahr = 3, Zeitraum = 4 };
}

// The first and the last day of a month as date number yyyymmdd; `text` gets it as
// "TT.MM.JJJJ".
int32_t Monatsanfang(int monat, int jahr, QString& text);
int32_t Monatsende(int monat, int jahr, QString& text);

// The export file of a proof: "SollNachweis_" or "UmsatzNachweis_", begin, "_", end,
// ".dat"; empty for the finance overview, which is never exported.
QString Exportdateiname(const Finanzlistenparameter& parameter);

// Runs the report of the list type in [1] of the parameters; any other type does nothing.
void Finanzlistenart_waehlen(int ziel, const Finanzlistenparameter& parameter, const QString& auswahl, int& status,
                             const QString& dateiname);

// The finance list dialog "Finanzlisten": the list type (preselected from
// Aufrufmodus_Listen) and a month, quarter, calendar year or free date range, then the
// list printed, previewed or exported.
class FinanzListen : public QDialog {
  Q_OBJECT
public:
  explicit FinanzListen(QWidget* eltern = nullptr);

  // The chosen kind of period, 0 when none.
  int Zeitraumart() const;
  // Checks the inputs before an output: the list type into [1], the years completed to
  // four digits. A refused input is told with the focus put on it and sets status 1.
  // Returns the kind of period.
  int Eingaben_pruefen(Finanzlistenparameter& parameter, int& status);
  // The period into [2] and [3] of the checked inputs; returns the selection of the list.
  QString Finanzliste_SQL_bilden(Finanzlistenparameter& parameter);

  // The buttons "&Drucken", "An&zeigen", "&Export".
  void Drucken();
  void Anzeigen();
  void Exportieren();

  QComboBox* Combo4 = nullptr;            // list type
  QComboBox* Combo1 = nullptr;            // month
  std::array<QComboBox*, 3> Combo2{};     // years of month, quarter, calendar year
  QComboBox* Combo3 = nullptr;            // quarter
  std::array<QRadioButton*, 4> Option1{}; // Monat, Quartal, Kalenderjahr, Zeitraum
  std::array<QLineEdit*, 2> Text1{};      // begin and end of a free period
  QPushButton* Command1 = nullptr;        // close
  QPushButton* Command2 = nullptr;        // print
  QPushButton* Command3 = nullptr;        // preview
  QPushButton* Command4 = nullptr;        // export

protected:
  void showEvent(QShowEvent* ereignis) override;
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  void aufbauen();
  void laden();
  void aktivieren();
  // Checks the inputs, then puts the list of the period out under the hourglass; an
  // export first prepares its file in the export directory (`datei` gets the full path).
  void Ausgeben(int ziel, int& status, QString& datei);
  void Option_gewaehlt();
  void Exportknopf_setzen();
  void Feld_verlassen(QWidget* feld);
  bool Jahr_uebernehmen(QComboBox* box);
  int Listentyp_gewaehlt() const;

  QGroupBox* Frame1 = nullptr;
  QFrame* Line1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  bool im_verlassen_ = false;
};

} // namespace velkaro
