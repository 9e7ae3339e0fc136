#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;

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

// A notice that does not wait: shown beside the work, which goes on at once. knopf
// (when given) is a second button beside OK that runs aktion. A responder gets the
// text with the information style; its answer AntwortJa presses the button.
void Hinweis(const QString& text, const QString& knopf = {}, std::function<void()> aktion = {});

// After a modal box or window has closed, the notices still open come to the front
// again, so that none stays hidden under the dialog that runs on.
void Hinweise_heben();

// The window really in front, which messages, notices and choosers belong to: the
// modal dialog that runs, else the active window, else the main window; never a
// notice, which closes on its own. nullptr when no window is shown.
QWidget* Oberstes_Fenster();

// Tests install a responder that records and answers instead of a window.
using MeldungsAntworter = std::function<int(const QString& text, int stil, const QString& titel)>;
void Meldungsantworter_setzen(MeldungsAntworter antworter);

// Input boxes and file or folder choosers take the same way, so that tests answer
// them by script as they answer messages.
enum class Eingabeart { Text, Kennwort, DateiOeffnen, DateiSpeichern, Ordner };
struct Eingabeanfrage {
  Eingabeart art = Eingabeart::Text;
  QString text;    // the prompt of an input box, the caption of a chooser
  QString titel;   // the window title of an input box
  QString vorgabe; // the preset text, or the folder or file a chooser starts at
  QString filter;  // file types of a file chooser, as "PDF-Dateien (*.pdf)"
};
// nullopt: the user cancelled.
using EingabeAntworter = std::function<std::optional<QString>(const Eingabeanfrage& anfrage)>;
void Eingabeantworter_setzen(EingabeAntworter antworter);

// An input box; nullopt when cancelled (an empty input is a valid answer).
std::optional<QString> Eingabe(const QString& text, const QString& titel = {}, const QString& vorgabe = {});
// The same for a password: what is typed is not shown.
std::optional<QString> Kennwort_eingeben(const QString& text, const QString& titel = {});
// A file to open or to save; "" when cancelled.
QString Datei_waehlen(Eingabeart art, const QString& titel, const QString& start, const QString& filter = {});
// A folder; "" when cancelled. The chosen folder ends with "/".
QString Ordner_waehlen(const QString& titel, const QString& start);

} // namespace velkaro
