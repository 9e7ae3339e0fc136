#pragma once
#include "lists/Personenlauf.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;

namespace velkaro {

// What the person selection opens for (Aufrufmodus_Listen): the tens the person kind
// (1 participants, 2 lecturers), the ones the evaluation less one.
namespace Personenwahlart {
enum : int { Kontoauszuege = 10, Briefe_Teilnehmer = 11, Briefe_Dozenten = 20 };
}

// The person selection "Personenwahl": participants (by two criteria) or lecturers
// (by initial letter) into a list; for the marked ones account statements (print,
// preview, export), a serial letter, or one person's master data.
class PersonenWahl : public QDialog {
  Q_OBJECT
public:
  explicit PersonenWahl(QWidget* eltern = nullptr);

  void Personenart_fuellen(int modus);
  void Liste_laden(int art, const Listenabfrage& abfrage);
  void Form_aktivieren(bool markiert, int auswertung);
  // "Selektierung anwenden": the checks, then the participants of both rows.
  bool Selektierung_anwenden();
  void Buchstabe_waehlen(int index); // 0 "A" to 25 "Z"
  void Alle_waehlen();
  // The statement runs over the marked participants and the other commands.
  bool Drucken();
  void Anzeigen();
  bool Exportieren();
  bool Serienbrief();
  void Stammdaten_anzeigen();

  QTreeWidget* ListView1 = nullptr;
  QComboBox* Combo1 = nullptr;             // person kind
  QComboBox* Combo2 = nullptr;             // evaluation kind
  QGroupBox* Frame1 = nullptr;             // letter bar
  QGroupBox* Frame2 = nullptr;             // criteria
  QComboBox* Combo3 = nullptr;             // criterion of row 1
  QComboBox* Combo4 = nullptr;             // criterion of row 2
  std::array<QLineEdit*, 2> Text1{};       // values of row 1
  std::array<QLineEdit*, 2> Text2{};       // values of row 2
  QComboBox* Combo5 = nullptr;             // course group of row 1
  QComboBox* Combo6 = nullptr;             // course group of row 2
  QLabel* Label1 = nullptr;                // "bis" of row 1
  QLabel* Label3 = nullptr;                // "bis" of row 2
  std::array<QPushButton*, 26> Command4{}; // "A" to "Z"
  QPushButton* Command5 = nullptr;         // "Alle"
  QPushButton* Command8 = nullptr;         // "Selektierung anwenden"
  QPushButton* Command1 = nullptr;         // close
  QPushButton* Command2 = nullptr;         // print statements
  QPushButton* Command3 = nullptr;         // preview statements
  QPushButton* Command7 = nullptr;         // export statements
  QPushButton* Command6 = nullptr;         // serial letter
  QMenu* PopUp_Person = nullptr;
  QList<QIcon> ImageList1;        // 1 participants, 2 lecturers
  QAction* Pop_Person1 = nullptr; // "Stammdaten anzeigen"

  int Datenbereich = 0;
  int Auswertungsart = 0;

protected:
  void reject() override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void aufbauen();
  void Liste_anlegen();
  void Kriterienrahmen_anlegen();
  void Buchstabenrahmen_anlegen();
  void Knoepfe_anlegen();
  void anordnen();
  void Signale_verbinden();
  // The person kind changed: its evaluations and its persons.
  void Datenbereich_gewaehlt();
  void Spalten_definieren();
  void Auswertung_fuellen(int art, int modus);
  void Kriterium_gewaehlt(int zeile);
  void Liste_geklickt();
  std::vector<QTreeWidgetItem*> markiert() const;
  int64_t Vorauswahl_ID = 0;
  bool pruefend_ = false; // the message box takes the focus while it is shown
};

} // namespace velkaro
