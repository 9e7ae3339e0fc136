#include "core/Wartung.h"

#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Kollation.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <chrono>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace velkaro {
namespace {
std::function<void(int)>& eingriff() {
  static std::function<void(int)> e;
  return e;
}

void schritt(int n) {
  if (eingriff()) eingriff()(n);
}

constexpr int Wartezeit_Sekunden = 3;

struct Namen {
  const char* ergebnis; // the new file while it is made (a scratch file of this process)
  const char* sicherung;
  QString meldung;
  // A repair keeps what it can read of a damaged table; a compaction takes every row or none.
  bool reparatur = false;
};

Wartungsbericht& letzter_bericht() {
  static Wartungsbericht b;
  return b;
}

// A file that cannot be laid out anew: the way back is the last backup.
QString Nicht_wiederherstellbar(const QString& datenbank, const QString& grund, bool reparatur) {
  return QStringLiteral("Die Datenbank %1 konnte nicht %2 werden, weil sie beschädigt ist: %3\n\nDie Datei bleibt, wie "
                        "sie ist. Bitte spielen Sie die letzte Sicherung der Datenbank ein (%4 oder %5 im Ordner %6 "
                        "oder die Sicherung des letzten Updates im Ordner \"sicherung\"); was seit dieser Sicherung "
                        "erfasst wurde, muss danach neu erfasst werden.")
      .arg(datenbank, reparatur ? QStringLiteral("repariert") : QStringLiteral("komprimiert"), grund,
           QString::fromLatin1(Sicherung_Reparatur), QString::fromLatin1(Sicherung_Komprimierung),
           QFileInfo(datenbank).absolutePath());
}

// Backups and results under the names of this and of earlier program versions.
constexpr const char* Sicherungen[] = {Sicherung_Komprimierung, Sicherung_Reparatur, "beforecompress.mdb",
                                       "beforerepair.mdb"};
constexpr const char* Fruehere_Ergebnisse[] = {"aftercompress.mdb", "afterrepair.mdb"};

bool heil(const QString& pfad, const QString& passwort) {
  try {
    bool ok = false;
    {
      auto db = Datenbank::oeffnen(pfad, passwort);
      Abfrage pruefung(*db, QStringLiteral("PRAGMA integrity_check;"));
      ok = pruefung.naechste() && pruefung.text(0) == u"ok";
    }
    Datenbank::schliessen(pfad);
    return ok;
  } catch (const std::exception&) {
    Datenbank::schliessen(pfad);
    return false;
  }
}

// The file is on the disk, not only in the cache, before its name is taken.
bool sichern(const QString& pfad) {
  const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// ---- Rebuilding a database into a new file ----

// A file whose rows cannot be read at all (its first page or its list of tables).
class Nicht_lesbar : public Fehler {
public:
  using Fehler::Fehler;
};

QString bezeichner(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A statement of the engine itself: in the copy nothing is recorded as a finding, and
// a read that meets damage is an answer, not an error.
class Roh {
public:
  Roh(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    rc_ = sqlite3_prepare_v2(db, text.constData(), -1, &st_, nullptr);
  }
  ~Roh() { sqlite3_finalize(st_); }
  Roh(const Roh&) = delete;
  Roh& operator=(const Roh&) = delete;
  bool bereit() const { return rc_ == SQLITE_OK && st_; }
  sqlite3_stmt* st() const { return st_; }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int schritt() {
    if (!bereit()) return rc_ == SQLITE_OK ? SQLITE_ERROR : rc_;
    return sqlite3_step(st_);
  }
  void zurueck() {
    if (st_) sqlite3_reset(st_);
  }
  QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i))); }
  int64_t zahl(int i) const { return sqlite3_column_int64(st_, i); }
  QString fehlertext() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK; // of the preparation
};

void roh_ausfuehren(sqlite3* db, const QString& sql) {
  char* meldung = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &meldung) != SQLITE_OK) {
    const QString text = QString::fromUtf8(meldung ? meldung : sqlite3_errmsg(db));
    sqlite3_free(meldung);
    throw Fehler(QStringLiteral("%1 (%2)").arg(text, sql.left(80)));
  }
}

// One table of the old file: its columns, the rowid named by which column (none: the
// hidden one), and the full indexes that can count its rows.
struct Tabelle {
  QString name;
  QStringList spalten;
  bool rowid_spalte = false;
  QStringList indizes;
};

Tabelle Tabelle_lesen(sqlite3* alt, const QString& name) {
  Tabelle t{name, {}, false, {}};
  int schluessel = 0;
  bool ganzzahl = false;
  {
    Roh q(alt, QStringLiteral("PRAGMA main.table_info(%1);").arg(bezeichner(name)));
    while (q.schritt() == SQLITE_ROW) {
      t.spalten << q.text(1);
      if (q.zahl(5) > 0) {
        ++schluessel;
        ganzzahl = q.text(2).compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
      }
    }
  }
  t.rowid_spalte = schluessel == 1 && ganzzahl;
  Roh q(alt, QStringLiteral("PRAGMA main.index_list(%1);").arg(bezeichner(name)));
  while (q.schritt() == SQLITE_ROW)
    if (q.zahl(4) == 0) t.indizes << q.text(1);
  return t;
}

// What one look into the table's tree finds at a key and after.
enum class Fund { Zeile, Keine, Schaden };
Fund Suchen(sqlite3* alt, const Tabelle& t, int64_t ab, int64_t& zeile) {
  Roh q(alt, QStringLiteral("SELECT rowid FROM main.%1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid LIMIT 1;")
                 .arg(bezeichner(t.name)));
  if (!q.bereit()) return Fund::Schaden;
  sqlite3_bind_int64(q.st(), 1, ab);
  const int rc = q.schritt();
  if (rc == SQLITE_ROW) zeile = q.zahl(0);
  return rc == SQLITE_ROW ? Fund::Zeile : rc == SQLITE_DONE ? Fund::Keine : Fund::Schaden;
}

// The first key from `ab` on whose row can be read again, past the damaged pages of the
// table's tree: the search widens until it lands behind them, then narrows to their end.
std::optional<int64_t> Naechste_lesbare(sqlite3* alt, const Tabelle& t, int64_t ab) {
  constexpr int64_t Groesste = std::numeric_limits<int64_t>::max();
  int64_t schaden = ab, zeile = 0; // the search at `schaden` met the damage
  int64_t weite = 1, gut = ab;
  // Distances are taken unsigned: the keys may span the whole range of int64.
  const auto abstand = [](int64_t von, int64_t bis) { return uint64_t(bis) - uint64_t(von); };
  for (;;) {
    gut = abstand(schaden, Groesste) < uint64_t(weite) ? Groesste : int64_t(uint64_t(schaden) + uint64_t(weite));
    if (Suchen(alt, t, gut, zeile) != Fund::Schaden) break;
    if (gut == Groesste) return std::nullopt;
    schaden = gut;
    weite = weite > Groesste / 2 ? Groesste : weite * 2;
  }
  while (abstand(schaden, gut) > 1) {
    const int64_t mitte = int64_t(uint64_t(schaden) + abstand(schaden, gut) / 2);
    if (Suchen(alt, t, mitte, zeile) == Fund::Schaden) schaden = mitte;
    else gut = mitte;
  }
  if (Suchen(alt, t, gut, zeile) != Fund::Zeile) return std::nullopt;
  return zeile;
}

// How many rows lie between two keys by an index of the table that can still be read;
// nullopt when none can.
std::optional<int64_t> Im_Index_gezaehlt(sqlite3* alt, const Tabelle& t, int64_t von, int64_t bis) {
  for (const QString& index : t.indizes) {
    Roh q(alt, QStringLiteral("SELECT count(*) FROM main.%1 INDEXED BY %2 WHERE rowid BETWEEN ? AND ?;")
                   .arg(bezeichner(t.name), bezeichner(index)));
    if (!q.bereit()) continue;
    sqlite3_bind_int64(q.st(), 1, von);
    sqlite3_bind_int64(q.st(), 2, bis);
    if (q.schritt() == SQLITE_ROW) return q.zahl(0);
  }
  return std::nullopt;
}

// The largest key the table has had, as far as anything still tells it.
int64_t Groesster_Schluessel(sqlite3* alt, const Tabelle& t) {
  int64_t groesste = 0;
  for (const QString& index : t.indizes) {
    Roh q(alt, QStringLiteral("SELECT max(rowid) FROM main.%1 INDEXED BY %2;").arg(bezeichner(t.name), bezeichner(index)));
    if (q.bereit() && q.schritt() == SQLITE_ROW) groesste = std::max(groesste, q.zahl(0));
  }
  Roh q(alt, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?;"));
  if (q.bereit()) {
    const QByteArray name = t.name.toUtf8();
    sqlite3_bind_text(q.st(), 1, name.constData(), -1, SQLITE_TRANSIENT);
    if (q.schritt() == SQLITE_ROW) groesste = std::max(groesste, q.zahl(0));
  }
  return groesste;
}

// Copies every row of the table that can be read, key by key; damaged pages of its tree
// are passed over. Returns what could not be read, for the report (empty: every row).
QString Zeilen_kopieren(sqlite3* alt, sqlite3* neu, const Tabelle& t, int64_t& hoechster) {
  QStringList spalten;
  for (const QString& s : t.spalten) spalten << bezeichner(s);
  const QString liste = spalten.join(u',');
  Roh lesen(alt, QStringLiteral("SELECT rowid, %1 FROM main.%2 NOT INDEXED WHERE rowid >= ? ORDER BY rowid;")
                     .arg(liste, bezeichner(t.name)));
  QStringList platz(t.spalten.size() + (t.rowid_spalte ? 0 : 1), QStringLiteral("?"));
  Roh schreiben(neu, QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4);")
                         .arg(bezeichner(t.name), t.rowid_spalte ? QString() : QStringLiteral("rowid,"), liste,
                              platz.join(u',')));
  if (!lesen.bereit()) throw Nicht_lesbar(QStringLiteral("Die Tabelle %1 ist nicht lesbar: %2").arg(t.name, lesen.fehlertext()));
  if (!schreiben.bereit()) throw Fehler(schreiben.fehlertext());
  int64_t ab = std::numeric_limits<int64_t>::min(), gelesen = 0;
  std::vector<std::pair<int64_t, int64_t>> luecken; // keys from, to (to: max for the end)
  for (;;) {
    sqlite3_reset(lesen.st());
    sqlite3_bind_int64(lesen.st(), 1, ab);
    int rc;
    while ((rc = lesen.schritt()) == SQLITE_ROW) {
      const int64_t zeile = lesen.zahl(0);
      const int erste = t.rowid_spalte ? 1 : 0;
      for (int i = erste; i <= t.spalten.size(); ++i)
        sqlite3_bind_value(schreiben.st(), i - erste + 1, sqlite3_column_value(lesen.st(), i));
      if (schreiben.schritt() != SQLITE_DONE) throw Fehler(schreiben.fehlertext());
      schreiben.zurueck();
      ++gelesen;
      hoechster = std::max(hoechster, zeile);
      if (zeile == std::numeric_limits<int64_t>::max()) break;
      ab = zeile + 1;
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) break;
    // Damage: the read ends, so that the next look into the file starts afresh.
    sqlite3_reset(lesen.st());
    const std::optional<int64_t> weiter = Naechste_lesbare(alt, t, ab);
    luecken.emplace_back(ab, weiter ? *weiter - 1 : std::numeric_limits<int64_t>::max());
    if (!weiter) break;
    ab = *weiter;
  }
  if (luecken.empty()) return {};
  // Counted by an index where one can still be read; else bounded by the keys around.
  int64_t fehlend = 0;
  bool genau = true, bekannt = true;
  const int64_t groesste = Groesster_Schluessel(alt, t);
  hoechster = std::max(hoechster, groesste);
  for (auto [von, bis] : luecken) {
    if (const auto n = Im_Index_gezaehlt(alt, t, von, bis)) {
      fehlend += *n;
      continue;
    }
    genau = false;
    const bool ende = bis == std::numeric_limits<int64_t>::max();
    if (von == std::numeric_limits<int64_t>::min()) von = 1;
    if (ende) bis = groesste;
    if (bis >= von) fehlend += bis - von + 1;
    else if (ende) bekannt = false;
  }
  if (!bekannt) return QStringLiteral("%1: %2 Zeilen gelesen, eine unbekannte Zahl nicht lesbar").arg(t.name).arg(gelesen);
  if (genau && fehlend == 0) return {};
  return QStringLiteral("%1: %2 Zeilen gelesen, %3%4 nicht lesbar")
      .arg(t.name)
      .arg(gelesen)
      .arg(genau ? QString() : QStringLiteral("bis zu "))
      .arg(fehlend);
}

// Lays the database out anew in the empty file neu: the tables from their definitions,
// every row that can be read, then every index built afresh from its definition (never
// copied), the triggers and views, the key counters and the schema version.
// The old file opened for reading only, past what the engine refuses in a damaged file
// before a single row is read (a file shorter than its header says): it must be read as
// far as it can be. Keyed files are tried with the installation's page size first.
class Lesezugang {
public:
  Lesezugang(const QString& pfad, const QString& passwort) {
    if (QFileInfo(pfad).size() == 0) throw Nicht_lesbar(QStringLiteral("Die Datei ist leer (0 Byte)."));
    const int vorgabe = Seitengroesse_vorgabe();
    const int andere = vorgabe == Seitengroesse_neu ? Seitengroesse_alt : Seitengroesse_neu;
    QString grund;
    for (const int groesse : {vorgabe, andere}) {
      if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
          Kollation_einrichten(db_) == SQLITE_OK) {
        const QByteArray pw = passwort.toUtf8();
        if (!passwort.isEmpty()) sqlite3_key(db_, pw.constData(), static_cast<int>(pw.size()));
        const QByteArray einrichten = (passwort.isEmpty() ? QByteArray() : "PRAGMA cipher_page_size = " +
                                                                              QByteArray::number(groesse) + ";") +
                                      "PRAGMA writable_schema = ON; SELECT count(*) FROM sqlite_master;";
        const int rc = sqlite3_exec(db_, einrichten.constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        grund = (rc & 0xFF) == SQLITE_NOTADB && !passwort.isEmpty() ? Erste_Seite_beschaedigt()
                                                                    : QString::fromUtf8(sqlite3_errmsg(db_));
      }
      sqlite3_close_v2(db_);
      db_ = nullptr;
      if (passwort.isEmpty()) break;
    }
    throw Nicht_lesbar(grund.isEmpty() ? QStringLiteral("Die Datei lässt sich nicht öffnen.") : grund);
  }
  ~Lesezugang() { sqlite3_close_v2(db_); }
  Lesezugang(const Lesezugang&) = delete;
  Lesezugang& operator=(const Lesezugang&) = delete;
  sqlite3* roh() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

Wartungsbericht Wiederaufbauen(const QString& datenbank, const QString& passwort, const QString& neu) {
  const Lesezugang quelle(datenbank, passwort);
  sqlite3* alt = quelle.roh();
  struct Eintrag {
    QString typ, name, sql;
  };
  std::vector<Eintrag> schema;
  {
    Roh q(alt, QStringLiteral("SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL ORDER BY rowid;"));
    int rc;
    while ((rc = q.schritt()) == SQLITE_ROW) schema.push_back({q.text(0), q.text(1), q.text(2)});
    if (rc != SQLITE_DONE)
      throw Nicht_lesbar(QStringLiteral("Das Verzeichnis der Tabellen ist nicht lesbar (%1).").arg(q.fehlertext()));
  }
  if (std::none_of(schema.begin(), schema.end(), [](const Eintrag& e) { return e.typ == u"table"; }))
    throw Nicht_lesbar(QStringLiteral("Die Datei enthält keine Tabelle."));
  int64_t version = 0;
  {
    Roh q(alt, QStringLiteral("PRAGMA main.user_version;"));
    if (q.schritt() == SQLITE_ROW) version = q.zahl(0);
  }
  Wartungsbericht b;
  auto ziel = Datenbank::anlegen(neu, passwort);
  sqlite3* z = ziel->roh();
  roh_ausfuehren(z, QStringLiteral("BEGIN;"));
  try {
    const auto ist = [](const Eintrag& e, const char* typ) {
      return e.typ == QLatin1String(typ) && !e.name.startsWith(QStringLiteral("sqlite_"));
    };
    std::map<QString, int64_t> zaehler;
    for (const Eintrag& e : schema)
      if (ist(e, "table")) roh_ausfuehren(z, e.sql);
    for (const Eintrag& e : schema) {
      if (!ist(e, "table")) continue;
      ++b.tabellen;
      int64_t hoechster = 0;
      const QString verlust = Zeilen_kopieren(alt, z, Tabelle_lesen(alt, e.name), hoechster);
      if (!verlust.isEmpty()) b.unlesbar << verlust;
      zaehler[e.name] = hoechster;
    }
    for (const Eintrag& e : schema)
      if (ist(e, "index")) {
        roh_ausfuehren(z, e.sql);
        ++b.indizes;
      }
    for (const Eintrag& e : schema)
      if (ist(e, "trigger") || ist(e, "view")) roh_ausfuehren(z, e.sql);
    // Keys are never given twice: each counter goes on from the highest key known,
    // also of rows that could not be read.
    std::map<QString, int64_t> folge;
    {
      Roh q(alt, QStringLiteral("SELECT name, seq FROM main.sqlite_sequence;"));
      while (q.bereit() && q.schritt() == SQLITE_ROW) folge[q.text(0)] = q.zahl(1);
    }
    for (const auto& [name, hoechster] : zaehler) {
      const auto alt_folge = folge.find(name);
      const int64_t seq = std::max(hoechster, alt_folge == folge.end() ? 0 : alt_folge->second);
      const QByteArray n = name.toUtf8();
      Roh aendern(z, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?;"));
      if (!aendern.bereit()) break; // no table of the file counts its keys
      sqlite3_bind_int64(aendern.st(), 1, seq);
      sqlite3_bind_text(aendern.st(), 2, n.constData(), -1, SQLITE_TRANSIENT);
      if (aendern.schritt() != SQLITE_DONE) throw Fehler(aendern.fehlertext());
      if (sqlite3_changes(z) > 0 || alt_folge == folge.end()) continue;
      Roh neu_zaehler(z, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?);"));
      sqlite3_bind_text(neu_zaehler.st(), 1, n.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(neu_zaehler.st(), 2, seq);
      if (neu_zaehler.schritt() != SQLITE_DONE) throw Fehler(neu_zaehler.fehlertext());
    }
    roh_ausfuehren(z, QStringLiteral("PRAGMA user_version = %1;").arg(version));
    roh_ausfuehren(z, QStringLiteral("COMMIT;"));
  } catch (...) {
    sqlite3_exec(z, "ROLLBACK;", nullptr, nullptr, nullptr);
    ziel.reset();
    Datenbank::schliessen(neu);
    throw;
  }
  ziel.reset();
  Datenbank::schliessen(neu);
  return b;
}

// Copies every row into the empty file neu, laid out with the new page size.
void exportieren(const QString& datenbank, const QString& passwort, const QString& neu) {
  auto quelle = Datenbank::oeffnen(datenbank, passwort);
  Abfrage(*quelle, QStringLiteral("ATTACH DATABASE ? AS ziel KEY ?;"), {neu, passwort}).naechste();
  try {
    // Before the first page of the new file is written.
    quelle->skript(QStringLiteral("PRAGMA ziel.%1 = %2;")
                       .arg(passwort.isEmpty() ? QStringLiteral("page_size") : QStringLiteral("cipher_page_size"))
                       .arg(Seitengroesse_neu));
    Abfrage(*quelle, QStringLiteral("SELECT sqlcipher_export('ziel');")).naechste();
    // The export leaves out the schema version that the updater records.
    int64_t version = 0;
    {
      Abfrage v(*quelle, QStringLiteral("PRAGMA main.user_version;"));
      if (v.naechste()) version = v.zahl(0);
    }
    quelle->skript(QStringLiteral("PRAGMA ziel.user_version = %1;").arg(version));
  } catch (...) {
    quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
    throw;
  }
  quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
}

// The number of rows of every table, by table name.
std::vector<std::pair<QString, int64_t>> zeilenzahlen(Datenbank& db) {
  std::vector<QString> tabellen;
  {
    Abfrage q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    while (q.naechste()) tabellen.push_back(q.text(0));
  }
  std::vector<std::pair<QString, int64_t>> zahlen;
  for (const QString& t : tabellen) {
    Abfrage q(db, QStringLiteral("SELECT count(*) FROM \"%1\";").arg(QString(t).replace(u'"', QStringLiteral("\"\""))));
    zahlen.emplace_back(t, q.naechste() ? q.zahl(0) : -1);
  }
  return zahlen;
}

void pflegen(int& fehler, const QString& datenbank, const QString& passwort, QString& ordner, const Namen& n) {
  if (!ordner.endsWith(u'/')) ordner += u'/';
  fehler = 0;
  letzter_bericht() = {};
  // Where the maintenance lock would not keep the other workstations out, the file
  // is not touched.
  if (const QString unsicher = Freigabe_pruefen(QFileInfo(datenbank).absolutePath()); !unsicher.isEmpty()) {
    Meldung(unsicher, Kritisch, G.Programmtitel);
    fehler = 1;
    return;
  }
  // An earlier run that was cut off is put right before anything is removed.
  Datenbank_wiederherstellen(datenbank, passwort, ordner);
  Arbeitsdateien_aufraeumen(ordner);
  // Writes of every workstation wait while the file is copied and replaced; a write
  // that is still running keeps maintenance out, as an open file did.
  Wartungssperre exklusiv(datenbank, Wartezeit_Sekunden);
  if (!exklusiv.erhalten()) {
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
    return;
  }
  if (QFileInfo::exists(datenbank))
    for (const char* alt : Fruehere_Ergebnisse) QFile::remove(ordner + QString::fromLatin1(alt));
  const QString neu = Arbeitsdatei(ordner + QString::fromLatin1(n.ergebnis));
  const auto aufraeumen = [&] {
    Datenbank::schliessen(neu);
    QFile::remove(neu);
    QFile::remove(neu + QStringLiteral("-journal"));
  };
  try {
    const Wartungsbericht bericht = Wiederaufbauen(datenbank, passwort, neu);
    if (!n.reparatur && !bericht.unlesbar.isEmpty())
      throw Nicht_lesbar(QStringLiteral("nicht alle Zeilen sind lesbar (%1). Bitte reparieren Sie sie mit "
                                        "\"Datenbank reparieren\".")
                             .arg(bericht.unlesbar.join(QStringLiteral("; "))));
    // The copy must open with the same password and be sound before it takes the old file's place.
    if (!sichern(neu) || !heil(neu, passwort)) throw Fehler(QStringLiteral("Die neue Datenbank ist fehlerhaft."));
    schritt(1);
    // The backup replaces the previous one only once it is complete.
    Datei_atomar_kopieren(datenbank, ordner + QString::fromLatin1(n.sicherung));
    schritt(2);
    if (::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datenbank).constData()) != 0)
      throw Fehler(QString());
    Ordner_sichern(ordner);
    // The new file passed the full check before it took the name.
    Pruefung_bestanden(datenbank);
    letzter_bericht() = bericht;
    // Connections of this and every other process open the new file at their next use.
    schritt(3);
  } catch (const Nicht_lesbar& f) {
    aufraeumen();
    Meldung(Nicht_wiederherstellbar(datenbank, f.meldung(), n.reparatur), Kritisch, G.Programmtitel);
    fehler = 1;
  } catch (const std::exception&) {
    aufraeumen();
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
  }
}
} // namespace

bool DB_Seiten_umstellen(const QString& datenbank, const QString& passwort) {
  std::vector<std::pair<QString, int64_t>> vorher;
  {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    if (db->seitengroesse() == Seitengroesse_neu) return false;
    vorher = zeilenzahlen(*db);
  }
  const QString neu = Arbeitsdatei(datenbank);
  try {
    const int fd = Datei_neu_anlegen(neu);
    if (fd < 0) throw Fehler(QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(neu));
    ::close(fd);
    exportieren(datenbank, passwort, neu);
    Datenbank::schliessen(datenbank);
    bool gleich = false;
    {
      auto kopie = Datenbank::oeffnen(neu, passwort);
      gleich = kopie->seitengroesse() == Seitengroesse_neu && zeilenzahlen(*kopie) == vorher;
    }
    Datenbank::schliessen(neu);
    // Every table with every row, and sound, before it takes the old file's name.
    if (!gleich || !sichern(neu) || !heil(neu, passwort))
      throw Fehler(
          QStringLiteral("Die umgestellte Datenbank %1 ist unvollständig; die bisherige bleibt.").arg(datenbank));
    schritt(4);
    if (::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datenbank).constData()) != 0)
      throw Fehler(QStringLiteral("Die Datenbank %1 konnte nicht ersetzt werden.").arg(datenbank));
    Ordner_sichern(QFileInfo(datenbank).absolutePath());
  } catch (...) {
    Datenbank::schliessen(neu);
    QFile::remove(neu);
    QFile::remove(neu + QStringLiteral("-journal"));
    throw;
  }
  return true;
}

int Programmversion_Haupt() { return VELKARO_VERSION_MAJOR; }
int Programmversion_Neben() { return VELKARO_VERSION_MINOR; }
int Programmversion_Revision() { return VELKARO_VERSION_PATCH; }
QString Programmversion_Text() { return QStringLiteral(VELKARO_VERSION); }
int64_t Programmversion_Nummer() {
  return Programmversion_Haupt() * 1'000'000LL + Programmversion_Neben() * 10'000LL + Programmversion_Revision();
}

QString DB_Passwort_fuer_Version(int haupt, int neben) {
  // Every release of the 7 line up to this one opens the installation's databases.
  if (haupt != 7 || neben < 0 || neben > Programmversion_Neben()) return {};
  return Installationskennwort(G.Programmordner);
}

void DB_Seitengroesse_einstellen(const QString& installationsdatei) {
  const QString wert = INI_lesen(QStringLiteral("Datenbank"), QString::fromLatin1(Seitengroesse_Schluessel), {},
                                 installationsdatei);
  Seitengroesse_vorgeben(wert.trimmed() == QString::number(Seitengroesse_neu) ? Seitengroesse_neu : Seitengroesse_alt);
}

QString DB_Passwort() { return DB_Passwort_fuer_Version(Programmversion_Haupt(), Programmversion_Neben()); }

void DB_komprimieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"aftercompress.mdb", Sicherung_Komprimierung,
           QStringLiteral("Es trat ein Fehler während der Datenbankkomprimierung auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeCompres.mdb, sofern diese "
                          "schon angelegt werden konnte.")});
}

void DB_komprimieren_als(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner,
                         const char* sicherungsname, const QString& meldung) {
  pflegen(fehler, datenbank, passwort, arbeitsordner, {"aftercompress.mdb", sicherungsname, meldung});
}

void DB_reparieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"afterrepair.mdb", Sicherung_Reparatur,
           QStringLiteral("Es trat ein Fehler während der Datenbankrepartur auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeRepair.mdb, sofern diese "
                          "schon angelegt werden konnte."),
           true});
}

const Wartungsbericht& Letzter_Wartungsbericht() { return letzter_bericht(); }

QString Wartungsbericht_Text(const Wartungsbericht& b) {
  const QString aufgebaut =
      QStringLiteral("Neu aufgebaut wurden %1 Tabellen und alle %2 Indizes.").arg(b.tabellen).arg(b.indizes);
  if (b.unlesbar.isEmpty())
    return aufgebaut + QStringLiteral(" Alle Zeilen wurden übernommen; eine Sicherung muss nicht eingespielt werden.");
  return aufgebaut + QStringLiteral(" Nicht lesbar waren:\n\n") + b.unlesbar.join(u'\n') +
         QStringLiteral("\n\nDiese Zeilen fehlen in der reparierten Datenbank. Bitte spielen Sie die letzte "
                        "Sicherung ein, die sie noch enthält, oder erfassen Sie das Fehlende neu, und prüfen Sie die "
                        "Salden der betroffenen Teilnehmer.");
}

bool Datenbank_wiederherstellen(const QString& datenbank, const QString& passwort, const QString& arbeitsordner) {
  if (datenbank.isEmpty() || QFileInfo::exists(datenbank)) return false;
  QString ordner = arbeitsordner;
  if (!ordner.endsWith(u'/')) ordner += u'/';
  // Two workstations that find it missing at once must not both put a file back.
  Wartungssperre exklusiv(datenbank, Wartezeit_Sekunden);
  if (!exklusiv.erhalten() || QFileInfo::exists(datenbank)) return false;

  std::vector<QFileInfo> sicherungen;
  for (const char* name : Sicherungen) {
    const QFileInfo info(ordner + QString::fromLatin1(name));
    const bool doppelt = std::any_of(sicherungen.begin(), sicherungen.end(), [&](const QFileInfo& s) {
      return s.canonicalFilePath() == info.canonicalFilePath();
    });
    if (info.isFile() && !doppelt) sicherungen.push_back(info);
  }
  // The newest backup holds the most; a result of an old run only comes after them.
  std::stable_sort(sicherungen.begin(), sicherungen.end(),
                   [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
  for (const char* name : Fruehere_Ergebnisse)
    if (const QFileInfo info(ordner + QString::fromLatin1(name)); info.isFile()) sicherungen.push_back(info);

  for (const QFileInfo& kandidat : sicherungen) {
    if (!heil(kandidat.filePath(), passwort)) continue;
    try {
      Datei_atomar_kopieren(kandidat.filePath(), datenbank);
    } catch (const Fehler& f) {
      Meldung(QStringLiteral("Die Datenbank %1 fehlt, weil eine Wartung der Datenbank unterbrochen "
                             "wurde. Sie konnte nicht aus der Datei %2 wiederhergestellt werden.\n\n")
                      .arg(datenbank, kandidat.filePath()) +
                  f.meldung(),
              Kritisch, G.Programmtitel);
      return false;
    }
    Pruefung_bestanden(datenbank);
    Meldung(
        QStringLiteral("Die Datenbank %1 fehlte, weil eine Wartung der Datenbank unterbrochen "
                       "wurde. Sie wurde aus der Datei %2 vom %3 wiederhergestellt.\n\nBitte "
                       "prüfen Sie, ob die zuletzt erfassten Daten vorhanden sind.")
            .arg(datenbank, kandidat.filePath(), kandidat.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))),
        Information, G.Programmtitel);
    return true;
  }
  return false;
}

void Unterbrochenes_beheben() {
  if (!G.Datenbankpfad.isEmpty())
    Datenbank_wiederherstellen(G.Datenbankpfad, G.Datenbankpasswort, QFileInfo(G.Datenbankpfad).absolutePath());
  if (!G.Programmordner.isEmpty()) Arbeitsdateien_aufraeumen(G.Programmordner);
  if (!G.Einrichtungsordner.isEmpty()) Arbeitsdateien_aufraeumen(G.Einrichtungsordner);
}

namespace {
// A read of the copy holds the engine's read lock this long at most (a write of another
// workstation waits for it to end), then gives it away.
constexpr auto Lesedauer = std::chrono::milliseconds(20);
constexpr int64_t Lesestueck = 256 * 1024;
constexpr int64_t Stuecke_je_Lesung = 64;
// After so many rounds cut short by writes the next one compares at one go: the check
// ends even while writes never pause.
constexpr int Runden_hoechstens = 8;

// One read of the copy: the engine's read transaction, so that no write is half done in
// the file while it is read. data_version tells whether another connection has written.
class Lesezug {
public:
  explicit Lesezug(Datenbank& db) : db_(db) {
    ausfuehren("BEGIN;");
    try {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(db_.roh(), "PRAGMA data_version;", -1, &st, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) version_ = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
      if (rc != SQLITE_ROW) db_.fehler(rc);
    } catch (...) {
      sqlite3_exec(db_.roh(), "ROLLBACK;", nullptr, nullptr, nullptr);
      throw;
    }
  }
  ~Lesezug() { sqlite3_exec(db_.roh(), "COMMIT;", nullptr, nullptr, nullptr); }
  Lesezug(const Lesezug&) = delete;
  Lesezug& operator=(const Lesezug&) = delete;
  int64_t version() const { return version_; }

private:
  void ausfuehren(const char* sql) {
    const int rc = sqlite3_exec(db_.roh(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) db_.fehler(rc);
  }
  Datenbank& db_;
  int64_t version_ = 0;
};

// Copies the file's bytes (the pages as they lie on the disk, still encrypted) through
// the engine's own handle of it, so that no second descriptor of the file can drop its
// locks when closed. Reads give the lock away after a few milliseconds; when another
// connection has written in between, the file is read again, and what differs from the
// copy (by a checksum of each piece) is written anew, until one round of reads has seen
// one state of the file. False when the copy could not be written.
bool Kopie_ziehen(Datenbank& db, const QString& kopie, Pruefergebnis& e) {
  sqlite3_file* datei = nullptr;
  if (sqlite3_file_control(db.roh(), "main", SQLITE_FCNTL_FILE_POINTER, &datei) != SQLITE_OK || !datei ||
      !datei->pMethods)
    return false;
  const int fd = ::open(QFile::encodeName(kopie).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // What one read takes in, written to the copy only once the lock is given away again:
  // the copy's disk must not hold up the shared file.
  std::vector<char> puffer(static_cast<size_t>(Lesestueck * Stuecke_je_Lesung));
  std::vector<std::pair<int64_t, int>> neu; // changed pieces of this read: offset, length
  // Per piece of the copy: its checksum, once written.
  std::vector<std::optional<size_t>> summen;
  bool ok = true;
  sqlite3_int64 groesse = 0;
  for (int runde = 1; ok; ++runde) {
    e.runden = runde;
    // A round that only compares is short: the last one reads at one go.
    const bool in_einem = runde >= Runden_hoechstens;
    int64_t version = -1;
    int64_t stelle = 0;
    bool gestoert = false;
    do {
      neu.clear();
      int64_t belegt = 0;
      {
        Lesezug zug(db);
        if (version < 0) {
          version = zug.version();
          if (datei->pMethods->xFileSize(datei, &groesse) != SQLITE_OK) ok = false;
          summen.resize(static_cast<size_t>((groesse + Lesestueck - 1) / Lesestueck));
        } else if (zug.version() != version) {
          gestoert = true;
          break;
        }
        const auto beginn = std::chrono::steady_clock::now();
        while (ok && stelle < groesse &&
               (in_einem || (std::chrono::steady_clock::now() - beginn < Lesedauer &&
                             belegt + Lesestueck <= static_cast<int64_t>(puffer.size())))) {
          const int n = static_cast<int>(std::min<int64_t>(Lesestueck, groesse - stelle));
          // At one go the pieces are compared in place; the few that changed since the
          // round before are kept until the lock is given away.
          if (belegt + n > static_cast<int64_t>(puffer.size())) puffer.resize(static_cast<size_t>(belegt + n));
          char* stueck = puffer.data() + belegt;
          ok = datei->pMethods->xRead(datei, stueck, n, stelle) == SQLITE_OK;
          const size_t summe = qHash(QByteArrayView(stueck, n));
          auto& bekannt = summen[static_cast<size_t>(stelle / Lesestueck)];
          if (ok && bekannt != summe) {
            neu.emplace_back(stelle, n);
            belegt += n;
            bekannt = summe;
          }
          stelle += n;
        }
        e.laengste_Lesung_ms = std::max(
            e.laengste_Lesung_ms,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beginn).count());
      }
      int64_t von = 0;
      for (const auto& [wo, n] : neu) {
        ok = ok && ::pwrite(fd, puffer.data() + von, static_cast<size_t>(n), wo) == n;
        von += n;
      }
    } while (ok && stelle < groesse);
    if (!gestoert) break;
  }
  ok = ok && ::ftruncate(fd, groesse) == 0;
  return ::close(fd) == 0 && ok;
}

QStringList Integritaet(const QString& kopie, const QString& passwort) {
  QStringList befund;
  {
    auto db = Datenbank::oeffnen(kopie, passwort);
    Abfrage q(*db, QStringLiteral("PRAGMA integrity_check(20);"));
    while (q.naechste()) befund << q.text(0);
  }
  if (befund == QStringList{QStringLiteral("ok")}) befund.clear();
  return befund;
}

Pruefergebnis Pruefen(const QString& datenbank, const QString& passwort) {
  using Stand = Pruefergebnis::Stand;
  using Art = DatenbankFehler::Art;
  const auto gescheitert = [](const DatenbankFehler& f, const QString& pfad) -> Pruefergebnis {
    // A file that another workstation holds too long is busy, not damaged; a missing
    // one is the run's own open to report.
    if (f.art() == Art::Belegt || f.art() == Art::DateiFehlt) return {Stand::Nicht_geprueft, {}};
    if (f.art() == Art::FalschesPasswort) return {Stand::Beschaedigt, {Erste_Seite_beschaedigt()}};
    // Damage met on the way has been recorded for the file it was met in.
    if (const QStringList befund = Schadensbefund(pfad); f.art() == Art::Beschaedigt && !befund.isEmpty())
      return {Stand::Beschaedigt, befund};
    return {Stand::Beschaedigt, {f.meldung()}};
  };
  if (!QFileInfo(datenbank).isFile()) return {Stand::Nicht_geprueft, {}};
  if (QFileInfo(datenbank).size() == 0) return {Stand::Beschaedigt, {QStringLiteral("Die Datei ist leer (0 Byte).")}};
  std::shared_ptr<Datenbank> db;
  try {
    db = Datenbank::oeffnen(datenbank, passwort);
  } catch (const DatenbankFehler& f) {
    // The open has recorded what it met; the check says what it is.
    return gescheitert(f, datenbank);
  }
  // Its copy is read in transactions of its own.
  if (db->inTransaktion()) return {Stand::Nicht_geprueft, {}};
  // Owner-only, on this workstation, gone afterwards: the copy holds every record.
  const QTemporaryDir ordner(QDir::tempPath() + QStringLiteral("/velkaro-pruefung-XXXXXX"));
  const QString kopie = ordner.filePath(QStringLiteral("pruefung.mdb"));
  Pruefergebnis e;
  try {
    if (!ordner.isValid() || !Kopie_ziehen(*db, kopie, e))
      throw Fehler(QStringLiteral("Für die Prüfung der Datenbank konnte keine Kopie in %1 angelegt werden.")
                       .arg(QDir::tempPath()));
    e.befund = Integritaet(kopie, passwort);
    e.stand = e.befund.isEmpty() ? Stand::Heil : Stand::Beschaedigt;
  } catch (const DatenbankFehler& f) {
    const Pruefergebnis g = gescheitert(f, kopie);
    e.stand = g.stand;
    e.befund = g.befund;
  } catch (const Fehler& f) {
    // No room for the copy says nothing about the file: it is not checked.
    Meldung(f.meldung(), Ausrufezeichen, G.Programmtitel);
    e.stand = Stand::Nicht_geprueft;
  }
  Datenbank::schliessen(kopie);
  // What the copy's connection met is the original's finding, not the copy's.
  Pruefung_bestanden(kopie);
  return e;
}
} // namespace

Pruefergebnis Datenbank_pruefen(const QString& datenbank, const QString& passwort) {
  schritt(5);
  const Pruefergebnis e = Pruefen(datenbank, passwort);
  if (e.stand == Pruefergebnis::Stand::Heil) Pruefung_bestanden(datenbank);
  if (e.stand == Pruefergebnis::Stand::Beschaedigt) Schaden_vermerken(datenbank, e.befund);
  return e;
}

QStringList Datenbank_Befund(const QString& datenbank, const QString& passwort) {
  return Datenbank_pruefen(datenbank, passwort).befund;
}

bool Datenbank_unbeschaedigt(const QString& datenbank, const QString& passwort, const QString& titel) {
  QStringList befund = Datenbank_pruefen(datenbank, passwort).befund;
  // Not checked now (busy): a finding of an earlier check still stands.
  if (befund.isEmpty()) befund = Schadensbefund(datenbank);
  if (befund.isEmpty()) return true;
  Meldung(Datenbank_Schadensmeldung(datenbank, befund), Kritisch, titel);
  return false;
}

bool Datenbank_unbeschaedigt() { return Datenbank_unbeschaedigt(G.Datenbankpfad, G.Datenbankpasswort, {}); }

void Datenbank_taeglich_pruefen() {
  // Checked today and sound: not again. A standing finding is checked at every sign-on,
  // so that a repair or a restored backup clears it.
  const auto stand = Pruefstand_lesen(G.Datenbankpfad);
  if (stand && stand->tag == G.Tagesdatum && stand->befund.isEmpty()) return;
  Datenbank_unbeschaedigt();
}

void Wartung_Eingriff_setzen(std::function<void(int)> e) { eingriff() = std::move(e); }

} // namespace velkaro
