/*
 * Checks Zeichen_pruefen at two levels: by direct calls with a hand-built Feldzustand, and in real
 * QLineEdit boxes that receive simulated keys and pastes. The table Regeln drives both: erlaubt
 * and verweigert feed the direct test, eingabe and ergebnis the two box tests. Zeichen_pruefen
 * answers with the character to insert, which may differ from the one typed, or with 0 for a
 * refusal. The amount rules also depend on the text, the cursor and the selection, so they have a
 * table of cases of their own.
 */
#include "core/Eingabesteuerung.h"
#include "core/Zeichenfilter.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString. The macros open that namespace where Qt was built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {
using Z = Zeichenart;

// One rule: characters it keeps as they are, characters it refuses, and a text typed
// or pasted into an empty box with what the box then holds (the changed characters).
struct Regelfall {
  Zeichenart art;
  const char* erlaubt;
  const char* verweigert;
  const char* eingabe;
  const char* ergebnis;
  bool ohne_nachbarn = true; // the rule needs no look at the text around the character
};
// clang-format off
const Regelfall Regeln[] = {
    {Z::Alle,                   "aZ9\" ,.ßř",          "",                "O\"Brien ß",        "O\"Brien ß"},
    {Z::Ziffern,                "0123456789",          "x-/., aA:",       "12x3.4 5",          "12345"},
    {Z::Telefon,                "0123456789-/",        "xX+(). ,:",       "0221/12-3x4+5 (6)", "0221/12-3456"},
    {Z::Grossbuchstaben,        "AZ ",                 "09äÄ-.,",         "ab C1ä",            "AB C"},
    {Z::GrossbuchstabenZiffern, "AZ09 ",               "äÜß-.,",          "de 12-ä",           "DE 12"},
    {Z::Anmeldename,            " !Az09z",             "{|}~äß",          "Müller{1}",         "Mller1"},
    {Z::Kuerzel,                "AZ",                  "09 -ä",           "eng 1",             "ENG"},
    {Z::OhneAnfuehrung,         "a'ä ,.ß",             "\"",              "O\"Brien",          "OBrien"},
    {Z::ZiffernKomma,           "09,",                 "-/ x:",           "1.2.2005x",         "1,2,2005"},
    {Z::ZiffernPunkt,           "09.",                 "-/ x:\"",         "1,2.2005x",         "1.2.2005"},
    {Z::Datumszeichen,          "09/.- ",              ",x:",             "1/2-3 4,5x",        "1/2-3 45"},
    {Z::Uhrzeit,                "09:/.",               "-x ;",            "8,30:x5",           "8.30:5"},
    {Z::Betrag,                 "09,",                 "-x+ ",            "12.5x,3-",          "12,53",          false},
    {Z::BetragMitVorzeichen,    "09,-",                "x+ ",             "-12.5-x",           "-12,5",          false},
    {Z::Bankname,               "aZ09äÖü &-/+*$%_,.",  "ß#@!\"é;",        "Spaß & Co.#",       "Spa & Co."},
    {Z::Kontoinhaber,           "aZ09äßéř &-.",        "#@!;",            "Dvořák, Zoë#",      "Dvořák, Zoë"},
    {Z::Keine,                  "",                    "a1 ,.\"",         "Herr",              ""},
};
// clang-format on

std::string name(Zeichenart art) { return std::to_string(static_cast<int>(art)); }

TEST(Zeichenregeln, JedeRegelLaesstIhreZeichenUndVerweigertDieAnderen) {
  for (const Regelfall& r : Regeln) {
    // Each character is judged against this same empty box; the characters of a column do not add
    // up to a text. That is why "09,-" can be allowed as a whole for BetragMitVorzeichen, although
    // a minus after a digit is refused.
    Feldzustand leer;
    leer.maximal = 30;
    for (QChar c : QString::fromUtf8(r.erlaubt))
      EXPECT_EQ(Zeichen_pruefen(r.art, leer, c.unicode()), c.unicode()) << name(r.art) << " '" << QString(c).toStdString() << "'";
    for (QChar c : QString::fromUtf8(r.verweigert))
      EXPECT_EQ(Zeichen_pruefen(r.art, leer, c.unicode()), 0) << name(r.art) << " '" << QString(c).toStdString() << "'";
  }
}

// The changed characters, one by one.
TEST(Zeichenregeln, GewandelteZeichen) {
  struct Fall {
    Zeichenart art;
    char16_t getippt, eingesetzt;
  };
  const Fall faelle[] = {
      {Z::ZiffernKomma, u'.', u','},      {Z::ZiffernPunkt, u',', u'.'},  {Z::Uhrzeit, u',', u'.'},
      {Z::Betrag, u'.', u','},            {Z::BetragMitVorzeichen, u'.', u','},
      {Z::Grossbuchstaben, u'q', u'Q'},   {Z::GrossbuchstabenZiffern, u'a', u'A'},
      {Z::Kuerzel, u'z', u'Z'},
  };
  for (const Fall& f : faelle) EXPECT_EQ(Zeichen_pruefen(f.art, Feldzustand{}, f.getippt), f.eingesetzt) << name(f.art);
}

// The amount rules look at the text before the key.
TEST(Zeichenregeln, BetraegeNachDemTextVorDerTaste) {
  // start is the cursor or the beginning of the selection, auswahl the number of selected
  // characters and maximal the longest text the box takes. An erwartet of 0 means that the key is
  // refused.
  struct Fall {
    Zeichenart art;
    const char* text;
    int start, auswahl, maximal;
    char16_t taste, erwartet;
  };
  // The two rules differ over a selection: Betrag refuses a fourth digit even when "123" is about
  // to be replaced, BetragMitVorzeichen accepts a fifth over a selected "1234". Behind the comma
  // the digit only needs room: "12,34" has five characters, so one more just fills the six.
  const Fall faelle[] = {
      {Z::Betrag, "12", 2, 0, 6, u'3', u'3'},
      {Z::Betrag, "123", 3, 0, 6, u'4', 0},               // three places before the comma at most
      {Z::Betrag, "123,4", 1, 0, 6, u'9', 0},             // also when typed in front
      {Z::Betrag, "123", 0, 3, 6, u'4', 0},               // and over the whole text selected
      {Z::Betrag, "12,34", 5, 0, 6, u'5', u'5'},          // after the comma only the length counts
      {Z::Betrag, "12,3", 4, 0, 6, u',', 0},              // one comma
      {Z::Betrag, "12,3", 4, 0, 6, u'.', 0},
      {Z::Betrag, "15", 0, 0, 6, u'-', 0},                // no sign
      {Z::BetragMitVorzeichen, "1234", 4, 0, 7, u'5', 0}, // four places before the comma
      {Z::BetragMitVorzeichen, "1234", 0, 4, 7, u'5', u'5'}, // a selection lifts the limit
      {Z::BetragMitVorzeichen, "1234,5", 6, 0, 7, u'6', u'6'},
      {Z::BetragMitVorzeichen, "15", 0, 0, 7, u'-', u'-'}, // a leading minus
      {Z::BetragMitVorzeichen, "15", 1, 0, 7, u'-', 0},
      {Z::BetragMitVorzeichen, "-15", 0, 0, 7, u'-', 0},
      {Z::BetragMitVorzeichen, "1,5", 3, 0, 7, u',', 0},
  };
  for (const Fall& f : faelle) {
    Feldzustand z;
    z.text = QString::fromUtf8(f.text);
    z.start = f.start;
    z.auswahl = f.auswahl;
    z.maximal = f.maximal;
    EXPECT_EQ(Zeichen_pruefen(f.art, z, f.taste), f.erwartet)
        << name(f.art) << " '" << f.text << "' " << f.start << "/" << f.auswahl << " " << char(f.taste);
  }
}

// The rules in a real box: through the key filter and, where the rule needs no look at
// the text around a character, through the box's own character filter; typed and pasted.
class Zeichenfeld : public ::testing::Test {
protected:
  // The boxes get keyboard focus only in an active window. The ASSERT ends a test here, before its
  // body runs, if the dialog does not become active.
  void SetUp() override {
    new QVBoxLayout(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // The dialog owns the box and deletes it with the fixture. Every call makes a new one, so no
  // text or filter is carried over from an earlier case.
  QLineEdit* feld() {
    auto* f = new QLineEdit(&dialog);
    f->setMaxLength(30);
    dialog.layout()->addWidget(f);
    f->show();
    f->setFocus();
    return f;
  }
  static void tippen(QLineEdit* f, const QString& text) {
    for (QChar c : text) {
      // keyClicks reduces each character to Latin-1, which has no place for one such as ř. From
      // 128 upwards the character therefore travels as the text of an unknown key.
      if (c.unicode() < 128) QTest::keyClicks(f, QString(c));
      else QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  // Pastes as a user does, with Ctrl+V, so that the installed filter sees the key as well as the
  // text. The previous content of the clipboard is replaced.
  static void einfuegen(QLineEdit* f, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
  }
  // Stands before the dialog because members are initialised in this order and no widget may be
  // created before the QApplication.
  QApplication& anwendung = test::Testanwendung();
  QDialog dialog;
};

// Wraps a character rule as a key rule. Enter, Escape and Backspace get the default effect before
// the rule is asked, since Zeichen_pruefen would judge their codes as characters. Otherwise 0
// swallows the key, and another result goes through in place of the key: with ZiffernKomma a typed
// "." goes on as ",".
Tastenregel regel(Zeichenart art) {
  return [art](const Feldzustand& f, int taste) -> Tastenwirkung {
    if (taste == TasteEnter || taste == TasteEscape || taste == TasteRueck) return {};
    const int k = Zeichen_pruefen(art, f, taste);
    return k == 0 ? Tastenwirkung{Tastenwirkung::Schlucken} : Tastenwirkung{Tastenwirkung::Durchlassen, k};
  };
}

TEST_F(Zeichenfeld, GetipptUndEingefuegtDurchDenTastenfilter) {
  // Typing and pasting must give the same text, so a paste has to be judged character by character
  // against what the box holds by then. For Betrag, "12.5x,3-" runs like this: "." becomes ",",
  // "x" is dropped, the second comma is refused because one is there, "3" is kept and "-" refused,
  // which leaves "12,53".
  for (const Regelfall& r : Regeln) {
    const QString eingabe = QString::fromUtf8(r.eingabe), ergebnis = QString::fromUtf8(r.ergebnis);
    QLineEdit* getippt = feld();
    Tastenfilter_einrichten(getippt, {regel(r.art), {}, {}, {}});
    tippen(getippt, eingabe);
    EXPECT_EQ(getippt->text(), ergebnis) << name(r.art);
    QLineEdit* eingefuegt = feld();
    Tastenfilter_einrichten(eingefuegt, {regel(r.art), {}, {}, {}});
    einfuegen(eingefuegt, eingabe);
    EXPECT_EQ(eingefuegt->text(), ergebnis) << name(r.art);
  }
}

TEST_F(Zeichenfeld, GetipptUndEingefuegtDurchDenZeichenfilter) {
  for (const Regelfall& r : Regeln) {
    // Leaves out the two amount rules: whether the comma in "12.5x,3-" is refused depends on the
    // comma already in front of it.
    if (!r.ohne_nachbarn) continue;
    const QString eingabe = QString::fromUtf8(r.eingabe), ergebnis = QString::fromUtf8(r.ergebnis);
    QLineEdit* getippt = feld();
    Zeichenfilter_einrichten(getippt, r.art);
    tippen(getippt, eingabe);
    EXPECT_EQ(getippt->text(), ergebnis) << name(r.art);
    QLineEdit* eingefuegt = feld();
    Zeichenfilter_einrichten(eingefuegt, r.art);
    einfuegen(eingefuegt, eingabe);
    EXPECT_EQ(eingefuegt->text(), ergebnis) << name(r.art);
  }
}

} // namespace
