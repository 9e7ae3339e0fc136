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

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLocale>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <cstring>
#include <atomic>
#include <optional>
#include <chrono>
#include <sqlite3.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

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

// Copies every row into the empty file neu, laid out with the new page size under the
// key neues_passwort.
void exportieren(const QString& datenbank, const QString& passwort, const QString& neu,
                 const QString& neues_passwort) {
  auto quelle = Datenbank::oeffnen(datenbank, passwort);
  Abfrage(*quelle, QStringLiteral("ATTACH DATABASE ? AS ziel KEY ?;"), {neu, neues_passwort}).naechste();
  try {
    // Before the first page of the new file is written.
    quelle->skript(QStringLiteral("PRAGMA ziel.%1 = %2;")
                       .arg(neues_passwort.isEmpty() ? QStringLiteral("page_size") : QStringLiteral("cipher_page_size"))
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

void Datenbank_umschreiben(const QString& datenbank, const QString& passwort, const QString& neues_passwort,
                           const QString& unvollstaendig, const std::function<void()>& vor_dem_ersetzen) {
  std::vector<std::pair<QString, int64_t>> vorher;
  {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    vorher = zeilenzahlen(*db);
  }
  const QString neu = Arbeitsdatei(datenbank);
  try {
    const int fd = Datei_neu_anlegen(neu);
    if (fd < 0) throw Fehler(QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(neu));
    ::close(fd);
    exportieren(datenbank, passwort, neu, neues_passwort);
    Datenbank::schliessen(datenbank);
    bool gleich = false;
    {
      auto kopie = Datenbank::oeffnen(neu, neues_passwort);
      gleich = kopie->seitengroesse() == Seitengroesse_neu && zeilenzahlen(*kopie) == vorher;
    }
    Datenbank::schliessen(neu);
    // Every table with every row, and sound, before it takes the old file's name.
    if (!gleich || !sichern(neu) || !heil(neu, neues_passwort)) throw Fehler(unvollstaendig);
    if (vor_dem_ersetzen) vor_dem_ersetzen();
    if (::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datenbank).constData()) != 0)
      throw Fehler(QStringLiteral("Die Datenbank %1 konnte nicht ersetzt werden.").arg(datenbank));
    Ordner_sichern(QFileInfo(datenbank).absolutePath());
  } catch (...) {
    Datenbank::schliessen(neu);
    QFile::remove(neu);
    QFile::remove(neu + QStringLiteral("-journal"));
    throw;
  }
}

bool DB_Seiten_umstellen(const QString& datenbank, const QString& passwort) {
  {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    if (db->seitengroesse() == Seitengroesse_neu) return false;
  }
  Datenbank_umschreiben(
      datenbank, passwort, passwort,
      QStringLiteral("Die umgestellte Datenbank %1 ist unvollständig; die bisherige bleibt.").arg(datenbank),
      [] { schritt(4); });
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
  // Each holds a whole copy of a database.
  Arbeitsordner_aufraeumen(QDir::tempPath(), QString::fromLatin1(Pruefkopie_Stamm));
}
namespace {
// A read of the copy holds the engine's read lock about 20 ms at most (a write of another
// workstation waits for it to end), then gives it away: it reads for 15 ms, which leaves
// room for the last piece and the lock's own steps on a busy machine.
constexpr auto Lesedauer = std::chrono::milliseconds(15);
constexpr int64_t Lesestueck = 256 * 1024;
constexpr int64_t Stuecke_je_Lesung = 64;
// Under writes that never pause the copy never sees one state of the file; it then ends
// as not checked instead of holding the others.
constexpr auto Kopierzeit_hoechstens = std::chrono::minutes(2);

// What a running check shares with the thread that asked for it.
struct Pruefstatus {
  std::atomic<int> prozent{0};
  std::atomic<bool> abbrechen{false};
};

// The check's own connection: it runs in a thread of its own, apart from the
// connections the program keeps, and touches nothing the program's threads share.
class Eigene_Verbindung {
public:
  Eigene_Verbindung(const QString& pfad, const QString& passwort, int seitengroesse) {
    rc_ = sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc_ == SQLITE_OK) rc_ = Kollation_einrichten(db_);
    if (rc_ == SQLITE_OK && !passwort.isEmpty()) {
      const QByteArray pw = passwort.toUtf8();
      rc_ = sqlite3_key(db_, pw.constData(), static_cast<int>(pw.size()));
      if (rc_ == SQLITE_OK)
        rc_ = sqlite3_exec(db_, QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(seitengroesse) + ';').constData(),
                           nullptr, nullptr, nullptr);
    }
    if (rc_ == SQLITE_OK) rc_ = sqlite3_busy_timeout(db_, 10000);
    // A wrong key is only noticed on the first read.
    if (rc_ == SQLITE_OK) rc_ = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  }
  ~Eigene_Verbindung() { sqlite3_close_v2(db_); }
  Eigene_Verbindung(const Eigene_Verbindung&) = delete;
  Eigene_Verbindung& operator=(const Eigene_Verbindung&) = delete;
  sqlite3* roh() const { return db_; }
  int rc() const { return rc_; }
  QString text() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(); }

private:
  sqlite3* db_ = nullptr;
  int rc_ = SQLITE_OK;
};

// One read of the copy: the engine's read transaction, so that no write is half done in
// the file while it is read. data_version tells whether another connection has written.
class Lesezug {
public:
  explicit Lesezug(sqlite3* db) : db_(db) {
    rc_ = sqlite3_exec(db_, "BEGIN;", nullptr, nullptr, nullptr);
    if (rc_ != SQLITE_OK) return;
    sqlite3_stmt* st = nullptr;
    rc_ = sqlite3_prepare_v2(db_, "PRAGMA data_version;", -1, &st, nullptr);
    if (rc_ == SQLITE_OK) rc_ = sqlite3_step(st);
    if (rc_ == SQLITE_ROW) {
      version_ = sqlite3_column_int64(st, 0);
      rc_ = SQLITE_OK;
    }
    sqlite3_finalize(st);
  }
  ~Lesezug() { sqlite3_exec(db_, rc_ == SQLITE_OK ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr); }
  Lesezug(const Lesezug&) = delete;
  Lesezug& operator=(const Lesezug&) = delete;
  int rc() const { return rc_; }
  int64_t version() const { return version_; }

private:
  sqlite3* db_;
  int rc_ = SQLITE_OK;
  int64_t version_ = 0;
};

enum class Kopierstand { Fertig, Lesefehler, Schreibfehler, Unruhig, Abgebrochen };

// A round of reads must be quick to see one state of the file between the others'
// writes: the pieces are told apart by two interleaved CRC-32C streams (64 bits) with
// the processor's instruction where it has one, else by Qt's hash.
#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint64_t Crc_Summe(const char* p, size_t n) {
  uint64_t a = ~0ull, b = ~0ull;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, p + i + 8, 8);
    a = _mm_crc32_u64(a, x);
    b = _mm_crc32_u64(b, y);
  }
  for (; i < n; ++i) a = _mm_crc32_u8(static_cast<uint32_t>(a), static_cast<unsigned char>(p[i]));
  return (a << 32) ^ (b & 0xffffffffull) ^ (static_cast<uint64_t>(n) << 48);
}
#endif

uint64_t Pruefsumme(const char* p, size_t n) {
#if defined(__x86_64__)
  static const bool crc = __builtin_cpu_supports("sse4.2");
  if (crc) return Crc_Summe(p, n);
#endif
  return qHash(QByteArrayView(p, static_cast<qsizetype>(n)));
}

// Copies the file's bytes (the pages as they lie on the disk, still encrypted) through
// the engine's own handle of it, so that no second descriptor of the file can drop its
// locks when closed. Every read gives the lock away after some milliseconds, at any
// size of the file; when another connection has written in between, the file is read
// again, and what differs from the copy (by a checksum of each piece) is written anew,
// until one round of reads has seen one state of the file.
Kopierstand Kopie_ziehen(sqlite3* db, const QString& kopie, Pruefergebnis& e, Pruefstatus& status, int& rc) {
  sqlite3_file* datei = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &datei) != SQLITE_OK || !datei || !datei->pMethods)
    return Kopierstand::Lesefehler;
  const int fd = ::open(QFile::encodeName(kopie).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Kopierstand::Schreibfehler;
  const auto ende = std::chrono::steady_clock::now() + Kopierzeit_hoechstens;
  // What one read takes in, written to the copy only once the lock is given away again:
  // the copy's disk must not hold up the shared file.
  std::vector<char> puffer(static_cast<size_t>(Lesestueck * Stuecke_je_Lesung));
  std::vector<std::pair<int64_t, int>> neu; // changed pieces of this read: offset, length
  // Per piece of the copy: its checksum, once written.
  std::vector<std::optional<uint64_t>> summen;
  Kopierstand stand = Kopierstand::Fertig;
  sqlite3_int64 groesse = 0;
  int64_t gelesen_hoechstens = 0;
  for (int runde = 1; stand == Kopierstand::Fertig; ++runde) {
    e.runden = runde;
    int64_t version = -1;
    int64_t stelle = 0;
    bool gestoert = false;
    do {
      if (status.abbrechen) {
        stand = Kopierstand::Abgebrochen;
        break;
      }
      if (std::chrono::steady_clock::now() > ende) {
        stand = Kopierstand::Unruhig;
        break;
      }
      neu.clear();
      int64_t belegt = 0;
      {
        Lesezug zug(db);
        if (zug.rc() != SQLITE_OK) {
          rc = zug.rc();
          stand = Kopierstand::Lesefehler;
          break;
        }
        if (version < 0) {
          version = zug.version();
          if (datei->pMethods->xFileSize(datei, &groesse) != SQLITE_OK) {
            stand = Kopierstand::Lesefehler;
            break;
          }
          summen.resize(static_cast<size_t>((groesse + Lesestueck - 1) / Lesestueck));
        } else if (zug.version() != version) {
          gestoert = true;
          break;
        }
        const auto beginn = std::chrono::steady_clock::now();
        // A piece is read only when it still fits into the read's time, as long as the
        // one before it took.
        std::chrono::steady_clock::duration stueckdauer{};
        for (auto jetzt = beginn; stand == Kopierstand::Fertig && stelle < groesse &&
                                  belegt + Lesestueck <= static_cast<int64_t>(puffer.size()) &&
                                  jetzt - beginn + stueckdauer < Lesedauer;) {
          const int n = static_cast<int>(std::min<int64_t>(Lesestueck, groesse - stelle));
          char* stueck = puffer.data() + belegt;
          if (datei->pMethods->xRead(datei, stueck, n, stelle) != SQLITE_OK) {
            stand = Kopierstand::Lesefehler;
            break;
          }
          const uint64_t summe = Pruefsumme(stueck, static_cast<size_t>(n));
          auto& bekannt = summen[static_cast<size_t>(stelle / Lesestueck)];
          if (bekannt != summe) {
            neu.emplace_back(stelle, n);
            belegt += n;
            bekannt = summe;
          }
          stelle += n;
          const auto danach = std::chrono::steady_clock::now();
          stueckdauer = danach - jetzt;
          jetzt = danach;
        }
        e.laengste_Lesung_ms = std::max(
            e.laengste_Lesung_ms,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beginn).count());
      }
      int64_t von = 0;
      for (const auto& [wo, n] : neu) {
        if (stand == Kopierstand::Fertig && ::pwrite(fd, puffer.data() + von, static_cast<size_t>(n), wo) != n)
          stand = Kopierstand::Schreibfehler;
        von += n;
      }
      // The copy is the first half of the check; rounds after the first do not go back.
      gelesen_hoechstens = std::max(gelesen_hoechstens, stelle);
      if (groesse > 0) status.prozent = static_cast<int>(gelesen_hoechstens * 50 / groesse);
    } while (stand == Kopierstand::Fertig && stelle < groesse);
    if (!gestoert) break;
  }
  if (stand == Kopierstand::Fertig && ::ftruncate(fd, groesse) != 0) stand = Kopierstand::Schreibfehler;
  if (::close(fd) != 0 && stand == Kopierstand::Fertig) stand = Kopierstand::Schreibfehler;
  return stand;
}

// What the engine's failure means for the file: busy is not checked, a refused key is
// a damaged first page, anything else is damage.
Pruefergebnis Gescheitert(int rc, const QString& text, bool mit_kennwort) {
  using Stand = Pruefergebnis::Stand;
  Pruefergebnis e;
  switch (rc & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    e.stand = Stand::Nicht_geprueft;
    e.belegt = true;
    e.grund = QStringLiteral("Die Datenbank war zu lange von einem anderen Arbeitsplatz belegt.");
    break;
  case SQLITE_INTERRUPT:
    e.stand = Stand::Nicht_geprueft;
    e.grund = QStringLiteral("Die Prüfung der Datenbank wurde abgebrochen.");
    break;
  case SQLITE_NOTADB:
    e.stand = Stand::Beschaedigt;
    e.befund = {mit_kennwort ? Erste_Seite_beschaedigt() : text};
    break;
  default:
    e.stand = Stand::Beschaedigt;
    e.befund = {text.isEmpty() ? QStringLiteral("Datenbankfehler %1").arg(rc) : text};
  }
  return e;
}

// The engine's full integrity check of the copy: pages, records and every index against
// its table. Its progress is told by the pages read from the copy, against its size.
Pruefergebnis Integritaet(const QString& kopie, const QString& passwort, int seitengroesse, int64_t groesse,
                          Pruefstatus& status) {
  Eigene_Verbindung v(kopie, passwort, seitengroesse);
  if (v.rc() != SQLITE_OK) return Gescheitert(v.rc(), v.text(), !passwort.isEmpty());
  struct Fortschritt {
    sqlite3* db;
    int64_t seiten;
    Pruefstatus* status;
  } f{v.roh(), std::max<int64_t>(1, groesse / std::max(1, seitengroesse)), &status};
  sqlite3_progress_handler(
      v.roh(), 10000,
      [](void* p) -> int {
        auto& f = *static_cast<Fortschritt*>(p);
        int gelesen = 0, hoechstens = 0;
        sqlite3_db_status(f.db, SQLITE_DBSTATUS_CACHE_MISS, &gelesen, &hoechstens, 0);
        f.status->prozent = 50 + static_cast<int>(std::min<int64_t>(49, gelesen * 50 / f.seiten));
        return f.status->abbrechen ? 1 : 0;
      },
      &f);
  Pruefergebnis e;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(v.roh(), "PRAGMA integrity_check(20);", -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    e.befund << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    rc = SQLITE_OK;
  }
  const QString text = v.text();
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return Gescheitert(rc, text, !passwort.isEmpty());
  if (e.befund == QStringList{QStringLiteral("ok")}) e.befund.clear();
  e.stand = e.befund.isEmpty() ? Pruefergebnis::Stand::Heil : Pruefergebnis::Stand::Beschaedigt;
  return e;
}

QString Groesse_Text(int64_t bytes) { return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

QString Temporaerer_Ordner() { return QDir::toNativeSeparators(QDir::tempPath()); }

// Empty when the temporary folder has room for a copy of so many bytes, else what the
// user is told.
QString Platzmangel(int64_t groesse) {
  struct statvfs sv {};
  if (::statvfs(QFile::encodeName(QDir::tempPath()).constData(), &sv) != 0) return {};
  const int64_t frei = static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
  if (frei >= groesse) return {};
  return QStringLiteral("Für die Prüfung der Datenbank ist im temporären Ordner %1 nicht genug Platz frei: die "
                        "Datenbank ist %2 groß, frei sind dort nur %3. Bitte schaffen Sie dort Platz, oder legen "
                        "Sie den temporären Ordner mit der Umgebungsvariablen TMPDIR auf ein Laufwerk mit genug "
                        "freiem Platz.")
      .arg(Temporaerer_Ordner(), Groesse_Text(groesse), Groesse_Text(frei));
}

// What the check needs to run on its own: the file, its key and its page size.
struct Pruefauftrag {
  QString datenbank;
  QString passwort;
  int seitengroesse = 0;
  uint64_t kennung = 0;
};

uint64_t Dateikennung(const QString& pfad) {
  struct stat st {};
  if (::stat(QFile::encodeName(pfad).constData(), &st) != 0) return 0;
  return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
}

// The check itself, in any thread: it uses connections of its own and records nothing.
Pruefergebnis Pruefung_ausfuehren(const Pruefauftrag& a, Pruefstatus& status) {
  using Stand = Pruefergebnis::Stand;
  Eigene_Verbindung quelle(a.datenbank, a.passwort, a.seitengroesse);
  if (quelle.rc() != SQLITE_OK) return Gescheitert(quelle.rc(), quelle.text(), !a.passwort.isEmpty());
  // Owner-only, on this workstation, gone afterwards: the copy holds every record.
  const QTemporaryDir ordner(Arbeitsordnervorlage(QDir::tempPath(), QString::fromLatin1(Pruefkopie_Stamm)));
  const QString kopie = ordner.filePath(QStringLiteral("pruefung.mdb"));
  Pruefergebnis e;
  int rc = SQLITE_OK;
  const Kopierstand k = ordner.isValid() ? Kopie_ziehen(quelle.roh(), kopie, e, status, rc) : Kopierstand::Schreibfehler;
  Pruefergebnis g;
  switch (k) {
  case Kopierstand::Fertig: g = Integritaet(kopie, a.passwort, a.seitengroesse, QFileInfo(kopie).size(), status); break;
  case Kopierstand::Lesefehler: g = Gescheitert(rc, quelle.text(), !a.passwort.isEmpty()); break;
  case Kopierstand::Abgebrochen: g = Gescheitert(SQLITE_INTERRUPT, {}, false); break;
  case Kopierstand::Unruhig:
    g.stand = Stand::Nicht_geprueft;
    g.belegt = true;
    g.grund = QStringLiteral("Die Datenbank wurde während der Prüfung ununterbrochen von anderen Arbeitsplätzen "
                             "geändert, so dass keine vollständige Kopie für die Prüfung entstand.");
    break;
  case Kopierstand::Schreibfehler:
    // No room for the copy says nothing about the file: it is not checked.
    g.stand = Stand::Nicht_geprueft;
    g.grund = QStringLiteral("Für die Prüfung der Datenbank konnte keine Kopie im temporären Ordner %1 angelegt "
                             "werden (Umgebungsvariable TMPDIR).")
                  .arg(Temporaerer_Ordner());
    break;
  }
  g.runden = e.runden;
  g.laengste_Lesung_ms = e.laengste_Lesung_ms;
  return g;
}

// What can be told before the check goes into its thread: a missing or empty file, one
// that does not open, a transaction of this process in the way.
std::optional<Pruefergebnis> Vorpruefung(const QString& datenbank, const QString& passwort, Pruefauftrag& a) {
  using Stand = Pruefergebnis::Stand;
  using Art = DatenbankFehler::Art;
  if (!QFileInfo(datenbank).isFile()) return Pruefergebnis{};
  if (QFileInfo(datenbank).size() == 0) {
    Pruefergebnis e;
    e.stand = Stand::Beschaedigt;
    e.befund = {QStringLiteral("Die Datei ist leer (0 Byte).")};
    return e;
  }
  try {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    // The process's own open transaction would keep the check's reads waiting.
    if (db->inTransaktion()) {
      Pruefergebnis e;
      e.belegt = true;
      e.grund = QStringLiteral("Die Datenbank wird gerade von diesem Arbeitsplatz beschrieben.");
      return e;
    }
    a.seitengroesse = db->seitengroesse();
  } catch (const DatenbankFehler& f) {
    // The open has recorded what it met; the check says what it is.
    Pruefergebnis e;
    if (f.art() == Art::Belegt || f.art() == Art::DateiFehlt) {
      e.belegt = f.art() == Art::Belegt;
      if (e.belegt) e.grund = f.meldung();
      return e;
    }
    e.stand = Stand::Beschaedigt;
    if (f.art() == Art::FalschesPasswort) {
      e.befund = {Erste_Seite_beschaedigt()};
    } else if (const QStringList befund = Schadensbefund(datenbank); f.art() == Art::Beschaedigt && !befund.isEmpty()) {
      // Damage met on the way has been recorded for the file it was met in.
      e.befund = befund;
    } else {
      e.befund = {f.meldung()};
    }
    return e;
  }
  // The copy needs the file's size in the temporary folder; without the room it would
  // fill the disk before it failed.
  if (const QString grund = Platzmangel(QFileInfo(datenbank).size()); !grund.isEmpty()) {
    Pruefergebnis e;
    e.grund = grund;
    return e;
  }
  a.datenbank = datenbank;
  a.passwort = passwort;
  a.kennung = Dateikennung(datenbank);
  return std::nullopt;
}

void Vermerken(const QString& datenbank, const Pruefergebnis& e) {
  if (e.stand == Pruefergebnis::Stand::Heil) Pruefung_bestanden(datenbank);
  if (e.stand == Pruefergebnis::Stand::Beschaedigt) Schaden_vermerken(datenbank, e.befund);
}

// The check that runs now, in its thread; at most one per process.
struct Laufende_Pruefung {
  Pruefauftrag auftrag;
  Pruefstatus status;
  std::atomic<bool> fertig{false};
  Pruefergebnis ergebnis;
  std::thread faden;
  // The daily check: its finding is shown when it ends.
  bool melden = false;
  ~Laufende_Pruefung() {
    status.abbrechen = true;
    if (faden.joinable()) faden.join();
  }
};
std::unique_ptr<Laufende_Pruefung>& laufend() {
  static std::unique_ptr<Laufende_Pruefung> l;
  return l;
}
bool& wird_abgewartet() {
  static bool w = false;
  return w;
}
std::function<void(const QString&)>& anzeige() {
  static std::function<void(const QString&)> a;
  return a;
}
void anzeigen(const QString& text) {
  if (anzeige()) anzeige()(text);
}

QString Fortschrittstext(int prozent) {
  return QStringLiteral("Die Datenbank wird geprüft (%1 %). Sie können währenddessen weiterarbeiten.").arg(prozent);
}

// The daily check's finding; not checked now (busy), a finding of an earlier check
// still stands. A check that could not run for want of room is said; a busy file is
// checked at the next sign-on.
void Befund_zeigen(const QString& datenbank, const Pruefergebnis& e) {
  QStringList befund = e.befund;
  if (e.stand == Pruefergebnis::Stand::Nicht_geprueft) befund = Schadensbefund(datenbank);
  if (!befund.isEmpty()) {
    Meldung(Datenbank_Schadensmeldung(datenbank, befund), Kritisch);
  } else if (e.stand == Pruefergebnis::Stand::Nicht_geprueft && !e.belegt && !e.grund.isEmpty()) {
    Meldung(e.grund, Ausrufezeichen, G.Programmtitel);
  }
}

// Takes the ended check's result (in the program's thread) and records it; a file that
// maintenance replaced meanwhile is not judged by the copy of the one before.
Pruefergebnis Abschliessen() {
  std::unique_ptr<Laufende_Pruefung> l = std::move(laufend());
  l->faden.join();
  Pruefergebnis e = l->ergebnis;
  if (Dateikennung(l->auftrag.datenbank) != l->auftrag.kennung) {
    e = Pruefergebnis{};
    e.belegt = true;
    e.grund = QStringLiteral("Die Datenbank wurde während ihrer Prüfung gewartet und durch eine neue Datei ersetzt.");
  }
  anzeigen({});
  Vermerken(l->auftrag.datenbank, e);
  if (l->melden) Befund_zeigen(l->auftrag.datenbank, e);
  return e;
}

// While the check runs in the background, the status line follows it and its end is
// taken up, between the other events of the program.
void Verfolgen() {
  static QTimer* uhr = nullptr;
  if (!uhr) {
    uhr = new QTimer(QCoreApplication::instance());
    uhr->setInterval(100);
    QObject::connect(uhr, &QTimer::timeout, [] {
      if (wird_abgewartet()) return;
      if (!laufend()) {
        uhr->stop();
        return;
      }
      if (laufend()->fertig) {
        uhr->stop();
        Abschliessen();
      } else {
        anzeigen(Fortschrittstext(laufend()->status.prozent));
      }
    });
  }
  uhr->start();
}

// A forked copy of the process (another workstation in a test, a helper) has lost the
// threads that Qt draws with: it checks without windows.
std::atomic<bool>& geforkt() {
  static std::atomic<bool> g{false};
  return g;
}
[[maybe_unused]] const int Forkmerker = ::pthread_atfork(nullptr, nullptr, [] { geforkt() = true; });

bool Mit_Fenstern() {
  return !geforkt() && qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

void Starten(const Pruefauftrag& a, bool melden) {
  auto l = std::make_unique<Laufende_Pruefung>();
  l->auftrag = a;
  l->melden = melden;
  Laufende_Pruefung* p = l.get();
  l->faden = std::thread([p] {
    p->ergebnis = Pruefung_ausfuehren(p->auftrag, p->status);
    p->fertig = true;
  });
  laufend() = std::move(l);
  if (Mit_Fenstern()) {
    anzeigen(Fortschrittstext(0));
    Verfolgen();
  }
}

// Waits for the running check with its progress shown; the program's windows go on
// being drawn meanwhile.
Pruefergebnis Abwarten() {
  Laufende_Pruefung& l = *laufend();
  if (Mit_Fenstern() && !l.fertig) {
    wird_abgewartet() = true;
    QProgressDialog fenster(QStringLiteral("Die Datenbank wird geprüft. Bitte warten Sie, bis die Prüfung "
                                           "abgeschlossen ist."),
                            {}, 0, 100, Oberstes_Fenster());
    fenster.setObjectName(QStringLiteral("Datenbankpruefung"));
    fenster.setWindowTitle(G.Programmtitel);
    fenster.setCancelButton(nullptr);
    fenster.setWindowModality(Qt::ApplicationModal);
    fenster.setMinimumDuration(0);
    fenster.setAutoClose(false);
    fenster.setAutoReset(false);
    fenster.setValue(l.status.prozent);
    fenster.show();
    fenster.raise();
    QEventLoop schleife;
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] {
      fenster.setValue(l.status.prozent);
      anzeigen(Fortschrittstext(l.status.prozent));
      if (l.fertig) schleife.quit();
    });
    uhr.start(50);
    schleife.exec();
    wird_abgewartet() = false;
  }
  return Abschliessen();
}
} // namespace

Pruefergebnis Datenbank_pruefen(const QString& datenbank, const QString& passwort) {
  // One check at a time: one of the same file that runs already is waited for, one of
  // another file ends first.
  if (laufend()) {
    const bool dieselbe = Dateikennung(laufend()->auftrag.datenbank) == Dateikennung(datenbank);
    if (dieselbe) laufend()->melden = false;
    const Pruefergebnis e = Abwarten();
    if (dieselbe) return e;
  }
  schritt(5);
  Pruefauftrag a;
  if (const auto e = Vorpruefung(datenbank, passwort, a)) {
    Vermerken(datenbank, *e);
    return *e;
  }
  Starten(a, false);
  return Abwarten();
}

QStringList Datenbank_Befund(const QString& datenbank, const QString& passwort) {
  return Datenbank_pruefen(datenbank, passwort).befund;
}

bool Datenbank_unbeschaedigt(const QString& datenbank, const QString& passwort, const QString& titel) {
  const Pruefergebnis e = Datenbank_pruefen(datenbank, passwort);
  QStringList befund = e.befund;
  // Not checked now (busy): a finding of an earlier check still stands.
  if (befund.isEmpty()) befund = Schadensbefund(datenbank);
  if (!befund.isEmpty()) {
    Meldung(Datenbank_Schadensmeldung(datenbank, befund), Kritisch, titel);
    return false;
  }
  // A run never goes on unchecked without the user's word.
  if (e.stand == Pruefergebnis::Stand::Nicht_geprueft && !e.grund.isEmpty())
    return Meldung(e.grund + QStringLiteral("\n\nDie Datenbank %1 konnte deshalb vor diesem Lauf nicht auf Schäden "
                                            "geprüft werden. Möchten Sie trotzdem fortfahren?")
                                 .arg(datenbank),
                   Frage + JaNein, titel) == AntwortJa;
  return true;
}

bool Datenbank_unbeschaedigt() { return Datenbank_unbeschaedigt(G.Datenbankpfad, G.Datenbankpasswort, {}); }

void Datenbank_taeglich_pruefen() {
  // Checked today and sound: not again. A standing finding is checked at every sign-on,
  // so that a repair or a restored backup clears it.
  const auto stand = Pruefstand_lesen(G.Datenbankpfad);
  if (stand && stand->tag == G.Tagesdatum && stand->befund.isEmpty()) return;
  if (laufend()) {
    if (Dateikennung(laufend()->auftrag.datenbank) == Dateikennung(G.Datenbankpfad)) {
      laufend()->melden = true;
      return;
    }
    Abwarten();
  }
  schritt(5);
  Pruefauftrag a;
  if (const auto e = Vorpruefung(G.Datenbankpfad, G.Datenbankpasswort, a)) {
    Vermerken(G.Datenbankpfad, *e);
    Befund_zeigen(G.Datenbankpfad, *e);
    return;
  }
  // The sign-on goes on while the check runs; without windows it is waited for.
  Starten(a, true);
  if (!Mit_Fenstern()) Abwarten();
}

bool Datenbankpruefung_laeuft() { return laufend() != nullptr; }

void Datenbankpruefung_abwarten() {
  if (laufend()) Abwarten();
}

void Datenbankpruefung_abbrechen() {
  if (!laufend()) return;
  laufend().reset();
  anzeigen({});
}

void Datenbankpruefung_anzeige_setzen(std::function<void(const QString& text)> a) { anzeige() = std::move(a); }

void Wartung_Eingriff_setzen(std::function<void(int)> e) { eingriff() = std::move(e); }

} // namespace velkaro
