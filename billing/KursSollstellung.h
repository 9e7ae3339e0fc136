#pragma once
#include "core/Schreibbefehle.h"
#include "core/Datenbank.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>
#include <span>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// The filters of the fee debit dialog as its refresh reads them.
struct Sollstellungskriterien {
  int64_t klasse = 0; // art_id of the selected class, or of the selected group's class
  int64_t gruppe = 0; // art_id of the selected group; 0 for a class or nothing
  int64_t doz_id = 0; // 0: every lecturer
  int jahr = 0;       // year mode; 0 in date mode or without a year
  int ort = 0;        // 0 every venue, 1 external, 2 internal
  int32_t beginn_von = 0, beginn_bis = 0, ende_von = 0, ende_bis = 0; // yyyymmdd, 0 none
};

// The course query: every present bound must hold, the begin date within its
// bounds and the end date within its; a year takes courses that begin or end in
// it. A follow-up debit takes only courses that allow repeated debits.
Bedingung Sollstellung_Kurse_SQL(const Sollstellungskriterien& k, bool folge);

// One listed course.
struct Sollstellungskurs {
  int64_t kur_id = 0;
  QString nummer, beginn, bezeichnung, dozent;
};
// The courses of the query that qualify: for a first debit at least one enrolment
// not yet debited, for a follow-up none; a course without group (Null or -1) never,
// one whose group row is missing always, and with a class selected only courses
// of groups filed under it. In the order of course titles.
std::vector<Sollstellungskurs> Sollstellung_Kurse_lesen(const Sollstellungskriterien& k, bool folge);

// "Kurs-Sollstellung": choose a course by structure, year or dates, lecturer and
// venue, debit its fees and print, preview or export its debit list. Opened with
// G.Kurs_ID set, it selects that course when it is listed.
class KursSollstellung : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit KursSollstellung(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // Its writing commands, each with the level its handler checks.
  static std::span<const Schreibbefehl<KursSollstellung>> Schreibbefehle();

  void Kursliste_aktualisieren(int64_t kur_id);
  Sollstellungskriterien Kriterien_lesen() const;
  // The actions on the selected course (none selected: nothing happens).
  void Sollstellung_durchfuehren(int art);
  void Liste_drucken();
  void Liste_anzeigen();
  void Liste_exportieren(bool aus_menue);
  void Liste_ausgeben(int ziel, bool aus_menue);
  void Kurs_anzeigen();
  // The popup menu of the list, offered only with a selected course.

  QTreeWidget* TreeView1;
  QTreeWidget* ListView1;
  std::array<QRadioButton*, 2> Option1{};
  std::array<QComboBox*, 2> Combo1{};
  std::array<QLineEdit*, 4> Text1{};
  QComboBox* Combo2;
  QComboBox* Combo3;
  std::array<QPushButton*, 2> Command2{};
  QPushButton* Command3;
  QPushButton* Command4;
  QPushButton* Command7;
  QPushButton* Command1;
  QMenu* PopUp_Kurse;
  std::array<QAction*, 6> Pop_Kurse1{};

protected:
  void reject() override;

private:
  void Listen_anlegen();
  void Filterfelder_anlegen();
  void Knoepfe_anlegen();
  QGridLayout* Kriterien_anordnen();
  void anordnen();
  void Kontextmenue_anlegen();
  void Signale_verbinden();
  void laden();
  void Filter_vorbelegen();
  void Filtermodus(int index);
  void Knoepfe_setzen(bool freigabe);
  void sortieren();
  void spalte_geklickt(int spalte);
  QTreeWidgetItem* auswahl() const;
  int64_t ausgewaehlter_kurs() const;
  void schliessen();

  bool laedt_ = true;
  int sortierspalte_ = 0;
  QList<QIcon> bilder_;
};

// Opens the dialog modally over eltern with the course kur_id selected when it is
// listed (the course form's way in); afterwards the opener's re-activation runs.
int KursSollstellung_zeigen(QWidget* eltern, int64_t kur_id, Aktivierbar* oeffner = nullptr);

} // namespace velkaro
