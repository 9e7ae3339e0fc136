#pragma once
// Reading the statistic reports back: the printed PDF as text and as pixels, the
// stored preview pages as pixels.
#include "core/Fenster.h"
#include "output/Anzeige.h"
#include "output/tests/Berichtshilfe.h"

#include <QDialog>
#include <QPushButton>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace velkaro::test {

// Pixels of an image that pass a colour test.
inline int Bildpunkte(const QImage& bild, const std::function<bool(QColor)>& passt) {
  int n = 0;
  const QImage b = bild.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < b.height(); ++y) {
    const QRgb* z = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < b.width(); ++x)
      if (passt(QColor(z[x]))) ++n;
  }
  return n;
}
inline bool rot(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
inline bool gruen(QColor c) { return c.green() > 120 && c.red() < 80 && c.blue() < 80; }
inline bool grau230(QColor c) { return c.red() == 230 && c.green() == 230 && c.blue() == 230; }
// Anything that is neither black, white nor a grey between them.
inline bool bunt(QColor c) {
  return std::max({std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()), std::abs(c.red() - c.blue())}) > 40;
}

// One page of a PDF rendered to pixels.
inline QImage PDF_Bild(const QString& pdf, int seite) {
  QTemporaryDir ordner;
  const QString ziel = ordner.filePath(QStringLiteral("seite"));
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QString::number(seite),
           QStringLiteral("-l"), QString::number(seite), QStringLiteral("-singlefile"), pdf, ziel});
  p.waitForFinished(30000);
  return QImage(ziel + QStringLiteral(".ppm"));
}

// A line of the page that holds the texts in this order, blanks between them, each
// whole (a "3" is not the beginning of "30").
inline bool Zeile(const QString& seite, const QStringList& teile) {
  QStringList muster;
  for (const QString& t : teile) muster << QRegularExpression::escape(t);
  return seite.contains(
      QRegularExpression(QStringLiteral("(?<!\\S)") + muster.join(QStringLiteral(" +")) + QStringLiteral("(?!\\S)")));
}

// Drives the preview window the statistic opens: shows it, lets the test look at it,
// presses the print button and closes it. Counts the windows shown.
inline void Vorschau_drucken_lassen(int& gezeigt, std::function<void(Anzeige&)> pruefen = {}) {
  Modalanzeiger_setzen([&gezeigt, pruefen](QDialog& d) {
    ++gezeigt;
    auto* fenster = qobject_cast<Anzeige*>(&d);
    EXPECT_NE(fenster, nullptr);
    if (!fenster) return 0;
    fenster->show();
    EXPECT_EQ(fenster->Seitenanzahl(), 2);
    if (pruefen) pruefen(*fenster);
    auto* drucken = fenster->findChild<QPushButton*>(QStringLiteral("Command6"));
    EXPECT_TRUE(drucken && drucken->isEnabled());
    if (drucken) drucken->click();
    fenster->close();
    return 0;
  });
}

} // namespace velkaro::test
