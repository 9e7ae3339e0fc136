#pragma once
#include "core/Schreibbefehle.h"
#include "core/Sperrensatz.h"
#include "core/Fenster.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velkaro {

// The default text of a manual booking type (codes 2 to 7), empty for any other.
QString Buchungstext_Vorgabe(int code);
// What choosing a type does to the inputs: an empty or default text becomes the
// type's default, and the amount takes the type's sign (2 positive; 3, 6 and 7
// negative; 4 and 5 as typed).
void Buchungsart_uebernehmen(int code, QString& text, QString& betrag);
// The sign a type demands of a saved amount: the refusal, empty when it is allowed.
QString Vorzeichen_pruefen(int code, int64_t cent);

// "Buchungen": payments, return debits, refunds and corrections booked by hand on
// one participant's account at a time. Holds the lock of the booking window
// (area 8) while it is open and locks the participant while it writes.
class Buchungen : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Buchungen(QWidget* eltern = nullptr);
  ~Buchungen() override;
  bool aktivieren() override;
  // Its writing commands, each with the level its handler checks.
  static std::span<const Schreibbefehl<Buchungen>> Schreibbefehle();

  // The participants not deleted, by name (with filter those whose name begins with
  // buchstabe); false when none was found.
  bool Suchliste_fuellen(bool filter, const QString& buchstabe = {});
  // Shows the participant (anzeigen) after testing his lock (sperrtest); false with
  // the not-found message when there is no such row.
  bool Teilnehmer_laden(int64_t id, bool anzeigen, bool sperrtest);
  bool Buchung_pruefen();
  void Buchung_speichern();
  void Eingaben_leeren(int modus);
  void Eingaben_sperren();
  void Teilnehmer_oeffnen();
  // The participant whose name and balance are shown; none after the id changed.
  std::optional<int64_t> angezeigt() const { return angezeigt_; }
  // Tests step in after a booking has been stored, where its display begins.
  std::function<void()> nach_dem_Buchen;

  std::array<QLineEdit*, 4> Text1{}; // 0 id, 1 amount, 2 text, 3 date
  std::array<QLineEdit*, 3> Text2{}; // 0 last name, 1 first name, 2 balance
  QComboBox* Combo1;                 // booking type
  QComboBox* Combo2;                 // search list
  QPushButton* Command1;             // "&Abbrechen"
  QPushButton* Command2;             // "Buchen"
  QPushButton* Command3;             // "Suchen"
  QPushButton* Command4;             // participant form
  QFrame* Frame1;
  QFrame* Frame4;
  std::array<QPushButton*, 27> Command11{};
  QPushButton* Command12;
  QTreeWidget* ListView1;

protected:
  void reject() override;

private:
  void Beschriftungen_anlegen();
  void Eingabefelder_anlegen();
  void Eingabearten_einrichten();
  // The buttons and the order of TAB through the form.
  void Knoepfe_anlegen();
  void Suchassistent_anlegen();
  void Buchstabenrahmen_anlegen();
  void Tasten_einrichten();
  void Signale_verbinden();
  void Buchungsart_anwenden();
  // The stored booking in the list, the boxes emptied for the next.
  void Gebucht_anzeigen();
  void Betrag_verlassen();
  void Betrag_betreten();
  void Buchstabe(int index);
  void schliessen();

  bool rueckkehr_ = false;
  Sperrensatz sperren_;
  std::optional<int64_t> angezeigt_;
};

} // namespace velkaro
