#include "courses/Exportname.h"

namespace velkaro {

QString Exportdateiname_bilden(const QString& praefix, const QString& kursnummer, const QString& tagesdatum) {
  static const QString weg = QStringLiteral("/\\.,;:!\"");
  QString name = praefix;
  for (QChar c : kursnummer.isEmpty() ? QStringLiteral("0") : kursnummer) {
    // Blanks, control characters (DEL too) and every letter outside ASCII are left out.
    if (c.unicode() > 32 && c.unicode() < 127 && !weg.contains(c)) name += c;
  }
  return name + u'_' + tagesdatum.mid(6, 4) + tagesdatum.mid(3, 2) + tagesdatum.left(2) + QStringLiteral(".dat");
}

} // namespace velkaro
