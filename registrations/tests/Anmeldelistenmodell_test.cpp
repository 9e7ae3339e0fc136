// The workbench list read lazily: at its size boundaries, in every order it offers,
// from the end and back, and with rows that another workstation changes meanwhile.
#include "registrations/Anmeldeliste.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldedaten.h"
#include "registrations/Anmeldungen.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// n registrations with many equal and empty values, so that the order keys tie and
// every kind of shown text (status codes outside 0..3, blanks in the IBAN, ids that
// order as text, dates that are none) meets the order.
void anlegen(int n, int status = -99) {
  Anmeldedatenbank().ausfuehren(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Nachname], [Vorname], "
                     "[Status], [Geburtstag], [IBAN], [Uebernahme_in_Kurs], [Teilnehmer_ID], [Kursbeginn], "
                     "[Bearbeitungsbemerkung]) "
                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) select i, "
                     "case when i % 50 = 0 then null else datetime('2026-01-01', '+' || (i % 37) || ' hours') end, "
                     "case i % 5 when 0 then null when 1 then '' else 'K' || (i % 7) end, "
                     "case i % 4 when 0 then 'Äbel' when 1 then 'abel' when 2 then 'Zorn' else null end, 'Eva', "
                     "case when ? <> -99 then ? else i % 6 - 1 end, "
                     "case when i % 3 = 0 then null else date('1980-01-01', '+' || (i % 11) || ' days') end, "
                     "case i % 3 when 0 then 'DE 12 3' when 1 then 'DE123' else null end, "
                     "case i % 3 when 0 then 1 when 1 then 0 else null end, "
                     "case when i % 4 = 0 then null else i % 13 end, "
                     "case when i % 9 = 0 then 'kein' else date('2026-01-01', '+' || (i % 40) || ' days') end, "
                     "case i % 2 when 0 then 'b' else null end from n;"),
      {n, status, status});
}

Anmeldeabfrage abfrage(int status = Status_alle, const QString& sortierfeld = {}) {
  Anmeldefilter f;
  f.status = status;
  return Anmeldeabfrage_bauen(f, sortierfeld);
}

// The ids in the order the list shows them, as the whole query read and ordered by the
// shown text of a column (equal texts keeping the query's order) gives them.
std::vector<int64_t> erwartet(const Anmeldeabfrage& a, int spalte) {
  std::vector<Anmeldezeile> z = Anmeldungen_lesen(a);
  if (spalte >= 0)
    std::stable_sort(z.begin(), z.end(), [spalte](const Anmeldezeile& x, const Anmeldezeile& y) {
      return x.spalten[static_cast<size_t>(spalte)].compare(y.spalten[static_cast<size_t>(spalte)]) < 0;
    });
  std::vector<int64_t> ids;
  for (const Anmeldezeile& r : z) ids.push_back(r.id);
  return ids;
}

std::vector<int64_t> vorwaerts(const Anmeldelistenmodell& m) {
  std::vector<int64_t> ids;
  for (int i = 0; i < m.zeilen(); ++i) ids.push_back(m.zeile(i) ? m.zeile(i)->id : -1);
  return ids;
}

std::vector<int64_t> rueckwaerts(const Anmeldelistenmodell& m) {
  std::vector<int64_t> ids(static_cast<size_t>(m.zeilen()));
  for (int i = m.zeilen() - 1; i >= 0; --i) ids[static_cast<size_t>(i)] = m.zeile(i) ? m.zeile(i)->id : -1;
  return ids;
}

// Another workstation: its own connection to the file.
class Andere_Verbindung {
public:
  Andere_Verbindung() {
    const QByteArray pfad = QFile::encodeName(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei));
    if (sqlite3_open_v2(pfad.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("zweite Verbindung");
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_create_collation(db_, Kollation, SQLITE_UTF8, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                               return Kollation_vergleichen(QString::fromUtf8(static_cast<const char*>(a), n1),
                                                            QString::fromUtf8(static_cast<const char*>(b), n2));
                             });
  }
  ~Andere_Verbindung() { sqlite3_close(db_); }
  void ausfuehren(const char* sql) {
    char* fehler = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &fehler) != SQLITE_OK) {
      const std::string t = fehler ? fehler : "?";
      sqlite3_free(fehler);
      throw std::runtime_error(t);
    }
  }

private:
  sqlite3* db_ = nullptr;
};

class Anmeldelistenmodell_test : public ::testing::Test {
protected:
  void SetUp() override { Testanwendung(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

} // namespace

TEST_F(Anmeldelistenmodell_test, LeerUndWenigerAlsEinBildschirm) {
  Anmeldelistenmodell m;
  m.laden(abfrage(), 2);
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.zeile(0), nullptr);
  EXPECT_FALSE(m.index(0, 3).data().isValid());
  EXPECT_TRUE(m.alle_zeilen().empty());
  m.zeile_erneuern(1);
  EXPECT_EQ(m.rowCount(), 0);

  anlegen(7); // statuses -1..4 and the -2 that is never listed
  m.laden(abfrage(), 2);
  const std::vector<int64_t> ids = erwartet(abfrage(), 2);
  ASSERT_EQ(m.rowCount(), static_cast<int>(ids.size()));
  EXPECT_EQ(m.gelesen(), m.rowCount());
  EXPECT_EQ(vorwaerts(m), ids);
  EXPECT_EQ(m.gelesen(), m.rowCount()); // nothing read twice
  EXPECT_EQ(m.zeile(m.rowCount()), nullptr);
  EXPECT_EQ(m.index(0, 0).data(TagRolle), QString::number(ids.front()));
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// Every order the list offers, over several blocks with many equal keys, read forwards
// and backwards from the end, is the order of the shown texts.
TEST_F(Anmeldelistenmodell_test, JedeOrdnungWieDieGezeigtenTexte) {
  anlegen(2 * Anmeldelistenmodell::Block + 57);
  for (const QString& sortierfeld : {QStringLiteral("Anmeldezeitpunkt"), QStringLiteral("Geburtstag")}) {
    for (int spalte = -1; spalte < Anmeldespalten; ++spalte) {
      if (spalte == 0 || spalte == 11) continue; // ordered by the query itself
      const Anmeldeabfrage a = abfrage(Status_alle, sortierfeld);
      const std::vector<int64_t> ids = erwartet(a, spalte);
      Anmeldelistenmodell m;
      m.laden(a, spalte);
      ASSERT_EQ(m.rowCount(), static_cast<int>(ids.size()));
      EXPECT_EQ(vorwaerts(m), ids) << sortierfeld.toStdString() << " " << spalte;
      Anmeldelistenmodell r;
      r.laden(a, spalte);
      EXPECT_EQ(rueckwaerts(r), ids) << sortierfeld.toStdString() << " " << spalte;
      std::vector<Anmeldezeile> alle = m.alle_zeilen();
      ASSERT_EQ(alle.size(), ids.size());
      EXPECT_EQ(alle.back().id, ids.back());
    }
  }
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// A long list: opening reads one block; the end, the middle and the way back are read
// by key where they are asked for, each row once.
TEST_F(Anmeldelistenmodell_test, BisZumEndeUndZurueckNurWasGefragtWird) {
  constexpr int Anzahl = 2500;
  anlegen(Anzahl, Status_offen);
  const Anmeldeabfrage a = abfrage(Status_offen);
  const std::vector<int64_t> ids = erwartet(a, 2);
  Anmeldelistenmodell m;
  m.laden(a, 2);
  ASSERT_EQ(m.rowCount(), Anzahl);
  EXPECT_EQ(m.gelesen(), Anmeldelistenmodell::Block);
  ASSERT_NE(m.zeile(Anzahl - 1), nullptr);
  EXPECT_EQ(m.zeile(Anzahl - 1)->id, ids.back());
  EXPECT_EQ(m.gelesen(), 2 * Anmeldelistenmodell::Block);
  EXPECT_EQ(m.zeile(1234)->id, ids[1234]);
  EXPECT_EQ(m.zeile(1100)->id, ids[1100]); // back from there
  EXPECT_EQ(m.zeile(0)->id, ids[0]);
  EXPECT_LE(m.gelesen(), 6 * Anmeldelistenmodell::Block);
  EXPECT_EQ(vorwaerts(m), ids);
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// The first block comes from the template's index: the engine does not sort.
TEST_F(Anmeldelistenmodell_test, ErsterBlockAusDemIndex) {
  anlegen(300);
  sqlite3* roh = Anmeldedatenbank().roh();
  for (int status : {int{Status_offen}, int{Status_alle}}) {
    for (int spalte : {2, -1}) {
      for (sqlite3_stmt* st = sqlite3_next_stmt(roh, nullptr); st; st = sqlite3_next_stmt(roh, st)) {
        sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 1);
        sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
      }
      Anmeldelistenmodell m;
      m.laden(abfrage(status), spalte);
      ASSERT_GT(m.rowCount(), 0);
      int gelaufen = 0;
      for (sqlite3_stmt* st = sqlite3_next_stmt(roh, nullptr); st; st = sqlite3_next_stmt(roh, st)) {
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        if (!sql.contains(QStringLiteral("limit ? offset ?")) ||
            sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0) == 0)
          continue;
        ++gelaufen;
        EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0), 0) << sql.toStdString();
      }
      EXPECT_EQ(gelaufen, 1) << status << " " << spalte;
    }
  }
}

// Another workstation changes rows after the list was opened: rows not yet read show
// the change, rows that no longer meet the filters are never shown and the count
// follows, and an action on a row shows what the other one stored too.
TEST_F(Anmeldelistenmodell_test, AndererArbeitsplatzAendertNachDemOeffnen) {
  constexpr int Anzahl = 600;
  anlegen(Anzahl, Status_offen);
  const Anmeldeabfrage a = abfrage(Status_offen);
  Anmeldelistenmodell m;
  m.laden(a, 2);
  ASSERT_EQ(m.rowCount(), Anzahl);
  const std::vector<int64_t> vorher = erwartet(a, 2);
  const int64_t spaet = vorher[450], frueh = vorher[3];
  Andere_Verbindung andere;
  andere.ausfuehren(
      QStringLiteral("update [Anmeldungen] set [Vorname] = 'Ute' where [ID] = %1;").arg(spaet).toUtf8().constData());
  // Forty rows after the window are processed elsewhere and leave the filter.
  andere.ausfuehren(QStringLiteral("update [Anmeldungen] set [Status] = 1 where [ID] in (%1);")
                        .arg([&] {
                          QStringList l;
                          for (int i = 200; i < 240; ++i) l << QString::number(vorher[static_cast<size_t>(i)]);
                          return l.join(u',');
                        }())
                        .toUtf8()
                        .constData());
  andere.ausfuehren(QStringLiteral("update [Anmeldungen] set [Bearbeitungsbemerkung] = 'anderswo' where [ID] = %1;")
                        .arg(frueh)
                        .toUtf8()
                        .constData());
  const std::vector<int64_t> jetzt = erwartet(a, 2);
  ASSERT_EQ(jetzt.size(), static_cast<size_t>(Anzahl - 40));

  QSignalSpy entfernt(&m, &QAbstractItemModel::rowsRemoved);
  const std::vector<int64_t> gezeigt = vorwaerts(m);
  // Every row shown is a listed one, in order, none twice; the end holds no row.
  std::vector<int64_t> echt;
  for (int64_t id : gezeigt)
    if (id >= 0) echt.push_back(id);
  EXPECT_EQ(echt, jetzt);
  EXPECT_EQ(std::count(gezeigt.begin(), gezeigt.end(), -1), 40);
  EXPECT_EQ(m.index(m.zeile_von(spaet), 4).data().toString(), QStringLiteral("Ute"));
  // The count is corrected once the event loop runs.
  QApplication::processEvents();
  EXPECT_EQ(entfernt.size(), 1);
  EXPECT_EQ(m.rowCount(), Anzahl - 40);
  EXPECT_EQ(vorwaerts(m), jetzt);

  // The row at hand still shows what was read; an action reads it again.
  ASSERT_NE(m.zeile(3), nullptr);
  EXPECT_EQ(m.zeile(3)->id, frueh);
  ASSERT_TRUE(Status_aendern(frueh, Status_offen, QStringLiteral("hier"), true));
  m.zeile_erneuern(frueh);
  EXPECT_EQ(m.index(3, 21).data().toString(), QStringLiteral("hier"));
  EXPECT_EQ(m.index(3, 20).data().toString(), QStringLiteral("Ja"));
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// The workbench opens a large list with one block read, draws only rows it has, and
// an action reads its own row alone; a row that moves in the order keeps the selection.
TEST_F(Anmeldelistenmodell_test, WerkbankLiestBeimOeffnenNichtJedeZeile) {
  constexpr int Anzahl = 5000;
  anlegen(Anzahl);
  Anmeldungen w;
  const int offen = static_cast<int>(erwartet(abfrage(Status_offen), 2).size());
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: %1").arg(offen));
  EXPECT_EQ(w.Liste1->gelesen(), Anmeldelistenmodell::Block);
  w.resize(1200, 800);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.Liste1->gelesen(), Anmeldelistenmodell::Block); // the screen is in the first block

  w.Combo1->setCurrentIndex(4); // alle Anmeldungen
  w.ListView1_ColumnClick(2);   // by status text
  QApplication::processEvents();
  const int64_t vorher = w.Liste1->gelesen();
  ASSERT_LE(vorher, Anmeldelistenmodell::Block);
  // The first row ("" status) becomes "abgewiesen": it moves down, the selection with it.
  const int64_t id = w.Liste1->zeile(0)->id;
  ASSERT_EQ(w.Liste1->zeile(0)->spalte(1), QString());
  QSignalSpy bewegt(w.Liste1, &QAbstractItemModel::rowsMoved), neu(w.Liste1, &QAbstractItemModel::modelReset);
  Zeile_waehlen(w.ListView1, 0);
  w.ListView1_DblClick();
  w.Combo4->setCurrentIndex(Status_abgewiesen);
  w.Command4->click();
  EXPECT_EQ(bewegt.size(), 1);
  EXPECT_EQ(neu.size(), 0);
  const QModelIndex gewaehlt = w.ListView1->currentIndex();
  ASSERT_TRUE(gewaehlt.isValid());
  EXPECT_EQ(w.ListView1->model()->index(gewaehlt.row(), 0).data(TagRolle), QString::number(id));
  EXPECT_EQ(w.ListView1->model()->index(gewaehlt.row(), 1).data().toString(), QStringLiteral("abgewiesen"));
  const std::vector<int64_t> reihe = erwartet(abfrage(), 1);
  EXPECT_EQ(gewaehlt.row(), std::find(reihe.begin(), reihe.end(), id) - reihe.begin());
  EXPECT_EQ(w.Label2->text(), QStringLiteral("Datensätze: %1").arg(w.Liste1->zeilen()));
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// A typed text finds the first row from the given one on (round to the top again) whose
// text in the column of the list's order begins with it, whatever its case, as the
// whole list would show it; the rows in between are not read.
TEST_F(Anmeldelistenmodell_test, GetippterTextFindetDieZeileOhneJedeZuLesen) {
  anlegen(2400);
  struct Fall {
    int spalte;  // the list's order, -1 its own
    int sonst;   // the column sought in under its own order
    const char* text;
  };
  const Fall faelle[] = {
      {2, 0, "k"}, {2, 0, "K3"}, {2, 0, "k6"}, {2, 0, "x"},  {3, 0, "Z"},   {3, 0, "ab"},
      {3, 0, "Ä"}, {3, 0, "ä"},  {1, 0, "a"},  {16, 0, "de12"}, {-1, 3, "zo"}, {-1, 0, "2"},
  };
  for (const Fall& f : faelle) {
    Anmeldelistenmodell m;
    m.laden(abfrage(), f.spalte);
    const std::vector<int64_t> reihe = erwartet(abfrage(), f.spalte);
    const std::vector<Anmeldezeile> zeilen = Anmeldungen_lesen(abfrage());
    const int spalte = f.spalte >= 0 ? f.spalte : f.sonst;
    auto text_von = [&](int64_t id) {
      for (const Anmeldezeile& z : zeilen)
        if (z.id == id) return z.spalten[static_cast<size_t>(spalte)];
      return QString();
    };
    for (int ab : {0, 1, 350, 2300}) {
      int soll = -1;
      const int n = static_cast<int>(reihe.size());
      // Column 0 under the list's own order is a date shown otherwise than stored: not sought.
      if (f.spalte >= 0 || f.sonst != 0)
        for (int k = 0; k < n && soll < 0; ++k)
          if (text_von(reihe[static_cast<size_t>((ab + k) % n)]).startsWith(QString::fromUtf8(f.text), Qt::CaseInsensitive))
            soll = (ab + k) % n;
      const int64_t vorher = m.gelesen();
      QSignalSpy geaendert(&m, &QAbstractItemModel::dataChanged), neu(&m, &QAbstractItemModel::modelReset);
      const int ist = m.anfang_finden(QString::fromUtf8(f.text), ab, f.sonst);
      // Every position keeps its row: the view is not made to look at every row again.
      EXPECT_EQ(geaendert.size() + neu.size(), 0);
      EXPECT_EQ(ist, soll) << f.spalte << " " << f.text << " ab " << ab;
      if (ist >= 0) {
        ASSERT_NE(m.zeile(ist), nullptr);
        EXPECT_EQ(m.zeile(ist)->id, reihe[static_cast<size_t>(ist)]) << f.spalte << " " << f.text << " ab " << ab;
      }
      // The row asked from, the seeks and the window round the row found: a few blocks.
      EXPECT_LE(m.gelesen() - vorher, 6 * Anmeldelistenmodell::Block) << f.spalte << " " << f.text;
    }
    // The rows round the one found are those the whole list has there.
    EXPECT_EQ(vorwaerts(m), reihe) << f.spalte << " " << f.text;
  }
}

// Typed into the workbench list: the selection moves to the row found, a repeated letter
// to the next row with it; neither reads the whole list.
TEST_F(Anmeldelistenmodell_test, TastenInDerWerkbankliste) {
  anlegen(3000, Status_offen);
  Anmeldungen w;
  w.resize(1200, 800);
  w.show();
  QApplication::processEvents();
  const std::vector<int64_t> reihe = erwartet(abfrage(Status_offen), 2);
  auto kursnummer = [&](int zeile) { return w.Liste1->index(zeile, 2).data().toString(); };
  const int64_t vorher = w.Liste1->gelesen();
  w.ListView1->setFocus();
  QTest::keyClicks(w.ListView1, QStringLiteral("k4"));
  const QModelIndex erst = w.ListView1->currentIndex();
  ASSERT_TRUE(erst.isValid());
  EXPECT_EQ(kursnummer(erst.row()), QStringLiteral("K4"));
  EXPECT_NE(kursnummer(erst.row() - 1), QStringLiteral("K4"));
  EXPECT_EQ(w.ListView1->model()->index(erst.row(), 0).data(TagRolle), QString::number(reihe[static_cast<size_t>(erst.row())]));
  EXPECT_TRUE(w.ListView1->selectionModel()->isRowSelected(erst.row(), {}));
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(w.ListView1, QStringLiteral("kk"));
  const QModelIndex weiter = w.ListView1->currentIndex();
  EXPECT_EQ(weiter.row(), erst.row() + 2);
  EXPECT_EQ(kursnummer(weiter.row()), QStringLiteral("K4"));
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(w.ListView1, QStringLiteral("q")); // no course number begins so
  EXPECT_EQ(w.ListView1->currentIndex().row(), weiter.row());
  QApplication::processEvents();
  EXPECT_LE(w.Liste1->gelesen() - vorher, 8 * Anmeldelistenmodell::Block);
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// The stored dates and times as the list shows them; what is no date shows nothing, a
// time that is none or midnight leaves the date alone.
TEST(Anmeldedaten, GezeigteDatenUndZeitpunkte) {
  const std::pair<const char*, const char*> zeitpunkte[] = {
      {"2026-03-01 09:05:07", "01.03.2026 09:05:07"}, {"2026-03-01 00:00:00", "01.03.2026"},
      {"2026-03-01", "01.03.2026"},                   {"2026-03-01T10:11:12", "01.03.2026 10:11:12"},
      {"2026-03-01 25:00:00", "01.03.2026"},          {"2026-03-01 9:00:00", "01.03.2026"},
      {"2026-02-30 10:00:00", ""},                    {"2024-02-29 23:59:59", "29.02.2024 23:59:59"},
      {"2026-3-01", ""},                              {"kein", ""},
      {"", ""},                                       {"２026-03-01", ""},
  };
  for (const auto& [gespeichert, gezeigt] : zeitpunkte)
    EXPECT_EQ(Zeitpunkt_zeigen(QString::fromUtf8(gespeichert)).toStdString(), std::string(gezeigt)) << gespeichert;
  EXPECT_EQ(Datum_zeigen(QStringLiteral("1980-01-02 00:00:00")), QStringLiteral("02.01.1980"));
  EXPECT_EQ(Datum_zeigen(QStringLiteral("1980-13-02")), QString());
}
