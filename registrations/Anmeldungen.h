#pragma once
#include "core/Schreibbefehle.h"
#include "registrations/Anmeldeliste.h"
#include "registrations/Manuelle_Anmeldung.h"

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QVBoxLayout;

namespace velkaro {

// A choice whose entries are read only when the user opens it or goes into it by key:
// a window that opens or a filter that changes does not wait for them.
class Nachladewahl : public QComboBox {
public:
  using QComboBox::QComboBox;
  // Reads the entries anew at the next opening.
  void spaeter_fuellen(std::function<void()> fuellen);
  // Reads them now when they are still to be read.
  void fuellen();
  bool gefuellt() const { return !fuellen_; }
  void showPopup() override;

protected:
  void focusInEvent(QFocusEvent* ereignis) override;

private:
  std::function<void()> fuellen_;
};

// "Anmeldungen": the registrations workbench. Filters over the registrations, the
// list, the processing of one registration, the course-start refresh and the manual
// registration. The filters are remembered in the facility's settings file.
class Anmeldungen : public QDialog {
  Q_OBJECT
public:
  explicit Anmeldungen(QWidget* eltern = nullptr);
  // The window's writing commands.
  static std::span<const Schreibbefehl<Anmeldungen>> Schreibbefehle();
  ~Anmeldungen() override;

  // The filters as the controls hold them now.
  Anmeldefilter Filter() const;
  // Reads the list with the filters; an empty sort field means "Anmeldezeitpunkt".
  void Liste_lesen(QString& Sortierfeld);
  void Liste_lesen();
  void kurse_bestimmen_inCombo(const QString& von, const QString& bis, int jahr);

  void Combo1_Click();
  void Combo2_Click();
  void Combo3_Click();
  void Combo5_Click();
  void Command1_Click();  // "neu laden"
  void Command2_Click();  // "Abbrechen"
  void Command4_Click();  // "Übernehmen"
  void Command5_Click();  // "Schließen" of the processing
  void Command13_Click(); // "manuelle Anmeldung"
  void Command14_Click(); // "Schließen" of the manual registration
  void Command15_Click(); // "Anmeldung speichern"
  void Command16_Click(); // "Kursbeginndatum"
  void Command3_Click();  // "Excel"
  void Command6_Click();  // "Teilnehmerprüfung vornehmen"
  void Command7_Click();  // "neu anlegen"
  void Command8_Click();  // "aktualisieren"
  void Command9_Click();  // "Serienverarbeitung"
  void Command10_Click(); // "Anmeldedateien erstellen"
  void Command11_Click(); // "Dateien erstellen"
  void Command12_Click(); // "Schließen" of the workbooks per course
  // The list export: the shown list with the filters above it, into a workbook that
  // is opened for the user; false when it could not be written.
  bool Daten_nach_Excel();
  void Combo6_Click();
  void Combo7_Click();
  void ListView1_DblClick();
  void ListView1_ColumnClick(int spalte); // 1-based
  void ListView3_DblClick();
  // Leaving the selection box: false when the focus is to stay in it.
  bool Text1_Validate();
  // Leaving a period box: false when its text is no date.
  bool Text3_LostFocus(int index);

  bool Liste_bereit = false;
  int64_t Pruef_Teilnehmer_ID = 0;

  // Combo2 reads its course numbers when it is opened.
  Nachladewahl* Combo2;
  QComboBox *Combo1, *Combo3, *Combo4, *Combo5, *Combo6, *Combo7;
  QLineEdit* Text1;
  std::array<QLineEdit*, 2> Text3{};
  std::array<QLineEdit*, 2> Text10{};
  QProgressBar* ProgressBar1;
  QLineEdit* Text2;
  QCheckBox* Check1;
  QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command9,
      *Command10, *Command11, *Command12, *Command13, *Command14, *Command15, *Command16;
  QTreeView* ListView1;
  Anmeldelistenmodell* Liste1;
  // The participants of the manual registration, read by key as the list scrolls; a
  // typed name is found by the model.
  Anmeldelistenansicht* ListView3;
  Anmeldepersonenmodell* Personen3;
  QLabel *Label2, *Label4, *Label5, *Label6, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16;
  QGroupBox *Frame1, *Frame4, *Frame5;

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  void aufbauen();
  QGridLayout* Filterleiste_aufbauen();
  void Liste_aufbauen(QVBoxLayout* aufbau);
  QHBoxLayout* Knopfleiste_aufbauen();
  void Bearbeitungsrahmen_aufbauen();
  QGroupBox* Pruefrahmen_aufbauen();
  QGroupBox* Aenderungsrahmen_aufbauen();
  void Dateirahmen_aufbauen();
  void Anmelderahmen_aufbauen();
  QGridLayout* Anmeldeangaben_anordnen();
  // Every control's signal to its handler.
  void Signale_verbinden();
  void Spalten_definieren();
  void Einstellungen_laden();
  // The course numbers of Combo2 as kurse_bestimmen_inCombo chose them; the entry shown
  // stays chosen.
  void Kursnummern_fuellen(const QString& von, const QString& bis, int jahr);
  // Locks the workbench while a frame is open (sperren) or frees it again.
  void Werkbank_sperren(bool sperren, bool manuell);
  // Reads the one registration again after a change: its row is replaced, moved where
  // the list's order wants it, or removed when it no longer meets the filters.
  void Zeile_auffrischen(int64_t id);
  void Anzahl_zeigen();
  // The selected row of the list, -1 none.
  int Auswahlzeile() const;
  // Hands the open registration to the participant form and marks it when a
  // participant was stored: art "1" new (status 1), "2" update (status 2).
  void Uebernahme(const QString& art);
  // Leaving a date box of either period: false when its text is no date.
  bool Datumsfeld_verlassen(QLineEdit* feld);
  QLineEdit* Datumsfeld(QWidget* eltern, const QString& name);
  QString sortierfeld_ = QStringLiteral("Anmeldezeitpunkt");
  int sortierspalte_ = 2; // 0-based column of the list's own order, -1 none
  bool im_verlassen_ = false;
};

} // namespace velkaro
