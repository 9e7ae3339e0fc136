#pragma once
#include "core/Schreibbefehle.h"
#include "core/Fenster.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velkaro {

// Copies quelle to zielordner + zielname: under a scratch name first, renamed when
// the copy is complete and on the medium. A failed copy (the medium full or gone)
// leaves no partial file; an existing target is never replaced. False with the
// reason when it failed.
bool Bankdatei_kopieren(const QString& quelle, const QString& zielordner, const QString& zielname, QString& fehler);

// The mount points of removable media (below /media and /run/media), for the
// target choice.
QStringList Wechseldatentraeger();

// Whether a folder lies inside the program folder or the facility folder, where the
// copy dialog deletes nothing.
bool Geschuetzter_Ordner(const QString& ordner);

// Prints the collection protocol of the bank file `name` of the bank-file folder again,
// from what the file holds now (after its last run cut it down, the protocol of that
// run); the names come from the participants, read before the first row is drawn.
// anzahl and summe (when given): what the file holds. False (after the message) when
// the file cannot be read.
bool Einzugprotokoll_nachdrucken(const QString& name, int* anzahl = nullptr, int64_t* summe = nullptr);
// The same protocol and then the file's transmittal note.
bool Einzugspapiere_nachdrucken(const QString& name);

// "Übertragung der Bank-Dateien": copies one bank file of the facility's bank-file
// folder to a data medium or a folder, as a rule under the standard name SEPA.XML.
// Only complete files of posted runs are offered.
class DATA_Kopie : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit DATA_Kopie(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // Its writing commands: the levels that move money, as in the dialog that opens it.
  static std::span<const Schreibbefehl<DATA_Kopie>> Schreibbefehle();

  // The target folder; the target list follows it.
  void Zielordner_setzen(const QString& ordner);
  const QString& Zielordner() const { return ziel_; }
  // The bank-file list: every bank file (alle) or today's.
  void Bankdateien_zeigen(bool alle);

  void Command1_Click(); // copy
  void Command3_Click(); // delete the bank files of the target
  void Command5_Click(); // refresh the target list
  void Command7_Click(); // choose a folder
  void Command8_Click(); // print the protocol and the note of the selected file again
  // A folder typed into Dir1 becomes the target (Enter, leaving the box, or a button
  // pressed before either); false when a typed folder cannot be used.
  bool Dir1_uebernehmen();
  // A target of the drive list.
  void Laufwerk_waehlen(const QString& ordner);

  QLabel* Label1;
  QListWidget* File2;
  QPushButton* Command2;
  QPushButton* Command6;
  QPushButton* Command1;
  QComboBox* Drive1;
  QLineEdit* Dir1;
  QPushButton* Command7;
  QListWidget* File1;
  QPushButton* Command3;
  QPushButton* Command5;
  QPushButton* Command4;
  QPushButton* Command8;

protected:
  void reject() override;

private:
  void Laufwerke_fuellen();
  QString gewaehlte_Bankdatei() const;
  bool alle_ = false;
  QString ziel_;
};

} // namespace velkaro
