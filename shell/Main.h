#pragma once
#include "core/Fenster.h"
#include "core/Schreibbefehle.h"
#include "shell/Menuestatus.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>
#include <span>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velkaro {

class Flaeche;

// The main window: start form of the program. It signs the user on, enters the
// facility, offers the menus and icons by the user's rights and asks before the
// program ends.
class Main : public QMainWindow, public Aktivierbar {
  Q_OBJECT
public:
  explicit Main(QWidget* eltern = nullptr);
  ~Main() override;

  // Once per process: title, program directory, size, date, settings switch,
  // database password and shared texts.
  void Form_Load();
  // Runs the sign-on sequence when a start or a user change is pending, then
  // re-reads the settings, fills the status boxes and enables menus and icons.
  // Called once the window is shown and again after every dialog it opened.
  void Form_Activate();
  // The re-activation after a window opened from the menu has closed.
  bool aktivieren() override;

  void Menue_aktiv();
  void Menue_inaktiv();
  void Menue_Berechtigung(int ebene, int nummer);
  void Icon_Steuerung(bool nur_anordnen);

  // Asks whether to leave; Yes releases this user's locks and sign-on entry here and
  // ends the program (Abbruch 0), No keeps it running (Abbruch -1).
  void Programm_beenden(int& Abbruch);
  // The desktop ends the program: what "Velkaro verlassen" does, without its question.
  void Vom_System_beendet();

  // The handler of a menu item array with the item's index, and of an icon.
  void Menue_Click(const QString& feld, int index);
  // The menu items that write themselves (the database tools); every other item opens
  // a window that keeps its own table.
  static std::span<const Schreibbefehl<Main>> Schreibbefehle();
  void Picture1_Click(int index);

  // True once the program has ended (the event loop is told to quit).
  bool beendet() const { return beendet_; }

  QAction* Element(const QString& name) const { return elemente_.value(name); }

  std::array<QToolButton*, Hoechster_Symbolindex + 1> Picture1{};
  QFrame* Frame1 = nullptr;
  Flaeche* Picture2 = nullptr;
  QLabel* Image1 = nullptr;
  QFrame* Frame2 = nullptr;
  std::array<QLabel*, 3> Label2{};
  std::array<QLineEdit*, 3> Text1{};
  QLabel* Label1 = nullptr;

protected:
  void closeEvent(QCloseEvent* ereignis) override;

private:
  void menues_anlegen();
  void symbole_anlegen();
  void status_anlegen();
  void Menue_freigeben(bool freigabe);
  void Fenster_anordnen();
  void Bild_einpassen();
  bool Anmeldelauf();
  // The common frame of a menu command: menus off, the window, re-activation.
  template <class Fenster> void Fenster_oeffnen();
  void Einrichtungswechsel();
  void Benutzerwechsel();
  void Programmende();
  // Opens the window of a menu command or takes its step; index: the item's.
  void Befehl_ausfuehren(Befehlsziel ziel, int index);

  Flaeche* flaeche_ = nullptr;
  QHash<QString, QAction*> elemente_;
  bool beendet_ = false;
};

} // namespace velkaro
