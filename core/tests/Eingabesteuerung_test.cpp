/*
 * Tests the keystroke filter behind the input fields, first as a plain function and then through
 * real widgets. The table feeds a field kind, the field's content and one key to the filter and
 * checks which key comes out. The widget tests then send typed keys, the paste shortcut and the
 * context menu through dialogs and expect the same rules on each route. They need a shown, active
 * window, because focus moves are part of what is checked. The last test covers a compile-time
 * table that maps row and mode to a rule.
 */
#include "core/Datumsfeld.h"
#include "core/Eingabesteuerung.h"
#include "core/Modustabelle.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velkaro;

// The test framework finds PrintTo through the namespace of the argument type, so it must sit in
// Qt's own namespace, which these macros open if Qt was built with one. Failures then print
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
// One key press: the field's kind and maximum length, its text, the cursor position with the
// length of the selection, the key, and the key that should arrive.
struct Tastenfall {
  const char* tag;
  int maximal;
  const char* text;
  int start, auswahl;
  char taste;
  char ergebnis; // 0 = refused
};

// Used by the test framework to describe a failing case, since the case name carries just a
// number.
std::ostream& operator<<(std::ostream& o, const Tastenfall& f) {
  return o << "Tag " << f.tag << " max " << f.maximal << " \"" << f.text << "\" @" << f.start << "+" << f.auswahl
           << " key '" << f.taste << "'";
}
} // namespace

class Tastentabelle : public ::testing::TestWithParam<Tastenfall> {};

TEST_P(Tastentabelle, FeldartMalTaste) {
  const auto& f = GetParam();
  Feldzustand z{QString::fromLatin1(f.text), f.start, f.auswahl, f.maximal};
  // The filter takes the key by reference and changes it: a comma may come back as a point, a
  // refused key as 0. The return value must agree with that.
  int taste = f.taste;
  const bool bleibt = Eingabe_filtern(QString::fromLatin1(f.tag), z, taste);
  EXPECT_EQ(taste, static_cast<int>(f.ergebnis));
  EXPECT_EQ(bleibt, f.ergebnis != 0);
}

INSTANTIATE_TEST_SUITE_P(Faelle, Tastentabelle,
                         ::testing::Values(
                             // amount with sign: sign, three digits, separator, two decimals
                             Tastenfall{"-32", 7, "", 0, 0, '1', '1'}, Tastenfall{"-32", 7, "12", 2, 0, '3', '3'},
                             Tastenfall{"-32", 7, "123", 3, 0, '4', 0}, Tastenfall{"-32", 7, "123", 3, 0, ',', '.'},
                             Tastenfall{"-32", 7, "123.4", 5, 0, '5', '5'},
                             Tastenfall{"-32", 7, "123.45", 6, 0, '6', 0}, Tastenfall{"-32", 7, "12.3", 4, 0, '.', 0},
                             Tastenfall{"-32", 7, "123", 0, 0, '-', '-'}, Tastenfall{"-32", 7, "123", 1, 0, '-', 0},
                             Tastenfall{"-32", 7, "-123", 0, 0, '-', 0}, Tastenfall{"-32", 7, "-123", 0, 0, '5', 0},
                             Tastenfall{"-32", 7, "-12", 3, 0, '3', '3'}, Tastenfall{"-32", 7, "-123", 4, 0, '4', 0},
                             Tastenfall{"-32", 7, "-123.45", 0, 7, '9', '9'}, Tastenfall{"-32", 7, "12", 2, 0, 'a', 0},
                             // without sign
                             Tastenfall{"22", 5, "", 0, 0, '-', 0}, Tastenfall{"22", 5, "12.34", 0, 5, '9', '9'},
                             Tastenfall{"22", 5, "12.34", 2, 0, '9', 0}, Tastenfall{"32", 6, "12.5", 0, 0, '3', '3'},
                             Tastenfall{"22", 5, "12.34", 5, 0, '9', 0}, Tastenfall{"20", 3, "", 0, 0, ',', 0},
                             Tastenfall{"20", 3, "", 0, 0, '7', '7'}, Tastenfall{"20", 3, "123", 3, 0, '4', 0},
                             Tastenfall{"20", 3, "123", 0, 3, '4', '4'}, Tastenfall{"2", 4, "12", 2, 0, ',', 0},
                             Tastenfall{"-2", 4, "", 0, 0, '-', '-'}, Tastenfall{"3", 6, "1", 1, 0, ',', '.'},
                             Tastenfall{"5", 10, "1.2345", 6, 0, '6', '6'}, Tastenfall{"5", 10, "1.23456", 7, 0, '7', 0},
                             // single-character kinds
                             Tastenfall{"11", 10, "", 0, 0, ',', '.'}, Tastenfall{"-11", 10, "", 0, 0, 'a', 0},
                             Tastenfall{"11", 10, "1.2", 3, 0, '.', '.'}, Tastenfall{"10", 10, "", 0, 0, '5', '5'},
                             Tastenfall{"10", 10, "", 0, 0, '.', 0}, Tastenfall{"9", 10, "", 0, 0, 'x', 0},
                             Tastenfall{"8", 10, "12", 2, 0, '/', '/'}, Tastenfall{"8", 10, "12", 2, 0, '-', '-'},
                             Tastenfall{"8", 10, "12", 2, 0, ' ', ' '}, Tastenfall{"8", 10, "12", 2, 0, 'x', 0},
                             // free text: only the double quote is refused
                             Tastenfall{"-10", 10, "", 0, 0, 'a', 'a'}, Tastenfall{"-9", 10, "", 0, 0, '"', 0},
                             Tastenfall{"-8", 10, "", 0, 0, 'x', 'x'}, Tastenfall{"6", 10, "", 0, 0, ',', ','},
                             Tastenfall{"12", 10, "", 0, 0, '-', '-'}, Tastenfall{"19", 10, "", 0, 0, '"', 0},
                             Tastenfall{"", 10, "", 0, 0, '"', 0}, Tastenfall{"", 10, "", 0, 0, 'z', 'z'}));

class Feld : public ::testing::Test {
protected:
  void SetUp() override {
    auto* l = new QVBoxLayout(&dialog);
    // Loops over the addresses of the member pointers so that the new fields land in a, b and c.
    // The dialog owns them, and their creation order is also the Tab order that the focus tests
    // rely on.
    for (auto** f : {&a, &b, &c}) {
      *f = new QLineEdit(&dialog);
      l->addWidget(*f);
    }
    // Seven characters hold a full amount of kind -32: sign, three digits, separator and two
    // decimals.
    b->setMaxLength(7);
    // An empty kind means free text, which refuses the double quote.
    Eingabefeld_einrichten(a, {});
    Eingabefeld_einrichten(b, QStringLiteral("-32"));
    Eingabefeld_einrichten(c, QStringLiteral("8"));
    dialog.show();
    // Qt gives keyboard focus to a widget only in the active window, so the tests must not start
    // before activation has happened.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // Declared before the dialog so that the application exists when the dialog is constructed.
  QApplication& anwendung = test::Testanwendung();
  QDialog dialog;
  QLineEdit *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(Feld, GetippteTastenLaufenDurchDenFilter) {
  b->setFocus();
  // 1, 2 and 3 enter, 4 is refused as a fourth digit, the comma becomes a point, 4 and 5 fill the
  // decimals and 6 is refused.
  QTest::keyClicks(b, QStringLiteral("1234,456"));
  EXPECT_EQ(b->text(), QStringLiteral("123.45"));
  QTest::keyClick(b, Qt::Key_Home);
  // The first minus goes in at the front; the second finds a sign already there.
  QTest::keyClicks(b, QStringLiteral("--"));
  EXPECT_EQ(b->text(), QStringLiteral("-123.45"));
  // Editing keys are no input characters and must pass the filter, here removing the sign before
  // the cursor.
  QTest::keyClick(b, Qt::Key_Backspace);
  EXPECT_EQ(b->text(), QStringLiteral("123.45"));
  QTest::keyClicks(a, QStringLiteral("Ein \"Zitat\""));
  EXPECT_EQ(a->text(), QStringLiteral("Ein Zitat"));
  QTest::keyClicks(c, QStringLiteral("12/05-2020x"));
  EXPECT_EQ(c->text(), QStringLiteral("12/05-2020"));
}

TEST_F(Feld, EingefuegterTextNimmtDenselbenWeg) {
  // Pasted text is filtered character by character: a and x drop out, the comma becomes a point,
  // and the final 5 would be a third decimal.
  QApplication::clipboard()->setText(QStringLiteral("1a2,3x45"));
  b->setFocus();
  QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b->text(), QStringLiteral("12.34"));
  QApplication::clipboard()->setText(QStringLiteral("Ab\"c"));
  QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(a->text(), QStringLiteral("Abc"));
  // A dropped text would reach the field without key events and so miss the filter; drops are
  // therefore switched off.
  EXPECT_FALSE(b->acceptDrops());
}

TEST_F(Feld, EinfuegenAusDemKontextmenue) {
  QApplication::clipboard()->setText(QStringLiteral("7x,1234"));
  bool gefunden = false;
  // Queued before the menu is opened. The result is checked right after sendEvent, so the menu has
  // to run its own event loop, in which this timer fires.
  QTimer::singleShot(0, [&] {
    auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menue) return;
    // Menu texts can also carry a mnemonic and a shortcut, hence the search for a part of the
    // text.
    for (QAction* a : menue->actions())
      if (a->text().contains(QLatin1String("Paste")) || a->text().contains(QLatin1String("Einfügen"))) {
        gefunden = true;
        a->trigger();
      }
    // Ends the menu's event loop; without it, sendEvent would not return.
    menue->close();
  });
  QContextMenuEvent rechtsklick(QContextMenuEvent::Mouse, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(b, &rechtsklick);
  EXPECT_TRUE(gefunden);
  EXPECT_EQ(b->text(), QStringLiteral("7.12"));

  b->setReadOnly(true);
  QTest::keyClicks(b, QStringLiteral(",5"));
  // Inserting from code must respect the read-only state just as typing does.
  Text_einfuegen(b, QStringLiteral("9"));
  EXPECT_EQ(b->text(), QStringLiteral("7.12"));
}

TEST_F(Feld, EnterVorwaertsEscapeZurueck) {
  a->setFocus();
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(dialog.focusWidget(), b);
  QTest::keyClick(b, Qt::Key_Enter);
  EXPECT_EQ(dialog.focusWidget(), c);
  QTest::keyClick(c, Qt::Key_Escape);
  EXPECT_EQ(dialog.focusWidget(), b);
  // A dialog normally closes on Escape. The filter has to consume the key for the focus to go back
  // instead.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(b->text().isEmpty());
}

TEST_F(Feld, TasteSendenMitAnzahl) {
  a->setFocus();
  // A count of 0 sends nothing; 2 moves on two fields, and with the shift modifier Tab runs
  // backwards.
  Taste_senden(TasteTab, 0, 0);
  EXPECT_EQ(dialog.focusWidget(), a);
  Taste_senden(TasteTab, 0, 2);
  EXPECT_EQ(dialog.focusWidget(), c);
  Taste_senden(TasteTab, ModUmschalt, 1);
  EXPECT_EQ(dialog.focusWidget(), b);
}

// A form's own rule takes the same road: typed keys, the paste key, the context menu
// and an editable combo box's line all meet it, and only accepted keys mark a change.
TEST_F(Feld, EigeneRegelAufJedemWeg) {
  int geaendert = 0, gesprungen = 0;
  auto* box = new QComboBox(&dialog);
  box->setEditable(true);
  dialog.layout()->addWidget(box);
  // The effect holds the action, a replacement key where 0 keeps the typed one, and whether the
  // key counts as a change. Here a point turns into a comma, digits pass and Enter jumps.
  const Tastenregel regel = [](const Feldzustand&, int taste) -> Tastenwirkung {
    if (taste == TasteEnter) return {Tastenwirkung::Springen};
    if (taste == TastePunkt) return {Tastenwirkung::Durchlassen, TasteKomma, true};
    if (taste >= '0' && taste <= '9') return {Tastenwirkung::Durchlassen, 0, true};
    return {Tastenwirkung::Schlucken};
  };
  // The three functions after the rule are called on a change, on a jump, and to prepare pasted
  // text, here by removing blanks. For the combo box the filter has to work on its inner line
  // edit.
  for (QWidget* w : std::initializer_list<QWidget*>{a, box})
    Tastenfilter_einrichten(w, {regel, [&] { ++geaendert; }, [&] { ++gesprungen; },
                                [](const QString& t) { return QString(t).remove(u' '); }});
  a->setFocus();
  QTest::keyClicks(a, QStringLiteral("1x.2"));
  EXPECT_EQ(a->text(), QStringLiteral("1,2"));
  // 1, the converted point and 2 count; the swallowed x does not.
  EXPECT_EQ(geaendert, 3);
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(gesprungen, 1);
  QApplication::clipboard()->setText(QStringLiteral("3 a.4"));
  QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
  // The blank goes first, then the rule drops a and turns the point into a comma, so 3,4 is
  // appended to 1,2. A paste counts as one change however many characters it brings.
  EXPECT_EQ(a->text(), QStringLiteral("1,23,4"));
  EXPECT_EQ(geaendert, 4);
  QApplication::clipboard()->setText(QStringLiteral("xy"));
  QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
  // Nothing of xy was accepted, so the field is not marked as changed.
  EXPECT_EQ(geaendert, 4);
  box->setFocus();
  QTest::keyClicks(box->lineEdit(), QStringLiteral("5q.6"));
  EXPECT_EQ(box->currentText(), QStringLiteral("5,6"));
  EXPECT_FALSE(box->lineEdit()->acceptDrops());
}

// Date boxes and year boxes take pasted text through their rule as typed text: only
// digits and the separator ("." or "," becomes the box's own).
TEST(Eingabefelder, DatumUndJahrNehmenEingefuegtenTextNurGefiltert) {
  test::Testanwendung();
  test::Meldungsrekorder meldungen; // leaving a box with "9..1" shows the date error
  QDialog dialog;
  auto* l = new QVBoxLayout(&dialog);
  auto* datum = new QLineEdit(&dialog);
  auto* komma = new QLineEdit(&dialog);
  auto* jahr = new QComboBox(&dialog);
  jahr->setEditable(true);
  for (QWidget* w : {static_cast<QWidget*>(datum), static_cast<QWidget*>(komma), static_cast<QWidget*>(jahr)})
    l->addWidget(w);
  Datumsfeld_einrichten(datum, u'.');
  Datumsfeld_einrichten(komma, u',');
  Eingabefeld_einrichten(jahr, QStringLiteral("10"));
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // Of these characters the date boxes keep 9, both separators and 1, written with their own
  // separator; the year box keeps just 9 and 1.
  const QString muell = QStringLiteral("aZ9.,-/\"ä@1");
  struct {
    QLineEdit* feld;
    const char* erwartet;
  } faelle[] = {{datum, "9..1"}, {komma, "9,,1"}, {jahr->lineEdit(), "91"}};
  for (const auto& f : faelle) {
    QApplication::clipboard()->setText(muell);
    f.feld->setFocus();
    QTest::keyClick(f.feld, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.feld->text(), QString::fromUtf8(f.erwartet));
    // Typing after the paste still meets the rule: x is refused and 2 is appended.
    QTest::keyClicks(f.feld, QStringLiteral("x2"));
    EXPECT_EQ(f.feld->text(), QString::fromUtf8(f.erwartet) + u'2');
  }
  // Typing keeps its old way: "," becomes the box's separator, Enter moves on.
  datum->clear();
  datum->setFocus();
  QTest::keyClicks(datum, QStringLiteral("1,2.2026"));
  EXPECT_EQ(datum->text(), QStringLiteral("1.2.2026"));
  // Enter moves the focus to the next box, and leaving the date box completes 1.2.2026 to
  // two-digit day and month.
  QTest::keyClick(datum, Qt::Key_Return);
  EXPECT_EQ(datum->text(), QStringLiteral("01.02.2026"));
  EXPECT_TRUE(komma->hasFocus());
}

// A multi-line field stops at its length, typed or pasted.
TEST(Eingabefelder, MehrzeiligesFeldHaeltSeineLaenge) {
  test::Testanwendung();
  QTextEdit feld;
  Textlaenge_begrenzen(&feld, 10);
  feld.show();
  feld.setFocus();
  QTest::keyClicks(&feld, QStringLiteral("1234567890abc"));
  EXPECT_EQ(feld.toPlainText(), QStringLiteral("1234567890"));
  QTextCursor c = feld.textCursor();
  // Inserting in the middle of a full field must not push its end out: the new text is dropped and
  // the old stays whole.
  c.setPosition(2);
  feld.setTextCursor(c);
  feld.insertPlainText(QStringLiteral("XYZ"));
  EXPECT_EQ(feld.toPlainText(), QStringLiteral("1234567890"));
  // The limit also holds for text set from code, of which ten characters remain.
  feld.setPlainText(QString(300, u'a'));
  EXPECT_EQ(feld.toPlainText().size(), 10);
}

TEST(Modustabelle, ZelleNachModusUndZeile) {
  enum Regel { Aus, An, Bedingt };
  // Three modes by two rows. The first list gives the mode numbers in column order, so mode 5 is
  // the third column, not index 5.
  constexpr Modustabelle<Regel, 3, 2> t = {{0, 1, 5}, {{{An, Aus, Bedingt}, {Aus, An, An}}}};
  // Row comes first, then mode. Being checked at compile time, these lines also require the lookup
  // to stay constexpr.
  static_assert(t.zelle(0, 5) == Bedingt);
  static_assert(!t.zelle(0, 2).has_value()); // a mode the form does not know
  static_assert(!t.zelle(2, 0).has_value()); // a row outside the table
  bool bedingung = false;
  // Translates a rule into a switch state. An empty result means that the rule makes no statement,
  // as opposed to false, which means off.
  const auto pruefen = [&](Regel r) -> std::optional<bool> {
    if (r == Bedingt) return bedingung ? std::optional<bool>(true) : std::nullopt;
    return r == An;
  };
  EXPECT_EQ(t.schaltung(0, 0, pruefen), std::optional<bool>(true));
  EXPECT_EQ(t.schaltung(0, 1, pruefen), std::optional<bool>(false));
  EXPECT_EQ(t.schaltung(0, 5, pruefen), std::nullopt);
  // The lambda captured the flag by reference, so the same cell now answers differently without
  // rebuilding anything.
  bedingung = true;
  EXPECT_EQ(t.schaltung(0, 5, pruefen), std::optional<bool>(true));
  // An unknown mode gives an empty result even though the condition now holds, since there is no
  // cell to evaluate.
  EXPECT_EQ(t.schaltung(1, 7, pruefen), std::nullopt);
}
