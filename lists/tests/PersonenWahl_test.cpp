// The person selection: its criteria by the participants they return, the lecturers'
// letters, the dialog's modes and checks, and the statement runs over the marked
// participants (namesakes, deleted ones, page numbering).
#include "lists/PersonenWahl.h"

#include "Listendaten.h"
#include "core/Codes.h"
#include "core/Fenster.h"
#include "lists/Personenlauf.h"
#include "templates/Empfaengerdatei.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Gives each test three visible participants, one deleted participant, two lecturers and three
// courses. The tests address list rows by position and count on the order Adler, Müller 1, Müller
// 2 (rows 0 to 2), so another participant here, or a changed name, shifts the rows and the
// expected counts.
class Personenwahl : public Listentest {
protected:
  void SetUp() override {
    Listentest::SetUp();
    Datenbank& db = Hauptdatenbank();
    englisch = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse]) "
                                           "values ('Englisch', 'ENG', 0);"));
    yoga = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], [art_klasse]) "
                                       "values ('Yoga', 'YOG', 0);"));
    // Both English courses keep the default start in January; only the yoga course is moved below.
    // This separation is what the course start criteria are tested against.
    kurs_e = Kurs_anlegen({{"kur_nummer", QStringLiteral("E-1")},
                           {"kur_gebühr_intern", 100},
                           {"kur_gebühr_extern", 100}}); // begins 12.01.2026
    kurs_y = Kurs_anlegen(
        {{"kur_nummer", QStringLiteral("Y-1")}, {"kur_gebühr_intern", 100}, {"kur_gebühr_extern", 100}});
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ? where [kur_id] = ?;"),
                  {Wert(englisch), Wert(kurs_e)});
    // The start date is stored as a yyyymmdd number, here 1 June 2026, so a date range is a plain
    // comparison of integers.
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ?, [kur_beginndatum_def] = 20260601 "
                                 "where [kur_id] = ?;"),
                  {Wert(yoga), Wert(kurs_y)});
    adler = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")}, {"tln_ort", QStringLiteral("Bonn")}});
    mueller1 = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller")}});
    // Has no enrolment at all. It must appear when no criterion is set or the name matches, and
    // must stay out of every result that depends on a course.
    mueller2 = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller")}});
    // A third Müller who is also enrolled in an English course. The name, course group and course
    // start criteria would each find this row if the deletion flag were not respected.
    geloescht = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller")}});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"), {Wert(geloescht)});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_geburtsdatum_def] = 19800505 where [tln_id] = ?;"),
                  {Wert(adler)});
    // Adler: English (January) and yoga (June); Müller 1: yoga and two English courses.
    const int64_t kurs_e2 = Kurs_anlegen(
        {{"kur_nummer", QStringLiteral("E-2")}, {"kur_gebühr_intern", 100}, {"kur_gebühr_extern", 100}});
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ? where [kur_id] = ?;"),
                  {Wert(englisch), Wert(kurs_e2)});
    Kursteilnahme_anlegen(kurs_e, adler);
    Kursteilnahme_anlegen(kurs_y, adler);
    Kursteilnahme_anlegen(kurs_y, mueller1);
    Kursteilnahme_anlegen(kurs_e, mueller1);
    // The second English enrolment makes Müller 1 match the English group and the January start
    // twice, so a query that returned one row per enrolment would list the person twice.
    Kursteilnahme_anlegen(kurs_e2, mueller1);
    Kursteilnahme_anlegen(kurs_e, geloescht);
    // Maier is inserted before Berg, so order of creation and order of name differ and a test can
    // tell them apart.
    db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values ('Maier', 'Max');"));
    db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values ('Berg', 'Bea');"));
  }
  // Keeps the order in which the rows are loaded, so comparing with an expected vector checks the
  // sorting and the absence of duplicates as well as the matches. The kind is 1 for participants
  // and 2 for lecturers.
  static std::vector<int64_t> ids(const Listenabfrage& a, int art = 1) {
    std::vector<int64_t> r;
    for (const Personeneintrag& e : Personen_laden(art, a)) r.push_back(e.id);
    return r;
  }
  // The text goes through UTF-8 so that umlauts in the search texts survive. Codes used here: 10
  // name, 20 number, 30 course start, 40 course group, 50 town, 60 birth date.
  static Personenkriterium k(int code, const char* text = "", int32_t von = 0, int32_t bis = 0, int64_t gruppe = 0) {
    return {code, QString::fromUtf8(text), von, bis, gruppe};
  }
  // The constructor takes no arguments; the mode travels through the global, which therefore has
  // to be set before the dialog is built. Opening a second dialog overwrites the mode of one that
  // is still open.
  std::unique_ptr<PersonenWahl> oeffnen(int modus) {
    G.Aufrufmodus_Listen = modus;
    G.Datensatz_ID = 0;
    return std::make_unique<PersonenWahl>();
  }
  // Clears first, so exactly the given rows end up marked. A row past the end yields a null item,
  // so callers must know the length of the list.
  static void markieren(PersonenWahl& d, std::initializer_list<int> zeilen) {
    d.ListView1->clearSelection();
    for (int z : zeilen) d.ListView1->topLevelItem(z)->setSelected(true);
  }
  int64_t englisch = 0, yoga = 0, kurs_e = 0, kurs_y = 0, adler = 0, mueller1 = 0, mueller2 = 0, geloescht = 0;
};

TEST_F(Personenwahl, KriterienLiefernJedePersonEinmal) {
  struct Fall {
    const char* name;
    Personenkriterium z1, z2;
    std::vector<int64_t> erwartet;
  };
  // A default criterion restricts nothing. The lower case "müller" must find "Müller", which
  // covers case folding of the umlaut too. Without a star the whole name has to match: "a*" finds
  // Adler, "a" finds nobody.
  const std::vector<Fall> faelle = {
      {"keine: alle ausser geloeschten", {}, {}, {adler, mueller1, mueller2}},
      {"Name ohne Platzhalter", k(10, "müller"), {}, {mueller1, mueller2}},
      {"Name mit Stern", k(10, "a*"), {}, {adler}},
      {"Name ohne Stern trifft nur ganz", k(10, "a"), {}, {}},
      {"Nummer ohne Teilnehmer", k(20, "9999"), {}, {}},
      {"Kursgruppe", k(40, "", 0, 0, englisch), {}, {adler, mueller1}},
      {"Wohnort", k(50, "bonn"), {}, {adler}},
      {"Geburtsdatum", k(60, "", 19800101, 19801231), {}, {adler}},
      {"Kursbeginn", k(30, "", 20260101, 20260131), {}, {adler, mueller1}},
      // Both conditions on one and the same enrolment.
      {"Gruppe und Beginn", k(40, "", 0, 0, yoga), k(30, "", 20260501, 20260630), {adler, mueller1}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(ids(Personen_SQL_bilden(f.z1, f.z2)), f.erwartet) << f.name;
  // English enrolments that start in June: none, though Adler has yoga in June.
  EXPECT_TRUE(ids(Personen_SQL_bilden(k(40, "", 0, 0, englisch), k(30, "", 20260501, 20260630))).empty());
  // The id is only known at run time. The temporary byte array lives until the end of this
  // statement, and k copies it into a QString before that.
  EXPECT_EQ(ids(Personen_SQL_bilden(k(20, QString::number(adler).toLatin1().constData()), {})),
            std::vector<int64_t>{adler});
  // Lecturers by letter.
  EXPECT_EQ(Personen_laden(2, Dozenten_SQL_bilden(QChar(u'M'))).size(), 1u);
  // A null character means no letter filter. Berg comes first although created second, so the list
  // is sorted by name.
  EXPECT_EQ(Personen_laden(2, Dozenten_SQL_bilden(QChar())).front().name, u"Berg, Bea");
}

// The checks run in sequence on one dialog, and each step builds on the field contents the
// previous one left behind.
TEST_F(Personenwahl, ModiUndPruefungen) {
  auto d = oeffnen(10);
  EXPECT_EQ(d->windowTitle(), u"Teilnehmerauswahl");
  EXPECT_EQ(d->Combo2->currentText(), u"Kontoauszug");
  EXPECT_EQ(d->ListView1->topLevelItemCount(), 3);
  // Printing depends on a marked row, and nothing is marked yet.
  EXPECT_FALSE(d->Command2->isEnabled());
  markieren(*d, {0});
  EXPECT_TRUE(d->Command2->isEnabled());
  // Stays disabled in mode 10 even with a row marked; modes 11 and 20 enable it, as the form
  // letter tests show.
  EXPECT_FALSE(d->Command6->isEnabled());
  // Row 2 without row 1, and a number that is none.
  d->Combo4->setCurrentIndex(1);
  // The second row is filled in, so the refusal comes from the unused first row and not from an
  // empty field.
  d->Text2[0]->setText(QStringLiteral("x"));
  EXPECT_FALSE(d->Selektierung_anwenden());
  EXPECT_EQ(meldungen.texte().last(), u"Bei nur einem Selektierkriterium verwenden Sie hierfür bitte 'Selektierung1'");
  d->Combo4->setCurrentIndex(0);
  // Index 2 is the number criterion. The text "1x" begins with a digit but is not a number as a
  // whole, and must be refused.
  d->Combo3->setCurrentIndex(2);
  d->Text1[0]->setText(QStringLiteral("1x"));
  EXPECT_FALSE(d->Selektierung_anwenden());
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie die Nummer als Zahl.");
  // A birth date needs both a from and a to field. The second has not been filled, so the
  // completeness message comes before any comparison of dates.
  d->Combo3->setCurrentIndex(6); // birth date
  EXPECT_FALSE(d->Selektierung_anwenden());
  EXPECT_EQ(meldungen.texte().last(), u"Bitte füllen Sie alle Sichfelder aus.");
  d->Text1[0]->setText(QStringLiteral("31.12.1980"));
  // The two-digit year counts as 1980, which makes the range run backwards from 31 December to 1
  // January.
  d->Text1[1]->setText(QStringLiteral("1.1.80"));
  EXPECT_FALSE(d->Selektierung_anwenden());
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie die Datumfelder chronologisch.");
  d->Text1[0]->setText(QStringLiteral("1.1.80"));
  d->Text1[1]->setText(QStringLiteral("31.12.1980"));
  // Adler's 5 May 1980 (19800505) lies between 19800101 and 19801231; the others do not match.
  ASSERT_TRUE(d->Selektierung_anwenden());
  ASSERT_EQ(d->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(d->ListView1->topLevelItem(0)->text(0), u"Adler, Eva");
  // An accepted date is written back in full form: "1.1.80" becomes "01.01.1980".
  EXPECT_EQ(d->Text1[0]->text(), u"01.01.1980");

  auto l = oeffnen(20);
  EXPECT_EQ(l->windowTitle(), u"Dozentauswahl");
  EXPECT_EQ(l->Combo2->count(), 1);
  EXPECT_EQ(l->Combo2->currentText(), u"Schriftverkehr");
  // The letter buttons count from A = 0, so M is 12.
  l->Command4[12]->click(); // "M"
  ASSERT_EQ(l->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(l->ListView1->topLevelItem(0)->text(0), u"Maier, Max");
  // Drops the letter filter and brings both lecturers back.
  l->Command5->click();
  EXPECT_EQ(l->ListView1->topLevelItemCount(), 2);
}

TEST_F(Personenwahl, KontoauszuegeFuerNamensvetternUndGeloeschte) {
  Buchung_anlegen(mueller1, -1000, QStringLiteral("Gebühr"));
  auto d = oeffnen(10);
  ASSERT_EQ(d->ListView1->topLevelItemCount(), 3);
  // The two namesakes (rows 1 and 2): two files, the second with its id.
  markieren(*d, {1, 2});
  ASSERT_TRUE(d->Exportieren());
  const QString ordner = G.Einrichtungsordner + QStringLiteral("Export/");
  // The umlaut is left out of the file name. Both namesakes would get this same name, so the
  // second file carries the participant id to keep it from replacing the first.
  const QString erste = ordner + QStringLiteral("KtoAusz_Mller_Eva_20261226.dat");
  const QString zweite = ordner + QStringLiteral("KtoAusz_Mller_Eva_%1_20261226.dat").arg(mueller2);
  EXPECT_TRUE(QFile::exists(erste));
  EXPECT_TRUE(QFile::exists(zweite));
  EXPECT_EQ(Exportzeilen(erste)[1], QStringLiteral("ID\t%1").arg(mueller1));
  EXPECT_EQ(Exportzeilen(zweite)[1], QStringLiteral("ID\t%1").arg(mueller2));
  EXPECT_TRUE(meldungen.texte().last().startsWith(u"Die Exportdateien wurde erstellt."));
  // The deleted namesake is not in the list at all.
  for (int i = 0; i < d->ListView1->topLevelItemCount(); ++i)
    EXPECT_NE(d->ListView1->topLevelItem(i)->text(2), QString::number(geloescht));

  // Printing: each statement its own job, numbered from page 1.
  G.Seitenzaehler = 5;
  // The counter starts at 5 to expose a missing reset: three one-page statements counted onwards
  // would end at 8, whereas restarting for each one ends at 1.
  markieren(*d, {0, 1, 2});
  ASSERT_TRUE(d->Drucken());
  EXPECT_EQ(G.Seitenzaehler, 1);
  EXPECT_TRUE(PDF_Seiten(pdf).join(u'\f').contains(u"Seite 1"));
  EXPECT_EQ(meldungen.texte().last(), u"Ausdruck wurde erstellt.");

  // A participant removed meanwhile: its message, no completion message.
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {Wert(adler)});
  // The list was not reloaded, so row 0 still carries the id of the deleted Adler and the run
  // meets a participant that no longer exists.
  markieren(*d, {0, 1});
  EXPECT_FALSE(d->Drucken());
  EXPECT_EQ(meldungen.texte().last(),
            u"Beim Ausgeben des Kontoauszuges trat ein Fehler auf. Teilnehmer nicht vorhanden.");
}

} // namespace

namespace {

TEST_F(Personenwahl, SerienbriefUebergibtDieMarkiertenAnDieVorlagen) {
  auto d = oeffnen(20);
  ASSERT_EQ(d->ListView1->topLevelItemCount(), 2);
  markieren(*d, {0, 1});
  ASSERT_TRUE(d->Command6->isEnabled());
  QStringList gezeigt, datei;
  // The handler stands in for the modal dialog and reads the recipient file at the moment the
  // templates dialog would be open. It captures locals by reference, so it has to be removed again
  // before they go out of scope.
  Modalanzeiger_setzen([&](QDialog& fenster) {
    gezeigt << QString::fromLatin1(fenster.metaObject()->className());
    QFile f(Empfaengerdatei());
    if (f.open(QIODevice::ReadOnly))
      datei = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return int(QDialog::Rejected);
  });
  // Succeeds although the dialog was rejected: the result reports the handover, not what the user
  // does with the templates.
  ASSERT_TRUE(d->Serienbrief());
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, QStringList{u"velkaro::Vorlagen"_qs});
  EXPECT_EQ(G.Empfaenger_vorgegeben, 1);
  EXPECT_EQ(G.Aufrufmodus_Vorlagen, Personenart::Dozenten);
  EXPECT_EQ(G.Vorlagenuebergabe[0], 120);
  // After empty parts are skipped, four lines remain: a first line not checked here, the number of
  // recipients, then one id per line in list order.
  ASSERT_EQ(datei.size(), 4);
  EXPECT_EQ(datei[1], u"2");
  EXPECT_EQ(datei[2], d->ListView1->topLevelItem(0)->text(2));
  EXPECT_EQ(datei[3], d->ListView1->topLevelItem(1)->text(2));
}

TEST_F(Personenwahl, OhneEmpfaengerdateiKeinSerienbrief) {
  auto d = oeffnen(11);
  markieren(*d, {0});
  ASSERT_TRUE(d->Command6->isEnabled());
  // The temp folder is a file: the recipients cannot be written.
  const QString temp = QFileInfo(Empfaengerdatei()).absolutePath();
  // The folder has to go first, because a file cannot be created where a directory of the same
  // name exists. With a plain file in its place, no path below it can be opened.
  QDir(temp).removeRecursively();
  QFile sperre(temp);
  ASSERT_TRUE(sperre.open(QIODevice::WriteOnly));
  sperre.close();
  bool gezeigt = false;
  Modalanzeiger_setzen([&](QDialog&) {
    gezeigt = true;
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(d->Serienbrief());
  Modalanzeiger_setzen({});
  // The failure must stop the action before the templates dialog appears; otherwise it would open
  // without its recipients.
  EXPECT_FALSE(gezeigt);
  EXPECT_EQ(meldungen.texte().last(),
            u"Bei der Dateierstellung der gewünschten Empfänger trat ein Fehler auf. Aktion abgebrochen.");
}

} // namespace

namespace {

TEST_F(Personenwahl, VorschauDerAuszuegeHintereinander) {
  auto d = oeffnen(10);
  markieren(*d, {0, 1});
  int seiten = 0;
  QStringList gezeigt;
  QTemporaryDir ordner;
  // The preview is inspected while its dialog would be open: the page counter is noted and the
  // pages are written to a PDF, to be examined after the call returns.
  Modalanzeiger_setzen([&](QDialog&) {
    seiten = G.Seitenzaehler;
    const QString pdf = ordner.filePath(QStringLiteral("vorschau.pdf"));
    if (Vorschau_als_PDF(pdf) > 0) gezeigt = PDF_Seiten(pdf);
    return int(QDialog::Rejected);
  });
  // A leftover value that must not leak in: the total seen by the handler has to be 2, not 11.
  G.Seitenzaehler = 9;
  d->Anzeigen();
  Modalanzeiger_setzen({});
  // One page per statement, one after the other, each numbered as its own printout.
  EXPECT_EQ(seiten, 2);
  ASSERT_EQ(gezeigt.size(), 2);
  for (const QString& seite : gezeigt) {
    EXPECT_TRUE(seite.contains(QStringLiteral("Kontoauszug")));
    // The whitespace after the digit matters, since "Seite 10" also contains "Seite 1" and would
    // hide numbering that simply ran on from 9.
    EXPECT_TRUE(seite.contains(QRegularExpression(QStringLiteral("Seite 1\\s"))));
  }
  EXPECT_EQ(G.Anzeige_Auswertung, 0);
}

} // namespace

TEST_F(Personenwahl, SpaltenanteileUndBildJePersonenart) {
  auto teilnehmer = oeffnen(10);
  // Qt holds back resize events for hidden widgets, so the dialog must be shown before the column
  // widths can follow the new size.
  teilnehmer->show();
  teilnehmer->ListView1->resize(1000, 300);
  // The columns take fixed shares of the list width: 40, 29 and 9 percent of 1000 here, and 40
  // percent of 500 gives the 200 below.
  EXPECT_EQ(teilnehmer->ListView1->columnWidth(0), 400);
  EXPECT_EQ(teilnehmer->ListView1->columnWidth(1), 290);
  EXPECT_EQ(teilnehmer->ListView1->columnWidth(2), 90);
  teilnehmer->ListView1->resize(500, 300);
  EXPECT_EQ(teilnehmer->ListView1->columnWidth(0), 200);
  // The alignment value may also hold vertical flags, so only the right-aligned bit is compared.
  EXPECT_EQ(teilnehmer->ListView1->headerItem()->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
  auto dozenten = oeffnen(20);
  ASSERT_GT(teilnehmer->ListView1->topLevelItemCount(), 0);
  ASSERT_GT(dozenten->ListView1->topLevelItemCount(), 0);
  const QIcon tln = teilnehmer->ListView1->topLevelItem(0)->icon(0);
  const QIcon doz = dozenten->ListView1->topLevelItem(0)->icon(0);
  ASSERT_FALSE(tln.isNull());
  ASSERT_FALSE(doz.isNull());
  // Compares pixels, because two icons loaded separately have different cache keys even when they
  // show the same picture.
  EXPECT_NE(tln.pixmap(16).toImage(), doz.pixmap(16).toImage());
  // Equal cache keys mean that the rows share one icon instead of each loading its own.
  for (int i = 0; i < teilnehmer->ListView1->topLevelItemCount(); ++i)
    EXPECT_EQ(teilnehmer->ListView1->topLevelItem(i)->icon(0).cacheKey(), tln.cacheKey());
}

TEST_F(Personenwahl, KontoauszugExportOhneEineDateiSagtDass) {
  auto d = oeffnen(10);
  markieren(*d, {0});
  // The answers are queued before the call that will ask for them. The first export creates the
  // file that the second one then finds in its way.
  meldungen.antworten({AntwortJa});
  ASSERT_TRUE(d->Exportieren());
  ASSERT_TRUE(meldungen.texte().last().startsWith(u"Die Exportdateien wurde erstellt."));
  // The same file again, and overwriting declined: nothing was exported.
  meldungen.antworten({AntwortJa, AntwortNein});
  // Declining to overwrite is not a failure, so the call still returns true; only the message
  // tells that nothing was written.
  ASSERT_TRUE(d->Exportieren());
  EXPECT_EQ(meldungen.texte().last(), u"Es wurde kein Kontoauszug exportiert.");
  EXPECT_FALSE(meldungen.texte().last().contains(u"Exportdateien"));
}
