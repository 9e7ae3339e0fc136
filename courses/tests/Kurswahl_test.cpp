/*
 * Drives the course overview through its real widgets and checks the list, the buttons, the
 * messages and the database afterwards. Each test starts with the same four courses; oeffnen puts
 * a course id into G.Kurs_ID, builds the form and shows it. Questions are answered from a queue in
 * rekorder, which also keeps the messages, and modal dialogs go to a handler set with
 * Modalanzeiger_setzen. Both must be prepared before the click that needs them, because the click
 * runs the whole action before it returns. The expected lists depend on the courses' dates,
 * groups, lecturers and extern flag, so a change to one course in SetUp affects many tests.
 */
#include "courses/Kurswahl.h"

#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Formhilfen.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Webexport.h"
#include "courses/tests/Kurswahl_hilfe.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Holds the installation, the message recorder and the ids of the rows that SetUp inserts. The
// tests refer to courses by these ids and compare the list by course number.
class KurswahlTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Testanwendung(); }
  void SetUp() override {
    // Levels 1 to 4 may change courses and level 5 may not. One test walks through the levels, so
    // each test begins again at 1.
    G.Berechtigungen[0] = 1;
    // The start of the program lays out the lock file.
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {});
    // The two top groups come first, since the subgroups below store their ids as parent.
    sprachen = kursart(QStringLiteral("Sprachen"), 1, 0);
    gesundheit = kursart(QStringLiteral("Gesundheit"), 1, 0);
    englisch = kursart(QStringLiteral("Englisch"), 0, sprachen);
    yoga = kursart(QStringLiteral("Yoga"), 0, gesundheit);
    brandt = dozent(QStringLiteral("Brandt"), QStringLiteral("Helga"));
    oezdemir = dozent(QStringLiteral("Özdemir"), QStringLiteral("Kemal"));
    // The four courses are spread so that the filters give different lists: two begin in 2026, one
    // in 2027 and one in 2025; k2 alone is extern, belongs to Yoga and has Özdemir as lecturer.
    k1 = kurs("26-ENG-01", "Englisch A", Wert(englisch), Wert(brandt), 20260112, 20260330);
    k2 = kurs("26-YOG-01", "Yoga", Wert(yoga), Wert(oezdemir), 20260901, 20261130, 1);
    k3 = kurs("27-ENG-01", "Englisch B", Wert(englisch), Wert(brandt), 20270111, 20270329);
    k4 = kurs("25-ENG-09", "Englisch alt", Wert(englisch), Wert(brandt), 20250101, 20250601);
  }
  // Handlers in the tests capture locals by reference and must not outlive the test that set them.
  void TearDown() override { Modalanzeiger_setzen({}); }

  // The overview as the main window opens it.
  std::unique_ptr<Kurswahl> oeffnen(int64_t kurs_id = 0) {
    // Has to be set before the form is built and activated, which take the course to select from
    // it; 0 opens the overview without a selection.
    G.Kurs_ID = kurs_id;
    auto f = std::make_unique<Kurswahl>();
    EXPECT_TRUE(f->aktivieren());
    f->show();
    // Qt gives a widget the keyboard focus only in the active window, which the date field test
    // relies on.
    QApplication::setActiveWindow(f.get());
    return f;
  }
  // Keeps the order of the rows, so a comparison with it checks the sorting as well as the filter.
  static QStringList nummern(const Kurswahl& f) {
    QStringList n;
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i) n << f.ListView1->topLevelItem(i)->text(0);
    return n;
  }
  static QStringList items(const QComboBox* box) {
    QStringList t;
    for (int i = 0; i < box->count(); ++i) t << box->itemText(i);
    return t;
  }
  // Finds a tree node by the group id in its tag, not by its text; nullptr if the tree has no such
  // node.
  static QTreeWidgetItem* knoten(Kurswahl& f, int64_t art_id) {
    for (QTreeWidgetItemIterator it(f.TreeView1); *it; ++it)
      if (Eintrag_Tag(*it) == QString::number(art_id)) return *it;
    return nullptr;
  }
  static int64_t kurse_mit_nummer(const QString& nummer) {
    return anzahl(QStringLiteral("select count(*) from [kurse] where [kur_nummer] = ?;"), {nummer});
  }

  // Members are built before SetUp runs, so the database exists when the first rows are inserted.
  Testinstallation inst;
  Meldungsrekorder rekorder;
  int64_t sprachen = 0, gesundheit = 0, englisch = 0, yoga = 0, brandt = 0, oezdemir = 0;
  int64_t k1 = 0, k2 = 0, k3 = 0, k4 = 0;
};

// Nothing has been stored yet in a new installation, so this shows the defaults: a period by dates
// that covers 2026 and no bound on the other two date fields.
TEST_F(KurswahlTest, dieErsteOeffnungZeigtDieKurseDieImLaufendenJahrBeginnen) {
  auto f = oeffnen();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Kursauswahl"));
  EXPECT_TRUE(f->Option1[1]->isChecked());
  EXPECT_EQ(f->Text1[0]->text(), QStringLiteral("01.01.2026"));
  EXPECT_EQ(f->Text1[1]->text(), QStringLiteral("31.12.2026"));
  EXPECT_EQ(f->Text1[2]->text(), QString());
  EXPECT_EQ(f->Text1[3]->text(), QString());
  // The year list runs from two years before 2026 to two years after it.
  EXPECT_EQ(items(f->Combo1[0]), QStringList({"2024", "2025", "2026", "2027", "2028"}));
  EXPECT_EQ(f->Combo1[0]->currentText(), QStringLiteral("2026"));
  // The choice between year and dates is exclusive: with Option1[1] set, the year box is off and
  // the date fields are on.
  EXPECT_FALSE(f->Combo1[0]->isEnabled());
  EXPECT_TRUE(f->Text1[0]->isEnabled());
  EXPECT_EQ(items(f->Combo2), QStringList({"ALLE", "extern", "intern"}));
  EXPECT_EQ(f->Combo1[1]->currentText(), QStringLiteral("ALLE"));
  // "ALLE" and the two lecturers from SetUp.
  EXPECT_EQ(f->Combo1[1]->count(), 3);
  EXPECT_EQ(f->ListView1->headerItem()->text(1), QStringLiteral("Kursbeginn"));
  // k4 begins in 2025 and k3 in 2027, so both fall outside the period.
  EXPECT_EQ(nummern(*f), QStringList({"26-ENG-01", "26-YOG-01"}));
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(3), QStringLiteral("Brandt, Helga"));
  EXPECT_TRUE(f->ListView1->isEnabled());
  for (QPushButton* k : {f->Command2, f->Command4, f->Command10, f->Command5})
    EXPECT_FALSE(k->isEnabled()) << k->objectName().toStdString();
  // New courses and the course lists need no chosen course.
  EXPECT_TRUE(f->Command3->isEnabled());
  EXPECT_TRUE(f->Command6->isEnabled());
  EXPECT_TRUE(f->Frame1->isHidden());
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// Filters are changed one at a time and those set earlier stay in force, so each expected list
// depends on the steps before it. The year box, the tree and the other two boxes refresh the list
// by themselves; the cleared year and the typed date are followed by Command7.
TEST_F(KurswahlTest, jahrBaumDozentUndOrtFilternDieListe) {
  auto f = oeffnen();
  f->Option1[0]->click();
  EXPECT_TRUE(f->Combo1[0]->isEnabled());
  EXPECT_FALSE(f->Text1[0]->isEnabled());
  EXPECT_EQ(nummern(*f), QStringList({"26-ENG-01", "26-YOG-01"}));
  // Index 3 in the list 2024 to 2028.
  f->Combo1[0]->setCurrentIndex(3); // 2027
  EXPECT_EQ(nummern(*f), QStringList({"27-ENG-01"}));
  f->Combo1[0]->setEditText(QString());
  f->Command7->click(); // no year: no period filter
  EXPECT_EQ(nummern(*f), QStringList({"25-ENG-09", "26-ENG-01", "26-YOG-01", "27-ENG-01"}));
  // The course belongs to Yoga, not to Gesundheit itself: choosing a parent group must include the
  // courses of its subgroups.
  knoten(*f, gesundheit)->setSelected(true);
  EXPECT_EQ(nummern(*f), QStringList({"26-YOG-01"}));
  // Clearing first leaves exactly one node selected, whatever selection mode the tree has.
  f->TreeView1->clearSelection();
  knoten(*f, englisch)->setSelected(true);
  EXPECT_EQ(nummern(*f), QStringList({"25-ENG-09", "26-ENG-01", "27-ENG-01"}));
  f->TreeView1->clearSelection();
  f->TreeView1->topLevelItem(0)->setSelected(true); // the root: no structure filter
  EXPECT_EQ(nummern(*f).size(), 4);
  // Selects by the lecturer's id, so the test does not depend on the position of the name in the
  // box.
  Combo_auswaehlen(f->Combo1[1], 3, {}, 0, oezdemir);
  EXPECT_EQ(nummern(*f), QStringList({"26-YOG-01"}));
  f->Combo1[1]->setCurrentIndex(0);
  // The lecturer is back on "ALLE" and the tree on its root, so only the place filter acts here.
  f->Combo2->setCurrentIndex(2); // intern
  EXPECT_EQ(nummern(*f), QStringList({"25-ENG-09", "26-ENG-01", "27-ENG-01"}));
  f->Combo2->setCurrentIndex(1); // extern
  EXPECT_EQ(nummern(*f), QStringList({"26-YOG-01"}));
  // Dates take effect at the next reload; an empty list is disabled.
  f->Option1[1]->click();
  // The period is now December 2026. The latest begin in that year is k2 on 1 September, so
  // nothing is left.
  f->Text1[0]->setText(QStringLiteral("01.12.2026"));
  f->Command7->click();
  EXPECT_TRUE(nummern(*f).isEmpty());
  EXPECT_FALSE(f->ListView1->isEnabled());
}

// Walks through the five levels with a fresh form each time. Buttons that change data need a
// right, and apart from the one for a new course a selection too; opening a course and the
// statistic need the selection alone.
TEST_F(KurswahlTest, knoepfeFolgenAuswahlUndRechtenDieUntersteEbeneAendertNichts) {
  // Counts over all levels. No step here may open a dialog, so it is still 0 when level 5 checks
  // it.
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog&) {
    ++gezeigt;
    return int(QDialog::Rejected);
  });
  for (int ebene = 1; ebene <= 5; ++ebene) {
    G.Berechtigungen[0] = ebene;
    auto f = oeffnen(k1);
    const bool darf = ebene <= 4;
    ASSERT_EQ(f->Ausgewaehlter_Kurs(), k1) << ebene;
    EXPECT_TRUE(f->Command2->isEnabled()) << ebene;
    EXPECT_EQ(f->Command3->isEnabled(), darf) << ebene;
    EXPECT_EQ(f->Command4->isEnabled(), darf) << ebene;
    EXPECT_EQ(f->Command10->isEnabled(), darf) << ebene;
    EXPECT_EQ(f->Pop_Kurse1[12]->isEnabled(), darf) << ebene;
    // The statistic follows the selection alone, at every level; so do the participant lists.
    EXPECT_TRUE(f->Command5->isEnabled()) << ebene;
    EXPECT_TRUE(f->Pop_Kurse1[10]->isEnabled()) << ebene;
    EXPECT_TRUE(f->Pop_Kurse1[1]->isEnabled());
    // Disabling and enabling the whole form must work out the buttons again from rights and
    // selection. Simply switching everything on would give level 5 the delete button.
    f->Form_aktivieren(false);
    f->Form_aktivieren(true);
    EXPECT_EQ(f->Command4->isEnabled(), darf) << ebene;
    EXPECT_EQ(f->Command10->isEnabled(), darf) << ebene;
    EXPECT_EQ(f->Command3->isEnabled(), darf) << ebene;
    // Calls the handlers directly, because a click on a disabled button would not reach them.
    if (!darf) {
      // The handlers refuse by themselves, whatever enabled them.
      f->Command3_Click();
      f->Command4_Click();
      f->Command10_Click();
      f->Pop_Kurse1_Click(12);
      EXPECT_TRUE(f->Frame1->isHidden());
      EXPECT_EQ(gezeigt, 0);
      // Each refuses with the one refusal, before it asks anything.
      EXPECT_EQ(rekorder.texte(), QStringList(4, Berechtigung_verweigert()))
          << rekorder.texte().join(u'|').toStdString();
      // Still exactly one: a deletion would leave 0 and a duplicate 2.
      EXPECT_EQ(kurse_mit_nummer(QStringLiteral("26-ENG-01")), 1);
    }
    f->ListView1->clearSelection();
    EXPECT_FALSE(f->Command2->isEnabled());
    EXPECT_FALSE(f->Command4->isEnabled());
    EXPECT_FALSE(f->Command5->isEnabled());
    EXPECT_FALSE(f->Command10->isEnabled());
    // A new selection enables the buttons again, but those that change data only within the
    // rights.
    f->ListView1->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(f->Command2->isEnabled());
    EXPECT_EQ(f->Command4->isEnabled(), darf);
  }
}

// Runs the delete button through a table of cases on one open form. The order matters: the lock
// set in the third case is lifted by the fourth, and k1 must survive the first three because the
// fourth removes it itself.
TEST_F(KurswahlTest, loeschenFragtPrueftSperreUndTeilnahmenUndMeldetDasErgebnis) {
  // The participation alone keeps k2 from being deleted in the second case.
  teilnahme(teilnehmer(QStringLiteral("Müller")), k2);
  struct Fall {
    const char* name;
    int64_t kurs;
    int antwort;
    // Runs after the course has been selected and before the click, so it can change the database
    // behind the form's back.
    std::function<void()> vorher;
    QString meldung; // after the question; empty: none
    bool bleibt;
  };
  const QString frage = QStringLiteral("Möchten Sie den Kurs wirklich löschen? Sämtliche Angaben zu diesem Kurs "
                                       "werden damit aus dem Datenbestand entfernt.");
  const Fall faelle[] = {
      {"Nein", k1, AntwortNein, [] {}, {}, true},
      {"Teilnahmen", k2, AntwortJa, [] {},
       QStringLiteral("Zu diesem Kurs existieren noch Teilnahmen, eine Löschung ist nicht möglich. Aktion abgebrochen."),
       true},
      {"anderswo gesperrt", k1, AntwortJa,
       [this] {
         bool ok = false;
         QString m;
         // The lock belongs to another user name and number, so the form must meet it as a foreign
         // one.
         Sperre_setzen(QStringLiteral("ANDERER"), 2, k1, Bereich::Kurse, ok, m);
         ASSERT_TRUE(ok);
       },
       QStringLiteral("ANDERER"), true},
      {"schon gelöscht", k1, AntwortJa,
       [this] {
         Sperre_aufheben(QStringLiteral("ANDERER"), 2, 0, {});
         // The row goes while the list still shows it. The form then has nothing to delete and
         // must report an error, not success.
         Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(k1)});
       },
       QStringLiteral("Beim Löschen trat ein Fehler auf."), false},
      {"gelöscht", k3, AntwortJa, [] {}, QStringLiteral("Der Kurs wurde gelöscht."), false},
  };
  auto f = oeffnen();
  // Without the upper bound k3, which begins in 2027, stays in the list and can be selected for
  // the last case.
  f->Text1[1]->clear(); // 2027 too
  for (const Fall& fall : faelle) {
    // A reload selects the course in G.Kurs_ID, so one form serves all cases.
    G.Kurs_ID = fall.kurs;
    f->Command7_Click();
    ASSERT_EQ(f->Ausgewaehlter_Kurs(), fall.kurs) << fall.name;
    fall.vorher();
    // Messages pile up over the cases; this is the index at which the question of this case will
    // stand.
    const size_t vorher = rekorder.meldungen().size();
    // Must be queued before the click, as the question is asked and answered while click() is
    // still running.
    rekorder.antworten({fall.antwort});
    f->Command4->click();
    ASSERT_GT(rekorder.meldungen().size(), vorher) << fall.name;
    EXPECT_EQ(rekorder.meldungen()[vorher].text, frage) << fall.name;
    EXPECT_EQ(rekorder.meldungen()[vorher].stil, 36) << fall.name;
    // After a "no" the question is the only message; otherwise exactly one result follows it.
    if (fall.meldung.isEmpty()) {
      EXPECT_EQ(rekorder.meldungen().size(), vorher + 1) << fall.name;
    } else {
      ASSERT_EQ(rekorder.meldungen().size(), vorher + 2) << fall.name;
      // Only a part is compared, since the message about a lock contains more than the name of its
      // holder.
      EXPECT_TRUE(rekorder.meldungen()[vorher + 1].text.contains(fall.meldung))
          << fall.name << ": " << rekorder.meldungen()[vorher + 1].text.toStdString();
    }
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from [kurse] where [kur_id] = ?;"), {Wert(fall.kurs)}) == 1,
              fall.bleibt && QString::fromUtf8(fall.name) != u"schon gelöscht")
        << fall.name;
  }
  EXPECT_FALSE(nummern(*f).contains(QStringLiteral("27-ENG-01")));
  // The selected course was deleted, and the selection must not pass to a neighbouring row.
  EXPECT_EQ(f->Ausgewaehlter_Kurs(), 0);
}

// A copy is a real row in the database before its form opens and carries the number of its source
// until it is saved. The test follows three outcomes: the copy is discarded, saved under its own
// number, or kept because it has been settled.
TEST_F(KurswahlTest, einVerworfenesDuplikatHinterlaesstKeinenKursMitDerNummerDerQuelle) {
  // Two participations on the source make it visible whether they are copied and later removed
  // with the copy.
  for (const char* name : {"Müller", "Schäfer"}) teilnahme(teilnehmer(QString::fromUtf8(name)), k1);
  auto f = oeffnen(k1);
  f->Command10->click();
  EXPECT_TRUE(f->Frame1->isVisible());
  // While the panel is open the rest of the overview is locked, so the source cannot change under
  // it.
  for (QWidget* w : std::initializer_list<QWidget*>{f->ListView1, f->TreeView1, f->Command1, f->Command2, f->Command3,
                                                    f->Command7, f->Command11, f->Text1[0], f->Combo2})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // No kind is chosen yet: a message appears and the panel stays open for another try.
  f->Command8->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            QStringLiteral("Bitte wählen zunächst eine Übernahmeart zur Duplikatbildung."));
  EXPECT_TRUE(f->Frame1->isVisible());
  // Cancelling restores the overview without a further message.
  f->Command9->click();
  EXPECT_TRUE(f->Frame1->isHidden());
  EXPECT_TRUE(f->ListView1->isEnabled());
  EXPECT_TRUE(f->Command10->isEnabled());

  int64_t kopie = 0;
  // Runs while the course form is open on the copy, the only moment at which the discarded copy
  // can be seen. Both participations are already there.
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& form = dynamic_cast<Kursbearbeitung&>(d);
    kopie = G.Kurs_ID;
    EXPECT_NE(kopie, k1);
    EXPECT_EQ(form.Aktuelle_Kurs_ID, kopie);
    EXPECT_TRUE(form.Bearbeitung_aktiv);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"), {Wert(kopie)}), 2);
    return int(QDialog::Rejected); // closed without saving a number of its own
  });
  f->Command10->click();
  // The kind that takes the participations along; the handler above finds two of them.
  f->Option2[2]->setChecked(true);
  f->Command8->click();
  EXPECT_GT(kopie, 0);
  // One row again, the source. The rejected copy must be gone, or two courses would share a
  // number.
  EXPECT_EQ(kurse_mit_nummer(QStringLiteral("26-ENG-01")), 1);
  // The participations of the copy are removed with it, so none is left pointing to a missing
  // course.
  EXPECT_EQ(anzahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"), {Wert(kopie)}), 0);
  EXPECT_EQ(f->Ausgewaehlter_Kurs(), k1);
  EXPECT_TRUE(f->Frame1->isHidden());

  // Saved under its own number, the copy stays and is selected on return.
  Modalanzeiger_setzen([&](QDialog&) {
    // Stands in for saving: it writes the new number directly and closes the form as accepted.
    kopie = G.Kurs_ID;
    Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_nummer] = '26-ENG-02' where [kur_id] = ?;"),
                                {Wert(kopie)});
    return int(QDialog::Accepted);
  });
  f->Command10->click();
  // Option2[2] is still set from the first round, so no message asks for a kind.
  f->Command8->click(); // the choice of kind stays
  EXPECT_EQ(kurse_mit_nummer(QStringLiteral("26-ENG-02")), 1);
  EXPECT_EQ(f->Ausgewaehlter_Kurs(), kopie);
  // Still only the message about the missing kind; neither discarding nor saving a copy reports
  // anything.
  EXPECT_EQ(rekorder.meldungen().size(), 1u);

  // Settled while its form was open: kept under the source's number, and the user told.
  Modalanzeiger_setzen([&](QDialog&) {
    kopie = G.Kurs_ID;
    // Marks the copy as settled. Although the form is closed without saving, the overview may then
    // no longer delete it.
    Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_abgerechnet] = 1 where [kur_id] = ?;"),
                                {Wert(kopie)});
    return int(QDialog::Rejected);
  });
  f->Command10->click();
  f->Command8->click();
  // The source this time is the previous copy, which was selected on return. Its number 26-ENG-02
  // therefore occurs twice.
  EXPECT_EQ(kurse_mit_nummer(QStringLiteral("26-ENG-02")), 2);
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_TRUE(rekorder.meldungen()[1].text.contains(u"nicht verworfen")) << rekorder.meldungen()[1].text.toStdString();
  EXPECT_EQ(rekorder.meldungen()[1].stil, Ausrufezeichen);
}

// Covers two ways to lack a source: nothing selected, and a selected course that has meanwhile
// been deleted. Neither may open the course form or add a row.
TEST_F(KurswahlTest, einVerschwundenerKursOderKeineAuswahlGibtDieMeldungUndKeinenLeerenKurs) {
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog&) {
    ++gezeigt;
    return int(QDialog::Rejected);
  });
  const QString meldung = QStringLiteral(
      "Der zu duplizierende Kurs ist nicht richtig definiert, bitte wiederholen Sie die Auswahl.");
  const int64_t kurse = anzahl(QStringLiteral("select count(*) from [kurse];"));
  auto f = oeffnen();
  // Called directly, since without a selection the button is disabled.
  f->Command10_Click(); // the context menu opens the frame without a selection too
  f->Option2[0]->setChecked(true);
  f->Command8->click();
  EXPECT_EQ(rekorder.texte(), QStringList{meldung});
  // Without a selection the panel stays open and has to be closed by hand, unlike in the second
  // case below.
  EXPECT_TRUE(f->Frame1->isVisible());
  f->Command9->click();

  G.Kurs_ID = k1;
  f->Command7->click();
  // Deleted after the reload, so the list still shows k1 as selected when the duplicate is asked
  // for.
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(k1)});
  f->Command10->click();
  f->Command8->click();
  EXPECT_EQ(rekorder.texte(), QStringList({meldung, meldung}));
  EXPECT_EQ(gezeigt, 0);
  // One less than at the start, through the deletion above alone; no empty course was added.
  EXPECT_EQ(anzahl(QStringLiteral("select count(*) from [kurse];")), kurse - 1);
  EXPECT_TRUE(f->Frame1->isHidden());
  // The list was read again after the failure, so the vanished course no longer stands in it.
  EXPECT_EQ(nummern(*f), QStringList({"26-YOG-01"}));
}

// The filters are kept in two ways: in a file between two openings of the overview, and on screen
// while the course form is open.
TEST_F(KurswahlTest, dieAuswahlWirdBeimSchliessenGespeichertUndNachDemKursformularBehalten) {
  {
    auto f = oeffnen();
    f->Option1[0]->click();
    f->Combo1[0]->setCurrentIndex(3);
    f->Combo1[1]->setCurrentIndex(1);
    f->Combo2->setCurrentIndex(2);
    f->Text1[2]->setText(QStringLiteral("01.02.2026"));
    // Closing through this button writes the file; the block then destroys the form, so the second
    // one can only get the values from the file.
    f->Command1->click();
  }
  QFile datei(G.Einrichtungsordner + QStringLiteral("Kursvorwahl.dat"));
  ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
  // One value per line: 1 and 0 for the two period options, 3, 1 and 2 for the positions in the
  // year, lecturer and place boxes, then the four date fields. The last date is empty but still
  // takes a line.
  EXPECT_EQ(datei.readAll(), QByteArray("1\r\n0\r\n3\r\n1\r\n2\r\n01.01.2026\r\n31.12.2026\r\n01.02.2026\r\n\r\n"));

  auto f = oeffnen();
  EXPECT_TRUE(f->Option1[0]->isChecked());
  EXPECT_EQ(f->Combo1[0]->currentText(), QStringLiteral("2027"));
  EXPECT_EQ(f->Combo1[1]->currentIndex(), 1);
  EXPECT_EQ(f->Combo2->currentIndex(), 2);
  // Year 2027, the first lecturer and intern together leave k3 alone.
  EXPECT_EQ(nummern(*f), QStringList({"27-ENG-01"}));

  // After the course form the filters on screen stay, not the stored ones.
  f->Combo2->setCurrentIndex(0);
  f->ListView1->topLevelItem(0)->setSelected(true);
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    ++gezeigt;
    EXPECT_TRUE(dynamic_cast<Kursbearbeitung*>(&d));
    EXPECT_EQ(G.Kurs_ID, k3);
    EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
    return int(QDialog::Rejected);
  });
  f->Command2->click();
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(f->Combo2->currentIndex(), 0);
  EXPECT_EQ(f->Ausgewaehlter_Kurs(), k3);
  // The flag holds for one return only; left set, it would also affect later activations.
  EXPECT_FALSE(f->Filter_behalten);
  // A double click without a row does nothing.
  f->ListView1->clearSelection();
  // Neither opens a dialog nor leaves the flag set, which would otherwise wait for a form that
  // never came.
  f->ListView1_DblClick();
  EXPECT_EQ(gezeigt, 1);
  EXPECT_FALSE(f->Filter_behalten);
}

// Typing, leaving the field and reloading are checked apart, because each treats the text
// differently.
TEST_F(KurswahlTest, datumsfelderNehmenZiffernUndPunkteUndPruefenBeimVerlassen) {
  auto f = oeffnen();
  f->Text1[2]->setFocus();
  f->Text1[2]->clear();
  // The comma turns into a point and the letter is dropped: "1,2x.2026" becomes "1.2.2026".
  QTest::keyClicks(f->Text1[2], QStringLiteral("1,2x.2026"));
  EXPECT_EQ(f->Text1[2]->text(), QStringLiteral("1.2.2026"));
  // Leaving the field pads day and month to two digits.
  EXPECT_TRUE(f->Datumsfeld_verlassen(2));
  EXPECT_EQ(f->Text1[2]->text(), QStringLiteral("01.02.2026"));
  // Has the form of a date, but February has no 31st. The check fails and the typed text stays, so
  // the user can correct it.
  f->Text1[3]->setText(QStringLiteral("31.02.2026"));
  EXPECT_FALSE(f->Datumsfeld_verlassen(3));
  EXPECT_EQ(f->Text1[3]->text(), QStringLiteral("31.02.2026"));
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text, G.Meldung_Datumsfehler);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  // An unreadable date leaves its bound open.
  f->Command7->click();
  // The bad upper bound is ignored. The lower bound of 1 February 2026 applies to the end of a
  // course, and both courses end later.
  EXPECT_EQ(nummern(*f), QStringList({"26-ENG-01", "26-YOG-01"}));
  f->Text1[2]->setText(QStringLiteral("01.04.2026"));
  f->Command7->click();
  // k1 ends on 30 March 2026, before the new bound; k2 ends on 30 November.
  EXPECT_EQ(nummern(*f), QStringList({"26-YOG-01"}));
}

// Each order is checked twice, after the click on the heading and after a reload, as the reload
// must fetch the rows in the order already shown.
TEST_F(KurswahlTest, spaltenkopfSortiertNachTextOderBeimBeginnNachDatum) {
  // First by number, second by begin and last by name, and without a lecturer, so its place tells
  // the sort orders apart.
  kurs("00-ZZZ", "Zuletzt", Wert(yoga), Wert(), 20260305, 20260310);
  kurs("26-ZAN-01", "Zeichnen", Wert(yoga), Wert(dozent(QStringLiteral("Zander"), QStringLiteral("Udo"))), 20260401,
       20260501);
  auto f = oeffnen();
  EXPECT_EQ(nummern(*f), QStringList({"00-ZZZ", "26-ENG-01", "26-YOG-01", "26-ZAN-01"}));
  f->ListView1_ColumnClick(1);
  // As text, "01.04.2026" would come before "12.01.2026"; by date January comes first.
  const QStringList nach_beginn = {"26-ENG-01", "00-ZZZ", "26-ZAN-01", "26-YOG-01"};
  EXPECT_EQ(nummern(*f), nach_beginn);
  f->Command7->click(); // a reload keeps the order
  EXPECT_EQ(nummern(*f), nach_beginn);
  f->ListView1_ColumnClick(2);
  const QStringList nach_name = {"26-ENG-01", "26-YOG-01", "26-ZAN-01", "00-ZZZ"};
  EXPECT_EQ(nummern(*f), nach_name);
  f->Command7->click();
  EXPECT_EQ(nummern(*f), nach_name);
  // By lecturer: none first, Özdemir beside O before Zander, in the click as in a reload.
  f->ListView1_ColumnClick(3);
  // By bare character codes Ö would come after Z and put 26-YOG-01 last.
  const QStringList nach_dozent = {"00-ZZZ", "26-ENG-01", "26-YOG-01", "26-ZAN-01"};
  EXPECT_EQ(nummern(*f), nach_dozent);
  f->Command7->click();
  EXPECT_EQ(nummern(*f), nach_dozent);
}

// The duplication panel shows its three choices whole.
TEST_F(KurswahlTest, derDuplikatrahmenSchneidetKeineWahlAb) {
  auto f = oeffnen();
  f->show();
  f->Command10_Click();
  // Lets the pending layout work run, as sizes read before it may not be final.
  QApplication::processEvents();
  ASSERT_TRUE(f->Frame1->isVisible());
  for (QRadioButton* o : f->Option2) {
    EXPECT_GE(o->width(), o->sizeHint().width()) << o->text().toStdString();
    // The button's position is translated into the panel's coordinates, and its wanted size, not
    // its actual one, has to fit inside.
    EXPECT_TRUE(f->Frame1->rect().contains(QRect(o->mapTo(f->Frame1, QPoint(0, 0)), o->sizeHint())))
        << o->text().toStdString();
  }
  f->Command9_Click();
}

// Without a server set the file is made and the missing setting named; no upload is offered.
TEST_F(KurswahlTest, derWebsiteExportOhneServerBietetKeinHochladenAn) {
  auto f = oeffnen();
  // Cleared after opening and before the click, so it is the export itself that notices the
  // missing server.
  G.FTP_Server.clear();
  f->Command11->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u) << rekorder.texte().join(u'|').toStdString();
  EXPECT_TRUE(rekorder.meldungen()[0].text.contains(QStringLiteral("unter FTP_Host kein FTP-Server eingetragen")))
      << rekorder.meldungen()[0].text.toStdString();
  EXPECT_EQ(rekorder.meldungen()[0].stil, Information);
  EXPECT_TRUE(QFile::exists(Exportordner() + QString::fromLatin1(Exportdatei_Name)));
}

// The export changes some filters itself: it clears the begin dates and the choice in the tree and
// sets a lower bound for the end. Lecturer, place and sort order stay, and the file follows the
// list that results.
TEST_F(KurswahlTest, derWebsiteExportBehaeltDozentUndOrtUndSchreibtDieListeInIhrerFolge) {
  // Ends on 20 December 2026, late enough for the bound that the export sets, and its name sorts
  // after "Englisch B".
  kurs("26-ENG-02", "Zeichnen am Abend", Wert(englisch), Wert(brandt), 20260701, 20261220);
  auto f = oeffnen();
  Combo_auswaehlen(f->Combo1[1], 3, {}, 0, brandt);
  f->Combo2->setCurrentIndex(2); // intern
  // No course of Brandt belongs to this group. That English courses appear in the result shows
  // that the tree filter was dropped.
  knoten(*f, gesundheit)->setSelected(true);
  f->ListView1_ColumnClick(2); // by name: the numbers' order reversed
  G.FTP_Server = QStringLiteral("ftp.schule.example");
  rekorder.antworten({AntwortNein});
  f->Command11->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(rekorder.meldungen()[0].text,
            QStringLiteral("Die Auswertungsdatei wurde erstellt. Soll diese Datei jetzt per FTP hochgeladen werden?"));
  EXPECT_EQ(rekorder.meldungen()[0].stil, 36);
  EXPECT_TRUE(f->Option1[1]->isChecked());
  EXPECT_EQ(f->Text1[0]->text(), QString());
  EXPECT_EQ(f->Text1[1]->text(), QString());
  // Half a year before 26 December 2026. k1 ended on 30 March and so drops out.
  EXPECT_EQ(f->Text1[2]->text(), QStringLiteral("26.06.2026"));
  EXPECT_EQ(f->Text1[3]->text(), QString());
  EXPECT_EQ(f->Combo1[1]->currentData().toLongLong(), brandt);
  EXPECT_EQ(f->Combo2->currentIndex(), 2);
  // By name, "Englisch B" stands before "Zeichnen am Abend", though by number 26-ENG-02 would come
  // first.
  EXPECT_EQ(nummern(*f), QStringList({"27-ENG-01", "26-ENG-02"}));
  QFile datei(Exportordner() + QString::fromLatin1(Exportdatei_Name));
  ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
  const QList<QByteArray> zeilen = datei.readAll().split('\n');
  // Four pieces mean three line breaks: one line ahead of the courses, the two courses, and the
  // rest after the last break.
  ASSERT_EQ(zeilen.size(), 4);
  EXPECT_TRUE(zeilen[1].startsWith("Sprachen;Englisch;27-ENG-01;"));
  EXPECT_TRUE(zeilen[2].startsWith("Sprachen;Englisch;26-ENG-02;"));
  // Closed before the folder is removed, as Windows does not delete an open file.
  datei.close();

  // A file that cannot be written: said so, and nothing is offered for upload.
  QDir(Exportordner()).removeRecursively();
  // Puts a file where the folder was, so the export can neither create the folder nor write into
  // it. chopped(1) takes off the closing separator of the path.
  QFile sperre(Exportordner().chopped(1));
  ASSERT_TRUE(sperre.open(QIODevice::WriteOnly));
  sperre.close();
  f->Command11->click();
  // One message more than before: the error alone, without the question about the upload.
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_TRUE(rekorder.meldungen()[1].text.startsWith(
      QStringLiteral("Die Auswertungsdatei konnte nicht erstellt werden, es wird nichts hochgeladen.")));
  EXPECT_EQ(rekorder.meldungen()[1].stil, Kritisch);
}

} // namespace

TEST_F(KurswahlTest, dieAnwesenheitslisteDesMarkiertenKursesGehtAnDenDrucker) {
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("liste.pdf"));
  // Redirected before anything is printed, so that the test reaches no real printer; the question
  // then names the PDF file as its target.
  Druck_in_PDF_umleiten(pdf);
  teilnahme(teilnehmer(QStringLiteral("Jäger")), k1);
  auto f = oeffnen();
  // The first row is 26-ENG-01, the course that just got the participant.
  f->ListView1->topLevelItem(0)->setSelected(true);
  ASSERT_TRUE(f->Pop_Kurse1[8]->isEnabled());
  rekorder.antworten({AntwortJa});
  // A count left over from an earlier printout. The list must start again at page 1, which is
  // checked in the PDF below.
  G.Seitenzaehler = 12;
  f->Pop_Kurse1[8]->trigger();
  EXPECT_EQ(rekorder.texte(), (QStringList{QStringLiteral("Möchten Sie die Anwesenheitsliste auf PDF-Datei ") +
                                               QDir::toNativeSeparators(pdf) + QStringLiteral(" ausdrucken?"),
                                           u"Die Liste wurde gedruckt."_qs}));
  const QString text = PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(text.contains(u"26-ENG-01"_qs));
  EXPECT_TRUE(text.contains(u"Jäger"_qs));
  EXPECT_TRUE(text.contains(u"Seite 1"_qs));
  // The redirection is not tied to the form and would otherwise carry over into later tests.
  Druck_in_PDF_umleiten({});
}

namespace {

// Exports the participants of the selected course from the context menu and checks the file name,
// the message and the first participant's line.
TEST_F(KurswahlTest, TeilnehmerlisteDesGewaehltenKursesAlsDatei) {
  const int64_t tln = Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname]) values ('Kurz', 'Karl');"));
  Hauptdatenbank().ausfuehren(
      QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (?, ?);"),
      {Wert(k1), Wert(tln)});
  auto f = oeffnen(k1);
  ASSERT_EQ(f->Ausgewaehlter_Kurs(), k1);
  f->Pop_Kurse1[6]->trigger();
  const QString pfad =
      QDir(G.Einrichtungsordner).filePath(QStringLiteral("Export/TeilnehmerKurz_26-ENG-01_20261226.dat"));
  ASSERT_EQ(rekorder.texte().size(), 1);
  EXPECT_EQ(rekorder.texte()[0], QStringLiteral("Teilnehmerliste wurde exportiert.\n\nerstellte Datei:\t") + pfad);
  QFile datei(pfad);
  ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
  const QList<QByteArray> zeilen = datei.readAll().split('\n');
  // Makes sure that index 9 exists. Nine lines stand ahead of the first participant.
  ASSERT_GE(zeilen.size(), 10);
  // Tab-separated: running number, participant id, then last and first name. The id is filled in
  // from the insert above.
  EXPECT_TRUE(zeilen[9].startsWith(QStringLiteral("1\t%1\tKurz, Karl\t").arg(tln).toLatin1()))
      << zeilen[9].toStdString();
}

} // namespace

namespace {

TEST_F(KurswahlTest, KurslistenOeffnenDenListendialog) {
  auto f = oeffnen(k1);
  QStringList gezeigt;
  Modalanzeiger_setzen([&](QDialog& d) {
    // Records class and title together, so a wrong dialog and a wrong heading would both show.
    gezeigt << QString::fromLatin1(d.metaObject()->className()) + u' ' + d.windowTitle();
    return int(QDialog::Rejected);
  });
  f->Command6->click();
  // Comparing the whole list also proves that the click opened just one dialog.
  EXPECT_EQ(gezeigt, QStringList{u"velkaro::KursListen Kurslisten"_qs});
  EXPECT_EQ(G.Aufrufmodus_Listen, 1);
}

} // namespace
