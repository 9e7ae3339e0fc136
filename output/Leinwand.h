#pragma once
#include "core/Global.h"
#include "output/Ausgabe.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>
#include <vector>

// Inside the report engine only: its drawing surfaces, shared by the engine's files.
namespace velkaro::ausgabe {

struct Beobachtung {
  std::function<void(int)> seitenende;
  bool aufzeichnen = false;
  bool im_Seitenkopf = false;
  std::vector<Gezeichnete_Linie> linien;
};
inline Beobachtung& B() {
  static Beobachtung b;
  return b;
}

inline void seitenende_melden(int ziel) {
  if (B().seitenende) B().seitenende(ziel);
}

// One drawing surface in millimetres: the printer page (or, in a preview, its recorded page).
struct Leinwand {
  QPainter maler;
  QPaintDevice* geraet = nullptr;    // measured on even while nothing is being drawn
  double pxProMm = 1;                // device units per millimetre
  double versatzX = 0, versatzY = 0; // page position (mm) shown at the device origin
  double logDpi = 96;
  int groesse = 12;
  int stil = 0;
  QColor farbe = Qt::black;
  double stiftPx = 1;

  int schriftGroesse_ = -1, schriftStil_ = -1;
  QFont schrift_;
  std::optional<QFontMetricsF> metrik_;

  void zuruecksetzen() {
    groesse = 12;
    stil = 0;
    farbe = Qt::black;
    schriftGroesse_ = -1;
    metrik_.reset();
  }
  const QFont& schrift() {
    if (groesse != schriftGroesse_ || stil != schriftStil_ || !metrik_) {
      // Arial in the reports; fontconfig and the substitution below give the
      // metric-compatible Liberation Sans, so widths and cut-offs match.
      static const bool ersetzt = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
      }();
      (void)ersetzt;
      schrift_ = QFont(QStringLiteral("Arial"));
      schrift_.setStyleStrategy(QFont::PreferOutline);
      schrift_.setPointSizeF(std::max(1, groesse) * pxProMm * 25.4 / logDpi);
      schrift_.setBold(stil & 1);
      schrift_.setItalic(stil & 2);
      schrift_.setUnderline(stil & 4);
      schrift_.setStrikeOut(false);
      metrik_.emplace(schrift_, geraet);
      schriftGroesse_ = groesse;
      schriftStil_ = stil;
    }
    return schrift_;
  }
  const QFontMetricsF& metrik() {
    schrift();
    return *metrik_;
  }
  double breite(const QString& t) { return metrik().horizontalAdvance(t) / pxProMm; }
  double zeilenhoehe() { return metrik().height() / pxProMm; }
  double px(double x) const { return (x - versatzX) * pxProMm; }
  double py(double y) const { return (y - versatzY) * pxProMm; }
  void text(const QString& t, double x, double y) {
    maler.setFont(schrift());
    maler.setPen(farbe);
    maler.drawText(QPointF(px(x), py(y) + metrik().ascent()), t);
  }
  int ziel = 0;
  void aufzeichnen(double x1, double y1, double x2, double y2) const {
    if (B().aufzeichnen) B().linien.push_back({ziel, G.Seitenzaehler, x1, y1, x2, y2, B().im_Seitenkopf});
  }
  void linie(double x1, double y1, double x2, double y2, const QColor& c) {
    aufzeichnen(x1, y1, x2, y2);
    maler.setPen(QPen(c, stiftPx, Qt::SolidLine, Qt::FlatCap));
    maler.drawLine(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2)));
  }
  void rahmen(double x, double y, double b, double h, const QColor& c) {
    aufzeichnen(x, y, x + b, y + h);
    maler.setPen(QPen(c, stiftPx, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    maler.setBrush(Qt::NoBrush);
    maler.drawRect(QRectF(px(x), py(y), b * pxProMm, h * pxProMm));
  }
  void fuellen(double x, double y, double b, double h, const QColor& c) {
    maler.fillRect(QRectF(px(x), py(y), b * pxProMm, h * pxProMm), c);
  }
  void bild(const QImage& bild, double x, double y, double b, double h) {
    if (!bild.isNull()) maler.drawImage(QRectF(px(x), py(y), b * pxProMm, h * pxProMm), bild);
  }
};

// The printer page of the running job (the job starts with it, or a recorded preview
// page); nullptr when there is none to draw on.
Leinwand* drucker_leinwand();
// The surface a target's texts are measured on, without starting anything.
Leinwand* messleinwand(int ziel);
// The logo of the printer's page head (recorded as one shared picture in a preview).
void drucker_logo(Leinwand& lw, double x, double y, double b, double h);
// "Es können maximal 90 Seiten angezeigt werden."
void seitengrenze_melden();
extern QImage logo_druck;

} // namespace velkaro::ausgabe
