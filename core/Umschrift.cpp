#include "core/Umschrift.h"

namespace velkaro {

const char* umschrift(char16_t z) {
  switch (z) {
  case u'Ä': return "Ae";
  case u'Ö': return "Oe";
  case u'Ü': return "Ue";
  case u'ä': return "ae";
  case u'ö': return "oe";
  case u'ü': return "ue";
  case u'ß': return "ss";
  case u'&': return "+";
  default: return nullptr;
  }
}

QString Zeichen_umschreiben(QChar c) {
  if (const char* u = umschrift(c.unicode())) return QString::fromLatin1(u);
  const QString zerlegt = QString(c).normalized(QString::NormalizationForm_D);
  return zerlegt.size() > 1 ? zerlegt.left(1) : QString();
}

} // namespace velkaro
