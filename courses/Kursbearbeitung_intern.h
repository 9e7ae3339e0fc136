#pragma once
#include "core/Felder.h"
#include "core/Global.h"
#include "courses/Kursbearbeitung.h"
#include <QLabel>
#include <QPushButton>
#include <QString>

// What the course form's files share: names, the rights rule and the widget makers.
namespace velkaro::kursform {
namespace k = db::kurse;
using F = Kursfeld;
using T = Kurstaste;

// The fee debit of one participant is offered from rights level 4 up.
inline bool Einzelsollstellung_erlaubt() { return G.Berechtigungen[0] >= 1 && G.Berechtigungen[0] <= 4; }

inline const QString Meldung_Kurs_fehlt = QStringLiteral("Dieser Kurs ist nicht mehr vorhanden. Aktion abgebrochen.");

inline QString name(const char* art, int i) { return QStringLiteral("%1(%2)").arg(QString::fromUtf8(art)).arg(i); }

inline QPushButton* knopf(QWidget* eltern, const QString& n, const QString& beschriftung, const QString& tipp = {}) {
  auto* b = new QPushButton(beschriftung, eltern);
  b->setObjectName(n);
  b->setAutoDefault(false);
  if (!tipp.isEmpty()) b->setToolTip(tipp);
  return b;
}
inline QLabel* beschriftung(QWidget* eltern, const char* t) { return new QLabel(QString::fromUtf8(t), eltern); }
} // namespace velkaro::kursform
