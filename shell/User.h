#pragma once
#include "core/Schreibbefehle.h"
#include "core/Fenster.h"
#include "core/Benutzerdatei.h"

#include <QDialog>
#include <array>
#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

// The user administration: the 24 entries of the user table as a grid.
// Passwords are never shown: an empty password box keeps the stored password.
class User : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit User(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // Its writing commands; users are administered at level 1 only.
  static std::span<const Schreibbefehl<User>> Schreibbefehle();

  void Benutzer_anzeigen();
  // Marks the users who hold no key to the databases yet and names them below the grid.
  void Zugang_anzeigen();
  void Zeilen_freigeben();
  void Benutzer_pruefen(int& fehler);
  // Takes the rows into the table and writes user.dat; false after a write error (shown).
  bool Benutzer_uebernehmen();
  bool geaendert() const { return geaendert_; }

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  void reject() override;

private:
  static constexpr int Zeilen = Benutzertabelle::Eintraege;
  struct Zeile {
    QLabel* nummer;
    QLineEdit* name;
    QLineEdit* passwort;
    std::array<QCheckBox*, 6> ebene{}; // 1..5
    QComboBox* einrichtung;
    QCheckBox* lesen;
  };
  void nameGeaendert(int r);
  void ebeneGeklickt(int r, int k);
  void speichern();
  void ok();
  void abbrechen();
  bool fehlerAn(QWidget* feld, const QString& text);

  Benutzertabelle tabelle_;
  std::array<Zeile, Zeilen + 1> z_{}; // 1..24
  QLabel* Label3[2] = {};
  // The users who cannot open the databases yet: a new password here gives them access.
  QLabel* lblOhneZugang = nullptr;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  bool geaendert_ = false;
  bool bereit_ = false;
};

} // namespace velkaro
