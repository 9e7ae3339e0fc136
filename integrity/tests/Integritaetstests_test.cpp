// The seven consistency tests on a fixture database that holds one fault of each kind
// they look for, and on a clean one: each section line by line, the counters, the
// statuses and the overall result.
#include "integrity/Integritaetstests.h"

#include "Pruefdaten.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Testinstallation.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

const QString Manuell = QStringLiteral(" - Fehler kann nur manuell behoben werden");
const QString Regel = QString(100, u'-');

// One row of the table below: which test to run, the texts of its section and the numbers it must
// reach. The header text and the result title are separate fields because some headers carry a
// trailing blank that the result line lacks.
struct Abschnittsfall {
  const char* name;
  int position;
  const char* kopf;
  const char* titel;
  const char* ergebnis;
  const char* unkritisch;
  std::vector<QStringList> eintraege; // everything between the header's blank line and the result block
  int durchsucht, gefunden, behoben, unkritisch_zahl, status;
};

// Builds the expected section in the form the parsed report has, one list of cells per line. An
// empty list stands for a blank line, and an empty cell inside a list for the skipped column
// before a number. A case without entries would give nine lines: header, blank line, five result
// lines, rule and blank line.
std::vector<QStringList> Abschnitt(const Abschnittsfall& f) {
  std::vector<QStringList> z{{QString::fromUtf8(f.kopf), QString::fromUtf8(f.titel)}, {}};
  z.insert(z.end(), f.eintraege.begin(), f.eintraege.end());
  const std::vector<QStringList> ende{{QString::fromUtf8(f.ergebnis), QStringLiteral("Ergebnis")},
                                      {QStringLiteral("durchsuchte Datensätze"), QString::number(f.durchsucht)},
                                      {QStringLiteral("gefundene Fehler"), QString(), QString::number(f.gefunden)},
                                      {QStringLiteral("davon behoben"), QString(), QString::number(f.behoben)},
                                      {QString::fromUtf8(f.unkritisch), QString(), QString::number(f.unkritisch_zahl)},
                                      {Regel},
                                      {}};
  z.insert(z.end(), ende.begin(), ende.end());
  return z;
}

QString m(const char* t) { return QString::fromUtf8(t) + Manuell; }

// Faults are counted, not records: participant 2 appears twice for two waiting slots, and booking
// 5 once for its participant and once for its course, so five booking faults come from four
// records. The status follows from the severities. Lecturers and participants have 2 faults, both
// uncritical, hence status 2; the group structure has 3 with 1 uncritical, hence status 1. Of the
// enrolments only number 4 lacks both sides, so it is the 1 repaired of 4, and the note about the
// deletion stands before the result block. The entries must follow in key order.
const std::vector<Abschnittsfall> Fehlerfaelle = {
    {"Dozenten",
     1,
     "Test I",
     "D O Z E N T E N T E S T",
     "Test I",
     "davon unkritisch",
     {{"DsID:", "2 / Alt / Kursgruppenzuordnung"},
      {m("Kursgruppe 777 existiert nicht")},
      {},
      {"DsID:", "3 / , Erna / Kursgruppenzuordnung"},
      {m("Kursgruppe x existiert nicht")},
      {}},
     5,
     2,
     0,
     2,
     Teststatus::Unkritisch},
    {"Teilnehmer",
     2,
     "Test II ",
     "T E I L N E H M E R T E S T",
     "Test II",
     "davon unkritisch",
     {{"DsID:", "2 / Warte, Wilma / Wartekennzeichen"},
      {m("Kursgruppe 888 existiert nicht")},
      {},
      {"DsID:", "2 / Warte, Wilma / Wartekennzeichen"},
      {m("Kursgruppe 889 existiert nicht")},
      {}},
     4,
     2,
     0,
     2,
     Teststatus::Unkritisch},
    {"Kurse",
     3,
     "Test III ",
     "K U R S T E S T",
     "Test III",
     "davon unkritsich",
     {{"DsID:", "2 / K-2 - Ohne Dozent / Dozent"},
      {m("Dozentzuordnung fehlt")},
      {},
      {"DsID:", "3 / K-3 / Dozent"},
      {m("Dozent 0 existiert nicht")},
      {},
      {"DsID:", "4 /  - Nur Titel / Kursgruppe"},
      {m("Kursgruppe 1 ist eine Kursklasse")},
      {},
      {"DsID:", "5 / K-5 - Beides / Dozent"},
      {m("Dozent 5555 existiert nicht")},
      {},
      {"DsID:", "5 / K-5 - Beides / Kursgruppe"},
      {m("Kursgruppe 6666 existiert nicht")},
      {},
      {"DsID:", "6 / K-6 - Ohne Gruppe / Kursgruppe"},
      {m("Kursgruppenzuordnung fehlt")},
      {}},
     6,
     6,
     0,
     0,
     Teststatus::Fehler},
    {"Kursstruktur",
     4,
     "Test IV ",
     "G R U P P E N S T R U K T U R T E S T",
     "Test IV",
     "davon unkritsich",
     {{"DsID:", "OK1 / Ohne Klasse / Klassenzuordnung"},
      {m("Klassenzuordnung fehlt")},
      {},
      {"DsID:", "VW1 / Verwaist / Klassenzuordnung"},
      {m("Kursklasse 9999 existiert nicht")},
      {},
      {"DsID:", "5 / Leer / Kursgruppenzuordnung"},
      {m("Kursklasse ohne Kursgruppen")},
      {}},
     6,
     3,
     0,
     1,
     Teststatus::Fehler},
    {"Teilnahmen",
     5,
     "Test V ",
     "T E I L N A H M E N T E S T",
     "Test V",
     "davon unkritisch",
     {{"DsID:", "2"},
      {"Kurs:", "7777 / unbekannt / Kurszuordnung"},
      {"Teil.:", "1 / Muster, Max", "Kurs fehlt - Teilnahmedatensatz muss korrigiert werden"},
      {},
      {"DsID:", "3"},
      {"Kurs:", "1 / K-1 - Englisch A1"},
      {"Teiln.:", "8888 / unbekannt / Teilnehmerzuordnung",
       "Teilnehmer fehlt - Teilnahmedatensatz muss korrigiert werden"},
      {},
      {"DsID:", "4"},
      {"Kurs:", "7778 / unbekannt / Kurszuordnung"},
      {"Teiln.:", "8889 / unbekannt / Teilnehmerzuordnung"},
      {"Kurs und Teilnehmer fehlen - Teilnahmedatensatz wird gelöscht"},
      {},
      {"DsID:", "5"},
      {"Kurs:", "0 / unbekannt / Kurszuordnung"},
      {"Teil.:", "2 / Warte, Wilma", "Kurs fehlt - Teilnahmedatensatz muss korrigiert werden"},
      {},
      {"1 von 1 Teilnahmedatensätzen ohne Kurs und Teilnehmer gelöscht"},
      {}},
     6,
     4,
     1,
     0,
     Teststatus::Fehler},
    {"Buchungen",
     6,
     "Test VI ",
     "B U C H U N G E N T E S T",
     "Test VI",
     "davon unkritisch",
     {{"DsID:", "3"},
      {"Teiln.:", "01.02.2026 / Buchung / Teilnehmerzuordnung"},
      {"Teilnehmer fehlt - Buchungsdatensatz muss korrigiert werden"},
      {},
      {"DsID:", "4"},
      {"Buchung:", "01.02.2026 / Buchung / Kurszuordnung"},
      {"Kurs fehlt - Buchungsdatensatz muss korrigiert werden"},
      {},
      {"DsID:", "5"},
      {"Teiln.:", "03.04.2026 / Gebühr / Teilnehmerzuordnung"},
      {"Teilnehmer fehlt - Buchungsdatensatz muss korrigiert werden"},
      {},
      {"DsID:", "5"},
      {"Buchung:", "03.04.2026 / Gebühr / Kurszuordnung"},
      {"Kurs fehlt - Buchungsdatensatz muss korrigiert werden"},
      {},
      {"DsID:", "6"},
      {"Teiln.:", "o.A. / kein Buchungstext / Teilnehmerzuordnung"},
      {"Teilnehmer fehlt - Buchungsdatensatz muss korrigiert werden"},
      {}},
     8,
     5,
     0,
     0,
     Teststatus::Fehler},
    {"Vorlagen",
     7,
     "Test VII ",
     "V O R L A G E N T E S T",
     "Test VII",
     "davon unkritisch",
     {{"DsID:", "2"},
      {"Vorlage:", "Fehlt / Teilnehmer / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {},
      {"DsID:", "3"},
      {"Vorlage:", "Ohne Datei / Dozenten / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {},
      {"DsID:", "4"},
      {"Vorlage:", "Versteckt / Kurse / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {},
      {"DsID:", "5"},
      {"Vorlage:", "Muster / Teilnehmer / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {},
      {"DsID:", "6"},
      {"Vorlage:", "Unterordner / Kurse / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {},
      {"DsID:", "7"},
      {"Vorlage:", "Sonstige /  / Vorlagendatei"},
      {"Vorlage fehlt - Datei muss neu zugeordnet werden"},
      {}},
     8,
     6,
     0,
     0,
     Teststatus::Fehler},
};

class Abschnitte : public ::testing::TestWithParam<Abschnittsfall> {};

// Runs one test alone on the faulty database. The report and the counters are filled beforehand,
// so that a test which overwrites what it should append or add to is noticed.
TEST_P(Abschnitte, JederTestFindetGenauSeineFehlerMitDerRichtigenSchwere) {
  const Abschnittsfall& f = GetParam();
  Testanwendung();
  Testinstallation inst;
  Fehlerdaten daten;
  Meldungsrekorder rekorder;
  Testbericht bericht;
  // Writes seven characters, a TAB, five letters and a line feed, so the section under test has to
  // start at position 7.
  bericht.Zeile({QStringLiteral("davor")});
  Fehlerzaehler z;
  // Three different starting values for the run's row: the checks at the end expect 10, 20 and 30
  // plus the test's own counts, which also exposes swapped cells.
  z(0, 0) = 10;
  z(0, 1) = 20;
  z(0, 2) = 30;
  z(1, 0) = z(1, 1) = z(1, 2) = 99; // the test's own cells start at 0
  // Neither value is a possible result, so a test that leaves one of them unset fails.
  int status = -1, position = -1;
  // Positions start at 1 and the table uses 1 to 7, so the returned pointer is not null here.
  Testprozedur_fuer(f.position)(bericht, status, position, z);
  EXPECT_EQ(position, 7);
  const auto zeilen = Zeilen(bericht.text().mid(position));
  const auto erwartet = Abschnitt(f);
  EXPECT_EQ(zeilen, erwartet);
  // The comparison above already decides the result. This loop names the line that differs, and
  // the smaller size keeps the index inside both lists when a line is missing or extra.
  for (size_t i = 0; i < std::min(zeilen.size(), erwartet.size()); ++i)
    EXPECT_EQ(zeilen[i].join(u'|').toStdString(), erwartet[i].join(u'|').toStdString()) << i;
  EXPECT_EQ(status, f.status);
  // Row 1 must hold this test's numbers alone, without the 99 it was given.
  EXPECT_EQ(z(1, 0), f.gefunden);
  EXPECT_EQ(z(1, 1), f.behoben);
  EXPECT_EQ(z(1, 2), f.unkritisch_zahl);
  EXPECT_EQ(z(0, 0), 10 + f.gefunden);
  EXPECT_EQ(z(0, 1), 20 + f.behoben);
  EXPECT_EQ(z(0, 2), 30 + f.unkritisch_zahl);
  // Only the enrolment test asks, once, and only about what it can delete.
  if (f.position == 5) EXPECT_EQ(rekorder.texte(), QStringList{Loeschfrage(1)});
  else EXPECT_TRUE(rekorder.meldungen().empty());
}

// The name of a case becomes the end of the generated test's name, so names in the table must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fehlerdaten, Abschnitte, ::testing::ValuesIn(Fehlerfaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the enrolments that meet a condition, with "1" standing for all rows. The condition is
// put into the statement as text, so it must be a valid SQL expression; the callers build it from
// constants and a numeric key.
int Teilnahmen(const QString& bedingung = QStringLiteral("1")) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where ") + bedingung + u';');
  q.naechste();
  return int(q.zahl(0));
}

TEST(Testlauf, GesamtergebnisZaehltAlleSiebenTestsUndZweiLaeufeLoeschenNurEinmal) {
  Testanwendung();
  Testinstallation inst;
  Fehlerdaten daten;
  Meldungsrekorder rekorder;
  Testbericht bericht;
  const Testlauf lauf = Tests_ausfuehren(bericht);
  EXPECT_EQ(lauf.durchgefuehrt, 7);
  // The run must give the same statuses as the single tests of the table: only the first two tests
  // have nothing but uncritical faults.
  EXPECT_EQ(lauf.status, (std::array<int, 7>{2, 2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(lauf.position[0], 0);
  // Strictly rising positions prove that the sections were appended in run order and that none is
  // empty.
  for (int i = 1; i < 7; ++i) EXPECT_GT(lauf.position[i], lauf.position[i - 1]);
  EXPECT_EQ(bericht.text().mid(lauf.position[1], 19), u"\tTest II \tT E I L N"_qs);
  // The sum over the table: 2 + 2 + 6 + 3 + 4 + 5 + 6 = 28 faults, of which 1 was repaired and 2 +
  // 2 + 1 = 5 are uncritical.
  EXPECT_EQ(lauf.zaehler(0, 0), 28);
  EXPECT_EQ(lauf.zaehler(0, 1), 1);
  EXPECT_EQ(lauf.zaehler(0, 2), 5);

  const auto zeilen = Zeilen(bericht.text());
  // The first rule and blank line still belong to the last test's section; the overall result then
  // opens with a rule of its own. There is no line for aborted tests, because it is written only
  // when their number is above 0.
  const std::vector<QStringList> ende{{Regel},
                                      {},
                                      {Regel},
                                      {},
                                      {"Test", "G E S A M T E R G E B N I S"},
                                      {},
                                      {"durchgeführte Test", "", "7"},
                                      {"gefundene Fehler", "", "28"},
                                      {"davon behoben", "", "1"},
                                      {"davon unkritisch", "", "5"},
                                      {Regel},
                                      {}};
  // Stops here if the report is too short, since the next line steps back from the end by this
  // many entries.
  ASSERT_GE(zeilen.size(), ende.size());
  EXPECT_EQ(std::vector<QStringList>(zeilen.end() - ende.size(), zeilen.end()), ende);
  EXPECT_FALSE(bericht.text().contains(u'\r'));
  EXPECT_EQ(Teilnahmen(QStringLiteral("[tna_id] = ") + QString::number(daten.tna_ohne_beide)), 0);
  // Six enrolments were examined and one was deleted. The three that lack only one side stay for
  // correction by hand.
  EXPECT_EQ(Teilnahmen(), 5);

  // A second run finds no more of the deleted enrolment and fixes nothing.
  Testbericht zweiter;
  const Testlauf wieder = Tests_ausfuehren(zweiter);
  // One less than the 28 of the first run, because the deleted enrolment is no longer found. The
  // other faults are untouched by a run.
  EXPECT_EQ(wieder.zaehler(0, 0), 27);
  EXPECT_EQ(wieder.zaehler(0, 1), 0);
  EXPECT_FALSE(zweiter.text().contains(u"7778 / unbekannt"_qs));
  // The recorder lived through both runs, so one entry means that the second run had nothing to
  // ask about.
  EXPECT_EQ(rekorder.texte(), QStringList{Loeschfrage(1)});
}

TEST(Testlauf, SaubereDatenGebenSiebenLeereAbschnitteUndKeinenFehler) {
  Testanwendung();
  Testinstallation inst;
  Saubere_Daten daten;
  Meldungsrekorder rekorder;
  Testbericht bericht;
  const Testlauf lauf = Tests_ausfuehren(bericht);
  EXPECT_EQ(lauf.status, (std::array<int, 7>{}));
  // Seven sections of nine lines each, then the overall result of ten lines.
  const auto zeilen = Zeilen(bericht.text());
  // Without entries a section has nine lines: header and blank line, five result lines, rule and
  // blank line. The overall result has ten: rule, blank line, title, blank line, four counts, rule
  // and blank line.
  ASSERT_EQ(zeilen.size(), 7u * 9u + 10u);
  // The number of records each test has to examine, in run order. It shows that the absence of
  // faults does not come from tests that read nothing.
  const int durchsucht[] = {1, 1, 1, 2, 1, 2, 1};
  for (int t = 0; t < 7; ++t) {
    EXPECT_EQ(zeilen[t * 9 + 3], (QStringList{"durchsuchte Datensätze", QString::number(durchsucht[t])})) << t;
    EXPECT_EQ(zeilen[t * 9 + 4], (QStringList{"gefundene Fehler", "", "0"})) << t;
  }
  EXPECT_EQ(zeilen[7 * 9 + 5], (QStringList{"gefundene Fehler", "", "0"}));
  EXPECT_TRUE(rekorder.meldungen().empty());
  EXPECT_EQ(Teilnahmen(), 1);
}

TEST(Testlauf, EinLeereDatenbankGibtNullDatensaetzeUndStatusNull) {
  Testanwendung();
  Testinstallation inst;
  Testbericht bericht;
  const Testlauf lauf = Tests_ausfuehren(bericht);
  EXPECT_EQ(lauf.status, (std::array<int, 7>{}));
  // The leading TAB and the closing line feed make the match exact, so a count such as 10 would
  // not pass as 0.
  EXPECT_EQ(bericht.text().count(u"\tdurchsuchte Datensätze\t0\n"_qs), 7);
}

TEST(Testlauf, EinGescheiterterTestWirdGemeldetUndNieAlsInOrdnung) {
  Testanwendung();
  Testinstallation inst;
  Saubere_Daten daten;
  // The template table is read by the last test, so the other six must still end with status 0.
  Hauptdatenbank().ausfuehren(QStringLiteral("drop table [vorlagen];"));
  Testbericht bericht;
  const Testlauf lauf = Tests_ausfuehren(bericht);
  EXPECT_EQ(lauf.status, (std::array<int, 7>{0, 0, 0, 0, 0, 0, Teststatus::Gescheitert}));
  // The seventh section runs to the end of the text, so the overall result is part of this string
  // as well.
  const QString vii = bericht.text().mid(lauf.position[6]);
  EXPECT_TRUE(vii.contains(u"\tTest abgebrochen:\t"_qs)) << vii.toStdString();
  // The result block is written after a failure too, which keeps the section complete; the status
  // alone tells that its counts are not final.
  EXPECT_TRUE(vii.contains(u"\tTest VII\tErgebnis\n"_qs));
  EXPECT_TRUE(bericht.text().contains(u"\tdavon abgebrochen\t\t1\n"_qs));
}

TEST(Testlauf, EineBeschaedigteDatenbankdateiStehtAmAnfangDesBerichts) {
  Testanwendung();
  Testinstallation inst;
  Testbericht sauber;
  // The healthy file comes first: the check returns true and adds nothing to the report, so a
  // sound database leaves no trace in it.
  EXPECT_TRUE(Datenbankpruefung(sauber));
  EXPECT_EQ(sauber.text(), QString());
  Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort);
  Datenbank_beschaedigen(G.Datenbankpfad);
  Testbericht bericht;
  EXPECT_FALSE(Datenbankpruefung(bericht));
  const QStringList zeilen = bericht.text().split(u'\n');
  // Guards the fixed indexes 0 and 2 used below.
  ASSERT_GT(zeilen.size(), 4);
  EXPECT_EQ(zeilen[0], u"\tDatenbank\tD A T E N B A N K D A T E I"_qs);
  // The German summary first, the engine's findings after the advice.
  EXPECT_TRUE(zeilen[2].startsWith(u"\tDie Datenbank ist beschädigt ("_qs)) << zeilen[2].toStdString();
  const auto schaden = std::find_if(zeilen.begin(), zeilen.end(),
                                    [](const QString& z) { return z.startsWith(u"\tSchaden:\t"_qs); });
  // The iterator is used for a distance further down, so the line with the damage has to exist.
  ASSERT_NE(schaden, zeilen.end());
  // If the advice were missing, this would be the end of the list. That lies behind every found
  // line, so the order check below would fail as well.
  const auto rat = std::find_if(zeilen.begin(), zeilen.end(),
                                [](const QString& z) { return z.contains(u"Datenbanktools"_qs); });
  EXPECT_LT(rat - zeilen.begin(), schaden - zeilen.begin());
  // The advice, wrapped for the page.
  EXPECT_TRUE(QString(bericht.text()).replace(u"\n\t"_qs, u" "_qs).contains(u"mit \"Datenbank reparieren\""_qs))
      << bericht.text().toStdString();
  // The limit includes the leading TAB and applies to every line, the engine's own findings among
  // them.
  for (const QString& z : zeilen) EXPECT_LE(z.size(), 100) << z.toStdString();
  // Closes the connections while the installation still exists, so that the damaged file is not
  // held open when the test ends.
  Datenbank::alle_schliessen();
}

TEST(Berechtigung, TestsBisEbeneDreiLoeschenNurEbeneEins) {
  // Goes one step beyond the allowed range on both sides: 0 and 4 must be refused for the tests,
  // while 1 to 3 are accepted. Deleting is open to level 1 alone.
  for (int ebene = 0; ebene <= 5; ++ebene) {
    EXPECT_EQ(Datenintegritaet_erlaubt(ebene), ebene >= 1 && ebene <= 3) << ebene;
    EXPECT_EQ(Teilnahmen_loeschen_erlaubt(ebene), ebene == 1) << ebene;
  }
}

// A lecturer's group list as it is stored, and the pieces that must be reported as missing, in
// their order in the list.
struct Stueckfall {
  const char* liste;
  QStringList fehlend;
};

class Qualifikationen : public ::testing::TestWithParam<Stueckfall> {};

// The pieces of a lecturer's group list are whole numbers or faults, never an error.
TEST_P(Qualifikationen, StueckeWerdenAlsGanzzahlGeprueft) {
  Testanwendung();
  Testinstallation inst;
  const int64_t klasse = Kursart(QStringLiteral("K"), QString(), 1, 0);
  const int64_t g = Kursart(QStringLiteral("G"), QStringLiteral("G"), 0, Wert(klasse));
  // The lists below name group 2 literally, so the keys must come out as 1 for the class and 2 for
  // the group. If they did not, the cases would test something else, and the test stops.
  ASSERT_EQ(g, 2);
  Dozent(QStringLiteral("D"), nullptr, QString::fromUtf8(GetParam().liste));
  Testbericht b;
  int status = -1, position = -1;
  Fehlerzaehler z;
  Dozententest(b, status, position, z);
  // Collects the reported pieces from the report text. "Kursgruppe " has eleven characters, and
  // what stands between it and " existiert nicht" is the piece, which may be empty.
  QStringList gemeldet;
  for (const QStringList& zeile : Zeilen(b.text()))
    if (zeile.size() == 1 && zeile[0].startsWith(u"Kursgruppe "_qs))
      gemeldet << zeile[0].mid(11).section(QStringLiteral(" existiert nicht"), 0, 0);
  EXPECT_EQ(gemeldet, GetParam().fehlend);
  // A piece that cannot be resolved is an uncritical fault, so one or more of them give 2 and none
  // gives 0.
  EXPECT_EQ(status, GetParam().fehlend.isEmpty() ? Teststatus::OK : Teststatus::Unkritisch);
  // Unreadable numbers must be handled as faults inside the test; an error thrown while converting
  // them would leave this line in the report.
  EXPECT_FALSE(b.text().contains(u"Test abgebrochen"_qs));
}

// A slash at the end adds no piece, but one at the start or a doubled one gives an empty piece,
// which is a fault. "2;3" stays one piece because only the slash separates. The twenty nines
// exceed 64 bits and are reported in their stored spelling. "1/" passes although 1 is a class, so
// this test asks only whether the entry exists.
INSTANTIATE_TEST_SUITE_P(Listen, Qualifikationen,
                         ::testing::Values(Stueckfall{"2/", {}}, Stueckfall{"2", {}}, Stueckfall{"2/5/", {"5"}},
                                           Stueckfall{"/2/", {""}}, Stueckfall{"2//2", {""}},
                                           Stueckfall{"2;3/", {"2;3"}}, Stueckfall{"-2/", {"-2"}},
                                           Stueckfall{"99999999999999999999/", {"99999999999999999999"}},
                                           Stueckfall{"1/", {}}, Stueckfall{"", {}}));

} // namespace

namespace {

// A waiting slot that holds no whole number is reported as a missing group, not as an error.
TEST(Wartekennzeichen, EinSchlechterWertIstEinFehlerKeinAbbruch) {
  Testanwendung();
  Testinstallation inst;
  const int64_t klasse = Kursart(QStringLiteral("K"), QString(), 1, 0);
  const int64_t g = Kursart(QStringLiteral("G"), QStringLiteral("G"), 0, Wert(klasse));
  // The first slot names an existing group and must stay silent; the other two hold a word and a
  // fraction.
  Teilnehmer(QStringLiteral("Text"), nullptr, Wert(g), QStringLiteral("abc"), QStringLiteral("2.5"));
  Testbericht b;
  int status = -1, position = -1;
  Fehlerzaehler z;
  Teilnehmertest(b, status, position, z);
  EXPECT_TRUE(b.text().contains(u"\tKursgruppe abc existiert nicht - Fehler kann nur manuell behoben werden\n"_qs));
  // The fraction must not be cut down to 2, the number of the group just created, or the bad value
  // would pass as valid.
  EXPECT_TRUE(b.text().contains(u"\tKursgruppe 2.5 existiert nicht - Fehler kann nur manuell behoben werden\n"_qs));
  // One fault for each bad slot, both from the same participant, and none for the valid slot.
  EXPECT_EQ(z(1, 0), 2);
  EXPECT_EQ(status, Teststatus::Unkritisch);
  EXPECT_FALSE(b.text().contains(u"Test abgebrochen"_qs));
}

} // namespace
