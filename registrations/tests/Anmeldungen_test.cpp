/*
 * Drives the registration window through its public widgets and handlers and checks the result in
 * the lists, the ini file and the databases. The fixture seeds three registrations before a test
 * body opens a window, and tests add courses or participants where they need them. Questions put
 * to the user get their answers from the message recorder, so an answer has to be queued before
 * the click that asks. Further tests count the rows read on opening the manual registration and
 * watch the model's signals in a list of 20,000 rows.
 */
#include "registrations/Anmeldungen.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/tests/support/Lesezaehler.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Inserts a row directly, bypassing the import. The external number is always 1, which keeps these
// rows apart from manual registrations, stored with 0. The returned value is the record number
// that the window shows.
int64_t anmeldung(const QString& name, const QString& zeitpunkt, int status = 0,
                  const QString& kurs = QStringLiteral("K1")) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], "
                     "[Kursbeginn], [Nachname], [Vorname], [Status]) values (1, ?, ?, '2027-01-10', "
                     "?, 'Eva', ?);"),
      {zeitpunkt, kurs, name, status});
}

// Reads the items without opening the box, so a test can also see what was loaded before the first
// popup.
QStringList eintraege(const QComboBox* box) {
  QStringList t;
  for (int i = 0; i < box->count(); ++i) t << box->itemText(i);
  return t;
}

// As the user opens a choice and closes it again.
void aufklappen(QComboBox* box) {
  box->showPopup();
  box->hidePopup();
}

// The fallback "<fehlt>" separates a key that is absent from one stored with an empty value.
QString ini(const char* schluessel) {
  return INI_lesen(QStringLiteral("letzte Einstellungen"), QLatin1String(schluessel), QStringLiteral("<fehlt>"),
                   G.Einrichtungsordner + QStringLiteral("Velkaro.ini"));
}

} // namespace

// The members are built in declaration order and before SetUp runs. inst has to stay ahead of the
// three registrations, because their initialisers already write to the database.
class Werkbank : public ::testing::Test {
protected:
  void SetUp() override { Testanwendung(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
  // The rows differ in what the filters look at: Ahrens is open, K1, 2026; Böhm is open, K2, 2025;
  // Cramer is already processed with status 1, K1, 2026.
  int64_t ahrens = anmeldung(QStringLiteral("Ahrens"), QStringLiteral("2026-03-01 09:00:00"));
  int64_t boehm = anmeldung(QStringLiteral("Böhm"), QStringLiteral("2025-05-07 12:30:00"), 0, QStringLiteral("K2"));
  int64_t cramer = anmeldung(QStringLiteral("Cramer"), QStringLiteral("2026-04-01 09:00:00"), 1);
};

TEST_F(Werkbank, ErsteOeffnungOhneGemerkteEinstellungen) {
  Anmeldungen w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Anmeldungen"));
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("unverarbeitete Anmeldungen"));
  // The search text is locked as long as no field is chosen in Combo5.
  EXPECT_FALSE(w.Text1->isEnabled());
  EXPECT_EQ(w.Combo5->currentText(), QStringLiteral("keine Selektierung"));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("alle"));
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("alle"));
  // The course numbers are read when the choice is opened.
  EXPECT_EQ(eintraege(w.Combo2), (QStringList{"alle"}));
  aufklappen(w.Combo2);
  EXPECT_EQ(eintraege(w.Combo2), (QStringList{"alle", "K1", "K2"}));
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("alle"));
  QStringList jahre;
  // The years run from 2017 to 2027, one past the preselected 2026. Combo3 adds "alle" at the end,
  // while Combo7 has no such entry.
  for (int j = 2017; j <= 2027; ++j) jahre << QString::number(j);
  EXPECT_EQ(eintraege(w.Combo3), jahre + QStringList{"alle"});
  EXPECT_EQ(eintraege(w.Combo7), jahre);
  EXPECT_EQ(w.Combo7->currentText(), QStringLiteral("2026"));
  // The status choice offers only the four real states.
  EXPECT_EQ(eintraege(w.Combo4), (QStringList{"unverarbeitete Anmeldungen", "in Teilnehmerbestand übernommen",
                                              "in Teilnehmerdaten aktualisiert", "abgewiese Anmeldungen"}));
  // Open ones only, ordered by course number until a header is clicked.
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Ahrens", "Böhm"}));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: 2"));
  // There are 24 columns counted from 0, so Kursbeginn in column 23 is the last.
  EXPECT_EQ(w.ListView1->model()->columnCount(), 24);
  EXPECT_EQ(w.ListView1->model()->headerData(23, Qt::Horizontal), QStringLiteral("Kursbeginn"));
  // The first column carries the record number as text under TagRolle, apart from what it
  // displays.
  EXPECT_EQ(w.ListView1->model()->index(0, 0).data(TagRolle), QString::number(ahrens));
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

TEST_F(Werkbank, KopfklickOrdnetUndFilterLesenNeu) {
  Anmeldungen w;
  // The expected order follows the registration times: Böhm in May 2025, then Ahrens in March
  // 2026. It has to survive the filter change below, where Cramer from April 2026 joins at the
  // end.
  w.ListView1_ColumnClick(1);
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Böhm", "Ahrens"}));
  w.Combo1->setCurrentIndex(4); // alle Anmeldungen
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Böhm", "Ahrens", "Cramer"}));
  w.ListView1_ColumnClick(4);
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Ahrens", "Böhm", "Cramer"}));
  // The year narrows both the list and the course choice. Böhm's K2 is the one course registered
  // for in 2025, so K1 disappears from Combo2.
  w.Combo3->setCurrentIndex(w.Combo3->findText(QStringLiteral("2025")));
  aufklappen(w.Combo2);
  EXPECT_EQ(eintraege(w.Combo2), (QStringList{"alle", "K2"}));
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Böhm"}));
}

// The first window lives in its own block, so the settings are read from the ini file, and by the
// second window, after it is gone.
TEST_F(Werkbank, EinstellungenWerdenGemerktUndWiederhergestellt) {
  {
    Anmeldungen w;
    w.Combo1->setCurrentIndex(4);
    w.Combo3->setCurrentIndex(w.Combo3->findText(QStringLiteral("2026")));
    aufklappen(w.Combo2);
    w.Combo2->setCurrentIndex(w.Combo2->findText(QStringLiteral("K1")));
    w.Combo5->setCurrentIndex(2);
    EXPECT_TRUE(w.Text1->isEnabled());
    EXPECT_EQ(w.Text1->maxLength(), 100);
    w.Text1->setText(QStringLiteral("hr"));
    w.Command2->click();
  }
  // The stored value is not the position in the box: "alle Anmeldungen" is entry 4 but is
  // remembered as -1.
  EXPECT_EQ(ini("Anmeldungen_Verarbeitungsstatus"), QStringLiteral("-1"));
  EXPECT_EQ(ini("Anmeldungen_Jahr"), QStringLiteral("2026"));
  EXPECT_EQ(ini("Anmeldungen_Kursnummer"), QStringLiteral("K1"));
  EXPECT_EQ(ini("Anmeldungen_Selektierfeld"), QStringLiteral("2"));
  EXPECT_EQ(ini("Anmeldungen_Selektierinhalt"), QStringLiteral("hr"));
  // An empty string instead of "<fehlt>" shows that the key is written even though no period was
  // entered.
  EXPECT_EQ(ini("Anmeldungen_Kursbeginn_von"), QString());
  Anmeldungen w;
  EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("alle Anmeldungen"));
  EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("2026"));
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("K1"));
  // Only the remembered number is looked up at opening; it stays chosen when the rest comes.
  EXPECT_EQ(eintraege(w.Combo2), (QStringList{"alle", "K1"}));
  aufklappen(w.Combo2);
  EXPECT_EQ(eintraege(w.Combo2), (QStringList{"alle", "K1"})); // K2 was registered in 2025
  EXPECT_EQ(w.Combo2->currentText(), QStringLiteral("K1"));
  EXPECT_EQ(w.Combo5->currentText(), QStringLiteral("Nachname"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("hr"));
  // The remembered text matches inside the name: "hr" is found in "Ahrens". Cramer also passes the
  // status, year and course filters but lacks "hr", and Böhm already fails on year and course.
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Ahrens"}));
}

TEST_F(Werkbank, EingabenDerFilterfelder) {
  Anmeldungen w;
  // Entry 12 is a yes/no field, so the box takes a single character.
  w.Combo5->setCurrentIndex(12);
  EXPECT_EQ(w.Text1->maxLength(), 1);
  struct Fall {
    const char* ein;
    const char* aus;
    bool ok;
  };
  // Accepted input is normalised to a capital letter: "1" becomes "J", "n" and "0" become "N".
  // Anything else, here "x", returns false and empties the box.
  for (const Fall& f : {Fall{"1", "J", true}, Fall{"n", "N", true}, Fall{"0", "N", true}, Fall{"x", "", false}}) {
    w.Text1->setText(QLatin1String(f.ein));
    EXPECT_EQ(w.Text1_Validate(), f.ok) << f.ein;
    EXPECT_EQ(w.Text1->text(), QLatin1String(f.aus)) << f.ein;
  }
  EXPECT_EQ(meldungen.texte().back(),
            QStringLiteral("Es sind nur 'J' oder '1' für 'ja' oder 'N' oder '0' für 'Nein' als Eingabe erlaubt."));
  w.Combo5->setCurrentIndex(2); // Nachname: any text but the double quote
  w.Text1->setFocus();
  // The text is typed key by key because setText would bypass the filtering of keyboard input.
  QTest::keyClicks(w.Text1, QStringLiteral("O\"Nei'l"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("ONei'l"));
  w.Combo5->setCurrentIndex(5); // PLZ: digits only, five at most
  w.Text1->setFocus();
  // The letter is dropped, which leaves 531119; the limit of five then cuts the last digit and
  // gives 53111.
  QTest::keyClicks(w.Text1, QStringLiteral("5a31119"));
  EXPECT_EQ(w.Text1->text(), QStringLiteral("53111"));

  // A short date is completed on leaving the box: "1.2.24" becomes "01.02.2024".
  w.Text3[0]->setText(QStringLiteral("1.2.24"));
  EXPECT_TRUE(w.Text3_LostFocus(0));
  EXPECT_EQ(w.Text3[0]->text(), QStringLiteral("01.02.2024"));
  // 31 February does not exist, so the handler returns false. The text stays as typed, and the
  // user can correct it.
  w.Text3[1]->setText(QStringLiteral("31.02.2024"));
  EXPECT_FALSE(w.Text3_LostFocus(1));
  EXPECT_EQ(meldungen.texte().back(), G.Meldung_Datumsfehler);
  EXPECT_EQ(w.Text3[1]->text(), QStringLiteral("31.02.2024"));

  // One box of the period empty: the message, and the list stays.
  w.Combo5->setCurrentIndex(0);
  const QStringList vorher = Spaltentexte(w.ListView1, 3);
  // The first box still holds 01.02.2024, so the period is half filled, which is the case the
  // message is for.
  w.Text3[1]->clear();
  w.Command1_Click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Bitte refassen Sie den Kursbeginnzeitraum vollständig"));
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), vorher);
}

TEST_F(Werkbank, BearbeitungsrahmenUndStatuswechsel) {
  Anmeldungen w;
  // The double-click handler takes no row argument and works on the current one, so the row is
  // made current first.
  Zeile_waehlen(w.ListView1, Listenzeile(w.ListView1, QStringLiteral("Ahrens")));
  w.ListView1_DblClick();
  EXPECT_FALSE(w.Frame1->isHidden());
  EXPECT_EQ(w.Label5->text(), QString::number(ahrens));
  EXPECT_EQ(w.Label4->text(), QStringLiteral("Eva Ahrens"));
  EXPECT_EQ(w.Combo4->currentIndex(), 0);
  // While the edit frame is open, the list, the filters and these buttons are locked, so the
  // selection cannot change under the record being edited. Command13 stays usable.
  for (QWidget* gesperrt : std::initializer_list<QWidget*>{w.ListView1, w.Combo1, w.Combo2, w.Combo3, w.Combo5,
                                                           w.Command1, w.Command2, w.Command16})
    EXPECT_FALSE(gesperrt->isEnabled()) << gesperrt->objectName().toStdString();
  EXPECT_TRUE(w.Command13->isEnabled());

  // "Schließen" stores nothing.
  w.Combo4->setCurrentIndex(3);
  w.Command5->click();
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_TRUE(w.ListView1->isEnabled());
  Zeile_waehlen(w.ListView1, Listenzeile(w.ListView1, QStringLiteral("Ahrens")));
  w.ListView1_DblClick();
  EXPECT_EQ(w.Combo4->currentIndex(), 0);

  w.Combo4->setCurrentIndex(3);
  w.Text2->setText(QStringLiteral("doppelt"));
  w.Check1->setChecked(true);
  // Command4 saves and closes the frame. Ahrens now has status 3 and no longer fits the filter for
  // open registrations, so Böhm alone remains and the count drops from 2 to 1.
  w.Command4->click();
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_EQ(Spaltentexte(w.ListView1, 3), (QStringList{"Böhm"}));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: 1"));
  // The rejected ones are entry 3 here as well. Status, the check mark and the remark must show up
  // in the list and again in the reopened frame.
  w.Combo1->setCurrentIndex(3);
  const int z = Listenzeile(w.ListView1, QStringLiteral("Ahrens"));
  ASSERT_GE(z, 0);
  EXPECT_EQ(Listentext(w.ListView1, z, 1), QStringLiteral("abgewiesen"));
  EXPECT_EQ(Listentext(w.ListView1, z, 20), QStringLiteral("Ja"));
  EXPECT_EQ(Listentext(w.ListView1, z, 21), QStringLiteral("doppelt"));
  Zeile_waehlen(w.ListView1, z);
  w.ListView1_DblClick();
  EXPECT_EQ(w.Combo4->currentIndex(), 3);
  EXPECT_TRUE(w.Check1->isChecked());
  EXPECT_EQ(w.Text2->text(), QStringLiteral("doppelt"));
}

TEST_F(Werkbank, KursbeginnAuffrischungMitFrageUndMeldung) {
  // Ahrens and Cramer are registered for K1 with the start 2027-01-10, so both differ from this
  // course. Böhm's K2 has no course in the main database and is left out of the count.
  Kurs_mit_Beginn(QStringLiteral("K1"), QStringLiteral("15.02.2027"));
  Anmeldungen w;
  meldungen.antworten({AntwortNein});
  w.Command16->click();
  // After "Nein" the question is the one recorded message, so no result was reported.
  EXPECT_EQ(meldungen.texte().size(), 1);
  meldungen.antworten({AntwortJa});
  w.Command16->click();
  EXPECT_EQ(meldungen.texte().back(),
            QStringLiteral(
                "Es wurden 2 Kursbeginndaten in die Anmeldungsdatenbank übernommen bzw. aktualisiert.")); // Ahrens, Cramer
  EXPECT_EQ(Listentext(w.ListView1, Listenzeile(w.ListView1, QStringLiteral("Ahrens")), 23),
            QStringLiteral("15.02.2027"));
  // No answer is queued for this third click: with nothing left to update, the message that all is
  // current is the last one.
  w.Command16->click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Alle Kursbeginndaten sind aktuell."));
}

TEST_F(Werkbank, ManuelleAnmeldungMitGrosserNummerUndFrischemKurs) {
  Hauptdatenbank().ausfuehren(
      QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_anrede], "
                     "[tln_geburtsdatum], [tln_strasse], [tln_plz], [tln_ort], [TLn_IBAN], "
                     "[Tln_geloescht]) values (123456, 'Zimmer', 'Ute', 'Frau', '05.06.1970', "
                     "'Weg 1', '53111', 'Bonn', 'DE89 3704 0044', 0);"));
  // Adam's number has one digit, to show the padding to five places. The participant with
  // [Tln_geloescht] = 1 must not appear in the list.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [Tln_geloescht]) "
                     "values (7, 'Adam', 'Al', 0), (8, 'Geloescht', 'G', 1);"));
  // This course begins in 2025 but ends in February 2026, and that is enough for it to be offered
  // in the year 2026.
  const int64_t kurs = Kurs_mit_Beginn(QStringLiteral("26/M 1"), QStringLiteral("10.12.2025"), 1,
                                       QStringLiteral("10.02.2026"));
  // The two courses below must stay out of the choice: one has group -1, the other runs from March
  // 2025 to March 2027 and neither begins nor ends in 2026.
  Kurs_mit_Beginn(QStringLiteral("26/ohne"), QStringLiteral("10.03.2026"), -1);
  Kurs_mit_Beginn(QStringLiteral("27/X"), QStringLiteral("10.03.2025"), 1, QStringLiteral("10.03.2027"));
  Anmeldungen w;
  // The year's courses are read when the frame opens, not with the window.
  EXPECT_EQ(w.Combo6->count(), 0);
  w.Command13->click();
  EXPECT_FALSE(w.Frame5->isHidden());
  EXPECT_FALSE(w.Command13->isEnabled());
  EXPECT_FALSE(w.ListView1->isEnabled());
  // Numbers are padded to five digits, so 7 becomes 00007, but a longer one such as 123456 is
  // shown in full.
  EXPECT_EQ(Spaltentexte(w.ListView3, 0), (QStringList{"00007", "123456"}));
  EXPECT_EQ(eintraege(w.Combo6), QStringList{"26/M 1"});

  // Saving needs both a participant and a course. The same message is expected with neither chosen
  // and again with the participant alone.
  w.Command15->click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Bitte wählen Sie einen Teilnehmer und einen Kurs aus!"));
  w.ListView3->setCurrentIndex(w.Personen3->index(1, 0));
  w.ListView3_DblClick();
  EXPECT_EQ(w.Label12->text(), QStringLiteral("Zimmer, Ute"));
  w.Command15->click(); // still no course chosen
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Bitte wählen Sie einen Teilnehmer und einen Kurs aus!"));
  w.ListView3->setCurrentIndex(w.Personen3->index(1, 0));
  w.ListView3_DblClick();
  w.Combo6->setCurrentIndex(0);
  EXPECT_EQ(w.Label15->text(), QStringLiteral("10.12.2025"));
  // The course is read again at the save.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_bezeichnung] = 'Neuer Titel' "
                                             "where [kur_id] = ?;"),
                              {Wert(static_cast<long long>(kurs))});
  meldungen.antworten({AntwortJa});
  w.Command15->click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Die Anmeldung wurde gespeichert."));
  // A successful save clears the participant and the course but leaves the frame open for the next
  // registration; Command14 closes it.
  EXPECT_TRUE(w.Label11->text().isEmpty());
  EXPECT_EQ(w.Combo6->currentIndex(), -1);
  // Manual registrations are stored with the external number 0, while the fixture's rows have 1,
  // so this query finds just the new one.
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [extern_id] = 0;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.text("Nachname"), QStringLiteral("Zimmer"));
  EXPECT_EQ(q.text("Anrede"), QStringLiteral("Frau"));
  EXPECT_EQ(q.text("Kursnummer"), QStringLiteral("26/M 1"));
  EXPECT_EQ(q.text("Kursbezeichnung"), QStringLiteral("Neuer Titel"));
  // Dates are stored year first: "10.12.2025" becomes "2025-12-10". The IBAN loses its blanks,
  // "DE89 3704 0044" becoming "DE8937040044".
  EXPECT_EQ(q.text("Kursbeginn"), QStringLiteral("2025-12-10"));
  EXPECT_EQ(q.text("Geburtstag"), QStringLiteral("1970-06-05"));
  EXPECT_EQ(q.text("IBAN"), QStringLiteral("DE8937040044"));
  EXPECT_EQ(q.text("Anmerkung"), QStringLiteral("manuelle Anmeldung"));
  // The expected value is a fixed date, so the test depends on the program taking 2026-12-26 as
  // today.
  EXPECT_EQ(q.text("Status_am"), QStringLiteral("2026-12-26"));
  EXPECT_EQ(q.text("TeilnehmerNachname"), QString());
  EXPECT_EQ(q.zahl("Status"), 0);
  EXPECT_TRUE(q.text("Anmeldezeitpunkt").startsWith(QStringLiteral("2026-12-26 ")));
  EXPECT_FALSE(q.naechste());

  w.Command14->click();
  EXPECT_TRUE(w.Frame5->isHidden());
  EXPECT_TRUE(w.ListView1->isEnabled());
  EXPECT_GE(Listenzeile(w.ListView1, QStringLiteral("Zimmer")), 0);
}

// Opening the manual registration reads one block of participants however many there
// are; a name typed into the list is found by the name index far beyond that block, and
// the participant found is registered.
TEST_F(Werkbank, ManuelleAnmeldungLiestEinenBlockUndFindetGetipptenNamen) {
  // Inserts the numbers von to bis in one statement. Padding the names to five digits makes name
  // order equal number order, so N00010 is first and row r holds number r + 10 as long as rows are
  // read in name order.
  auto teilnehmer_anlegen = [](int von, int bis) {
    Hauptdatenbank().ausfuehren(
        QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_geburtsdatum], "
                       "[tln_strasse], [Tln_geloescht]) with recursive n(i) as (select ? union all select i + 1 "
                       "from n where i < ?) select i, printf('N%05d', i), 'Eva', '01.02.1980', 'Weg ' || i, 0 "
                       "from n;"),
        {von, bis});
  };
  // Zimmer has the lowest number but sorts after all the N names. The participant therefore lies
  // outside the first block, and reaching the row takes a real search.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_geburtsdatum], "
                     "[Tln_geloescht]) values (3, 'Zimmer', 'Ute', '05.06.1970', 0);"));
  Kurs_mit_Beginn(QStringLiteral("26/M 1"), QStringLiteral("10.02.2026"));
  Anmeldungen w;
  std::vector<int64_t> zeilen, schritte;
  for (const auto& [von, bis] : {std::pair{10, 600}, std::pair{601, 6000}}) {
    teilnehmer_anlegen(von, bis);
    // The counter is created after the inserts and read right after the click, so it measures the
    // opening alone. The second pass has 6,000 as its highest number and must cost no more rows
    // than the first.
    test::Lesezaehler z;
    w.Command13->click();
    zeilen.push_back(z.zeilen);
    schritte.push_back(z.schritte);
    EXPECT_EQ(w.Personen3->rowCount(), Anmeldepersonenmodell::Block);
    EXPECT_EQ(Listentext(w.ListView3, 0, 1), QStringLiteral("N00010"));
    w.Command14->click();
  }
  // A block and the next row, the year's one course; a read of every participant
  // would take at least one step for each of the 6,000.
  EXPECT_EQ(zeilen[0], zeilen[1]);
  EXPECT_LE(zeilen[1], Anmeldepersonenmodell::Block + 2);
  EXPECT_LT(schritte[1], 3000);

  w.Command13->click();
  // Scrolling on reads the next block: the rows after the first one come in order.
  while (w.Personen3->canFetchMore({}) && w.Personen3->rowCount() < 300) w.Personen3->fetchMore({});
  // Row 0 holds N00010, so row 150 must hold N00160. The loop above stops at 300 rows or when the
  // model has no more to give.
  EXPECT_EQ(Listentext(w.ListView3, 150, 1), QStringLiteral("N00160"));
  EXPECT_EQ(Listentext(w.ListView3, 150, 4), QStringLiteral("Weg 160"));
  w.ListView3->setFocus();
  // Typed in lower case, "zim" still has to find "Zimmer", although that row has not been fetched
  // by the scrolling above.
  w.ListView3->keyboardSearch(QStringLiteral("zim"));
  ASSERT_TRUE(w.ListView3->currentIndex().isValid());
  EXPECT_EQ(Listentext(w.ListView3, w.ListView3->currentIndex().row(), 1), QStringLiteral("Zimmer"));
  w.ListView3->selectionModel()->select(w.ListView3->currentIndex(),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  w.ListView3_DblClick();
  EXPECT_EQ(w.Label11->text(), QStringLiteral("00003"));
  EXPECT_EQ(w.Label12->text(), QStringLiteral("Zimmer, Ute"));
  EXPECT_EQ(w.Label13->text(), QStringLiteral("05.06.1970"));
  w.Combo6->setCurrentIndex(0);
  meldungen.antworten({AntwortJa});
  w.Command15->click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Die Anmeldung wurde gespeichert."));
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [extern_id] = 0;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.text("Nachname"), QStringLiteral("Zimmer"));
  EXPECT_EQ(q.text("Kursnummer"), QStringLiteral("26/M 1"));
  EXPECT_FALSE(q.naechste());
}

// A large list: the first rows in order, the last one reached by scrolling, and a
// status change that touches its own row only (replaced, or removed when the filter
// no longer takes it) while the rest of the list stays as read.
TEST(GrosseWerkbank, ErsteZeilenLetzteErreichbarStatusNurEineZeile) {
  Testanwendung();
  Testinstallation inst;
  Meldungsrekorder meldungen;
  constexpr int Anzahl = 20000;
  // The registration time grows with the number, one minute per row, so time order and name order
  // agree. All rows share the course K1 and status 0, which lets every one of them pass the
  // opening filter.
  Anmeldedatenbank().ausfuehren(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Nachname], "
                     "[Vorname], [Status]) with recursive n(i) as (select 1 union all select i + 1 from n "
                     "where i < ?) select i, datetime('2026-01-01', '+' || i || ' minutes'), 'K1', "
                     "printf('N%05d', i), 'Eva', 0 from n;"),
      {Anzahl});
  Anmeldungen w;
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: 20000"));
  const QStringList namen = Spaltentexte(w.ListView1, 3);
  ASSERT_EQ(namen.size(), Anzahl);
  EXPECT_EQ(namen.mid(0, 3), (QStringList{"N00001", "N00002", "N00003"}));
  EXPECT_EQ(namen.back(), QStringLiteral("N20000"));

  w.resize(1200, 800);
  w.show();
  // Positions of rows are meaningful once the window has been shown and its layout events have
  // been handled, so this comes before the visibility checks.
  QApplication::processEvents();
  QAbstractItemModel* m = w.ListView1->model();
  const QRect sicht = w.ListView1->viewport()->rect();
  EXPECT_TRUE(w.ListView1->visualRect(m->index(0, 0)).intersects(sicht));
  EXPECT_FALSE(w.ListView1->visualRect(m->index(Anzahl - 1, 0)).intersects(sicht));
  w.ListView1->verticalScrollBar()->setValue(w.ListView1->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(w.ListView1->visualRect(m->index(Anzahl - 1, 0)).intersects(sicht));
  EXPECT_EQ(m->index(Anzahl - 1, 3).data().toString(), QStringLiteral("N20000"));

  // The spies are attached after the first load and stay on this model. The filter change further
  // down therefore has to refill the same model object, not put a new one in its place.
  QSignalSpy geaendert(m, &QAbstractItemModel::dataChanged), neu(m, &QAbstractItemModel::modelReset),
      entfernt(m, &QAbstractItemModel::rowsRemoved), umgeordnet(m, &QAbstractItemModel::layoutChanged);
  // A failed ASSERT leaves only this lambda, not the whole test, and it compiles here because the
  // lambda returns nothing.
  auto status_setzen = [&](int zeile, int status) {
    Zeile_waehlen(w.ListView1, zeile);
    w.ListView1_DblClick();
    ASSERT_FALSE(w.Frame1->isHidden());
    w.Combo4->setCurrentIndex(status);
    w.Command4->click();
  };
  // Unprocessed ones are shown: a row set to rejected leaves the list alone.
  status_setzen(Anzahl - 1, 3);
  ASSERT_EQ(entfernt.size(), 1);
  // The arguments of rowsRemoved are parent, first and last, so index 1 is the first removed row,
  // here 19999.
  EXPECT_EQ(entfernt[0][1].toInt(), Anzahl - 1);
  EXPECT_EQ(m->rowCount(), Anzahl - 1);
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: 19999"));

  // All are shown: the changed row is replaced where it stands.
  w.Combo1->setCurrentIndex(4);
  ASSERT_EQ(m->rowCount(), Anzahl);
  // The removal and the refill above have already left signals behind. Clearing the spies makes
  // the counts below belong to the next status change alone.
  geaendert.clear();
  neu.clear();
  entfernt.clear();
  umgeordnet.clear();
  status_setzen(4, 3);
  ASSERT_EQ(geaendert.size(), 1);
  // Both corners of dataChanged lie in row 4, so no neighbour was touched. Counting from N00001 in
  // row 0, row 4 is N00005.
  EXPECT_EQ(geaendert[0][0].value<QModelIndex>().row(), 4);
  EXPECT_EQ(geaendert[0][1].value<QModelIndex>().row(), 4);
  // A reset, a removal or a reordering would each show up in this sum.
  EXPECT_EQ(neu.size() + entfernt.size() + umgeordnet.size(), 0);
  EXPECT_EQ(m->index(4, 1).data().toString(), QStringLiteral("abgewiesen"));
  EXPECT_EQ(m->index(4, 3).data().toString(), QStringLiteral("N00005"));
  EXPECT_EQ(m->index(5, 3).data().toString(), QStringLiteral("N00006"));
  EXPECT_EQ(m->rowCount(), Anzahl);
  // The status is also read from the database, so a change made in the model alone would not pass.
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select [Status] from [Anmeldungen] where [Nachname] = 'N00005';"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl("Status"), 3);
  EXPECT_TRUE(meldungen.texte().isEmpty());
}
