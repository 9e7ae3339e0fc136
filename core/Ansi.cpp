/*
 * Converts text between Unicode and single-byte Windows-1252. Decoding maps one byte to one
 * character through ansiZeichen and cannot fail; encoding asks ansiCode for each UTF-16 unit and
 * falls back to a transliteration, so one character may become several bytes. Both directions use
 * the table c1, which keeps them inverse for all 256 codes.
 */
#include "core/Ansi.h"

#include "core/Umschrift.h"

#include <array>

namespace velkaro {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined codes, which are
// taken through as the C1 control of the same number (as Windows does).
constexpr std::array<char16_t, 32> c1 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QChar ansiZeichen(int code) {
  code &= 0xFF;
  if (code >= 0x80 && code < 0xA0 && c1[code - 0x80] != 0) return QChar(c1[code - 0x80]);
  return QChar(static_cast<char16_t>(code));
}

int ansiCode(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (c1[i] == u) return 0x80 + i;
  // U+0081 has no table entry and becomes byte 0x81, while U+0080 gives -1, because byte 0x80
  // already stands for the euro sign.
  if (u >= 0x80 && u < 0xA0 && c1[u - 0x80] == 0) return u;
  return -1;
}

QString ausAnsi(const QByteArray& bytes) {
  QString s;
  s.reserve(bytes.size());
  for (char b : bytes) s.append(ansiZeichen(static_cast<unsigned char>(b)));
  return s;
}

QByteArray zuAnsi(const QString& text) {
  QByteArray b;
  b.reserve(text.size());
  for (QChar c : text) {
    const int code = ansiCode(c);
    if (code >= 0) {
      b.append(static_cast<char>(code));
      continue;
    }
    QByteArray ersatz;
    for (QChar z : Zeichen_umschreiben(c)) {
      const int zc = ansiCode(z);
      // A replacement is kept up to its first character without a code.
      if (zc < 0) break;
      ersatz.append(static_cast<char>(zc));
    }
    b.append(ersatz.isEmpty() ? QByteArray(1, '?') : ersatz);
  }
  return b;
}

} // namespace velkaro
