// Every list, sheet and statistic on the generated demo facility, filled so that each
// runs over several pages, printed at several top and bottom margins: no word of the
// body in the footer band, no two words on top of each other, no rule below the
// footer rule, and no statement of the program's connections open while a page is
// drawn. And a print held in the middle of its pages keeps no other workstation from
// saving.
#include "core/Buchung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Texte.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Demo.h"
#include "core/Fenster.h"
#include "lists/Kurslistenlauf.h"
#include "lists/Listenausgabe.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenabfragen.h"
#include "lists/Wartelistenlauf.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "sheets/StammDrucken.h"
#include "statistics/Einzelkursstatistik.h"
#include "statistics/Gruppenstatistik.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkaro {
namespace {

using test::PDF_Woerter;
using test::PunkteProMm;
using test::Wort;

// One report as both page tests run it: a call that returns true on success and the facts to check
// it against.
struct Bericht {
  const char* name;
  int mindestseiten; // on the printer at the widest margins
  // Reports that exist only on paper ignore the target.
  std::function<bool(int ziel)> ausgeben;
  bool vorschau; // also served to the preview
};

int64_t wert(const char* sql) { return test::Zahl(QString::fromUtf8(sql)); }

// Gives each test its own demo facility, filled up by fuellen, with all printing diverted into one
// PDF. The ids chosen there are kept as members, so that the reports and the later bookings meet
// the same course, participant, group, class and lecturer.
class Berichtsseiten : public ::testing::Test {
protected:
  // Set up once for the whole suite, since a Qt process can hold only one application object.
  static void SetUpTestSuite() { test::Anwendung(); }

  void SetUp() override {
    ASSERT_TRUE(ordner.isValid());
    Demo_erzeugen(installation.einrichtungsordner(), QString::fromLatin1(test::Testinstallation::Passwort), 2026);
    pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
    // Each print writes to this same path, so a test has to remove or rename the file before it
    // prints again.
    Druck_in_PDF_umleiten(pdf);
    // Filling needs the demo's rows, as it picks its ids from them.
    fuellen();
  }
  // All of this is state of the process, not of the fixture. A page observer left in place would
  // refer to local variables of a finished test.
  void TearDown() override {
    Seitenende_beobachten({});
    Linien_aufzeichnen(false);
    PDF_Raender_setzen(6, 6);
    Druck_in_PDF_umleiten({});
    Vorschauseiten_freigeben();
  }

  // More of everything than the demo has, so every report fills pages: one course
  // with every participant, one participant in every course with many bookings, one
  // lecturer holding every course, every participant waiting for two groups, more
  // groups and lecturers, and balances both ways.
  void fuellen() {
    Datenbank& db = Hauptdatenbank();
    // The bulk changes are committed together.
    Transaktion t(db);
    kurs = wert("select min([kur_id]) from [kurse];");
    tln = wert("select min([tln_id]) from [teilnehmer];");
    // The group and the class are those of the chosen course, so the group and class statistics
    // find that course and its participants.
    gruppe = wert("select [kur_kursart_id] from [kurse] where [kur_id] = (select min([kur_id]) from [kurse]);");
    klasse = wert("select [art_zuordnung] from [kursart] where [art_id] = (select [kur_kursart_id] from [kurse] "
                  "where [kur_id] = (select min([kur_id]) from [kurse]));");
    // Read before the extra groups are added below, so this is a group the demo itself contains.
    // The condition on art_zuordnung keeps out entries that stand under no class.
    const int64_t andere = wert("select max([art_id]) from [kursart] where [art_zuordnung] > 0;");
    dozent = wert("select min([doz_id]) from [dozent];");
    // The NOT IN leaves existing enrolments alone, so no participant is enrolled twice in the
    // course.
    db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], [tna_korrekturbetrag]) "
                                 "select ?, [tln_id], 0 from [teilnehmer] where [tln_id] not in "
                                 "(select [tna_teilnehmer_id] from [teilnahmen] where [tna_kurs_id] = ?);"),
                  {Wert(kurs), Wert(kurs)});
    // The same from the other side. The pair of this course and this participant exists by now and
    // is passed over.
    db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], [tna_korrekturbetrag]) "
                                 "select [kur_id], ?, 0 from [kurse] where [kur_id] not in "
                                 "(select [tna_kurs_id] from [teilnahmen] where [tna_teilnehmer_id] = ?);"),
                  {Wert(tln), Wert(tln)});
    db.ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_id] = ?;"), {Wert(dozent)});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_warte1] = ?, [tln_warte2] = ?;"),
                  {Wert(gruppe), Wert(andere)});
    // Values as wide as their fields allow, beside the master sheet's right-hand captions.
    db.ausfuehren(QStringLiteral("update [kursart] set [art_bezeichnung] = 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW' "
                                 "where [art_id] in (?, ?);"),
                  {Wert(gruppe), Wert(andere)});
    // Only the participant whose master sheet is printed gets the long texts, 50 of the widest
    // letters each.
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_warte1_text] = ?, [tln_warte2_text] = ?, "
                                 "[tln_warte3_text] = ? where [tln_id] = ?;"),
                  {QString(50, u'W'), QString(50, u'W'), QString(50, u'W'), Wert(tln)});
    // Even ids get -1234 and odd ids 2345, so the lists of arrears and of overpayments both have
    // many rows. The chosen participant is left out, as the bookings below belong to that account.
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = case when [tln_id] % 2 = 0 then -1234 "
                                 "else 2345 end where [tln_id] <> ?;"),
                  {Wert(tln)});
    // All 60 groups are put under the one class, which lengthens the course structure and makes
    // the class run of the waiting list go through many groups.
    for (int i = 0; i < 60; ++i)
      db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_zuordnung], [art_kürzel]) "
                                  "values (?, ?, ?);"),
                   {QStringLiteral("Zusatzgruppe %1 langer Name").arg(i), Wert(klasse), QStringLiteral("Z%1").arg(i)});
    for (int i = 0; i < 40; ++i)
      db.einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_strasse], [doz_plz], "
                                  "[doz_ort], [doz_telefon], [doz_email]) values (?, 'Vorname', 'Lange Strasse 1', "
                                  "'50667', 'Köln', '0221 1', 'a@b.de');"),
                   {QStringLiteral("Dozentin %1").arg(i)});
    // The bookings follow after the commit, because they are written with the program's own
    // function and not with plain SQL.
    t.bestaetigen();
    for (int i = 0; i < 60; ++i) {
      Buchungssatz b;
      b.teilnehmer_id = tln;
      b.datum = QStringLiteral("02.03.2026");
      // Every third booking is a charge tied to the course: 20 times -4550 and 40 times 1250 give
      // -91000 + 50000 = -41000 in all.
      b.betrag = i % 3 == 0 ? -4550 : 1250;
      b.art = i % 3 == 0 ? 10 : 2;
      b.text = QStringLiteral("Buchung %1 mit einem Text").arg(i);
      if (b.art == 10) b.kurs_id = kurs;
      Buchung_schreiben(db, b);
    }
  }

  // Builds the table of reports afresh for each call. The entries hold copies of the choices and
  // ids, so they do not depend on the fixture's members later.
  std::vector<Bericht> berichte() const {
    auto liste = [](int art) {
      Listenwahl w;
      w.art = art;
      return w;
    };
    // Any result other than Ausgegeben counts as a failure, including a run that found nothing to
    // list.
    auto erfolgreich = [](Listenergebnis e) { return e == Listenergebnis::Ausgegeben; };
    // The sheets report through an int reference; this turns an unchanged 0 into true.
    auto status = [](const std::function<void(int&)>& f) {
      int s = 0;
      f(s);
      return s == 0;
    };
    Kurslistenwahl kl;
    kl.art = 1;
    Kurslistenwahl frei;
    frei.art = 2;
    // With nothing set this is the list of everybody waiting, unsorted, which prints a row for
    // each of the two marks.
    Wartelistenwahl alle;
    // A class without a group makes the class run, in which the statement is repeated for each
    // group.
    Wartelistenwahl mit_klasse;
    mit_klasse.klasse = klasse;
    Gruppenauswahl g;
    g.kursgruppe = gruppe;
    Gruppenauswahl k;
    k.kursklasse = klasse;
    // Local copies, because a lambda with a default capture would otherwise hold the this pointer
    // instead of the values.
    const int64_t kurs_ = kurs, tln_ = tln, dozent_ = dozent;
    // Makes the call for one art of list. The choice and its statement are built when the report
    // runs, once per print.
    auto person = [=](int art) {
      return [=](int ziel) {
        const Listenwahl w = liste(art);
        return erfolgreich(Listenart_waehlen(ziel, w, Listen_SQL_bilden(w), {}));
      };
    };
    // The last value of an entry decides whether the preview test uses it. The entries with false
    // take no target and go to the printer.
    return {
        {"Teilnehmerliste", 4, person(1), true},
        {"Dozentenliste", 2, person(2), true},
        {"Kursstruktur", 2, person(3), true},
        {"Rückstände", 2, person(10), true},
        {"Überzahlungen", 2, person(11), true},
        {"offene Sollstellungen", 2, person(12), true},
        {"gehaltene Kurse", 2, [=](int) { return erfolgreich(Liste_gehaltene_Kurse(dozent_)); }, false},
        {"Kursteilnahmen", 2, [=](int) { return erfolgreich(Liste_Kursteilnahmen(tln_)); }, false},
        {"Teilnehmerliste Beitrag", 2, [=](int ziel) { return erfolgreich(Teilnehmerliste_Beitrag(ziel, kurs_, {})); },
         true},
        {"Teilnehmerliste Kontakt", 2, [=](int ziel) { return erfolgreich(Teilnehmerliste_Kontakt(ziel, kurs_, {})); },
         true},
        {"Kontoauszug", 2, [=](int ziel) { return erfolgreich(Kontoauszug_ausgeben(ziel, tln_, {})); }, true},
        {"Sollstellungsliste", 2, [=](int ziel) { return erfolgreich(Sollstellungsliste_Kurs(ziel, kurs_, {})); }, true},
        {"Kursliste", 2,
         [=](int ziel) { return erfolgreich(Kursliste_ausgeben(ziel, Kurslisten_SQL_bilden(kl), kl, {})); }, true},
        {"freie Plätze", 2,
         [=](int ziel) { return erfolgreich(Liste_freie_Plaetze(ziel, Kurslisten_SQL_bilden(frei), frei, {})); }, true},
        {"Warteliste", 2,
         [=](int ziel) { return erfolgreich(Warteliste_ausgeben(ziel, Warteliste_SQL_bilden(alle), alle, {})); }, true},
        {"Warteliste einer Klasse", 2,
         [=](int ziel) {
           return erfolgreich(Warteliste_ausgeben(ziel, Warteliste_SQL_bilden(mit_klasse), mit_klasse, {}));
         },
         true},
        {"Teilnehmerstammblatt", 1, [=](int) { return status([=](int& s) { Teilnehmerstammblatt_drucken(tln_, s); }); },
         false},
        {"Dozentenstammblatt", 1, [=](int) { return status([=](int& s) { Dozentenstammblatt_drucken(dozent_, s); }); },
         false},
        {"Kursstammblatt", 1, [=](int) { return status([=](int& s) { Kursstammblatt_drucken(kurs_, s); }); }, false},
        {"Dozentenabrechnung", 1, [=](int) { return Dozentenabrechnung_drucken(kurs_); }, false},
        {"Anwesenheitsliste", 1, [=](int) { return status([=](int& s) { Anwesenheitsliste_drucken(kurs_, s); }); },
         false},
        {"Einzelkursstatistik", 2, [=](int ziel) { return Einzelkursstatistik(ziel, kurs_); }, true},
        {"Gruppenstatistik", 2, [=](int ziel) { return Gruppenstatistik(ziel, g) > 0; }, true},
        {"Klassenstatistik", 2, [=](int ziel) { return Klassenstatistik(ziel, k) > 0; }, true},
    };
  }

  test::Testinstallation installation;
  test::Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
  int64_t kurs = 0, tln = 0, gruppe = 0, klasse = 0, dozent = 0;
};

// The footer's own words: user, workstation, date, time, page.
bool Fusswort(const QString& w) {
  // Both patterns are anchored at both ends, so "14:05:09" or "3" passes but "3a" does not.
  static const QRegularExpression zeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  static const QRegularExpression zahl(QStringLiteral("^\\d+$"));
  return w == G.Benutzername || w == u"an" || w == Rechnername() || w == G.Tagesdatum || w == u"/" || w == u"Seite" ||
         zeit.match(w).hasMatch() || zahl.match(w).hasMatch();
}

// What the pages of one PDF break of the layout, one line per fault.
QStringList Seitenfehler(const QString& pdf, double rand_oben, int hoehe) {
  QStringList fehler;
  // The limit counts in millimetres from the top of the printable area, the words in points from
  // the top of the sheet. With a limit of 280 mm and a margin of 8 mm the rule lies at 288 mm,
  // about 816 points.
  const double fussregel = (rand_oben + Fussgrenze({0, hoehe, 0, 0})) * PunkteProMm;
  const auto seiten = PDF_Woerter(pdf);
  for (size_t s = 0; s < seiten.size(); ++s) {
    const auto& woerter = seiten[s];
    for (size_t i = 0; i < woerter.size(); ++i) {
      const Wort& a = woerter[i];
      const auto ort = QStringLiteral("Seite %1 \"%2\"").arg(s + 1).arg(a.text);
      // A word that ends above the rule is fine. One that crosses it is a fault even if it is a
      // footer word; one wholly below it must be a footer word.
      if (a.y1 > fussregel && (a.y0 < fussregel || !Fusswort(a.text)))
        fehler << ort + QStringLiteral(" im Fußbereich (%1 > %2 pt)").arg(a.y1).arg(fussregel);
      // Starting behind i compares each pair once and never a word with itself.
      for (size_t j = i + 1; j < woerter.size(); ++j) {
        const Wort& b = woerter[j];
        constexpr double d = 0.5; // glyph boxes of neighbours touch
        // Boxes overlap only if they do so in both directions by more than the tolerance. One
        // ending at x = 20 and one starting at 19.7 merely touch; a start at 19 would be an
        // overlap.
        if (a.x0 + d < b.x1 && b.x0 + d < a.x1 && a.y0 + d < b.y1 && b.y0 + d < a.y1)
          fehler << ort + QStringLiteral(" überdeckt \"%1\"").arg(b.text);
      }
    }
  }
  return fehler;
}

// The rules of the body (not those of the page heads) that reach the footer rule.
QStringList Linienfehler(int ziel, int hoehe) {
  QStringList fehler;
  // The recorded lines are compared in millimetres without adding the margin. The lower end of a
  // line counts, and a line exactly on the limit is already a fault.
  for (const Gezeichnete_Linie& l : Aufgezeichnete_Linien())
    if (l.ziel == ziel && !l.seitenkopf && std::max(l.y1, l.y2) >= Fussgrenze({0, hoehe, 0, 0}))
      fehler << QStringLiteral("Seite %1: Linie bei y = %2 mm").arg(l.seite).arg(std::max(l.y1, l.y2));
  return fehler;
}

// Runs all reports at six margins. The watch has to be in place before the first print, as it
// collects page ends and open statements while the pages are drawn.
TEST_F(Berichtsseiten, KeinBerichtSchreibtInDenFussUndKeinerHaeltEineAbfrageOffen) {
  test::Anweisungswache wache;
  // Printers' margins as they come: from a borderless 3 mm up to 20 mm.
  for (const double rand : {20.0, 16.0, 11.0, 8.0, 5.0, 3.0}) {
    PDF_Raender_setzen(rand, rand);
    // The table is built anew for each margin, but the data stay the same, so only the layout
    // differs between the rounds.
    for (const Bericht& b : berichte()) {
      SCOPED_TRACE(QStringLiteral("%1 bei %2 mm Rand").arg(QString::fromUtf8(b.name)).arg(rand).toStdString());
      // Lets the watch name the report at which a statement was still open.
      wache.bericht = QString::fromUtf8(b.name);
      // Without this a report that printed nothing would be judged by the pages of the one before.
      QFile::remove(pdf);
      G.Seitenzaehler = 0;
      // Has to be on before the report runs, since Linienfehler can only look at lines recorded
      // while drawing.
      Linien_aufzeichnen(true);
      // The messages the program showed are added to the failure, as they usually name the cause.
      ASSERT_TRUE(b.ausgeben(Ziel_Drucker)) << meldungen.texte().join(u'|').toStdString();
      const int seiten = int(PDF_Woerter(pdf).size());
      // The number of pages depends on the margin, so it is compared at this one margin only.
      if (rand == 8.0) {
        EXPECT_GE(seiten, b.mindestseiten);
      }
      // The height is read after the print, when it belongs to the margin just used. Comparing
      // joined text with an empty string makes a failure list all faults at once.
      EXPECT_EQ(Seitenfehler(pdf, rand, G.Drucker_Hoehe).join(u'\n').toStdString(), "");
      EXPECT_EQ(Linienfehler(Ziel_Drucker, G.Drucker_Hoehe).join(u'\n').toStdString(), "");
    }
  }
  // Proves that the watch was really at work, without which the empty list below would mean
  // nothing. The 24 reports at 6 margins make 144 runs of at least one page.
  EXPECT_GT(wache.seitenenden, 100);
  EXPECT_EQ(wache.offen.join(u'\n').toStdString(), "");
  EXPECT_EQ(meldungen.bei_laufender_Anweisung(), QStringList{});
}

// The preview shows every report it serves as the report is printed: as many pages, each
// with the same words in the same places (read back from the recorded pages written out
// again), the institution's name lines in the head; and nothing is printed meanwhile.
TEST_F(Berichtsseiten, VorschauZeigtJedenBerichtWieGedruckt) {
  // An empty name would be found in any text and make the check of the head below meaningless.
  ASSERT_FALSE(G.Einrichtungsnamen[0][1].isEmpty());
  test::Anweisungswache wache;
  const QString vorschau = ordner.filePath(QStringLiteral("vorschau.pdf"));
  const QString papier = ordner.filePath(QStringLiteral("papier.pdf"));
  // Each report is run twice with the same target: first onto paper, then under a recording that
  // catches the pages.
  for (const Bericht& b : berichte()) {
    if (!b.vorschau) continue;
    SCOPED_TRACE(b.name);
    wache.bericht = QString::fromUtf8(b.name);
    QFile::remove(pdf);
    G.Seitenzaehler = 0;
    ASSERT_TRUE(b.ausgeben(Ziel_Drucker));
    // Kept as the measure for the recorded run and for the PDF written from it.
    const int seiten = G.Seitenzaehler;
    ASSERT_GE(seiten, b.mindestseiten);
    // QFile::rename refuses to replace an existing file, so the copy of the previous report has to
    // go first.
    QFile::remove(papier);
    // Moving the print away also frees its path, so a file there after the second run would show
    // that something was printed.
    ASSERT_TRUE(QFile::rename(pdf, papier));
    Linien_aufzeichnen(true);
    {
      // The recording lasts as long as this object. The inner block ends it before the checks, so
      // the call inside needs no preview target of its own.
      Vorschauaufnahme aufnahme;
      ASSERT_TRUE(b.ausgeben(Ziel_Drucker));
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(G.Seitenzaehler, seiten);
    EXPECT_EQ(Linienfehler(Ziel_Drucker, G.Drucker_Hoehe).join(u'\n').toStdString(), "");
    // Asserted, because comparing words page by page makes sense only with equal page numbers.
    ASSERT_EQ(test::Vorschau_als_PDF(vorschau), seiten);
    EXPECT_EQ(test::Wortunterschiede(papier, vorschau).join(u'\n').toStdString(), "");
    // If there were no page, value(0) would give an empty text and the check would fail without an
    // invalid access.
    EXPECT_TRUE(test::PDF_Seiten(vorschau).value(0).contains(G.Einrichtungsnamen[0][1]));
    // The recorded pages are released before the next report, so its comparison starts without
    // them.
    Vorschauseiten_freigeben();
  }
  EXPECT_EQ(wache.offen.join(u'\n').toStdString(), "");
  EXPECT_EQ(meldungen.texte(), QStringList{});
}

// The preview stores 90 pages: the list run ends there instead of reading and drawing
// every further row, and the window shows those 90.
TEST_F(Berichtsseiten, VorschauEndetMitIhrerSeitengrenze) {
  // Joins each participant with up to 200 others. With 300 of them that adds 300 x 200 = 60000
  // rows, and the two ids in the name keep the names apart.
  Hauptdatenbank().ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname]) "
                                             "select 'Nachzügler ' || a.[tln_id] || '-' || b.[tln_id], 'Eva' "
                                             "from [teilnehmer] a, (select [tln_id] from [teilnehmer] limit 200) b;"));
  const int64_t zeilen = wert("select count(*) from [teilnehmer];");
  // Makes sure the list would be far longer than the preview can hold; otherwise the limits below
  // would prove little.
  ASSERT_GT(zeilen, 60000);
  // Counts the rows the engine hands out for the list.
  int64_t gelesen = 0;
  // The function is registered without the deterministic flag, so SQLite must call it again for
  // each row instead of reusing one result. The counter is passed as a pointer to a local
  // variable, so it may be called only within this test.
  ASSERT_EQ(sqlite3_create_function(
                Hauptdatenbank().roh(), "gelesen", 0, SQLITE_UTF8, &gelesen,
                [](sqlite3_context* k, int, sqlite3_value**) {
                  ++*static_cast<int64_t*>(sqlite3_user_data(k));
                  sqlite3_result_int(k, 1);
                },
                nullptr, nullptr),
            SQLITE_OK);
  Listenwahl w;
  w.art = 1;
  Listenabfrage a = Listen_SQL_bilden(w);
  // Slips the counting function in as one more column. If the text were not found, the counter
  // would stay at 0 and the check for more than 0 rows would fail.
  a.sql.replace(QStringLiteral(" from [teilnehmer]"), QStringLiteral(", gelesen() as [gezaehlt] from [teilnehmer]"));
  int seiten = 0;
  // Adds one for each finished preview page and nothing for pages of other targets.
  Seitenende_beobachten([&](int ziel) { seiten += ziel == Ziel_Anzeige; });
  QString gezeigt;
  bool volle_Seiten = false;
  // Stands in for the modal display: it reads what the window shows and returns at once, so the
  // test does not wait for a user.
  Modalanzeiger_setzen([&](QDialog& d) {
    d.show();
    gezeigt = d.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    // Asks for the page in the last place; it exists only if the store was filled to the end.
    volle_Seiten = Vorschauseite(Anzeige_Seitenplaetze) != nullptr;
    return int(QDialog::Rejected);
  });
  Listenauftrag auftrag;
  // The changed statement is passed straight to the list, in place of the one the dialog path
  // would build.
  auftrag.lauf = [&](int ziel, const QString&) { return Liste_Teilnehmer(ziel, a, {}); };
  ASSERT_EQ(Liste_befehlen(Ziel_Anzeige, auftrag), Listenergebnis::Ausgegeben);
  // Taken back at once, because the callback refers to local variables of this test.
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, QStringLiteral("Seite 1 von 90"));
  EXPECT_TRUE(volle_Seiten);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(seiten, Anzeige_Seitenplaetze);
  // Exactly one message is expected: the note on the limit, and no error from stopping early.
  EXPECT_EQ(meldungen.texte(), QStringList{QStringLiteral("Es können maximal 90 Seiten angezeigt werden.")});
  EXPECT_GT(gelesen, 0);
  // With about 60300 rows fewer than 15075 may be read, which a run through the whole table would
  // exceed.
  EXPECT_LT(gelesen, zeilen / 4);
}

// A second workstation saves a booking while the first is held in the middle of
// printing the participant list: the save does not wait for the print.
TEST_F(Berichtsseiten, EinAngehaltenerDruckLaesstAndereArbeitsplaetzeSpeichern) {
  // One pipe for each direction: over mitte the printing process reports that it stands, over
  // weiter it is told to go on.
  int mitte[2], weiter[2];
  ASSERT_EQ(::pipe(mitte), 0);
  ASSERT_EQ(::pipe(weiter), 0);
  // SQLite connections must not be carried over a fork, so all are closed first and each process
  // opens its own.
  Datenbank::alle_schliessen();
  const pid_t druck = ::fork();
  ASSERT_GE(druck, 0);
  if (druck == 0) {
    ::close(mitte[0]);
    ::close(weiter[1]);
    // After the second page the child sends one byte and then blocks in read, in the middle of the
    // print. The two exit codes tell which half of the exchange broke.
    Seitenende_beobachten([&](int) {
      if (G.Seitenzaehler != 2) return;
      char c = 1;
      if (::write(mitte[1], &c, 1) != 1) ::_exit(72);
      if (::read(weiter[0], &c, 1) != 1) ::_exit(73);
    });
    Listenwahl w;
    w.art = 1;
    // The observer and the final check both rely on counting from 0.
    G.Seitenzaehler = 0;
    // More than three pages are required, so that printing has demonstrably gone on after the
    // stop. The child leaves with _exit, which skips destructors and so does not remove the
    // parent's temporary folder.
    const bool ok = Listenart_waehlen(Ziel_Drucker, w, Listen_SQL_bilden(w), {}) == Listenergebnis::Ausgegeben;
    ::_exit(ok && G.Seitenzaehler > 3 ? 0 : 1);
  }
  ::close(mitte[1]);
  ::close(weiter[0]);
  char c = 0;
  // The parent has closed its own writing end, so if the child dies early this read returns 0 and
  // the test fails instead of waiting forever.
  ASSERT_EQ(::read(mitte[0], &c, 1), 1); // the print stands after its second page

  // This workstation's connection is opened (its key derived) before the clock runs.
  ASSERT_GT(test::Zahl(QStringLiteral("select count(*) from [teilnehmer];")), 0);
  QElapsedTimer uhr;
  uhr.start();
  Buchungssatz b;
  b.teilnehmer_id = tln;
  b.datum = QStringLiteral("03.03.2026");
  b.betrag = 500;
  b.art = 2;
  b.text = QStringLiteral("Zahlung am anderen Platz");
  QString fehler;
  // An error is kept rather than let through, because the child still has to be released and
  // collected before the results are judged.
  try {
    Buchung_schreiben(Hauptdatenbank(), b);
  } catch (const Fehler& f) {
    fehler = f.meldung();
  }
  const qint64 dauer = uhr.elapsed();
  int status = 0;
  // With WNOHANG a result of 0 means the child is still running. Asked before the release, it
  // shows that the booking was finished while the print was held.
  const bool wartet = ::waitpid(druck, &status, WNOHANG) == 0;

  // The byte lets the child's read return, and the print runs on to its end.
  ASSERT_EQ(::write(weiter[1], &c, 1), 1);
  ::close(weiter[1]);
  ::close(mitte[0]);
  ::waitpid(druck, &status, 0);
  EXPECT_EQ(fehler.toStdString(), "");
  EXPECT_TRUE(wartet);
  // The limit of five seconds leaves room for a slow machine but not for a save that waits for the
  // print.
  EXPECT_LT(dauer, 5000);
  // The exit code is valid only after a normal end, so that is tested first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Read back from the database, so that a save that merely raised no error is not taken for a
  // stored one.
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_text] = "
                                      "'Zahlung am anderen Platz';")),
            1);
}

} // namespace
} // namespace velkaro
