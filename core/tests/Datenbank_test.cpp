/*
 * Runs the encrypted SQLite layer and its maintenance runs against real files on disk. Each test
 * first builds a Testinstallation, which sets up the folder, path and password that are then read
 * from the global G; nearly all then work on the connection that Hauptdatenbank() returns. Reads
 * go through Abfrage, writes through einfuegen or ausfuehren, and a Transaktion groups them until
 * bestaetigen(). Connections are shared per file, so a test that must see what is really on disk
 * closes them first and opens again. Expected failures arrive as DatenbankFehler with an art(),
 * except in the maintenance runs, which report through a fehler number and a recorded message.
 */
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velkaro;
namespace tln = velkaro::db::teilnehmer;

namespace {
// Hands back the new row's key, which callers use as tln_id. Text over the field's width leaves
// here as a DatenbankFehler, so the tests of refused input call this too.
int64_t teilnehmerAnlegen(Datenbank& db, const QString& name, const QString& vorname = {}) {
  return db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname]) values (?, ?);"),
                      {name, vorname});
}
int64_t anzahl(Datenbank& db, const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(db, sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}
} // namespace

TEST(Datenbank, OeffnenMitPasswort) {
  test::Testinstallation inst;
  EXPECT_NO_THROW(Hauptdatenbank());
  // Connections are shared per file. The good one is closed first so that the wrong password has
  // to open the file itself.
  Datenbank::alle_schliessen();

  try {
    Datenbank::oeffnen(G.Datenbankpfad, QStringLiteral("falsch"));
    // FAIL() leaves the test function at once, so a call that wrongly succeeds ends the test here
    // instead of running on into the later checks.
    FAIL() << "wrong password accepted";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::FalschesPasswort);
    EXPECT_TRUE(f.meldung().contains(u"Datenbankpasswort ist falsch"));
  }
  try {
    // SQLite creates a missing file by default when it opens one. A wrong path must give an error
    // of its own kind and must not leave an empty database behind.
    Datenbank::oeffnen(G.Einrichtungsordner + "fehlt.mdb", G.Datenbankpasswort);
    FAIL() << "missing file opened";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::DateiFehlt);
    EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "fehlt.mdb")); // nothing created
  }
  // A foreign file, opened with the password, is refused the same way.
  const QString fremd = G.Einrichtungsordner + "fremd.mdb";
  {
    // The block closes the file at its end, so the bytes are on disk before the attempt to open
    // it.
    QFile f(fremd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  EXPECT_THROW(Datenbank::oeffnen(fremd, G.Datenbankpasswort), DatenbankFehler);

  // The file on disk is encrypted: no readable schema text in it.
  QFile f(G.Datenbankpfad);
  // SQLite keeps the text of its CREATE statements in the file, so without encryption the table
  // name would be found in these bytes.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("teilnehmer"));
}

TEST(Datenbank, EineVerbindungJeDatei) {
  test::Testinstallation inst;
  auto a = Datenbank::oeffnen(G.Datenbankpfad, G.Datenbankpasswort);
  // Another spelling of the same file: the path climbs out of the facility folder and comes back
  // through E001. Sharing must go by the file meant, not by the text of the path.
  auto b = Datenbank::oeffnen(G.Einrichtungsordner + "../E001/velkaro.mdb", G.Datenbankpasswort);
  EXPECT_EQ(a.get(), b.get());
  Datenbank::schliessen(G.Datenbankpfad);
  auto c = Datenbank::oeffnen(G.Datenbankpfad, G.Datenbankpasswort);
  // a and b still hold the old object, so its address cannot have been reused and different
  // pointers really mean a new connection.
  EXPECT_NE(a.get(), c.get());
}

TEST(Datenbank, NullFelderUndSchluessel) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t id1 = teilnehmerAnlegen(db, "Alt");
  Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {id1});
  ASSERT_TRUE(q.naechste());
  // Only istNull tells NULL from a stored empty value; text, number and date readers turn it into
  // an empty string, 0 and an invalid date.
  EXPECT_TRUE(q.istNull(tln::TLn_SEPA_Mandat_Nr));
  EXPECT_EQ(q.text(tln::TLn_SEPA_Mandat_Nr), u"");
  EXPECT_EQ(q.zahl("TLN_SEPA_MANDATSART"), 0); // field names without regard to case
  EXPECT_FALSE(q.datum(tln::TLn_SEPA_Mandat_Datum).isValid());
  EXPECT_FALSE(q.ja(tln::Tln_geloescht));
  // An unknown field name throws. Reading it as NULL would hide a misspelt name behind an empty
  // value.
  EXPECT_THROW(q.text("gibt_es_nicht"), DatenbankFehler);

  db.ausfuehren(QStringLiteral("update [teilnehmer] set [TLn_SEPA_Mandat_Datum] = ? where [tln_id] = ?;"),
                {QDate(2026, 1, 15), id1});
  Abfrage d(db, QStringLiteral("select [TLn_SEPA_Mandat_Datum] from [teilnehmer] where [tln_id] = ?;"), {id1});
  ASSERT_TRUE(d.naechste());
  EXPECT_EQ(d.datum(tln::TLn_SEPA_Mandat_Datum), QDate(2026, 1, 15));

  // A deleted last key is not given out again.
  const int64_t id2 = teilnehmerAnlegen(db, "Zwei");
  db.ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {id2});
  // A plain SQLite rowid takes the highest existing key plus one. With keys 1 and 2, deleting 2
  // would hand out 2 again, and old references to it would then point to another person.
  EXPECT_GT(teilnehmerAnlegen(db, "Drei"), id2);
}

TEST(Datenbank, TextbreitenWieImSchema) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  EXPECT_EQ(db.feldgroesse("kurse", "kur_nummer"), 15);
  EXPECT_EQ(db.feldgroesse("KURSE", "KUR_GEBÜHR_INTERN"), 0);
  EXPECT_EQ(db.feldgroesse("kursart", "art_kürzel"), 5);
  EXPECT_EQ(db.feldgroesse("buchungen", "bch_text"), 50);

  // The limit counts characters, not bytes: 50 times ü takes 100 bytes in UTF-8 and still fits.
  EXPECT_NO_THROW(teilnehmerAnlegen(db, QString(50, u'ü')));
  try {
    teilnehmerAnlegen(db, QString(51, u'a'));
    FAIL() << "over-long text stored";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::TextZuLang);
    // The message has to name the field and its limit, so that the user knows which entry to
    // shorten.
    EXPECT_TRUE(f.meldung().contains(u"tln_name")) << f.meldung().toStdString();
    EXPECT_TRUE(f.meldung().contains(u"50"));
  }
  // One row is the 50-character name. The longer one was neither stored nor cut to fit.
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer];")), 1);
}

TEST(Datenbank, VergleichOhneGrossKleinAuchFuerUmlaute) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  // The names are picked as pairs and traps: Müller beside Mueller, umlauts at the start of a
  // word, LIKE wildcards inside a name, and an apostrophe.
  for (const char* n : {"Müller", "Mueller", "Zander", "Ähm", "Abel", "Öztürk", "Straße", "50%_Rabatt", "O'Brien"})
    teilnehmerAnlegen(db, QString::fromUtf8(n));

  // SQLite by itself folds only ASCII letters, so Ü and ü would differ. Exactly 1 also shows that
  // ü is not treated as ue, since Mueller would make it 2.
  EXPECT_EQ(
      anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = ?;"), {QStringLiteral("MÜLLER")}),
      1);
  // LIKE has its own comparison in SQLite, separate from the one for =, so the folding of umlauts
  // is checked for it as well.
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"),
                   {QStringLiteral("mü%")}),
            1);
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"),
                   {QStringLiteral("%ÖZ%")}),
            1);
  // The user's % and _ are taken literally.
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"),
                   {Like_Text(QStringLiteral("50%_")) + u'%'}),
            1);
  // With the percent sign taken literally, a name would have to begin with "5%", and "50%_Rabatt"
  // has a 0 there. Unescaped, the pattern would match it and give 1.
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"),
                   {Like_Text(QStringLiteral("5%")) + u'%'}),
            0);
  // The apostrophe needs no doubling because the text is bound as a value and never becomes part
  // of the SQL.
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] like ? escape '\\';"),
                   {Like_Text(QStringLiteral("o'b")) + u'%'}),
            1);

  // Here the percent sign is meant as a wildcard and takes "50%_Rabatt" out of the list.
  Abfrage q(db,
            QStringLiteral("select [tln_name] from [teilnehmer] where [tln_name] not like '5%' order by [tln_name];"));
  QStringList reihe;
  while (q.naechste()) reihe << q.text(db::teilnehmer::tln_name);
  // Umlauts sort with their base letter: Mueller comes before Müller because e precedes l. In byte
  // order Ähm and Öztürk would land behind Zander.
  EXPECT_EQ(reihe, QStringList({"Abel", "Ähm", "Mueller", "Müller", "O'Brien", "Öztürk", "Straße", "Zander"}));
}

TEST(Datenbank, TransaktionRolltZurueck) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t id = teilnehmerAnlegen(db, "Saldo");
  // Booking and balance belong together. If anything throws before bestaetigen(), the destructor
  // of t rolls back whatever was written until then.
  auto buchen = [&](int64_t betrag, bool scheitern) {
    Transaktion t(db);
    // For the failing case the text has 60 characters while bch_text holds 50, so the insert
    // throws and the update below is not reached.
    db.einfuegen(
        QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], [bch_text]) values (?, ?, ?);"),
        {id, betrag, scheitern ? QString(60, u'x') : QStringLiteral("ok")});
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = [tln_saldo] + ? where [tln_id] = ?;"),
                  {betrag, id});
    t.bestaetigen();
  };
  // The booking text is checked on insert, so the balance is never changed alone.
  EXPECT_THROW(buchen(-500, true), DatenbankFehler);
  buchen(-300, false);
  {
    Transaktion aussen(db);
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = 0 where [tln_id] = ?;"), {id});
    {
      // Nested in an open transaction, this one can undo its own delete while the outer one goes
      // on.
      Transaktion innen(db);
      db.ausfuehren(QStringLiteral("delete from [buchungen];"));
    } // inner one rolled back
    // The booking is back although the outer transaction is still open, so the inner rollback
    // reached no further than its own start.
    EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [buchungen];")), 1);
  } // outer one rolled back too
  // From a balance of 0, the refused -500 leaves no trace, the confirmed -300 stays, and the outer
  // reset to 0 is undone.
  EXPECT_EQ(anzahl(db, QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"), {id}), -300);
  EXPECT_EQ(anzahl(db, QStringLiteral("select sum([bch_betrag]) from [buchungen] where [bch_teilnehmer_id] = ?;"), {id}),
            -300);
}

TEST(Wartung, KomprimierenBehaeltSicherung) {
  // With true the installation comes with data, among it three courses and three participants,
  // which the counts in the maintenance tests rely on.
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  Datenbank& db = Hauptdatenbank();
  const int64_t letzte = teilnehmerAnlegen(db, "Letzter");
  // The row with the highest key goes before the run. Afterwards no row shows that the key was
  // ever used, so compacting has to carry the key counter over as well.
  db.ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {letzte});

  // Starts at a value the run does not report on success, so the 0 below must have been set by it.
  int fehler = -1;
  QString ordner = G.Einrichtungsordner.chopped(1); // without trailing separator
  DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
  EXPECT_EQ(fehler, 0);
  // The folder is passed by reference and comes back with its separator, so callers can append
  // file names to it directly.
  EXPECT_TRUE(ordner.endsWith(u'/'));
  EXPECT_TRUE(rekorder.meldungen().empty());
  // The backup under exactly the name the menu's messages give; no work file is left.
  EXPECT_TRUE(QDir(G.Einrichtungsordner).entryList(QDir::Files).contains("BeforeCompress.MDB"));
  // Where the file system tells case apart, a lower-case file would be a second one that the
  // messages do not mention.
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "beforecompress.mdb"));
  EXPECT_TRUE(QDir(G.Einrichtungsordner).entryList({"*.new", "aftercompress*"}, QDir::Files).isEmpty());

  // The run has replaced the file, so the connection is asked for again instead of using db from
  // before.
  Datenbank& neu = Hauptdatenbank();
  EXPECT_EQ(anzahl(neu, QStringLiteral("select count(*) from [kurse];")), 3);
  EXPECT_EQ(neu.feldgroesse("kurse", "kur_nummer"), 15);
  EXPECT_GT(teilnehmerAnlegen(neu, "Neu"), letzte);                         // keys still never reused
  EXPECT_THROW(teilnehmerAnlegen(neu, QString(51, u'a')), DatenbankFehler); // checks survive

  // A second run replaces the old work files.
  DB_reparieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
  EXPECT_EQ(fehler, 0);
  EXPECT_TRUE(QDir(G.Einrichtungsordner).entryList(QDir::Files).contains("BeforeRepair.MDB"));
  EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "beforerepair.mdb"));
}

TEST(Wartung, FehlerNachDerSicherungStelltDieDatenbankWiederHer) {
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  for (int schritt : {1, 2, 3}) {
    // The hook is called with the number of the step reached. Throwing at steps 1, 2 and 3 in turn
    // breaks the run off at a different point each round.
    Wartung_Eingriff_setzen([schritt](int s) {
      if (s == schritt) throw Fehler(QStringLiteral("Abbruch im Test"));
    });
    int fehler = 0;
    QString ordner = G.Einrichtungsordner;
    DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
    // The hook stays set until it is replaced. It is cleared before the checks because a failing
    // ASSERT leaves the test and would carry it into later ones.
    Wartung_Eingriff_setzen({});
    EXPECT_EQ(fehler, 1) << schritt;
    // The recorder lives across all rounds, so after round n there must be n messages, one for
    // each failed run. The ASSERT also guards back() against an empty list.
    ASSERT_EQ(rekorder.meldungen().size(), static_cast<size_t>(schritt));
    EXPECT_TRUE(
        rekorder.meldungen().back().text.startsWith(u"Es trat ein Fehler während der Datenbankkomprimierung auf."));
    EXPECT_EQ(rekorder.meldungen().back().stil, 16);
    // Each round starts from what the last one left, so a database not restored after step 1 would
    // also spoil steps 2 and 3.
    ASSERT_TRUE(QFile::exists(G.Datenbankpfad)) << schritt;
    EXPECT_EQ(anzahl(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnehmer];")), 3) << schritt;
  }
}

TEST(Wartung, PasswortNachVersion) {
  test::Testinstallation inst;
  EXPECT_EQ(DB_Passwort_fuer_Version(7, 0), QString::fromLatin1(test::Testinstallation::Passwort));
  EXPECT_EQ(DB_Passwort_fuer_Version(7, 7), QString::fromLatin1(test::Testinstallation::Passwort));
  EXPECT_EQ(DB_Passwort_fuer_Version(7, Programmversion_Neben()), QString::fromLatin1(test::Testinstallation::Passwort));
  // The range of minor versions includes the program's own; one above it is the first to get an
  // empty password.
  EXPECT_TRUE(DB_Passwort_fuer_Version(7, Programmversion_Neben() + 1).isEmpty());
  // The major version has to match exactly: the neighbours 6 and 8 get nothing, whatever their
  // minor number.
  EXPECT_TRUE(DB_Passwort_fuer_Version(6, 9).isEmpty());
  EXPECT_TRUE(DB_Passwort_fuer_Version(8, 0).isEmpty());
  EXPECT_EQ(DB_Passwort(), QString::fromLatin1(test::Testinstallation::Passwort));
}

TEST(Datenbank, ErsetzteDateiVerliertKeinenSchreibvorgang) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  teilnehmerAnlegen(db, "Vorher");
  // Another workstation's maintenance puts a new file in place of the old one.
  const QString neu = G.Einrichtungsordner + "neu.mdb";
  ASSERT_TRUE(QFile::copy(G.Datenbankpfad, neu));
  // On Unix a removed file lives on for whoever has it open. A connection that does not notice the
  // exchange would keep writing into a file without a name, and the data would vanish when it
  // closes.
  ASSERT_TRUE(QFile::remove(G.Datenbankpfad));
  ASSERT_TRUE(QFile::rename(neu, G.Datenbankpfad));

  teilnehmerAnlegen(db, "Nachher"); // through the connection kept from before
  // Closing forces the count to come from the file now at the path: "Vorher" was copied along, and
  // "Nachher" must have gone into the new file.
  Datenbank::alle_schliessen();
  EXPECT_EQ(anzahl(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnehmer];")), 2);

  // While a statement still runs on the old file, a write is refused, not lost.
  Datenbank& d = Hauptdatenbank();
  Abfrage offen(d, QStringLiteral("select * from [teilnehmer];"));
  // Only the first step sets the statement running; a query merely prepared would not stand in the
  // way of changing to the new file.
  ASSERT_TRUE(offen.naechste());
  // The name is free again because the earlier rename moved the file away; QFile::copy does not
  // overwrite.
  ASSERT_TRUE(QFile::copy(G.Datenbankpfad, neu));
  ASSERT_TRUE(QFile::remove(G.Datenbankpfad));
  ASSERT_TRUE(QFile::rename(neu, G.Datenbankpfad));
  try {
    teilnehmerAnlegen(d, "Verloren");
    FAIL() << "write into the put-aside file";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::Belegt);
  }
}

TEST(Wartung, WartetAufLaufendeSchreibvorgaenge) {
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  Datenbank& db = Hauptdatenbank();
  {
    Transaktion laufend(db);
    teilnehmerAnlegen(db, "Mitten im Schreiben");
    int fehler = 0;
    QString ordner = G.Einrichtungsordner;
    DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
    // The open transaction makes the run give up with an error and one message instead of
    // exchanging the file under an unfinished write.
    EXPECT_EQ(fehler, 1);
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_TRUE(rekorder.texte()[0].startsWith(u"Es trat ein Fehler während der Datenbankkomprimierung auf."));
    // No backup means that the run stopped before it touched the files.
    EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "BeforeCompress.MDB"));
    // Confirming still works, so the failed run neither closed the connection nor rolled back its
    // transaction: three participants plus this one make 4.
    laufend.bestaetigen();
  }
  EXPECT_EQ(anzahl(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnehmer];")), 4);
}

TEST(Datenbank, JedeVerbindungMitGrossemSeitenpuffer) {
  test::Testinstallation inst(true);
  // A negative cache_size counts KiB instead of pages: -65536 is 64 MiB, whatever the page size.
  EXPECT_EQ(anzahl(Hauptdatenbank(), QStringLiteral("PRAGMA cache_size;")), -65536);
  // SQLite does not store this setting in the file. A fresh connection would fall back to the
  // default unless it is set at each opening.
  Datenbank::alle_schliessen();
  EXPECT_EQ(anzahl(Hauptdatenbank(), QStringLiteral("PRAGMA cache_size;")), -65536);
  // The sums of bookings per participant are read from their index alone.
  for (const auto& [sql, werte] : std::vector<std::pair<const char*, std::vector<Wert>>>{
           {"select sum([bch_betrag]) from [buchungen] where [bch_teilnehmer_id] = ?;", {1}},
           {"select [bch_teilnehmer_id], sum([bch_betrag]) from [buchungen] group by [bch_teilnehmer_id];", {}}}) {
    Abfrage plan(Hauptdatenbank(), QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(sql), werte);
    QStringList schritte;
    while (plan.naechste()) schritte << plan.text(plan.spaltenanzahl() - 1);
    // The plan has one row for each step, with its description in the last column. A single step
    // also rules out a separate sort for the group by.
    EXPECT_EQ(schritte.size(), 1) << sql;
    EXPECT_TRUE(schritte.join(u'|').contains(u"USING COVERING INDEX buchungen_teilnehmer"))
        << schritte.join(u'|').toStdString();
  }
}

TEST(Datenbank, AnlegenMitDerselbenEinrichtungWieJedeVerbindung) {
  test::Testinstallation inst;
  const QString pfad = G.Einrichtungsordner + "neu.mdb";
  Datenbank_anlegen(pfad, G.Datenbankpasswort, Schema_Hauptdatenbank());
  {
    auto db = Datenbank::oeffnen(pfad, G.Datenbankpasswort);
    teilnehmerAnlegen(*db, QStringLiteral("Ärger"));
    // Finding "Ärger" by "ärger" shows that a newly created file gets the same comparison for
    // umlauts as the main database.
    EXPECT_EQ(anzahl(*db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = ?;"), {"ärger"}), 1);
  }
  EXPECT_THROW(Datenbank::anlegen(pfad, G.Datenbankpasswort), DatenbankFehler); // never over a file
  // A script that fails leaves no file behind.
  const QString kaputt = G.Einrichtungsordner + "kaputt.mdb";
  // The error has to reach the caller, and a leftover file would make the next attempt at this
  // path fail, as creating never overwrites.
  EXPECT_THROW(Datenbank_anlegen(kaputt, G.Datenbankpasswort, QStringLiteral("CREATE TABLE x (;")), Fehler);
  EXPECT_FALSE(QFile::exists(kaputt));
}

TEST(Datenbank, AnweisungenWerdenEinmalVorbereitetUndWiederverwendet) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const QString sql = QStringLiteral("select [tln_name] from [teilnehmer] where [tln_id] = ?;");
  const int64_t a = teilnehmerAnlegen(db, "Erster"), b = teilnehmerAnlegen(db, "Zweiter");
  // The query ends with each call, which gives its statement back for the next one with the same
  // text.
  const auto name = [&](int64_t id) {
    Abfrage q(db, sql, {Wert(static_cast<long long>(id))});
    return q.naechste() ? q.text("tln_name") : QString();
  };
  EXPECT_EQ(name(a), u"Erster");
  // Taken after the first call, so the statement for this text is already counted.
  const int vorher = db.vorbereiteteAnweisungen();
  // Run again with other values: the kept statement, reset, with its new binding.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(name(i % 2 ? a : b), i % 2 ? u"Erster" : u"Zweiter");
  EXPECT_EQ(db.vorbereiteteAnweisungen(), vorher);
  // The same text twice at once: two statements, each with its own rows.
  {
    Abfrage aussen(db, sql, {Wert(static_cast<long long>(a))});
    ASSERT_TRUE(aussen.naechste());
    // The outer query is still on its row. Sharing its statement would reset it and bind b, and
    // the outer row would be lost.
    EXPECT_EQ(name(b), u"Zweiter");
    EXPECT_EQ(aussen.text("tln_name"), u"Erster");
    EXPECT_FALSE(aussen.naechste());
  }
  EXPECT_EQ(db.vorbereiteteAnweisungen(), vorher + 1);
  // A kept statement holds no read lock: another connection can write meanwhile.
  sqlite3* zweite = nullptr;
  // Opened through the SQLite interface directly, because Datenbank::oeffnen would return the
  // shared connection and no second one would exist.
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(G.Datenbankpfad).constData(), &zweite, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  const QByteArray pw = G.Datenbankpasswort.toUtf8();
  // The key must be set before anything is read, and the page size after the key but before the
  // first access; otherwise SQLCipher cannot decrypt the file.
  sqlite3_key(zweite, pw.constData(), static_cast<int>(pw.size()));
  sqlite3_exec(zweite, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
  // With a rollback journal, an exclusive transaction gets in only when no other connection holds
  // a read lock, so a statement left unreset would show up here as SQLITE_BUSY.
  EXPECT_EQ(sqlite3_exec(zweite, "BEGIN EXCLUSIVE; update [teilnehmer] set [tln_saldo] = 5; COMMIT;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(zweite);
  sqlite3_close_v2(zweite);
  // Two participants at 5 each make 10, so the first connection also sees what the other one
  // wrote.
  EXPECT_EQ(anzahl(db, QStringLiteral("select sum([tln_saldo]) from [teilnehmer] where [tln_id] in (?, ?);"),
                   {Wert(static_cast<long long>(a)), Wert(static_cast<long long>(b))}),
            10);
  // A statement that fails to prepare leaves nothing kept.
  const int jetzt = db.vorbereiteteAnweisungen();
  // The statement is prepared in the constructor, so a bad field name shows before any row is
  // asked for.
  EXPECT_THROW(Abfrage(db, QStringLiteral("select [gibtsnicht] from [teilnehmer];")), DatenbankFehler);
  EXPECT_EQ(db.vorbereiteteAnweisungen(), jetzt);
}

TEST(Datenbank, SavepointNachAbbruchDurchDieDatenbankSchreibtNichts) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  {
    Transaktion aussen(db);
    teilnehmerAnlegen(db, "Im Rahmen");
    // As the engine does on a full disk: the whole transaction is gone.
    sqlite3_exec(db.roh(), "ROLLBACK;", nullptr, nullptr, nullptr);
    // The engine is out of the transaction while the object aussen still believes in it; the next
    // two calls must notice the difference.
    ASSERT_FALSE(db.inTransaktion());
    // A savepoint now would open a transaction of its own and keep its write alone.
    EXPECT_THROW(Transaktion innen(db), DatenbankFehler);
    // Confirming has to throw, since returning normally would report writes as saved that are
    // already gone.
    EXPECT_THROW(aussen.bestaetigen(), DatenbankFehler);
  }
  // The destructor of aussen has run by now and coped with finding no transaction left to roll
  // back.
  EXPECT_FALSE(db.inTransaktion());
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = 'Im Rahmen';")), 0);
  // The connection is usable again afterwards.
  Transaktion t(db);
  teilnehmerAnlegen(db, "Danach");
  t.bestaetigen();
  EXPECT_EQ(anzahl(db, QStringLiteral("select count(*) from [teilnehmer] where [tln_name] = 'Danach';")), 1);
}

// Rows read whole release the statement at once: the same values as stepping, the
// statement no longer in progress, and chunks after a cap continue where they ended.
TEST(Datenbank, GanzGeleseneZeilenHaltenKeineAnweisungOffen) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  for (int i = 1; i <= 5; ++i)
    teilnehmerAnlegen(db, QStringLiteral("Name %1").arg(i), i % 2 ? QStringLiteral("Eva") : QString());
  // One negative balance, alongside missing first names and a fraction in the select, makes the
  // comparison below cover more than plain text and small numbers.
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = -250 where [tln_name] = 'Name 2';"));
  const QString sql = QStringLiteral("select [tln_id], [tln_name], [tln_vorname], [tln_saldo], 1.5 as [anteil] "
                                     "from [teilnehmer] order by [tln_id];");
  Abfrage schritt(db, sql);
  ASSERT_TRUE(schritt.naechste());
  EXPECT_EQ(db.laufendeAnweisungen(), 1);
  EXPECT_EQ(Datenbank::alle_laufendenAnweisungen(), 1);

  Abfrage gelesen(db, sql);
  // Fetches the rows ahead into memory. The count of running statements stays at 1 because this
  // one is finished before any row is looked at.
  gelesen.alle_lesen();
  EXPECT_EQ(db.laufendeAnweisungen(), 1); // only the stepping one
  EXPECT_EQ(gelesen.spaltenanzahl(), 5);
  // Column names and count must outlast the statement, since fields are still looked up by name in
  // the stored rows.
  EXPECT_EQ(gelesen.spaltenname(4), u"anteil");
  int zeilen = 0;
  // schritt already stands on its first row and gelesen does not, so one advances at the top of
  // the loop and the other at its foot. That keeps both on the same row.
  do {
    ASSERT_TRUE(gelesen.naechste());
    ++zeilen;
    EXPECT_EQ(gelesen.zahl(tln::tln_id), schritt.zahl(tln::tln_id));
    EXPECT_EQ(gelesen.text(tln::tln_id), schritt.text(tln::tln_id));
    EXPECT_EQ(gelesen.text(tln::tln_name), schritt.text(tln::tln_name));
    EXPECT_EQ(gelesen.istNull(tln::tln_vorname), schritt.istNull(tln::tln_vorname));
    EXPECT_EQ(gelesen.text(tln::tln_vorname), schritt.text(tln::tln_vorname));
    EXPECT_EQ(gelesen.zahl(tln::tln_saldo), schritt.zahl(tln::tln_saldo));
    EXPECT_EQ(gelesen.text("ANTEIL"), schritt.text("anteil"));
  } while (schritt.naechste());
  EXPECT_EQ(zeilen, 5);
  EXPECT_FALSE(gelesen.naechste());
  // Stepping past the last row ends the statement, although schritt itself still exists.
  EXPECT_EQ(db.laufendeAnweisungen(), 0);

  // A cap of two: three chunks of 2, 2 and 1 rows, then nothing.
  Abfrage stueckweise(db, QStringLiteral("select [tln_name] from [teilnehmer] where [tln_id] > ? order by [tln_id];"),
                      {0});
  stueckweise.alle_lesen(2);
  QStringList namen;
  // Starts at 1 because alle_lesen(2) has already fetched the first chunk.
  int stuecke = 1;
  for (;;) {
    while (stueckweise.naechste()) namen << stueckweise.text(tln::tln_name);
    EXPECT_EQ(db.laufendeAnweisungen(), 0);
    // Returns false once no rows are left. Five rows come as 2, 2 and 1, so it succeeds twice and
    // the count ends at 3.
    if (!stueckweise.weiter_lesen(2)) break;
    ++stuecke;
  }
  EXPECT_EQ(stuecke, 3);
  // The complete list in order shows that no row was skipped or read twice where one chunk ends
  // and the next begins.
  EXPECT_EQ(namen, (QStringList{"Name 1", "Name 2", "Name 3", "Name 4", "Name 5"}));
}
