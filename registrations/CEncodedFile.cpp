#include "registrations/CEncodedFile.h"

#include "core/Ansi.h"
#include "core/Fehler.h"

#include <QFile>
#include <QStringDecoder>

namespace velkaro {
namespace {

bool beginnt(const QByteArray& b, std::initializer_list<unsigned char> mark) {
  if (b.size() < static_cast<qsizetype>(mark.size())) return false;
  qsizetype i = 0;
  for (unsigned char c : mark)
    if (static_cast<unsigned char>(b[i++]) != c) return false;
  return true;
}

unsigned u(const QByteArray& b, qsizetype i) { return static_cast<unsigned char>(b[i]); }

} // namespace

// The code units of a file with units of breite bytes behind a mark of marke bytes;
// bytes at the end that fill no whole unit are ignored. Of a four-byte unit only the
// lower 16 bits are kept.
static QString einheiten_lesen(const QByteArray& b, qsizetype marke, int breite, bool gross) {
  const qsizetype n = (b.size() - marke) / breite;
  QString t(n, Qt::Uninitialized);
  // Position of the high and the low byte of the lower 16 bits inside a unit.
  const int hi = gross ? breite - 2 : 1, lo = gross ? breite - 1 : 0;
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype p = marke + breite * k;
    t[k] = QChar(char16_t(u(b, p + hi) << 8 | u(b, p + lo)));
  }
  return t;
}

QString CEncodedFile::dekodieren(const QByteArray& b, long& encoding) {
  // The four-byte marks first: FF FE 00 00 also begins with the UTF-16 LE mark.
  if (beginnt(b, {0x00, 0x00, 0xFE, 0xFF}) || beginnt(b, {0xFF, 0xFE, 0x00, 0x00})) {
    const bool gross = u(b, 0) == 0x00;
    encoding = gross ? Utf32BE : Utf32LE;
    return einheiten_lesen(b, 4, 4, gross);
  }
  if (beginnt(b, {0xEF, 0xBB, 0xBF})) {
    encoding = Utf8;
    return QString::fromUtf8(b.constData() + 3, b.size() - 3);
  }
  if (beginnt(b, {0xFE, 0xFF}) || beginnt(b, {0xFF, 0xFE})) {
    const bool gross = u(b, 0) == 0xFE;
    encoding = gross ? Utf16BE : Utf16LE;
    return einheiten_lesen(b, 2, 2, gross);
  }
  encoding = Ansi;
  // Without a mark: text that is valid UTF-8 is taken as such (a Windows-1252 text
  // with umlauts practically never is), so the website's files without a mark keep
  // their umlauts; anything else is the ANSI code page.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = utf8.decode(b);
  if (!utf8.hasError()) return t;
  return ausAnsi(b);
}

QByteArray CEncodedFile::kodieren(const QString& text, long encoding) {
  QByteArray b;
  const qsizetype n = text.size();
  auto einheiten = [&](std::initializer_list<char> mark, int breite, bool gross) {
    b.reserve(mark.size() + n * breite);
    for (char c : mark) b.append(c);
    for (QChar q : text) {
      const char hi = char(q.unicode() >> 8), lo = char(q.unicode() & 0xFF);
      if (breite == 4 && gross) b.append('\0').append('\0').append(hi).append(lo);
      else if (breite == 4) b.append(lo).append(hi).append('\0').append('\0');
      else if (gross) b.append(hi).append(lo);
      else b.append(lo).append(hi);
    }
  };
  switch (encoding) {
  case Ansi: return zuAnsi(text);
  case Utf8: return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
  case Utf16BE: einheiten({'\xFE', '\xFF'}, 2, true); break;
  case Utf16LE: einheiten({'\xFF', '\xFE'}, 2, false); break;
  case Utf32BE: einheiten({'\0', '\0', '\xFE', '\xFF'}, 4, true); break;
  case Utf32LE: einheiten({'\xFF', '\xFE', '\0', '\0'}, 4, false); break;
  default: break;
  }
  return b;
}

void CEncodedFile::Load(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly))
    throw DateiFehler(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pfad));
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw DateiFehler(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pfad));
  Path = pfad;
  long art = Ansi;
  Text = dekodieren(bytes, art);
  Encoding = art;
}

void CEncodedFile::Save() const {
  if (Path.isEmpty()) return;
  QFile f(Path);
  const bool bekannt = Encoding >= Ansi && Encoding <= Utf32LE;
  // An unknown code builds no bytes and leaves an existing file as it is.
  if (!f.open(bekannt ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append))
    throw DateiFehler(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Path));
  const QByteArray b = kodieren(Text, Encoding);
  if (!b.isEmpty() && f.write(b) != b.size())
    throw DateiFehler(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Path));
}

} // namespace velkaro
