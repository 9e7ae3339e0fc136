#pragma once
#include "core/Schreibbefehle.h"
#include "core/Fenster.h"
#include "templates/Vorlagenregister.h"

#include <QDialog>
#include <array>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velkaro {

// The template register and letter creation "Vorlagenverwaltung". It reads the
// hand-over of its opener (Empfaenger_vorgegeben, Aufrufmodus_Vorlagen,
// Vorlagenuebergabe; see Empfaengerdatei.h) when it is activated: from the main menu
// it shows the templates of every category for registering, changing and removing;
// with recipients handed over it shows the templates of their kind and makes the
// letters: a serial letter, one document per recipient, optionally as PDF, or a
// serial e-mail.
class Vorlagen : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Vorlagen(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // The register's writing commands.
  static std::span<const Schreibbefehl<Vorlagen>> Schreibbefehle();

  // The template marked in the list.
  std::optional<Vorlage> Gewaehlte_Vorlage() const;
  // The list anew for the category chosen, keeping the mark on the template vorl_id.
  void Liste_laden(int64_t markieren = 0);

  // The buttons; each asks what it needs through the message seam.
  void Hinzufuegen();    // Command1 "&Hinzufügen": file, name, description
  void Aendern();        // Command2 "Än&dern": name and description
  void Datei_zuordnen(); // Command3 "&Datei zuordnen": a new file for the marked template
  void Entfernen();      // Command4 "&Entfernen"
  void Erstellen();      // Command5 "Dokument &erstellen"

  QComboBox* Combo1 = nullptr; // category (Personenart), "Alle" from the main menu
  QComboBox* Combo2 = nullptr; // recipient kind of a new course template
  QTreeWidget* ListView1 = nullptr;
  QListWidget* List1 = nullptr;           // the merge fields offered for the marked template
  QLabel* Label3 = nullptr;               // the recipients handed over
  std::array<QRadioButton*, 3> Option1{}; // serial letter, per recipient, serial e-mail
  QCheckBox* Check1 = nullptr;            // as PDF
  QCheckBox* Check2 = nullptr;            // the serial e-mail carries the recipient's document
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr; // "&Schließen"

private:
  void aufbauen();
  void Felder_zeigen();
  void Knoepfe_setzen();
  QGroupBox* Frame1 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
};

// The hand-over of a record form to the register: deletes this workstation's
// recipients file, sets Empfaenger_vorgegeben 1, Aufrufmodus_Vorlagen and
// Vorlagenuebergabe (cleared, then elements 0 to 3), and shows the register modally
// over eltern; the opener's re-activation step follows.
void Vorlagen_mit_Empfaengern_zeigen(QWidget* eltern, Aktivierbar* oeffner, int aufrufmodus,
                                     const std::array<int64_t, 4>& uebergabe);

} // namespace velkaro
