/*
 * Filters what reaches an input box, so that typing, pasting and the paste entry of the context
 * menu obey the same rule. Filter turns an event into a key code, asks its Tastenregel with the
 * current Feldzustand and then passes the key on, swallows it, replaces the character or moves the
 * focus. Tag_Regel is the rule for boxes whose "Tag" property names their format: Eingabe_filtern
 * reads the number in it and hands the character to the matching check. In these checks a code of
 * 0 means refused.
 */
#include "core/Eingabesteuerung.h"

#include "core/Zahlwert.h"
#include "core/Zeichenfilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextEdit>

namespace velkaro {
namespace {
int64_t tagwert(const QString& tag) { return zahlwert(tag).ganzzahl(); }
bool ziffer(int k) { return k >= '0' && k <= '9'; }

// Returns k when the character may go in at the cursor, otherwise 0. art 0 is unsigned, otherwise
// a leading minus is allowed. p is the position of the decimal point counted from 1, with 0 for
// none; s is the cursor or the start of the selection, l the selected length, m the maximum length
// and dez the number of decimals.
int nummer_pruefen(int k, const Feldzustand& f, int art, int dez) {
  const QString& t = f.text;
  const int n = static_cast<int>(t.size());
  const int s = f.start, l = f.auswahl, m = f.maximal;
  const int p = static_cast<int>(t.indexOf(u'.')) + 1;
  const bool trenner = k == TastePunkt;
  if (art == 0) {
    if (!ziffer(k) && !trenner) return 0;
    if (n >= m && l == 0) return 0;
    // An empty box or a fully selected text: the character starts a new number, so the old text
    // does not count.
    if (l == n && !(trenner && dez == 0)) return k;
    if (trenner && (dez == 0 || p > 0)) return 0;
    // Keeps room for the point and the decimals: with m = 10 and dez = 2 the eighth digit is
    // refused, while the point still fits.
    if (dez > 0 && p == 0 && !trenner && n >= m - (dez + 1)) return 0;
    // Before the point the same limit holds: with m = 10 and dez = 2, "1234567." has p = 8, more
    // than 7, and takes no further digit.
    if (p > 0 && s < p) return p > m - (dez + 1) ? 0 : k;
    // Behind the last decimal nothing more goes in: "12.34" with dez = 2 has p = 3, and cursor
    // position 5 is refused.
    if (p > 0 && s >= p + dez) return 0;
    return k;
  }
  const bool minus = k == TasteMinus;
  if (!ziffer(k) && !minus && !trenner) return 0;
  if (minus && s != 0) return 0;
  if (n >= m && l == 0) return 0;
  if (l == n && !(trenner && dez == 0)) return k;
  if (trenner && (dez == 0 || p > 0)) return 0;
  if (t.contains(u'-')) {
    if (minus && l == 0) return 0;
    // Nothing may go in front of the minus.
    if (s == 0) return 0; // the whole text is not selected here
  } else if (!minus && n >= m - 1) {
    return 0;
  }
  // A number without a minus keeps one place free for it. With m = 10 and dez = 2, both "123456"
  // and "-123456" are full before the point: 6 >= 9 - 3 and 7 >= 10 - 3.
  const int M = t.startsWith(u'-') ? m : m - 1;
  if (!minus) {
    if (dez > 0 && p == 0 && ziffer(k) && n >= M - (dez + 1)) return 0;
    if (p > 0 && s < p) return p > M - (dez + 1) ? 0 : k;
    if (p > 0 && s >= p + dez) return 0;
  }
  return k;
}

// The paste entry of a field's standard menu: named in newer Qt versions, otherwise
// known by the paste shortcut that its text carries.
QAction* einfuegeaktion(QMenu* menue) {
  const QString kuerzel = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menue->actions())
    if (a->objectName() == QLatin1String("edit-paste") || a->text().endsWith(kuerzel)) return a;
  return nullptr;
}

// One object serves a box and, for an editable combo box, its line edit too.
class Filter : public QObject {
public:
  Filter(Tastenfilter f, QObject* eltern) : QObject(eltern), f_(std::move(f)) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    QLineEdit* feld = qobject_cast<QLineEdit*>(w);
    if (!feld)
      if (auto* box = qobject_cast<QComboBox*>(w)) feld = box->lineEdit();
    // Without zeichen the rule sees only Enter, Escape and the erasing keys; characters, pasting
    // and the context menu stay with the widget.
    if (!f_.zeichen) feld = nullptr;
    // feld == w holds only when the event came to the line edit itself, not to the combo box
    // around it.
    if (e->type() == QEvent::ContextMenu && feld == w) return kontextmenue(feld, e);
    if (feld == w && ist_auswahl_einfuegen(e)) {
      // The X selection pasted by the middle button takes the same road as typing.
      if (!feld->isReadOnly()) {
        // Without a selection the text is added at the cursor instead of replacing what is marked.
        feld->deselect();
        einfuegen(feld, QApplication::clipboard()->text(QClipboard::Selection));
      }
      return true;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & Qt::AltModifier) return false;
    // Must come before the test for Ctrl, which would let Ctrl+V through to the box unfiltered.
    if (feld && k->matches(QKeySequence::Paste)) {
      einfuegen(feld, QApplication::clipboard()->text());
      return true;
    }
    if (k->modifiers() & Qt::ControlModifier) return false;
    int taste = 0;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: taste = TasteEnter; break;
    case Qt::Key_Escape: taste = TasteEscape; break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: taste = TasteRueck; break;
    case Qt::Key_Tab:
    // Tab is never put to the rule. The Tab that tab() sends passes this filter again and has to
    // get through.
    case Qt::Key_Backtab: return false;
    default:
      if (!f_.zeichen || k->text().size() != 1 || !k->text()[0].isPrint()) return false;
      taste = k->text()[0].unicode();
    }
    const Tastenwirkung wirkung = f_.regel(feld ? Feldzustand_von(feld) : Feldzustand{}, taste);
    switch (wirkung.art) {
    case Tastenwirkung::Weiter: tab(w, false); return true;
    case Tastenwirkung::Zurueck: tab(w, true); return true;
    case Tastenwirkung::Springen:
      if (f_.springen) f_.springen();
      return true;
    case Tastenwirkung::Schlucken: return true;
    case Tastenwirkung::Durchlassen: break;
    }
    if (wirkung.markiert && f_.geaendert) f_.geaendert();
    // The rule chose another character, such as a point for a comma: that one is inserted and the
    // key itself is swallowed. An unchanged key goes on to the widget.
    if (wirkung.taste != 0 && wirkung.taste != taste && feld) {
      feld->insert(QString(QChar(wirkung.taste)));
      return true;
    }
    return false;
  }

private:
  static bool ist_auswahl_einfuegen(const QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    return static_cast<const QMouseEvent*>(e)->button() == Qt::MiddleButton &&
           QApplication::clipboard()->supportsSelection();
  }

  // Moves the focus by sending the widget a Tab or Shift+Tab, so the tab order of the form
  // applies.
  static void tab(QWidget* w, bool zurueck) {
    QKeyEvent tab(QEvent::KeyPress, zurueck ? Qt::Key_Backtab : Qt::Key_Tab,
                  zurueck ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
  }

  void einfuegen(QLineEdit* feld, const QString& text) {
    // einfuegetext, when set, may rework the clipboard text before the rule sees its characters.
    const QString t = f_.einfuegetext ? f_.einfuegetext(text) : text;
    if (Text_einfuegen(feld, t, f_.regel) && f_.geaendert) f_.geaendert();
  }

  bool kontextmenue(QLineEdit* feld, QEvent* e) {
    std::unique_ptr<QMenu> menue(feld->createStandardContextMenu());
    // Pasting from the menu takes the same road as typing.
    if (auto* aktion = einfuegeaktion(menue.get())) {
      // Cuts the built-in paste, which would put the text in past the rule.
      aktion->disconnect();
      QPointer<QLineEdit> ziel(feld);
      QObject::connect(aktion, &QAction::triggered, feld, [this, ziel] {
        if (ziel) einfuegen(ziel, QApplication::clipboard()->text());
      });
    }
    menue->exec(static_cast<QContextMenuEvent*>(e)->globalPos());
    // Handled here, so the box does not open its own menu as well.
    return true;
  }

  Tastenfilter f_;
};
} // namespace

// With a selection, start is its beginning and not the cursor, because that is where the next
// character goes in.
Feldzustand Feldzustand_von(const QLineEdit* feld) {
  Feldzustand f;
  f.text = feld->text();
  f.maximal = feld->maxLength();
  f.schreibgeschuetzt = feld->isReadOnly();
  if (feld->hasSelectedText()) {
    f.start = feld->selectionStart();
    f.auswahl = static_cast<int>(feld->selectedText().size());
  } else {
    f.start = feld->cursorPosition();
  }
  return f;
}

QString Feld_Tag(const QWidget* feld) { return feld->property("Tag").toString(); }

// The sign of the Tag tells whether a minus may be typed: 2 is without, -2 with one. vorzeichen
// then serves as art in Taste_pruefen.
bool Feldformat_Typ2(const QString& tag, int& vorzeichen) {
  const int64_t v = tagwert(tag);
  if (v != 2 && v != -2) return false;
  vorzeichen = v < 0 ? 1 : 0;
  return true;
}

bool Feldformat_Typ3bis5(const QString& tag, int& vorzeichen, int& dez) {
  const int64_t v = tagwert(tag), a = v < 0 ? -v : v;
  if (a < 3 || a > 5) return false;
  vorzeichen = v < 0 ? 1 : 0;
  // 3 and 4 mean two decimals, 5 means five.
  dez = a == 5 ? 5 : 2;
  return true;
}

bool Feldformat_aus_Tag(const QString& tag, int& vorzeichen, int& dez) {
  const int64_t v = tagwert(tag), a = v < 0 ? -v : v;
  if (a < 20 || a > 99) return false;
  vorzeichen = v < 0 ? 1 : 0;
  // The last digit is the number of decimals: "32" gives 2, "-43" gives 3 with a minus allowed,
  // "20" gives none.
  dez = static_cast<int>(a % 10);
  return true;
}

bool Feldtyp_8(const QString& tag) { return tagwert(tag) == 8; }
bool Feldtyp_9(const QString& tag) { return tagwert(tag) == 9; }
bool Feldtyp_10(const QString& tag) { return tagwert(tag) == 10; }
bool Feldtyp_11(const QString& tag) {
  const int64_t v = tagwert(tag);
  return v == 11 || v == -11;
}

// Changes taste in place and returns it as well; 0 means refused. An art without a case leaves the
// key as it is.
int Taste_pruefen(int& taste, const Feldzustand& feld, int art, int dez) {
  switch (art) {
  case 0:
  case 1:
    // nummer_pruefen knows only the point, so a comma has to be turned into one first.
    if (taste == TasteKomma) taste = TastePunkt;
    taste = nummer_pruefen(taste, feld, art, dez);
    break;
  case 2: taste = Zeichen_pruefen(Zeichenart::ZiffernPunkt, feld, taste); break;
  case 3:
  case 9: taste = Zeichen_pruefen(Zeichenart::Ziffern, feld, taste); break;
  case 8: taste = Zeichen_pruefen(Zeichenart::Datumszeichen, feld, taste); break;
  default: break;
  }
  return taste;
}

bool Eingabe_filtern(const QString& tag, const Feldzustand& feld, int& taste) {
  int vz = 0, dez = 0;
  int art = -1;
  // The number ranges of these formats do not overlap, so one Tag matches at most one of them. A
  // Tag that matches none gets the general text check below.
  if (Feldformat_Typ2(tag, vz)) art = vz;
  else if (Feldformat_Typ3bis5(tag, vz, dez) || Feldformat_aus_Tag(tag, vz, dez)) art = vz;
  else if (Feldtyp_10(tag)) art = 3;
  else if (Feldtyp_11(tag)) art = 2;
  else if (Feldtyp_9(tag)) art = 9;
  else if (Feldtyp_8(tag)) art = 8;
  if (art < 0) {
    taste = Zeichen_pruefen(Zeichenart::OhneAnfuehrung, feld, taste);
  } else {
    taste = Taste_pruefen(taste, feld, art, dez);
  }
  return taste > 0;
}

bool Eingabe_filtern(QLineEdit* feld, int& taste) {
  return Eingabe_filtern(Feld_Tag(feld), Feldzustand_von(feld), taste);
}

// Does nothing without a focused widget. The events carry no text, so this works for control keys,
// not for typing characters.
void Taste_senden(int taste, int modifikatoren, int anzahl) {
  if (anzahl < 1) return;
  QWidget* ziel = QApplication::focusWidget();
  if (!ziel) return;
  Qt::KeyboardModifiers mods;
  if (modifikatoren & ModUmschalt) mods |= Qt::ShiftModifier;
  if (modifikatoren & ModStrg) mods |= Qt::ControlModifier;
  if (modifikatoren & ModAlt) mods |= Qt::AltModifier;
  int key = taste;
  // Qt reports Shift+Tab as a key of its own, Backtab.
  if (taste == TasteTab) key = (mods & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab;
  else if (taste == TasteEnter) key = Qt::Key_Return;
  else if (taste == TasteEscape) key = Qt::Key_Escape;
  for (int i = 0; i < anzahl; ++i) {
    // Each press goes to whichever control has the focus by then.
    if (QWidget* w = QApplication::focusWidget()) ziel = w;
    QKeyEvent druck(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(ziel, &druck);
    QKeyEvent los(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(ziel, &los);
  }
}

void Tastenfilter_einrichten(QWidget* feld, Tastenfilter filter) {
  // Dropped text would reach the box without passing the rule.
  if (qobject_cast<QLineEdit*>(feld)) feld->setAcceptDrops(false);
  auto* f = new Filter(std::move(filter), feld);
  feld->installEventFilter(f);
  if (auto* box = qobject_cast<QComboBox*>(feld))
    if (QLineEdit* zeile = box->lineEdit()) {
      zeile->setAcceptDrops(false);
      zeile->installEventFilter(f);
    }
}

// The rule keeps a guarded pointer and reads the Tag anew for every character, so a changed Tag
// applies at once.
Tastenregel Tag_Regel(const QWidget* feld, Escape escape) {
  QPointer<const QWidget> w(feld);
  return [w, escape](const Feldzustand& f, int taste) -> Tastenwirkung {
    // Enter moves on, Escape as asked; characters are filtered by the Tag.
    if (taste == TasteEnter) return {Tastenwirkung::Weiter};
    if (taste == TasteEscape) return {escape == Escape::Zurueck ? Tastenwirkung::Zurueck : Tastenwirkung::Durchlassen};
    if (taste == TasteRueck || f.schreibgeschuetzt || !w) return {};
    int t = taste;
    if (!Eingabe_filtern(Feld_Tag(w), f, t)) return {Tastenwirkung::Schlucken};
    return {Tastenwirkung::Durchlassen, t};
  };
}

void Tastensteuerung_einrichten(QWidget* feld, Escape escape) {
  // false switches the character check off: only Enter, Escape and the erasing keys are handled.
  Tastenfilter_einrichten(feld, {Tag_Regel(feld, escape), {}, {}, {}, false});
}

// The escape of a second call has no effect; the rule keeps the one from the first.
void Eingabefeld_einrichten(QLineEdit* feld, const QString& tag, Escape escape) {
  feld->setProperty("Tag", tag);
  // A second call only changes the kind; the filter reads the Tag at every key.
  if (feld->property("Eingabefilter").toBool()) return;
  feld->setProperty("Eingabefilter", true);
  Tastenfilter_einrichten(feld, {Tag_Regel(feld, escape), {}, {}, {}});
}

// The Tag is on the combo box, and the rule looks there also for keys that arrive at its line
// edit.
void Eingabefeld_einrichten(QComboBox* box, const QString& tag, Escape escape) {
  box->setProperty("Tag", tag);
  if (box->property("Eingabefilter").toBool()) return;
  box->setProperty("Eingabefilter", true);
  Tastenfilter_einrichten(box, {Tag_Regel(box, escape), {}, {}, {}});
}

// QTextEdit has no maximum length of its own. Removing the excess raises textChanged again; that
// run finds the text short enough and returns.
void Textlaenge_begrenzen(QTextEdit* feld, int hoechstens) {
  QObject::connect(feld, &QTextEdit::textChanged, feld, [feld, hoechstens] {
    const QString text = feld->toPlainText();
    if (text.size() <= hoechstens) return;
    // What goes beyond is taken back where it went in, typed or pasted.
    QTextCursor c = feld->textCursor();
    const int ende = c.position();
    const int zuviel = static_cast<int>(text.size()) - hoechstens;
    // The cursor stands behind what was put in. With a limit of 10, three characters pasted at
    // position 4 of a full text leave it at 7, with 3 too many, so positions 4 to 7 are removed.
    const int von = std::max(0, ende - zuviel);
    c.setPosition(von);
    c.setPosition(std::min<int>(static_cast<int>(text.size()), von + zuviel), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    feld->setTextCursor(c);
  });
}

// Sends the text through the rule one character at a time. A refused character is left out and the
// rest goes on: "12a3" in a box with Tag "2" arrives as "123".
bool Text_einfuegen(QLineEdit* feld, const QString& text, const Tastenregel& regel) {
  if (feld->isReadOnly()) return false;
  bool eingefuegt = false;
  for (QChar c : text) {
    if (!c.isPrint()) continue;
    // The state is read again for each character because the ones before it have changed the
    // length and the cursor.
    const Tastenwirkung w = regel(Feldzustand_von(feld), c.unicode());
    if (w.art != Tastenwirkung::Durchlassen) continue;
    const int vorher = static_cast<int>(feld->text().size());
    feld->insert(QString(w.taste != 0 ? QChar(w.taste) : c));
    eingefuegt = eingefuegt || feld->text().size() != vorher || w.markiert;
  }
  return eingefuegt;
}

void Text_einfuegen(QLineEdit* feld, const QString& text) {
  Text_einfuegen(feld, text, Tag_Regel(feld, Escape::Zurueck));
}

} // namespace velkaro
