// The recipients file of this workstation: its name, its lines for the three modes,
// and a file that cannot be written stopping the letters.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Fehler.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Seriendruckdaten.h"
#include "templates/tests/Vorlagenhilfe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Returns the raw bytes of the recipients file. It is opened without text mode, so the \r\n
// endings reach the comparison unchanged on every platform. A file that cannot be opened gives a
// marker text, so a failed comparison shows a missing file apart from an empty one.
QByteArray inhalt() {
  QFile f(Empfaengerdatei());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<keine Datei>");
}

// The members are built before SetUp runs, so the installation and the message recorder already
// exist when Testanwendung is called. GoogleTest makes a new fixture for each test, so recorded
// messages do not carry over from one test to the next.
class EmpfaengerdateiTest : public ::testing::Test {
protected:
  void SetUp() override { Testanwendung(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
  // Deliberately not in numeric order and with the middle entry unmarked: the expected files then
  // show both that the marks are obeyed and that the order of the list is kept.
  const std::vector<Empfaengereintrag> liste{
      {QStringLiteral("17"), true}, {QStringLiteral("4"), false}, {QStringLiteral("23"), true}};
};

TEST_F(EmpfaengerdateiTest, LiegtImTempordnerDesArbeitsplatzes) {
  const QString datei = Empfaengerdatei();
  // The folder and "emp" are joined without a separator, so G.Tempordner has to end with its own.
  EXPECT_TRUE(datei.startsWith(G.Tempordner + QStringLiteral("emp"))) << datei.toStdString();
  EXPECT_TRUE(datei.endsWith(QStringLiteral(".dat")));
  // The name is worked out anew at each call, so a changed workstation takes effect at once and
  // two workstations do not share a file.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  EXPECT_NE(Empfaengerdatei(), datei);
}

TEST_F(EmpfaengerdateiTest, ZeilenJeModus) {
  struct Fall {
    int art, modus;
    int64_t einzel;
    // Bytes rather than QString, because the encoding is part of what is checked: the ä must be
    // the single byte E4, not the two bytes of UTF-8.
    QByteArray erwartet;
  };
  // The expected file has a heading, then the kind of recipient (1 for participants, 2 for
  // lecturers), then one id per line. With 17 and 23 marked, mode 0 gives 1, 17, 23; mode 1 also
  // takes the unmarked 4.
  const Fall faelle[] = {
      {Empfaengerart::Teilnehmer, 0, 0, "[Empf\xe4ngerkreis]\r\n1\r\n17\r\n23\r\n"},    // the marked entries
      {Empfaengerart::Dozenten, 1, 0, "[Empf\xe4ngerkreis]\r\n2\r\n17\r\n4\r\n23\r\n"}, // every entry
      {Empfaengerart::Teilnehmer, 2, 42, "[Empf\xe4ngerkreis]\r\n1\r\n42\r\n"},         // the one id
      {Empfaengerart::Teilnehmer, 2, 0, "[Empf\xe4ngerkreis]\r\n1\r\n4\r\n"},           // no id: the marks count
  };
  for (const Fall& f : faelle) {
    std::vector<Empfaengereintrag> l = liste;
    // Only 4 is marked here, so the expected id can come neither from the usual marks (17 and 23)
    // nor from the single id, which is 0.
    if (f.modus == 2 && f.einzel == 0) l = {{QStringLiteral("17"), false}, {QStringLiteral("4"), true}};
    // Starts at a value that is neither success nor failure, so the 0 checked below must have been
    // set by the call.
    int fehler = -1;
    Empfaengerdatei_schreiben(f.art, l, fehler, f.modus, f.einzel);
    EXPECT_EQ(fehler, 0);
    EXPECT_EQ(inhalt(), f.erwartet) << f.modus;
    int art = 0;
    std::vector<int64_t> ids;
    ASSERT_TRUE(Empfaengerdatei_lesen(art, ids));
    EXPECT_EQ(art, f.art);
  }
  EXPECT_TRUE(meldungen.meldungen().empty());
  EXPECT_TRUE(Empfaengerdatei_loeschen());
  EXPECT_FALSE(QFile::exists(Empfaengerdatei()));
  // Deleting a file that is not there is no error.
  EXPECT_TRUE(Empfaengerdatei_loeschen());
  EXPECT_TRUE(meldungen.meldungen().empty());
}

TEST_F(EmpfaengerdateiTest, NichtGeschriebeneDateiSetztDenFehlerUndHaeltDieBriefeAn) {
  // A file in place of the temp folder: nothing can be written there.
  const QString ordner = G.Tempordner;
  QDir(ordner).removeRecursively();
  // cleanPath drops the trailing separator of the folder name; with it the path could not be
  // opened as a plain file.
  QFile f(QDir::cleanPath(ordner));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  int fehler = 0;
  Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, liste, fehler, 0, 0);
  EXPECT_EQ(fehler, 1);
  EXPECT_EQ(meldungen.texte(),
            QStringList{QStringLiteral(
                "Bei der Dateierstellung der gewünschten Empfänger trat ein Fehler auf. Aktion abgebrochen.")});
  EXPECT_EQ(meldungen.meldungen().front().stil, 16);

  // The letters of the participant form stop on it instead of writing to nobody.
  Teilnehmer_anlegen({{"tln_name", QStringLiteral("Berger")},
                      {"tln_vorname", QStringLiteral("Paul")},
                      {"tln_anrede", QStringLiteral("Herr")}});
  G.Empfaenger_vorgegeben = 1;
  G.Aufrufmodus_Vorlagen = Personenart::Teilnehmer;
  G.Vorlagenuebergabe.fill(0);
  // Slot 1 carries the id of a single participant, slot 0 the origin of the call; here slot 0
  // stays 0.
  G.Vorlagenuebergabe[1] = 1;
  int fehlend = 0;
  EXPECT_THROW(Empfaenger_bestimmen(10, 10, fehlend), Fehler);
  // The person selection's file that is missing stops them too.
  G.Vorlagenuebergabe.fill(0);
  // With this origin the recipients are read from the file instead of being written first, so the
  // other message is expected.
  G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Teilnehmer;
  try {
    Empfaenger_bestimmen(10, 10, fehlend);
    // Reached only when nothing was thrown; without it the test would pass silently in that case.
    FAIL() << "no error";
  } catch (const Fehler& e) {
    EXPECT_EQ(e.meldung(),
              u"Die Datei der gewünschten Empfänger fehlt oder kann nicht gelesen werden. Aktion abgebrochen.");
  }
}

TEST_F(EmpfaengerdateiTest, NichtLoeschbareDateiWirdGemeldet) {
  // A folder of that name, with something in it, cannot be removed as a file.
  ASSERT_TRUE(QDir().mkpath(Empfaengerdatei() + QStringLiteral("/belegt")));
  EXPECT_FALSE(Empfaengerdatei_loeschen());
  EXPECT_EQ(meldungen.texte(),
            QStringList{QStringLiteral("Bei der Dateilöschung trat ein Fehler auf. Aktion abgebrochen.")});
  EXPECT_EQ(meldungen.meldungen().front().stil, 16);
  // Writing the file anew stops there, with that one message.
  int fehler = 0;
  Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, liste, fehler, 1, 0);
  EXPECT_EQ(fehler, 1);
  // The recorder still holds the message of the direct deletion above, so two in all means that
  // writing added exactly one: the failed deletion, with no second message about creating the
  // file.
  EXPECT_EQ(meldungen.texte().size(), 2);
}

TEST_F(EmpfaengerdateiTest, UebergabenDerFormulare) {
  const int64_t anna = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")},
                                           {"tln_vorname", QStringLiteral("Anna")},
                                           {"tln_anrede", QStringLiteral("Frau")},
                                           {"tln_intern_extern", true}});
  const int64_t bernd = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Zorn")},
                                            {"tln_vorname", QStringLiteral("Bernd")},
                                            {"tln_anrede", QStringLiteral("Herr")}});
  const int64_t weg = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Weg")},
                                          {"tln_vorname", QStringLiteral("Willi")},
                                          {"tln_anrede", QStringLiteral("Herr")}});
  // Deletion is a flag on the row, so the participant can still be enrolled below and must be
  // filtered out when the recipients are determined.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"), {weg});
  const int64_t doz = Dozent_anlegen({{"doz_name", QStringLiteral("Lehmann")},
                                      {"doz_vorname", QStringLiteral("Lena")},
                                      {"doz_anrede", QStringLiteral("Frau")}});
  const int64_t kurs = Kurs_anlegen({{"kur_nummer", QStringLiteral("27E01")},
                                     {"kur_bezeichnung", QStringLiteral("Englisch & Konversation")},
                                     {"kur_dozent_id", doz},
                                     {"kur_gebühr_intern", 5000},
                                     {"kur_gebühr_extern", 7500},
                                     {"kur_beginndatum", "11.01.2027"},
                                     {"kur_endedatum", nullptr}});
  // Enrolled with Zorn before Adler, so the expected order by name cannot come from the order of
  // enrolment.
  for (int64_t t : {bernd, anna, weg}) Kursteilnahme_anlegen(kurs, t);
  G.Empfaenger_vorgegeben = 1;

  struct Fall {
    int aufrufmodus;
    // Slots in order: origin, participant, lecturer, course. With a course in slot 3, origin 31
    // takes the whole course, while 0 with a participant in slot 1 takes that one person.
    std::array<int64_t, 4> uebergabe;
    int kategorie, empfaenger;
    std::vector<QString> namen;
    QString feld, wert;
  };
  // Fees are stored in hundredths: Anna is marked internal, so 5000 becomes 50,00; Bernd is not,
  // so 7500 becomes 75,00. Bernd has no greeting of his own, so it is built from his form of
  // address and surname.
  const Fall faelle[] = {
      {10,
       {0, bernd, 0, 0},
       10,
       10,
       {QStringLiteral("Zorn, Bernd")},
       QStringLiteral("tln_briefanrede"),
       QStringLiteral("Sehr geehrter Herr Zorn")},
      {20, {0, 0, doz, 0}, 20, 20, {QStringLiteral("Lehmann, Lena")}, QStringLiteral("doz_anrede"), QStringLiteral("Frau")},
      // The whole course by name, the deleted participant left out; the fee by origin.
      {30,
       {31, 0, 0, kurs},
       30,
       10,
       {QStringLiteral("Adler, Anna"), QStringLiteral("Zorn, Bernd")},
       QStringLiteral("kur_gebuehr"),
       QStringLiteral("50,00")},
      {30,
       {0, bernd, 0, kurs},
       30,
       10,
       {QStringLiteral("Zorn, Bernd")},
       QStringLiteral("kur_gebuehr"),
       QStringLiteral("75,00")},
      // A course template to the lecturer: the course's own when none is chosen.
      {30,
       {31, 0, 0, kurs},
       30,
       20,
       {QStringLiteral("Lehmann, Lena")},
       QStringLiteral("kur_bezeichnung"),
       QStringLiteral("Englisch & Konversation")},
  };
  for (const Fall& f : faelle) {
    G.Aufrufmodus_Vorlagen = f.aufrufmodus;
    // Cleared for each case, since the array is global and a slot left from the previous case
    // would change who is chosen.
    G.Vorlagenuebergabe.fill(0);
    for (int i = 0; i < 4; ++i) G.Vorlagenuebergabe[i] = f.uebergabe[i];
    int fehlend = -1;
    const auto e = Empfaenger_bestimmen(f.kategorie, f.empfaenger, fehlend);
    std::vector<QString> namen;
    for (const auto& x : e) namen.push_back(x.name);
    EXPECT_EQ(namen, f.namen) << f.aufrufmodus << " " << f.feld.toStdString();
    // Stops the test here, because front() on an empty vector is undefined; the check for nullptr
    // below guards the dereference in the same way.
    ASSERT_FALSE(e.empty());
    ASSERT_NE(e.front().werte.finden(f.feld), nullptr) << f.feld.toStdString();
    EXPECT_EQ(*e.front().werte.finden(f.feld), f.wert);
    EXPECT_EQ(*e.front().werte.finden(QStringLiteral("stm_name1")), u"Testschule");
  }
  // Two lecturers marked in the person selection, one of them removed since.
  const int64_t otto = Dozent_anlegen({{"doz_name", QStringLiteral("Olm")},
                                       {"doz_vorname", QStringLiteral("Otto")},
                                       {"doz_anrede", QStringLiteral("Herr")}});
  G.Aufrufmodus_Vorlagen = Personenart::Dozenten;
  G.Vorlagenuebergabe.fill(0);
  G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Dozenten;
  int fehler = 0;
  // The id 77 belongs to no lecturer and stands between two valid ones, so it must be skipped and
  // counted without ending the reading. Olm comes before Lehmann, which shows that the order of
  // the file is kept and not sorted by name.
  Empfaengerdatei_schreiben(Empfaengerart::Dozenten,
                            {{QString::number(otto), true}, {QStringLiteral("77"), true}, {QString::number(doz), true}},
                            fehler, 0, 0);
  ASSERT_EQ(fehler, 0);
  // A greeting of the form's proposals has its placeholders filled.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [dozent] set [doz_briefanrede] = 'Liebe/r <Vorname> <Nachname>' where [doz_id] = ?;"),
      {static_cast<long long>(doz)});
  int weg_gezaehlt = 0;
  const auto dozenten = Empfaenger_bestimmen(20, 20, weg_gezaehlt);
  ASSERT_EQ(dozenten.size(), 2u);
  EXPECT_EQ(dozenten[0].name, u"Olm, Otto");
  // Olm has no stored greeting and gets the one built from his form of address; Lehmann's stored
  // text wins over it, with first and last name filled in.
  EXPECT_EQ(*dozenten[0].werte.finden(QStringLiteral("doz_briefanrede")), u"Sehr geehrter Herr Olm");
  EXPECT_EQ(dozenten[1].name, u"Lehmann, Lena");
  EXPECT_EQ(*dozenten[1].werte.finden(QStringLiteral("doz_briefanrede")), u"Liebe/r Lena Lehmann");
  EXPECT_EQ(weg_gezaehlt, 1);
  // The participants of a course letter know their lecturer.
  G.Aufrufmodus_Vorlagen = Personenart::Kurse;
  G.Vorlagenuebergabe.fill(0);
  G.Vorlagenuebergabe[0] = 31;
  G.Vorlagenuebergabe[3] = kurs;
  int fehlend = 0;
  // finden returns a pointer into the temporary result, which lives only until the end of this
  // statement; the value is therefore compared here and the pointer not kept.
  EXPECT_EQ(*Empfaenger_bestimmen(30, 10, fehlend).front().werte.finden(QStringLiteral("doz_name")), u"Lehmann");
}

} // namespace
