// One page rendered to an image and compared with the stored reference, so that layout
// changes show. VELKARO_REFERENZ_SCHREIBEN=1 writes the reference anew.
#include "Berichtshilfe.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

const QString Referenz = QStringLiteral(VELKARO_QUELLORDNER "/output/tests/referenz/vorschauseite.png");

// A preview page with every kind of element: page frame, list head with fields, a caption
// band of two lines, shaded and ruled rows, a section heading and a shaded box.
QImage Musterseite() {
  G.Seitenzaehler = 0;
  Vorschauseiten_freigeben();
  Anzeige_einrichten(Querformat);
  Seitenlayout l{G.Anzeige_Breite, G.Anzeige_Hoehe, 20, 12};
  Kopflayout kl;
  kl(1, Kopfslot::X_Anzeige) = 22;
  kl(2, Kopfslot::X_Anzeige) = 50;
  kl(3, Kopfslot::X_Anzeige) = 150;
  kl(4, Kopfslot::X_Anzeige) = 175;
  Kopftexte kt;
  kt[0] = QStringLiteral("17");
  kt[1] = QStringLiteral("Sprachen");
  kt[2] = QStringLiteral("Französisch");
  kt[3] = QStringLiteral("Konversation für Anfänger");
  kt[4] = QStringLiteral("24/K 07");
  int y = 0;
  Listenkopf(Ziel_Anzeige, 34, Querformat, l, y, kl, kt);
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 4;
  sd(0, Tabellenslot::Druckzeilen) = 2;
  sd(0, Tabellenslot::Links) = 20;
  sd(0, Tabellenslot::Breite) = 197;
  sd(0, Tabellenslot::Groesse_Anzeige) = 7;
  const int x[] = {0, 22, 40, 120, 214};
  for (int c = 1; c <= 4; ++c) sd(c, Spaltenslot::X_Anzeige) = x[c];
  sd(4, Spaltenslot::Ausrichtung) = Textausrichtung::Rechts;
  sd(4, Spaltenslot::Stellen_Zeile1) = 2;
  sd(4, Spaltenslot::Stellen_Zeile2) = 2;
  sd(2, Spaltenslot::Fettzeile) = 1;
  sd(3, Spaltenslot::Breite_Anzeige) = 30;
  Spaltentitel t;
  t(1, 1) = QStringLiteral("lfd");
  t(1, 2) = QStringLiteral("Nr");
  t(2, 1) = QStringLiteral("Teilnehmer");
  t(2, 2) = QStringLiteral("Straße");
  t(3, 1) = QStringLiteral("Ort");
  t(4, 1) = QStringLiteral("Beitrag");
  t(4, 2) = QStringLiteral("Korrektur");
  int band = 0;
  Spaltenkoepfe(Ziel_Anzeige, sd, t, y, band);
  Zeilenwerte w;
  int schatten = -1;
  for (int i = 1; i <= 6; ++i) {
    w(1, 1) = QString::number(i);
    w(2, 1) = QStringLiteral("Müller, Jürgen %1").arg(i);
    w(2, 2) = QStringLiteral("Hauptstraße %1").arg(i);
    w(3, 1) = QStringLiteral("Köln-Mülheim an der Ruhr");
    w(4, 1) = QStringLiteral("%1.5").arg(i * 7);
    w(4, 2) = i % 2 ? QString() : QStringLiteral("-3");
    Zeile_ausgeben(Ziel_Anzeige, sd, w, y, schatten, i == 6 ? 2 : 1, 0);
    schatten = -schatten;
  }
  y += 4;
  Abschnittsueberschrift(Ziel_Anzeige, QStringLiteral("Summen"), l, y);
  Rechteck_schattieren(Ziel_Anzeige, 20, y + 3, 80, 8, QColor(220, 235, 255));
  Text_anzeigen(QStringLiteral("Gesamt"), 22, y + 5, 9, Textstil::Fett);
  Text_anzeigen(QStringLiteral("84,00"), 98, y + 5, 9, Textstil::Fett | Textstil::Unterstrichen, 0,
                Textausrichtung::Rechts);
  Seite_speichern(G.Seitenzaehler);
  return Vorschauseite_als_Bild(1);
}

} // namespace

TEST(Darstellung, VorschauseiteWieReferenz) {
  Anwendung();
  Testinstallation installation;
  const QImage bild = Musterseite().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(bild.isNull());
  if (qEnvironmentVariableIntValue("VELKARO_REFERENZ_SCHREIBEN") == 1) {
    ASSERT_TRUE(bild.save(Referenz));
    GTEST_SKIP() << "Referenz geschrieben";
  }
  const QImage referenz = QImage(Referenz).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(referenz.isNull()) << Referenz.toStdString();
  ASSERT_EQ(bild.size(), referenz.size());
  // Anti-aliasing may differ slightly between font builds; a moved element does not.
  qint64 abweichend = 0, dunkel = 0;
  for (int y = 0; y < bild.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(bild.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(referenz.constScanLine(y));
    for (int x = 0; x < bild.width(); ++x) {
      const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
      if (d > 64) ++abweichend;
      if (qGray(b[x]) < 128) ++dunkel;
    }
  }
  EXPECT_GT(dunkel, 2000); // the reference holds the drawn page, not a blank
  EXPECT_LT(abweichend, bild.width() * bild.height() / 400) << abweichend << " Bildpunkte weichen ab";
}
