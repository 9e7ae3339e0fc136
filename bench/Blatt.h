#pragma once
// What the hand-made reports of the benchmarks draw with: a page in millimetres on a
// plain QPainter, the page head and foot of a printed list on paper or recorded as the
// preview records it, and the checks that a hand-made report gives the same pages as the
// program's.
#include "core/Global.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"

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
#include <memory>
#include <optional>
#include <vector>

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
inline QPageLayout Drucklayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 6, 5, 6), QPageLayout::Millimeter);
}
inline constexpr int Druckdpi = 1200;

// The pages of a printed list on some device: its page head and foot.
struct Druckseiten {
  Blatt b;
  int R = 0, H = 0;
  double stift = 3 * Druckdpi / 600.0; // the lists' rules: three 600-dpi pixels
  Druckseiten() {
    const QRectF flaeche = Drucklayout().paintRect(QPageLayout::Millimeter);
    R = int(std::floor(0.97 * flaeche.width()));
    H = int(std::floor(0.95 * flaeche.height()));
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
};

// Printed onto a plain PDF writer.
struct Druckblatt : Druckseiten {
  QPdfWriter geraet;
  explicit Druckblatt(const QString& pdf) : geraet(pdf) {
    geraet.setResolution(Druckdpi);
    geraet.setPageLayout(Drucklayout());
    b.geraet_setzen(&geraet, geraet.resolution() / 25.4, 0, 0);
    b.maler.begin(&geraet);
  }
  bool neue_seite() { return geraet.newPage(); }
  void beenden() { b.maler.end(); }
};

// A plain picture with the printer's resolution and drawable area, as the preview records
// a printed page.
class Druckbild : public QPicture {
public:
  Druckbild() : flaeche_(Drucklayout().paintRectPixels(Druckdpi).size()) {}

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmDpiX:
    case PdmPhysicalDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiY: return Druckdpi;
    case PdmWidth: return flaeche_.width();
    case PdmHeight: return flaeche_.height();
    case PdmWidthMM: return qRound(flaeche_.width() * 25.4 / Druckdpi);
    case PdmHeightMM: return qRound(flaeche_.height() * 25.4 / Druckdpi);
    default: return QPicture::metric(m);
    }
  }

private:
  QSize flaeche_;
};

// The printed pages recorded onto plain pictures, at most `hoechstens` of them: what the
// preview keeps of a printout.
struct Bildblatt : Druckseiten {
  std::vector<std::unique_ptr<Druckbild>> seiten;
  size_t hoechstens;
  explicit Bildblatt(size_t hoechstens_) : hoechstens(hoechstens_) { beginnen(); }
  void beginnen() {
    seiten.push_back(std::make_unique<Druckbild>());
    b.geraet_setzen(seiten.back().get(), Druckdpi / 25.4, 0, 0);
    b.maler.begin(seiten.back().get());
  }
  // False once the pages are full: nothing more is drawn.
  bool neue_seite() {
    b.maler.end();
    if (seiten.size() >= hoechstens) return false;
    beginnen();
    return true;
  }
  void beenden() {
    if (b.maler.isActive()) b.maler.end();
  }
};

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

// Pages replayed into a PDF of their sheets, so that their text can be compared.
inline void Seiten_in_pdf(const std::vector<Gespeicherte_Seite>& seiten, const QString& pdf) {
  QPdfWriter w(pdf);
  w.setResolution(Druckdpi);
  QPageLayout l = Drucklayout();
  l.setMinimumMargins({});
  l.setMargins({});
  w.setPageLayout(l);
  QPainter p(&w);
  for (size_t i = 0; i < seiten.size(); ++i) {
    if (i > 0) w.newPage();
    seiten[i].zeichnen(p);
  }
}

// A page of a Bildblatt as the preview stores it: on the sheet at the printer's margins.
inline Gespeicherte_Seite Als_Seite(const Druckbild& bild) {
  const QPageLayout l = Drucklayout();
  const double pxProPunkt = Druckdpi / 72.0;
  Gespeicherte_Seite s;
  s.teile.push_back({bild, {}, {}});
  s.groesse = (QSizeF(l.fullRectPoints().size()) * pxProPunkt).toSize();
  s.rand = QPointF(l.paintRectPoints().topLeft()) * pxProPunkt;
  s.pxProMm = Druckdpi / 25.4;
  return s;
}

} // namespace velkaro::bench
