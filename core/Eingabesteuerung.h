#pragma once
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QTextEdit;
class QWidget;

namespace velkaro {

// Keyboard behaviour of every form: Enter moves to the next field, Escape to the
// previous one, and entry fields filter typed keys by the field kind they carry
// as text in their "Tag" property. Key codes are those of the typed character.

enum Tastencode : int {
  TasteRueck = 8,
  TasteTab = 9,
  TasteEnter = 13,
  TasteEscape = 27,
  TasteLeer = 32,
  TasteAnfuehrung = 34,
  TasteKomma = 44,
  TasteMinus = 45,
  TastePunkt = 46,
  TasteSchraeg = 47,
};
// Modifier bits of Taste_senden.
enum Tastenmodifikator : int { ModUmschalt = 1, ModStrg = 2, ModAlt = 4 };

// What the key test reads of a field: text, cursor (0-based), selection length and
// maximum length.
struct Feldzustand {
  QString text;
  int start = 0;
  int auswahl = 0;
  int maximal = 32767;
  bool schreibgeschuetzt = false;
};
Feldzustand Feldzustand_von(const QLineEdit* feld);

// The field kind of a widget: its "Tag" property as text.
QString Feld_Tag(const QWidget* feld);

// Recognisers of the kinds; the sign switch is 1 for a negative Tag.
bool Feldformat_Typ2(const QString& tag, int& vorzeichen);
bool Feldformat_Typ3bis5(const QString& tag, int& vorzeichen, int& nachkommastellen);
bool Feldformat_aus_Tag(const QString& tag, int& vorzeichen, int& nachkommastellen);
bool Feldtyp_8(const QString& tag);
bool Feldtyp_9(const QString& tag);
bool Feldtyp_10(const QString& tag);
bool Feldtyp_11(const QString& tag);

// Tests one key for filter kind art (0 number, 1 signed number, 2 decimal text,
// 3 and 9 digits, 8 date characters); returns the key to use, 0 when refused, and
// leaves a changed key ("," to ".") in taste.
int Taste_pruefen(int& taste, const Feldzustand& feld, int art, int nachkommastellen);
// Filters one key by the field's kind; true when the key (possibly changed) stays.
bool Eingabe_filtern(const QString& tag, const Feldzustand& feld, int& taste);
bool Eingabe_filtern(QLineEdit* feld, int& taste);

// Sends a key to the focused control, count times, with the modifiers held; Tab
// and Shift+Tab move the focus in tab order. Count below 1 sends nothing.
void Taste_senden(int taste, int modifikatoren, int anzahl);

// What one typed key does. taste: the typed character, or TasteEnter, TasteEscape,
// TasteRueck.
struct Tastenwirkung {
  enum Art { Durchlassen, Schlucken, Weiter, Zurueck, Springen } art = Durchlassen;
  int taste = 0;         // the character to insert when it was changed ("." to ",")
  bool markiert = false; // the record counts as changed
};
using Tastenregel = std::function<Tastenwirkung(const Feldzustand& feld, int taste)>;

// The one key filter of every form. Every typed key and every pasted character (the
// paste key and the context menu alike) goes through the rule; dropping text is
// refused; the X selection pasted by the middle button is pasted text too. Weiter and Zurueck move the focus in tab order, Springen calls springen,
// an accepted key the rule marks calls geaendert. Keys with Alt or Ctrl (but paste),
// Tab and navigation keys are never filtered.
struct Tastenfilter {
  Tastenregel regel;
  std::function<void()> geaendert;
  std::function<void()> springen;
  // Prepares pasted text before its characters go through the rule (optional).
  std::function<QString(const QString&)> einfuegetext;
  // False: only Enter, Escape and Backspace go to the rule; characters, pasting and
  // the context menu are left to the control.
  bool zeichen = true;
};
// Installs the filter on a line edit, a combo box (and its line edit) or any control.
void Tastenfilter_einrichten(QWidget* feld, Tastenfilter filter);

// Enter moves on; Escape moves back, or is left to the form when it has its own use.
enum class Escape { Zurueck, Formular };
// The rule of the Tag kinds: Enter moves on, Escape as given, typed characters are
// filtered by the field's Tag (read at every key).
Tastenregel Tag_Regel(const QWidget* feld, Escape escape);
// Enter and Escape for any control (combo boxes, check boxes, lists).
void Tastensteuerung_einrichten(QWidget* feld, Escape escape = Escape::Zurueck);
// An entry field of the given kind: sets its Tag and filters typed and pasted text.
// Context-menu pasting goes through the filter, dropping text is refused.
void Eingabefeld_einrichten(QLineEdit* feld, const QString& tag, Escape escape = Escape::Zurueck);
// The same for the text of an editable combo box (its Tag kind is the box's).
void Eingabefeld_einrichten(QComboBox* box, const QString& tag, Escape escape = Escape::Zurueck);
// A multi-line field takes no more than hoechstens characters, typed or pasted.
void Textlaenge_begrenzen(QTextEdit* feld, int hoechstens);
// Inserts text at the cursor as if typed: every character through the rule; true when
// anything went in or a character marked the record changed.
bool Text_einfuegen(QLineEdit* feld, const QString& text, const Tastenregel& regel);
// The same with the field's Tag kind.
void Text_einfuegen(QLineEdit* feld, const QString& text);

} // namespace velkaro
