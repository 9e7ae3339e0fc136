// The fee debit dialog: its course query, the debit run under its locks and the
// debit list outputs, on real widgets.
#include "billing/KursSollstellung.h"

#include "Testdaten.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Fensterregister.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Inserts a course and returns its new id for the enrolments and the queries. The begin is stored
// twice, as display text and as a yyyymmdd number, so a test can leave the text null and still
// give the course a place in time. Every course gets the external fee 2000, and the internal fee
// is left unset.
int64_t Kurs(const QString& nummer, const Wert& beginn, int32_t beginn_def, int32_t ende_def, int64_t gruppe,
             bool extern_ = false, bool mehrfach = false) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_beginndatum], [kur_beginndatum_def], "
                     "[kur_endedatum_def], [kur_kursart_id], [kur_extern], [Mehrfachsollstellung], "
                     "[kur_gebühr_extern]) values (?, ?, ?, ?, ?, ?, ?, ?, 2000);"),
      {nummer, QStringLiteral("Titel ") + nummer, beginn, Wert(beginn_def), Wert(ende_def), Wert(gruppe),
       extern_ ? 1 : 0, mehrfach ? 1 : 0});
}

// Sorted, so that the comparisons do not depend on the order in which the query returns the
// courses.
QStringList Nummern(const std::vector<Sollstellungskurs>& kurse) {
  QStringList n;
  for (const auto& k : kurse) n << k.nummer;
  n.sort();
  return n;
}

class KursSollstellungTest : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    // The fixed day feeds expectations further down: the year 2026 in the preset filters and the
    // 20261226 in the export file name.
    Tagesquelle_setzen([] { return QStringLiteral("26.12.2026"); });
    Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("druck.pdf")));
    auto& db = Hauptdatenbank();
    // Classes and groups share one table. A class has art_klasse 1; a group has 0 and points to
    // its class through art_zuordnung, so the class ids must exist before the groups are inserted.
    sprachen = db.einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse]) values ('Sprachen', 1);"));
    sport = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse]) values ('Sport', 1);"));
    englisch = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], "
                                           "[art_zuordnung]) values ('Englisch', 'ENG', 0, ?);"),
                            {Wert(sprachen)});
    yoga = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse], "
                                       "[art_zuordnung]) values ('Yoga', 'YOG', 0, ?);"),
                        {Wert(sport)});
  }
  // Both settings outlive the fixture object, while the folder of the PDF goes away with it, so
  // they are reset here for whichever test runs next.
  void TearDown() override {
    Tagesquelle_setzen({});
    Druck_in_PDF_umleiten({});
  }
  // Each call creates a participant of its own, so two calls for one course give two open
  // enrolments.
  void offen(int64_t kurs) { Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("T")}})); }
  // Only sets the flag on the enrolment. No booking is written, which is enough for the course
  // query but leaves nothing to check in the accounts.
  void belastet(int64_t kurs) {
    const int64_t tna = Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen({{"tln_name", QStringLiteral("B")}}));
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1 where [tna_id] = ?;"),
                                {Wert(tna)});
  }
  // Compares with the user and workstation set in G at the moment of the call. A lock taken as
  // PLATZ2 does not count once G.Arbeitsplatz is back at PLATZ1.
  QStringList eigene_sperren() {
    QStringList s;
    for (const Sperreintrag& e : Sperren_lesen())
      if (e.benutzer == G.Benutzername && e.arbeitsplatz == G.Arbeitsplatz) s << QString::number(e.bereich);
    return s;
  }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  int64_t sprachen = 0, sport = 0, englisch = 0, yoga = 0;
};

// Each course stands for one reason to be listed or left out: A-2026 is the plain case, B-2025
// begins the year before and is external, C-fertig is fully debited, D-leer has no enrolment,
// E-ohne has group -1 and F-waise a group that does not exist. E-ohne appears in none of the
// results, although its enrolment is open.
TEST_F(KursSollstellungTest, AbfrageNachZeitOrtDozentUndArt) {
  const int64_t a = Kurs(QStringLiteral("A-2026"), QStringLiteral("12.01.2026"), 20260112, 20260330, englisch);
  offen(a);
  const int64_t b = Kurs(QStringLiteral("B-2025"), QStringLiteral("01.11.2025"), 20251101, 20260215, yoga, true);
  offen(b);
  const int64_t c = Kurs(QStringLiteral("C-fertig"), Wert(), 20260301, 20260401, englisch, false, true);
  belastet(c);
  Kurs(QStringLiteral("D-leer"), QStringLiteral("01.02.2026"), 20260201, 20260202, yoga, false, true);
  const int64_t e = Kurs(QStringLiteral("E-ohne"), QStringLiteral("01.02.2026"), 20260201, 20260202, -1);
  offen(e);
  const int64_t f = Kurs(QStringLiteral("F-waise"), QStringLiteral("01.02.2026"), 20260201, 20260202, 999);
  offen(f);

  Sollstellungskriterien k;
  k.beginn_von = 20260101;
  k.beginn_bis = 20261231;
  // B-2025 begins on 20251101, before the range. C-fertig and D-leer begin inside it but have no
  // open enrolment.
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(k, false)), (QStringList{"A-2026", "F-waise"}));
  // Year mode: a course that begins the year before and ends in it.
  Sollstellungskriterien j;
  j.jahr = 2026;
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(j, false)), (QStringList{"A-2026", "B-2025", "F-waise"}));
  // The year is taken as given: 26 is not read as 2026 and finds nothing.
  j.jahr = 26;
  EXPECT_TRUE(Sollstellung_Kurse_lesen(j, false).empty());
  // Only end bounds; none at all.
  Sollstellungskriterien ende;
  ende.ende_bis = 20260228;
  // A-2026 ends on 20260330, after the bound, while B-2025 (20260215) and F-waise (20260202) end
  // before it.
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(ende, false)), (QStringList{"B-2025", "F-waise"}));
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen({}, false)), (QStringList{"A-2026", "B-2025", "F-waise"}));
  // Follow-up: repeatable courses with every enrolment debited, or none at all.
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen({}, true)), (QStringList{"C-fertig", "D-leer"}));
  // Venue, lecturer, class and group.
  Sollstellungskriterien ort;
  // 1 selects the external courses and 2 the others, so the two results together give the
  // unfiltered list.
  ort.ort = 1;
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(ort, false)), (QStringList{"B-2025"}));
  ort.ort = 2;
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(ort, false)), (QStringList{"A-2026", "F-waise"}));
  Sollstellungskriterien klasse;
  klasse.klasse = sport;
  // B-2025 belongs to the class through its group Yoga. F-waise stays listed under a class filter
  // because its group has no record; the group filter added below drops it.
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(klasse, false)), (QStringList{"B-2025", "F-waise"}));
  klasse.klasse = sprachen;
  klasse.gruppe = englisch;
  EXPECT_EQ(Nummern(Sollstellung_Kurse_lesen(klasse, false)), (QStringList{"A-2026"}));
  // The null first name checks that the lecturer's display name is the bare surname, with no
  // separator left over.
  const int64_t doz = Hauptdatenbank().einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) "
                                                                "values ('Lehrer', null);"));
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_id] = ? where [kur_id] = ?;"),
                              {Wert(doz), Wert(b)});
  Sollstellungskriterien dozent;
  dozent.doz_id = doz;
  const auto mit_dozent = Sollstellung_Kurse_lesen(dozent, false);
  ASSERT_EQ(mit_dozent.size(), 1u);
  EXPECT_EQ(mit_dozent[0].dozent, u"Lehrer");
  EXPECT_EQ(mit_dozent[0].beginn, u"01.11.2025");
  // The first follow-up course is C-fertig, inserted with a null begin text. Unlike the sorted
  // comparisons, this line relies on the query's own order.
  EXPECT_EQ(Sollstellung_Kurse_lesen({}, true)[0].beginn, u"o.A.");
}

TEST_F(KursSollstellungTest, SollstellungAusDemDialog) {
  const int64_t kurs = Kurs(QStringLiteral("A-1"), QStringLiteral("12.01.2026"), 20260112, 20260330, englisch);
  offen(kurs);
  offen(kurs);
  // Has to be set before the dialog is activated, which picks the course to select from it.
  G.Kurs_ID = kurs;
  KursSollstellung dialog;
  ASSERT_TRUE(dialog.aktivieren());
  ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1);
  EXPECT_TRUE(dialog.ListView1->topLevelItem(0)->isSelected());
  EXPECT_TRUE(dialog.Command2[0]->isEnabled());
  EXPECT_TRUE(dialog.Command3->isEnabled());
  // No: nothing locked, nothing debited.
  meldungen.antworten({AntwortNein});
  QTest::mouseClick(dialog.Command2[0], Qt::LeftButton);
  EXPECT_TRUE(Sperren_lesen().empty());
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 0);
  QTest::mouseClick(dialog.Command2[0], Qt::LeftButton);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 2);
  EXPECT_EQ(Abweichende_Salden(), 0);
  EXPECT_TRUE(eigene_sperren().isEmpty());
  // With no open enrolment left the course drops out of the list, and without a selection the
  // debit button is disabled.
  EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(dialog.Command2[0]->isEnabled());
  const QStringList texte = meldungen.texte();
  // The three texts are the refused question, the same question again and the closing message,
  // hence index 2 for the result.
  ASSERT_EQ(texte.size(), 3);
  EXPECT_EQ(texte[0], u"Möchten Sie die Sollstellung für den markierten Kurs durchführen?");
  EXPECT_TRUE(texte[2].startsWith(u"Die Teilnahmegebühren wurden den Teilnehmerkonten belastet."));
}

TEST_F(KursSollstellungTest, GesperrteTeilnehmerVerhindernDenLauf) {
  const int64_t kurs = Kurs(QStringLiteral("A-1"), QStringLiteral("12.01.2026"), 20260112, 20260330, englisch);
  offen(kurs);
  G.Kurs_ID = kurs;
  KursSollstellung dialog;
  dialog.aktivieren();
  // Another workstation edits a participant.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  bool ok = false;
  QString meldung;
  // The lock is recorded for the workstation named in G at this moment, so G.Arbeitsplatz is
  // switched before the call and back again before the click.
  Sperre_setzen(QStringLiteral("ANDERER"), 2, 5, Bereich::Teilnehmer, ok, meldung);
  ASSERT_TRUE(ok);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  QTest::mouseClick(dialog.Command2[0], Qt::LeftButton);
  // The first message is the question and the second the refusal, which has to name the
  // workstation holding the lock.
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_TRUE(meldungen.meldungen()[1].text.contains(u"PLATZ2"));
  EXPECT_EQ(meldungen.meldungen()[1].stil, Kritisch);
  EXPECT_TRUE(eigene_sperren().isEmpty());
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 0);
  // The course is locked for a debit elsewhere: the area lock taken is given back.
  Sperren_alle_loeschen();
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  Sperre_setzen(QStringLiteral("ANDERER"), 2, kurs, Bereich::Kurse, ok, meldung);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  QTest::mouseClick(dialog.Command2[0], Qt::LeftButton);
  EXPECT_TRUE(eigene_sperren().isEmpty());
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen];")), 0);
}

TEST_F(KursSollstellungTest, ListeDruckenUndExportieren) {
  // The slash and the dot in the number test the export file name: both are dropped there and the
  // hyphen stays, giving K-123b. The printed list shows the number unchanged.
  const int64_t kurs = Kurs(QStringLiteral("K-12/3.b"), QStringLiteral("12.01.2026"), 20260112, 20260330, englisch);
  offen(kurs);
  G.Kurs_ID = kurs;
  KursSollstellung dialog;
  dialog.aktivieren();
  QTest::mouseClick(dialog.Command3, Qt::LeftButton);
  ASSERT_EQ(meldungen.texte().size(), 2);
  EXPECT_TRUE(meldungen.texte()[0].startsWith(u"Möchten Sie die Liste der Sollstellungen zu diesem Kurs auf "));
  EXPECT_EQ(meldungen.texte()[1], u"Liste wurde gedruckt.");
  const QStringList seiten = PDF_Seiten(ordner.filePath(QStringLiteral("druck.pdf")));
  ASSERT_EQ(seiten.size(), 1);
  EXPECT_TRUE(seiten[0].contains(u"K-12/3.b"));

  QTest::mouseClick(dialog.Command4, Qt::LeftButton);
  const QString datei = G.Einrichtungsordner + QStringLiteral("Export/Sollstellung_K-123b_20261226.dat");
  EXPECT_TRUE(QFile::exists(datei)) << datei.toStdString();
  // The recorder keeps adding up: two texts from printing, two more from exporting.
  ASSERT_EQ(meldungen.texte().size(), 4);
  EXPECT_EQ(meldungen.texte()[2], u"Möchten Sie die Sollstellungsliste zu diesem Kurs exportieren??");
  EXPECT_TRUE(meldungen.texte()[3].startsWith(u"Teilnehmerliste wurde exportiert. "));
  // Closing keeps the filters for the next opening.
  QTest::mouseClick(dialog.Command1, Qt::LeftButton);
  // Name filters of entryList ignore case by default, so the file is found whatever the case of
  // its name on disk.
  EXPECT_FALSE(QDir(G.Einrichtungsordner).entryList({QStringLiteral("Kursvorwahl.dat")}, QDir::Files).isEmpty());
}

TEST_F(KursSollstellungTest, VorschauUndKursdatenAusDemKontextmenue) {
  const int64_t kurs = Kurs(QStringLiteral("V-1"), QStringLiteral("12.01.2026"), 20260112, 20260330, englisch);
  offen(kurs);
  G.Kurs_ID = kurs;
  KursSollstellung dialog;
  dialog.aktivieren();
  int seiten = -1;
  QStringList gezeigt;
  // Stands in for showing a dialog modally. The page counter is read while the preview is open,
  // since that is when its value matters.
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << QString::fromLatin1(d.metaObject()->className());
    seiten = G.Seitenzaehler;
    return int(QDialog::Rejected);
  });
  G.Seitenzaehler = 7; // left over from an earlier output
  dialog.Pop_Kurse1[4]->trigger();
  // One page and not eight: the preview restarts the counter instead of counting on from 7.
  EXPECT_EQ(seiten, 1);
  EXPECT_EQ(G.Anzeige_Auswertung, 0);
  // The course form, as the program registers it.
  Fenster_registrieren(Fensterart::Kursbearbeitung, [&](QWidget*, Aktivierbar*) {
    gezeigt << QStringLiteral("Kursbearbeitung %1 %2").arg(G.Kurs_ID).arg(G.Aufrufmodus_Kurs);
    return 0;
  });
  dialog.Pop_Kurse1[1]->trigger();
  // The registered function refers to local variables of this test and must not stay registered
  // after it ends.
  Fenster_registrieren(Fensterart::Kursbearbeitung, {});
  // From the course form: the dialog opens with that course selected.
  G.Kurs_ID = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    auto& k = static_cast<KursSollstellung&>(d);
    // Gives "1 1" when one course is selected and the debit button is enabled.
    gezeigt << QStringLiteral("%1 %2").arg(k.ListView1->selectedItems().size()).arg(k.Command2[0]->isEnabled());
    return int(QDialog::Rejected);
  });
  KursSollstellung_zeigen(nullptr, kurs);
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, (QStringList{QStringLiteral("velkaro::Anzeige"), QStringLiteral("Kursbearbeitung %1 10").arg(kurs),
                                  QStringLiteral("1 1")}));
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

TEST_F(KursSollstellungTest, VorbelegungOhneGespeicherteAuswahl) {
  // Set before the dialog is built; with repeated debits not allowed, the second debit button has
  // to be hidden.
  G.Mehrfachsollstellung_erlaubt = false;
  KursSollstellung dialog;
  dialog.aktivieren();
  EXPECT_TRUE(dialog.Option1[1]->isChecked());
  EXPECT_EQ(dialog.Text1[0]->text(), u"01.01.2026");
  EXPECT_EQ(dialog.Text1[1]->text(), u"31.12.2026");
  EXPECT_FALSE(dialog.Combo1[0]->isEnabled());
  EXPECT_EQ(dialog.Combo1[0]->currentText(), u"2026");
  EXPECT_EQ(dialog.Combo1[1]->currentText(), u"ALLE");
  EXPECT_EQ(dialog.Combo2->currentText(), u"ALLE");
  EXPECT_EQ(dialog.Combo3->count(), 1);
  // isHidden also works before the dialog is shown, when isVisible would be false for every
  // widget.
  EXPECT_TRUE(dialog.Command2[1]->isHidden());
  // A wrong date is refused when the box is left.
  dialog.show();
  dialog.activateWindow();
  // The date check hangs on a change of focus, which Qt delivers only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Text1[2]->setFocus();
  QTest::keyClicks(dialog.Text1[2], QStringLiteral("31,02,2026"));
  dialog.Text1[3]->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(meldungen.texte().isEmpty());
  EXPECT_EQ(meldungen.texte().last(), G.Meldung_Datumsfehler);
  // The commas have become dots, yet the refused date stays in the box for the user to correct.
  EXPECT_EQ(dialog.Text1[2]->text(), u"31.02.2026");
}

} // namespace
