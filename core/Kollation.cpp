#include "core/Kollation.h"

#include <QString>

#include <algorithm>
#include <array>
#include <memory>
#include <sqlite3.h>

namespace velkaro {
namespace {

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
bool passt(const Zeichen* muster, qsizetype mn, const Zeichen* text, qsizetype tn, Zeichen flucht, bool mitFlucht,
           Falten falten) {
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
      if (asciiFalten(static_cast<unsigned char>(p)) != asciiFalten(static_cast<unsigned char>(c))) return Urteil::Nein;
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
      sqlite3_result_int(
          ctx, passt(muster, mn, text, tn, static_cast<unsigned char>(mitFlucht ? f : 0), mitFlucht, asciiFalten));
      return;
    }
    if (mitFlucht) flucht = QString(QChar(fluchtbytes[0]));
  }
  const QString m = gefaltet(qtext(muster, mn)), t = gefaltet(qtext(text, tn));
  const QChar f = mitFlucht ? gefaltet(flucht).at(0) : QChar();
  sqlite3_result_int(ctx,
                     passt(m.constData(), m.size(), t.constData(), t.size(), f, mitFlucht, [](QChar c) { return c; }));
}

} // namespace

int Kollation_einrichten(sqlite3* db) {
  int rc = sqlite3_create_collation(db, Kollation, SQLITE_UTF8, nullptr, vergleichen);
  for (int argumente : {2, 3})
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function(db, "like", argumente, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunktion,
                                   nullptr, nullptr);
  return rc;
}

int Kollation_vergleichen(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return vergleichen(nullptr, static_cast<int>(x.size()), x.constData(), static_cast<int>(y.size()), y.constData());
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

} // namespace velkaro
