/*
 * Supplies the program's pictures, either loaded from icon files or painted with QPainter.
 * Symbolbild prefers the file and falls back to zeichnen, which picks a motif by its stem;
 * Befehlsbild_zeichnen paints the button pictures and borrows some motifs from zeichnen. Both pass
 * a painted picture through grau for the disabled state. Programmsymbol cuts the window icon out
 * of Programmlogo. Since QPixmap is used throughout, the QGuiApplication must exist before any
 * picture is requested.
 */
#include "shell/Symbole.h"

#include "core/Global.h"
#include "core/Textdatei.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velkaro {
namespace {

// Edge length of an icon in pixels. The motifs below use fixed coordinates for 32, so another
// value would resize the background but not the shapes on it.
constexpr int Seite = 32;

// The text takes the painter's current pen colour. Its size is given in pixels, not points, so it
// does not vary with the screen resolution.
void text(QPainter& p, const QString& t, int groesse, const QRectF& feld = QRectF(0, 0, Seite, Seite)) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(groesse);
  p.setFont(f);
  p.drawText(feld, Qt::AlignCenter, t);
}

// The point (x, y) lies just below the head and s scales everything around it. With (16, 15, 1.0)
// the head is centred at (16, 10) with radius 4.5, and the body reaches from x 8 to 24 and y 16 to
// 25.
void person(QPainter& p, qreal x, qreal y, qreal s) {
  p.drawEllipse(QPointF(x, y - 5 * s), 4.5 * s, 4.5 * s);
  QPainterPath koerper;
  koerper.moveTo(x - 8 * s, y + 10 * s);
  koerper.quadTo(x - 8 * s, y + 1 * s, x, y + 1 * s);
  koerper.quadTo(x + 8 * s, y + 1 * s, x + 8 * s, y + 10 * s);
  koerper.closeSubpath();
  p.drawPath(koerper);
}

// Lines stand 4 apart from y 10, so four of them end at 22 inside the sheet's lower edge at 27.
// The caller must switch the brush off first, or white lines would vanish on a white sheet.
void blatt(QPainter& p, int zeilen) {
  p.drawRect(QRectF(8, 5, 16, 22));
  for (int i = 0; i < zeilen; ++i) p.drawLine(QPointF(11, 10 + 4 * i), QPointF(21, 10 + 4 * i));
}

// One drawn picture per icon, in the colour of its group of functions.
void zeichnen(QPainter& p, const QString& stamm) {
  // Matching ignores case, which lets "Geld" from Befehlsbild_zeichnen find its branch; the
  // original spelling is kept for the letters of the last branch.
  const QString s = stamm.toLower();
  QColor farbe(60, 110, 190);
  if (s == u"geld" || s == u"soll" || s == u"disc" || s == u"ktoaz" || s == u"abrechnung") farbe = QColor(40, 140, 80);
  else if (s == u"ende") farbe = QColor(190, 60, 50);
  else if (s == u"eye" || s == u"keycode" || s == u"stamm" || s == u"drucker" || s == u"info")
    farbe = QColor(110, 100, 160);
  p.setPen(QPen(farbe.darker(140), 1));
  p.setBrush(farbe);
  p.drawRoundedRect(QRectF(1.5, 1.5, Seite - 3, Seite - 3), 6, 6);
  // White pen and white brush are the starting state for every motif; a branch that wants outlines
  // only switches the brush off itself.
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  if (s == u"dozent") {
    person(p, 16, 15, 1.0);
  } else if (s == u"teilneh") {
    // At scale 0.75 the bodies span x 5 to 17 and 15 to 27, so the two overlap slightly in the
    // middle.
    person(p, 11, 16, 0.75);
    person(p, 21, 16, 0.75);
  } else if (s == u"kursart") {
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) p.drawRect(QRectF(8 + 9 * i, 8 + 9 * j, 6, 6));
  } else if (s == u"diagram") {
    p.drawRect(QRectF(7, 18, 4, 7));
    p.drawRect(QRectF(14, 11, 4, 14));
    p.drawRect(QRectF(21, 7, 4, 18));
  } else if (s == u"soll") {
    p.setBrush(Qt::NoBrush);
    // Two lines, at y 10 and 14, leave the lower part of the sheet free for the minus sign, which
    // is centred at y 20.
    blatt(p, 2);
    text(p, QStringLiteral("−"), 14, QRectF(8, 13, 16, 14));
  } else if (s == u"geld") {
    text(p, QStringLiteral("€"), 22);
  } else if (s == u"disc") {
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
  } else if (s == u"ktoaz") {
    p.setBrush(Qt::NoBrush);
    blatt(p, 4);
  } else if (s == u"ende") {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(8, 7, 10, 18));
    p.drawLine(QPointF(14, 16), QPointF(26, 16));
    p.drawLine(QPointF(22, 12), QPointF(26, 16));
    p.drawLine(QPointF(22, 20), QPointF(26, 16));
  } else if (s == u"info") {
    text(p, QStringLiteral("i"), 22);
  } else if (s == u"eye") {
    p.setBrush(Qt::NoBrush);
    QPainterPath auge;
    auge.moveTo(5, 16);
    // A quadratic curve goes only halfway to its control point: the lids peak at y 10.5 and 21.5,
    // which leaves room for the pupil from 12.5 to 19.5.
    auge.quadTo(16, 5, 27, 16);
    auge.quadTo(16, 27, 5, 16);
    p.drawPath(auge);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
  } else if (s == u"stamm") {
    QPainterPath haus;
    haus.moveTo(6, 15);
    haus.lineTo(16, 6);
    haus.lineTo(26, 15);
    haus.closeSubpath();
    p.drawPath(haus);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(9, 15, 14, 11));
  } else if (s == u"drucker") {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(11, 6, 10, 7));
    p.drawRect(QRectF(6, 13, 20, 9));
    p.drawRect(QRectF(11, 19, 10, 7));
  } else if (s == u"keycode") {
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11, 16), 5, 5);
    p.drawLine(QPointF(16, 16), QPointF(27, 16));
    p.drawLine(QPointF(23, 16), QPointF(23, 21));
    p.drawLine(QPointF(26, 16), QPointF(26, 20));
  } else if (s == u"abrechnung") {
    // The lecturer and what he is paid.
    person(p, 11, 15, 0.75);
    text(p, QStringLiteral("€"), 15, QRectF(15, 9, 15, 18));
  } else if (s == u"word") {
    text(p, QStringLiteral("W"), 20);
  } else {
    // An unknown stem shows its first two characters, so it still gets a picture.
    text(p, stamm.left(2), 14);
  }
}

QPixmap grau(const QPixmap& bild) {
  // Format_ARGB32 holds 32-bit pixels with colours not multiplied by alpha, so the lines can be
  // read as QRgb and alpha carried over unchanged.
  QImage b = bild.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < b.height(); ++y) {
    auto* z = reinterpret_cast<QRgb*>(b.scanLine(y));
    for (int x = 0; x < b.width(); ++x) {
      // Squeezes brightness into a pale range: black becomes 150 and white 150 + 255 / 3 = 235, so
      // the sum cannot exceed a colour channel.
      const int g = 150 + qGray(z[x]) / 3;
      z[x] = qRgba(g, g, g, qAlpha(z[x]));
    }
  }
  return QPixmap::fromImage(b);
}

} // namespace

QString Symboldatei(const QString& stamm, bool aktiv) {
  return Datei_ohne_Gross_Klein(G.Programmordner + QStringLiteral("icons/") + stamm + (aktiv ? u'1' : u'0') +
                                QStringLiteral(".ico"));
}

QPixmap Symbolbild(const QString& stamm, bool aktiv) {
  const QString datei = Symboldatei(stamm, aktiv);
  if (QFile::exists(datei)) {
    QPixmap bild(datei);
    // A file that exists but cannot be loaded as a picture falls through to the drawn one. A
    // loaded file is returned as it is, without greying.
    if (!bild.isNull()) return bild;
  }
  QPixmap bild(Seite, Seite);
  // A new QPixmap has undefined contents, so it is cleared before the rounded background leaves
  // its corners uncovered.
  bild.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is returned or converted by grau.
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    zeichnen(p, stamm);
  }
  return aktiv ? bild : grau(bild);
}

QPixmap Befehlsbild_zeichnen(int nummer) {
  if (nummer < 1 || nummer > 18) return {};
  // Pairs of numbers share a motif: 9 and 10 both give 5, the printer, and the even 10 is greyed.
  const int art = (nummer + 1) / 2;
  const bool aktiv = nummer % 2 == 1;
  QPixmap bild(Seite, Seite);
  bild.fill(Qt::transparent);
  {
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor gruen(40, 140, 80), rot(190, 60, 50), blau(60, 110, 190);
    auto strich = [&p](const QColor& farbe) {
      p.setPen(QPen(farbe, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
    };
    switch (art) {
    case 1: // cancel
      strich(rot);
      p.drawLine(QPointF(8, 8), QPointF(24, 24));
      p.drawLine(QPointF(24, 8), QPointF(8, 24));
      break;
    case 2: // OK
      strich(gruen);
      p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
      break;
    case 3: // save: a disk
      p.setPen(Qt::NoPen);
      p.setBrush(blau);
      p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(10, 5, 12, 8));
      p.drawRect(QRectF(9, 18, 14, 9));
      break;
    case 4: // delete
      strich(rot);
      p.drawRect(QRectF(9, 10, 14, 16));
      p.drawLine(QPointF(6, 8), QPointF(26, 8));
      p.drawLine(QPointF(13, 14), QPointF(13, 22));
      p.drawLine(QPointF(19, 14), QPointF(19, 22));
      break;
    default: {
      // print, show, statistics and debit look like their icons
      const char* stamm[] = {"drucker", "eye", "diagram", "Geld", "abrechnung"};
      // Kinds 5 to 9 map to entries 0 to 4. Raising the upper limit of 18 needs a further entry in
      // this array or a case of its own.
      zeichnen(p, QString::fromLatin1(stamm[art - 5]));
    }
    }
  }
  return aktiv ? bild : grau(bild);
}

QPixmap Programmlogo() {
  QPixmap bild(690, 439);
  bild.fill(Qt::transparent);
  QPainter p(&bild);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient verlauf(0, 0, 0, 439);
  verlauf.setColorAt(0, QColor(40, 80, 160));
  verlauf.setColorAt(1, QColor(20, 50, 120));
  p.setPen(Qt::NoPen);
  p.setBrush(verlauf);
  p.drawRoundedRect(QRectF(20, 20, 650, 399), 40, 40);
  // An open book as the mark of the house.
  p.setBrush(QColor(255, 255, 255, 230));
  // The two pages mirror each other about x 345, the middle of the 690 wide picture, each reaching
  // 130 to its side.
  QPainterPath links, rechts;
  links.moveTo(345, 120);
  links.quadTo(280, 90, 215, 105);
  links.lineTo(215, 215);
  links.quadTo(280, 200, 345, 230);
  links.closeSubpath();
  rechts.moveTo(345, 120);
  rechts.quadTo(410, 90, 475, 105);
  rechts.lineTo(475, 215);
  rechts.quadTo(410, 200, 345, 230);
  rechts.closeSubpath();
  p.drawPath(links);
  p.drawPath(rechts);
  // The shapes were drawn without a pen, but drawText needs one; without this line the lettering
  // would not appear.
  p.setPen(Qt::white);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(96);
  p.setFont(f);
  p.drawText(QRectF(20, 230, 650, 110), Qt::AlignCenter, QStringLiteral("Velkaro"));
  f.setBold(false);
  f.setPixelSize(30);
  p.setFont(f);
  p.drawText(QRectF(20, 335, 650, 50), Qt::AlignCenter, QStringLiteral("Kursverwaltung"));
  return bild;
}

QIcon Programmsymbol() {
  QPixmap bild(Seite, Seite);
  bild.fill(Qt::transparent);
  {
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // The cut-out covers x 190 to 500 and y 80 to 250, leaving 25 on either side of the book. It
    // is tied to the coordinates in Programmlogo and has to move with them.
    p.drawPixmap(QRect(0, 0, Seite, Seite), Programmlogo(), QRect(190, 80, 310, 170));
  }
  return QIcon(bild);
}

} // namespace velkaro
