/*
 * Tests the editor for course classes and groups on two levels: the rule functions for checking,
 * saving and deleting an entry, called directly, and the form itself, driven by clicks and keys.
 * The fixture builds a small structure in the test database, and a recorder collects the messages
 * and supplies the answers to questions. An Editor activates the form, which loads the tree and
 * takes the structure lock in editing mode; the tests then compare enabled controls, stored rows
 * and the list of locks. User, workstation, call mode and start entry are read from the global G,
 * so they must be set before an Editor is constructed.
 */
#include "courses/Kursart.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace velkaro;

// GoogleTest finds PrintTo through the namespace of its argument, so the overload has to sit where
// QString is declared, even when Qt is built inside a namespace of its own. With it a failed
// comparison shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Inserts straight into the table, past the editor's rules, and returns the new id. klasse is 1
// for a class and 0 for a group; zuordnung is the id of the class a group is filed under, or 0 for
// a class. The columns for who changed the row and when are not filled, so a later value in them
// proves a save.
int64_t kursart(const Wert& name, const Wert& kurz, int klasse, int64_t zuordnung) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], "
                                                   "[art_zuordnung]) values (?, ?, ?, ?);"),
                                    {name, kurz, klasse, Wert(static_cast<long long>(zuordnung))});
}

// One such row is enough to make a group count as having courses, which blocks its deletion and
// its change into a class.
void kurs(int64_t gruppe) {
  Hauptdatenbank().einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_kursart_id]) values (?, ?);"),
                             {"27-X-01", Wert(static_cast<long long>(gruppe))});
}

// One row of kursart as "name|short|class|filed under|by|on", "" when missing.
QString zeile(int64_t id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kursart] where [art_id] = ?;"),
            {Wert(static_cast<long long>(id))});
  // An empty result therefore stands for a deleted row; an existing one has at least the
  // separators, as in "Sprachen||1|0||".
  if (!q.naechste()) return {};
  return QStringList{q.text("art_bezeichnung"),
                     q.text("art_kürzel"),
                     QString::number(q.zahl("art_klasse")),
                     QString::number(q.zahl("art_zuordnung")),
                     q.text("art_geaendert_durch"),
                     q.text("art_geaendert_am")}
      .join(u'|');
}

// Typed key by key, umlauts included.
void tippen(QWidget* feld, const QString& text) {
  for (QChar c : text) {
    // Characters beyond ASCII are sent as an event without a known key code but with the character
    // as its text, which is what a line edit inserts.
    if (c.unicode() < 128) QTest::keyClicks(feld, QString(c));
    else QTest::sendKeyEvent(QTest::Click, feld, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Lists the locks as "user@workstation#area", for example "TESTER@PLATZ1#6", where 6 is the course
// group structure. Comparing the whole list also reveals a lock too many.
QStringList sperren() {
  QStringList s;
  for (const Sperreintrag& e : Sperren_lesen())
    s << e.benutzer + u'@' + e.arbeitsplatz + u'#' + QString::number(e.bereich);
  return s;
}

// Fixture with one class that has two groups, one that has a single group and one that has none.
// Of the groups only Englisch has a course, so each rule about dependants finds an entry that it
// blocks and one that it lets through.
class KursartTest : public ::testing::Test {
protected:
  // Qt widgets can only be constructed once an application object exists, so this runs ahead of
  // the first test.
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    sprachen = kursart("Sprachen", "", 1, 0);
    gesundheit = kursart("Gesundheit", "", 1, 0);
    leer = kursart("Leere Klasse", "", 1, 0);
    englisch = kursart("Englisch", "ENG", 0, sprachen);
    spanisch = kursart("Spanisch", "SPA", 0, sprachen);
    yoga = kursart("Yoga", "YOG", 0, gesundheit);
    kurs(englisch);
    // A waiting-list slot and a lecturer's qualification do not keep a group.
    Hauptdatenbank().einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_warte1]) values (?, ?);"),
                               {"Weiß", Wert(static_cast<long long>(spanisch))});
    // Tests change both values, and G outlives them. Editing mode with record 0 makes the editor
    // open on the root node.
    G.Aufrufmodus_Kursart = Kursartaufruf::Bearbeiten;
    G.Datensatz_ID = 0;
  }

  // An Editor is a local of the test body and is destroyed before the fixture's members, so the
  // installation is still there when the form goes.
  test::Testinstallation inst;
  // Answers passed to antworten are used up in order; a question with no answer left over is
  // answered with Yes, which several tests below rely on.
  test::Meldungsrekorder rekorder;
  int64_t sprachen = 0, gesundheit = 0, leer = 0, englisch = 0, spanisch = 0, yoga = 0;
};

// The editor as the main window opens it, shown so that focus and clicks are real.
struct Editor {
  Kursart form;
  // The result of aktivieren is dropped here. A test about an editor that refuses to open has to
  // construct the form itself.
  explicit Editor(bool zeigen = true) {
    form.aktivieren();
    if (zeigen) {
      form.show();
      form.activateWindow();
    }
  }
  // Finds a control by its object name, which for control arrays includes the index, as in
  // "Text1(0)". ASSERT cannot be used in a function that returns a value, so a wrong name is
  // recorded as a failure and the null pointer still goes to the caller.
  template <class T> T* feld(const QString& name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QTreeWidget* baum() { return feld<QTreeWidget>(QStringLiteral("TreeView1")); }
  // Index 0 is the name and index 1 the short name.
  QLineEdit* text(int i) { return feld<QLineEdit>(QStringLiteral("Text1(%1)").arg(i)); }
  // Index 0 stands for class and index 1 for group.
  QRadioButton* option(int i) { return feld<QRadioButton>(QStringLiteral("Option1(%1)").arg(i)); }
  QComboBox* klassen() { return feld<QComboBox>(QStringLiteral("Combo1")); }
  QPushButton* knopf(const char* name) { return feld<QPushButton>(QString::fromUtf8(name)); }
  // Searches the tree anew on each call by the id kept in the node's tag. Saving and deleting
  // rebuild the tree, so a node pointer from before must not be used afterwards. A null result
  // means the entry is not shown.
  QTreeWidgetItem* knoten(int64_t id) {
    for (QTreeWidgetItemIterator it(baum()); *it; ++it)
      if (Eintrag_Tag(*it) == QString::number(id)) return *it;
    return nullptr;
  }
  QTreeWidgetItem* wurzel() { return baum()->topLevelItem(0); }
  // The node is scrolled into view first, since the click needs a position inside the visible
  // area. It goes to the viewport because that widget, not the tree around it, receives the mouse
  // events.
  void klicken(QTreeWidgetItem* k) {
    baum()->scrollToItem(k);
    QTest::mouseClick(baum()->viewport(), Qt::LeftButton, {}, baum()->visualItemRect(k).center());
  }
  // Takes the route of a user: select the node, then press Ändern. It needs an entry that is in
  // the tree and an editor that is not already editing, as the button is disabled then.
  void aendern(int64_t id) {
    klicken(knoten(id));
    knopf("Command4")->click();
  }
  // The class list carries ids as its data, and the id is wrapped as qlonglong to match them. A
  // missing class gives -1. The ASSERT then leaves only this helper, so the test itself runs on
  // with the old selection.
  void klasse_waehlen(int64_t id) {
    const int i = klassen()->findData(QVariant::fromValue<qlonglong>(id));
    ASSERT_GE(i, 0);
    klassen()->setCurrentIndex(i);
  }
  // Which of Löschen, Ändern, Neu, Abbrechen, Speichern, the options, name, short
  // name and class list are enabled, as 0/1.
  QString zustand() {
    // "0011000000" reads as Neu and Abbrechen enabled and nothing else, the state while no entry
    // is being edited and the root is selected.
    QString s;
    for (QWidget* w :
         std::initializer_list<QWidget*>{knopf("Command5"), knopf("Command4"), knopf("Command2"), knopf("Command1"),
                                         knopf("Command6"), option(0), option(1), text(0), text(1), klassen()})
      s += w->isEnabled() ? u'1' : u'0';
    return s;
  }
};

} // namespace

// Runs the input check alone, without saving. The first row breaks several rules at once, and only
// the missing classification is reported. Names and short names made of blanks count as empty, and
// for a class neither a short name nor a parent class is asked for.
TEST_F(KursartTest, EingaberegelnInIhrerReihenfolge) {
  using K = Klassifikation;
  using F = Kursartfeld;
  const struct {
    Kursarteingabe eingabe;
    bool neu;
    const char* meldung;
    // Compared only where a message is expected; in the accepted rows it is just a filler.
    Kursartfeld fokus;
  } faelle[] = {
      {{K::Keine, "Sprachen", "", -1}, false, "Bitte definieren Sie die Klassifikation des Eintrages.", F::Kursklasse},
      {{K::Kursklasse, "   ", "", -1}, false, "Die Bezeichnung der Kursklasse muß eingegeben werden.", F::Bezeichnung},
      {{K::Kursklasse, "Sprachen", "", -1}, false, nullptr, F::Kursklasse},
      {{K::Kursgruppe, " ", "ENG", 1}, false, "Die Bezeichnung der Kursgruppe muß eingegeben werden.", F::Bezeichnung},
      {{K::Kursgruppe, "Englisch", "  ", 1},
       false,
       "Die Kurzbezeichnung der Kursgruppe muß eingegeben werden.",
       F::Kuerzel},
      {{K::Kursgruppe, "Englisch", "ENG", -1},
       false,
       "Bitte definieren Sie Kursklasse unter der diese Kursgruppe geführt werden soll.",
       F::Zuordnung},
      {{K::Kursgruppe, "Englisch", "ENG", 7},
       false,
       "Sie haben versucht, eine gewandelte Kursklasse sich selbst zuzuordnen.",
       F::Zuordnung},
      {{K::Kursgruppe, "Englisch", "ENG", 7}, true, nullptr, F::Kursklasse}, // a new entry is not entry 7
      {{K::Kursgruppe, "Englisch", "ENG", 1}, false, nullptr, F::Kursklasse},
  };
  for (const auto& f : faelle) {
    // 7 is the id of the entry being edited. A group filed under 7 would be its own parent, which
    // is refused for an existing entry; with neu set the id says nothing about the entry and the
    // same input passes.
    const Kursartfehler e = Kursart_pruefen(f.eingabe, 7, f.neu);
    EXPECT_EQ(e.meldung, f.meldung ? QString::fromUtf8(f.meldung) : QString()) << f.eingabe.bezeichnung.toStdString();
    if (f.meldung) {
      EXPECT_EQ(e.fokus, f.fokus) << f.meldung;
    }
  }
}

// Saves through Kursart_speichern and compares the stored row afterwards. The cases share one
// database and build on each other: Englisch is first refused as a class and then moved to another
// class, and Spanisch is first refused a foreign short name and then saved under its own.
TEST_F(KursartTest, ArtwechselUndKuerzelRegeln) {
  using K = Klassifikation;
  const QString klasse_mit_gruppen =
      "Die Kursklasse kann nicht in eine Kursgruppe gewandelt werden, da ihr noch Kursgruppen zugeordnet sind.";
  const QString gruppe_mit_kursen =
      "Die Kursgruppe kann nicht in eine Kursklasse gewandelt werden, da zu dieser Gruppe noch Kurse vorhanden "
      "sind.";
  const QString nicht_eindeutig = "Die Kurzbezeichnung ist nicht eindeutig.";
  const struct {
    const char* fall;
    int64_t id;
    Kursarteingabe eingabe;
    QString meldung;
    // For a refused case this is read while the table is being built, before the first save. Such
    // a case must come before any case that changes the same row, or the text is out of date.
    QString danach; // the row afterwards; unchanged when refused
  } faelle[] = {
      {"Klasse mit Gruppen wird Gruppe",
       sprachen,
       {K::Kursgruppe, "Sprachen", "SPR", gesundheit},
       klasse_mit_gruppen,
       zeile(sprachen)},
      {"Klasse ohne Gruppen wird Gruppe",
       leer,
       {K::Kursgruppe, " Leer ", "LEE", gesundheit},
       "",
       QStringLiteral("Leer|LEE|0|%1|TESTER|26.12.2026").arg(gesundheit)},
      {"Gruppe mit Kursen wird Klasse",
       englisch,
       {K::Kursklasse, "Englisch", "ENG", -1},
       gruppe_mit_kursen,
       zeile(englisch)},
      {"Gruppe ohne Kurse wird Klasse", yoga, {K::Kursklasse, "Yoga", "YOG", gesundheit}, "", "Yoga||1|0|TESTER|26.12.2026"},
      {"Gruppe mit Kursen wird umgehaengt",
       englisch,
       {K::Kursgruppe, "Englisch", "ENG", gesundheit},
       "",
       QStringLiteral("Englisch|ENG|0|%1|TESTER|26.12.2026").arg(gesundheit)},
      {"Kuerzel einer anderen Gruppe",
       spanisch,
       {K::Kursgruppe, "Spanisch", "ENG", sprachen},
       nicht_eindeutig,
       zeile(spanisch)},
      {"Eigenes Kuerzel",
       spanisch,
       {K::Kursgruppe, "Spanisch 2", "SPA", sprachen},
       "",
       QStringLiteral("Spanisch 2|SPA|0|%1|TESTER|26.12.2026").arg(sprachen)},
  };
  for (const auto& f : faelle) {
    // The function takes the id by reference so that it can hand back the id of a new entry. For
    // an existing entry the copy must come back unchanged.
    int64_t id = f.id;
    const Kursartfehler e = Kursart_speichern(f.eingabe, id, false, G.Benutzername, G.Tagesdatum);
    EXPECT_EQ(e.meldung, f.meldung) << f.fall;
    EXPECT_EQ(id, f.id) << f.fall;
    // Accepted rows also show the clean-up on saving: " Leer " is stored as "Leer", and Yoga,
    // turned into a class, loses the short name "YOG" and its parent although both were passed in.
    EXPECT_EQ(zeile(f.id), f.danach) << f.fall;
  }

  // A new group may take no short name that any entry has.
  int64_t neu = 0;
  // Spanisch 2 still holds "SPA" from the last case. The refusal must leave the id at 0, since
  // nothing was inserted.
  EXPECT_EQ(Kursart_speichern({K::Kursgruppe, "Zweites Spanisch", "SPA", sprachen}, neu, true, "TESTER", "1").meldung,
            nicht_eindeutig);
  EXPECT_EQ(neu, 0);
  // The date differs from the program's current date used above, so the stored row shows that the
  // argument is what gets written.
  EXPECT_EQ(Kursart_speichern({K::Kursgruppe, "Italienisch", "ITA", sprachen}, neu, true, "TESTER", "27.12.2026").meldung,
            QString());
  EXPECT_GT(neu, spanisch);
  EXPECT_EQ(zeile(neu), QStringLiteral("Italienisch|ITA|0|%1|TESTER|27.12.2026").arg(sprachen));
}

// Kursart_Loeschsperre only asks whether deletion is blocked, while Kursart_loeschen asks and then
// deletes. Both have to give the same text, empty when the entry may go. Spanisch can be deleted
// although someone is on its waiting list.
TEST_F(KursartTest, LoeschregelnAlsTabelle) {
  const struct {
    const char* fall;
    int64_t id;
    bool klasse;
    const char* text;
    const char* sperre;
  } faelle[] = {
      {"Klasse mit Gruppen", sprachen, true, "Sprachen",
       "Die Kursklasse Sprachen kann nicht gelöscht werden, da ihr noch Kursgruppen zugeordnet sind."},
      {"Gruppe mit Kurs", englisch, false, "ENG - Englisch",
       "Diese Kursgruppe kann nicht gelöscht werden, da zu dieser Gruppe noch Kurse vorhanden sind."},
      {"Gruppe mit Warteliste", spanisch, false, "SPA - Spanisch", ""},
      {"Klasse ohne Gruppen", leer, true, "Leere Klasse", ""},
  };
  for (const auto& f : faelle) {
    const QString erwartet = QString::fromUtf8(f.sperre);
    // Asked before the deletion, while the row and its dependants still exist.
    EXPECT_EQ(Kursart_Loeschsperre(f.id, f.klasse, QString::fromUtf8(f.text)), erwartet) << f.fall;
    EXPECT_EQ(Kursart_loeschen(f.id, f.klasse, QString::fromUtf8(f.text)), erwartet) << f.fall;
    // The row must be gone exactly when no reason was given.
    EXPECT_EQ(zeile(f.id).isEmpty(), erwartet.isEmpty()) << f.fall;
  }
}

// Every row of the field table has its control under its name and caption, boxes as
// wide as their column in the installation's schema, and every bound column exists.
TEST_F(KursartTest, FeldtabelleStimmtMitFormularUndSchema) {
  Editor e(false);
  // A fixed size keeps the loop below from passing on an empty or shortened table without checking
  // anything.
  ASSERT_EQ(Kursart_Felder().size(), 5u);
  QStringList spalten;
  // SQLite returns one row for each column of the table, with its name in "name".
  for (Abfrage q(Hauptdatenbank(), QStringLiteral("PRAGMA table_info([kursart]);")); q.naechste();)
    spalten << q.text("name");
  for (const Kursartzeile& z : Kursart_Felder()) {
    const QString name = QString::fromUtf8(z.steuerelement);
    QWidget* w = e.feld<QWidget>(name);
    ASSERT_NE(w, nullptr);
    const QString titel = QString::fromUtf8(z.beschriftung);
    // An option button carries its caption itself. A text box or list has a separate label, tied
    // to it as its buddy, so any label of the form with the right buddy and text will do.
    if (auto* o = qobject_cast<QRadioButton*>(w)) {
      EXPECT_EQ(o->text(), titel) << name.toStdString();
    } else {
      bool beschriftet = false;
      for (QLabel* l : e.form.findChildren<QLabel*>())
        beschriftet = beschriftet || (l->buddy() == w && l->text() == titel);
      EXPECT_TRUE(beschriftet) << name.toStdString();
    }
    ASSERT_NE(z.datenbankfeld, nullptr) << name.toStdString();
    EXPECT_TRUE(spalten.contains(QString::fromUtf8(z.datenbankfeld))) << z.datenbankfeld;
    if (auto* t = qobject_cast<QLineEdit*>(w)) {
      const int breite = Hauptdatenbank().feldgroesse(QStringLiteral("kursart"), QString::fromUtf8(z.datenbankfeld));
      // Without this check a width of 0 on both sides would count as a match, for a box that takes
      // no input.
      EXPECT_GT(breite, 0) << z.datenbankfeld;
      EXPECT_EQ(t->maxLength(), breite) << z.datenbankfeld;
    }
  }
}

// Walks one editor through its modes: browsing, editing a group, editing a class and creating an
// entry. After each step the enabled controls are compared as one string.
TEST_F(KursartTest, OeffnenUnterSperreUndModusTabelle) {
  Editor e;
  EXPECT_EQ(e.form.windowTitle(), u"Kursstruktur definieren");
  EXPECT_EQ(sperren(), QStringList{"TESTER@PLATZ1#6"});
  EXPECT_TRUE(e.wurzel()->isSelected()); // Datensatz_ID 0
  EXPECT_EQ(e.zustand(), u"0011000000");
  // The list holds the three classes, and none is chosen until an entry is loaded.
  EXPECT_EQ(e.klassen()->count(), 3);
  EXPECT_EQ(e.klassen()->currentIndex(), -1);

  e.klicken(e.knoten(englisch));
  EXPECT_EQ(e.zustand(), u"0111000000");
  e.klicken(e.wurzel());
  EXPECT_EQ(e.zustand(), u"0011000000");
  // A click on a disabled button is ignored by Qt, so no edit can begin here.
  e.knopf("Command4")->click(); // Ändern on the root does nothing
  EXPECT_FALSE(e.form.bearbeitung_aktiv());

  e.aendern(englisch);
  ASSERT_TRUE(e.form.bearbeitung_aktiv());
  EXPECT_EQ(e.zustand(), u"1001111111");
  EXPECT_EQ(e.text(0)->text(), u"Englisch");
  EXPECT_EQ(e.text(1)->text(), u"ENG");
  EXPECT_TRUE(e.option(1)->isChecked());
  EXPECT_EQ(e.klassen()->currentText(), u"Sprachen");
  EXPECT_EQ(e.form.focusWidget(), e.text(0));
  // Loading fills the boxes and options too, and that must not count as a change, or Abbrechen
  // would ask a question although nothing was typed.
  EXPECT_FALSE(e.form.daten_geaendert());
  // A click in the tree while editing only moves the selection.
  e.klicken(e.knoten(yoga));
  EXPECT_EQ(e.zustand(), u"1001111111");
  e.knopf("Command1")->click(); // nothing typed: no question
  EXPECT_TRUE(rekorder.meldungen().empty());
  EXPECT_FALSE(e.form.bearbeitung_aktiv());
  EXPECT_EQ(e.zustand(), u"0011000000");
  EXPECT_TRUE(e.text(0)->text().isEmpty());

  e.aendern(sprachen); // a class: no short name, no class list
  EXPECT_EQ(e.zustand(), u"1001111100");
  EXPECT_TRUE(e.option(0)->isChecked());
  e.option(1)->click(); // turned into a group
  EXPECT_EQ(e.zustand(), u"1001111111");
  // Switching the option is a change by itself, even with no text typed.
  EXPECT_TRUE(e.form.daten_geaendert());
  // Only one answer is queued: the first Abbrechen gets No and stays in editing mode, the second
  // finds the queue empty and gets Yes.
  rekorder.antworten({AntwortNein});
  e.knopf("Command1")->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            u"Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten Sie trotzdem abbrechen?");
  EXPECT_TRUE(e.form.bearbeitung_aktiv());
  e.knopf("Command1")->click(); // Yes
  EXPECT_FALSE(e.form.bearbeitung_aktiv());

  e.knopf("Command2")->click(); // Neu: no entry, Löschen stays off
  EXPECT_TRUE(e.form.neuanlage());
  // With neither option chosen yet, the short name and the class list are enabled as well.
  EXPECT_EQ(e.zustand(), u"0001111111");
  EXPECT_FALSE(e.option(0)->isChecked() || e.option(1)->isChecked());
}

// Changes a class into a group in the form, first where its groups forbid it, then with itself as
// the parent, and finally with a valid class. After each refusal the editor stays on the entry,
// and the focus moves to the control at fault.
TEST_F(KursartTest, ArtwechselImEditorAbgelehntBleibtImBearbeitungsmodus) {
  Editor e;
  e.aendern(sprachen);
  e.option(1)->click();
  e.text(1)->setFocus();
  // Typed in small letters to show that the box turns them into capitals.
  QTest::keyClicks(e.text(1), "spr");
  e.klasse_waehlen(gesundheit);
  e.knopf("Command6")->click();
  ASSERT_EQ(rekorder.texte(),
            QStringList{"Die Kursklasse kann nicht in eine Kursgruppe gewandelt werden, da ihr noch Kursgruppen "
                        "zugeordnet sind."});
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(e.form.bearbeitung_aktiv());
  EXPECT_EQ(e.form.focusWidget(), e.option(1));
  EXPECT_EQ(e.text(1)->text(), u"SPR"); // the input stays
  // The last two fields are still empty, so the refused save has not written to the row.
  EXPECT_EQ(zeile(sprachen), "Sprachen||1|0||");

  // Filed under itself while it is still a class without groups.
  e.knopf("Command1")->click(); // Yes to the question about the input
  e.aendern(leer);
  e.option(1)->click();
  e.text(1)->setText("LEE");
  // The entry can be picked as its own parent because it is stored as a class until it is saved,
  // and so is still in the list.
  e.klasse_waehlen(leer);
  e.knopf("Command6")->click();
  EXPECT_EQ(rekorder.texte().last(), u"Sie haben versucht, eine gewandelte Kursklasse sich selbst zuzuordnen.");
  EXPECT_EQ(e.form.focusWidget(), e.klassen());
  e.klasse_waehlen(sprachen);
  e.knopf("Command6")->click();
  EXPECT_FALSE(e.form.bearbeitung_aktiv());
  EXPECT_EQ(zeile(leer), QStringLiteral("Leere Klasse|LEE|0|%1|TESTER|26.12.2026").arg(sprachen));
  // Rebuilt: the entry is now a group under its class and selected again.
  QTreeWidgetItem* k = e.knoten(leer);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->parent(), e.knoten(sprachen));
  EXPECT_TRUE(k->isSelected());
  // Three classes less the one that has become a group.
  EXPECT_EQ(e.klassen()->count(), 2);
}

// Covers deletion from the form: the confirmed case, two refusals and a No at the question. In the
// last three the entry stays in editing mode.
TEST_F(KursartTest, LoeschenTrifftDenBearbeitetenEintrag) {
  Editor e;
  e.aendern(yoga);
  // Meanwhile another node is selected: Löschen still means the entry being edited.
  e.klicken(e.knoten(spanisch));
  ASSERT_TRUE(e.knoten(spanisch)->isSelected());
  rekorder.antworten({AntwortJa});
  e.knopf("Command5")->click();
  // Comparing the complete list shows that there was one question, naming the edited entry and not
  // the selected one, and then one confirmation.
  ASSERT_EQ(rekorder.texte(),
            QStringList({"Möchten Sie die Kursgruppe YOG - Yoga wirklich löschen?", "Der Eintrag wurde gelöscht."}));
  EXPECT_EQ(rekorder.meldungen()[0].stil, Frage + JaNein);
  EXPECT_EQ(rekorder.meldungen()[1].stil, Information);
  EXPECT_TRUE(zeile(yoga).isEmpty());
  EXPECT_FALSE(zeile(spanisch).isEmpty());
  EXPECT_EQ(e.knoten(yoga), nullptr);
  EXPECT_FALSE(e.form.bearbeitung_aktiv());
  EXPECT_EQ(e.zustand(), u"0011000000");
  EXPECT_TRUE(e.text(0)->text().isEmpty());

  // Refused deletions keep the editor on its entry.
  e.aendern(sprachen);
  e.knopf("Command5")->click();
  EXPECT_EQ(rekorder.texte().last(),
            u"Die Kursklasse Sprachen kann nicht gelöscht werden, da ihr noch Kursgruppen zugeordnet sind.");
  EXPECT_TRUE(e.form.bearbeitung_aktiv());
  // Nothing was changed, so Abbrechen leaves the editing mode at once and the next entry can be
  // opened.
  e.knopf("Command1")->click();
  e.aendern(englisch);
  e.knopf("Command5")->click();
  EXPECT_EQ(rekorder.texte().last(),
            u"Diese Kursgruppe kann nicht gelöscht werden, da zu dieser Gruppe noch Kurse vorhanden sind.");
  EXPECT_FALSE(zeile(englisch).isEmpty());
  // No at the question deletes nothing.
  e.knopf("Command1")->click();
  e.aendern(spanisch);
  rekorder.antworten({AntwortNein});
  e.knopf("Command5")->click();
  EXPECT_EQ(rekorder.texte().last(), u"Möchten Sie die Kursgruppe SPA - Spanisch wirklich löschen?");
  EXPECT_FALSE(zeile(spanisch).isEmpty());
  EXPECT_TRUE(e.form.bearbeitung_aktiv());
}

// Follows a new group from the keyboard to the table, the tree and back into the form. The
// apostrophe in the name would end a text literal if the name were written into the SQL.
TEST_F(KursartTest, NeueGruppeMitApostrophUndUmlauten) {
  Editor e;
  e.knopf("Command2")->click();
  e.option(1)->click();
  e.text(0)->setFocus();
  tippen(e.text(0), "O'Briens Übungen für Ältere");
  e.text(1)->setFocus();
  // The digit, the umlaut and the apostrophe are dropped while typing, which leaves three letters.
  tippen(e.text(1), "ab1ö'c");
  EXPECT_EQ(e.text(1)->text(), u"ABC"); // letters A to Z only, as capitals
  QTest::keyClick(e.text(1), Qt::Key_Backspace);
  QTest::keyClicks(e.text(1), "d");
  EXPECT_EQ(e.text(1)->text(), u"ABD");
  // The blank and the hyphen are dropped and the e becomes a capital. The Backspace below takes it
  // away again, so that "ABD" is what gets saved.
  e.text(1)->insert(QStringLiteral(" e-")); // pasted text takes the same filter
  EXPECT_EQ(e.text(1)->text(), u"ABDE");
  QTest::keyClick(e.text(1), Qt::Key_Backspace);
  e.klasse_waehlen(gesundheit);
  e.knopf("Command6")->click();
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_FALSE(e.form.neuanlage());

  Abfrage q(Hauptdatenbank(), QStringLiteral("select [art_id] from [kursart] where [art_kürzel] = 'ABD';"));
  ASSERT_TRUE(q.naechste());
  const int64_t id = q.zahl("art_id");
  EXPECT_EQ(zeile(id), QStringLiteral("O'Briens Übungen für Ältere|ABD|0|%1|TESTER|26.12.2026").arg(gesundheit));
  ASSERT_NE(e.knoten(id), nullptr);
  EXPECT_EQ(e.knoten(id)->text(0), u"ABD - O'Briens Übungen für Ältere");
  EXPECT_EQ(e.knoten(id)->parent(), e.knoten(gesundheit));

  // Loaded again as typed; saved under its own short name.
  e.aendern(id);
  EXPECT_EQ(e.text(0)->text(), u"O'Briens Übungen für Ältere");
  // The uniqueness check must leave out the entry itself, or an unchanged group could not be saved
  // again.
  e.knopf("Command6")->click();
  EXPECT_TRUE(rekorder.meldungen().empty());
  // A short name of another entry is refused, whatever the case of the typing.
  e.knopf("Command2")->click();
  e.option(1)->click();
  e.text(0)->setText("Doppelt");
  e.text(1)->setFocus();
  QTest::keyClicks(e.text(1), "abd");
  // The other group with "ABD" is filed under Gesundheit, so short names are unique across classes
  // and not just within one.
  e.klasse_waehlen(sprachen);
  e.knopf("Command6")->click();
  EXPECT_EQ(rekorder.texte(), QStringList{"Die Kurzbezeichnung ist nicht eindeutig."});
  EXPECT_EQ(e.form.focusWidget(), e.text(1));
  EXPECT_TRUE(e.form.neuanlage());
}

// Plays two workstations in one process by changing G between the two editors. The first editor
// stays alive throughout and keeps its lock; the second must report it and fall back to viewing.
TEST_F(KursartTest, ZweiterArbeitsplatzBekommtDieSperrmeldungUndNurAnsicht) {
  // The first workstation edits the structure.
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Benutzername = QStringLiteral("ERSTER");
  Editor erster(false);
  ASSERT_TRUE(erster.form.sperre_gehalten());
  // The time of the lock depends on when the test runs, so it is taken from the lock itself to
  // build the expected message.
  const Sperreintrag gehalten = Sperren_lesen().at(0);

  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  G.Benutzername = QStringLiteral("ZWEITER");
  G.Aufrufmodus_Kursart = Kursartaufruf::Bearbeiten;
  Editor zweiter;
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            QStringLiteral("Die Kursgruppenstruktur wird bereits bearbeitet und ist daher gesperrt durch\n\n"
                           "Benutzer\t\tERSTER\nArbeitsplatz\tPLATZ1\nBereich\t\tKursgruppenstruktur\n"
                           "Datum\t\t26.12.2026\nUhrzeit\t\t") +
                gehalten.uhrzeit + QStringLiteral("\n\nEine Bearbeitung ist nicht möglich."));
  // The editor changes the global mode itself, from Bearbeiten to Ansicht, once the lock is
  // refused.
  EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Ansicht);
  EXPECT_FALSE(zweiter.form.sperre_gehalten());
  // Only Abbrechen is left, and selecting a group does not bring back Ändern.
  EXPECT_EQ(zweiter.zustand(), u"0001000000");
  zweiter.klicken(zweiter.knoten(englisch));
  EXPECT_EQ(zweiter.zustand(), u"0001000000");
  // Closing the view releases nothing, least of all the other workstation's lock.
  zweiter.knopf("Command1")->click();
  EXPECT_FALSE(zweiter.form.isVisible());
  EXPECT_EQ(sperren(), QStringList{"ERSTER@PLATZ1#6"});
}

// Leaves the editor through Abbrechen, through closing the window and through destruction, and
// compares the locks each time. The blocks in braces end the life of each Editor before the next
// one opens.
TEST_F(KursartTest, JederWegHinausGibtNurDieEigeneSperreFrei) {
  // A lock of this user here that the editor did not take stays.
  bool ok = false;
  QString meldung;
  // Same user and same workstation, but another area: a release that looked only at user and
  // workstation would take this lock away too.
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 0, Bereich::Stammdaten, ok, meldung);
  ASSERT_TRUE(ok);
  const QStringList vorher = sperren();
  const QStringList offen = vorher + QStringList{"TESTER@PLATZ1#6"};

  { // Abbrechen
    Editor e;
    EXPECT_EQ(sperren(), offen);
    e.knopf("Command1")->click();
    EXPECT_FALSE(e.form.isVisible());
    EXPECT_EQ(sperren(), vorher);
  }
  { // the window closed from outside, after the question about unsaved input
    Editor e;
    e.knopf("Command2")->click();
    e.option(0)->click();
    // The first close is answered with No and must keep window and lock, the second with Yes.
    rekorder.antworten({AntwortNein, AntwortJa});
    e.form.close();
    EXPECT_TRUE(e.form.isVisible());
    EXPECT_EQ(sperren(), offen);
    e.form.close();
    EXPECT_FALSE(e.form.isVisible());
    EXPECT_EQ(sperren(), vorher);
  }
  { // the object goes without its window having been closed
    // Never shown and never closed, so only the destructor can give the lock back.
    Editor e(false);
    EXPECT_EQ(sperren(), offen);
  }
  EXPECT_EQ(sperren(), vorher);

  // Opened for viewing (as from the course form, whose course lock is held here).
  Sperren_alle_loeschen();
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 4, Bereich::Kurse, ok, meldung);
  ASSERT_TRUE(ok);
  inst.Sperre_erwarten(G.Benutzername, Bereich::Kurse);
  // In this mode the editor takes no lock of its own and opens on the entry in Datensatz_ID, with
  // the class above it expanded.
  G.Aufrufmodus_Kursart = Kursartaufruf::Teilnehmeransicht;
  G.Datensatz_ID = yoga;
  Editor e;
  EXPECT_TRUE(e.knoten(yoga)->isSelected());
  EXPECT_TRUE(e.knoten(gesundheit)->isExpanded());
  EXPECT_EQ(e.zustand(), u"0001000000");
  e.knopf("Command1")->click();
  // Area 3 is the course lock set above. It is the only entry, so the view has neither added a
  // lock nor released this one.
  EXPECT_EQ(sperren(), QStringList{"TESTER@PLATZ1#3"});
}

// Provokes a database error while saving and another while opening, by renaming the table once the
// first editor has loaded. Neither may lose input or leave a lock behind.
TEST_F(KursartTest, DatenbankfehlerWerdenGemeldetUndDieEingabeBleibt) {
  Editor e;
  e.knopf("Command2")->click();
  // A class needs nothing but a name, so the input passes the check and the save gets as far as
  // the database.
  e.option(0)->click();
  e.text(0)->setText(QStringLiteral("Musik"));
  Hauptdatenbank().ausfuehren(QStringLiteral("alter table [kursart] rename to [kursart_weg];"));
  e.knopf("Command6")->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  // The wording comes with the database error, so the test asks only that there is some.
  EXPECT_FALSE(rekorder.meldungen()[0].text.isEmpty());
  EXPECT_TRUE(e.form.neuanlage());
  EXPECT_EQ(e.text(0)->text(), u"Musik");
  EXPECT_TRUE(e.option(0)->isChecked());

  // Without a structure to show the editor does not open, and takes no lock.
  Kursart zweites;
  // Built without the Editor helper, because the return value matters here. The one lock in the
  // list is that of the first editor, which is still open.
  EXPECT_FALSE(zweites.aktivieren());
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_EQ(sperren(), QStringList{"TESTER@PLATZ1#6"});
}
