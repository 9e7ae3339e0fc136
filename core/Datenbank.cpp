#include "core/Datenbank.h"

#include "core/Global.h"
#include "core/Textdatei.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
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

std::map<QString, std::shared_ptr<Datenbank>>& verbindungen() {
  static std::map<QString, std::shared_ptr<Datenbank>> v;
  return v;
}

QString schluesselpfad(const QString& pfad) { return QFileInfo(pfad).absoluteFilePath(); }

// ---- Comparison under the collation ----
//
// Texts compare by their key first: the NFC form, case folded, every letter with
// marks as its base letter and ß as "ss", so ä sorts beside a. Texts with the same
// key compare by their folded form, so "Müller" follows "Muller" and equals "MÜLLER".

char16_t asciiFalten(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool scharfesS(char16_t c) { return c == u'ß' || c == u'ẞ'; }

// The key unit of each folded UTF-16 unit (ß aside), worked out once for the BMP.
const std::array<char16_t, 0x10000>& basistabelle() {
  static const auto tabelle = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (char32_t c = 0; c < 0x10000; ++c) {
      // Folded first, so that a letter and its folded form always get the same unit.
      char32_t q = QChar::toCaseFolded(c);
      const bool eigenesZeichen = (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xAC00 && c <= 0xD7A3);
      for (int runde = 0; !eigenesZeichen && runde < 4; ++runde) {
        const char32_t vorher = q;
        while (QChar::decompositionTag(q) == QChar::Canonical) q = QChar::decomposition(q).at(0).unicode();
        q = QChar::toCaseFolded(q);
        if (q == vorher) break;
      }
      if (eigenesZeichen) q = c;
      (*t)[c] = q < 0x10000 ? static_cast<char16_t>(q) : static_cast<char16_t>(c);
    }
    return t;
  }();
  return *tabelle;
}

char16_t basis(char16_t c) { return c < 0x80 ? asciiFalten(static_cast<unsigned char>(c)) : basistabelle()[c]; }

// Reads the key of a folded text unit by unit; -1 after the end.
class Schluesselleser {
public:
  explicit Schluesselleser(QStringView text) : p_(text.begin()), e_(text.end()) {}
  int naechste() {
    if (zweites_) {
      zweites_ = false;
      return u's';
    }
    if (p_ == e_) return -1;
    const char16_t c = (p_++)->unicode();
    if (scharfesS(c)) {
      zweites_ = true;
      return u's';
    }
    return basis(c);
  }

private:
  const QChar* p_;
  const QChar* e_;
  bool zweites_ = false;
};

// Below U+0300 every text is already in NFC (no combining marks, no singletons).
QString nfc(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x300) return text.normalized(QString::NormalizationForm_C);
  return text;
}

QString gefaltet(const QString& text) { return nfc(text).toCaseFolded(); }

int vorzeichen(int v) { return (v > 0) - (v < 0); }

int gefaltetVergleichen(QStringView a, QStringView b) {
  Schluesselleser x(a), y(b);
  for (;;) {
    const int u = x.naechste(), v = y.naechste();
    if (u != v) return u < v ? -1 : 1;
    if (u < 0) break;
  }
  return vorzeichen(a.compare(b));
}

int utf8Vergleichen(const unsigned char* a, int n1, const unsigned char* b, int n2) {
  return gefaltetVergleichen(gefaltet(QString::fromUtf8(reinterpret_cast<const char*>(a), n1)),
                             gefaltet(QString::fromUtf8(reinterpret_cast<const char*>(b), n2)));
}

// ---- The fast path ----
//
// Characters below U+0300 are in NFC by themselves, are never marks and never join
// what stands before them; followed by such a character (or nothing), each gives its
// key unit straight from the table. Texts that agree up to such a character compare
// as their rests do. Where a mark or anything beyond stands, the full comparison decides.

// Reads one UTF-8 character below U+0300; false for any other (or a broken sequence).
bool kurzesZeichen(const unsigned char* p, const unsigned char* e, char16_t& c, int& laenge) {
  if (p[0] < 0x80) {
    c = p[0];
    laenge = 1;
    return true;
  }
  if ((p[0] & 0xE0) != 0xC0 || p + 1 >= e || (p[1] & 0xC0) != 0x80) return false;
  c = static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
  laenge = 2;
  return c >= 0x80 && c < 0x300;
}

bool kurzOderEnde(const unsigned char* p, const unsigned char* e) {
  char16_t c;
  int n;
  return p == e || kurzesZeichen(p, e, c, n);
}

constexpr int Ende = -1;
constexpr int Unsicher = -2;

class Kurzleser {
public:
  Kurzleser(const unsigned char* p, const unsigned char* e) : p_(p), e_(e) {}
  int naechste() {
    if (zweites_) {
      zweites_ = false;
      return u's';
    }
    if (p_ == e_) return Ende;
    char16_t c;
    int n;
    if (!kurzesZeichen(p_, e_, c, n)) return Unsicher;
    if (p_ + n < e_ && p_[n] >= 0x80 && !kurzOderEnde(p_ + n, e_)) return Unsicher;
    p_ += n;
    if (scharfesS(c)) {
      zweites_ = true;
      return u's';
    }
    return basis(c);
  }

private:
  const unsigned char* p_;
  const unsigned char* e_;
  bool zweites_ = false;
};

int vergleichen(void*, int n1, const void* s1, int n2, const void* s2) {
  const auto* a = static_cast<const unsigned char*>(s1);
  const auto* b = static_cast<const unsigned char*>(s2);
  const int n = std::min(n1, n2);
  int ab = 0;
  while (ab < n && a[ab] == b[ab]) ++ab;
  if (ab == n1 && ab == n2) return 0;
  // Back to the start of a character that nothing before it can change, in both texts.
  const auto folgebyte = [](const unsigned char* t, int laenge, int i) { return i < laenge && (t[i] & 0xC0) == 0x80; };
  while (ab > 0 && (folgebyte(a, n1, ab) || folgebyte(b, n2, ab) || !kurzOderEnde(a + ab, a + n1) ||
                    !kurzOderEnde(b + ab, b + n2)))
    --ab;
  Kurzleser x(a + ab, a + n1), y(b + ab, b + n2);
  for (;;) {
    const int u = x.naechste(), v = y.naechste();
    if (u == Unsicher || v == Unsicher || (u == Ende && v == Ende)) break;
    if (u != v) return u < v ? -1 : 1;
  }
  return utf8Vergleichen(a + ab, n1 - ab, b + ab, n2 - ab);
}

// The LIKE of the schema's texts: case ignored for umlauts too, on the NFC form.
template <typename Zeichen, typename Falten>
bool passt(const Zeichen* muster, qsizetype mn, const Zeichen* text, qsizetype tn, Zeichen flucht,
           bool mitFlucht, Falten falten) {
  // Iterative matcher with one backtrack point per '%', as in SQLite's own LIKE.
  qsizetype m = 0, t = 0, sternM = -1, sternT = -1;
  while (t < tn) {
    if (m < mn) {
      const Zeichen c = muster[m];
      // The escape character without regard to case, as the folded pattern sees it.
      if (mitFlucht && falten(c) == falten(flucht) && m + 1 < mn) {
        if (falten(muster[m + 1]) == falten(text[t])) {
          m += 2;
          ++t;
          continue;
        }
      } else if (c == Zeichen(u'%')) {
        sternM = ++m;
        sternT = t;
        continue;
      } else if (c == Zeichen(u'_') || falten(c) == falten(text[t])) {
        ++m;
        ++t;
        continue;
      }
    }
    if (sternM < 0) return false;
    m = sternM;
    t = ++sternT;
  }
  while (m < mn && muster[m] == Zeichen(u'%')) ++m;
  return m == mn;
}

bool nurAscii(const unsigned char* t, int n) {
  for (int i = 0; i < n; ++i)
    if (t[i] >= 0x80) return false;
  return true;
}

enum class Urteil { Ja, Nein, Offen };

// A pattern of literal characters followed by '%' (the prefix search), decided on the
// bytes while both sides are characters below U+0300: each stands for one folded unit,
// and a difference of ASCII letters decides whatever marks follow.
Urteil praefixUrteil(const unsigned char* m, int mn, const unsigned char* t, int tn, int flucht) {
  int i = 0, j = 0;
  for (;;) {
    if (i == mn) return j == tn ? Urteil::Ja : Urteil::Nein;
    char16_t p, c;
    int pl, cl;
    if (!kurzesZeichen(m + i, m + mn, p, pl) || p == u'_') return Urteil::Offen;
    if (p == u'%') {
      for (int k = i; k < mn; ++k)
        if (m[k] != '%') return Urteil::Offen;
      // Unless a mark follows that joins the last character matched.
      return kurzOderEnde(t + j, t + tn) ? Urteil::Ja : Urteil::Offen;
    }
    if (flucht >= 0 && p < 0x80 && asciiFalten(static_cast<unsigned char>(p)) == flucht) {
      i += pl;
      if (i == mn || !kurzesZeichen(m + i, m + mn, p, pl)) return Urteil::Offen;
    }
    if (j == tn) return Urteil::Nein;
    if (!kurzesZeichen(t + j, t + tn, c, cl)) return Urteil::Offen;
    if (p < 0x80 && c < 0x80) {
      if (asciiFalten(static_cast<unsigned char>(p)) != asciiFalten(static_cast<unsigned char>(c)))
        return Urteil::Nein;
    } else if (p != c) {
      return Urteil::Offen;
    }
    i += pl;
    j += cl;
  }
}

void likeFunktion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Null gives no text: the result is Null, as with SQLite's own LIKE.
  const auto* muster = sqlite3_value_text(argv[0]);
  const auto* text = sqlite3_value_text(argv[1]);
  if (!muster || !text) {
    sqlite3_result_null(ctx);
    return;
  }
  const int mn = sqlite3_value_bytes(argv[0]);
  const int tn = sqlite3_value_bytes(argv[1]);
  const auto qtext = [](const unsigned char* t, int n) {
    return QString::fromUtf8(reinterpret_cast<const char*>(t), n);
  };
  const bool mitFlucht = argc == 3;
  // An ASCII escape character (the usual backslash) is read from its byte, without a copy.
  const auto* fluchtbytes = mitFlucht ? sqlite3_value_text(argv[2]) : nullptr;
  const int fluchtlaenge = mitFlucht ? sqlite3_value_bytes(argv[2]) : 0;
  const bool asciiFlucht = fluchtlaenge == 1 && fluchtbytes[0] < 0x80;
  QString flucht;
  if (mitFlucht && !asciiFlucht) {
    flucht = qtext(fluchtbytes, fluchtlaenge);
    if (flucht.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
  }
  if (!mitFlucht || asciiFlucht) {
    const int f = mitFlucht ? asciiFalten(fluchtbytes[0]) : -1;
    const Urteil u = praefixUrteil(muster, mn, text, tn, f);
    if (u != Urteil::Offen) {
      sqlite3_result_int(ctx, u == Urteil::Ja);
      return;
    }
    if (nurAscii(muster, mn) && nurAscii(text, tn)) {
      sqlite3_result_int(ctx, passt(muster, mn, text, tn, static_cast<unsigned char>(mitFlucht ? f : 0),
                                    mitFlucht, asciiFalten));
      return;
    }
    if (mitFlucht) flucht = QString(QChar(fluchtbytes[0]));
  }
  const QString m = gefaltet(qtext(muster, mn)), t = gefaltet(qtext(text, tn));
  const QChar f = mitFlucht ? gefaltet(flucht).at(0) : QChar();
  sqlite3_result_int(ctx, passt(m.constData(), m.size(), t.constData(), t.size(), f, mitFlucht,
                                [](QChar c) { return c; }));
}

} // namespace

int Datenbank::seitengroesse() {
  Abfrage q(*this, QStringLiteral("PRAGMA page_size;"));
  return q.naechste() ? static_cast<int>(q.zahl(0)) : 0;
}

int Kollation_vergleichen(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return vergleichen(nullptr, static_cast<int>(x.size()), x.constData(), static_cast<int>(y.size()), y.constData());
}

int Kollation_anmelden(sqlite3* roh) {
  int rc = sqlite3_create_collation(roh, Kollation, SQLITE_UTF8, nullptr, vergleichen);
  for (int argumente : {2, 3})
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function(roh, "like", argumente, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   likeFunktion, nullptr, nullptr);
  return rc;
}

QString Vergleichsschluessel(const QString& text) {
  const QString f = gefaltet(text);
  QString k;
  k.reserve(f.size());
  Schluesselleser leser(f);
  for (int c; (c = leser.naechste()) >= 0;) k += QChar(static_cast<char16_t>(c));
  return k;
}

QString Praefix_Obergrenze(const QString& praefix) {
  QString k = Vergleichsschluessel(praefix);
  // Every text that begins with the prefix has a key below this one.
  QString naechster = k;
  while (!naechster.isEmpty() && naechster.back().unicode() == 0xFFFF) naechster.chop(1);
  if (naechster.isEmpty()) return {};
  naechster.back() = QChar(static_cast<char16_t>(naechster.back().unicode() + 1));
  // Wanted: a text whose own key is not below that, as close to it as there is.
  const auto genuegt = [&](const QString& grenze) {
    return QStringView(grenze).isValidUtf16() && Vergleichsschluessel(grenze).compare(naechster) >= 0;
  };
  QString grenze = naechster;
  for (int versuch = 0; versuch < 64 && grenze.back().unicode() < 0xFFFF; ++versuch) {
    if (genuegt(grenze)) return grenze;
    grenze.back() = QChar(static_cast<char16_t>(grenze.back().unicode() + 1));
  }
  grenze.back() = QChar(static_cast<char16_t>(0xFFFF));
  return genuegt(grenze) ? grenze : QString();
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
  sqlite3* roh = nullptr;
  const QByteArray name = QFile::encodeName(pfad);
  int rc = sqlite3_open_v2(name.constData(), &roh,
                           SQLITE_OPEN_READWRITE | (neu ? SQLITE_OPEN_CREATE : 0), nullptr);
  auto scheitern = [&](DatenbankFehler::Art art, const QString& text) {
    sqlite3_close_v2(roh);
    throw DatenbankFehler(art, text, rc);
  };
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::DateiFehlt,
              QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden.").arg(pfad));
  // The schema's texts compare under our collation by its own name: a connection
  // without it (a bare engine) refuses what needs it instead of misreading the indexes.
  rc = Kollation_anmelden(roh);
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
  if (!passwort.isEmpty()) {
    const QByteArray pw = passwort.toUtf8();
    sqlite3_key(roh, pw.constData(), static_cast<int>(pw.size()));
    rc = sqlite3_exec(roh, QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(seitengroesse) + ';').constData(),
                      nullptr, nullptr, nullptr);
  } else if (neu) {
    rc = sqlite3_exec(roh, QByteArray("PRAGMA page_size = " + QByteArray::number(seitengroesse) + ';').constData(),
                      nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK)
    scheitern(DatenbankFehler::Art::Sonstiges,
              QStringLiteral("Datenbankfehler: %1").arg(QString::fromUtf8(sqlite3_errmsg(roh))));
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
  // Every page read from the file is decrypted again: keep 64 MB of them per connection.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(roh, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=-65536;", nullptr,
                      nullptr, nullptr);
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
  if (schreibtiefe_++ > 0) return;
  if (sperrFd_ < 0) sperrFd_ = Sperrdatei_oeffnen(pfad_);
  // Without the maintenance lock a write could land in a file that is being replaced.
  // Behind a maintenance run a write waits a few seconds at most, never without end.
  const int grund = sperrFd_ < 0 ? EBADF
                                 : Sperrdatei_sperren(sperrFd_, false,
                                                      std::chrono::milliseconds(Dateisperre::Wartezeit_ms));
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
  std::shared_ptr<Datenbank> db(new Datenbank(verbinden(k, passwort), k, passwort));
  v[k] = db;
  return db;
}

std::shared_ptr<Datenbank> Datenbank::anlegen(const QString& pfad, const QString& passwort) {
  const QString k = schluesselpfad(pfad);
  if (QFileInfo::exists(k))
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("Die Datenbank %1 besteht schon.").arg(pfad));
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

void Datenbank::anweisungZurueckgeben(QString sql, sqlite3_stmt* stmt,
                                      std::vector<std::pair<std::string, int>> namen) {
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

QStringList Datenbank::schnellpruefung() {
  QStringList befund;
  try {
    Abfrage q(*this, QStringLiteral("PRAGMA quick_check(10);"));
    while (q.naechste()) befund << q.text(0);
  } catch (const DatenbankFehler& f) {
    // A file that another workstation holds too long is busy, not damaged.
    if (f.art() == DatenbankFehler::Art::Belegt) return {};
    befund << f.meldung();
  }
  if (befund == QStringList{QStringLiteral("ok")}) befund.clear();
  return befund;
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
      db_(a.db_), sql_(std::move(a.sql_)), stmt_(a.stmt_),
      namensCache_(std::move(a.namensCache_)) {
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
QString savepoint(const char* befehl, int ebene) { return QStringLiteral("%1 ebene%2;").arg(QLatin1String(befehl)).arg(ebene); }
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
  const QString pfad =
      Datei_ohne_Gross_Klein(G.Einrichtungsordner + QString::fromLatin1(Anmeldedatenbank_Datei));
  if (!letzter.isEmpty() && letzter != pfad) Datenbank::schliessen(letzter);
  letzter = pfad;
  return *Datenbank::oeffnen(pfad, QString());
}

} // namespace velkaro
