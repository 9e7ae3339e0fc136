#pragma once
#include "core/Fenster.h"
#include "statistics/Gruppenstatistik.h"

#include <QDialog>
#include <QList>
#include <QIcon>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velkaro {

// What the selection boxes hold, as typed.
struct Statistikeingaben {
  QString jahr; // "alle" or a year
  QString beginn_von, beginn_bis, ende_von, ende_bis;
  int ort = 0; // 0 alle, 1 extern, 2 intern
  int64_t dozent = 0;
};

// The selection of the typed boxes for the course node art_id (0 the root), or the
// German message that refuses it (a date or year that cannot be read, a range
// whose end lies before its beginning).
std::optional<Gruppenauswahl> Statistikauswahl(const Statistikeingaben& e, int64_t art_id, bool klasse, QString& fehler);

// The statistics dialog of the evaluation menu: the course structure, the selection
// of year or date ranges, venue and lecturer, and the courses it covers; the
// statistic of the chosen course, and of the chosen group or class.
class KursStatistik : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit KursStatistik(QWidget* eltern = nullptr);
  // Refreshes the course list and keeps the course Kurs_ID selected.
  bool aktivieren() override;
  // kind 11 the group statistic, 12 the class statistic of the selected node, to the
  // printer (1) or the preview (2); nothing without a selected node.
  void StatistikAufruf(int art, int ziel);

  QTreeWidget* TreeView1 = nullptr; // course structure
  QComboBox* Combo1 = nullptr;      // year
  QLineEdit* Text1[4] = {};         // begin from, to; end from, to
  QComboBox* Combo2 = nullptr;      // venue
  QComboBox* Combo3 = nullptr;      // lecturer
  QTreeWidget* ListView1 = nullptr; // courses of the selection
  QLabel* Label1 = nullptr;         // count
  QPushButton* Command1 = nullptr;  // single-course statistic
  QPushButton* Command2 = nullptr;  // group or class statistic
  QPushButton* Command3 = nullptr;  // close

private:
  void Liste_lesen();
  void Knopfzustand();
  int64_t Knoten_art_id(bool& klasse) const;
  std::optional<Gruppenauswahl> Auswahl(bool mit_meldung);
  QList<QIcon> bilder_;
};

} // namespace velkaro
