#include "core/Datenbank.h"

#include "core/Global.h"
#include "core/Textdatei.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <thread>

namespace velkaro {
namespace {

uint64_t dateikennung(const QString& pfad) {
  struct stat st {};
  if (::stat(QFile::encodeName(pfad).constData(), &st) != 0) return 0;
  return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
}

std::map<QString, std::shared_ptr<Datenbank>>& verbindungen() {
  static std::map<QString, std::shared_ptr<Datenbank>> v;
  return v;
}

int sperren(int fd, int art) {
  int rc;
  while ((rc = ::flock(fd, art)) != 0 && errno == EINTR) {
  }
  return rc;
}

QString schluesselpfad(const QString& pfad) { return QFileInfo(pfad).absoluteFilePath(); }

// Collation that replaces SQLite's ASCII-only NOCASE: case is ignored for umlauts
// too, and umlauts sort beside their base letter.
int vergleichen(void*, int n1, const void* s1, int n2, const void* s2) {
  const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
  const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
  const int primaer = Vergleichsschluessel(a).compare(Vergleichsschluessel(b));
  if (primaer != 0) return primaer;
  return a.toCaseFolded().compare(b.toCaseFolded());
}

bool passt(QStringView muster, QStringView text, QChar flucht, bool mitFlucht) {
  // Iterative matcher with one backtrack point per '%', as in SQLite's own LIKE.
  qsizetype m = 0, t = 0, sternM = -1, sternT = -1;
  while (t < text.size()) {
    if (m < muster.size()) {
      QChar c = muster[m];
      if (mitFlucht && c == flucht && m + 1 < muster.size()) {
        if (muster[m + 1] == text[t]) {
          m += 2;
          ++t;
          continue;
        }
      } else if (c == u'%') {
        sternM = ++m;
        sternT = t;
        continue;
      } else if (c == u'_' || c == text[t]) {
        ++m;
        ++t;
        continue;
      }
    }
    if (sternM < 0) return false;
    m = sternM;
    t = ++sternT;
  }
  while (m < muster.size() && muster[m] == u'%') ++m;
  return m == muster.size();
}

void likeFunktion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto text = [](sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
  };
  QChar flucht;
  bool mitFlucht = false;
  if (argc == 3) {
    const QString f = text(argv[2]);
    if (f.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    flucht = f[0].toCaseFolded();
    mitFlucht = true;
  }
  sqlite3_result_int(ctx, passt(text(argv[0]).toCaseFolded(), text(argv[1]).toCaseFolded(),
                                flucht, mitFlucht));
}

} // namespace

QString Vergleichsschluessel(const QString& text) {
  QString k;
  k.reserve(text.size());
  for (QChar c : text) {
    if (c == u'ß' || c == u'ẞ') {
      k += QStringLiteral("ss");
      continue;
    }
    if (c.decompositionTag() == QChar::Canonical) c = c.decomposition().at(0);
    k += c.toCaseFolded();
  }
  return k;
}

QString Like_Text(const QString& text) {
  QString t;
  t.reserve(text.size());
  for (QChar c : text) {
    if (c == u'%' || c == u'_' || c == u'\\') t += u'\\';
    t += c;
  }
  return t;
}

// ---- Datenbank ----

Datenbank::Datenbank(sqlite3* db, QString pfad, QString passwort)
    : db_(db), pfad_(std::move(pfad)), passwort_(std::move(passwort)) {
  dateikennung_ = dateikennung(pfad_);
}

Datenbank::~Datenbank() {
  sqlite3_close_v2(db_);
  if (sperrFd_ >= 0) ::close(sperrFd_);
}

sqlite3* Datenbank::verbinden(const QString& pfad, const QString& passwort) {
  if (!QFileInfo(pfad).isFile())
    throw DatenbankFehler(DatenbankFehler::Art::DateiFehlt,
                          QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(pfad));
  sqlite3* roh = nullptr;
  const QByteArray name = QFile::encodeName(pfad);
  int rc = sqlite3_open_v2(name.constData(), &roh, SQLITE_OPEN_READWRITE, nullptr);
  auto scheitern = [&](DatenbankFehler::Art art, const QString& text) {
    sqlite3_close_v2(roh);
    throw DatenbankFehler(art, text, rc);
  };
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::DateiFehlt,
              QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden.").arg(pfad));
  if (!passwort.isEmpty()) {
    const QByteArray pw = passwort.toUtf8();
    sqlite3_key(roh, pw.constData(), static_cast<int>(pw.size()));
  }
  sqlite3_busy_timeout(roh, 10000);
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
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(roh, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    scheitern(DatenbankFehler::Art::Belegt,
              QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz benutzt. Bitte "
                             "versuchen Sie es noch einmal."));
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
  sqlite3_create_collation(roh, "NOCASE", SQLITE_UTF8, nullptr, vergleichen);
  sqlite3_create_function(roh, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          likeFunktion, nullptr, nullptr);
  sqlite3_create_function(roh, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          likeFunktion, nullptr, nullptr);
  return roh;
}

void Datenbank::auffrischen() {
  // Statements and transactions stay on the file they began on.
  if (tiefe_ > 0 || aktiveAbfragen_ > 0) return;
  const uint64_t kennung = dateikennung(pfad_);
  if (kennung == 0 || kennung == dateikennung_) return;
  sqlite3* neu = verbinden(pfad_, passwort_);
  sqlite3_close_v2(db_);
  db_ = neu;
  dateikennung_ = kennung;
  groessen_.clear();
}

void Datenbank::schreibenBeginnen() {
  if (schreibtiefe_++ > 0) return;
  if (sperrFd_ < 0) sperrFd_ = Sperrdatei_oeffnen(pfad_);
  // Without the maintenance lock a write could land in a file that is being replaced.
  if (sperrFd_ < 0 || sperren(sperrFd_, LOCK_SH) != 0) {
    --schreibtiefe_;
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("In die Datenbank %1 kann nicht geschrieben werden, weil "
                                         "ihre Sperrdatei %1.lck nicht geöffnet werden kann. Bitte "
                                         "prüfen Sie die Zugriffsrechte des Ordners.")
                              .arg(pfad_));
  }
  try {
    auffrischen();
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

void Datenbank::schreibenBeenden() {
  if (--schreibtiefe_ > 0) return;
  if (sperrFd_ >= 0) sperren(sperrFd_, LOCK_UN);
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
  std::shared_ptr<Datenbank> db(new Datenbank(verbinden(k, passwort), k, passwort));
  v[k] = db;
  return db;
}

void Datenbank::schliessen(const QString& pfad) { verbindungen().erase(schluesselpfad(pfad)); }

void Datenbank::alle_schliessen() { verbindungen().clear(); }

Wartungssperre::Wartungssperre(const QString& pfad, int sekunden) {
  fd_ = Sperrdatei_oeffnen(schluesselpfad(pfad));
  if (fd_ < 0) return;
  const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(sekunden);
  while (!(erhalten_ = sperren(fd_, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < ende)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

Wartungssperre::~Wartungssperre() {
  if (fd_ < 0) return;
  if (erhalten_) sperren(fd_, LOCK_UN);
  ::close(fd_);
}

void Datenbank::fehler(int rc, const QString&) const {
  const int ext = sqlite3_extended_errcode(db_);
  const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
  if (ext == SQLITE_CONSTRAINT_CHECK) {
    const QString feld = text.section(u':', 1).trimmed();
    int breite = 0;
    {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type='table';", -1, &st,
                             nullptr) == SQLITE_OK) {
        while (breite == 0 && sqlite3_step(st) == SQLITE_ROW)
          breite = const_cast<Datenbank*>(this)->feldgroesse(
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), feld);
        sqlite3_finalize(st);
      }
    }
    throw DatenbankFehler(
        DatenbankFehler::Art::TextZuLang,
        QStringLiteral("Der Text für das Feld %1 ist zu lang (höchstens %2 Zeichen).")
            .arg(feld)
            .arg(breite),
        ext);
  }
  switch (rc & 0xFF) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    throw DatenbankFehler(DatenbankFehler::Art::Belegt,
                          QStringLiteral("Die Datenbank wird gerade von einem anderen Arbeitsplatz "
                                         "benutzt. Bitte versuchen Sie es noch einmal."),
                          ext);
  case SQLITE_NOTADB:
    throw DatenbankFehler(DatenbankFehler::Art::KeineDatenbank,
                          QStringLiteral("Die Datei %1 ist keine Datenbank.").arg(pfad_), ext);
  case SQLITE_CANTOPEN:
    throw DatenbankFehler(DatenbankFehler::Art::DateiFehlt,
                          QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden.").arg(pfad_),
                          ext);
  default:
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("Datenbankfehler: %1").arg(text), ext);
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

Abfrage::Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte) : db_(&db) {
  const QByteArray text = sql.toUtf8();
  const int rc = sqlite3_prepare_v2(db.roh(), text.constData(), static_cast<int>(text.size()),
                                    &stmt_, nullptr);
  if (rc != SQLITE_OK) db.fehler(rc, sql);
  ++db.aktiveAbfragen_;
  try {
    binden(werte);
  } catch (...) {
    sqlite3_finalize(stmt_);
    --db.aktiveAbfragen_;
    throw;
  }
}

Abfrage::Abfrage(Abfrage&& a) noexcept
    : db_(a.db_), stmt_(a.stmt_), namensCache_(std::move(a.namensCache_)) {
  a.stmt_ = nullptr;
}

Abfrage::~Abfrage() {
  if (!stmt_) return;
  sqlite3_finalize(stmt_);
  --db_->aktiveAbfragen_;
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
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_->fehler(rc);
}

int Abfrage::spalte(const char* feld) const {
  for (const auto& [name, index] : namensCache_)
    if (name == feld) return index;
  const QString gesucht = QString::fromUtf8(feld);
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i) {
    if (gesucht.compare(QString::fromUtf8(sqlite3_column_name(stmt_, i)), Qt::CaseInsensitive) == 0) {
      namensCache_.emplace_back(feld, i);
      return i;
    }
  }
  throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                        QStringLiteral("Das Feld %1 fehlt in der Abfrage.").arg(gesucht));
}

int Abfrage::spaltenanzahl() const { return sqlite3_column_count(stmt_); }

QString Abfrage::spaltenname(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

QString Abfrage::text(int i) const {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!t) return QString();
  return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i));
}

int64_t Abfrage::zahl(int i) const { return sqlite3_column_int64(stmt_, i); }

bool Abfrage::istNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

QString Abfrage::text(const char* feld) const { return text(spalte(feld)); }
int64_t Abfrage::zahl(const char* feld) const { return zahl(spalte(feld)); }
bool Abfrage::istNull(const char* feld) const { return istNull(spalte(feld)); }

QDate Abfrage::datum(const char* feld) const {
  const int i = spalte(feld);
  if (istNull(i)) return {};
  return QDate::fromString(text(i).left(10), Qt::ISODate);
}

// ---- Transaktion ----

Transaktion::Transaktion(Datenbank& db) : db_(db), ebene_(db.tiefe_) {
  if (ebene_ == 0) db_.schreibenBeginnen();
  try {
    db_.skript(ebene_ == 0 ? QStringLiteral("BEGIN IMMEDIATE;")
                           : QStringLiteral("SAVEPOINT ebene%1;").arg(ebene_));
  } catch (...) {
    if (ebene_ == 0) db_.schreibenBeenden();
    throw;
  }
  ++db_.tiefe_;
}

void Transaktion::bestaetigen() {
  if (!offen_) return;
  db_.skript(ebene_ == 0 ? QStringLiteral("COMMIT;") : QStringLiteral("RELEASE ebene%1;").arg(ebene_));
  offen_ = false;
  --db_.tiefe_;
  if (ebene_ == 0) db_.schreibenBeenden();
}

Transaktion::~Transaktion() {
  if (!offen_) return;
  const QByteArray sql = ebene_ == 0
                             ? QByteArray("ROLLBACK;")
                             : QStringLiteral("ROLLBACK TO ebene%1; RELEASE ebene%1;").arg(ebene_).toUtf8();
  sqlite3_exec(db_.roh(), sql.constData(), nullptr, nullptr, nullptr);
  --db_.tiefe_;
  if (ebene_ == 0) db_.schreibenBeenden();
}

Datenbank& Hauptdatenbank() { return *Datenbank::oeffnen(G.Datenbankpfad, G.Datenbankpasswort); }

} // namespace velkaro
