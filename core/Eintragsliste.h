#pragma once
#include "core/Fehler.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"
#include "core/Schreibbefehle.h"

#include <QDialog>
#include <span>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// The frame of the administration windows over a shared file: the list of its
// entries (ListView1), "delete the selected one" (Command2), "delete all"
// (Command3) and "&Abbrechen" (Command1). Every activation reloads the list.
class Eintragsliste : public QDialog, public Aktivierbar {
public:
  bool aktivieren() override;
  // Reloads from the file; afterwards nothing is selected, so Command2 is off.
  void liste_laden();
  // "delete the selected one" and "alle löschen", each checking the level itself.
  void Command2_Click();
  void Command3_Click();
  static std::span<const Schreibbefehl<Eintragsliste>> Schreibbefehle();

  QTreeWidget* ListView1;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;

protected:
  Eintragsliste(QWidget* eltern, const char* name, const QString& titel, const QString& einzeln);
  // Adds a button before "&Abbrechen".
  void knopf_einfuegen(QPushButton* knopf, const char* name);
  // The rows of the file; returns their count.
  virtual int zeilen_laden() = 0;
  virtual void eintrag_loeschen(QTreeWidgetItem* zeile) = 0;
  virtual void alle_loeschen() = 0;
  // The file operations throw; the handler reports and the window stays usable.
  template <class F> static void gefangen(F&& f) {
    try {
      f();
    } catch (const Fehler& e) {
      melden(e);
    }
  }

private:
  static void melden(const Fehler& e);
  // Columns as wide as their share of the list, or wider where a caption or value
  // needs it in the font in use; the window grows with them as far as the screen allows.
  void spalten_einpassen();
  QHBoxLayout* knoepfe_;
  std::vector<int> grundbreiten_;
};

} // namespace velkaro
