#pragma once
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace velkaro {

class Seitenansicht;

// The preview window "Ausgabeanzeige": shows the pages a preview run stored, page by page,
// and can print the shown statistic again. Closing it releases the stored pages.
class Anzeige : public QDialog {
  Q_OBJECT
public:
  explicit Anzeige(QWidget* eltern = nullptr);
  ~Anzeige() override;

  void Seite_anzeigen(int seite);
  int aktuelle_Seite() const { return aktuell_; }
  int Seitenanzahl() const { return anzahl_; }

protected:
  void showEvent(QShowEvent* ereignis) override;
  void resizeEvent(QResizeEvent* ereignis) override;
  void keyPressEvent(QKeyEvent* ereignis) override;

private:
  void Leiste_anordnen();
  void Seite_platzieren();
  void aktivieren();
  void erste_Seite();
  void Seite_zurueck();
  void Seite_vor();
  void letzte_Seite();
  void drucken();
  void Beschriftung();

  QFrame* Frame1 = nullptr;
  QPushButton* Command1 = nullptr; // close
  QPushButton* Command2 = nullptr; // first page
  QPushButton* Command3 = nullptr; // last page
  QPushButton* Command4 = nullptr; // previous page
  QPushButton* Command5 = nullptr; // next page
  QPushButton* Command6 = nullptr; // print again
  QLabel* Label1 = nullptr;
  Seitenansicht* Picture1 = nullptr;
  QScrollBar* VScroll1 = nullptr;
  int aktuell_ = 1;
  int anzahl_ = 0;
};

// Shows the preview window modally over the main window, whichever window opened it (the report has stored its pages
// and set G.Anzeige_Auswertung); returns when the user closes it.
void Anzeige_zeigen(QWidget* eltern = nullptr);

// The reports the print button can run again on the printer, by G.Anzeige_Auswertung
// (10 single-course statistic of G.Anzeige_KursID, 11 group, 12 class statistic);
// the statistics register them, an empty function removes one.
void Nachdruck_anmelden(int auswertung, std::function<void()> lauf);

} // namespace velkaro
