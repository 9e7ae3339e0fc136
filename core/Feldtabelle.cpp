#include "core/Feldtabelle.h"

#include "core/Datenbank.h"

#include <QLineEdit>

namespace velkaro {

int Feldlaenge(Datenbank& db, const QString& tabelle, const char* datenbankfeld, int ersatz) {
  if (!datenbankfeld) return ersatz;
  const int n = db.feldgroesse(tabelle, QString::fromUtf8(datenbankfeld));
  return n > 0 ? n : ersatz;
}

QLineEdit* Textfeld_anlegen(QWidget* eltern, const char* steuerelement, int laenge) {
  auto* t = new QLineEdit(eltern);
  t->setObjectName(QString::fromUtf8(steuerelement));
  if (laenge > 0) t->setMaxLength(laenge);
  return t;
}

} // namespace velkaro
