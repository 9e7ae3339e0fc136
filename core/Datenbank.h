#pragma once
#include "core/Fehler.h"
#include "core/Kollation.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velkaro {

// A bound parameter: Null, a whole number, a text or a date (stored as ISO text).
class Wert {
public:
  Wert() = default;
  Wert(std::nullptr_t) {}
  Wert(int v) : v_(int64_t{v}) {}
  // int64_t is one of these two (checked below), so Wert(int64_t) binds exactly.
  Wert(long v) : v_(int64_t{v}) {}
  Wert(long long v) : v_(int64_t{v}) {}
  Wert(bool v) : v_(int64_t{v ? 1 : 0}) {}
  Wert(const QString& v) : v_(v) {}
  Wert(const char* v) : v_(QString::fromUtf8(v)) {}
  Wert(const QDate& v) {
    if (v.isValid()) v_ = v.toString(Qt::ISODate);
  }
  const std::variant<std::monostate, int64_t, QString>& wert() const { return v_; }

private:
  std::variant<std::monostate, int64_t, QString> v_;
};
static_assert(std::is_same_v<int64_t, long> || std::is_same_v<int64_t, long long>);

class Datenbank;

// One statement with its rows. Fields are read by name as the schema spells them,
// without regard to case; Null reads as "" or 0.
class Abfrage {
public:
  Abfrage(Datenbank& db, const QString& sql, std::initializer_list<Wert> werte = {});
  Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte);
  ~Abfrage();
  Abfrage(Abfrage&& andere) noexcept;
  Abfrage(const Abfrage&) = delete;
  Abfrage& operator=(const Abfrage&) = delete;

  // Reads every row now and finishes the statement, so that no read lock stays with
  // the rows while they are used (a print drawn, a file written, a question asked).
  // naechste() and the field readers then walk the rows read; call it before the first
  // naechste(). With `hoechstens` > 0 at most that many rows are read (a preview that
  // stores no more pages needs no more).
  Abfrage& alle_lesen(int64_t hoechstens = 0);
  // The next rows after those read, up to `hoechstens` more (0: all): the statement
  // runs again and passes over the rows read before. False when none were left.
  bool weiter_lesen(int64_t hoechstens = 0);

  // Moves to the next row; false after the last.
  bool naechste();
  QString text(const char* feld) const;
  int64_t zahl(const char* feld) const;
  bool ja(const char* feld) const { return zahl(feld) != 0; }
  QDate datum(const char* feld) const;
  bool istNull(const char* feld) const;
  int spalte(const char* feld) const; // throws when the field is not in the row
  int spaltenanzahl() const;
  QString spaltenname(int i) const;
  // By position, for generic readers.
  QString text(int spalte) const;
  int64_t zahl(int spalte) const;
  bool istNull(int spalte) const;

private:
  void binden(const std::vector<Wert>& werte);
  void zurueckgeben();
  // The rows read by alle_lesen: per field its number and where its text lies in the
  // row store (laenge -1: Null, -2: a whole number without stored text).
  struct Zelle {
    int64_t zahl;
    int64_t anfang;
    int64_t laenge;
  };
  struct Puffer {
    std::vector<QString> namen;
    std::vector<Zelle> zellen;
    QByteArray texte;
    int64_t zeile = -1;
  };
  const Zelle& zelle(int spalte) const;
  void lesen(int64_t ueberspringen, int64_t hoechstens);
  std::unique_ptr<Puffer> puffer_;
  bool gekappt_ = false;
  int64_t gelesen_ = 0;
  std::vector<Wert> werte_;
  Datenbank* db_;
  QString sql_;
  sqlite3_stmt* stmt_ = nullptr;
  // Field names found so far in this statement's row (they stay with the statement).
  mutable std::vector<std::pair<std::string, int>> namensCache_;
};

// One connection per database file per process: a keyed open derives its key slowly,
// so connections are kept and borrowed. Rollback journal and a busy timeout, because
// the file lies on a share that several workstations use at once.
class Datenbank {
public:
  // Opens (or returns the kept connection of) the file; an empty password opens a
  // file without key. Throws DatenbankFehler: missing file, wrong password, no database.
  static std::shared_ptr<Datenbank> oeffnen(const QString& pfad, const QString& passwort);
  // Creates a new, empty database file (keyed unless the password is empty) with the
  // same set-up as every other connection, and keeps its connection. Throws
  // DatenbankFehler, also when the file exists already.
  static std::shared_ptr<Datenbank> anlegen(const QString& pfad, const QString& passwort);
  // Closes the kept connection of a file, for maintenance or a change of facility.
  static void schliessen(const QString& pfad);
  static void alle_schliessen();

  ~Datenbank();
  Datenbank(const Datenbank&) = delete;
  Datenbank& operator=(const Datenbank&) = delete;

  // Runs one statement; returns the number of changed rows.
  int64_t ausfuehren(const QString& sql, std::initializer_list<Wert> werte = {});
  int64_t ausfuehren(const QString& sql, const std::vector<Wert>& werte);
  // Runs an insert; returns the new row's key (keys are never reused).
  int64_t einfuegen(const QString& sql, std::initializer_list<Wert> werte = {});
  int64_t einfuegen(const QString& sql, const std::vector<Wert>& werte);
  // Several statements without parameters (schema scripts of the installation).
  void skript(const QString& sql);

  // Declared width of a text field (0: no width or no text field), like a field's Size.
  int feldgroesse(const QString& tabelle, const QString& feld);

  const QString& pfad() const { return pfad_; }
  // The file's page size in bytes.
  int seitengroesse();
  sqlite3* roh() const { return db_; }

  // Raises the typed error for a failed call of the engine.
  [[noreturn]] void fehler(int rc, const QString& sql = {}) const;

  // True while a transaction of this connection is open in the engine (the engine
  // itself rolls one back on some failures, such as a full disk).
  bool inTransaktion() const;
  // Statements of this connection that are stepping now (begun and neither done nor
  // reset): each holds the engine's read lock on the file.
  int laufendeAnweisungen() const;
  // The same over every kept connection of the process.
  static int alle_laufendenAnweisungen();
  // Statements kept prepared for reuse (for tests and measurements).
  int vorbereiteteAnweisungen() const { return static_cast<int>(vorbereitet_.size()); }

private:
  friend class Transaktion;
  friend class Abfrage;
  friend class Schreibzugang;
  Datenbank(sqlite3* db, QString pfad, QString passwort);
  static sqlite3* verbinden(const QString& pfad, const QString& passwort, bool neu = false);
  static sqlite3* verbindenMit(const QString& pfad, const QString& passwort, bool neu, int seitengroesse);
  // Opens the file again when maintenance has replaced it and nothing runs on it.
  void auffrischen();
  // Writers of every process share the file's maintenance lock while they write; a
  // write that cannot have it within a few seconds is refused with a message naming
  // the file (DatenbankFehler, Art::Belegt).
  void schreibenBeginnen();
  void schreibenBeenden();
  // The engine's own busy time again, after a write's begin had it shortened to what
  // was left of the writer's wait.
  void wartezeitZuruecksetzen();
  // The same statements run again and again (a debit run, a list): each text is
  // prepared once and kept, reset, until the connection closes. A statement in use
  // is taken out, so the same text can run nested.
  struct Vorbereitet {
    QString sql;
    sqlite3_stmt* stmt;
    std::vector<std::pair<std::string, int>> namen;
  };
  sqlite3_stmt* anweisungHolen(const QString& sql, std::vector<std::pair<std::string, int>>& namen);
  void anweisungZurueckgeben(QString sql, sqlite3_stmt* stmt, std::vector<std::pair<std::string, int>> namen);
  void anweisungenVerwerfen();
  // Runs one statement without rows through the kept statements.
  void steuern(const QString& sql);
  // The texts are the program's own and long: their length and ends tell them apart
  // well enough, and a found one is compared whole anyway.
  struct Anweisungsstreuung {
    size_t operator()(const QString& sql) const noexcept;
  };
  std::list<Vorbereitet> vorbereitet_; // most recently used first
  std::unordered_multimap<QString, std::list<Vorbereitet>::iterator, Anweisungsstreuung> vorbereitetIndex_;
  sqlite3* db_;
  QString pfad_;
  QString passwort_;
  uint64_t dateikennung_ = 0;
  int tiefe_ = 0;
  int aktiveAbfragen_ = 0;
  int schreibtiefe_ = 0;
  int sperrFd_ = -1;
  std::unordered_map<QString, std::unordered_map<QString, int>> groessen_;
};

// Holds a write outside a transaction under the file's maintenance lock.
class Schreibzugang {
public:
  explicit Schreibzugang(Datenbank& db) : db_(db) { db_.schreibenBeginnen(); }
  ~Schreibzugang() { db_.schreibenBeenden(); }
  Schreibzugang(const Schreibzugang&) = delete;
  Schreibzugang& operator=(const Schreibzugang&) = delete;

private:
  Datenbank& db_;
};

// Maintenance's exclusive right to a database file: it waits up to the given seconds
// for running writes of every workstation to end, and keeps new ones waiting.
class Wartungssperre {
public:
  Wartungssperre(const QString& pfad, int sekunden);
  ~Wartungssperre();
  bool erhalten() const { return erhalten_; }
  Wartungssperre(const Wartungssperre&) = delete;
  Wartungssperre& operator=(const Wartungssperre&) = delete;

private:
  int fd_ = -1;
  bool erhalten_ = false;
};

// All or nothing: rolls back unless committed. Nested ones become savepoints.
class Transaktion {
public:
  explicit Transaktion(Datenbank& db);
  ~Transaktion();
  void bestaetigen();
  Transaktion(const Transaktion&) = delete;
  Transaktion& operator=(const Transaktion&) = delete;

private:
  Datenbank& db_;
  int ebene_;
  bool offen_ = true;
};

// The facility's main database at Datenbankpfad with Datenbankpasswort.
Datenbank& Hauptdatenbank();

// The facility's registrations database: this file in the facility directory, the
// same engine without key. The previous facility's connection is closed on a change.
inline constexpr const char* Anmeldedatenbank_Datei = "Anmeldungen.mdb";
Datenbank& Anmeldedatenbank();

// Page sizes: new databases are laid out with 4 KB pages (a fifth of the reads of
// 1 KB pages for the same rows); files laid out earlier keep 1 KB until the updater
// converts them. The installation's setting "Seitengroesse" in [Datenbank] tells which
// size its keyed files have, so that opening one derives its key once.
inline constexpr int Seitengroesse_neu = 4096;
inline constexpr int Seitengroesse_alt = 1024;
inline constexpr const char* Seitengroesse_Schluessel = "Seitengroesse";
void Seitengroesse_vorgeben(int bytes);
int Seitengroesse_vorgabe();

} // namespace velkaro
