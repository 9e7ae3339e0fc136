/*
 * Spells a character in Latin letters in two stages: a fixed table first, then Unicode
 * decomposition. The table must come first, since "ä" also decomposes and would otherwise end as
 * "a" instead of "ae".
 */
#include "core/Umschrift.h"

namespace velkaro {

// The results are string literals: they stay valid for the whole run and must not be freed.
const char* umschrift(char16_t z) {
  switch (z) {
  case u'Ä': return "Ae";
  case u'Ö': return "Oe";
  case u'Ü': return "Ue";
  case u'ä': return "ae";
  case u'ö': return "oe";
  case u'ü': return "ue";
  case u'ß': return "ss";
  case u'ẞ': return "SS";
  case u'&': return "+";
  // Letters that no decomposition leads back to a base letter: their usual Latin spellings.
  case u'Æ': return "Ae";
  case u'æ': return "ae";
  case u'Œ': return "Oe";
  case u'œ': return "oe";
  case u'Ø': return "Oe";
  case u'ø': return "oe";
  case u'Þ': return "Th";
  case u'þ': return "th";
  case u'Ð':
  case u'Đ': return "D";
  case u'ð':
  case u'đ': return "d";
  case u'Ł': return "L";
  case u'ł': return "l";
  case u'ı': return "i";
  case u'Ħ': return "H";
  case u'ħ': return "h";
  case u'Ŧ': return "T";
  case u'ŧ': return "t";
  case u'Ŀ': return "L";
  case u'ŀ': return "l";
  case u'Ŋ': return "N";
  case u'ŋ': return "n";
  case u'ĸ': return "k";
  case u'Ĳ': return "IJ";
  case u'ĳ': return "ij";
  default: return nullptr;
  }
}

QString Zeichen_umschreiben(QChar c) {
  if (const char* u = umschrift(c.unicode())) return QString::fromLatin1(u);
  // "é" becomes "e" plus U+0301, size 2, and gives "e"; "x" stays at size 1 and gives an empty
  // text, so empty does not mean that the character itself is unwritable.
  const QString zerlegt = QString(c).normalized(QString::NormalizationForm_D);
  return zerlegt.size() > 1 ? zerlegt.left(1) : QString();
}

} // namespace velkaro
