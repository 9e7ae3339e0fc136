// The course form's fee debits, debit list and lecturer settlement, driven through
// its buttons and the participant menu on the demo installation; the bookings,
// balances, lecturer totals, files and printed pages are read back.
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "courses/Teilnahmen.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"
#include "courses/tests/Teilnahmen_hilfe.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Gives the first column of the first row, or -1 when the query finds no row, so a missing record
// fails a check for 0 instead of passing as an empty balance or an unset mark.
int64_t zahl_lesen(const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(Hauptdatenbank(), sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}
// Amounts are stored in cents and a debit counts negative: a fee of 95,00 leaves -9500. The value
// comes from the database, not from the form, so it shows what was really booked.
int64_t saldo(int64_t tln) {
  return zahl_lesen(QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"), {tln});
}
// The participant's bookings for the course as "amount/type", in booking order.
QStringList buchungen(int64_t tln, int64_t kurs) {
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [bch_betrag], [bch_bu_art] from [buchungen] where [bch_teilnehmer_id] = ? and "
                           "[bch_kurs_id] = ? order by [bch_id];"),
            {tln, kurs});
  // Stays empty when nothing was booked, which the tests use as proof that no debit took place. A
  // fee of 85,00 with a correction of +5,00 gives "-8500/10" followed by "-500/11".
  QStringList l;
  while (q.naechste()) l << QStringLiteral("%1/%2").arg(q.zahl(0)).arg(q.zahl(1));
  return l;
}
// Counts over every participant and course, so comparing it before and after an action also
// catches a booking made on the wrong account.
int64_t alle_buchungen() { return zahl_lesen(QStringLiteral("select count(*) from [buchungen];")); }
// The lecturer's fee and travel totals, "fee/travel".
QString Dozentensummen(int64_t doz) {
  // A total that was never set reads as the word null and so differs from a stored 0. Without
  // coalesce a single null would turn the whole joined text into null. An unknown lecturer gives
  // an empty string.
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select coalesce([doz_gesamt_honorar], 'null') || '/' || "
                           "coalesce([doz_gesamt_fahrtkosten], 'null') from [dozent] where [doz_id] = ?;"),
            {doz});
  return q.naechste() ? q.text(0) : QString();
}

} // namespace

// Fixture for the tests below. Printing ends in a PDF inside a temporary directory, so a test can
// read the pages back or take the absence of the file as proof that nothing was printed. Answers
// are handed to the recorder before a click, because the handler asks its questions while click()
// or trigger() is still running; the recorded texts add up over the whole test, hence the growing
// indexes and sizes.
class Kursausgaben : public Kursformulartest {
protected:
  void SetUp() override {
    Kursformulartest::SetUp();
    // Assigned after the base class's SetUp, so nothing done there can override the value the
    // tests run with.
    G.Mehrfachsollstellung_erlaubt = false;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test prints into a
    // directory that could not be made.
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("liste.pdf"));
    Druck_in_PDF_umleiten(pdf);
    // As the start-up leaves it: the lock file is there, without a lock of this user.
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, QString());
  }
  void TearDown() override {
    // Both redirections outlive the fixture unless cleared. The PDF path points into a directory
    // that is deleted with it, and the dialog handlers capture local variables of the test body by
    // reference, which are gone by now.
    Druck_in_PDF_umleiten({});
    Modalanzeiger_setzen({});
  }
  // Another user at another workstation edits the course.
  static void anderswo_bearbeitet(int64_t kur_id) {
    // Sperre_setzen takes the user as an argument but not the workstation, so both are swapped in
    // G for the call and put back afterwards; the form then goes on under the first user's name.
    const QString platz = G.Arbeitsplatz, name = G.Benutzername;
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    G.Benutzername = QStringLiteral("ANDERER");
    bool ok = false;
    QString meldung;
    Sperre_setzen(G.Benutzername, 2, kur_id, Bereich::Kurse, ok, meldung);
    ASSERT_TRUE(ok);
    G.Arbeitsplatz = platz;
    G.Benutzername = name;
  }
  // Counts by user name, so locks set under ANDERER are left out. The tests expect 0 after an
  // action, whether it went through or was broken off: the lock taken for it has to be given back
  // on both paths.
  static int eigene_sperren() {
    int n = 0;
    for (const Sperreintrag& e : Sperren_lesen())
      if (e.benutzer == G.Benutzername) ++n;
    return n;
  }
  QString exportpfad(const char* kursnummer) const {
    // Cuts a date written dd.mm.yyyy into year, month and day, so that the file name carries
    // yyyymmdd. It uses the day held in G, not the system clock.
    const QString d = G.Tagesdatum;
    return QDir(G.Einrichtungsordner)
        .filePath(QStringLiteral("Export/Sollstellung_%1_%2%3%4.dat")
                      .arg(QString::fromUtf8(kursnummer), d.mid(6, 4), d.mid(3, 2), d.left(2)));
  }

  // GoogleTest builds a new fixture object for each test, and QTemporaryDir deletes its directory
  // when destroyed, so no PDF from one test can satisfy a check in the next.
  QTemporaryDir ordner;
  QString pdf;
};

// Course 2 "27-SPA-01" (internal 85,00, external 95,00): Schäfer (2, external) not yet
// debited; Weiß (3, internal) enrolled with a correction of +5,00; Müller (1) enrolled
// and debited already.
TEST_F(Kursausgaben, SollstellungsknopfBelastetDieOffenenTeilnahmen) {
  ASSERT_EQ(Teilnahme_anlegen(3, 2), Aufnahme::Aufgenommen);
  ASSERT_EQ(Teilnahme_anlegen(1, 2), Aufnahme::Aufgenommen);
  // Has to be stored before the button is pressed, as the correction is booked together with the
  // fee.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = 500, [tna_begründung_korrektur] = 'Material' "
                     "where [tna_teilnehmer_id] = 3 and [tna_kurs_id] = 2;"));
  // Leaves one of the three enrolments debited beforehand, so the button should report two. The
  // balance is read after this step, so that it can serve as the reference for what the button
  // must not touch.
  Sollstellen(1, 2);
  const int64_t mueller_vorher = saldo(1);
  auto f = oeffnen(2);
  // One debited enrolment out of three does not make the course count as debited; the flag is
  // expected to turn true once none is open.
  EXPECT_FALSE(f->Kurs_sollgestellt);
  ASSERT_TRUE(f->Command16->isEnabled());

  // One answer is queued for two messages: the question uses it, the closing notice needs no
  // choice.
  rekorder.antworten({AntwortJa});
  f->Command16->click();
  ASSERT_EQ(
      rekorder.texte(),
      (QStringList{u"Möchten Sie die Sollstellung für den markierten Kurs durchführen?"_qs,
                   u"Die Teilnahmegebühren wurden den Teilnehmerkonten belastet.\n\nverarbeitete Teilnahmen: 2"_qs}));
  // The external participant is charged the external fee of 95,00, with no correction and
  // therefore a single booking.
  EXPECT_EQ(saldo(2), -9500);
  EXPECT_EQ(buchungen(2, 2), QStringList{u"-9500/10"_qs});
  // Internal fee and correction are booked apart but both lower the balance: -8500 - 500 = -9000.
  // A positive correction makes the course dearer.
  EXPECT_EQ(saldo(3), -9000);
  EXPECT_EQ(buchungen(3, 2), (QStringList{u"-8500/10"_qs, u"-500/11"_qs}));
  EXPECT_EQ(saldo(1), mueller_vorher);
  // The preparing call left a mark but no booking, so the empty list shows that the button skipped
  // this enrolment.
  EXPECT_TRUE(buchungen(1, 2).isEmpty());
  // The form shows the course debited and every enrolment with the debit mark.
  EXPECT_TRUE(f->Kurs_sollgestellt);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bild(f->ListView1->topLevelItem(i)), 3) << i;
    EXPECT_GT(Tag_Wert(Eintrag_Tag(f->ListView1->topLevelItem(i))), 0) << i;
  }
  EXPECT_EQ(gespeichert(2, "kur_sollstellung_durch"), u"TESTER");
  EXPECT_EQ(eigene_sperren(), 0);

  // Again: nothing is left to debit.
  const int64_t vorher = alle_buchungen();
  // The question still comes before the check for open enrolments, so an answer is needed here
  // too. click() does nothing on a disabled button; the message therefore also shows that the
  // button stayed usable.
  rekorder.antworten({AntwortJa});
  f->Command16->click();
  EXPECT_EQ(rekorder.texte().last(),
            u"Zu diesem Kurs wurden bereits alle Teilnahmen sollgestellt. Aktion vorzeitig abgebrochen.");
  EXPECT_EQ(alle_buchungen(), vorher);
  EXPECT_EQ(eigene_sperren(), 0);
}

// Course 3 "27-YOG-01": Weiß (3, internal) with a correction of -10,00, not debited.
TEST_F(Kursausgaben, MenueSolltEineTeilnahmeMitDenGezeigtenGebuehrenEinmal) {
  auto f = oeffnen(3);
  // Changed at another workstation after the form read it: the form's fee counts.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_gebühr_intern] = 9900 where [kur_id] = 3;"));
  // Confirms that the form still holds the old fee. The bookings further down must then show 6000
  // and not 9900.
  ASSERT_EQ(f->textfeld(Kursfeld::GebuehrIntern)->text(), u"60,00");
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->ListView1_Kontextmenue();
  // The handler opens the menu as a popup. It is closed again straight away, since the test needs
  // just the state the handler gave the entries and triggers them itself.
  f->PopUp_Teilnehmer1->hide();
  ASSERT_TRUE(f->Pop_Tln1[3]->isEnabled());
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[3]->trigger();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_TRUE(rekorder.texte()[0].startsWith(u"Möchten Sie die Teilnahmegebühr zu diesem Teilnehmer sollstellen?"));
  EXPECT_EQ(rekorder.texte()[1], u"Die Sollstellung wurde durchgeführt.");
  // A negative correction is a credit: -6000 + 1000 = -5000. It gets its own booking with the
  // opposite sign.
  EXPECT_EQ(saldo(3), -5000);
  EXPECT_EQ(buchungen(3, 3), (QStringList{u"-6000/10"_qs, u"1000/11"_qs}));
  EXPECT_EQ(zahl_lesen(QStringLiteral("select [tna_sollstellung] from [teilnahmen] where [tna_id] = 3;")), 1);
  EXPECT_EQ(eigene_sperren(), 0);
  // The list is read again: debited now, the entry is shut.
  auto* e = eintrag(f->ListView1, QStringLiteral("Weiß, Sabine"));
  ASSERT_TRUE(e);
  EXPECT_EQ(bild(e), 3);
  EXPECT_EQ(Eintrag_Tag(e), u"3");
  // The row is looked up and selected anew, because items from before the reload may no longer
  // exist.
  e->setSelected(true);
  f->ListView1_Kontextmenue();
  f->PopUp_Teilnehmer1->hide();
  EXPECT_FALSE(f->Pop_Tln1[3]->isEnabled());

  // A second click (the entry forced open) does nothing and asks nothing.
  f->Pop_Tln1[3]->setEnabled(true);
  f->Pop_Tln1[3]->trigger();
  EXPECT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(buchungen(3, 3).size(), 2);
}

// Both states are already stored when the form opens, so the handler can tell from what it has
// read and stays silent. The next test covers changes made after the reading, where the question
// still appears.
TEST_F(Kursausgaben, MenueSolltKeineGeloeschtenUndKeineSollgestellten) {
  struct Fall {
    const char* name;
    const char* sql;
  };
  const Fall faelle[] = {
      {"gelöscht", "update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = 3;"},
      {"sollgestellt", "update [teilnahmen] set [tna_sollstellung] = 1 where [tna_id] = 3;"},
  };
  for (const Fall& fall : faelle) {
    // Each case gets an installation and a recorder of its own, so the deletion mark of the first
    // cannot be the reason the second is refused. Locals are destroyed in reverse order, so the
    // form goes before the installation it works on.
    Testinstallation eigene(true);
    Meldungsrekorder meldungen;
    Hauptdatenbank().ausfuehren(QString::fromUtf8(fall.sql));
    const int64_t vorher = alle_buchungen();
    auto f = oeffnen(3);
    waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
    f->Pop_Tln1[3]->setEnabled(true);
    f->Pop_Tln1[3]->trigger();
    // Checked on the local recorder, not on the fixture's, and no answer was queued: even a
    // question would count as a failure.
    EXPECT_TRUE(meldungen.texte().isEmpty()) << fall.name;
    EXPECT_EQ(alle_buchungen(), vorher) << fall.name;
    EXPECT_EQ(saldo(3), 0) << fall.name;
  }
}

TEST_F(Kursausgaben, MenueNachAenderungAnAnderemArbeitsplatz) {
  // Debited meanwhile elsewhere: refused inside the debit, the list shows the mark.
  auto f = oeffnen(3);
  // Changed after the form was opened, so the row on screen still looks open. The question is
  // asked, and the refusal comes from the check against the database.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1 where [tna_id] = 3;"));
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[3]->trigger();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[1],
            u"Die Teilnahmegebühr dieses Teilnehmers wurde bereits sollgestellt. Aktion abgebrochen.");
  EXPECT_EQ(saldo(3), 0);
  EXPECT_TRUE(buchungen(3, 3).isEmpty());
  // The list is expected to be refreshed although the debit was refused; otherwise the outdated
  // row would invite another try.
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(Eintrag_Tag(f->ListView1->topLevelItem(0)), u"3");

  // Removed meanwhile: nothing to ask about; the list no longer shows it.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 0 where [tna_id] = 3;"));
  // Shows the enrolment as open again before it is deleted. Without this reload the row would keep
  // its debit mark, and the silence below could come from the mark instead of the missing
  // enrolment.
  f->Kurs_anzeigen(3);
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [teilnahmen] where [tna_id] = 3;"));
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->Pop_Tln1[3]->trigger();
  // Still the two texts from the first half: the missing enrolment brings up no question and no
  // message.
  EXPECT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(saldo(3), 0);
}

TEST_F(Kursausgaben, SollstellungslisteAlsExportdatei) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[7]->trigger();
  const QString pfad = exportpfad("27-YOG-01");
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[0], u"Möchten Sie die Liste der Sollstellungen zu diesem Kurs exportieren?");
  EXPECT_EQ(rekorder.texte()[1], u"Sollstellungsliste wurde exportiert. "_qs + Exportmeldung(pfad, 0));
  EXPECT_EQ(rekorder.meldungen()[1].stil, Information);
  QFile datei(pfad);
  ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << pfad.toStdString();
  // Read without text mode, which would turn CR LF into LF and hide a wrong line end. The amount
  // column is fee plus correction, 60,00 - 10,00 = 50,00; the empty field before it is the debit
  // date.
  const QByteArray inhalt = datei.readAll();
  datei.close();
  // Windows-1252 with CR LF: the head, the column titles and Weiß's row, not debited yet.
  EXPECT_EQ(inhalt, QByteArray("Titel\tSollstellungen pro Kurs\r\n"
                               "Kursklasse\tGesundheit\r\n"
                               "ID\t3\r\n"
                               "Kursgruppe\tYoga\r\n"
                               "Beschreibung\tHatha-Yoga am Morgen\r\n"
                               "KursNr\t27-YOG-01\r\n"
                               "lfd Nr\tID\tName\tPlz Ort\tintern/extern\tTelefon\tKursgeb\xfchr\tKorrektur\t"
                               "Sollstellung am\tBetrag\r\n"
                               "1\t3\tWei\xdf, Sabine\t12345 Musterstadt\tinterner Teilnehmer\t01234 1003\t60,00\t"
                               "-10,00\t\t50,00\r\n"));

  // Again, declining to overwrite: no file written, no word.
  QFile::remove(pfad);
  // An empty file takes the place of the export. Had the first export been left there, rewriting
  // it with the same content could not be told from leaving it alone; now a size of 0 proves that
  // nothing was written.
  QFile leer(pfad);
  ASSERT_TRUE(leer.open(QIODevice::WriteOnly));
  leer.close();
  // Answers are used in order: Yes to the export, No to overwriting. The overwrite question is
  // text 3, and a total of four shows that no success notice followed.
  rekorder.antworten({AntwortJa, AntwortNein});
  f->Pop_Tln1[7]->trigger();
  ASSERT_EQ(rekorder.texte().size(), 4);
  EXPECT_TRUE(rekorder.texte()[3].startsWith(u"Im Exportverzeichnis existiert bereits eine Datei"));
  EXPECT_EQ(QFileInfo(pfad).size(), 0);
}

TEST_F(Kursausgaben, SollstellungslisteGedrucktUndAngezeigt) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[5]->trigger();
  ASSERT_EQ(rekorder.texte(),
            (QStringList{u"Möchten Sie die Sollstellungsliste zu diesem Kurs auf "_qs + Druckername() + u" ausgeben?"_qs,
                         u"Liste wurde gedruckt."_qs}));
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  for (const char* erwartet : {"Sollstellungen pro Kurs", "27-YOG-01", "Hatha-Yoga am Morgen", "Kursgebühr"})
    EXPECT_TRUE(seiten[0].contains(QString::fromUtf8(erwartet))) << erwartet;
  // Column gaps in the extracted page text may be several spaces wide, so the pattern allows one
  // or more between the fields.
  EXPECT_TRUE(seiten[0].contains(QRegularExpression(QStringLiteral("1 +Weiß, Sabine +interner Teilnehmer +60,00"))))
      << seiten[0].toStdString();
  EXPECT_TRUE(seiten[0].contains(QRegularExpression(QStringLiteral("-10,00 +50,00"))));

  // The preview: no question; it cannot print again; the form is not reloaded after it.
  int gespeicherte_seiten = -1;
  QStringList gezeigt;
  // Runs in place of the modal dialog and returns as if the user had closed it. The page counter
  // is read in here because it matters while the preview is open, not after it has returned.
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << QString::fromLatin1(d.metaObject()->className());
    gespeicherte_seiten = G.Seitenzaehler;
    return int(QDialog::Rejected);
  });
  // With a start value of 7 the expected 1 can only come from a reset before the list is laid out;
  // a counter that ran on would be higher.
  G.Seitenzaehler = 7; // left over from an earlier output
  G.Anzeige_Auswertung = 10;
  f->textfeld(Kursfeld::Verpflegung)->setText(QStringLiteral("1,23")); // would be lost by a reload
  f->Pop_Tln1[6]->trigger();
  EXPECT_EQ(gezeigt, QStringList{u"velkaro::Anzeige"_qs});
  EXPECT_EQ(gespeicherte_seiten, 1);
  EXPECT_EQ(G.Anzeige_Auswertung, 0);
  // Still the question and the notice from printing: the preview added no message.
  EXPECT_EQ(rekorder.texte().size(), 2);
  EXPECT_FALSE(f->Rueckkehr_aus_Dialog);
  EXPECT_EQ(f->textfeld(Kursfeld::Verpflegung)->text(), u"1,23");
}

TEST_F(Kursausgaben, FehlschlagWirdNichtAlsErledigtGemeldet) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  // A printer file that cannot be written.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/nicht.pdf")));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[5]->trigger();
  // The question and one critical message, with no success notice after it.
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  EXPECT_EQ(rekorder.meldungen()[1].stil, Kritisch);
  EXPECT_FALSE(rekorder.texte().contains(u"Liste wurde gedruckt."_qs));
  // No preview of a list that failed.
  bool gezeigt = false;
  Modalanzeiger_setzen([&](QDialog&) {
    gezeigt = true;
    return int(QDialog::Rejected);
  });
  // An export directory that cannot be made: the facility directory has gone.
  const QString einrichtung = G.Einrichtungsordner;
  G.Einrichtungsordner = ordner.filePath(QStringLiteral("fehlt/E001/"));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[7]->trigger();
  // Put back before the next ASSERT, since a failing ASSERT leaves the test at once and would keep
  // the altered path in G.
  G.Einrichtungsordner = einrichtung;
  ASSERT_EQ(rekorder.meldungen().size(), 4u);
  EXPECT_EQ(rekorder.texte()[3], u"Die Exportdatei kann nicht erstellt werden. Aktion abgebrochen.");
  for (const QString& t : rekorder.texte())
    EXPECT_FALSE(t.startsWith(u"Sollstellungsliste wurde exportiert.")) << t.toStdString();
  EXPECT_FALSE(gezeigt);
}

TEST_F(Kursausgaben, ListenTestenDieKurssperreDerExportNicht) {
  auto f = oeffnen(3);
  // Locked after the form was opened, so the entries below have to look at the current locks and
  // cannot go by what was known at opening.
  anderswo_bearbeitet(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  bool gezeigt = false;
  Modalanzeiger_setzen([&](QDialog&) {
    gezeigt = true;
    return int(QDialog::Rejected);
  });
  // Exactly one new message per entry, and a critical one naming the holder: the lock is tested
  // before any question, for printing, preview and export entries alike. No answers are queued for
  // that reason.
  for (int eintrag : {5, 6, 9, 11, 12, 13, 14}) {
    const auto vorher = rekorder.meldungen().size();
    f->Pop_Tln1[eintrag]->trigger();
    ASSERT_EQ(rekorder.meldungen().size(), vorher + 1) << eintrag;
    EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
    EXPECT_TRUE(rekorder.meldungen().back().text.contains(u"ANDERER")) << rekorder.meldungen().back().text.toStdString();
  }
  EXPECT_FALSE(gezeigt);
  EXPECT_FALSE(QFile::exists(pdf));
  // A directory that was never made also yields an empty list, so the check holds whether or not
  // Export exists.
  EXPECT_TRUE(QDir(QDir(G.Einrichtungsordner).filePath(QStringLiteral("Export"))).entryList(QDir::Files).isEmpty());
  // The participant list's preview does not ask for the course.
  f->Pop_Tln1[10]->trigger();
  // The flag was still false after the loop, so it can only have been set by this entry.
  EXPECT_TRUE(gezeigt);
  // Nothing was taken: the other workstation's lock is the only one.
  ASSERT_EQ(Sperren_lesen().size(), 1u);
  // Unlike the entries in the loop, this export asks its question and goes through while the
  // course is locked elsewhere.
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[7]->trigger();
  EXPECT_TRUE(rekorder.texte().last().startsWith(u"Sollstellungsliste wurde exportiert. "));
  EXPECT_TRUE(QFile::exists(exportpfad("27-YOG-01")));
}

// Course 3 is held by Özdemir (2): lecturer fee 300,00, travel 15,00; totals 0.
TEST_F(Kursausgaben, DozentenabrechnungAusDemFormularEinmal) {
  auto f = oeffnen(3);
  ASSERT_TRUE(f->Command8->isEnabled());
  rekorder.antworten({AntwortJa});
  f->Command8->click();
  ASSERT_EQ(rekorder.texte(), (QStringList{u"Möchten Sie die Dozentenabrechnung zu diesem Kurs durchführen."_qs,
                                           u"Die Dozentabrechnung wurde druchgeführt."_qs}));
  EXPECT_EQ(rekorder.meldungen()[1].stil, Information);
  // The totals started at 0, so they now equal this one course: 300,00 as 30000 and 15,00 as 1500.
  EXPECT_EQ(Dozentensummen(2), u"30000/1500");
  EXPECT_EQ(gespeichert(3, "kur_dozent_abgerechnet"), u"1");
  EXPECT_TRUE(f->Dozent_abgerechnet);
  EXPECT_EQ(eigene_sperren(), 0);
  // The payment order went out at once, without a question.
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(PDF_Seiten(pdf).join(u' ').contains(u"Dozentenabrechnung"_qs));
  EXPECT_TRUE(PDF_Seiten(pdf).join(u' ').contains(u"300,00"_qs));
  // Removed so that the file checks below speak for the later clicks and not for this first print.
  QFile::remove(pdf);
  // Still offered: a second click offers the sheet again and settles nothing more.
  EXPECT_TRUE(f->Command8->isEnabled());
  rekorder.antworten({AntwortNein});
  f->Command8->click();
  ASSERT_EQ(rekorder.texte().size(), 3);
  EXPECT_EQ(rekorder.texte()[2], u"Möchten Sie die Dozentenabrechnung erneut drucken?");
  EXPECT_FALSE(QFile::exists(pdf));
  rekorder.antworten({AntwortJa});
  f->Command8->click();
  ASSERT_EQ(rekorder.texte().size(), 4);
  EXPECT_TRUE(PDF_Seiten(pdf).join(u' ').contains(u"Gesamtauszahlung"_qs));
  // Unchanged after the reprint; a second settlement would have made it 60000/3000.
  EXPECT_EQ(Dozentensummen(2), u"30000/1500");
}

TEST_F(Kursausgaben, DozentenabrechnungZweierArbeitsplaetzeZaehltEinmal) {
  // Opened before the other workstation settles, so this form keeps an outdated state for the
  // second half of the test.
  auto hier = oeffnen(3);
  // Both forms live in one process and share G, so whoever is entered there at the time of a click
  // is the acting user. The names must be switched before each form is used.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  G.Benutzername = QStringLiteral("ZWEITER");
  auto dort = oeffnen(3);
  rekorder.antworten({AntwortJa});
  dort->Command8->click();
  EXPECT_EQ(Dozentensummen(2), u"30000/1500");
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Benutzername = QStringLiteral("TESTER");
  // This form still shows the course unsettled: the settlement reads it again.
  EXPECT_FALSE(hier->Dozent_abgerechnet);
  rekorder.antworten({AntwortJa});
  hier->Command8->click();
  EXPECT_EQ(rekorder.texte().last(), u"Die Dozentenabrechnung wurde bereits durchgeführt. Aktion abgebrochen.");
  // Both forms report to the same recorder, so a count of one proves that just one of the two
  // clicks settled the course.
  EXPECT_EQ(rekorder.texte().count(u"Die Dozentabrechnung wurde druchgeführt."_qs), 1);
  EXPECT_EQ(Dozentensummen(2), u"30000/1500");
  EXPECT_TRUE(hier->Dozent_abgerechnet); // shown as stored now
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Kursausgaben, DozentenabrechnungOhneHonorarZeigtDieKostenseite) {
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_gebühr_dozent] = 0 where [kur_id] = 3;"));
  auto f = oeffnen(3);
  // Starts on the first page, so that ending on page 1 is the work of the handler and not the
  // initial state.
  f->TabStrip1->setCurrentIndex(0);
  // Yes starts the settlement, No says that the missing fee is not right. That breaks it off:
  // nothing is added, the course stays unsettled and the lock is released.
  rekorder.antworten({AntwortJa, AntwortNein});
  f->Command8->click();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[1], u"Es ist kein Dozentenhonorar erfasst, ist dies korrekt?");
  EXPECT_EQ(f->TabStrip1->currentIndex(), 1);
  EXPECT_FALSE(f->Dozent_abgerechnet);
  EXPECT_EQ(Dozentensummen(2), u"0/0");
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Kursausgaben, RechteUndModusGeltenAuchImHandler) {
  // Each action answered No at its first question: asked means it would have run.
  struct Aktion {
    const char* name;
    // Levels count downwards in power: 1 may do the most, and an action is allowed up to and
    // including this number.
    int hoechste_ebene;
    std::function<void(Kursbearbeitung&)> ausloesen;
    QString verweigerung = {}; // what a higher level is told; nothing when empty
  };
  const Aktion aktionen[] = {
      {"Command16", 3,
       [](Kursbearbeitung& f) {
         // The button is opened by force, so the click reaches the handler even at a level where
         // the form has disabled it.
         f.Command16->setEnabled(true);
         f.Command16->click();
       },
       Geldbewegung_verweigert()},
      {"Command8", 3,
       [](Kursbearbeitung& f) {
         f.Command8->setEnabled(true);
         f.Command8->click();
       },
       Berechtigung_verweigert()},
      {"Pop_Tln1(3)", 4,
       [](Kursbearbeitung& f) {
         waehlen(f.ListView1, QStringLiteral("Weiß, Sabine"));
         // This entry is also hidden at level 5, so it is made visible as well as enabled before
         // it is triggered.
         f.Pop_Tln1[3]->setVisible(true);
         f.Pop_Tln1[3]->setEnabled(true);
         f.Pop_Tln1[3]->trigger();
       }},
  };
  const int64_t vorher = alle_buchungen();
  for (int ebene = 1; ebene <= 5; ++ebene) {
    // Set before the form is opened, because the state of the buttons and the menu entry is
    // checked right after opening.
    G.Berechtigungen[0] = ebene;
    auto f = oeffnen(3);
    EXPECT_EQ(f->Command16->isEnabled(), ebene <= 3) << ebene;
    EXPECT_EQ(f->Command8->isEnabled(), ebene <= 3) << ebene;
    EXPECT_EQ(f->Pop_Tln1[3]->isVisible(), ebene <= 4) << ebene;
    for (const Aktion& a : aktionen) {
      const auto vorher_meldungen = rekorder.meldungen().size();
      rekorder.antworten({AntwortNein});
      a.ausloesen(*f);
      const bool darf = ebene <= a.hoechste_ebene;
      // One message is either the question or the refusal. At level 4, Command16 is refused with a
      // text and the menu entry still asks, so both give 1; at level 5 the menu entry has no
      // refusal text and gives 0.
      EXPECT_EQ(rekorder.meldungen().size() - vorher_meldungen, darf || !a.verweigerung.isEmpty() ? 1u : 0u)
          << a.name << " Ebene " << ebene;
      if (!darf && !a.verweigerung.isEmpty()) {
        EXPECT_EQ(rekorder.texte().last(), a.verweigerung) << a.name << " Ebene " << ebene;
      }
    }
  }
  EXPECT_EQ(alle_buchungen(), vorher);
  EXPECT_EQ(Dozentensummen(2), u"0/0");

  // Not while the course is edited, whatever the buttons say.
  G.Berechtigungen[0] = 1;
  auto f = oeffnen(3, 1);
  ASSERT_TRUE(f->Bearbeitung_aktiv);
  const auto vorher_meldungen = rekorder.meldungen().size();
  for (const Aktion& a : aktionen) a.ausloesen(*f);
  EXPECT_EQ(rekorder.meldungen().size(), vorher_meldungen);
  f->Command2_Click();
}

namespace {

TEST_F(Kursausgaben, TeilnehmerlistenAusDemTeilnehmermenue) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  rekorder.antworten({AntwortJa});
  f->Pop_Tln1[11]->trigger();
  const QString d = G.Tagesdatum;
  // Dated like the debit list's file but with another prefix, so exportpfad cannot supply this
  // name.
  const QString pfad =
      QDir(G.Einrichtungsordner)
          .filePath(QStringLiteral("Export/Teilnehmer_27-YOG-01_%1%2%3.dat").arg(d.mid(6, 4), d.mid(3, 2), d.left(2)));
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[0], u"Möchten Sie die Liste der Teilnehmer zu diesem Kurs exportieren?");
  EXPECT_EQ(rekorder.texte()[1], u"Teilnehmerliste wurde exportiert. "_qs + Exportmeldung(pfad, 0));
  QFile datei(pfad);
  ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << pfad.toStdString();
  // Splitting at LF leaves the CR at the end of each piece, which is why the expected texts end in
  // \r.
  const QList<QByteArray> zeilen = datei.readAll().split('\n');
  // Guards the access to index 9, the first participant row after the head and the column titles.
  ASSERT_GE(zeilen.size(), 10);
  EXPECT_EQ(zeilen[0], QByteArray("Titel\tTeilnehmerliste\r"));
  // Start and end of the row are compared separately, leaving the fields between them open. The
  // last amount is again 60,00 - 10,00 = 50,00.
  EXPECT_TRUE(zeilen[9].startsWith("1\t3\tWei\xdf, Sabine\t")) << zeilen[9].toStdString();
  EXPECT_TRUE(zeilen[9].endsWith("\tinterner Teilnehmer\t-10,00\t50,00\r")) << zeilen[9].toStdString();

  // The short form in the preview: no question, the preview window over the stored page.
  QStringList gezeigt;
  Modalanzeiger_setzen([&](QDialog& dialog) {
    gezeigt << QString::fromLatin1(dialog.metaObject()->className());
    return int(QDialog::Rejected);
  });
  f->Pop_Tln1[13]->trigger();
  EXPECT_EQ(gezeigt, QStringList{u"velkaro::Anzeige"_qs});
  EXPECT_EQ(rekorder.texte().size(), 2);
}

} // namespace
