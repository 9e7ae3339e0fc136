/*
 * Checks enrolling and removing participants, the list and person filters behind the form, and the
 * registration marks, by calling the functions directly and then reading the stored rows.
 * Enrolments live in the main database and the online registrations in a second file, so many
 * tests look at both after one call. A recorder stands in for the message boxes: answers are
 * queued before the call that asks, and its list of messages grows over the whole test. The last
 * two tests start real processes, since competition for a place between workstations cannot be
 * shown inside one.
 */
#include "courses/Teilnahmen.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/tests/Teilnahmen_hilfe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {
// Compared as a whole, so a change to the program's wording has to be made here too.
const QString Voll = QStringLiteral(
    "Sie haben die maximale Anzahl an Teilnehmern überschritten. Möchten Sie trotzdem diesen "
    "Teilnehmer hinzufügen?");
const QString Doppelt = QStringLiteral(
    "Diese Person ist schon Teilnehmer an diesem Kurs. Eine Übernahme ist nicht möglich.");

struct Zeile {
  int64_t tln_id;
  QString datum;
  int64_t datum_def;
  QString durch;
  // True when the amount is zero; it does not say that the column is NULL.
  bool korrektur_null;
  bool sollgestellt;
};
// The query asks for no order, so a test may index the result only when the course has a single
// row.
std::vector<Zeile> teilnahmen(int64_t kur_id) {
  std::vector<Zeile> z;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnahmen] where [tna_kurs_id] = ?;"), {kur_id});
  while (q.naechste())
    z.push_back({q.zahl("tna_teilnehmer_id"), q.text("tna_eingabedatum"), q.zahl("tna_eingabedatum_def"),
                 q.text("tna_eingabe_durch"), q.zahl("tna_korrekturbetrag") == 0, q.ja("tna_sollstellung")});
  return z;
}
} // namespace

// Members are built in the order written: the installation has to exist before the course and the
// person can be inserted. gtest makes a new fixture for each test, so each one starts with one
// empty course and one person. Registrations refer to the course by its number as text, which is
// why the tests repeat "24/K 07".
class Teilnahmen : public ::testing::Test {
protected:
  Testinstallation inst;
  Meldungsrekorder meldungen;
  int64_t kurs = Kurs_anlegen(QStringLiteral("24/K 07"));
  int64_t eva = Person_anlegen({});
};

TEST(Anmeldedatenbank, LiegtOhneSchluesselInVorlageUndJederEinrichtung) {
  Testinstallation inst(true, 2);
  for (const QString e : {"E000", "E001", "E002"}) {
    const QString pfad = inst.programmordner() + e + QStringLiteral("/Anmeldungen.mdb");
    ASSERT_TRUE(QFileInfo::exists(pfad)) << qPrintable(e);
    // A plain engine without key reads it: it is not keyed.
    sqlite3* roh = nullptr;
    // Opened read-only so that a missing file is an error and not created.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(pfad).constData(), &roh, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Opening alone does not read the file; preparing a statement makes SQLite load the schema, so
    // a keyed file would fail here. It also proves that the five columns exist.
    EXPECT_EQ(sqlite3_prepare_v2(roh,
                                 "select [ID], [Kursnummer], [Teilnehmer_ID], "
                                 "[Uebernahme_in_Kurs], [Status] from [Anmeldungen];",
                                 -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(roh);
    // Finalised before closing, or close_v2 would keep the connection alive until the statement is
    // gone. Finalising a null statement after a failed prepare does nothing.
    sqlite3_finalize(st);
    sqlite3_close_v2(roh);
  }
  // The main database stays keyed.
  EXPECT_THROW(Datenbank::oeffnen(inst.einrichtungsordner() + QStringLiteral("velkaro.mdb"), QString()),
               DatenbankFehler);
  // The data layer opens the current facility's file, also when its name is spelled otherwise.
  Anmeldung_anlegen(QStringLiteral("K1"), 1);
  // Connections are dropped before the rename, so that the next access has to look the file up
  // again under its new spelling.
  Datenbank::alle_schliessen();
  const QString ort = inst.einrichtungsordner();
  ASSERT_TRUE(QFile::rename(ort + QStringLiteral("Anmeldungen.mdb"), ort + QStringLiteral("ANMELDUNGEN.MDB")));
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select count(*) as n from [Anmeldungen];"));
  ASSERT_TRUE(q.naechste());
  // The one row shows that the renamed file was opened, not a new empty one created beside it.
  EXPECT_EQ(q.zahl("n"), 1);
  EXPECT_EQ(Anmeldedatenbank().pfad(), QFileInfo(ort + QStringLiteral("ANMELDUNGEN.MDB")).absoluteFilePath());
}

TEST_F(Teilnahmen, AufnahmeSchreibtEineZeileUndKennzeichnetNurDieErsteAnmeldung) {
  const int64_t andere = Person_anlegen({.name = "Zorn"});
  const int64_t erste = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva);
  // Starts at 0 where the others start at NULL, so an untouched row reads 0 here and -1 for the
  // two foreign ones. Those differ from the first in just the course or just the person.
  const int64_t zweite = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva, false);
  const int64_t fremderKurs = Anmeldung_anlegen(QStringLiteral("24/K 08"), eva);
  const int64_t fremdePerson = Anmeldung_anlegen(QStringLiteral("24/K 07"), andere);

  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 20), Aufnahme::Aufgenommen);
  const auto z = teilnahmen(kurs);
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].tln_id, eva);
  EXPECT_EQ(z[0].datum, u"26.12.2026");
  // The date is stored as text and as a number made of year, month and day: 26.12.2026 becomes
  // 20261226, which sorts by calendar.
  EXPECT_EQ(z[0].datum_def, 20261226);
  EXPECT_EQ(z[0].durch, u"TESTER");
  EXPECT_TRUE(z[0].korrektur_null);
  EXPECT_FALSE(z[0].sollgestellt);
  EXPECT_EQ(Anmeldung_Kennzeichen(erste), 1);
  EXPECT_EQ(Anmeldung_Kennzeichen(zweite), 0);
  EXPECT_EQ(Anmeldung_Kennzeichen(fremderKurs), -1);
  EXPECT_EQ(Anmeldung_Kennzeichen(fremdePerson), -1);
  EXPECT_TRUE(meldungen.texte().isEmpty());
  {
    // The block ends this query before the removal below has to write.
    Abfrage q(Hauptdatenbank(), QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ?;"), {kurs});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(Teilnahme_suchen(eva, kurs), q.zahl("tna_id"));
  }
  // 0 stands for no enrolment.
  EXPECT_EQ(Teilnahme_suchen(andere, kurs), 0);

  // The removal clears the mark of the same first registration.
  EXPECT_EQ(Teilnehmer_entfernen(kurs, eva, QStringLiteral("24/K 07")), Entfernung::Entfernt);
  EXPECT_TRUE(teilnahmen(kurs).empty());
  EXPECT_EQ(Anmeldung_Kennzeichen(erste), 0);
  EXPECT_EQ(Anmeldung_Kennzeichen(zweite), 0);
  EXPECT_EQ(Teilnahme_suchen(eva, kurs), 0);
}

TEST_F(Teilnahmen, KursnummerMitApostrophGehtGebundenInDieAbfrage) {
  // Pasted into the SQL text, the quote would end the literal and "or 1=1 --" would make the
  // condition true for every registration. As a bound value it matches only the registration
  // carrying exactly this text.
  const QString nummer = QStringLiteral("K' or 1=1 --");
  const int64_t k = Kurs_anlegen(nummer);
  const int64_t passend = Anmeldung_anlegen(nummer, eva);
  const int64_t fremd = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva);
  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, k, nummer, 20), Aufnahme::Aufgenommen);
  EXPECT_EQ(Anmeldung_Kennzeichen(passend), 1);
  EXPECT_EQ(Anmeldung_Kennzeichen(fremd), -1);
}

TEST_F(Teilnahmen, VolleKursFragtUndNeinSchreibtNichts) {
  // Full by the stored enrolments, whatever count a form showed.
  const int64_t bert = Person_anlegen({.name = "Bert"});
  // Without a third argument no maximum applies.
  ASSERT_EQ(Teilnahme_anlegen(bert, kurs), Aufnahme::Aufgenommen);
  const int64_t anmeldung = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva);
  meldungen.antworten({AntwortNein});
  // One is enrolled and the maximum is 1, so the question comes; No leaves both the enrolment rows
  // and the registration mark as they were.
  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 1), Aufnahme::Verzichtet);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].text, Voll);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
  // The question came after the transaction that counted: nothing held the database.
  EXPECT_EQ(meldungen.bei_laufender_Anweisung(), QStringList{});
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 1);
  EXPECT_EQ(Anmeldung_Kennzeichen(anmeldung), -1);

  // Yes enrols beyond the maximum; below it nothing is asked.
  meldungen.antworten({AntwortJa});
  // The same call answered with Yes makes two enrolments against a maximum of 1. The message count
  // goes to 2 because the recorder still holds the first question.
  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 1), Aufnahme::Aufgenommen);
  EXPECT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(Anmeldung_Kennzeichen(anmeldung), 1);
  const int64_t carl = Person_anlegen({.name = "Carl"});
  // Two are enrolled and the maximum is 3, so Carl takes the last place unasked and the message
  // count stays at 2.
  EXPECT_EQ(Teilnehmer_hinzufuegen(carl, kurs, QStringLiteral("24/K 07"), 3), Aufnahme::Aufgenommen);
  EXPECT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 3);
  EXPECT_EQ(Teilnahmen_anzahl(kurs), 3);
  // Reached means equal or above: 20 of 20 is full, 19 of 20 still has a place.
  EXPECT_TRUE(Maximum_erreicht(20, 20));
  EXPECT_FALSE(Maximum_erreicht(19, 20));
}

// The count is taken in the enrolment's own transaction: a full course takes nobody,
// and its transaction leaves nothing behind.
TEST_F(Teilnahmen, VollerKursNimmtImSchreibvorgangNiemandenAuf) {
  const int64_t bert = Person_anlegen({.name = "Bert"});
  ASSERT_EQ(Teilnahme_anlegen(bert, kurs, 2), Aufnahme::Aufgenommen);
  ASSERT_EQ(Teilnahme_anlegen(eva, kurs, 2), Aufnahme::Aufgenommen);
  const int64_t carl = Person_anlegen({.name = "Carl"});
  // Teilnahme_anlegen only returns the refusal; asking the user is left to Teilnehmer_hinzufuegen.
  // That is why no message is expected at the end.
  EXPECT_EQ(Teilnahme_anlegen(carl, kurs, 2), Aufnahme::Voll);
  // A maximum of 0 is a real limit and not a sign for unlimited; only leaving it out lifts the
  // limit.
  EXPECT_EQ(Teilnahme_anlegen(carl, kurs, 0), Aufnahme::Voll);
  // The course is full and Bert is in it already: the duplicate is reported ahead of the full
  // course, so nobody is asked about a place they already hold.
  EXPECT_EQ(Teilnahme_anlegen(bert, kurs, 2), Aufnahme::SchonTeilnehmer);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 2);
  EXPECT_FALSE(Hauptdatenbank().inTransaktion());
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

TEST_F(Teilnahmen, ZweiteAufnahmeWirdAbgelehntUndDerIndexHaeltStand) {
  ASSERT_EQ(Teilnahme_anlegen(eva, kurs), Aufnahme::Aufgenommen);
  // The maximum of 20 is far off, so the refusal can come only from the existing enrolment.
  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 20), Aufnahme::SchonTeilnehmer);
  EXPECT_EQ(meldungen.texte(), QStringList{Doppelt});
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 1);
  // A writer that skips the test is stopped by the unique index.
  EXPECT_THROW(
      Hauptdatenbank().einfuegen(
          QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id]) values (?, ?);"), {eva, kurs}),
      DatenbankFehler);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 1);
  // The same person in another course is fine.
  EXPECT_EQ(Teilnahme_anlegen(eva, Kurs_anlegen(QStringLiteral("K2"))), Aufnahme::Aufgenommen);
}

TEST_F(Teilnahmen, GeloeschteOderFehlendePersonUndFehlenderKursWerdenNichtAufgenommen) {
  const int64_t weg = Person_anlegen({.name = "Weg", .geloescht = true});
  EXPECT_EQ(Teilnehmer_hinzufuegen(weg, kurs, QStringLiteral("24/K 07"), 20), Aufnahme::PersonGesperrt);
  // The id belongs to nobody; a missing person gives the same result as a deleted one, while a
  // missing course has a result of its own.
  EXPECT_EQ(Teilnahme_anlegen(99999, kurs), Aufnahme::PersonGesperrt);
  EXPECT_EQ(Teilnahme_anlegen(eva, 99999), Aufnahme::KursFehlt);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 0);
  // Three refusals but one message, from the Teilnehmer_hinzufuegen call; the two direct calls
  // stay silent.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
}

TEST_F(Teilnahmen, SollgestellteTeilnahmeBleibtUndBehaeltIhrKennzeichen) {
  const int64_t anmeldung = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva);
  ASSERT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 20), Aufnahme::Aufgenommen);
  // Debited at another workstation after this one listed it as open.
  Sollstellen(eva, kurs);
  // The flag that counts is the stored one at the moment of removal, not what a list showed
  // earlier. The mark stays at 1 because the enrolment it stands for still exists.
  EXPECT_EQ(Teilnehmer_entfernen(kurs, eva, QStringLiteral("24/K 07")), Entfernung::Sollgestellt);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 1);
  EXPECT_EQ(Anmeldung_Kennzeichen(anmeldung), 1);
}

TEST_F(Teilnahmen, EntfernenOhneTeilnahmeSetztDasKennzeichenDennochZurueck) {
  const int64_t anmeldung = Anmeldung_anlegen(QStringLiteral("24/K 07"), eva, true);
  // Unlike the refusal for a debited enrolment, finding none still resets the mark, so a
  // registration left at 1 without an enrolment is put right.
  EXPECT_EQ(Teilnehmer_entfernen(kurs, eva, QStringLiteral("24/K 07")), Entfernung::NichtGefunden);
  EXPECT_EQ(Anmeldung_Kennzeichen(anmeldung), 0);
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

TEST_F(Teilnahmen, FehlendeAnmeldedatenbankWirdGemeldetUndDieTeilnahmeBleibt) {
  // An open connection could block the deletion or go on using the deleted file, depending on the
  // platform.
  Datenbank::alle_schliessen();
  ASSERT_TRUE(QFile::remove(inst.einrichtungsordner() + QStringLiteral("Anmeldungen.mdb")));
  // The enrolment succeeds although the mark cannot be written: a failure in the registration file
  // is reported but does not undo the row in the main database.
  EXPECT_EQ(Teilnehmer_hinzufuegen(eva, kurs, QStringLiteral("24/K 07"), 20), Aufnahme::Aufgenommen);
  EXPECT_EQ(Teilnahmen_zaehlen(kurs), 1);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_TRUE(meldungen.meldungen()[0].text.startsWith(
      QStringLiteral("Die Online-Anmeldung zu diesem Kurs konnte nicht gekennzeichnet werden.")));
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
}

TEST_F(Teilnahmen, ListeMitNamenKorrekturSollstellungUndLoeschmarke) {
  const int64_t ohneVorname = Person_anlegen({.name = "Ohne", .vorname = nullptr});
  const int64_t ohneName = Person_anlegen({.name = nullptr, .vorname = "Nur"});
  // Enrolled while still present and marked deleted further down, because Teilnahme_anlegen
  // refuses deleted persons.
  const int64_t geloescht = Person_anlegen({.name = "Älter", .vorname = "Ute"});
  for (int64_t p : {eva, ohneVorname, ohneName, geloescht})
    ASSERT_EQ(Teilnahme_anlegen(p, kurs), Aufnahme::Aufgenommen);
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                              {geloescht});
  // Amounts are whole hundredths: 1250 is shown as 12,50 and -500 as -5,00.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = 1250 where [tna_teilnehmer_id] = ?;"), {eva});
  // NULL has to show as an empty text, while the default of 0 shows as 0,00.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnahmen] set [tna_korrekturbetrag] = null where [tna_teilnehmer_id] = ?;"), {ohneName});
  Sollstellen(eva, kurs);
  // An enrolment whose participant is gone.
  Hauptdatenbank().einfuegen(
      QStringLiteral(
          "insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id], [tna_korrekturbetrag]) values (777, ?, -500);"),
      {kurs});

  const auto liste = Teilnahmen_lesen(kurs);
  ASSERT_EQ(liste.size(), 5u);
  struct Erwartet {
    QString name, korrektur, tag;
  };
  // The expected order is by displayed name, with Ä sorted among the A's and not behind Z. The tag
  // carries the participant's id, positive once the enrolment is debited and negative while it is
  // open; a tab and 1 follow for a deleted person. Eva is debited and gets her plain id, while 777
  // has no participant row and is listed as "unbekannt" with -777, without the deleted mark.
  const std::vector<Erwartet> erwartet = {
      {QStringLiteral(", Nur"), QString(), QString::number(-ohneName)},
      {QStringLiteral("Älter, Ute"), QStringLiteral("0,00"), QString::number(-geloescht) + QStringLiteral("\t1")},
      {QStringLiteral("Meier, Eva"), QStringLiteral("12,50"), QString::number(eva)},
      {QStringLiteral("Ohne"), QStringLiteral("0,00"), QString::number(-ohneVorname)},
      {QStringLiteral("unbekannt"), QStringLiteral("-5,00"), QStringLiteral("-777")},
  };
  for (size_t i = 0; i < erwartet.size(); ++i) {
    EXPECT_EQ(liste[i].name, erwartet[i].name) << i;
    EXPECT_EQ(liste[i].korrektur, erwartet[i].korrektur) << i;
    EXPECT_EQ(liste[i].tag(), erwartet[i].tag) << i;
  }
  EXPECT_TRUE(Teilnahmen_lesen(Kurs_anlegen(QStringLiteral("leer"))).empty());
}

TEST(Tags, VorUndNachDemTab) {
  struct Fall {
    QString tag, vor, nach;
    int64_t wert;
    bool geloescht;
  };
  // The cut is at the first tab, so "8\t1\t1" leaves "1\t1" behind it. Deleted needs exactly "1"
  // there, which is why that case and "8\t0" do not count, nor does a plain "1" without a tab. An
  // empty part before the tab has the value 0.
  const std::vector<Fall> faelle = {
      {QStringLiteral("-5\t1"), QStringLiteral("-5"), QStringLiteral("1"), -5, true},
      {QStringLiteral("17"), QStringLiteral("17"), QString(), 17, false},
      {QStringLiteral("1"), QStringLiteral("1"), QString(), 1, false},
      {QStringLiteral("\t1"), QString(), QStringLiteral("1"), 0, true},
      {QStringLiteral("-3\t"), QStringLiteral("-3"), QString(), -3, false},
      {QStringLiteral("8\t0"), QStringLiteral("8"), QStringLiteral("0"), 8, false},
      {QStringLiteral("8\t1\t1"), QStringLiteral("8"), QStringLiteral("1\t1"), 8, false},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(Tag_vor_Tab(f.tag), f.vor) << qPrintable(f.tag);
    EXPECT_EQ(Tag_nach_Tab(f.tag), f.nach) << qPrintable(f.tag);
    EXPECT_EQ(Tag_Wert(f.tag), f.wert) << qPrintable(f.tag);
    EXPECT_EQ(Tag_geloescht(f.tag), f.geloescht) << qPrintable(f.tag);
  }
}

TEST_F(Teilnahmen, PersonenauswahlBietetKeineGeloeschtenAn) {
  const int64_t gruppe = 42;
  // The three waiting persons use a different slot each, so the waiting list filter has to look at
  // all three. Mütze would match every filter below except the one for "ev" by surname, and must
  // be missing from each result because she is deleted.
  const int64_t mueller = Person_anlegen({.name = "Müller", .vorname = "Jan", .warte3 = gruppe});
  Person_anlegen({.name = "Mütze", .vorname = "Eva", .geloescht = true, .warte1 = gruppe});
  const int64_t evers = Person_anlegen({.name = "Evers", .vorname = "Max", .warte2 = gruppe});
  // Runs a filter the way a list would: the clause goes straight behind the table name and its
  // values are bound, so both parts have to fit together.
  const auto namen = [](const Bedingung& b) {
    QStringList n;
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select * from [teilnehmer]") + b.klausel + QStringLiteral(" order by [tln_name];"),
              b.werte);
    while (q.naechste()) n << q.text("tln_name");
    return n;
  };
  EXPECT_EQ(namen(Personenfilter_alle()), (QStringList{"Evers", "Meier", "Müller"}));
  EXPECT_EQ(namen(Personenfilter_Buchstabe(QStringLiteral("M"))), (QStringList{"Meier", "Müller"}));
  // Name or first name, case ignored for umlauts too.
  EXPECT_EQ(namen(Personenfilter_Suche(QStringLiteral("ev"))), (QStringList{"Evers", "Meier"}));
  EXPECT_EQ(namen(Personenfilter_Suche(QStringLiteral("MÜ"))), (QStringList{"Müller"}));
  // The percent sign is searched for as a character; taken as a wildcard it would list everybody.
  EXPECT_EQ(namen(Personenfilter_Suche(QStringLiteral("%"))), QStringList{});
  EXPECT_EQ(namen(Personenfilter_Warteliste(gruppe)), (QStringList{"Evers", "Müller"}));
  (void)mueller;
  (void)evers;
  // A deleted person is refused also when the list was filled before the deletion.
  EXPECT_EQ(Teilnahme_anlegen(Person_anlegen({.name = "Später", .geloescht = true}), kurs), Aufnahme::PersonGesperrt);
}

namespace {
// One workstation process per person, all let go at once; what each printed, split
// at its blanks (an empty list for one that failed).
std::vector<QStringList> Arbeitsplaetze_laufen(const std::vector<int64_t>& personen, int64_t erster, int kurse,
                                               std::optional<int> maximum = std::nullopt) {
  // Ends this process's own connections before the others start working on the same files.
  Datenbank::alle_schliessen();
  // The file is the starting signal, so one left over from an earlier run would let the first
  // process go too soon.
  const QString start = G.Programmordner + QStringLiteral("los");
  QFile::remove(start);
  // A QProcess can be neither copied nor moved, so the vector holds pointers. Destroying one that
  // still runs kills it.
  std::vector<std::unique_ptr<QProcess>> platz;
  for (int64_t person : personen) {
    QStringList argumente{G.Einrichtungsordner,      G.Datenbankpasswort,       start,
                          QString::number(person), QString::number(erster), QString::number(kurse)};
    // With a maximum the helper prints a third number, the refusals because the course was full;
    // without it there are two.
    if (maximum) argumente << QString::number(*maximum);
    auto prozess = std::make_unique<QProcess>();
    prozess->start(QStringLiteral(AUFNAHMETEST_HELFER), argumente);
    // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void.
    EXPECT_TRUE(prozess->waitForStarted(10000));
    platz.push_back(std::move(prozess));
  }
  // Started does not yet mean waiting for the signal. The pause lets the processes get there, so
  // that their writes really overlap.
  QThread::msleep(300);
  QFile(start).open(QIODevice::WriteOnly);
  std::vector<QStringList> ergebnisse;
  // Waiting for one after another costs nothing, since all of them are already running.
  for (auto& p : platz) {
    EXPECT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
    ergebnisse.push_back(QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u' ', Qt::SkipEmptyParts));
  }
  return ergebnisse;
}
} // namespace

// Several workstation processes enrol the same person in the same courses at once:
// every course ends with exactly one enrolment, and each process knows whether it
// was the one.
TEST(AufnahmeZwischenArbeitsplaetzen, GenauEineTeilnahmeJeKurs) {
  Testinstallation inst;
  constexpr int Prozesse = 4, Kurse = 40;
  const int64_t person = Person_anlegen({});
  // The helper gets the first id and a count, so the courses need consecutive ids; inserting
  // another course in between would break both the run and the check at the end.
  const int64_t erster = Kurs_anlegen(QStringLiteral("P1"));
  for (int k = 2; k <= Kurse; ++k) Kurs_anlegen(QStringLiteral("P%1").arg(k));
  const std::vector<QStringList> ergebnisse = Arbeitsplaetze_laufen(std::vector<int64_t>(Prozesse, person), erster, Kurse);
  int aufgenommen = 0, abgewiesen = 0;
  for (const QStringList& zahlen : ergebnisse) {
    // ASSERT, because the indexing below would go out of range on the empty list of a failed
    // process.
    ASSERT_EQ(zahlen.size(), 2);
    aufgenommen += zahlen[0].toInt();
    abgewiesen += zahlen[1].toInt();
  }
  EXPECT_EQ(aufgenommen, Kurse);
  // Four processes try 40 courses each, 160 attempts in all: 40 succeed and the other 120 must be
  // told that the person is already enrolled.
  EXPECT_EQ(abgewiesen, (Prozesse - 1) * Kurse);
  for (int64_t k = erster; k < erster + Kurse; ++k) EXPECT_EQ(Teilnahmen_zaehlen(k), 1) << k;
}

// Several workstation processes enrol one person each into the same courses with the
// same maximum, all at once: no course ends over its maximum.
TEST(AufnahmeZwischenArbeitsplaetzen, EinVollerKursBleibtVoll) {
  Testinstallation inst;
  constexpr int Prozesse = 4, Kurse = 30, Maximum = 2;
  std::vector<int64_t> personen;
  for (int p = 1; p <= Prozesse; ++p) personen.push_back(Person_anlegen({.name = Wert(QStringLiteral("P%1").arg(p))}));
  const int64_t erster = Kurs_anlegen(QStringLiteral("V1"), 0, Maximum);
  for (int k = 2; k <= Kurse; ++k) Kurs_anlegen(QStringLiteral("V%1").arg(k), 0, Maximum);
  const std::vector<QStringList> ergebnisse = Arbeitsplaetze_laufen(personen, erster, Kurse, Maximum);
  int aufgenommen = 0, voll = 0;
  for (const QStringList& zahlen : ergebnisse) {
    ASSERT_EQ(zahlen.size(), 3);
    aufgenommen += zahlen[0].toInt();
    // Each person tries each course once, so nobody can be refused as a duplicate.
    EXPECT_EQ(zahlen[1].toInt(), 0);
    voll += zahlen[2].toInt();
  }
  // Of 120 attempts, 2 in each of 30 courses succeed, which makes 60, and the remaining 60 find
  // the course full.
  EXPECT_EQ(aufgenommen, Maximum * Kurse);
  EXPECT_EQ(voll, (Prozesse - Maximum) * Kurse);
  // Checks for exactly the maximum, so a place wrongly refused shows up as well as one given
  // twice.
  for (int64_t k = erster; k < erster + Kurse; ++k) EXPECT_EQ(Teilnahmen_zaehlen(k), Maximum) << k;
}
