/*
 * Drives the lecturer form through its named controls and checks what reaches the database, the
 * record locks, the messages and the printed page; the entry check and the list model are also
 * tested directly. A test first stores its rows and sets the call mode, the rights level and the
 * record id in the global G, then builds a Form, whose constructor activates the real form with
 * them. Clicks, keys and focus changes follow, and the outcome is read back with independent SQL.
 * Because G is shared by the whole process, the fixture resets the parts it depends on before each
 * test.
 */
#include "persons/Dozenten.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Fensterregister.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Lesezaehler.h"
#include "core/tests/support/Anweisungsprotokoll.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "persons/Dozentendaten.h"
#include "persons/Dozentenkursarten.h"
#include "persons/Dozentenpruefung.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which the two macros open if Qt was built with one. Failed comparisons then show
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Stores a lecturer whose address, salutation and rate satisfy the entry check, so a test can edit
// and save him without filling anything in. The rate of 4550 is in cents and shows as 45,50.
int64_t dozent(const QString& name, const QString& kursarten = {}) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_strasse], [doz_plz], [doz_ort], "
                     "[doz_anrede], [doz_honorar45], [doz_kursarten]) values (?, 'Eva', 'Weg 1', '79539', "
                     "'Lörrach', 'Frau', 4550, ?);"),
      {name, kursarten});
}

// The start date is given twice, as text for display and as a number such as 20240301 by which
// courses can be sorted. An empty Wert leaves a date open or the course without a group.
int64_t kurs(int64_t doz_id, const Wert& beginn, const Wert& ende, int64_t beginn_def, const Wert& gruppe = {}) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_dozent_id], [kur_beginndatum], "
                     "[kur_endedatum], [kur_beginndatum_def], [kur_kursart_id]) values ('K-1', 'Kurs', ?, ?, ?, ?, ?);"),
      {Wert(doz_id), beginn, ende, Wert(beginn_def), gruppe});
}

// Stores a class (klasse 1, no short name) or a group below the class given by zuordnung;
// "Englisch" gets the short name "ENG". With id 0 an empty key is passed and the database assigns
// one.
int64_t kursart(const QString& name, int klasse, int64_t zuordnung, int64_t id = 0) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kursart] ([art_id], [art_bezeichnung], [art_kürzel], [art_klasse], [art_zuordnung]) "
                     "values (?, ?, ?, ?, ?);"),
      {id > 0 ? Wert(id) : Wert(), name, klasse == 1 ? Wert() : Wert(name.left(3).toUpper()), klasse, Wert(zuordnung)});
}

// Tells three cases apart that would otherwise all look empty: "<null>" for a column without a
// value, "<fehlt>" for a missing row, and the column's text.
QString feld(int64_t id, const char* name) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {Wert(id)});
  return q.naechste() ? (q.istNull(name) ? QStringLiteral("<null>") : q.text(name)) : QStringLiteral("<fehlt>");
}

// Writes each lock as user@workstation#area/record. TESTER@PLATZ1#2/5 would be a lock on lecturer
// 5; area 3 is courses.
QStringList sperren() {
  QStringList s;
  for (const Sperreintrag& e : Sperren_lesen())
    s << e.benutzer + u'@' + e.arbeitsplatz + u'#' + QString::number(e.bereich) + u'/' + QString::number(e.datensatz);
  return s;
}

// Every test gets a fresh installation and a recorder that answers the message boxes, so no dialog
// waits for a user.
class DozentenTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    // Runs after the members below are built, so these values replace whatever the installation or
    // an earlier test left in G. Level 1 may edit, and record 0 names no lecturer to open.
    G.Berechtigungen[0] = 1;
    G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
    G.Datensatz_ID = 0;
    G.Platzhalterklammern = {QString(), QStringLiteral("<"), QStringLiteral(">")};
  }
  // A test may register a handler that refers to its own local variables; it must be gone before a
  // later test opens a course.
  void TearDown() override { Fenster_registrieren(Fensterart::Kursbearbeitung, {}); }

  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
};

// The form as the main window opens it, shown so that focus and clicks are real.
struct Form {
  Dozenten form;
  // Activating reads the mode and the record from G, so both must be set before a Form is built.
  // The window is then shown and made active, because leaving a field formats and checks it only
  // when focus really moves.
  Form() {
    form.aktivieren();
    form.show();
    QApplication::setActiveWindow(&form);
    form.activateWindow();
  }
  // Looks a control up by its object name. A missing one is reported and returned as null, since
  // ASSERT cannot be used in a function that returns a value.
  template <class T = QWidget> T* w(const QString& name) {
    T* x = form.findChild<T*>(name);
    EXPECT_NE(x, nullptr) << name.toStdString();
    return x;
  }
  // The rows group the boxes: 1 address, 2 rates, 3 totals, 4 bank details, 5 dates. Text4(5), for
  // instance, is the IBAN.
  QLineEdit* text(int reihe, int i) { return w<QLineEdit>(QStringLiteral("Text%1(%2)").arg(reihe).arg(i)); }
  QPushButton* knopf(const QString& name) { return w<QPushButton>(name); }
  QTreeWidget* baum(int i) { return w<QTreeWidget>(QStringLiteral("TreeView%1").arg(i)); }
  QComboBox* combo(int i) { return w<QComboBox>(QStringLiteral("Combo%1").arg(i)); }
  // An entry reads like "00001  Name00404, Eva"; dropping five digits and two blanks leaves the
  // name. Only rows the list has loaded so far are returned.
  QStringList liste() {
    QStringList s;
    for (int i = 0; i < combo(1)->count(); ++i) s << combo(1)->itemText(i).mid(7);
    return s;
  }
  // Types at the cursor without selecting first, so existing content has to be selected or cleared
  // by the caller.
  void tippen(QWidget* f, const QString& t) {
    f->setFocus();
    // Key by key, umlauts included.
    for (QChar c : t) {
      // An umlaut has no ASCII key code; it is sent as a key event that carries only its text.
      if (c.unicode() < 128) QTest::keyClicks(f, QString(c));
      else QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  // Searches the dialog's tree of all course groups, every level included, for the node tagged
  // with the id; null if it is not there.
  QTreeWidgetItem* struktur(int64_t id) {
    for (QTreeWidgetItemIterator it(baum(2)); *it; ++it)
      if (Eintrag_Tag(*it) == QString::number(id)) return *it;
    return nullptr;
  }
  // Assigns structure nodes in the dialog and confirms it.
  void zuordnen(std::initializer_list<int64_t> ids) {
    // Command3 opens the assignment dialog, Command10(0) moves the selected nodes over and
    // Command9 confirms.
    knopf(QStringLiteral("Command3"))->click();
    for (int64_t id : ids) {
      baum(2)->setFocus();
      // Without this the node of the previous round would stay selected and be assigned again.
      baum(2)->clearSelection();
      struktur(id)->setSelected(true);
      knopf(QStringLiteral("Command10(0)"))->click();
    }
    knopf(QStringLiteral("Command9"))->click();
  }
};

TEST_F(DozentenTest, LeereTabelleBeginntNeuenDozentenUndAbbrechenSchliesst) {
  Form f;
  EXPECT_TRUE(f.form.bearbeitungsmodus());
  EXPECT_TRUE(f.form.neuer_datensatz());
  // The fixture asked for Pflege; with no lecturer to show, the form itself switches the shared
  // mode to Neu.
  EXPECT_EQ(G.Aufrufmodus_Dozenten, Personenaufruf::Neu);
  EXPECT_EQ(f.text(2, 0)->text(), "0,00");
  // There is no lecturer to go back to, so cancelling the new record closes the form, and without
  // a question.
  f.knopf(QStringLiteral("Command1"))->click();
  EXPECT_FALSE(f.form.isVisible());
  EXPECT_TRUE(rekorder.meldungen().empty());
}

// A new lecturer typed key by key: the rates land as cents, the letter salutation is
// cut to its column, an empty date stores 0, the course groups are stored in full.
TEST_F(DozentenTest, NeuSpeichernMitHonorarenUndKursgruppen) {
  // Two classes with one group each, so that both directions of the assignment can be seen.
  const int64_t sprachen = kursart(QStringLiteral("Sprachen"), 1, 0);
  const int64_t englisch = kursart(QStringLiteral("Englisch"), 0, sprachen);
  const int64_t sport = kursart(QStringLiteral("Sport"), 1, 0);
  const int64_t yoga = kursart(QStringLiteral("Yoga"), 0, sport);
  Form f;
  ASSERT_TRUE(f.form.neuer_datensatz());
  f.combo(2)->setCurrentIndex(1);
  const char* adresse[5] = {"O'Brien", "Jürgen", "Hauptstraße 5", "79539", "Lörrach"};
  // The apostrophe and the umlauts have to survive typing, the insert and reading back.
  for (int i = 0; i < 5; ++i) f.tippen(f.text(1, i), QString::fromUtf8(adresse[i]));
  f.text(2, 0)->setFocus();
  // The box already holds "0,00"; selecting it lets the typed digits replace it.
  f.text(2, 0)->selectAll();
  QTest::keyClicks(f.text(2, 0), QStringLiteral("45"));
  f.text(2, 1)->setFocus();
  f.text(2, 1)->selectAll();
  // The point of the numeric keypad is taken as the decimal comma, so 60.5 becomes 60,50 on
  // leaving.
  QTest::keyClicks(f.text(2, 1), QStringLiteral("60.5"));
  // Moves the focus out of the second rate; its formatting happens only then.
  f.text(2, 2)->setFocus();
  EXPECT_EQ(f.text(2, 0)->text(), "45,00");
  EXPECT_EQ(f.text(2, 1)->text(), "60,50");
  f.combo(3)->setEditText(QString(40, u'x'));
  // A group brings its class along and a class brings its groups: the root, Sport, Yoga, Sprachen
  // and Englisch make the five nodes counted below.
  f.zuordnen({yoga, sprachen});
  EXPECT_TRUE(f.form.daten_geaendert());
  EXPECT_EQ(Knotenanzahl(f.baum(1)), 5);

  f.knopf(QStringLiteral("Command5"))->click();
  ASSERT_FALSE(f.form.bearbeitungsmodus()) << rekorder.texte().join(u'|').toStdString();
  const int64_t id = f.form.dozent_id();
  EXPECT_EQ(feld(id, "doz_name"), "O'Brien");
  EXPECT_EQ(feld(id, "doz_anrede"), "Herr");
  EXPECT_EQ(feld(id, "doz_honorar45"), "4500");
  EXPECT_EQ(feld(id, "doz_honorar60"), "6050");
  EXPECT_EQ(feld(id, "doz_honorar90"), "0");
  EXPECT_EQ(feld(id, "doz_briefanrede"), QString(30, u'x'));
  EXPECT_EQ(feld(id, "doz_beginndatum_def"), "0");
  // The stored text follows the tree: each class before its groups, in the order of assignment.
  EXPECT_EQ(feld(id, "doz_kursarten"), QStringLiteral("%1/%2/%3/%4").arg(sport).arg(yoga).arg(sprachen).arg(englisch));
  EXPECT_EQ(feld(id, "doz_gesamt_honorar"), "0");
  // The save turns the new record into the shown one, so the mode goes back to Pflege and its id
  // appears in the id box.
  EXPECT_EQ(G.Aufrufmodus_Dozenten, Personenaufruf::Pflege);
  EXPECT_EQ(f.w<QLineEdit>(QStringLiteral("Text6"))->text(), QString::number(id));
  EXPECT_TRUE(f.knopf(QStringLiteral("Command4"))->isEnabled());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// Forty groups stored, shown and saved again: nothing is lost on the way.
TEST_F(DozentenTest, VierzigKursgruppenUeberstehenAnzeigenUndSpeichern) {
  QStringList ids;
  // Four classes of ten groups give 44 ids; with the root the tree has 45 nodes.
  for (int k = 0; k < 4; ++k) {
    const int64_t klasse = kursart(QStringLiteral("Klasse %1").arg(k), 1, 0);
    ids << QString::number(klasse);
    for (int g = 0; g < 10; ++g)
      ids << QString::number(kursart(QStringLiteral("Gruppe %1 %2").arg(k).arg(g), 0, klasse));
  }
  const QString text = ids.join(u'/');
  // Makes sure the text really is a long one before the round trip is judged.
  ASSERT_GT(text.size(), 99);
  const int64_t id = dozent(QStringLiteral("Weber"), text);
  G.Datensatz_ID = id;
  Form f;
  EXPECT_EQ(Knotenanzahl(f.baum(1)), 45);
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  // Nothing was edited, yet the save must put back exactly the text it loaded, in the same order.
  f.knopf(QStringLiteral("Command5"))->click();
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  EXPECT_EQ(feld(id, "doz_kursarten"), text);
  EXPECT_EQ(f.form.kursarten_text(), text);
}

// More ids than the column holds: the user is told and nothing is written.
TEST_F(DozentenTest, ZuVieleKursgruppenWerdenNichtStillGekuerzt) {
  // Keys of seven digits make the text long: 41 ids and 40 separators come to 327 characters.
  const int64_t klasse = kursart(QStringLiteral("Große Klasse"), 1, 0, 5000000);
  for (int g = 1; g <= 40; ++g) kursart(QStringLiteral("Gruppe %1").arg(g, 2, 10, QChar(u'0')), 0, klasse, 5000000 + g);
  const int64_t id = dozent(QStringLiteral("Weber"), QStringLiteral("5000001"));
  G.Datensatz_ID = id;
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  f.zuordnen({klasse});
  // Root, class and 40 groups. The group assigned before is not entered a second time.
  EXPECT_EQ(Knotenanzahl(f.baum(1)), 42);
  f.knopf(QStringLiteral("Command5"))->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.meldungen()[0].text.startsWith(QStringLiteral("Dem Dozenten sind zu viele Kursgruppen")));
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(f.form.bearbeitungsmodus());
  // The form turns to the page with the course groups; the tabs count from 0, the check's pages
  // from 1.
  EXPECT_EQ(f.w<QTabBar>(QStringLiteral("TabStrip1"))->currentIndex(), 2);
  EXPECT_EQ(feld(id, "doz_kursarten"), "5000001");
}

// Follows the three trees: TreeView2 offers the groups, TreeView3 is the dialog's working
// selection and TreeView1 shows what the record holds. Cancel must drop the second without
// touching the third.
TEST_F(DozentenTest, DialogAbbrechenLaesstZuordnungUnveraendert) {
  const int64_t sprachen = kursart(QStringLiteral("Sprachen"), 1, 0);
  kursart(QStringLiteral("Englisch"), 0, sprachen);
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  f.knopf(QStringLiteral("Command3"))->click();
  EXPECT_TRUE(f.w(QStringLiteral("Frame2"))->isVisible());
  // The dialog's mode: the record buttons are off, the id box is kept.
  EXPECT_FALSE(f.knopf(QStringLiteral("Command5"))->isEnabled());
  EXPECT_FALSE(f.knopf(QStringLiteral("Command1"))->isEnabled());
  // The root alone selected: nothing is assigned.
  f.baum(2)->setFocus();
  f.baum(2)->topLevelItem(0)->setSelected(true);
  f.knopf(QStringLiteral("Command10(0)"))->click();
  EXPECT_EQ(Knotenanzahl(f.baum(3)), 1);
  f.baum(2)->clearSelection();
  f.struktur(sprachen)->setSelected(true);
  f.knopf(QStringLiteral("Command10(0)"))->click();
  // The root, the class and the group that came with it.
  EXPECT_EQ(Knotenanzahl(f.baum(3)), 3);
  f.knopf(QStringLiteral("Command8"))->click();
  EXPECT_FALSE(f.w(QStringLiteral("Frame2"))->isVisible());
  EXPECT_EQ(Knotenanzahl(f.baum(1)), 1);
  // Cancel also leaves the change mark unset, so the record still counts as untouched.
  EXPECT_FALSE(f.form.daten_geaendert());
  EXPECT_TRUE(f.knopf(QStringLiteral("Command5"))->isEnabled());
  // OK marks the record changed even when nothing was moved.
  f.knopf(QStringLiteral("Command3"))->click();
  f.knopf(QStringLiteral("Command9"))->click();
  EXPECT_TRUE(f.form.daten_geaendert());
}

TEST_F(DozentenTest, LoeschenAbgelehntSolangeKurseBestehen) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  // A finished course keeps the lecturer as well.
  const int64_t k = kurs(id, "01.01.2020", "30.06.2020", 20200101);
  G.Datensatz_ID = id;
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  // Deleting is done from the edit mode, with the record locked.
  ASSERT_TRUE(f.form.sperre_gehalten());
  f.knopf(QStringLiteral("Command6"))->click();
  // The user is asked first; the courses are looked up only after the Yes.
  ASSERT_EQ(rekorder.texte(),
            QStringList({QStringLiteral("Möchten Sie diesen Dozenten löschen?"),
                         QStringLiteral("Zu diesem Dozenten existieren geleitete Kurse, eine Löschung ist nicht "
                                        "möglich. Aktion abgebrochen.")}));
  EXPECT_EQ(feld(id, "doz_name"), "Weber");
  EXPECT_TRUE(f.form.bearbeitungsmodus());
  // The refused deletion leaves the record in editing, so its lock has to stay.
  EXPECT_EQ(sperren(), QStringList{QStringLiteral("TESTER@PLATZ1#2/%1").arg(id)});

  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(k)});
  f.knopf(QStringLiteral("Command6"))->click();
  EXPECT_EQ(rekorder.texte().last(), "Der Dozent wurde gelöscht.");
  EXPECT_EQ(feld(id, "doz_name"), "<fehlt>");
  EXPECT_TRUE(sperren().isEmpty());
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  // The only lecturer gone: Neu is offered, Ändern is not.
  EXPECT_TRUE(f.knopf(QStringLiteral("Command7"))->isEnabled());
  EXPECT_FALSE(f.knopf(QStringLiteral("Command4"))->isEnabled());

  // Starts at -1 so that the 0 below shows that the call has set it; a lecturer who is already
  // gone gives false without a reason.
  int grund = -1;
  EXPECT_FALSE(Dozent_loeschen(id, grund));
  EXPECT_EQ(grund, 0);
}

TEST_F(DozentenTest, BuchstabensucheMitUmlautenUndAlle) {
  // Names in both cases, with and without umlauts, so a filter that ignores case or mixes up A and
  // Ä would list the wrong ones.
  for (const char* n : {"Adler", "Ärger", "ärmel", "Oster", "Özdemir", "Übel", "Ulm", "Zander"})
    dozent(QString::fromUtf8(n));
  Form f;
  auto* panel = f.w<QGroupBox>(QStringLiteral("Frame4"));
  // Opens the letter panel, presses button i and returns the surnames found. They are sorted here,
  // so the comparison does not depend on the list's own order.
  auto buchstabe = [&](int i) {
    f.knopf(QStringLiteral("Command2"))->click();
    EXPECT_TRUE(panel->isVisible());
    f.knopf(QStringLiteral("Command11(%1)").arg(i))->click();
    QStringList l = f.liste();
    for (QString& s : l) s = s.section(u',', 0, 0);
    l.sort();
    return l.join(u' ');
  };
  // Buttons 0 to 25 are the letters A to Z, 26 to 28 the umlauts Ä, Ö and Ü, and 29 lists
  // everyone.
  EXPECT_EQ(buchstabe(26), QString::fromUtf8("Ärger ärmel"));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(buchstabe(27), QString::fromUtf8("Özdemir"));
  EXPECT_EQ(buchstabe(28), QString::fromUtf8("Übel"));
  // Ärger must not appear under A, nor Özdemir under O.
  EXPECT_EQ(buchstabe(0), QString::fromUtf8("Adler"));
  EXPECT_EQ(buchstabe(14), QString::fromUtf8("Oster"));
  EXPECT_EQ(buchstabe(29).split(u' ').size(), 8);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(rekorder.meldungen().empty());

  // A letter without lecturers: the message, an empty list, the panel open without Schließen.
  EXPECT_EQ(buchstabe(16), "");
  EXPECT_EQ(rekorder.texte(), QStringList{QStringLiteral("Zu diesem Kriterium existieren keine Datensätze.")});
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(f.knopf(QStringLiteral("Command12"))->isEnabled());
  // Asking for the letters again makes the close button available once more.
  f.knopf(QStringLiteral("Command2"))->click();
  EXPECT_TRUE(f.knopf(QStringLiteral("Command12"))->isEnabled());
}

TEST_F(DozentenTest, IdSprungFindetAuchAusserhalbDesFilters) {
  const int64_t adler = dozent(QStringLiteral("Adler"));
  dozent(QStringLiteral("Zander"));
  Form f;
  f.knopf(QStringLiteral("Command2"))->click();
  // The letter Z leaves only Zander in the list, so the lecturer looked up next is outside it.
  f.knopf(QStringLiteral("Command11(25)"))->click();
  ASSERT_EQ(f.liste().size(), 1);
  auto* id = f.w<QLineEdit>(QStringLiteral("Text6"));
  id->setFocus();
  id->clear();
  // The x is refused by the box, which takes digits only.
  QTest::keyClicks(id, QStringLiteral("x%1").arg(adler));
  EXPECT_EQ(id->text(), QString::number(adler));
  QTest::keyClick(id, Qt::Key_Return);
  EXPECT_EQ(f.form.dozent_id(), adler);
  EXPECT_EQ(f.text(1, 0)->text(), "Adler");
  // The jump drops the letter filter: both lecturers are listed again.
  EXPECT_EQ(f.liste().size(), 2);
  EXPECT_TRUE(rekorder.meldungen().empty());

  id->setFocus();
  // An empty box counts as id 0, which no lecturer has; the focus stays in the box for the
  // correction.
  id->clear();
  QTest::keyClick(id, Qt::Key_Return);
  EXPECT_EQ(rekorder.texte(), QStringList{QStringLiteral("Der Dozent mit der ID 0 kann nicht gefunden werden. Bitte "
                                                         "korrigieren Sie Ihre Eingabe.")});
  EXPECT_EQ(QApplication::focusWidget(), id);
}

TEST_F(DozentenTest, AnzeigeVonBetraegenUndGehaltenenKursen) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  const int64_t klasse = kursart(QStringLiteral("Sprachen"), 1, 0);
  const int64_t gruppe = kursart(QStringLiteral("Englisch"), 0, klasse);
  // Three courses with different gaps: no end date, no dates and an unknown group 999, and no
  // group at all.
  kurs(id, "01.03.2024", Wert(), 20240301, Wert(gruppe));
  kurs(id, Wert(), Wert(), 0, Wert(999));
  kurs(id, "01.01.2023", "31.12.2023", 20230101);
  G.Datensatz_ID = id;
  Form f;
  EXPECT_EQ(f.text(2, 0)->text(), "45,50");
  // A rate without a stored value is shown as 0,00 and not as an empty box.
  EXPECT_EQ(f.text(2, 1)->text(), "0,00");
  EXPECT_EQ(f.combo(2)->currentText(), "Frau");
  QTreeWidget* liste = f.w<QTreeWidget>(QStringLiteral("ListView1"));
  ASSERT_EQ(liste->topLevelItemCount(), 3);
  QStringList zeilen;
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* e = liste->topLevelItem(i);
    zeilen << e->text(0) + u'|' + e->text(1);
  }
  // The rows come in ascending order of the numeric start date, so the course with 0 stands first.
  // A group that cannot be found leaves its column empty.
  EXPECT_EQ(zeilen, QStringList({QStringLiteral("|o.A. - o.A."), QStringLiteral("|01.01.2023 - 31.12.2023"),
                                 QStringLiteral("Englisch|01.03.2024 - o.A.")}));
  EXPECT_TRUE(liste->isEnabled());
  // Display only: the totals take no input in any mode.
  EXPECT_TRUE(f.text(3, 0)->isReadOnly());
}

TEST_F(DozentenTest, GehaltenerKursOeffnetDenKursUeberDasRegister) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  const int64_t k = kurs(id, "01.01.2023", "31.12.2023", 20230101);
  std::vector<std::pair<int64_t, int>> geoeffnet;
  Fenster_registrieren(Fensterart::Kursbearbeitung, [&](QWidget*, Aktivierbar* oeffner) {
    geoeffnet.emplace_back(G.Kurs_ID, G.Aufrufmodus_Kurs);
    // Meanwhile the course form changed the lecturer's name.
    Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_name] = 'Neu' where [doz_id] = ?;"),
                                {Wert(id)});
    // Hands control back the way a closing course form would, by activating its opener.
    if (oeffner) oeffner->aktivieren();
    return 0;
  });
  G.Datensatz_ID = id;
  Form f;
  f.w<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(3);
  QTreeWidget* liste = f.w<QTreeWidget>(QStringLiteral("ListView1"));
  ASSERT_TRUE(liste->isVisible());
  QTreeWidgetItem* e = liste->topLevelItem(0);
  const QPoint mitte = liste->visualItemRect(e).center();
  // A plain click first, as a real double click would bring, then the double click that opens the
  // course.
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, mitte);
  QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, mitte);
  ASSERT_EQ(geoeffnet.size(), 1u);
  // Mode 10 is what the course form gets when it is opened from here.
  EXPECT_EQ(geoeffnet[0], std::make_pair(k, 10));
  // Back from the course form: the same lecturer, nothing reloaded.
  EXPECT_EQ(f.text(1, 0)->text(), "Weber");
  // Only the activation that follows the course form is skipped; the next one loads the record
  // again and shows the new name.
  f.form.aktivieren();
  EXPECT_EQ(f.text(1, 0)->text(), "Neu");

  // Opened from the course form, no second course form is opened.
  G.Aufrufmodus_Dozenten = Personenaufruf::Fremdformular;
  f.form.aktivieren();
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, mitte);
  QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, mitte);
  EXPECT_EQ(geoeffnet.size(), 1u);
}

TEST_F(DozentenTest, MailMitKodiertemLink) {
  // Catches the calls to outside programs, so no mail program starts, and lets the test choose
  // their result.
  test::Aussenrekorder aussen;
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  // The blank and the ampersand have to be encoded in the link, otherwise the name would end the
  // body early.
  G.Einrichtungsnamen[0][1] = QStringLiteral("VHS Lörrach & Umgebung");
  Form f;
  // An address made of blanks counts as none: the user is told and nothing is started.
  f.text(1, 8)->setText(QStringLiteral("   "));
  f.knopf(QStringLiteral("Command13"))->click();
  EXPECT_EQ(rekorder.texte(),
            QStringList{QStringLiteral("Eine EMail kann nicht versendet werden, da keine EMail-Adresse erfaßt ist.")});
  EXPECT_TRUE(aussen.auftraege().empty());

  f.text(1, 8)->setText(QStringLiteral("eva.weber@beispiel.de"));
  f.knopf(QStringLiteral("Command13"))->click();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  const QString link = aussen.auftraege()[0].ziel;
  EXPECT_EQ(aussen.auftraege()[0].art, Aussenauftrag::Art::Mailprogramm);
  EXPECT_EQ(link, Mail_Link(QStringLiteral("eva.weber@beispiel.de"), {}, G.Einrichtungsnamen[0][1]));
  EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:eva.weber@beispiel.de?Subject=&Body=")));
  EXPECT_FALSE(link.contains(QStringLiteral(" & ")));
  // Still only the message of the first attempt: a mail that could be started is not commented on.
  EXPECT_EQ(rekorder.meldungen().size(), 1u);

  // The next start is answered as if no mail program were installed, which leads to a notice and
  // not an error.
  aussen.antworten({AussenKeinProgramm});
  f.knopf(QStringLiteral("Command13"))->click();
  EXPECT_EQ(rekorder.texte().last(), QStringLiteral("Ihr EMail-Programm konnte nicht korrekt aufgerufen werden, ein "
                                                    "EMail-Direktversand ist nicht möglich."));
  EXPECT_EQ(rekorder.meldungen().back().stil, Information);
}

TEST_F(DozentenTest, SperreEinesAnderenUndNurDieEigeneWirdFreigegeben) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  bool ok = false;
  QString meldung;
  // The lock takes its workstation from G, so the name is switched for this call and switched back
  // below.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  Sperre_setzen(QStringLiteral("ANDERE"), 2, id, Bereich::Dozenten, ok, meldung);
  ASSERT_TRUE(ok);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Datensatz_ID = id;
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  // The refusal names the holder, so the user knows whom to ask.
  EXPECT_TRUE(rekorder.meldungen()[0].text.contains(QStringLiteral("ANDERE")));
  Sperre_aufheben(QStringLiteral("ANDERE"), 2, 0, QStringLiteral("PLATZ2"));

  // The course form that opened this one holds its course lock; it stays.
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 7, Bereich::Kurse, ok, meldung);
  // Announces this lock to the installation, because it is still held when the test ends.
  inst.Sperre_erwarten(G.Benutzername, Bereich::Kurse);
  G.Aufrufmodus_Dozenten = Personenaufruf::Fremdformular;
  f.form.aktivieren();
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  // The course lock and the lecturer's own lock stand side by side; cancelling must remove only
  // the second.
  EXPECT_EQ(sperren().size(), 2);
  f.knopf(QStringLiteral("Command1"))->click();
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  EXPECT_EQ(sperren(), QStringList{QStringLiteral("TESTER@PLATZ1#3/7")});
}

TEST_F(DozentenTest, RechteWerdenImHandlerGeprueft) {
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  Form f;
  ASSERT_TRUE(f.knopf(QStringLiteral("Command4"))->isEnabled());
  // The level drops while the form is open (another facility's rights).
  G.Berechtigungen[0] = 5;
  f.knopf(QStringLiteral("Command4"))->click();
  f.knopf(QStringLiteral("Command7"))->click();
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  EXPECT_TRUE(sperren().isEmpty());
  // And while editing, saving and deleting are refused to the lower level.
  G.Berechtigungen[0] = 1;
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  f.text(1, 0)->setText(QStringLiteral("Anders"));
  G.Berechtigungen[0] = 5;
  f.knopf(QStringLiteral("Command5"))->click();
  f.knopf(QStringLiteral("Command6"))->click();
  // The changed name was in the box when the save was refused, so the stored one must be
  // unchanged.
  EXPECT_EQ(feld(f.form.dozent_id(), "doz_name"), "Weber");
  // Each of the four refuses, before it asks anything.
  EXPECT_EQ(rekorder.texte(), QStringList(4, Berechtigung_verweigert()));
}

TEST_F(DozentenTest, ModusFuenfUndStufeFuenfAnDenFeldern) {
  // The record stays the same for all combinations; every round builds a new form for it.
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  dozent(QStringLiteral("Adler"));
  struct F {
    int modus, ebene;
    // One digit per control, 1 for enabled. "111110" means that everything is available except the
    // name box, because the form is not yet in editing.
    const char* erwartet; // Combo1, Command2, Text6, Ändern, Neu, Text1(0)
  };
  namespace P = Personenaufruf;
  // The call mode decides about searching and adding, the level about changing: from another form
  // level 4 may still edit, level 5 may not, and in Personenwahl even level 1 gets nothing.
  for (const F& fall : {F{P::Pflege, 1, "111110"}, F{P::Pflege, 5, "111000"}, F{P::Fremdformular, 4, "000100"},
                        F{P::Fremdformular, 5, "000000"}, F{P::Personenwahl, 1, "000000"}}) {
    G.Aufrufmodus_Dozenten = fall.modus;
    G.Berechtigungen[0] = fall.ebene;
    Form f;
    QString s;
    for (QWidget* w : {static_cast<QWidget*>(f.combo(1)), static_cast<QWidget*>(f.knopf(QStringLiteral("Command2"))),
                       f.w(QStringLiteral("Text6")), static_cast<QWidget*>(f.knopf(QStringLiteral("Command4"))),
                       static_cast<QWidget*>(f.knopf(QStringLiteral("Command7"))), static_cast<QWidget*>(f.text(1, 0))})
      s += w->isEnabled() ? u'1' : u'0';
    EXPECT_EQ(s, fall.erwartet) << fall.modus << "/" << fall.ebene;
    EXPECT_EQ(f.text(1, 0)->text(), "Weber");
  }
}

// The checks in their order: each case stops at another rule, with its field and page.
TEST_F(DozentenTest, PruefungInIhrerReihenfolge) {
  // An entry that passes the check, from which each case departs by as little as possible.
  auto gut = [] {
    Dozenteneingabe e;
    e.anrede_gewaehlt = true;
    e.texte = {{Dozentenfeld::Name, QStringLiteral("Weber")},    {Dozentenfeld::Vorname, QStringLiteral("Eva")},
               {Dozentenfeld::Strasse, QStringLiteral("Weg 1")}, {Dozentenfeld::PLZ, QStringLiteral("79539")},
               {Dozentenfeld::Ort, QStringLiteral("Lörrach")},   {Dozentenfeld::Honorar45, QStringLiteral("45,00")}};
    // The count includes the root of the tree, so 1 means that no group is assigned.
    e.kursgruppenknoten = 3;
    return e;
  };
  // The expected field and page say where the form would put the focus; page 0 is the header. A
  // null message means that none may come if the check passes, and that its wording is not
  // compared if it fails.
  struct Fall {
    const char* name;
    std::function<void(Dozenteneingabe&)> aendern;
    std::vector<int> antworten;
    Dozentenfeld feld;
    int seite;
    const char* erste_meldung;
  };
  const Fall faelle[] = {
      {"nichts", [](Dozenteneingabe&) {}, {}, Dozentenfeld::Keins, 0, nullptr},
      {"nur Briefanrede",
       [](Dozenteneingabe& e) {
         e.anrede_gewaehlt = false;
         e.briefanrede = QStringLiteral("Liebe Eva");
       },
       {},
       Dozentenfeld::Keins,
       0,
       nullptr},
      {"keine Anrede vor dem Namen",
       [](Dozenteneingabe& e) {
         // Breaks two rules at once, so the message shows which of them is checked first.
         e.anrede_gewaehlt = false;
         e.texte[Dozentenfeld::Name].clear();
       },
       {},
       Dozentenfeld::Anrede,
       0,
       "Bitte definieren Sie die Personenanrede oder zumindest die Briefanrede."},
      {"Nachname aus Blanks",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Name] = QStringLiteral("  "); },
       {},
       Dozentenfeld::Keins,
       0,
       nullptr},
      {"Vorname",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Vorname].clear(); },
       {},
       Dozentenfeld::Vorname,
       0,
       "Der Vorname des Dozenten muss erfasst werden."},
      {"PLZ vierstellig",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::PLZ] = QStringLiteral("7953"); },
       {},
       Dozentenfeld::PLZ,
       0,
       "Die Postleitzahl ist nicht korrekt erfasst."},
      {"Ort",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Ort].clear(); },
       {},
       Dozentenfeld::Ort,
       0,
       "Der Ort der Anschrift muss erfasst werden."},
      {"nur IBAN",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::IBAN] = QStringLiteral("DE89370400440532013000"); },
       {},
       Dozentenfeld::Bank,
       2,
       "Die Bank der Bankverbindung des Dozenten muss erfasst werden."},
      {"IBAN und Bank",
       [](Dozenteneingabe& e) {
         // With the bank given, the check moves on to the next missing part. Together with the
         // case before, this fixes the order: bank, then account holder.
         e.texte[Dozentenfeld::IBAN] = QStringLiteral("DE89370400440532013000");
         e.texte[Dozentenfeld::Bank] = QStringLiteral("Commerzbank");
       },
       {},
       Dozentenfeld::Inhaber,
       2,
       "Der Kontoinhaber der Bankverbindung des Dozenten muss erfasst werden."},
      {"falsche IBAN",
       [](Dozenteneingabe& e) {
         // The last digit makes the check digits wrong while everything else is complete. insert
         // adds entries only for keys not yet present, which holds for these four.
         e.texte.insert({{Dozentenfeld::Bank, QStringLiteral("Commerzbank")},
                         {Dozentenfeld::Inhaber, QStringLiteral("Eva Weber")},
                         {Dozentenfeld::BIC, QStringLiteral("COBADEFFXXX")},
                         {Dozentenfeld::IBAN, QStringLiteral("DE89370400440532013001")}});
       },
       {},
       Dozentenfeld::BLZ,
       2,
       nullptr},
      {"31. Februar",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Beginndatum] = QStringLiteral("31.02.2020"); },
       {},
       Dozentenfeld::Beginndatum,
       5,
       "Sie haben das Datum nicht korrekt erfaßt. Bitte nehmen Sie Ihre Eingabe im Format TT.MM.JJJJ vor."},
      {"Honorar kein Betrag",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Honorar60] = QStringLiteral("4x"); },
       {},
       Dozentenfeld::Honorar60,
       1,
       nullptr},
      {"Honorar negativ",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Honorar90] = QStringLiteral("-12,00"); },
       {},
       Dozentenfeld::Honorar90,
       1,
       "Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit Dezimalkomma ein."},
      {"Auslagen negativ",
       [](Dozenteneingabe& e) { e.texte[Dozentenfeld::Auslagen] = QStringLiteral("-3,50"); },
       {},
       Dozentenfeld::Auslagen,
       1,
       "Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit Dezimalkomma ein."},
      {"keine Honorare, Nein",
       [](Dozenteneingabe& e) {
         // A rate of 0,00 counts like a missing one, so the question comes although two boxes are
         // filled.
         e.texte[Dozentenfeld::Honorar45] = QStringLiteral("0,00");
         e.texte[Dozentenfeld::Honorar90] = QStringLiteral("0,00");
       },
       {AntwortNein},
       Dozentenfeld::Honorar45,
       1,
       "Sie haben keine Regelhonorare erfaßt, ist das korrekt?"},
      {"keine Honorare und Gruppen, zweimal Ja",
       [](Dozenteneingabe& e) {
         // Both questions come one after the other, and only Yes to both lets the entry pass.
         e.texte.erase(Dozentenfeld::Honorar45);
         e.kursgruppenknoten = 1;
       },
       {AntwortJa, AntwortJa},
       Dozentenfeld::Keins,
       0,
       "Sie haben keine Regelhonorare erfaßt, ist das korrekt?"},
      {"keine Gruppen, Nein",
       [](Dozenteneingabe& e) { e.kursgruppenknoten = 1; },
       {AntwortNein},
       Dozentenfeld::Kursgruppen,
       3,
       "Dem Dozenten wurden keine Kursgruppen zugeordnet, ist das korrekt?"},
  };
  for (const Fall& fall : faelle) {
    // A recorder of its own for every case, so its answers and messages do not mix with those of
    // the case before.
    test::Meldungsrekorder r;
    for (int a : fall.antworten) r.antworten({a});
    Dozenteneingabe e = gut();
    fall.aendern(e);
    const Dozentenfehler f = Dozent_pruefen(e);
    EXPECT_EQ(f.feld, fall.feld) << fall.name;
    EXPECT_EQ(f.seite, fall.seite) << fall.name;
    if (fall.erste_meldung) {
      ASSERT_FALSE(r.meldungen().empty()) << fall.name;
      EXPECT_EQ(r.meldungen()[0].text, QString::fromUtf8(fall.erste_meldung)) << fall.name;
    } else if (f.feld == Dozentenfeld::Keins) {
      EXPECT_TRUE(r.meldungen().empty()) << fall.name << r.texte().join(u'|').toStdString();
    }
  }
}

} // namespace

namespace {

TEST_F(DozentenTest, StufeFuenfOhneDozentenBeginntKeinenNeuen) {
  // Adding is asked for while the level does not allow it and no lecturer exists; the form must
  // open empty and locked instead of starting a record.
  G.Berechtigungen[0] = 5;
  G.Aufrufmodus_Dozenten = Personenaufruf::Neu;
  Form f;
  EXPECT_FALSE(f.form.bearbeitungsmodus());
  EXPECT_FALSE(f.text(1, 0)->isEnabled());
  EXPECT_FALSE(f.knopf(QStringLiteral("Command7"))->isEnabled());
  EXPECT_FALSE(f.knopf(QStringLiteral("Command5"))->isEnabled());
}

TEST_F(DozentenTest, AenderungAnAnderemArbeitsplatzWirdNichtUeberschrieben) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  G.Datensatz_ID = id;
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  f.text(1, 1)->setText(QStringLiteral("Anna"));
  // Plays the other workstation: the row changes behind the open form, in a column that is not
  // edited here.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_ort] = 'Basel' where [doz_id] = ?;"), {Wert(id)});
  f.knopf(QStringLiteral("Command5"))->click();
  ASSERT_FALSE(rekorder.meldungen().empty());
  EXPECT_TRUE(rekorder.texte().last().contains(QStringLiteral("anderen Arbeitsplatz geändert")));
  // The user stays in editing with the typed text still in the box, while the stored row keeps the
  // other workstation's town and the old first name.
  EXPECT_TRUE(f.form.bearbeitungsmodus());
  EXPECT_EQ(f.text(1, 1)->text(), "Anna");
  EXPECT_EQ(feld(id, "doz_vorname"), "Eva");
  EXPECT_EQ(feld(id, "doz_ort"), "Basel");
}

TEST_F(DozentenTest, BetragsUndDatumsfeldBeimBetretenUndVerlassen) {
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  // A whole amount, so that the short form on entering differs from the stored display.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_honorar45] = 4500;"));
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  f.w<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(0);
  QLineEdit* satz = f.text(2, 0);
  satz->setFocus();
  // On entering, the zeros after the comma are taken off for typing; on leaving they come back.
  EXPECT_EQ(satz->text(), "45");
  f.text(2, 1)->setFocus();
  EXPECT_EQ(satz->text(), "45,00");
  // 12,345 is taken while typing and cut to two places on leaving.
  satz->setFocus();
  satz->selectAll();
  QTest::keyClicks(satz, QStringLiteral("12.345"));
  EXPECT_EQ(satz->text(), "12,345");
  f.text(2, 1)->setFocus();
  // The third place is cut and not rounded: rounding would give 12,35.
  EXPECT_EQ(satz->text(), "12,34");

  f.w<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(4);
  QLineEdit* datum = f.text(5, 0);
  datum->setFocus();
  // While typing, the point turns into a comma, also in a date box; leaving writes the date with
  // points again.
  QTest::keyClicks(datum, QStringLiteral("01.02.2005"));
  EXPECT_EQ(datum->text(), "01,02,2005");
  f.text(5, 1)->setFocus();
  EXPECT_EQ(datum->text(), "01.02.2005");
  EXPECT_TRUE(rekorder.meldungen().empty());
  datum->setFocus();
  datum->selectAll();
  // There is no day 32: the text stays as typed and the message appears once.
  QTest::keyClicks(datum, QStringLiteral("32,01,2005"));
  f.text(5, 1)->setFocus();
  EXPECT_EQ(rekorder.texte(), QStringList{G.Meldung_Datumsfehler});
  EXPECT_EQ(datum->text(), "32,01,2005");
  // Lets pending events run first, so that a focus change posted by the form has taken effect
  // before it is checked.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), datum);
}

TEST_F(DozentenTest, AnredeLoeschenFragtUndMarkiert) {
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_FALSE(f.form.daten_geaendert());
  // Typed characters do not choose a salutation.
  f.combo(2)->setFocus();
  QTest::keyClicks(f.combo(2), QStringLiteral("H"));
  EXPECT_EQ(f.combo(2)->currentText(), "Frau");
  EXPECT_FALSE(f.form.daten_geaendert());
  // Only one answer is scripted, so the first click is declined and the second one accepted.
  rekorder.antworten({AntwortNein});
  f.knopf(QStringLiteral("Command17"))->click();
  EXPECT_EQ(f.combo(2)->currentIndex(), 0);
  EXPECT_FALSE(f.form.daten_geaendert());
  f.knopf(QStringLiteral("Command17"))->click();
  // Index -1 is "no salutation"; 0 is "Frau" and 1 "Herr".
  EXPECT_EQ(f.combo(2)->currentIndex(), -1);
  EXPECT_TRUE(f.form.daten_geaendert());
  EXPECT_EQ(rekorder.texte(), QStringList(2, QStringLiteral("Möchten Sie die eingestellte Anrede löschen?")));
}

} // namespace

namespace {

TEST_F(DozentenTest, IbanAusKontodatenBerechnen) {
  G.Datensatz_ID = dozent(QStringLiteral("Weber"));
  Form f;
  f.knopf(QStringLiteral("Command4"))->click();
  f.text(4, 1)->setText(QStringLiteral("37040044"));
  f.text(4, 2)->setText(QStringLiteral("532013000"));
  rekorder.antworten({AntwortNein});
  f.knopf(QStringLiteral("Command18"))->click();
  EXPECT_EQ(f.text(4, 5)->text(), "");
  // Setting the text from the program does not mark the record as changed; only the accepted
  // calculation does.
  EXPECT_FALSE(f.form.daten_geaendert());
  f.knopf(QStringLiteral("Command18"))->click();
  EXPECT_EQ(f.text(4, 5)->text(), "DE89370400440532013000");
  EXPECT_TRUE(f.form.daten_geaendert());
  // The bank name is never filled in on this form.
  EXPECT_EQ(f.text(4, 0)->text(), "");
  // Seven digits instead of eight: the calculation fails and the IBAN computed before must stay.
  f.text(4, 1)->setText(QStringLiteral("3704004"));
  f.knopf(QStringLiteral("Command18"))->click();
  EXPECT_EQ(rekorder.texte().last(), "Format der Bankleitzahl fehlerhaft");
  EXPECT_EQ(f.text(4, 5)->text(), "DE89370400440532013000");
}

} // namespace

namespace {

TEST_F(DozentenTest, GehalteneKurseDrucken) {
  const int64_t id = dozent(QStringLiteral("Weber"));
  const int64_t gruppe = kursart(QStringLiteral("Englisch"), 0, kursart(QStringLiteral("Sprachen"), 1, 0));
  kurs(id, "01.03.2024", Wert(), 20240301, Wert(gruppe));
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("kurse.pdf"));
  // The redirection applies to the whole process, so it is set before the click and taken back at
  // the end.
  Druck_in_PDF_umleiten(pdf);
  G.Datensatz_ID = id;
  Form f;
  QPushButton* drucken = f.knopf(QStringLiteral("Command15"));
  ASSERT_TRUE(drucken->isEnabled());
  drucken->click();
  // Two messages: the question with the printer's name, then the confirmation.
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[0], QStringLiteral("Möchten Sie das Liste der gehaltenen Kurse auf Drucker ") +
                                     Druckername() + QStringLiteral(" ausgeben?"));
  EXPECT_EQ(rekorder.texte()[1], QStringLiteral("Kursliste wurde gedruckt."));
  // The pages are joined so that the texts are found wherever the page breaks fall.
  const QString s = test::PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(s.contains(QStringLiteral("Liste der gehaltenen Kurse")));
  EXPECT_TRUE(s.contains(QStringLiteral("Weber, Eva")));
  EXPECT_TRUE(s.contains(QStringLiteral("Englisch")));
  Druck_in_PDF_umleiten({});
}

// A stock of lecturers: names repeat (the id orders them then), every 37th has none.
void Dozenten_anlegen(int anzahl) {
  Datenbank& db = Hauptdatenbank();
  // One transaction for all rows instead of a commit for each insert.
  Transaktion t(db);
  for (int i = 1; i <= anzahl; ++i)
    db.ausfuehren(
        QStringLiteral("insert into [dozent] ([doz_id], [doz_name], [doz_vorname]) values (?, ?, 'Eva');"),
        {Wert(i),
         i % 37 == 0 ? Wert() : Wert(QStringLiteral("Name%1").arg((i * 7919) % (anzahl / 2 + 1), 5, 10, QChar(u'0')))});
  t.bestaetigen();
}

// The order the list has to reproduce, asked of the database in one query. SQLite sorts rows
// without a name first, and the id decides between equal names.
std::vector<int64_t> reihenfolge(const QString& bedingung = {}) {
  std::vector<int64_t> ids;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [doz_id] from [dozent] %1 order by [doz_name], [doz_id];").arg(bedingung));
  while (q.naechste()) ids.push_back(q.zahl(0));
  return ids;
}

// Every row the model reaches by reading on at both ends, in its order.
std::vector<int64_t> alle(Dozentenlistenmodell& m) {
  // Reads towards the front until nothing is added, then towards the end, so the result does not
  // depend on where loading began.
  while (m.davor_laden() > 0) {
  }
  while (m.canFetchMore({})) m.fetchMore({});
  std::vector<int64_t> ids;
  for (int i = 0; i < m.rowCount(); ++i) ids.push_back(m.id(i));
  return ids;
}

TEST_F(DozentenTest, ListeLiestBlockweiseVonJederStelleUndImFilter) {
  Dozenten_anlegen(1000);
  const std::vector<int64_t> soll = reihenfolge();
  Dozentenlistenmodell m;
  // No lecturer has the id 0: the model reports -1 and starts with the first block of the list.
  EXPECT_EQ(m.laden_bei(0), -1);
  EXPECT_EQ(m.rowCount(), Dozentenlistenmodell::Block);
  EXPECT_FALSE(m.mehr_davor());
  EXPECT_EQ(alle(m), soll);
  // From the middle, either end and a lecturer without a name: his row, the same list.
  for (int64_t bei : {soll[soll.size() / 2], soll.front(), soll.back(), int64_t{37}, int64_t{370}}) {
    const int z = m.laden_bei(bei);
    ASSERT_GE(z, 0) << bei;
    EXPECT_EQ(m.id(z), bei);
    // Loading around a row brings at most one and a half blocks and the row itself, however long
    // the table is.
    EXPECT_LE(m.rowCount(), Dozentenlistenmodell::Block * 3 / 2 + 1);
    EXPECT_EQ(alle(m), soll) << bei;
  }
  EXPECT_EQ(m.index(0).data(TagRolle).toLongLong(), soll.front());
  EXPECT_EQ(m.index(m.zeile_von(1)).data().toString(), u"00001  Name00404, Eva");
  // The letter filter lists only its names, in the same order, and not the others.
  int filtermodus = 0;
  // Number 13 is the letter N, with which all generated names begin.
  const Bedingung n = Buchstabenfilter(13, Buchstabe(13), filtermodus);
  m.bedingung_setzen(&n);
  // Lecturer 37 has no name and is therefore outside the filter, so he is not found and the list
  // starts at its top.
  EXPECT_EQ(m.laden_bei(37), -1);
  EXPECT_EQ(alle(m), reihenfolge(QStringLiteral("where [doz_name] like 'N%'")));
  const Bedingung a = Buchstabenfilter(0, Buchstabe(0), filtermodus);
  m.bedingung_setzen(&a);
  EXPECT_EQ(m.laden_bei(0), -1);
  // A filter that matches nobody replaces the rows of the one before by an empty list.
  EXPECT_EQ(m.rowCount(), 0);
}

// Opening at a lecturer far down the list and looking one up by number read a screen
// of rows, not the table: the old list read every lecturer each time.
TEST_F(DozentenTest, OeffnenUndNachschlagenLesenNichtAlleDozenten) {
  constexpr int anzahl = 5000;
  Dozenten_anlegen(anzahl);
  G.Datensatz_ID = anzahl - 3;
  // Optional, so the form can be built inside the counted block and still be used after it.
  std::optional<Form> f;
  {
    test::Lesezaehler z;
    f.emplace();
    // Rows delivered are limited by blocks and database steps by the table's size, so a scan that
    // returns few rows would be noticed as well.
    EXPECT_LT(z.zeilen, 4 * Dozentenlistenmodell::Block);
    EXPECT_LT(z.schritte, anzahl);
  }
  EXPECT_EQ(f->form.dozent_id(), anzahl - 3);
  EXPECT_EQ(f->combo(1)->currentData().toLongLong(), anzahl - 3);
  EXPECT_EQ(f->w<QLineEdit>(QStringLiteral("Text6"))->text(), QString::number(anzahl - 3));
  auto* id = f->w<QLineEdit>(QStringLiteral("Text6"));
  id->setFocus();
  id->clear();
  QTest::keyClicks(id, QString::number(anzahl - 1000));
  {
    test::Lesezaehler z;
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_LT(z.zeilen, 4 * Dozentenlistenmodell::Block);
    EXPECT_LT(z.schritte, anzahl);
  }
  EXPECT_EQ(f->form.dozent_id(), anzahl - 1000);
  EXPECT_EQ(f->combo(1)->currentData().toLongLong(), anzahl - 1000);
  // 4000 is not a multiple of 37, so this lecturer has a name to compare.
  EXPECT_EQ(f->text(1, 0)->text(), feld(anzahl - 1000, "doz_name"));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// A save changes the saved row alone: it moves to its new place, every other row
// stays, and the table is not read again.
TEST_F(DozentenTest, SpeichernAendertNurSeineZeile) {
  Dozenten_anlegen(400);
  // Of 400 lecturers ten have no name and sort first, so index 10 is the first one with a name.
  // The list still begins at the top of the table.
  G.Datensatz_ID = reihenfolge()[10];
  Form f;
  QStringList vorher = f.liste();
  const int64_t id = f.form.dozent_id();
  // A name with an added "a" sorts directly behind its equals and before the next number, so the
  // new place is known and free.
  const QString ziel = f.combo(1)->itemText(60).mid(7).section(u',', 0, 0) + u'a';
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  f.combo(2)->setCurrentIndex(0);
  f.text(1, 0)->setText(ziel);
  // The generated rows have no address, which the check demands. The postal code becomes "x1234",
  // since fewer than five characters would be refused.
  for (int i : {1, 2, 3, 4})
    f.text(1, i)->setText(QStringLiteral("x%1").arg(i == 3 ? QStringLiteral("1234") : QString()));
  {
    // Counts only the save. The questions about missing rates and groups have no scripted answer
    // and pass as accepted.
    test::Lesezaehler z;
    f.knopf(QStringLiteral("Command5"))->click();
    ASSERT_FALSE(f.form.bearbeitungsmodus()) << rekorder.texte().join(u'|').toStdString();
    EXPECT_LT(z.zeilen, Dozentenlistenmodell::Block);
  }
  EXPECT_EQ(feld(id, "doz_name"), ziel);
  EXPECT_EQ(f.combo(1)->currentData().toLongLong(), id);
  EXPECT_EQ(f.combo(1)->currentText().mid(7).section(u',', 0, 0), ziel);
  const QStringList nachher = f.liste();
  ASSERT_EQ(nachher.size(), vorher.size());
  // Taking the row out at its old place here and at its new place below must leave two equal
  // lists.
  vorher.removeAt(10);
  QStringList ohne = nachher;
  ohne.removeAt(f.combo(1)->currentIndex());
  EXPECT_EQ(ohne, vorher);
  const std::vector<int64_t> soll = reihenfolge();
  // The list's index can be compared with the database order only because the list is loaded from
  // its first row.
  EXPECT_EQ(f.combo(1)->currentIndex(), std::find(soll.begin(), soll.end(), id) - soll.begin());
}

// The save of a shown lecturer reads his record once (the check against another
// workstation's change), not again afterwards, nor his held courses.
TEST_F(DozentenTest, SpeichernLiestDenDatensatzEinmal) {
  const int64_t id = dozent(QStringLiteral("Berg"));
  kurs(id, Wert(QStringLiteral("01.02.2026")), Wert(QStringLiteral("01.03.2026")), 20260201);
  G.Datensatz_ID = id;
  Form f;
  const int gehalten = f.w<QTreeWidget>(QStringLiteral("ListView1"))->topLevelItemCount();
  ASSERT_EQ(gehalten, 1);
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  f.text(1, 1)->setText(QStringLiteral("Ute"));
  {
    // Records the statements run on this connection while it lives, so only those of the save are
    // counted.
    test::Anweisungsprotokoll p(Hauptdatenbank().roh());
    f.knopf(QStringLiteral("Command5"))->click();
    ASSERT_FALSE(f.form.bearbeitungsmodus()) << rekorder.texte().join(u'|').toStdString();
    EXPECT_EQ(p.anzahl(QStringLiteral("select * from [dozent] where [doz_id] = ?")), 1)
        << p.alle().join(u'\n').toStdString();
    EXPECT_EQ(p.anzahl(QStringLiteral("update [dozent]")), 1);
    EXPECT_EQ(p.anzahl(QStringLiteral("[kurse]")), 0) << p.alle().join(u'\n').toStdString();
  }
  EXPECT_EQ(feld(id, "doz_vorname"), u"Ute");
  // The form shows the saved values without another read, from what it has just written.
  EXPECT_EQ(f.text(1, 1)->text(), u"Ute");
  EXPECT_EQ(f.combo(1)->currentData().toLongLong(), id);
  EXPECT_EQ(f.w<QTreeWidget>(QStringLiteral("ListView1"))->topLevelItemCount(), gehalten);
  // The next edit starts from what another workstation stored meanwhile.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_ort] = 'Basel' where [doz_id] = ?;"), {Wert(id)});
  f.knopf(QStringLiteral("Command4"))->click();
  ASSERT_TRUE(f.form.bearbeitungsmodus());
  EXPECT_EQ(f.text(1, 4)->text(), u"Basel");
  f.text(1, 1)->setText(QStringLiteral("Uta"));
  f.knopf(QStringLiteral("Command5"))->click();
  ASSERT_FALSE(f.form.bearbeitungsmodus()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(feld(id, "doz_vorname"), u"Uta");
  EXPECT_EQ(feld(id, "doz_ort"), u"Basel");
}

// Another workstation deletes the last row read and adds lecturers after it: reading
// on from there gives the table as it is now, nothing twice and nothing left out.
TEST_F(DozentenTest, AendernAnAnderemArbeitsplatzNachDemOeffnen) {
  Dozenten_anlegen(300);
  Form f;
  QComboBox* liste = f.combo(1);
  // Only the first block is loaded at this point, so the changes below meet a list that has still
  // to read on.
  ASSERT_EQ(liste->count(), Dozentenlistenmodell::Block);
  const int64_t letzte = liste->itemData(liste->count() - 1).toLongLong();
  const QString name = feld(letzte, "doz_name");
  const int64_t erste = liste->itemData(0).toLongLong();
  ASSERT_EQ(
      test::Im_Kindprozess([&] {
        Datenbank& db = Hauptdatenbank();
        db.ausfuehren(QStringLiteral("delete from [dozent] where [doz_id] = ?;"), {Wert(letzte)});
        db.ausfuehren(QStringLiteral("update [dozent] set [doz_vorname] = 'Ina' where [doz_id] = ?;"), {Wert(erste)});
        // The three new rows belong directly behind the deleted one under the same name, just
        // after that name, and at the end of the list.
        for (const QString& n : {name, name + u'a', QStringLiteral("Zander")})
          db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values (?, 'Neu');"), {n});
        return 0;
      }),
      0);
  auto* modell = static_cast<Dozentenlistenmodell*>(liste->model());
  while (modell->canFetchMore({})) modell->fetchMore({});
  std::vector<int64_t> ids;
  for (int i = 0; i < liste->count(); ++i) ids.push_back(liste->itemData(i).toLongLong());
  std::vector<int64_t> soll = reihenfolge();
  // The rows read before the change stay as they were read, the deleted one included.
  soll.insert(soll.begin() + Dozentenlistenmodell::Block - 1, letzte);
  EXPECT_EQ(ids, soll);
  // Choosing the row deleted meanwhile shows nothing of it; the changed one is read anew.
  liste->setCurrentIndex(Dozentenlistenmodell::Block - 1);
  EXPECT_EQ(f.text(1, 0)->text(), QString());
  liste->setCurrentIndex(0);
  EXPECT_EQ(f.text(1, 1)->text(), u"Ina");
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// Every row of the field table: its control under its name on its page, its caption,
// a box as wide as its column, and the columns it binds exist in the template.
// Every phone box of the table keeps digits, "-" and "/" of what is typed or pasted,
// and an accepted key marks the record changed.
TEST_F(DozentenTest, TelefonfelderTippenUndEinfuegen) {
  Form f;
  ASSERT_TRUE(f.form.neuer_datensatz());
  int telefonfelder = 0;
  for (const Dozentenfeldzeile& z : Dozentenfelder) {
    // Goes by the field table instead of fixed names, so a phone box added there is tested too.
    if (z.taste != Dozentenfeldart::Telefon) continue;
    ++telefonfelder;
    auto* t = f.w<QLineEdit>(QString::fromUtf8(z.steuerelement));
    ASSERT_NE(t, nullptr);
    t->setFocus();
    // The x is dropped while typing. The paste adds only the 5 and the 6 at the cursor, which
    // gives 0221/12-3456.
    QTest::keyClicks(t, "0221/12-3x4");
    EXPECT_EQ(t->text(), u"0221/12-34") << z.steuerelement;
    QApplication::clipboard()->setText(QStringLiteral("x+5 (6)"));
    QTest::keySequence(t, QKeySequence::Paste);
    EXPECT_EQ(t->text(), u"0221/12-3456") << z.steuerelement;
  }
  // Keeps the test from passing without having found a phone box.
  EXPECT_EQ(telefonfelder, 3);
  EXPECT_TRUE(f.form.daten_geaendert());
}

TEST_F(DozentenTest, FeldtabelleStimmtMitFormularUndSchema) {
  Form f;
  QStringList beschriftungen;
  // All captions are gathered first, since the table names a caption but not the label that
  // carries it.
  for (const QLabel* l : f.form.findChildren<QLabel*>()) beschriftungen << l->text();
  for (const Dozentenfeldzeile& z : Dozentenfelder) {
    const QString name = QString::fromUtf8(z.steuerelement);
    QWidget* w = f.w(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    if (z.seite != Dozentenseite::Kopf) {
      // The frames count from 1 and the table's pages from 0. Header fields must lie in none of
      // the five frames.
      EXPECT_TRUE(f.w(QStringLiteral("Frame3(%1)").arg(z.seite + 1))->isAncestorOf(w)) << z.steuerelement;
    } else {
      for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(f.w(QStringLiteral("Frame3(%1)").arg(i))->isAncestorOf(w)) << z.steuerelement;
    }
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
      // A check box carries its caption itself; the other controls need a label with that text.
      EXPECT_EQ(c->text(), QString::fromUtf8(z.beschriftung));
    } else if (z.beschriftung) {
      EXPECT_TRUE(beschriftungen.contains(QString::fromUtf8(z.beschriftung))) << z.steuerelement;
    }
    // A field may bind a second column; an empty entry in the table means that there is none.
    for (const char* spalte : {z.datenbankfeld, z.nebenfeld}) {
      if (!spalte) continue;
      // Nothing is read because of the limit 0: an unknown column already fails when the statement
      // is prepared.
      EXPECT_NO_THROW(Abfrage(Hauptdatenbank(),
                              QStringLiteral("select [%1] from [dozent] limit 0;").arg(QString::fromUtf8(spalte))))
          << spalte;
    }
    if (auto* t = qobject_cast<QLineEdit*>(w)) {
      const int groesse = Hauptdatenbank().feldgroesse(QStringLiteral("dozent"), QString::fromUtf8(z.datenbankfeld));
      // The schema's size comes first; the table's own length counts only for columns that have
      // none.
      EXPECT_EQ(t->maxLength(), groesse > 0 ? groesse : z.laenge) << z.steuerelement;
      EXPECT_GT(t->maxLength(), 0) << z.steuerelement;
      // A text column's width is the schema's alone.
      if (z.bindung == Feldbindung::Text) {
        EXPECT_GT(groesse, 0) << z.steuerelement;
      }
    }
    // The page reported for a field is one higher than in the table, which matches the numbering
    // of the entry check.
    EXPECT_EQ(Dozentenfeld_Seite(z.feld), z.seite + 1);
  }
}

// The list reads on where the user gets to its end: stepping there with the keys or
// scrolling the open list to its top or bottom; the chosen lecturer stays chosen.
TEST_F(DozentenTest, ListeLiestBeimBlaetternWeiter) {
  Dozenten_anlegen(400);
  const std::vector<int64_t> soll = reihenfolge();
  // Starts in the middle, so there are rows to load both before and after the chosen lecturer.
  G.Datensatz_ID = soll[200];
  Form f;
  QComboBox* liste = f.combo(1);
  const int anfang = liste->count();
  ASSERT_LT(anfang, 400);
  liste->setFocus();
  // Jumps to the last row loaded so far, not to the last of the table; reaching it makes the list
  // read on.
  QTest::keyClick(liste, Qt::Key_End);
  QCoreApplication::processEvents();
  EXPECT_GT(liste->count(), anfang);
  EXPECT_EQ(f.form.dozent_id(), liste->currentData().toLongLong());

  // From here the open list is scrolled without choosing anything, so the selection has to survive
  // rows being added before and after it.
  liste->showPopup();
  QScrollBar* balken = liste->view()->verticalScrollBar();
  const int64_t gewaehlt = f.form.dozent_id();
  while (liste->count() < 400) {
    const int vorher = liste->count();
    // A scroll bar reports only a changed value, so it is moved off the top before it is set
    // there.
    balken->setValue(balken->minimum() + 1);
    balken->setValue(balken->minimum());
    balken->setValue(balken->maximum());
    QCoreApplication::processEvents();
    // Every round has to bring new rows; otherwise the loop would not end.
    ASSERT_GT(liste->count(), vorher);
  }
  liste->hidePopup();
  std::vector<int64_t> ids;
  for (int i = 0; i < liste->count(); ++i) ids.push_back(liste->itemData(i).toLongLong());
  EXPECT_EQ(ids, soll);
  EXPECT_EQ(liste->currentData().toLongLong(), gewaehlt);
  EXPECT_EQ(f.form.dozent_id(), gewaehlt);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

} // namespace

// The letter salutation stops at its column's 30 characters, as the participant's does,
// instead of being cut by the save without a word.
TEST_F(DozentenTest, BriefanredeEndetBeiDreissigZeichen) {
  Form f;
  QComboBox* anrede = f.combo(3);
  ASSERT_NE(anrede, nullptr);
  // Only an editable combo box has a line edit, and it is there that the length is limited.
  ASSERT_NE(anrede->lineEdit(), nullptr);
  EXPECT_EQ(anrede->lineEdit()->maxLength(), 30);
  // The text is longer than the limit; its first 30 characters end with the M of the first name.
  anrede->lineEdit()->setText(QStringLiteral("Lieber Herr Professor Doktor Maximilian"));
  EXPECT_EQ(anrede->currentText(), QStringLiteral("Lieber Herr Professor Doktor M"));
}
