#pragma once
#include <QString>
#include <functional>

namespace velkaro {

// Message-box style codes as the program has always combined them.
enum MeldungsStil : int {
  NurOK = 0,
  JaNein = 4,
  Kritisch = 16,
  Frage = 32,
  Ausrufezeichen = 48,
  Information = 64,
};

enum Antwort : int { AntwortOK = 1, AntwortAbbrechen = 2, AntwortJa = 6, AntwortNein = 7 };

// Every message box of the program goes through here and returns the answer.
int Meldung(const QString& text, int stil = NurOK, const QString& titel = {});

// Tests install a responder that records and answers instead of a window.
using MeldungsAntworter = std::function<int(const QString& text, int stil, const QString& titel)>;
void Meldungsantworter_setzen(MeldungsAntworter antworter);

} // namespace velkaro
