// The enrolment test's deletion: asked once, under the participants' area lock, and
// only of enrolments that are still without course and participant when it deletes,
// also while a second workstation works on the same database.
#include "integrity/Integritaetstests.h"

#include "Pruefdaten.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Counts by the key, so the answer is one row or none. The query runs anew on each call and so
// also sees what another workstation has written in the meantime.
bool Vorhanden(int64_t tna_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where [tna_id] = ?;"), {Wert(tna_id)});
  q.naechste();
  return q.zahl(0) == 1;
}

// One run of the enrolment test together with the variables it writes its results to. A fresh Lauf
// starts with an empty report and its own counters, so the numbers checked come from this run
// alone.
struct Lauf {
  Testbericht bericht;
  int status = -1, position = -1;
  Fehlerzaehler z;
  void ausfuehren() { Teilnahmentest(bericht, status, position, z); }
  // The tab in front and the newline behind tie the text to whole cells up to the end of the line:
  // "davon behoben\t\t1" does not match a line that ends in 12.
  bool enthaelt(const QString& zeile) const { return bericht.text().contains(u'\t' + zeile + u'\n'); }
};

// Starts each case with one valid enrolment and three whose course and participant are both
// missing. The course and the participant are written first because the valid enrolment needs
// their ids.
class Loeschen : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    kurs = Kurs(QStringLiteral("K-1"), QStringLiteral("Kurs"), nullptr, nullptr);
    tln = Teilnehmer(QStringLiteral("Muster"), QStringLiteral("Max"));
    gueltig = Teilnahme(Wert(kurs), Wert(tln));
    // No course has an id from 7001 to 7003 and no participant one from 8001 to 8003, so both
    // references of each record lead nowhere.
    o1 = Teilnahme(7001, 8001);
    o2 = Teilnahme(7002, 8002);
    o3 = Teilnahme(7003, 8003);
  }
  // The answerer of the first case holds references to that case's local variables, so it must not
  // outlive the case.
  void TearDown() override { Meldungsantworter_setzen({}); }
  Testinstallation inst;
  int64_t kurs = 0, tln = 0, gueltig = 0, o1 = 0, o2 = 0, o3 = 0;
};

// The answerer does its work while the question is open, which puts the foreign changes between
// the search and the deletion. Of the three records found, only o3 still lacks both references
// afterwards.
TEST_F(Loeschen, EineZweiteArbeitsstationAendertWaehrendDerFrageNichtsGueltigesWirdGeloescht) {
  int64_t neu = 0;
  QStringList fragen;
  Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
    fragen << text;
    EXPECT_EQ(stil, Frage + JaNein);
    // Meanwhile at PLATZ2: participant 8001 comes in, enrolment o2 gets a course, and
    // a new enrolment without course and participant is written.
    const int rc = Im_Kindprozess([&] {
      G.Arbeitsplatz = QStringLiteral("PLATZ2");
      G.Benutzername = QStringLiteral("ANDERER");
      auto& db = Hauptdatenbank();
      // Gives o1 its participant. Its course 7001 is still missing, but one valid reference is
      // enough to keep the record.
      db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name]) values (8001, 'Spät');"));
      db.ausfuehren(QStringLiteral("update [teilnahmen] set [tna_kurs_id] = ? where [tna_id] = ?;"),
                    {Wert(kurs), Wert(o2)});
      // This record lacks both references as well, but it was not among the three the user was
      // asked about and so has to stay.
      db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (7009, 8009);"));
      return 0;
    });
    EXPECT_EQ(rc, 0);
    // The child process hands back only its exit code, so the id of the new record is read from
    // the database as the highest one.
    Abfrage q(Hauptdatenbank(), QStringLiteral("select max([tna_id]) from [teilnahmen];"));
    q.naechste();
    neu = q.zahl(0);
    return int(AntwortJa);
  });
  Lauf l;
  l.ausfuehren();
  EXPECT_EQ(fragen, QStringList{Loeschfrage(3)});
  EXPECT_TRUE(Vorhanden(gueltig));
  EXPECT_TRUE(Vorhanden(o1));
  EXPECT_TRUE(Vorhanden(o2));
  EXPECT_FALSE(Vorhanden(o3));
  ASSERT_GT(neu, o3);
  EXPECT_TRUE(Vorhanden(neu));
  // Three were found and one was deleted; the other two, o1 and o2, are the two lines reported as
  // changed in the meantime.
  EXPECT_EQ(l.z(1, 0), 3);
  EXPECT_EQ(l.z(1, 1), 1);
  EXPECT_EQ(l.status, Teststatus::Fehler);
  EXPECT_EQ(l.bericht.text().count(u"Teilnahmedatensatz wurde inzwischen geändert und nicht gelöscht"_qs), 2);
  EXPECT_EQ(l.bericht.text().count(u"Teilnahmedatensatz wird gelöscht"_qs), 1);
  EXPECT_TRUE(l.enthaelt(QStringLiteral("1 von 3 Teilnahmedatensätzen ohne Kurs und Teilnehmer gelöscht")));
  EXPECT_TRUE(l.enthaelt(QStringLiteral("davon behoben\t\t1")));
  // The area lock is given back.
  EXPECT_TRUE(Sperren_lesen().empty());
}

// The lock is set in a child process, so the other user and workstation names stay out of this
// process's G.
TEST_F(Loeschen, EineTeilnehmersperreEinerAnderenArbeitsstationVerhindertDasLoeschen) {
  ASSERT_EQ(Im_Kindprozess([] {
              G.Arbeitsplatz = QStringLiteral("PLATZ2");
              G.Benutzername = QStringLiteral("ANDERER");
              bool ok = false;
              QString meldung;
              Sperre_setzen(G.Benutzername, 2, 5, Bereich::Teilnehmer, ok, meldung);
              return ok ? 0 : 1;
            }),
            0);
  Meldungsrekorder rekorder;
  Lauf l;
  l.ausfuehren();
  // The question is the only message. The refused lock is told in the report, with the name of its
  // holder.
  EXPECT_EQ(rekorder.texte(), QStringList{Loeschfrage(3)});
  for (int64_t id : {o1, o2, o3}) EXPECT_TRUE(Vorhanden(id)) << id;
  EXPECT_EQ(l.z(1, 1), 0);
  EXPECT_EQ(l.bericht.text().count(u"Teilnahmedatensatz wurde nicht gelöscht"_qs), 3);
  EXPECT_TRUE(l.bericht.text().contains(u"\tLöschen nicht möglich: "_qs));
  EXPECT_TRUE(l.bericht.text().contains(u"ANDERER"_qs));
  EXPECT_TRUE(l.enthaelt(QStringLiteral("0 von 3 Teilnahmedatensätzen ohne Kurs und Teilnehmer gelöscht")));
  // The other workstation's lock stays.
  ASSERT_EQ(Sperren_lesen().size(), 1u);
  // One lock in all, and it is the foreign one: the run has neither removed it nor left one of its
  // own.
  EXPECT_EQ(Sperren_lesen()[0].benutzer, u"ANDERER");
}

TEST_F(Loeschen, NeinLaesstAllesStehen) {
  Meldungsrekorder rekorder;
  rekorder.antworten({AntwortNein});
  Lauf l;
  l.ausfuehren();
  for (int64_t id : {o1, o2, o3}) EXPECT_TRUE(Vorhanden(id)) << id;
  // The records found are counted whatever the answer is; only the count of deleted ones stays at
  // 0.
  EXPECT_EQ(l.z(1, 0), 3);
  EXPECT_EQ(l.z(1, 1), 0);
  EXPECT_TRUE(l.enthaelt(
      QStringLiteral("Löschen nicht bestätigt - die Teilnahmedatensätze ohne Kurs und Teilnehmer bleiben erhalten.")));
}

TEST_F(Loeschen, OhneBerechtigungWirdNichtGefragtUndNichtsGeloescht) {
  // Must be set before the run, which then writes its reason to the report instead of asking.
  G.Berechtigungen[0] = 2;
  Meldungsrekorder rekorder;
  Lauf l;
  l.ausfuehren();
  EXPECT_TRUE(rekorder.meldungen().empty());
  for (int64_t id : {o1, o2, o3}) EXPECT_TRUE(Vorhanden(id)) << id;
  EXPECT_EQ(l.z(1, 1), 0);
  EXPECT_TRUE(l.enthaelt(QStringLiteral(
      "Keine Berechtigung zum Löschen - die Teilnahmedatensätze ohne Kurs und Teilnehmer bleiben erhalten.")));
}

// The trigger makes the delete statement itself fail, after the question and the lock. All three
// records must be reported as not deleted, and the area lock must be given back on this way out
// too.
TEST_F(Loeschen, EinScheiterndesLoeschenNimmtNichtsZurueckUndWirdAlsAbbruchGemeldet) {
  // The engine refuses every delete of an enrolment.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("create trigger [nie] before delete on [teilnahmen] begin select raise(abort, 'gesperrt'); end;"));
  Meldungsrekorder rekorder;
  Lauf l;
  l.ausfuehren();
  for (int64_t id : {o1, o2, o3}) EXPECT_TRUE(Vorhanden(id)) << id;
  EXPECT_EQ(l.status, Teststatus::Gescheitert);
  EXPECT_EQ(l.z(1, 1), 0);
  EXPECT_EQ(l.bericht.text().count(u"Teilnahmedatensatz wurde nicht gelöscht"_qs), 3);
  EXPECT_TRUE(l.bericht.text().contains(u"\tTest abgebrochen:\t"_qs));
  EXPECT_TRUE(Sperren_lesen().empty());
}

} // namespace
