/*
 * Draws the fixed frame of one printer page, a head with name lines and logo and a foot with user,
 * time and page number, and hands back through y where the page's content may start.
 */
#include "output/Ausgabe.h"
#include "output/Leinwand.h"

#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <QTime>

namespace velkaro {
using namespace ausgabe;

// Any other orientation leaves y and the page counter untouched.
void Seitenkopf_Drucker(int a, const Seitenlayout& l, int& y) {
  if (a != Querformat && a != Hochformat) return;
  Leinwand* lw = drucker_leinwand();
  // Counted before the canvas check, so the number advances and y is set to l.oben + 6 even when
  // there is nothing to draw on.
  G.Seitenzaehler += 1;
  y = l.oben + 6;
  if (!lw) return;
  B().im_Seitenkopf = true;
  lw->farbe = Qt::black;
  Linienbreite(Ziel_Drucker, 3);
  Linie(Ziel_Drucker, l.links, y + 6, l.rechts - 24, y + 6);
  Text_drucken(QStringLiteral("Velkaro"), l.links + 3, y - 1, a == Querformat ? 14 : 15, Textstil::Fett | Textstil::Kursiv);
  const QString& n1 = G.Einrichtungsnamen[0][1];
  const QString& n2 = G.Einrichtungsnamen[0][2];
  // With two names the first moves up 4 mm so that the second keeps the line a single name would
  // use.
  if (!n2.isEmpty()) {
    Text_drucken(n1, l.rechts - 24, y - 4, 10, Textstil::Fett, 0, Textausrichtung::Rechts, 120);
    Text_drucken(n2, l.rechts - 24, y, 10, Textstil::Fett, 0, Textausrichtung::Rechts, 120);
  } else {
    Text_drucken(n1, l.rechts - 24, y, 10, Textstil::Fett, 0, Textausrichtung::Rechts, 120);
  }
  drucker_logo(*lw, l.rechts - 21, y - 6, 18, 13);
  const int fuss = l.unten - 3;
  Text_drucken(G.Benutzername + QStringLiteral(" an ") + Rechnername(), l.links, fuss, 8, Textstil::Normal, 0,
               Textausrichtung::Links);
  Text_drucken(G.Tagesdatum + QStringLiteral(" / ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), l.rechts,
               fuss, 8, Textstil::Normal, 0, Textausrichtung::Rechts);
  Text_drucken(QStringLiteral("Seite ") + QString::number(G.Seitenzaehler), l.rechts / 2.0, fuss, 8, Textstil::Normal, 0,
               Textausrichtung::Zentriert);
  Linie(Ziel_Drucker, l.links, l.unten - 4, l.rechts, l.unten - 4);
  B().im_Seitenkopf = false;
  // The head leaves width 3 and the foot size 8 behind; both are reset for the content that
  // follows.
  Linienbreite(Ziel_Drucker, 1);
  lw->groesse = 10;
  // With l.oben = 5 the content starts at 5 + 6 + 10 = 21.
  y += 10;
}

} // namespace velkaro
