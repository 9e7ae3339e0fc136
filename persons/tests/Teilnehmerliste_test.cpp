#include "core/Datenbank.h"
#include "core/Listenfueller.h"
#include "core/tests/support/Lesezaehler.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Teilnehmerliste.h"
#include "persons/tests/Testteilnehmer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

using namespace velkaro;

TEST(Teilnehmerliste, NurNichtGeloeschteNachNameUndVorname) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t obrien = test::Teilnehmer_einfuegen(db, QStringLiteral("O'Brien"), QStringLiteral("Liam"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("meier"), QStringLiteral("Zoe"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("Meier"), QStringLiteral("Anna"));
  const int64_t weg = test::Teilnehmer_einfuegen(db, QStringLiteral("Alt"), QStringLiteral("Weg"));
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                {static_cast<long long>(weg)});
  auto zeilen = Teilnehmerliste_laden(db);
  ASSERT_EQ(zeilen.size(), 3u);
  EXPECT_EQ(zeilen[0].vorname, u"Anna");
  EXPECT_EQ(zeilen[1].vorname, u"Zoe");
  EXPECT_EQ(zeilen[2].id, obrien);

  // A condition's values are bound, an apostrophe included.
  Bedingung b;
  Bedingung_anhaengen(b, QStringLiteral("[tln_name] = ? "), 0, {QStringLiteral("O'Brien")});
  zeilen = Teilnehmerliste_laden(db, &b);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].name, u"O'Brien");
}

TEST(Teilnehmerliste, SuchregelnUndNummer) {
  EXPECT_EQ(Teilnehmer_Nr(42), u"00042");
  EXPECT_EQ(Teilnehmer_Nr(123456), u"123456");
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Meier"), QString(), QStringLiteral("mei")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Kurz"), QStringLiteral("Meinhard"), QStringLiteral("EIN")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Müller"), QString(), QStringLiteral("ÜLL")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("O'Brien"), QString(), QStringLiteral("'b")));
  EXPECT_FALSE(Volltext_trifft(QStringLiteral("Meier"), QStringLiteral("Anna"), QStringLiteral("x")));
  EXPECT_TRUE(Name_beginnt_mit(QStringLiteral("Schulz"), QStringLiteral("sch")));
  EXPECT_FALSE(Name_beginnt_mit(QStringLiteral("Asch"), QStringLiteral("sch")));
  // The letter buttons compare exactly: "A" is not "a", and no button reaches "Ö".
  EXPECT_TRUE(Name_beginnt_mit_Buchstabe(QStringLiteral("Anna"), u'A'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QStringLiteral("anna"), u'A'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QStringLiteral("Özil"), u'O'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QString(), u'A'));
}

namespace {

// A stock larger than a few blocks of the lazy list, with repeated names, Null and
// empty names and first names, umlauts and cases, and soft-deleted participants.
void Bestand_anlegen(Datenbank& db, int anzahl) {
  const QStringList namen = {
      QStringLiteral("Meier"),   QStringLiteral("meier"),  QStringLiteral("Müller"), QStringLiteral("Muller"),
      QStringLiteral("Özdemir"), QStringLiteral("Schulz"), QStringLiteral("Zander"), QString(),
      QStringLiteral("")};
  const QStringList vornamen = {QStringLiteral("Anna"), QStringLiteral("Bernd"), QString(), QStringLiteral("Eva")};
  Transaktion t(db);
  for (int i = 1; i <= anzahl; ++i) {
    const QString n = namen[i % namen.size()], v = vornamen[(i / 3) % vornamen.size()];
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [Tln_geloescht]) "
                                 "values (?, ?, ?, ?);"),
                  {i, n.isNull() ? Wert() : Wert(n), v.isNull() ? Wert() : Wert(v), i % 17 == 0});
  }
  t.bestaetigen();
}

std::vector<int64_t> erwartet(Datenbank& db, const char* ordnung) {
  std::vector<int64_t> ids;
  Abfrage q(db, QStringLiteral("select [tln_id] from [teilnehmer] where [Tln_geloescht] = 0 order by %1;")
                    .arg(QString::fromUtf8(ordnung)));
  while (q.naechste()) ids.push_back(q.zahl(0));
  return ids;
}

// Every row the model reaches by reading on at both ends, in its order.
std::vector<int64_t> alle(Teilnehmerlistenmodell& m) {
  while (m.davor_laden() > 0) {
  }
  while (m.canFetchMore({})) m.fetchMore({});
  std::vector<int64_t> ids;
  for (int i = 0; i < m.rowCount(); ++i) ids.push_back(m.id(i));
  return ids;
}

} // namespace

TEST(Teilnehmerlistenmodell, LiestBlockweiseInJederOrdnungUndVonJederStelleAus) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  Bestand_anlegen(db, 1000);
  Teilnehmerlistenmodell m;
  m.laden();
  // Opening reads one block, not the table.
  EXPECT_EQ(m.rowCount(), Teilnehmerlistenmodell::Block);
  EXPECT_TRUE(m.canFetchMore({}));
  EXPECT_FALSE(m.mehr_davor());
  const struct {
    int spalte;
    const char* ordnung;
  } faelle[] = {{1, "[tln_name], [tln_vorname], [tln_id]"}, {0, "[tln_id]"}, {2, "[tln_vorname], [tln_id]"}};
  for (const auto& f : faelle) {
    const std::vector<int64_t> soll = erwartet(db, f.ordnung);
    m.sortieren(f.spalte);
    EXPECT_EQ(alle(m), soll) << f.ordnung;
    // From a participant in the middle: its row, and the same list around it.
    for (int64_t mitte : {soll[soll.size() / 2], soll.front(), soll.back()}) {
      const int z = m.sortieren(f.spalte, mitte);
      ASSERT_GE(z, 0);
      EXPECT_EQ(m.id(z), mitte);
      EXPECT_LE(m.rowCount(), 2 * Teilnehmerlistenmodell::Block + 1);
      EXPECT_EQ(alle(m), soll) << f.ordnung << " ab " << mitte;
    }
  }
  // The cells of a row.
  m.sortieren(0);
  EXPECT_EQ(m.index(0, 0).data().toString(), u"00001");
  EXPECT_EQ(m.index(0, 0).data(TagRolle).toString(), u"1");
  EXPECT_EQ(m.index(0, 1).data().toString(), u"meier");
  EXPECT_EQ(m.index(0, 3).data().toString(), QString());
  // A soft-deleted participant is not listed.
  EXPECT_EQ(m.laden_bei(17), -1);
}

TEST(Teilnehmerlistenmodell, SucheStelltTrefferVoranUndFindetAnfaenge) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  Bestand_anlegen(db, 600);
  Teilnehmerlistenmodell m;
  m.laden();
  m.markieren(QStringLiteral("ül"));
  const std::vector<int64_t> ids = alle(m);
  ASSERT_EQ(ids.size(), erwartet(db, "[tln_id]").size());
  // Hits (only "Müller": the search tells ü from u) first, each part in name order.
  size_t treffer = 0;
  while (treffer < ids.size() && m.zeile(static_cast<int>(treffer)).marke == 0) ++treffer;
  EXPECT_GT(treffer, 0u);
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& z = m.zeile(static_cast<int>(i));
    EXPECT_EQ(z.marke, i < treffer ? 0 : 1) << i;
    EXPECT_EQ(z.marke == 0, z.name == u"Müller") << i;
    if (i > 0 && i != treffer) {
      EXPECT_LE(Kollation_vergleichen(m.zeile(static_cast<int>(i) - 1).name, z.name), 0) << i;
    }
  }
  // The letter button compares exactly, the typed beginning ignores case.
  m.sortieren(1);
  int z = m.buchstabe_finden(u'M');
  ASSERT_GE(z, 0);
  EXPECT_EQ(m.zeile(z).name, u"Meier");
  EXPECT_EQ(m.buchstabe_finden(u'O'), -1); // "Özdemir" is reached by no button
  z = m.anfang_finden(QStringLiteral("SCHU"));
  ASSERT_GE(z, 0);
  EXPECT_EQ(m.zeile(z).name, u"Schulz");
  EXPECT_EQ(m.id(z), erwartet(db, "[tln_name] = 'Schulz' desc, [tln_name], [tln_vorname], [tln_id]").front());
}

TEST(Teilnehmerlistenmodell, NachDemSpeichernAendertSichNurDieseZeile) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  Bestand_anlegen(db, 300);
  Teilnehmerlistenmodell m;
  m.laden();
  while (m.canFetchMore({})) m.fetchMore({});
  std::vector<int64_t> vorher = alle(m);
  const auto vorher_ohne = [&](int64_t id) {
    std::vector<int64_t> v = vorher;
    std::erase(v, id);
    return v;
  };
  // Renamed: the row moves to its new place, every other row stays as it was.
  const int64_t id = vorher[5];
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_name] = 'Zz' where [tln_id] = ?;"),
                {static_cast<long long>(id)});
  m.zeile_erneuern(id);
  std::vector<int64_t> nachher = alle(m);
  EXPECT_EQ(nachher, erwartet(db, "[tln_name], [tln_vorname], [tln_id]"));
  std::vector<int64_t> ohne = nachher;
  std::erase(ohne, id);
  EXPECT_EQ(ohne, vorher_ohne(id));
  // A new participant appears at its place; a deleted one goes.
  const int64_t neu = test::Teilnehmer_einfuegen(db, QStringLiteral("Neumann"), QStringLiteral("Nina"));
  m.zeile_erneuern(neu);
  ASSERT_GE(m.zeile_von(neu), 0);
  EXPECT_EQ(alle(m), erwartet(db, "[tln_name], [tln_vorname], [tln_id]"));
  vorher = alle(m);
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                {static_cast<long long>(neu)});
  m.zeile_erneuern(neu);
  EXPECT_EQ(m.zeile_von(neu), -1);
  EXPECT_EQ(alle(m), vorher_ohne(neu));
  // A change that keeps the row between its neighbours changes it in place: the view
  // keeps its rows; one that moves it by a single place still moves it.
  const std::vector<int64_t> stand = alle(m);
  const int64_t mitte = stand[100];
  QSignalSpy geaendert(&m, &QAbstractItemModel::dataChanged), weg(&m, &QAbstractItemModel::rowsRemoved);
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_ort] = 'Trier' where [tln_id] = ?;"),
                {static_cast<long long>(mitte)});
  m.zeile_erneuern(mitte);
  EXPECT_EQ(weg.size(), 0);
  ASSERT_EQ(geaendert.size(), 1);
  EXPECT_EQ(geaendert.front().front().toModelIndex().row(), 100);
  EXPECT_EQ(alle(m), stand);
  const int64_t naechster = stand[101];
  Abfrage q(db, QStringLiteral("select [tln_name], [tln_vorname] from [teilnehmer] where [tln_id] = ?;"),
            {static_cast<long long>(naechster)});
  ASSERT_TRUE(q.naechste());
  const QString name = q.text(0), vorname = q.text(1) + QStringLiteral("zz");
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_name] = ?, [tln_vorname] = ? where [tln_id] = ?;"),
                {name, vorname, static_cast<long long>(mitte)});
  m.zeile_erneuern(mitte);
  EXPECT_EQ(alle(m), erwartet(db, "[tln_name], [tln_vorname], [tln_id]"));
}

// A jump into a name that thousands share (after a save that moved the row, or a look-up
// by number) reads the window round the row from the name index: the steps do not grow
// with the rows of that name, and the window is the list's own.
TEST(Teilnehmerlistenmodell, SprungInEinenHaeufigenNamenLiestNurDasFenster) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  std::vector<int64_t> schritte;
  for (const auto& [von, bis] : {std::pair{1, 600}, std::pair{601, 6000}}) {
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [Tln_geloescht]) "
                                 "with recursive n(i) as (select ? union all select i + 1 from n where i < ?) "
                                 "select i, 'Meyer', case i % 7 when 0 then null else "
                                 "substr('AnnaEva Jörg LiamPaul Udo ', (i % 7) * 4 - 3, 4) end, 0 from n;"),
                  {von, bis});
    const std::vector<int64_t> soll = erwartet(db, "[tln_name], [tln_vorname], [tln_id]");
    for (const int64_t mitte : {int64_t{bis / 2 / 7 * 7 + 2}, int64_t{bis / 2 / 7 * 7}}) {
      Teilnehmerlistenmodell m;
      int64_t n = 0;
      int z = -1;
      {
        test::Lesezaehler zaehler;
        z = m.laden_bei(mitte);
        n = zaehler.schritte;
      }
      schritte.push_back(n);
      ASSERT_GE(z, 0);
      EXPECT_EQ(m.id(z), mitte);
      // The window is the slice of the list round the row.
      const auto stelle = std::find(soll.begin(), soll.end(), mitte) - soll.begin();
      ASSERT_GE(stelle, z);
      ASSERT_LE(stelle - z + m.rowCount(), static_cast<long>(soll.size()));
      std::vector<int64_t> fenster;
      for (int i = 0; i < m.rowCount(); ++i) fenster.push_back(m.id(i));
      EXPECT_EQ(fenster, std::vector<int64_t>(soll.begin() + (stelle - z), soll.begin() + (stelle - z) + m.rowCount()));
      // Read on at both ends the list is the whole list, in its order.
      EXPECT_EQ(alle(m), soll);
    }
  }
  // The same steps for 600 rows of the name and for 6,000; a walk over the rows of the
  // name before the anchor took one step and more for each of them.
  for (size_t i = 2; i < schritte.size(); ++i) EXPECT_LE(schritte[i], schritte[i - 2] + 200) << i;
  for (int64_t n : schritte) EXPECT_LT(n, 3000);
}

// A save that moves a row within the window makes the view lay its rows out afresh; that
// reads no further block while the rows read fill the view, and scrolling to their end
// still reads on.
TEST(Teilnehmerlistenmodell, VerschobeneZeileLiestKeinenWeiterenBlock) {
  test::Testanwendung();
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  // Names of ten participants each, first names A and B in turn.
  db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [Tln_geloescht]) "
                               "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                               "select i, printf('N%03d', i / 10), case i % 2 when 0 then 'A' else 'B' end, 0 "
                               "from n;"));
  Teilnehmerlistenmodell m;
  Schluesselansicht ansicht;
  ansicht.setModel(&m);
  ansicht.resize(400, 300);
  ansicht.show();
  m.laden();
  ansicht.scrollTo(m.index(0, 0));
  const int gelesen = m.rowCount();
  ASSERT_EQ(gelesen, Teilnehmerlistenmodell::Block);
  for (const int von : {5, 60, 20}) {
    const int64_t id = m.id(von);
    // The name of rows well inside the window.
    const QString name = m.zeile(von < 50 ? 80 : 10).name;
    db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_name] = ? where [tln_id] = ?;"),
                  {name, static_cast<long long>(id)});
    m.zeile_erneuern(id);
    const int nach = m.zeile_von(id);
    ASSERT_GE(nach, 0);
    EXPECT_NE(nach, von);
    ansicht.setCurrentIndex(m.index(nach, 0));
    ansicht.scrollTo(m.index(nach, 0));
    EXPECT_EQ(m.rowCount(), gelesen) << von;
  }
  ansicht.scrollToBottom();
  EXPECT_GT(m.rowCount(), gelesen);
}
