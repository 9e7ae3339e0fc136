#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

namespace velkaro::test {

// A real installation in a temporary folder: Installation.ini, E000 and E001 with
// keyed databases built from the schema; the shared state points at facility 1.
class Testinstallation {
public:
  explicit Testinstallation(bool demodaten = false, int einrichtungen = 1);
  ~Testinstallation();
  QString programmordner() const;
  QString einrichtungsordner() const;
  static constexpr const char* Passwort = "Test-Passwort";

private:
  QTemporaryDir dir_;
};

// Records every message and answers with the scripted answers in order
// (OK, or Yes for questions, when the script is exhausted).
class Meldungsrekorder {
public:
  struct Eintrag {
    QString text;
    int stil;
  };
  Meldungsrekorder();
  ~Meldungsrekorder();
  void antworten(std::initializer_list<int> antworten);
  const std::vector<Eintrag>& meldungen() const { return meldungen_; }
  QStringList texte() const;

private:
  std::vector<Eintrag> meldungen_;
  std::deque<int> antworten_;
};

} // namespace velkaro::test
