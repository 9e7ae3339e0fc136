#pragma once
#include "core/AussenProgramme.h"
#include "core/Meldungen.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QApplication;

namespace velkaro::test {

// The one application object of a widget test, created on first use.
QApplication& Testanwendung();

// A real installation in a temporary folder: Installation.ini, E000 and E001 with
// keyed databases built from the schema; the shared state points at facility 1.
class Testinstallation {
public:
  explicit Testinstallation(bool demodaten = false, int einrichtungen = 1);
  ~Testinstallation();
  QString programmordner() const;
  QString einrichtungsordner() const;
  static constexpr const char* Passwort = "Test-Passwort";
  static constexpr const char* Arbeitsplatz = "PLATZ1";

  // A lock of that login in that area at this test's workstation may outlive the test
  // (one it set up itself, or a program left behind on purpose). Any other lock of the
  // test's user (TESTER, or the one signed on at the end) at the workstation still in
  // a facility's netz.dat when the installation goes fails the test: a lock taken
  // where only a check was meant stays until sign-off.
  void Sperre_erwarten(const QString& login, int bereich);
  // A test of the lock file itself leaves in it whatever it likes.
  void Sperren_frei() { sperren_frei_ = true; }

private:
  void Uebrige_Sperren_pruefen() const;
  QTemporaryDir dir_;
  std::vector<std::pair<QString, int>> erwartete_Sperren_;
  bool sperren_frei_ = false;
};

// The shared state of a test run on the laid-out installation in programmordner
// (without trailing separator): user TESTER at PLATZ1 with level 1 in facility 1,
// which is chosen but not yet set up.
void Testzustand_setzen(const QString& programmordner, const QString& profilordner);

// The permission bits (0777) of a file or folder, -1 when it is missing.
int Rechte(const QString& pfad);
// Gives a folder the rights a shared installation has (group may write, others may
// enter): what the program creates there must then be the group's, never the others'.
void Geteilter_Ordner(const QString& pfad);
// Runs tun while this process may write no file beyond the first bytes: a write
// beyond fails (EFBIG), as on a medium that runs full.
void Mit_Dateigrenze(long long bytes, const std::function<void()>& tun);

// Records every message and answers with the scripted answers in order
// (OK, or Yes for questions, when the script is exhausted).
class Meldungsrekorder {
public:
  struct Eintrag {
    QString text;
    int stil;
    int laufende_Anweisungen; // statements of the program's connections in progress meanwhile
  };
  Meldungsrekorder();
  ~Meldungsrekorder();
  void antworten(std::initializer_list<int> antworten);
  const std::vector<Eintrag>& meldungen() const { return meldungen_; }
  QStringList texte() const;
  // The messages shown while a statement was in progress (none may be).
  QStringList bei_laufender_Anweisung() const;

  // Input boxes and file or folder choosers: recorded, answered in order with the
  // scripted answers (nullopt = cancelled); cancelled when the script is exhausted.
  void eingaben(std::initializer_list<std::optional<QString>> antworten);
  const std::vector<Eingabeanfrage>& anfragen() const { return anfragen_; }

private:
  std::vector<Eintrag> meldungen_;
  std::deque<int> antworten_;
  std::vector<Eingabeanfrage> anfragen_;
  std::deque<std::optional<QString>> eingaben_;
};

// Records every call of an outside program and answers with the scripted result
// codes in order (AussenOK when the script is exhausted); nothing is started.
class Aussenrekorder {
public:
  Aussenrekorder();
  ~Aussenrekorder();
  void antworten(std::initializer_list<int> ergebnisse);
  const std::vector<Aussenauftrag>& auftraege() const { return auftraege_; }

private:
  std::vector<Aussenauftrag> auftraege_;
  std::deque<int> ergebnisse_;
};

// A database file as earlier versions laid it out, with 1 KB pages (keyed unless the
// password is empty), made by the bare engine so that nothing of ours decides it.
void Datei_mit_alten_Seiten(const QString& pfad, const QString& passwort);
// The page size with which the bare engine opens the file (0: with neither size).
int Seitengroesse_roh(const QString& pfad, const QString& passwort);

} // namespace velkaro::test
