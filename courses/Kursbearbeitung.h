#pragma once
#include "core/Datensatzbinder.h"
#include "core/Fenster.h"
#include "courses/Dozentenkosten.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace velkaro {

// The course form: shows one course, edits it under the course lock and creates new
// courses. The opener sets Kurs_ID (0: a new course) and Aufrufmodus_Kurs (1: edit
// at once) and shows it modally.
class Kursbearbeitung : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Kursbearbeitung(QWidget* eltern = nullptr);
  ~Kursbearbeitung() override;
  bool aktivieren() override;

  void Kurs_anzeigen(int64_t kur_id);
  void Felder_leeren();
  void Form_aktivieren(int modus, bool sollgestellt, bool abgerechnet);
  void PlausiKontrolle(int& fehler);
  // Stores the course under its form's values; throws as Datensatzbinder::speichern.
  void Kurs_speichern();
  void Registerfokus_setzen(int seite);
  void Dozentenkosten_berechnen();

  void Command2_Click();  // "&Abbrechen"
  void Command6_Click();  // "Än&dern"
  void Command7_Click();  // "&Speichern"
  void Command18_Click();
  void Command20_Click();

  int64_t Aktuelle_Kurs_ID = 0;
  int64_t Aktuelle_Kursgruppe = 0;
  bool Bearbeitung_aktiv = false;
  bool Neuanlage = false;
  bool Kurs_ungespeichert = false;
  bool Daten_geaendert = false;
  bool Rueckkehr_aus_Dialog = false;
  bool Kurs_sollgestellt = false;
  bool Dozent_abgerechnet = false;
  std::array<bool, 11> Rueckfrage_bestaetigt{};
  Honorarsaetze Honorare{};

  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  std::array<QPushButton*, 2> Command1{};
  std::array<QLineEdit*, 8> Text1{};
  std::array<QLineEdit*, 5> Text2{};
  std::array<QLineEdit*, 8> Text3{};
  std::array<QLineEdit*, 8> Text4{};
  QTextEdit* Text8;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QLabel* Label5;
  std::array<QLabel*, 2> Label3{};
  std::array<QLabel*, 3> Label6{};
  QTabWidget* TabStrip1;
  QTreeWidget* ListView1;
  QPushButton *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command11,
      *Command15, *Command16, *Command18, *Command20;
  QGroupBox *Frame1, *Frame2, *Frame4;

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  void aufbauen();
  void binden();
  void nicht_gebundene_zeigen();
  void sperre_freigeben();
  void schliessen();
  void fokus_auf(const QString& name, int seite);
  void feld_verlassen(QWidget* feld);
  void feld_betreten(QWidget* feld);
  bool taste(QWidget* feld, int zeichen);
  void Combo1_Click();
  void Combo2_Click();
  // Runs a handler: core's errors are shown, never passed out of the event.
  template <class F> void sicher(F&& f);

  Datensatzbinder binder_;
  bool kurs_gefunden_ = false;
  bool sperre_gehalten_ = false;
  bool im_verlassen_ = false;
};

} // namespace velkaro
