#pragma once
// What the hand-made reports of the benchmarks draw with: a page in millimetres on a
// plain QPainter, the page head and foot of a printed and of a previewed list, and the
// checks that a hand-made report gives the same pages as the program's.
#include "core/Global.h"
#include "core/Texte.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <optional>

namespace velkaro::bench {

// A page in millimetres on a plain painter: texts in Arial at a size in points of the page.
struct Blatt {
  QPainter maler;
  double pxProMm = 1, versatzX = 0, versatzY = 0, dpi = 96;
  QPaintDevice* geraet = nullptr;
  int groesse = -1, stil = -1;
  QFont schrift;
  std::optional<QFontMetricsF> metrik;

  void geraet_setzen(QPaintDevice* g, double px_pro_mm, double dx, double dy) {
    geraet = g;
    pxProMm = px_pro_mm;
    versatzX = dx;
    versatzY = dy;
    dpi = g->logicalDpiY();
    groesse = -1;
  }
  const QFontMetricsF& schrift_setzen(int g, int s) {
    if (g != groesse || s != stil || !metrik) {
      QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
      schrift = QFont(QStringLiteral("Arial"));
      schrift.setStyleStrategy(QFont::PreferOutline);
      schrift.setPointSizeF(g * pxProMm * 25.4 / dpi);
      schrift.setBold(s & 1);
      schrift.setItalic(s & 2);
      metrik.emplace(schrift, geraet);
      groesse = g;
      stil = s;
    }
    if (maler.isActive() && maler.font() != schrift) maler.setFont(schrift);
    return *metrik;
  }
  double zeilenhoehe(int g) { return schrift_setzen(g, 0).height() / pxProMm; }
  double px(double x) const { return (x - versatzX) * pxProMm; }
  double py(double y) const { return (y - versatzY) * pxProMm; }
  // Aligned left (0), right (1) or centred (2) at x; cut to `breite` mm when wider.
  void text(QString t, double x, double y, int g, int s, int ausrichtung = 0, int breite = 0) {
    const QFontMetricsF& m = schrift_setzen(g, s);
    double w = m.horizontalAdvance(t) / pxProMm;
    if (breite > 0 && w > breite) {
      // The longest beginning that fits, found by halving.
      qsizetype passt = 0, zu_breit = t.size();
      double passt_w = 0;
      while (zu_breit - passt > 1) {
        const qsizetype k = passt + (zu_breit - passt) / 2;
        const double b = m.horizontalAdvance(t.left(k)) / pxProMm;
        if (b > breite) zu_breit = k;
        else {
          passt = k;
          passt_w = b;
        }
      }
      t.truncate(passt);
      w = passt_w;
    }
    const double x0 = ausrichtung == 0 ? x : ausrichtung == 1 ? x - w : x - w / 2;
    maler.drawText(QPointF(px(x0), py(y) + m.ascent()), t);
  }
  void linie(double x1, double y1, double x2, double y2, double stift) {
    maler.setPen(QPen(Qt::black, stift, Qt::SolidLine, Qt::FlatCap));
    maler.drawLine(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2)));
  }
  void fuellen(double x, double y, double b, double h, QColor c) {
    maler.fillRect(QRectF(px(x), py(y), b * pxProMm, h * pxProMm), c);
  }
};

// A printed landscape list: A4 at 1,200 dpi inside a printer's PDF margins; its width
// and height in mm as the program's layout takes them.
struct Druckblatt {
  QPdfWriter geraet;
  Blatt b;
  int R = 0, H = 0;
  double stift = 1; // the lists' rules: three 600-dpi pixels
  explicit Druckblatt(const QString& pdf) : geraet(pdf) {
    geraet.setResolution(1200);
    geraet.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 6, 5, 6), QPageLayout::Millimeter));
    const QRectF flaeche = geraet.pageLayout().paintRect(QPageLayout::Millimeter);
    R = int(std::floor(0.97 * flaeche.width()));
    H = int(std::floor(0.95 * flaeche.height()));
    b.geraet_setzen(&geraet, geraet.resolution() / 25.4, 0, 0);
    b.maler.begin(&geraet);
    stift = 3 * geraet.resolution() / 600.0;
  }
  // The page head with the facility's name lines, the foot with user, time and page
  // number, and the list's title below; returns the y below the title.
  int kopf(int L, int oben, int seite, const QString& titel) {
    int y = oben + 6;
    b.linie(L, y + 6, R - 24, y + 6, stift);
    b.text(QStringLiteral("Velkaro"), L + 3, y - 1, 14, 3);
    const QString& n1 = G.Einrichtungsnamen[0][1];
    const QString& n2 = G.Einrichtungsnamen[0][2];
    if (!n2.isEmpty()) {
      b.text(n1, R - 24, y - 4, 10, 1, 1, 120);
      b.text(n2, R - 24, y, 10, 1, 1, 120);
    } else {
      b.text(n1, R - 24, y, 10, 1, 1, 120);
    }
    b.text(G.Benutzername + QStringLiteral(" an ") + Rechnername(), L, H - 3, 8, 0);
    b.text(G.Tagesdatum + QStringLiteral(" / ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), R, H - 3,
           8, 0, 1);
    b.text(QStringLiteral("Seite ") + QString::number(seite), R / 2.0, H - 3, 8, 0, 2);
    b.linie(L, H - 4, R, H - 4, stift);
    y += 10;
    b.text(titel, L, y, 12, 1);
    return y + 10;
  }
  void neue_seite() { geraet.newPage(); }
  void beenden() { b.maler.end(); }
};

// A previewed landscape page: 96 dpi, the page shown from its offset.
inline constexpr double VorschauPxProMm = 56.7 / 15;
inline constexpr int VorschauR = 217, VorschauH = 149;
inline void Vorschaublatt(Blatt& b, QPicture& bild) { b.geraet_setzen(&bild, VorschauPxProMm, 800 / 56.7, 830 / 56.7); }
// The preview's page head (gray band) and foot (line, version, user, date), the list's
// title below; returns the y below the title.
inline int Vorschaukopf(Blatt& b, int L, int oben, const QString& titel, int titelgroesse) {
  const int R = VorschauR, H = VorschauH;
  int y = oben + 10;
  b.fuellen(L, y, R - 20 - L, 6, QColor(240, 240, 240));
  b.linie(L, H - 4, R, H - 4, 1);
  b.text(
      QStringLiteral("Velkaro %1.%2.%3 / ").arg(VELKARO_VERSION_MAJOR).arg(VELKARO_VERSION_MINOR).arg(VELKARO_VERSION_PATCH) +
          G.Benutzername + QStringLiteral(" / ") + Rechnername(),
      L, H - 3, 7, 0);
  b.text(QStringLiteral("Datum ") + G.Tagesdatum, R, H - 3, 7, 0, 1);
  y += 10;
  b.text(titel, L, y, titelgroesse, 1);
  return y + 10;
}

// ---- checks ----

// The text of pages of a PDF file, the clock time of the foot left out.
inline QString Pdf_text(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(600000);
  QString t = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression uhr(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  return t.replace(uhr, QStringLiteral("hh:mm:ss"));
}

inline int Pdf_seiten(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(60000);
  static const QRegularExpression seiten(QStringLiteral("Pages:\\s+(\\d+)"));
  return seiten.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// A recorded preview page as the preview shows it.
inline QImage Vorschaubild(const QPicture& seite) {
  QImage img(QSize(qRound(11850 / 15.0), qRound(std::floor(11850 / std::sqrt(2.0)) / 15.0)), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawPicture(QPointF(0, 0), seite);
  return img;
}

} // namespace velkaro::bench
