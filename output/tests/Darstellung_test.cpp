// One page rendered as the preview shows it and compared with the same page printed, so
// that the preview never shows anything but the printout.
#include "Berichtshilfe.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// A page with every kind of element: page frame with logo, list head with fields, a
// caption band of two lines, ruled rows, a section heading and texts of every style.
void Musterseite() {
  Drucker_einrichten(Querformat);
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
  Kopflayout kl;
  kl(1, Kopfslot::X_Drucker) = 18;
  kl(2, Kopfslot::X_Drucker) = 50;
  kl(3, Kopfslot::X_Drucker) = 180;
  kl(4, Kopfslot::X_Drucker) = 210;
  Kopftexte kt;
  kt[0] = QStringLiteral("17");
  kt[1] = QStringLiteral("Sprachen");
  kt[2] = QStringLiteral("Französisch");
  kt[3] = QStringLiteral("Konversation für Anfänger");
  kt[4] = QStringLiteral("24/K 07");
  int y = 0;
  Listenkopf(Ziel_Drucker, 34, Querformat, l, y, kl, kt);
  Spaltendefinition sd;
  sd(0, Tabellenslot::Spaltenzahl) = 4;
  sd(0, Tabellenslot::Druckzeilen) = 2;
  sd(0, Tabellenslot::Links) = l.links;
  sd(0, Tabellenslot::Breite) = l.rechts - l.links;
  sd(0, Tabellenslot::Groesse_Drucker) = 9;
  const int x[] = {0, 18, 40, 150, l.rechts - 2};
  for (int c = 1; c <= 4; ++c) sd(c, Spaltenslot::X_Drucker) = x[c];
  sd(4, Spaltenslot::Ausrichtung) = Textausrichtung::Rechts;
  sd(4, Spaltenslot::Stellen_Zeile1) = 2;
  sd(4, Spaltenslot::Stellen_Zeile2) = 2;
  sd(2, Spaltenslot::Fettzeile) = 1;
  sd(3, Spaltenslot::Breite_Drucker) = 30;
  Spaltentitel t;
  t(1, 1) = QStringLiteral("lfd");
  t(1, 2) = QStringLiteral("Nr");
  t(2, 1) = QStringLiteral("Teilnehmer");
  t(2, 2) = QStringLiteral("Straße");
  t(3, 1) = QStringLiteral("Ort");
  t(4, 1) = QStringLiteral("Beitrag");
  t(4, 2) = QStringLiteral("Korrektur");
  int band = 0;
  Spaltenkoepfe(Ziel_Drucker, sd, t, y, band);
  Zeilenwerte w;
  for (int i = 1; i <= 6; ++i) {
    w(1, 1) = QString::number(i);
    w(2, 1) = QStringLiteral("Müller, Jürgen %1").arg(i);
    w(2, 2) = QStringLiteral("Hauptstraße %1").arg(i);
    w(3, 1) = QStringLiteral("Köln-Mülheim an der Ruhr");
    w(4, 1) = QStringLiteral("%1.5").arg(i * 7);
    w(4, 2) = i % 2 ? QString() : QStringLiteral("-3");
    Zeile_ausgeben(Ziel_Drucker, sd, w, y, 0, i == 6 ? 2 : 1, 0);
  }
  y += 4;
  Abschnittsueberschrift(Ziel_Drucker, QStringLiteral("Summen"), l, y);
  Text_drucken(QStringLiteral("Gesamt"), 18, y + 5, 9, Textstil::Fett);
  Text_drucken(QStringLiteral("84,00"), 98, y + 5, 9, Textstil::Fett | Textstil::Unterstrichen, 0,
               Textausrichtung::Rechts);
  Druck_beenden();
}

// A logo of two colours, so that a shifted or stretched one shows.
QImage Logo() {
  QImage logo(690, 439, QImage::Format_ARGB32);
  logo.fill(QColor(200, 0, 0));
  for (int y = 0; y < logo.height() / 2; ++y)
    for (int x = 0; x < logo.width(); ++x) logo.setPixelColor(x, y, QColor(0, 0, 160));
  return logo;
}

} // namespace

TEST(Darstellung, VorschauseiteWieGedruckt) {
  Anwendung();
  Testinstallation installation;
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("seite.pdf"));
  Logo_setzen(Logo());
  Druck_in_PDF_umleiten(pdf);
  G.Seitenzaehler = 0;
  Musterseite();
  G.Seitenzaehler = 0;
  {
    Vorschauaufnahme aufnahme;
    Musterseite();
  }
  Druck_in_PDF_umleiten({});
  Logo_setzen(QImage());

  constexpr int dpi = 96;
  const QImage bild = Vorschauseite_als_Bild(1, dpi / 25.4).convertToFormat(QImage::Format_RGB32);
  Vorschauseiten_freigeben();
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf, ordner.filePath(QStringLiteral("druck"))});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QImage druck = QImage(ordner.filePath(QStringLiteral("druck.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(druck.isNull());
  ASSERT_FALSE(bild.isNull());
  // The same sheet; pdftoppm and the preview may round its last pixel differently.
  ASSERT_LE(std::abs(bild.width() - druck.width()), 1);
  ASSERT_LE(std::abs(bild.height() - druck.height()), 1);
  // Anti-aliasing and half pixels differ between the two renderers (and the foot's second
  // may have passed), so they are compared in blocks of 8 x 8 pixels (about 2 mm): a
  // moved, missing or stretched element still shows.
  const auto grau = [](const QImage& b, int bx, int by) {
    int summe = 0;
    for (int y = 8 * by; y < 8 * by + 8; ++y)
      for (int x = 8 * bx; x < 8 * bx + 8; ++x) summe += qGray(b.pixel(x, y));
    return summe / 64;
  };
  const int w = std::min(bild.width(), druck.width()) / 8, h = std::min(bild.height(), druck.height()) / 8;
  int abweichend = 0, gezeichnet = 0;
  for (int by = 0; by < h; ++by)
    for (int bx = 0; bx < w; ++bx) {
      const int a = grau(bild, bx, by), b = grau(druck, bx, by);
      if (std::abs(a - b) > 48) ++abweichend;
      if (b < 200) ++gezeichnet;
    }
  EXPECT_GT(gezeichnet, 300); // the printout holds the drawn page, not a blank
  EXPECT_LT(abweichend, gezeichnet / 50) << abweichend << " von " << gezeichnet << " Bildblöcken weichen ab";
}
