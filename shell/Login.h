#pragma once
#include "core/Benutzerdatei.h"
#include "core/Zugang.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace velkaro {

// Rights per facility from a user's entry: [1..10] the facilities; [0] only for an
// entry without a facility of its own (facility 0).
std::array<int, 11> Rechte_aus_Eintrag(int ebene, int einrichtung, int leseflag);

enum class Anmeldepruefung { ZuKurz, Ungueltig, Angemeldet };

// Checks a typed login against the maintenance login and the user table. On success
// it sets Anmeldung_ok, Benutzername (upper case), Benutzernummer, Berechtigungen and
// Datenbankpasswort (the key the login unwraps), and hashes a readable password. Throws
// Fehler when the login fits but holds no key to the databases.
Anmeldepruefung Anmeldung_pruefen(const QString& name, const QString& kennwort, const Benutzertabelle& tabelle);

// The sign-on dialog. Its result is the shared state; after a rejected attempt it
// stays open, and from the third failure on every further attempt waits longer.
class Login : public QDialog {
  Q_OBJECT
public:
  explicit Login(QWidget* eltern = nullptr);

  void cmdOK_Click();
  void cmdCancel_Click();
  // Milliseconds the next attempt waits after this many failures in a row.
  static int Wartezeit_ms(int fehlversuche);

  QLabel* lblLabels[2] = {};
  QLineEdit* txtUserName = nullptr;
  QLineEdit* txtPassword = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QLabel* Image1 = nullptr;
  // While the slowdown holds: how many seconds until the next attempt.
  QLabel* lblWarten = nullptr;
  // The text lblWarten shows with that many seconds left.
  static QString Wartetext(int sekunden);

protected:
  void reject() override;

private:
  void sperren_fuer(int ms);
  void warten_zeigen();
  Benutzertabelle tabelle_;
  int fehlversuche_ = 0;
  bool wartet_ = false;
  QTimer* takt_ = nullptr;
  int rest_sekunden_ = 0;
};

} // namespace velkaro
