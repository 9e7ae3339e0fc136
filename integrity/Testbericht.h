#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <initializer_list>

namespace velkaro {

// The run's counters: first index 0 the whole run, 1 the current test; second index
// 0 faults found, 1 of them fixed, 2 of them uncritical. Whole ints: a large database
// must not wrap a count.
struct Fehlerzaehler {
  std::array<std::array<int, 3>, 3> z{};
  int& operator()(int a, int b) { return z.at(a).at(b); }
  int operator()(int a, int b) const { return z.at(a).at(b); }
};

// What a test hands back: 0 no fault, 1 a fault that is not uncritical, 2 only
// uncritical faults; 3 the test could not run to its end (never shown as "ok").
namespace Teststatus {
enum : int { OK = 0, Fehler = 1, Unkritisch = 2, Gescheitert = 3 };
}

// The report text of a run. Lines end with a bare line feed; a report line begins
// with a TAB and separates its cells by TABs; text is only ever appended.
class Testbericht {
public:
  void Zeile(std::initializer_list<QString> zellen);
  void Zeile(const QStringList& zellen);
  void Leerzeile();
  // 100 "-", then a blank line.
  void Trennlinie();
  const QString& text() const { return text_; }
  int laenge() const { return int(text_.size()); }
  void leeren() { text_.clear(); }

private:
  void anhaengen(const QString& stueck);
  QString text_;
};

// The frame of one test's section: counters and status reset, header and blank line
// at the start; every fault counted; the result block at the end. A failure inside
// the test (a database or file error) ends the examination, is written into the
// section and leaves the status Gescheitert.
class Testabschnitt {
public:
  Testabschnitt(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler,
                const QString& kopf, const QString& titel);
  // A fault; an uncritical one raises the status to 2 only while it is 0.
  void Fehler(bool unkritisch);
  // A fault the test repaired (already counted by Fehler).
  void Behoben();
  // Runs the examination; a typed error of core is written as the test's failure.
  void pruefen(const std::function<void()>& pruefung);
  // A note line before the result block (how a repair went).
  void Hinweis(const QString& text);
  // The result block: result line, records examined, the three counters, the rule.
  void abschliessen(const QString& ergebnistitel, const QString& unkritisch_text);

  Testbericht& bericht;
  int durchsucht = 0;

private:
  int& status_;
  Fehlerzaehler& z_;
  bool gescheitert_ = false;
};

// The overall result after the last test; a failed test is named, so that a run with
// a failure never reads as clean.
void Gesamtergebnis(Testbericht& bericht, int tests, const Fehlerzaehler& zaehler, int gescheitert);

// Prints the report text on the printer (portrait, the integrity report's head, 8 pt
// lines 5 mm apart in three columns at 11, 45 and 70 mm). False when the job failed
// (already reported).
bool Testbericht_drucken(const QString& text);

} // namespace velkaro
