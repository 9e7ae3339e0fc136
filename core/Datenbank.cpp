#include "core/Datenbank.h"

#include "core/Datenbankschaden.h"
#include "core/Global.h"
#include "core/Schreibreihe.h"
#include "core/Textdatei.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>

namespace velkaro {
namespace {

uint64_t dateikennung(const QString& pfad) {
  struct stat st {};
  if (::stat(QFile::encodeName(pfad).constData(), &st) != 0) return 0;
  return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
}

// How long a statement waits for a lock another connection holds.
constexpr int Wartezeit_Engine_ms = 10000;

std::map<QString, std::shared_ptr<Datenbank>>& verbindungen() {
  static std::map<QString, std::shared_ptr<Datenbank>> v;
  return v;
}

QString schluesselpfad(const QString& pfad) { return QFileInfo(pfad).absoluteFilePath(); }

// Damage met on the way is recorded, so that nothing is written into the file until a
// check passes; the error says what to do.
DatenbankFehler Beschaedigt(const QString& pfad, const QString& befund, bool beim_Schreiben = false) {
  Schaden_vermerken(pfad, {befund});
  return DatenbankFehler(DatenbankFehler::Art::Beschaedigt, Lese_Schadensmeldung(pfad, befund, beim_Schreiben),
                         SQLITE_CORRUPT);
}

// The write queue of each kept connection's file, taken at the begin of every write.
// Never destroyed, so that connections closed at the end of the run still find it.
std::map<const Datenbank*, std::unique_ptr<Schreibreihe>>& schreibreihen() {
  static auto* r = new std::map<const Datenbank*, std::unique_ptr<Schreibreihe>>;
  return *r;
}
Schreibreihe& Schreibreihe_von(const Datenbank* db) {
  auto& r = schreibreihen()[db];
  if (!r) r = std::make_unique<Schreibreihe>(db->pfad());
  return *r;
}
void Schreibreihe_vergessen(const Datenbank* db) { schreibreihen().erase(db); }

} // namespace

int Datenbank::seitengroesse() {
  Abfrage q(*this, QStringLiteral("PRAGMA page_size;"));
  return q.naechste() ? static_cast<int>(q.zahl(0)) : 0;
}

// ---- Datenbank ----

Datenbank::Datenbank(sqlite3* db, QString pfad, QString passwort)
    : db_(db), pfad_(std::move(pfad)), passwort_(std::move(passwort)) {
  dateikennung_ = dateikennung(pfad_);
}

Datenbank::~Datenbank() {
  Schreibreihe_vergessen(this);
  anweisungenVerwerfen();
  sqlite3_close_v2(db_);
  if (sperrFd_ >= 0) ::close(sperrFd_);
}

namespace {
// Until an installation's setting is read: the size of the files laid out now.
int& seitengroesse_vorgabe() {
  static int v = Seitengroesse_neu;
  return v;
}
// The page size each keyed file opened with, so that it is never tried again.
std::map<QString, int>& seitengroessen() {
  static std::map<QString, int> m;
  return m;
}
} // namespace

void Seitengroesse_vorgeben(int bytes) { seitengroesse_vorgabe() = bytes; }
int Seitengroesse_vorgabe() { return seitengroesse_vorgabe(); }

sqlite3* Datenbank::verbinden(const QString& pfad, const QString& passwort, bool neu) {
  if (passwort.isEmpty() || neu) {
    sqlite3* roh = verbindenMit(pfad, passwort, neu, Seitengroesse_neu);
    if (!passwort.isEmpty()) seitengroessen()[pfad] = Seitengroesse_neu;
    return roh;
  }
  // A keyed file's header is encrypted with the rest, so its page size cannot be read
  // before the key works; each try derives the key anew. The installation's setting
  // (or what this file opened with before) is tried first, the other size only after it.
  const auto bekannt = seitengroessen().find(pfad);
  const int erste = bekannt != seitengroessen().end() ? bekannt->second : seitengroesse_vorgabe();
  try {
    sqlite3* roh = verbindenMit(pfad, passwort, false, erste);
    seitengroessen()[pfad] = erste;
    return roh;
  } catch (const DatenbankFehler& f) {
    if (f.art() != DatenbankFehler::Art::FalschesPasswort) throw;
  }
  const int andere = erste == Seitengroesse_neu ? Seitengroesse_alt : Seitengroesse_neu;
  sqlite3* roh = verbindenMit(pfad, passwort, false, andere);
  seitengroessen()[pfad] = andere;
  return roh;
}

sqlite3* Datenbank::verbindenMit(const QString& pfad, const QString& passwort, bool neu, int seitengroesse) {
  if (!neu && !QFileInfo(pfad).isFile())
    throw DatenbankFehler(DatenbankFehler::Art::DateiFehlt,
                          QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(pfad));
  // The engine would take an empty file for a new database and write one into it; a
  // keyed database of the installation is never empty.
  if (!neu && !passwort.isEmpty() && QFileInfo(pfad).size() == 0)
    throw Beschaedigt(pfad, QStringLiteral("Die Datei ist leer (0 Byte)."));
  sqlite3* roh = nullptr;
  const QByteArray name = QFile::encodeName(pfad);
  int rc = sqlite3_open_v2(name.constData(), &roh, SQLITE_OPEN_READWRITE | (neu ? SQLITE_OPEN_CREATE : 0), nullptr);
  auto scheitern = [&](DatenbankFehler::Art art, const QString& text) {
    sqlite3_close_v2(roh);
    throw DatenbankFehler(art, text, rc);
  };
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::DateiFehlt,
              QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden.").arg(pfad));
  // The schema's texts compare under our collation by its own name: a connection
  // without it (a bare engine) refuses what needs it instead of misreading the indexes.
  rc = Kollation_einrichten(roh);
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
  if (!passwort.isEmpty()) {
    const QByteArray pw = passwort.toUtf8();
    sqlite3_key(roh, pw.constData(), static_cast<int>(pw.size()));
    rc = sqlite3_exec(roh,
                      QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(seitengroesse) + ';').constData(),
                      nullptr, nullptr, nullptr);
  } else if (neu) {
    rc = sqlite3_exec(roh, QByteArray("PRAGMA page_size = " + QByteArray::number(seitengroesse) + ';').constData(),
                      nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
  sqlite3_busy_timeout(roh, Wartezeit_Engine_ms);
  // A wrong key is only noticed on the first read.
  rc = sqlite3_exec(roh, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_NOTADB && !passwort.isEmpty())
    scheitern(DatenbankFehler::Art::FalschesPasswort,
              QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden. Das Datenbankpasswort "
                             "ist falsch, oder die Datei ist keine Velkaro-Datenbank.")
                  .arg(pfad));
  if (rc == SQLITE_NOTADB)
    scheitern(DatenbankFehler::Art::KeineDatenbank,
              QStringLiteral("Die Datei %1 ist keine Datenbank oder ist verschlüsselt.").arg(pfad));
  if (rc == SQLITE_CORRUPT) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(roh));
    sqlite3_close_v2(roh);
    throw Beschaedigt(pfad, text);
  }
  // Every page read from the file is decrypted again: keep 64 MB of them per connection.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(roh, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=-65536;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    scheitern(DatenbankFehler::Art::Belegt,
              QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz benutzt. Bitte "
                             "versuchen Sie es noch einmal."));
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
  return roh;
}

void Datenbank::auffrischen() {
  // Statements and transactions stay on the file they began on.
  if (tiefe_ > 0 || aktiveAbfragen_ > 0) return;
  const uint64_t kennung = dateikennung(pfad_);
  if (kennung == 0 || kennung == dateikennung_) return;
  sqlite3* neu = verbinden(pfad_, passwort_);
  anweisungenVerwerfen();
  sqlite3_close_v2(db_);
  db_ = neu;
  dateikennung_ = kennung;
  groessen_.clear();
}

void Datenbank::schreibenBeginnen() {
  // Nothing is written into a file known to be damaged, by any writer of the program.
  if (schreibtiefe_ == 0) Schreiben_bei_Schaden_verweigern(pfad_);
  if (schreibtiefe_++ > 0) return;
  if (sperrFd_ < 0) sperrFd_ = Sperrdatei_oeffnen(pfad_);
  // Without the maintenance lock a write could land in a file that is being replaced.
  // Behind a maintenance run a write waits a few seconds at most, never without end.
  const int grund = sperrFd_ < 0
                        ? EBADF
                        : Sperrdatei_sperren(sperrFd_, false, std::chrono::milliseconds(Dateisperre::Wartezeit_ms));
  if (grund == EAGAIN) {
    --schreibtiefe_;
    throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                          QStringLiteral("Die Datenbank %1 wird gerade gewartet (gesichert, komprimiert "
                                         "oder repariert) und ist gesperrt. Es wurde nichts gespeichert. "
                                         "Bitte versuchen Sie es in einem Augenblick noch einmal.")
                              .arg(pfad_));
  }
  if (grund != 0) {
    --schreibtiefe_;
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("In die Datenbank %1 kann nicht geschrieben werden, weil "
                                         "ihre Sperrdatei %1.lck nicht geöffnet werden kann. Bitte "
                                         "prüfen Sie die Zugriffsrechte des Ordners.")
                              .arg(pfad_));
  }
  try {
    // A write waits its turn behind those that came first instead of racing them; not
    // while a read of this connection holds the file, which would keep the writer
    // ahead from committing.
    const auto frist = laufendeAnweisungen() == 0 ? Schreibreihe_von(this).einreihen()
                                                  : std::chrono::steady_clock::time_point::max();
    auffrischen();
    // The engine's lock is waited for only as long as the writer's own time allows.
    if (frist != std::chrono::steady_clock::time_point::max()) {
      const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(frist - std::chrono::steady_clock::now());
      sqlite3_busy_timeout(db_, static_cast<int>(std::clamp<long long>(rest.count(), 0, Wartezeit_Engine_ms)));
    }
  } catch (...) {
    schreibenBeenden();
    throw;
  }
  // Never write into a file that maintenance has put aside.
  if (dateikennung_ != dateikennung(pfad_)) {
    schreibenBeenden();
    throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                          QStringLiteral("Die Datenbank wurde inzwischen gewartet. Bitte wiederholen "
                                         "Sie den Vorgang."));
  }
}

void Datenbank::wartezeitZuruecksetzen() { sqlite3_busy_timeout(db_, Wartezeit_Engine_ms); }

void Datenbank::schreibenBeenden() {
  if (--schreibtiefe_ > 0) return;
  wartezeitZuruecksetzen();
  Schreibreihe_von(this).verlassen();
  if (sperrFd_ >= 0) Sperrdatei_freigeben(sperrFd_);
}

std::shared_ptr<Datenbank> Datenbank::oeffnen(const QString& pfad, const QString& passwort) {
  const QString k = schluesselpfad(pfad);
  auto& v = verbindungen();
  auto it = v.find(k);
  if (it != v.end() && it->second->passwort_ == passwort) {
    // A file replaced by maintenance on another workstation is opened anew in place.
    it->second->auffrischen();
    return it->second;
  }
  sqlite3* roh = nullptr;
  try {
    roh = verbinden(k, passwort);
  } catch (const DatenbankFehler& f) {
    // The installation's own password opens every database it laid out: a file that
    // refuses it has a damaged first page (or is no database of it).
    if (f.art() != DatenbankFehler::Art::FalschesPasswort || passwort.isEmpty() || passwort != G.Datenbankpasswort)
      throw;
    throw Beschaedigt(k, Erste_Seite_beschaedigt());
  }
  std::shared_ptr<Datenbank> db(new Datenbank(roh, k, passwort));
  v[k] = db;
  return db;
}

std::shared_ptr<Datenbank> Datenbank::anlegen(const QString& pfad, const QString& passwort) {
  const QString k = schluesselpfad(pfad);
  if (QFileInfo::exists(k))
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges, QStringLiteral("Die Datenbank %1 besteht schon.").arg(pfad));
  verbindungen().erase(k);
  // Created first, so that the file is shared as its folder is.
  if (const int fd = Datei_neu_anlegen(k); fd >= 0) ::close(fd);
  std::shared_ptr<Datenbank> db;
  try {
    db.reset(new Datenbank(verbinden(k, passwort, true), k, passwort));
  } catch (...) {
    QFile::remove(k);
    throw;
  }
  verbindungen()[k] = db;
  return db;
}

void Datenbank::schliessen(const QString& pfad) { verbindungen().erase(schluesselpfad(pfad)); }

void Datenbank::alle_schliessen() { verbindungen().clear(); }

Wartungssperre::Wartungssperre(const QString& pfad, int sekunden) {
  fd_ = Sperrdatei_oeffnen(schluesselpfad(pfad));
  // A lock file this user may only read cannot carry the exclusive lock.
  if (fd_ >= 0) erhalten_ = Sperrdatei_sperren(fd_, true, std::chrono::seconds(sekunden)) == 0;
}

Wartungssperre::~Wartungssperre() {
  if (fd_ < 0) return;
  if (erhalten_) Sperrdatei_freigeben(fd_);
  ::close(fd_);
}

void Datenbank::fehler(int rc, const QString&) const {
  const int ext = sqlite3_extended_errcode(db_);
  QString text = QString::fromUtf8(sqlite3_errmsg(db_));
  // The connection's last message may belong to another call (a reset, the encryption
  // layer's own error): damage is named as the engine names its code.
  const bool schaden = (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
  if (schaden && (sqlite3_errcode(db_) & 0xFF) != (rc & 0xFF)) text = QString::fromUtf8(sqlite3_errstr(rc));
  if (ext == SQLITE_CONSTRAINT_CHECK) {
    const QString feld = text.section(u':', 1).trimmed();
    int breite = 0;
    {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type='table';", -1, &st, nullptr) == SQLITE_OK) {
        while (breite == 0 && sqlite3_step(st) == SQLITE_ROW)
          breite = const_cast<Datenbank*>(this)->feldgroesse(
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), feld);
        sqlite3_finalize(st);
      }
    }
    throw DatenbankFehler(
        DatenbankFehler::Art::TextZuLang,
        QStringLiteral("Der Text für das Feld %1 ist zu lang (höchstens %2 Zeichen).").arg(feld).arg(breite), ext);
  }
  switch (rc & 0xFF) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                          QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz "
                                         "benutzt. Bitte versuchen Sie es noch einmal."),
                          ext);
  case SQLITE_NOTADB:
  case SQLITE_CORRUPT: throw Beschaedigt(pfad_, text, schreibtiefe_ > 0 || inTransaktion());
  case SQLITE_CANTOPEN:
    throw DatenbankFehler(DatenbankFehler::Art::DateiFehlt,
                          QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden.").arg(pfad_), ext);
  default: throw DatenbankFehler(DatenbankFehler::Art::Sonstiges, QStringLiteral("Datenbankfehler: %1").arg(text), ext);
  }
}

bool Datenbank::inTransaktion() const { return sqlite3_get_autocommit(db_) == 0; }

namespace {
// Enough for every statement of the program that runs often; the rest are prepared anew.
constexpr size_t Vorbereitet_hoechstens = 200;
} // namespace

size_t Datenbank::Anweisungsstreuung::operator()(const QString& sql) const noexcept {
  const QStringView v(sql);
  const qsizetype n = v.size();
  return qHash(v.first(std::min<qsizetype>(n, 24))) ^ (qHash(v.last(std::min<qsizetype>(n, 24))) * 31) ^
         static_cast<size_t>(n);
}

sqlite3_stmt* Datenbank::anweisungHolen(const QString& sql, std::vector<std::pair<std::string, int>>& namen) {
  if (const auto it = vorbereitetIndex_.find(sql); it != vorbereitetIndex_.end()) {
    const auto eintrag = it->second;
    sqlite3_stmt* stmt = eintrag->stmt;
    namen = std::move(eintrag->namen);
    vorbereitetIndex_.erase(it);
    vorbereitet_.erase(eintrag);
    return stmt;
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) fehler(rc, sql);
  return stmt;
}

void Datenbank::anweisungZurueckgeben(QString sql, sqlite3_stmt* stmt, std::vector<std::pair<std::string, int>> namen) {
  // Reset, so that a kept statement holds no read lock and no bound values.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  vorbereitet_.push_front(Vorbereitet{std::move(sql), stmt, std::move(namen)});
  vorbereitetIndex_.emplace(vorbereitet_.front().sql, vorbereitet_.begin());
  if (vorbereitet_.size() <= Vorbereitet_hoechstens) return;
  const auto aeltester = std::prev(vorbereitet_.end());
  auto [von, bis] = vorbereitetIndex_.equal_range(aeltester->sql);
  for (; von != bis; ++von)
    if (von->second == aeltester) {
      vorbereitetIndex_.erase(von);
      break;
    }
  sqlite3_finalize(aeltester->stmt);
  vorbereitet_.erase(aeltester);
}

void Datenbank::anweisungenVerwerfen() {
  for (const Vorbereitet& v : vorbereitet_) sqlite3_finalize(v.stmt);
  vorbereitet_.clear();
  vorbereitetIndex_.clear();
}

void Datenbank::steuern(const QString& sql) {
  Abfrage q(*this, sql);
  while (q.naechste()) {
  }
}

int64_t Datenbank::ausfuehren(const QString& sql, std::initializer_list<Wert> werte) {
  return ausfuehren(sql, std::vector<Wert>(werte));
}

int64_t Datenbank::ausfuehren(const QString& sql, const std::vector<Wert>& werte) {
  Schreibzugang zugang(*this);
  Abfrage q(*this, sql, werte);
  while (q.naechste()) {
  }
  return sqlite3_changes(db_);
}

int64_t Datenbank::einfuegen(const QString& sql, std::initializer_list<Wert> werte) {
  return einfuegen(sql, std::vector<Wert>(werte));
}

int64_t Datenbank::einfuegen(const QString& sql, const std::vector<Wert>& werte) {
  Schreibzugang zugang(*this);
  Abfrage q(*this, sql, werte);
  while (q.naechste()) {
  }
  return sqlite3_last_insert_rowid(db_);
}

void Datenbank::skript(const QString& sql) {
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fehler(rc);
}

int Datenbank::feldgroesse(const QString& tabelle, const QString& feld) {
  auto it = groessen_.find(tabelle.toLower());
  if (it == groessen_.end()) {
    std::unordered_map<QString, int> felder;
    // Table names come from the program, never from input; quoted all the same.
    QString name = tabelle;
    name.replace(u'"', QStringLiteral("\"\""));
    Abfrage q(*this, QStringLiteral("PRAGMA table_info(\"%1\");").arg(name));
    static const QRegularExpression breite(QStringLiteral("^\\s*(?:TEXT|VARCHAR)\\s*\\((\\d+)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    while (q.naechste()) {
      const auto m = breite.match(q.text(2));
      felder[q.text(1).toCaseFolded()] = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    it = groessen_.emplace(tabelle.toLower(), std::move(felder)).first;
  }
  auto f = it->second.find(feld.toCaseFolded());
  return f == it->second.end() ? 0 : f->second;
}

// ---- Abfrage ----

Abfrage::Abfrage(Datenbank& db, const QString& sql, std::initializer_list<Wert> werte)
    : Abfrage(db, sql, std::vector<Wert>(werte)) {}

Abfrage::Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte) : db_(&db), sql_(sql) {
  stmt_ = db.anweisungHolen(sql_, namensCache_);
  ++db.aktiveAbfragen_;
  try {
    werte_ = werte;
    binden(werte);
  } catch (...) {
    db.anweisungZurueckgeben(std::move(sql_), stmt_, std::move(namensCache_));
    --db.aktiveAbfragen_;
    throw;
  }
}

Abfrage::Abfrage(Abfrage&& a) noexcept
    : puffer_(std::move(a.puffer_)), gekappt_(a.gekappt_), gelesen_(a.gelesen_), werte_(std::move(a.werte_)),
      db_(a.db_), sql_(std::move(a.sql_)), stmt_(a.stmt_), namensCache_(std::move(a.namensCache_)) {
  a.stmt_ = nullptr;
}

Abfrage::~Abfrage() { zurueckgeben(); }

void Abfrage::zurueckgeben() {
  if (!stmt_) return;
  db_->anweisungZurueckgeben(sql_, stmt_, std::move(namensCache_));
  namensCache_.clear();
  stmt_ = nullptr;
  --db_->aktiveAbfragen_;
}

Abfrage& Abfrage::alle_lesen(int64_t hoechstens) {
  if (!puffer_ && stmt_) lesen(0, hoechstens);
  return *this;
}

bool Abfrage::weiter_lesen(int64_t hoechstens) {
  if (!puffer_ || !gekappt_) return false;
  stmt_ = db_->anweisungHolen(sql_, namensCache_);
  ++db_->aktiveAbfragen_;
  try {
    binden(werte_);
    lesen(gelesen_, hoechstens);
  } catch (...) {
    zurueckgeben();
    throw;
  }
  return puffer_->zellen.size() > 0;
}

void Abfrage::lesen(int64_t ueberspringen, int64_t hoechstens) {
  auto p = std::make_unique<Puffer>();
  const int n = sqlite3_column_count(stmt_);
  p->namen.reserve(n);
  for (int i = 0; i < n; ++i) p->namen.push_back(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
  gekappt_ = false;
  int64_t zeilen = 0;
  for (;;) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) db_->fehler(rc);
    if (ueberspringen > 0) {
      --ueberspringen;
      continue;
    }
    if (hoechstens > 0 && zeilen >= hoechstens) {
      gekappt_ = true;
      break;
    }
    ++zeilen;
    for (int i = 0; i < n; ++i) {
      const int typ = sqlite3_column_type(stmt_, i);
      Zelle z{0, 0, -1};
      if (typ == SQLITE_INTEGER) {
        z.zahl = sqlite3_column_int64(stmt_, i);
        z.laenge = -2;
      } else if (typ != SQLITE_NULL) {
        z.zahl = sqlite3_column_int64(stmt_, i);
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        z.anfang = p->texte.size();
        z.laenge = t ? sqlite3_column_bytes(stmt_, i) : 0;
        if (t) p->texte.append(t, z.laenge);
      }
      p->zellen.push_back(z);
    }
  }
  gelesen_ += zeilen;
  // The statement is finished here; the rows live on in the store.
  zurueckgeben();
  puffer_ = std::move(p);
}

const Abfrage::Zelle& Abfrage::zelle(int spalte) const {
  const auto n = static_cast<int64_t>(puffer_->namen.size());
  return puffer_->zellen.at(static_cast<size_t>(puffer_->zeile * n + spalte));
}

int Datenbank::laufendeAnweisungen() const {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
    if (sqlite3_stmt_busy(s)) ++n;
  return n;
}

int Datenbank::alle_laufendenAnweisungen() {
  int n = 0;
  for (const auto& [pfad, db] : verbindungen())
    if (db) n += db->laufendeAnweisungen();
  return n;
}

void Abfrage::binden(const std::vector<Wert>& werte) {
  int i = 1;
  for (const Wert& w : werte) {
    int rc = SQLITE_OK;
    const auto& v = w.wert();
    if (std::holds_alternative<int64_t>(v)) {
      rc = sqlite3_bind_int64(stmt_, i, std::get<int64_t>(v));
    } else if (std::holds_alternative<QString>(v)) {
      const QByteArray b = std::get<QString>(v).toUtf8();
      rc = sqlite3_bind_text(stmt_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt_, i);
    }
    if (rc != SQLITE_OK) db_->fehler(rc);
    ++i;
  }
}

bool Abfrage::naechste() {
  if (puffer_) {
    const auto n = static_cast<int64_t>(puffer_->namen.size());
    const int64_t zeilen = n > 0 ? static_cast<int64_t>(puffer_->zellen.size()) / n : 0;
    if (puffer_->zeile + 1 >= zeilen) {
      puffer_->zeile = zeilen;
      return false;
    }
    ++puffer_->zeile;
    return true;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_->fehler(rc);
}

int Abfrage::spalte(const char* feld) const {
  for (const auto& [name, index] : namensCache_)
    if (name == feld) return index;
  const QString gesucht = QString::fromUtf8(feld);
  const int n = spaltenanzahl();
  for (int i = 0; i < n; ++i) {
    if (gesucht.compare(spaltenname(i), Qt::CaseInsensitive) == 0) {
      namensCache_.emplace_back(feld, i);
      return i;
    }
  }
  throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                        QStringLiteral("Das Feld %1 fehlt in der Abfrage.").arg(gesucht));
}

int Abfrage::spaltenanzahl() const {
  return puffer_ ? static_cast<int>(puffer_->namen.size()) : sqlite3_column_count(stmt_);
}

QString Abfrage::spaltenname(int i) const {
  if (puffer_) return puffer_->namen.at(static_cast<size_t>(i));
  return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

QString Abfrage::text(int i) const {
  if (puffer_) {
    const Zelle& z = zelle(i);
    if (z.laenge == -1) return QString();
    if (z.laenge == -2) return QString::number(z.zahl);
    return QString::fromUtf8(puffer_->texte.constData() + z.anfang, z.laenge);
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!t) return QString();
  return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i));
}

int64_t Abfrage::zahl(int i) const {
  if (puffer_) return zelle(i).zahl;
  return sqlite3_column_int64(stmt_, i);
}

bool Abfrage::istNull(int i) const {
  if (puffer_) return zelle(i).laenge == -1;
  return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

QString Abfrage::text(const char* feld) const { return text(spalte(feld)); }
int64_t Abfrage::zahl(const char* feld) const { return zahl(spalte(feld)); }
bool Abfrage::istNull(const char* feld) const { return istNull(spalte(feld)); }

QDate Abfrage::datum(const char* feld) const {
  const int i = spalte(feld);
  if (istNull(i)) return {};
  return QDate::fromString(text(i).left(10), Qt::ISODate);
}

// ---- Transaktion ----

namespace {
QString savepoint(const char* befehl, int ebene) {
  return QStringLiteral("%1 ebene%2;").arg(QLatin1String(befehl)).arg(ebene);
}
} // namespace

Transaktion::Transaktion(Datenbank& db) : db_(db), ebene_(db.tiefe_) {
  // When the engine has rolled the outer transaction back on its own, a savepoint
  // would open a transaction of its own and its writes would stay without the rest.
  if (ebene_ > 0 && !db_.inTransaktion())
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("Die Datenbank hat den laufenden Vorgang abgebrochen; es wurde nichts "
                                         "davon gespeichert."));
  if (ebene_ == 0) db_.schreibenBeginnen();
  try {
    db_.steuern(ebene_ == 0 ? QStringLiteral("BEGIN IMMEDIATE;") : savepoint("SAVEPOINT", ebene_));
    // Holding the write lock, the statements of the transaction wait for readers as
    // long as ever.
    if (ebene_ == 0) db_.wartezeitZuruecksetzen();
  } catch (...) {
    if (ebene_ == 0) db_.schreibenBeenden();
    throw;
  }
  ++db_.tiefe_;
}

void Transaktion::bestaetigen() {
  if (!offen_) return;
  db_.steuern(ebene_ == 0 ? QStringLiteral("COMMIT;") : savepoint("RELEASE", ebene_));
  offen_ = false;
  --db_.tiefe_;
  if (ebene_ == 0) db_.schreibenBeenden();
}

Transaktion::~Transaktion() {
  if (!offen_) return;
  const auto versuchen = [this](const QString& sql) {
    try {
      db_.steuern(sql);
    } catch (...) {
      // Nothing left to roll back: the engine has done it already.
    }
  };
  if (ebene_ == 0) {
    versuchen(QStringLiteral("ROLLBACK;"));
  } else {
    versuchen(savepoint("ROLLBACK TO", ebene_));
    versuchen(savepoint("RELEASE", ebene_));
  }
  --db_.tiefe_;
  if (ebene_ == 0) db_.schreibenBeenden();
}

Datenbank& Hauptdatenbank() { return *Datenbank::oeffnen(G.Datenbankpfad, G.Datenbankpasswort); }

Datenbank& Anmeldedatenbank() {
  static QString letzter;
  const QString pfad = Datei_ohne_Gross_Klein(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei));
  if (!letzter.isEmpty() && letzter != pfad) Datenbank::schliessen(letzter);
  letzter = pfad;
  return *Datenbank::oeffnen(pfad, QString());
}

} // namespace velkaro
