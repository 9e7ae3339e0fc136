// The course form on a real installation: opening, display, modes under the course
// lock, saving and cancelling.
#include "core/Codes.h"
#include "core/Fensterregister.h"
#include "core/Sperren.h"
#include "courses/Kursdaten.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <utility>
#include <vector>

using namespace velkaro;

namespace {
// Adds what the lock tests need: a view of the course locks alone and a way to change the
// workstation.
class KursformTest : public test::Kursformulartest {
protected:
  // Leaves out locks of other areas, so a lock held by the window that opened the form does not
  // disturb the counts.
  static std::vector<Sperreintrag> kurssperren() {
    std::vector<Sperreintrag> s;
    for (const Sperreintrag& e : Sperren_lesen())
      if (e.bereich == Bereich::Kurse) s.push_back(e);
    return s;
  }
  // Plays several workstations in one process by exchanging the identity in G. All open forms
  // share G, so the switch has to come before each action of the other side.
  static void arbeitsplatz(const char* platz, const char* benutzer, int nummer) {
    G.Arbeitsplatz = QString::fromUtf8(platz);
    G.Benutzername = QString::fromUtf8(benutzer);
    G.Benutzernummer = nummer;
  }
};
} // namespace

TEST_F(KursformTest, ZeigtEinenKursMitAllenFeldern) {
  // Prepares the awkward cases: a Null head count beside a filled one, an amount below one euro
  // and a publication period stored as ISO dates.
  Hauptdatenbank().ausfuehren(QStringLiteral(
      "update [kurse] set [kur_teilnehmer_beginn_intern] = 3, [kur_teilnehmer_beginn_extern] = 4, "
      "[kur_teilnehmer_mitte_intern] = null, [kur_teilnehmer_mitte_extern] = 2, [kur_gebühr_raum] = 5, "
      "[kur_veroeffentlichung_ab] = '2026-12-01', [kur_veroeffentlichung_bis] = '2027-01-10' where [kur_id] = 3;"));
  // Open mode 10 still shows the course for viewing only, and the form sets the global mode back
  // to Normal.
  auto f = oeffnen(3, 10);
  EXPECT_EQ(f->windowTitle(), u"Kurse");
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
  EXPECT_FALSE(f->Bearbeitung_aktiv);
  EXPECT_EQ(f->Aktuelle_Kurs_ID, 3);
  EXPECT_EQ(f->textfeld(Kursfeld::Nummer)->text(), u"27-YOG-01");
  EXPECT_EQ(f->textfeld(Kursfeld::Bezeichnung)->text(), u"Hatha-Yoga am Morgen");
  EXPECT_EQ(f->Combo1->currentText(), u"Yoga");
  EXPECT_EQ(f->textfeld(Kursfeld::Kuerzel)->text(), u"YOG");
  // Compares the id kept with the entry, not the lecturer's name shown in the list.
  EXPECT_EQ(f->Combo2->currentData().toLongLong(), 2);
  EXPECT_EQ(f->Combo3->currentText(), u"Dienstag");
  EXPECT_EQ(f->textfeld(Kursfeld::GebuehrIntern)->text(), u"60,00");
  EXPECT_EQ(f->textfeld(Kursfeld::Fahrtkosten)->text(), u"15,00");
  // Amounts are stored in cents: 5 becomes 0,05.
  EXPECT_EQ(f->textfeld(Kursfeld::Raumkosten)->text(), u"0,05");
  EXPECT_EQ(f->textfeld(Kursfeld::Ab)->text(), u"01.12.2026");
  EXPECT_EQ(f->textfeld(Kursfeld::Bis)->text(), u"10.01.2027");
  // 3 internal and 4 external participants at the beginning.
  EXPECT_EQ(f->Label6[0]->text(), u"7");
  // The Null counts as 0, so the total is 0 + 2.
  EXPECT_EQ(f->Label6[1]->text(), u"2");
  EXPECT_EQ(f->Label5->text(), u"Dienstag, 12. Jan. 2027");
  EXPECT_EQ(f->textfeld(Kursfeld::Belegt)->text(), u"1"); // one enrolment
  EXPECT_FALSE(f->Kurs_sollgestellt);

  // A course that is not there: nothing to edit, nothing of another course shown.
  auto leer = oeffnen(77);
  EXPECT_TRUE(leer->textfeld(Kursfeld::Nummer)->text().isEmpty());
  // With no course loaded there must be no way into editing.
  EXPECT_FALSE(leer->Command6->isEnabled());
}

// Checks on the real controls what the mode table promises: first viewing at three rights levels,
// then editing a debited course, then a new course.
TEST_F(KursformTest, SteuerelementeNachModusUndRechten) {
  struct Fall {
    int ebene;
    bool aendern;
  };
  for (const Fall fall : {Fall{5, false}, Fall{4, true}, Fall{3, true}}) {
    // Set before the form is opened, so that the form sees this level from the start.
    G.Berechtigungen[0] = fall.ebene;
    auto f = oeffnen(1);
    EXPECT_EQ(f->Command6->isEnabled(), fall.aendern) << fall.ebene;
    EXPECT_TRUE(f->Command2->isEnabled());
    EXPECT_FALSE(f->Command7->isEnabled());
    EXPECT_FALSE(f->textfeld(Kursfeld::Nummer)->isEnabled());
    EXPECT_FALSE(f->textfeld(Kursfeld::Verpflegung)->isEnabled());
    // The master sheet and the statistic are there.
    EXPECT_TRUE(element(*f, "Command11")->isEnabled());
    EXPECT_TRUE(element(*f, "Command3")->isEnabled());
    // The fee debit (the course has a participant) and the settlement from level 3 up.
    for (const char* n : {"Command8", "Command16"})
      EXPECT_EQ(element(*f, n)->isEnabled(), fall.ebene <= 3) << n << " " << fall.ebene;
    // The details of the course's group and lecturer can always be looked at.
    EXPECT_TRUE(element(*f, "Command1(0)")->isEnabled());
    EXPECT_TRUE(element(*f, "Command1(1)")->isEnabled());
    // The participants can be looked at; enrolling waits for an edit.
    EXPECT_TRUE(element(*f, "ListView1")->isEnabled());
    EXPECT_FALSE(element(*f, "Command4")->isEnabled());
    EXPECT_FALSE(element(*f, "Command5")->isEnabled());
  }
  // Editing the debited course 1: its fees stay shut, the lecturer costs open.
  G.Berechtigungen[0] = 1;
  // With this switched off, the form hides Check2, as checked below.
  G.Mehrfachsollstellung_erlaubt = false;
  // Open mode 1 goes straight into editing, without a click on Command6.
  auto f = oeffnen(1, 1);
  ASSERT_TRUE(f->Bearbeitung_aktiv);
  EXPECT_TRUE(f->Kurs_sollgestellt);
  EXPECT_FALSE(f->textfeld(Kursfeld::GebuehrIntern)->isEnabled());
  EXPECT_FALSE(f->textfeld(Kursfeld::GebuehrExtern)->isEnabled());
  EXPECT_TRUE(f->textfeld(Kursfeld::Dozentenkosten)->isEnabled());
  EXPECT_TRUE(f->textfeld(Kursfeld::Sonstige)->isEnabled());
  EXPECT_TRUE(f->textfeld(Kursfeld::Nummer)->isEnabled());
  EXPECT_TRUE(f->Command7->isEnabled());
  EXPECT_FALSE(f->Command6->isEnabled());
  // isHidden asks whether the box itself was hidden. isVisible would also be false merely because
  // another tab page is in front.
  EXPECT_TRUE(f->Check2->isHidden());
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
  // Nothing was changed, so the edit ends without a question.
  f->Command2_Click();
  EXPECT_FALSE(f->Bearbeitung_aktiv);

  // A new course whatever the open mode asks for.
  auto neu = oeffnen(0, 1);
  // Course id 0 wins over the requested open mode 1.
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Neu);
  EXPECT_TRUE(neu->Neuanlage);
  EXPECT_TRUE(neu->textfeld(Kursfeld::GebuehrIntern)->isEnabled());
  // Both lists start without a choice, so the user has to pick group and lecturer before the
  // validation lets the course through.
  EXPECT_EQ(neu->Combo1->currentIndex(), -1);
  EXPECT_EQ(neu->Combo2->currentIndex(), -1);
  EXPECT_EQ(neu->textfeld(Kursfeld::Fahrtkosten)->text(), u"0,00");
  EXPECT_EQ(neu->textfeld(Kursfeld::Sitzungen)->text(), u"0");
  EXPECT_EQ(neu->textfeld(Kursfeld::MaxTeilnehmer)->text(), u"0");
  EXPECT_FALSE(neu->Command6->isEnabled());
}

// Two forms on course 2 take turns: the first edits, the second is refused, the first saves, and
// then the second edits and cancels. The other area's lock has to survive all of it.
TEST_F(KursformTest, ZweiArbeitsplaetzeSpeichernUndAbbrechenUnterDerKurssperre) {
  arbeitsplatz("PLATZ1", "TESTER", 1);
  // A lock of the window that opened the course form: the form leaves it alone.
  bool ok = false;
  QString meldung;
  // The record number 2 is also the id of the course, so releasing by number alone, without the
  // area, would remove this lock too.
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 2, Bereich::Teilnehmer, ok, meldung);
  ASSERT_TRUE(ok);
  // The lock is still there when the test ends, so the installation is told to expect it.
  inst.Sperre_erwarten(G.Benutzername, Bereich::Teilnehmer);

  auto eins = oeffnen(2);
  eins->Command6_Click();
  ASSERT_TRUE(eins->Bearbeitung_aktiv);
  ASSERT_EQ(kurssperren().size(), 1u);
  eins->textfeld(Kursfeld::Bezeichnung)->setText(QStringLiteral("Spanisch für Fortgeschrittene"));
  // Set by hand because setText stands in for typing here. Real keystrokes set it themselves, as
  // keyClicks further down shows.
  eins->Daten_geaendert = true;

  arbeitsplatz("PLATZ2", "ANDERER", 2);
  auto zwei = oeffnen(2, 1); // straight into editing: refused
  // An ASSERT, because the next lines read the first message by its index.
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(
      rekorder.meldungen()[0].text.startsWith(u"Zu diesem Kurs-Datensatz besteht bereits eine Bearbeitungsperre durch"))
      << rekorder.meldungen()[0].text.toStdString();
  EXPECT_TRUE(rekorder.meldungen()[0].text.contains(u"TESTER"));
  EXPECT_FALSE(zwei->Bearbeitung_aktiv);
  // A refused edit leaves the form in view mode with its boxes shut.
  EXPECT_FALSE(zwei->textfeld(Kursfeld::Bezeichnung)->isEnabled());
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
  zwei->Command6_Click(); // the same by the button
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_FALSE(zwei->Bearbeitung_aktiv);

  arbeitsplatz("PLATZ1", "TESTER", 1);
  // The save must also release the course lock, otherwise the second workstation would stay locked
  // out.
  eins->Command7_Click(); // no zero costs: no question
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_FALSE(eins->Bearbeitung_aktiv);
  EXPECT_FALSE(eins->textfeld(Kursfeld::Bezeichnung)->isEnabled());
  EXPECT_EQ(gespeichert(2, "kur_bezeichnung"), u"Spanisch für Fortgeschrittene");
  EXPECT_TRUE(kurssperren().empty());
  ASSERT_EQ(Sperren_lesen().size(), 1u); // the opener's lock stays
  EXPECT_EQ(Sperren_lesen()[0].bereich, Bereich::Teilnehmer);

  arbeitsplatz("PLATZ2", "ANDERER", 2);
  // The second form was opened before the save and still holds the old title. Starting the edit
  // has to read the course again, or a later save would undo the other user's work.
  zwei->Command6_Click();
  ASSERT_TRUE(zwei->Bearbeitung_aktiv);
  EXPECT_EQ(zwei->textfeld(Kursfeld::Bezeichnung)->text(), u"Spanisch für Fortgeschrittene"); // read afresh
  QTest::keyClicks(zwei->textfeld(Kursfeld::Bezeichnung), QStringLiteral(" 2"));
  EXPECT_TRUE(zwei->Daten_geaendert);
  // No keeps everything as it was: still editing, lock still held.
  rekorder.antworten({AntwortNein});
  zwei->Command2_Click();
  EXPECT_TRUE(zwei->Bearbeitung_aktiv);
  EXPECT_EQ(kurssperren().size(), 1u);
  // Yes throws away the typed " 2", shows the stored title again and releases the lock. The form
  // itself stays open.
  rekorder.antworten({AntwortJa});
  zwei->Command2_Click();
  EXPECT_FALSE(zwei->Bearbeitung_aktiv);
  EXPECT_TRUE(kurssperren().empty());
  EXPECT_EQ(zwei->textfeld(Kursfeld::Bezeichnung)->text(), u"Spanisch für Fortgeschrittene");
  EXPECT_EQ(gespeichert(2, "kur_bezeichnung"), u"Spanisch für Fortgeschrittene");
  EXPECT_EQ(rekorder.meldungen().back().text,
            u"Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten Sie trotzdem abbrechen?");

  // Cancel in view mode closes without a question.
  const size_t vorher = rekorder.meldungen().size();
  // The cancel before only led back to viewing; from there the same button closes the form.
  zwei->Command2_Click();
  EXPECT_EQ(rekorder.meldungen().size(), vorher);
  EXPECT_FALSE(zwei->isVisible());
}

// Characters that break easily on the way to the database and back: apostrophes, quotation marks,
// tabs and umlauts.
TEST_F(KursformTest, NummerUndTitelMitHochkommaUmlautenUndTab) {
  // An apostrophe ends a text literal in SQL, so this number fails wherever a value is pasted into
  // a statement unescaped.
  const QString nummer = QStringLiteral("O'N\tÄÖü-1");
  const QString titel = QStringLiteral("Kurs für O'Brien\tÜbungen \"Grundlagen\"");
  auto f = oeffnen(0);
  gueltig_ausfuellen(*f);
  f->textfeld(Kursfeld::Nummer)->setText(nummer);
  f->textfeld(Kursfeld::Bezeichnung)->setText(titel);
  f->Command7_Click();
  ASSERT_FALSE(f->Bearbeitung_aktiv);
  // The id exists only after the save, so it is taken from the form.
  const int64_t id = f->Aktuelle_Kurs_ID;
  EXPECT_EQ(gespeichert(id, "kur_nummer"), nummer);
  EXPECT_EQ(gespeichert(id, "kur_bezeichnung"), titel);
  // A second form has to read the values from the database, so the first form's own boxes cannot
  // hide a loss.
  auto wieder = oeffnen(id);
  EXPECT_EQ(wieder->textfeld(Kursfeld::Nummer)->text(), nummer);
  EXPECT_EQ(wieder->textfeld(Kursfeld::Bezeichnung)->text(), titel);

  // The same number in other letters, umlauts included, is taken.
  auto zweiter = oeffnen(0);
  gueltig_ausfuellen(*zweiter);
  // Upper and lower case are exchanged in the umlauts as well. SQLite's built-in comparison
  // without case folds only ASCII letters and would not find this duplicate.
  zweiter->textfeld(Kursfeld::Nummer)->setText(QStringLiteral("o'n\täöÜ-1"));
  zweiter->Command7_Click();
  EXPECT_TRUE(zweiter->Bearbeitung_aktiv);
  EXPECT_EQ(rekorder.meldungen().back().text,
            u"Diese Kursnummer existiert bereits. Eine Doppeltvergabe der Kursnummern ist nicht möglich.");
}

// Leaving a box tidies its text. Here no box is left, so the save has to turn the raw input into
// the stored form by itself.
TEST_F(KursformTest, GespeichertWirdWasGetipptIstOhneFeldverlassen) {
  auto f = oeffnen(0);
  gueltig_ausfuellen(*f);
  // One decimal place means tenths: 12,5 is stored as 1250 cents.
  f->textfeld(Kursfeld::GebuehrIntern)->setText(QStringLiteral("12,5"));
  f->textfeld(Kursfeld::Sachmittel)->setText(QStringLiteral("-3"));
  f->textfeld(Kursfeld::Beginn)->setText(QStringLiteral("1.3.27"));
  // Commas are accepted as separators in dates as well as in times.
  f->textfeld(Kursfeld::Ende)->setText(QStringLiteral("31,3,2027"));
  f->textfeld(Kursfeld::Startzeit)->setText(QStringLiteral("18.00"));
  // A single digit after the separator counts as tens of minutes: 19,3 is 19:30, not 19:03.
  f->textfeld(Kursfeld::Endzeit)->setText(QStringLiteral("19,3"));
  f->textfeld(Kursfeld::Ab)->setText(QStringLiteral("1.2.27"));
  f->textfeld(Kursfeld::Bis)->setText(QStringLiteral("28.02.2027"));
  f->Text8->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
  f->Check2->setChecked(true);
  f->Command7_Click();
  // On failure the recorded messages are printed, since they tell which rule refused the save.
  ASSERT_FALSE(f->Bearbeitung_aktiv) << rekorder.texte().join(u'|').toStdString();
  const int64_t id = f->Aktuelle_Kurs_ID;
  // Three notations for dates and amounts meet here: amounts in cents, the course dates as German
  // text with a yyyymmdd number in the _def column, and the publication period as ISO dates. The
  // weekday is 0 because it is filled in when the start date is left, which did not happen. The
  // group's id is 3 although the first entry was chosen: position in the list and id are different
  // things.
  const std::pair<const char*, const char*> erwartet[] = {
      {"kur_gebühr_intern", "1250"},
      {"kur_gebühr_sachmittel", "-300"},
      {"kur_gebühr_extern", "9500"},
      {"kur_beginndatum", "01.03.2027"},
      {"kur_beginndatum_def", "20270301"},
      {"kur_endedatum", "31.03.2027"},
      {"kur_endedatum_def", "20270331"},
      {"kur_startuhrzeit", "18:00"},
      {"kur_endeuhrzeit", "19:30"},
      {"kur_veroeffentlichung_ab", "2027-02-01"},
      {"kur_veroeffentlichung_bis", "2027-02-28"},
      {"kur_bemerkung", "Zeile 1\nZeile 2"},
      {"Mehrfachsollstellung", "1"},
      {"kur_anzahl_sitzungen", "5"},
      {"kur_max_teilnehmer", "12"},
      {"kur_wochentag", "0"},
      {"kur_kursart_id", "3"},
      {"kur_dozent_id", "1"},
  };
  for (const auto& [feld, wert] : erwartet) EXPECT_EQ(gespeichert(id, feld), QString::fromUtf8(wert)) << feld;
  EXPECT_EQ(f->textfeld(Kursfeld::GebuehrIntern)->text(), u"12,50"); // shown as stored
  EXPECT_EQ(f->textfeld(Kursfeld::Ab)->text(), u"01.02.2027");

  // Edited without a publication period: both fields Null again.
  f->Command6_Click();
  // An emptied date must become Null again and not an empty text.
  f->textfeld(Kursfeld::Ab)->clear();
  f->textfeld(Kursfeld::Bis)->clear();
  f->Command7_Click();
  EXPECT_EQ(gespeichert(id, "kur_veroeffentlichung_ab"), u"<Null>");
  EXPECT_EQ(gespeichert(id, "kur_veroeffentlichung_bis"), u"<Null>");
}

// Sends real keystrokes, because the key rules act on typing and are bypassed by setText. The page
// of each box is brought to the front first.
TEST_F(KursformTest, ZahlenfelderNehmenNurZiffern) {
  auto f = oeffnen(0);
  f->TabStrip1->setCurrentIndex(0);
  f->textfeld(Kursfeld::Sitzungen)->clear();
  // The slash and the colon are the direct neighbours of 0 and 9 in the character table, so a
  // range check that is off by one would let one of them in.
  QTest::keyClicks(f->textfeld(Kursfeld::Sitzungen), QStringLiteral("1/:a2"));
  EXPECT_EQ(f->textfeld(Kursfeld::Sitzungen)->text(), u"12");
  f->TabStrip1->setCurrentIndex(2);
  f->textfeld(Kursfeld::MaxTeilnehmer)->clear();
  QTest::keyClicks(f->textfeld(Kursfeld::MaxTeilnehmer), QStringLiteral("2:5x0"));
  EXPECT_EQ(f->textfeld(Kursfeld::MaxTeilnehmer)->text(), u"250");
  f->TabStrip1->setCurrentIndex(0);
  f->textfeld(Kursfeld::Startzeit)->clear();
  // The comma becomes a dot and the letter is dropped. The dot stays, since the time is put into
  // its final form only when the box is left.
  QTest::keyClicks(f->textfeld(Kursfeld::Startzeit), QStringLiteral("8,3a0"));
  EXPECT_EQ(f->textfeld(Kursfeld::Startzeit)->text(), u"8.30");
  f->TabStrip1->setCurrentIndex(1);
  f->textfeld(Kursfeld::GebuehrIntern)->clear();
  // The 5 is refused as a fifth place before the comma, the dot would be a second decimal sign,
  // and the x is no digit: 1234,56 remains.
  QTest::keyClicks(f->textfeld(Kursfeld::GebuehrIntern), QStringLiteral("12345,5.6x"));
  EXPECT_EQ(f->textfeld(Kursfeld::GebuehrIntern)->text(), u"1234,56");
  EXPECT_TRUE(f->Daten_geaendert);
  f->textfeld(Kursfeld::GebuehrExtern)->clear();
  QApplication::clipboard()->setText(QStringLiteral("1.234,5x"));
  // Pasting does not pass through the single key rules and needs its own filter: with a comma
  // present the dot is a thousands separator and goes, and so does the x.
  QTest::keySequence(f->textfeld(Kursfeld::GebuehrExtern), QKeySequence::Paste);
  EXPECT_EQ(f->textfeld(Kursfeld::GebuehrExtern)->text(), u"1234,5");

  // The remark takes a line break with Ctrl+Enter; Enter alone moves on.
  f->TabStrip1->setCurrentIndex(3);
  f->Text8->setFocus();
  QTest::keyClicks(f->Text8, QStringLiteral("a"));
  QTest::keyClick(f->Text8, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClicks(f->Text8, QStringLiteral("b"));
  EXPECT_EQ(f->Text8->toPlainText(), u"a\nb");
  QTest::keyClick(f->Text8, Qt::Key_Return);
  EXPECT_EQ(f->Text8->toPlainText(), u"a\nb");
  // Enter must leave the remark as well as add nothing to it.
  EXPECT_NE(f->focusWidget(), f->Text8);
}

// Two ways a save can fail after the validation has passed: another workstation changed the
// course, or the database refuses. In both the user keeps the input, the form stays in edit mode
// and a message explains why.
TEST_F(KursformTest, KonfliktUndDatenbankfehlerLassenDieEingabeStehen) {
  auto f = oeffnen(2);
  f->Command6_Click();
  ASSERT_TRUE(f->Bearbeitung_aktiv);
  f->textfeld(Kursfeld::Bezeichnung)->setText(QStringLiteral("meine Änderung"));
  // Another workstation changes the course after this one started editing.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_ort2] = 'Raum 9' where [kur_id] = 2;"));
  // The other workstation changed a different column than this form did. The save is refused all
  // the same, because it would write back the old value of kur_ort2.
  f->Command7_Click();
  EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
  EXPECT_TRUE(rekorder.meldungen().back().text.contains(u"an einem anderen Arbeitsplatz geändert"));
  EXPECT_TRUE(f->Bearbeitung_aktiv);
  EXPECT_TRUE(f->textfeld(Kursfeld::Bezeichnung)->isEnabled());
  EXPECT_EQ(f->textfeld(Kursfeld::Bezeichnung)->text(), u"meine Änderung");
  // Refused as a whole: the title is not stored either.
  EXPECT_EQ(gespeichert(2, "kur_bezeichnung"), u"Spanisch Grundkurs");
  EXPECT_EQ(kurssperren().size(), 1u); // the lock is still held

  // A remark longer than its field no longer reaches the database: the field stops at
  // 255. The database refusing the save all the same leaves the input standing.
  f->Command2_Click();
  // The new edit reads Raum 9 along with the rest. Without it the next save would stop at the same
  // conflict and never reach the trigger.
  f->Command6_Click();
  f->Text8->setPlainText(QString(300, u'x'));
  EXPECT_EQ(f->Text8->toPlainText().size(), 255);
  // Makes each update of a course fail inside the database, which the form cannot foresee.
  Hauptdatenbank().ausfuehren(QStringLiteral(
      "create trigger [kein_update] before update on [kurse] begin select raise(abort, 'abgelehnt'); end;"));
  f->Command7_Click();
  // Removed straight after the one save that was meant to meet it.
  Hauptdatenbank().ausfuehren(QStringLiteral("drop trigger [kein_update];"));
  EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
  // The database's own reason has to reach the user.
  EXPECT_TRUE(rekorder.meldungen().back().text.contains(u"abgelehnt")) << rekorder.meldungen().back().text.toStdString();
  EXPECT_TRUE(f->Bearbeitung_aktiv);
  EXPECT_EQ(f->Text8->toPlainText().size(), 255);
  // The change made by the other workstation is untouched by both failed saves.
  EXPECT_EQ(gespeichert(2, "kur_ort2"), u"Raum 9");
}

TEST_F(KursformTest, AbbruchEinesNeuenKursesLaesstAlleAnderenStehen) {
  auto f = oeffnen(0);
  gueltig_ausfuellen(*f);
  // Without this mark the cancel might not ask, and the queued Yes would go unused.
  f->Daten_geaendert = true;
  rekorder.antworten({AntwortJa});
  f->Command2_Click();
  // A new course has no stored state to go back to, so the cancel closes the form instead of
  // returning to view mode.
  EXPECT_FALSE(f->isVisible());
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [kurse];"));
  ASSERT_TRUE(q.naechste());
  // The three demo courses, no more and no fewer.
  EXPECT_EQ(q.zahl(0), 3);
}

// A course deleted at another workstation while the form shows it: every action says
// that it is gone, none meets the missing course with an error of its own.
TEST_F(KursformTest, AnderswoGeloeschterKursIstFuerJedeAktionNichtMehrVorhanden) {
  // Opened for viewing, so no course lock is taken that could be in the way of the deletion.
  auto f = oeffnen(2);
  ASSERT_EQ(f->Aktuelle_Kurs_ID, 2);
  // Deletes behind the form's back; the form still believes in course 2.
  Kurs_loeschen(2);
  // The actions hold f by reference and run while it is still open. They follow one another on the
  // same form, so each must also leave it usable for the next.
  const std::vector<std::pair<const char*, std::function<void()>>> aktionen = {
      {"Drucken", [&] { f->Command11_Click(); }},
      {"Statistik", [&] { f->Command3_Click(); }},
      {"Sollstellung", [&] { f->Command16_Click(); }},
      {"Abrechnung", [&] { f->Command8_Click(); }},
      {"Briefe", [&] { f->Command15_Click(); }},
      {"Sollstellungsliste", [&] { f->Pop_Tln1_Click(Teilnehmermenue::SolllisteDrucken); }},
  };
  for (const auto& [name, aktion] : aktionen) {
    const size_t vorher = rekorder.meldungen().size();
    aktion();
    // Exactly one more message: a second one would mean that the action went on after noticing the
    // loss.
    ASSERT_EQ(rekorder.meldungen().size(), vorher + 1) << name << ": " << rekorder.texte().join(u'|').toStdString();
    EXPECT_EQ(rekorder.meldungen().back().text, QStringLiteral("Dieser Kurs ist nicht mehr vorhanden. Aktion abgebrochen."))
        << name;
  }
}

// Deletes three times: without a registrations database, with one, and with an id that does not
// exist.
TEST_F(KursformTest, KursLoeschenNimmtTeilnahmenUndAnmeldemarkenMit) {
  Datenbank& db = Hauptdatenbank();
  // The doubled apostrophe is SQL's way of writing one, so the number is 27-X'1. It returns in the
  // deletion, which looks for marks by course number.
  const int64_t kurs = db.einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer]) values ('27-X''1');"));
  for (int tln : {1, 2})
    db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id],[tna_kurs_id]) values (?, ?);"),
                  {Wert(tln), Wert(static_cast<long long>(kurs))});
  // Without a registrations database there are no marks to clear.
  Datenbank::schliessen(G.Einrichtungsordner + QStringLiteral("Anmeldungen.mdb"));
  // The connection is closed first, because an open file cannot be deleted on Windows.
  ASSERT_TRUE(QFile::remove(G.Einrichtungsordner + QStringLiteral("Anmeldungen.mdb")));
  Kurs_loeschen(kurs);
  EXPECT_EQ(gespeichert(kurs, "kur_id"), u"<keine Zeile>");
  {
    // The block ends both queries before the database is written to again.
    Abfrage q(db, QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"),
              {Wert(static_cast<long long>(kurs))});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(q.zahl(0), 0);
    Abfrage alle(db, QStringLiteral("select count(*) from [teilnahmen];"));
    ASSERT_TRUE(alle.naechste());
    EXPECT_EQ(alle.zahl(0), 3); // the demo enrolments of other courses stay
  }

  // With one: the marks of exactly these participants in exactly this course go.
  const QString pfad = G.Einrichtungsordner + QStringLiteral("Anmeldungen.mdb");
  {
    QFile leer(pfad); // an empty file is an empty database
    ASSERT_TRUE(leer.open(QIODevice::WriteOnly));
  }
  Datenbank& anm = *Datenbank::oeffnen(pfad, QString());
  // Row 1 matches participant and course. Row 2 has the right course but participant 3, who is not
  // enrolled; row 3 has the right participant but another course.
  anm.skript(QStringLiteral(
      "create table [Anmeldungen] ([id] integer primary key, [Kursnummer] text, [Teilnehmer_ID] integer, "
      "[Uebernahme_in_Kurs] integer);"
      "insert into [Anmeldungen] values (1, '27-X''2', 1, 1), (2, '27-X''2', 3, 1), (3, '27-ENG-01', 1, 1);"));
  const int64_t zweiter = db.einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer]) values ('27-X''2');"));
  db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id],[tna_kurs_id]) values (1, ?);"),
                {Wert(static_cast<long long>(zweiter))});
  Kurs_loeschen(zweiter);
  Abfrage marken(anm, QStringLiteral("select [Uebernahme_in_Kurs] from [Anmeldungen] order by [id];"));
  std::vector<int64_t> werte;
  while (marken.naechste()) werte.push_back(marken.zahl(0));
  // Only the first mark is reset. Matching by course alone would also clear the second, matching
  // by participant alone the third.
  EXPECT_EQ(werte, (std::vector<int64_t>{0, 1, 1}));
  EXPECT_EQ(gespeichert(zweiter, "kur_id"), u"<keine Zeile>");

  Kurs_loeschen(12345); // no such course: nothing happens
  Abfrage q(db, QStringLiteral("select count(*) from [kurse];"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), 3);
}

// The proposal fills in a cost only for a new course and only while the box is empty or zero, so
// an amount that is already there is not overwritten.
TEST_F(KursformTest, DozentenkostenWerdenNurFuerEinenNeuenKursVorgeschlagen) {
  auto f = oeffnen(0);
  // Choosing the lecturer already triggers a calculation, which has nothing to work with until the
  // times are entered.
  f->Combo2->setCurrentIndex(f->Combo2->findData(1));                // Brandt: 25,00 per 45 minutes
  EXPECT_EQ(f->textfeld(Kursfeld::Dozentenkosten)->text(), u"0,00"); // no times yet
  f->textfeld(Kursfeld::Startzeit)->setText(QStringLiteral("08:00"));
  f->textfeld(Kursfeld::Endzeit)->setText(QStringLiteral("08:45"));
  f->textfeld(Kursfeld::Sitzungen)->setText(QStringLiteral("10"));
  // Called directly, since setText does not leave a box and so does not start the proposal.
  f->Dozentenkosten_berechnen();
  EXPECT_EQ(f->textfeld(Kursfeld::Dozentenkosten)->text(), u"250,00");
  f->textfeld(Kursfeld::Sitzungen)->setText(QStringLiteral("2"));
  f->Dozentenkosten_berechnen();
  // Two meetings would now give 50,00, but the box is no longer empty.
  EXPECT_EQ(f->textfeld(Kursfeld::Dozentenkosten)->text(), u"250,00"); // the first proposal stays
  // Emptying the box is what makes room for the next proposal.
  f->textfeld(Kursfeld::Dozentenkosten)->clear();
  f->Combo2->setCurrentIndex(f->Combo2->findData(2)); // a new lecturer: a new proposal
  // 45 minutes at this lecturer's 22,00, twice.
  EXPECT_EQ(f->textfeld(Kursfeld::Dozentenkosten)->text(), u"44,00");

  // Leaving the time box proposes as well.
  f->textfeld(Kursfeld::Dozentenkosten)->setText(QStringLiteral("0,00"));
  // The box can only take the focus on the page in front, and it needs the focus so that the next
  // setFocus leaves it.
  f->TabStrip1->setCurrentIndex(0);
  f->textfeld(Kursfeld::Endzeit)->setFocus();
  f->textfeld(Kursfeld::Endzeit)->setText(QStringLiteral("9.00"));
  f->textfeld(Kursfeld::Sitzungen)->setFocus();
  EXPECT_EQ(f->textfeld(Kursfeld::Endzeit)->text(), u"9:00");
  // The meeting is now 60 minutes long, so another rate applies: 30,00 twice. The 0,00 set before
  // counts as empty.
  EXPECT_EQ(f->textfeld(Kursfeld::Dozentenkosten)->text(), u"60,00");

  // An existing course in edit mode keeps its cost whatever the lecturer.
  auto alt = oeffnen(3);
  alt->Command6_Click();
  alt->Combo2->setCurrentIndex(alt->Combo2->findData(1));
  alt->Dozentenkosten_berechnen();
  // The stored 300,00 survives both the new lecturer and the direct call, since it may be an
  // agreed amount.
  EXPECT_EQ(alt->textfeld(Kursfeld::Dozentenkosten)->text(), u"300,00");
  alt->Command2_Click();
}

// Moves the focus with setFocus to start the code that runs on entering and leaving a box. The
// order matters: each check looks at the box that was just left.
TEST_F(KursformTest, BetretenUndVerlassenDerFelder) {
  auto f = oeffnen(0);
  f->textfeld(Kursfeld::Beginn)->setFocus();
  QTest::keyClicks(f->textfeld(Kursfeld::Beginn), QStringLiteral("1,3,27"));
  // Still as typed apart from the separators; the full form comes only on leaving.
  EXPECT_EQ(f->textfeld(Kursfeld::Beginn)->text(), u"1.3.27");
  f->textfeld(Kursfeld::Ende)->setFocus();
  EXPECT_EQ(f->textfeld(Kursfeld::Beginn)->text(), u"01.03.2027");
  EXPECT_EQ(f->Label5->text(), u"Montag, 01. März 2027");
  EXPECT_EQ(f->Combo3->currentText(), u"Montag"); // a new course takes the weekday
  EXPECT_TRUE(rekorder.meldungen().empty());

  // A wrong date: the message, back into the box, the text as typed.
  f->textfeld(Kursfeld::Ende)->setText(QStringLiteral("31.04.2027"));
  // April has 30 days, so leaving the box finds an invalid date.
  f->textfeld(Kursfeld::Traeger)->setFocus();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text, G.Meldung_Datumsfehler);
  EXPECT_EQ(f->focusWidget(), f->textfeld(Kursfeld::Ende));
  EXPECT_EQ(f->textfeld(Kursfeld::Ende)->text(), u"31.04.2027");
  // The weekday line must not go on showing a date that belongs to another input.
  EXPECT_TRUE(f->Label5->text().isEmpty());

  // Amounts: entering shows the bare number, leaving two decimals.
  f->textfeld(Kursfeld::Ende)->setText(QStringLiteral("31.03.2027"));
  // The end date has been put right before the page changes, otherwise leaving the box would bring
  // the message again.
  f->TabStrip1->setCurrentIndex(1);
  f->textfeld(Kursfeld::Verpflegung)->setText(QStringLiteral("1.234,50"));
  f->textfeld(Kursfeld::Verpflegung)->setFocus();
  // The thousands dot and the trailing zero are gone: what is shown while editing is only what the
  // amount needs.
  EXPECT_EQ(f->textfeld(Kursfeld::Verpflegung)->text(), u"1234,5");
  f->textfeld(Kursfeld::Sachmittel)->setFocus();
  EXPECT_EQ(f->textfeld(Kursfeld::Verpflegung)->text(), u"1234,50");

  // Head counts: the totals follow the boxes.
  f->TabStrip1->setCurrentIndex(2);
  f->textfeld(Kursfeld::BeginnIntern)->setFocus();
  f->textfeld(Kursfeld::BeginnIntern)->setText(QStringLiteral("3"));
  f->textfeld(Kursfeld::BeginnExtern)->setFocus();
  f->textfeld(Kursfeld::BeginnExtern)->setText(QStringLiteral("4"));
  f->textfeld(Kursfeld::MitteIntern)->setFocus();
  // 3 + 4, updated on leaving the boxes and without a save.
  EXPECT_EQ(f->Label6[0]->text(), u"7");

  // Meetings above 40 are refused when the box is left.
  f->TabStrip1->setCurrentIndex(0);
  f->textfeld(Kursfeld::Sitzungen)->setFocus();
  f->textfeld(Kursfeld::Sitzungen)->setText(QStringLiteral("41"));
  f->textfeld(Kursfeld::Ort1)->setFocus();
  EXPECT_EQ(rekorder.meldungen().back().text, u"Ein Kurs kann maximal aus 40 Sitzungen bstehen.");
  // The focus goes back to the refused box, so the user cannot move on with 41.
  EXPECT_EQ(f->focusWidget(), f->textfeld(Kursfeld::Sitzungen));
}

// Covers the way out without a button: a form destroyed in the middle of an edit must not leave
// the course locked for everyone.
TEST_F(KursformTest, DasFormularHinterlaesstKeineKurssperre) {
  {
    auto f = oeffnen(2, 1);
    ASSERT_TRUE(f->Bearbeitung_aktiv);
    ASSERT_EQ(kurssperren().size(), 1u);
  } // gone while editing, as when the program closes it
  // The form's end has released the lock by itself.
  EXPECT_TRUE(kurssperren().empty());
  EXPECT_EQ(gespeichert(2, "kur_bezeichnung"), u"Spanisch Grundkurs");
}

TEST_F(KursformTest, DetailknoepfeZeigenKursgruppeUndDozentNurZumAnsehen) {
  auto f = oeffnen(1);
  struct Fall {
    int knopf;
    Fensterart art;
  };
  for (const Fall fall : {Fall{0, Fensterart::Kursart}, Fall{1, Fensterart::Dozenten}}) {
    int gezeigt = 0;
    G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
    QComboBox* wahl = fall.knopf == 0 ? f->Combo1 : f->Combo2;
    // Replaces the registered window. The function refers to local variables by reference and is
    // valid only within this pass of the loop.
    Fenster_registrieren(fall.art, [&](QWidget*, Aktivierbar* oeffner) {
      ++gezeigt;
      EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Ansicht);
      EXPECT_EQ(G.Kurs_ID, 1);
      EXPECT_EQ(G.Datensatz_ID, wahl->currentData().toLongLong());
      if (fall.knopf == 1) {
        EXPECT_EQ(G.Aufrufmodus_Dozenten, Personenaufruf::Fremdformular);
      }
      // Hands control back to the course form while the window is still open, which must not
      // reload or clear the course.
      if (oeffner) oeffner->aktivieren();
      return int(QDialog::Rejected);
    });
    ASSERT_GE(wahl->currentIndex(), 0);
    const QString titel = f->textfeld(Kursfeld::Bezeichnung)->text();
    // A real click, so a button that is disabled would leave gezeigt at 0.
    QTest::mouseClick(f->Command1[fall.knopf], Qt::LeftButton);
    Fenster_registrieren(fall.art, {});
    EXPECT_EQ(gezeigt, 1) << fall.knopf;
    // Nothing is read back: the course is shown as before.
    EXPECT_EQ(f->textfeld(Kursfeld::Bezeichnung)->text(), titel);
  }
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

// The remark takes no more than its column holds; a long paste is cut where it went in
// and the course saves with the rest.
TEST_F(KursformTest, BemerkungEndetBeiIhrerFeldlaenge) {
  auto f = oeffnen(0);
  gueltig_ausfuellen(*f);
  // 45 characters more than the field holds; the box cuts them off at once, before any save.
  f->Text8->setPlainText(QString(300, u'b'));
  EXPECT_EQ(f->Text8->toPlainText().size(), 255);
  f->Command7_Click();
  ASSERT_FALSE(f->Bearbeitung_aktiv) << rekorder.texte().join(u'|').toStdString();
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [kur_bemerkung] from [kurse] where [kur_id] = ?;"),
            {Wert(static_cast<long long>(f->Aktuelle_Kurs_ID))});
  ASSERT_TRUE(q.naechste());
  // Compares the whole text: the first 255 characters arrive unchanged.
  EXPECT_EQ(q.text(0), QString(255, u'b'));
}
