/*
 * Fills test databases and damages them on purpose, mostly by writing over or cutting the bytes of
 * the closed file. The missing index entry is made through SQLite itself, by hiding the index in
 * the schema table while a booking is inserted. The helpers close all connections before they
 * return, so the next step starts from the file on disk. Both kinds of index damage first add
 * bookings and therefore have to open the database with its password.
 */
#include "core/tests/support/Beschaedigung.h"

#include "core/Datenbank.h"

#include <QFile>
#include <stdexcept>

namespace velkaro::test {

namespace {
constexpr const char* Index = "buchungen_teilnehmer";

// Bookings enough for the index to have pages below its root.
void Buchungen_fuellen(const QString& pfad, const QString& passwort) {
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Transaktion t(*db);
    // The amounts repeat every 50 bookings: the first is -100, the 49th -4900 and the 50th 0.
    for (int i = 1; i <= 3000; ++i)
      db->einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], [bch_text]) "
                                   "values (?, ?, 'Zahlung');"),
                    {i, -(i % 50) * 100});
    t.bestaetigen();
  }
  Datenbank::alle_schliessen();
}

// The page number of the index's root page.
int64_t Indexwurzel(const QString& pfad, const QString& passwort) {
  auto db = Datenbank::oeffnen(pfad, passwort);
  Abfrage q(*db, QStringLiteral("select rootpage from sqlite_master where name = ?;"), {Index});
  if (!q.naechste()) throw std::runtime_error("Index fehlt");
  const int64_t seite = q.zahl(0);
  Datenbank::alle_schliessen();
  return seite;
}

// A booking is written while the engine does not know the index, which then lacks it.
void Indexzeile_entfernen(const QString& pfad, const QString& passwort) {
  QString typ, tabelle, sql;
  int64_t wurzel = 0;
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Abfrage q(*db, QStringLiteral("select type, tbl_name, rootpage, sql from sqlite_master where name = ?;"), {Index});
    if (!q.naechste()) throw std::runtime_error("Index fehlt");
    typ = q.text(0);
    tabelle = q.text(1);
    wurzel = q.zahl(2);
    sql = q.text(3);
  }
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    // SQLite refuses direct changes to sqlite_master unless this is on. Deleting the row, unlike
    // DROP INDEX, leaves the pages of the index in place, so its root page number stays valid.
    db->skript(QStringLiteral("PRAGMA writable_schema = ON;"));
    db->ausfuehren(QStringLiteral("delete from sqlite_master where name = ?;"), {Index});
    db->skript(QStringLiteral("PRAGMA writable_schema = OFF;"));
  }
  // An open connection keeps the schema it has read. Only a new one works without the index and
  // leaves it alone during the insert.
  Datenbank::alle_schliessen();
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    db->einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], [bch_text]) "
                                 "values (7, 1500, 'ohne Index');"));
    db->skript(QStringLiteral("PRAGMA writable_schema = ON;"));
    // Puts the row back with its old root page: the index is known again but has no entry for the
    // booking just written.
    db->ausfuehren(QStringLiteral("insert into sqlite_master (type, name, tbl_name, rootpage, sql) "
                                  "values (?, ?, ?, ?, ?);"),
                   {typ, Index, tabelle, wurzel, sql});
    db->skript(QStringLiteral("PRAGMA writable_schema = OFF;"));
  }
  Datenbank::alle_schliessen();
}
} // namespace

void Datenbank_fuellen(const QString& pfad, const QString& passwort) {
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    // One transaction for all rows spares a commit for each of the 3000 inserts.
    Transaktion t(*db);
    for (int i = 0; i < 3000; ++i)
      db->einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"),
                    {QStringLiteral("Teilnehmer %1 aus Musterstadt").arg(i)});
    t.bestaetigen();
  }
  Datenbank::alle_schliessen();
}

void Datenbank_beschaedigen(const QString& pfad, const QString& passwort, Schaden art) {
  Datenbank::alle_schliessen();
  if (art == Schaden::Indexzeile_fehlt || art == Schaden::Indexseite_ueberschrieben) Buchungen_fuellen(pfad, passwort);
  // Returns before the file is opened for raw writing, because this damage is already complete.
  if (art == Schaden::Indexzeile_fehlt) return Indexzeile_entfernen(pfad, passwort);
  // Looked up while the file can still be read as a database; the other kinds do not use the 0.
  const int64_t wurzel = art == Schaden::Indexseite_ueberschrieben ? Indexwurzel(pfad, passwort) : 0;
  QFile f(pfad);
  if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("Datenbank nicht beschreibbar");
  constexpr qint64 Seite = 4096;
  switch (art) {
  case Schaden::Ende_fehlt: f.resize(f.size() - 3 * Seite); break;
  case Schaden::Seite_ueberschrieben:
    // Rounds the middle down to the start of a page. With 11 pages, half of 45056 is 22528, which
    // gives page start 20480 and a write from 20580.
    f.seek(f.size() / 2 / Seite * Seite + 100);
    f.write(QByteArray(600, '\x5a'));
    break;
  case Schaden::Indexseite_ueberschrieben:
    // SQLite counts pages from 1, so page 5 begins at 4 * 4096 = 16384.
    f.seek((wurzel - 1) * Seite + 100);
    f.write(QByteArray(600, '\x5a'));
    break;
  case Schaden::Erste_Seite:
    // Skips 100 bytes, the length of SQLite's file header, and changes bytes 100 to 699.
    f.seek(100);
    f.write(QByteArray(600, '\x5a'));
    break;
  case Schaden::Leer: f.resize(0); break;
  case Schaden::Indexzeile_fehlt: break;
  }
}

// The kinds that only touch bytes never open the database and need no password; the two index
// kinds do, and are turned away here.
void Datenbank_beschaedigen(const QString& pfad, Schaden art) {
  if (art == Schaden::Indexseite_ueberschrieben || art == Schaden::Indexzeile_fehlt)
    throw std::logic_error("Passwort nötig");
  Datenbank_beschaedigen(pfad, QString(), art);
}

} // namespace velkaro::test
