#include "output/Ausgabe.h"

#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTime>
#include <cmath>
#include <memory>
#include <optional>

namespace velkaro {
namespace {

const QString Druckfehlertext =
    QStringLiteral("Beim Drucken ist ein Fehler aufgetreten. Aktion abgebrochen.");
const QString Exportfehlertext =
    QStringLiteral("Beim Schreiben der Exportdatei ist ein Fehler aufgetreten. Aktion abgebrochen.");

// One drawing surface in millimetres: the printer page or the preview canvas.
struct Leinwand {
  QPainter maler;
  QPaintDevice* geraet = nullptr; // measured on even while nothing is being drawn
  double pxProMm = 1;               // device units per millimetre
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
  void linie(double x1, double y1, double x2, double y2, const QColor& c) {
    maler.setPen(QPen(c, stiftPx, Qt::SolidLine, Qt::FlatCap));
    maler.drawLine(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2)));
  }
  void rahmen(double x, double y, double b, double h, const QColor& c) {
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

// ---- Printer ----
struct Druckausgabe {
  std::unique_ptr<QPrinter> drucker;
  Leinwand lw;
  QString gewaehlt;
  QString umleitung;
  bool ersatzPdf = false; // no printer on this system: jobs go to PDF files
  bool fehler = false;
};
Druckausgabe& D() {
  static Druckausgabe d;
  return d;
}

void druckfehler() {
  if (D().fehler) return;
  D().fehler = true;
  Meldung(Druckfehlertext, Kritisch);
}

void pdf_einstellen(QPrinter& p) {
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setPageSize(QPageSize(QPageSize::A4));
  // The drawable area of a usual office printer on A4.
  p.setPageMargins(QMarginsF(5, 6, 5, 6), QPageLayout::Millimeter);
}

// Without a printer a job goes to one PDF file per workstation, named in the print question.
QString ersatzpfad() {
  const QString ordner = G.Tempordner.isEmpty() ? QDir::tempPath() + u'/' : G.Tempordner;
  return ordner + QStringLiteral("Ausdruck_") + Rechnername() + QStringLiteral(".pdf");
}

QPrinter& drucker() {
  auto& d = D();
  // The current printer is the run's choice in the shared state (drucker.dat, the
  // printer dialog); a new choice takes effect between print jobs.
  if (d.drucker && d.gewaehlt != G.Druckername && !d.lw.maler.isActive()) {
    d.lw.geraet = nullptr;
    d.lw.metrik_.reset();
    d.drucker.reset();
  }
  d.gewaehlt = G.Druckername;
  if (!d.drucker) {
    d.drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d.ersatzPdf = false;
    if (!d.umleitung.isEmpty()) {
      pdf_einstellen(*d.drucker);
      d.drucker->setOutputFileName(d.umleitung);
    } else {
      QPrinterInfo info = d.gewaehlt.isEmpty() ? QPrinterInfo::defaultPrinter()
                                               : QPrinterInfo::printerInfo(d.gewaehlt);
      if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
      if (info.isNull()) {
        d.ersatzPdf = true;
        pdf_einstellen(*d.drucker);
        d.drucker->setOutputFileName(ersatzpfad());
      } else {
        d.drucker->setPrinterName(info.printerName());
      }
    }
  }
  return *d.drucker;
}

void drucker_geraet(Leinwand& lw, QPrinter& p) {
  lw.geraet = &p;
  lw.pxProMm = p.resolution() / 25.4;
  lw.logDpi = p.logicalDpiY();
  lw.metrik_.reset();
}

Leinwand* drucker_leinwand() {
  auto& d = D();
  if (d.fehler) return nullptr;
  QPrinter& p = drucker();
  if (!d.lw.maler.isActive()) {
    if (!d.lw.maler.begin(&p)) {
      druckfehler();
      return nullptr;
    }
    drucker_geraet(d.lw, p);
    d.lw.stiftPx = p.resolution() / 600.0;
    d.lw.zuruecksetzen();
  }
  return &d.lw;
}

// For text widths only: the printer's metrics without starting a document.
Leinwand* drucker_messen() {
  auto& d = D();
  if (d.lw.maler.isActive()) return &d.lw;
  QPrinter& p = drucker();
  if (d.lw.geraet != &p) drucker_geraet(d.lw, p);
  return &d.lw;
}

// ---- Preview ----
constexpr double TwipsProMm = 56.7;
constexpr double TwipsProPixel = 15; // 96 dpi screen

struct Vorschau {
  std::unique_ptr<QPicture> bild;
  Leinwand lw;
  QSize groesse{qRound(11850 / TwipsProPixel), qRound(std::floor(11850 / std::sqrt(2.0)) / TwipsProPixel)};
  double versatzX = 800 / TwipsProMm, versatzY = 830 / TwipsProMm;
  std::array<std::unique_ptr<QPicture>, Anzeige_Seitenplaetze + 1> seiten;
  std::array<QSize, Anzeige_Seitenplaetze + 1> groessen;
};
Vorschau& V() {
  static Vorschau v;
  return v;
}

void leinwand_geometrie(int ausrichtung) {
  auto& v = V();
  if (ausrichtung == Querformat) {
    const double breite = 11850, hoehe = std::floor(breite / std::sqrt(2.0));
    v.groesse = QSize(qRound(breite / TwipsProPixel), qRound(hoehe / TwipsProPixel));
    v.versatzX = 800 / TwipsProMm;
    v.versatzY = 830 / TwipsProMm;
  } else if (ausrichtung == Hochformat) {
    const double breite = 11050, hoehe = breite * std::sqrt(2.0);
    v.groesse = QSize(qRound(breite / TwipsProPixel), qRound(hoehe / TwipsProPixel));
    v.versatzX = 450 / TwipsProMm;
    v.versatzY = 50 / TwipsProMm;
  }
}

void leinwand_verwerfen() {
  auto& v = V();
  if (v.lw.maler.isActive()) v.lw.maler.end();
  v.bild.reset();
}

Leinwand* vorschau_leinwand() {
  auto& v = V();
  if (!v.lw.maler.isActive()) {
    v.bild = std::make_unique<QPicture>();
    v.lw.maler.begin(v.bild.get());
    v.lw.geraet = v.bild.get();
    v.lw.pxProMm = TwipsProMm / TwipsProPixel;
    v.lw.versatzX = v.versatzX;
    v.lw.versatzY = v.versatzY;
    v.lw.logDpi = v.bild->logicalDpiY();
    v.lw.stiftPx = 1;
    v.lw.zuruecksetzen();
    v.lw.maler.setRenderHint(QPainter::Antialiasing, false);
  }
  return &v.lw;
}

Leinwand* leinwand(int ziel) {
  if (ziel == Ziel_Drucker) return drucker_leinwand();
  if (ziel == Ziel_Anzeige) return vorschau_leinwand();
  return nullptr;
}

QImage logo_bild;

void primitiv(Leinwand* lw, const QString& text, double x, double y, int groesse, int stil,
              int unterdruecken, int ausrichtung, int max_breite, float* ende_x) {
  if (!lw) return;
  lw->groesse = groesse;
  lw->stil = (stil >= 1 && stil <= 7) ? stil : 0;
  QString t = text;
  if (max_breite >= 1)
    while (!t.isEmpty() && lw->breite(t) > max_breite) t.chop(1);
  if (unterdruecken != 0 || ausrichtung < 0 || ausrichtung > 2) return;
  const double w = lw->breite(t);
  const double x0 = ausrichtung == 0 ? x : ausrichtung == 1 ? x - w : x - w / 2;
  lw->text(t, x0, y);
  if (ende_x) *ende_x = float(ausrichtung == 0 ? x + w : ausrichtung == 1 ? x - w : x + w / 2);
}

QString ohne_Umbruch(QString wert) {
  for (QChar& c : wert)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return wert;
}

int Beschriftungszeilen(const Spaltendefinition& sd) { return sd(0, 6) > 0 ? sd(0, 6) : sd(0, 1); }

QString Zellentext(int ziel, const Spaltendefinition& sd, const Zeilenwerte& werte, int c, int l) {
  const int stellen = l <= 3 ? sd(c, 4 + l) : sd(c, 8);
  const QString& wert = werte(c, l);
  if (stellen == 0) return wert;
  if (wert.isEmpty()) {
    if (ziel == Ziel_Drucker && sd.leerer_Betrag_als_Null_drucken)
      return Betrag_formatieren(QStringLiteral("0"), stellen);
    return {};
  }
  return Betrag_formatieren(wert, stellen);
}

// VB rounds halves to the even number.
int runden_gerade(double v) { return int(std::nearbyint(v)); }

} // namespace

// ===== Export file =====

Exportdatei::~Exportdatei() {
  if (datei_.isOpen()) datei_.close();
}

void Exportdatei::fehler() {
  if (!ok_) return;
  ok_ = false;
  Meldung(Exportfehlertext, Kritisch);
}

bool Exportdatei::oeffnen(const QString& pfad) {
  if (datei_.isOpen()) datei_.close();
  ok_ = true;
  datei_.setFileName(pfad);
  if (!datei_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ok_ = false;
    Meldung(QStringLiteral("Die Exportdatei kann nicht erstellt werden. Aktion abgebrochen."), Kritisch);
    return false;
  }
  return true;
}

void Exportdatei::Zeile_schreiben(const QString& zeile) {
  if (!ok_ || !datei_.isOpen()) {
    if (ok_) fehler();
    return;
  }
  QString z = zeile;
  z.replace(u'\r', u' ').replace(u'\n', u' ');
  QByteArray b = zuAnsi(z);
  b.append("\r\n", 2);
  if (datei_.write(b) != b.size()) fehler();
}

void Exportdatei::Felder_schreiben(const QStringList& felder) { Zeile_schreiben(Exportzeile(felder)); }

bool Exportdatei::schliessen() {
  if (datei_.isOpen()) {
    if (!datei_.flush() || datei_.error() != QFileDevice::NoError) fehler();
    datei_.close();
  }
  return ok_;
}

QString Exportzeile(const QStringList& felder) {
  QString zeile;
  for (int i = 0; i < felder.size(); ++i) {
    if (i > 0) zeile += u'\t';
    zeile += ohne_Umbruch(felder[i]);
  }
  return zeile;
}

// ===== Printer =====

void Druck_in_PDF_umleiten(const QString& pfad) {
  auto& d = D();
  d.umleitung = pfad;
  if (d.lw.maler.isActive()) d.lw.maler.end();
  d.lw.geraet = nullptr;
  d.lw.metrik_.reset();
  d.drucker.reset();
  d.fehler = false;
}

QString Druckername() {
  QPrinter& p = drucker();
  if (p.outputFormat() == QPrinter::PdfFormat)
    return QStringLiteral("PDF-Datei ") + QDir::toNativeSeparators(p.outputFileName());
  return p.printerName();
}

QStringList Druckerliste() { return QPrinterInfo::availablePrinterNames(); }

void Drucker_einrichten(int ausrichtung) {
  auto& d = D();
  // A new run; a document broken off by a failure is dropped first.
  if (d.fehler && d.lw.maler.isActive()) d.lw.maler.end();
  if (!d.lw.maler.isActive()) d.fehler = false;
  QPrinter& p = drucker();
  if (ausrichtung == Querformat || ausrichtung == Hochformat) {
    p.setPageOrientation(ausrichtung == Querformat ? QPageLayout::Landscape : QPageLayout::Portrait);
    d.lw.groesse = 12;
    d.lw.stil = 0;
  }
  const QRectF flaeche = p.pageRect(QPrinter::Millimeter);
  G.Drucker_Hoehe = int(std::floor(0.95 * flaeche.height()));
  G.Drucker_Breite = int(std::floor(0.97 * flaeche.width()));
}

bool Neue_Seite() {
  if (!drucker_leinwand()) return false;
  if (!D().drucker->newPage()) {
    druckfehler();
    return false;
  }
  return true;
}

bool Druck_beenden() {
  auto& d = D();
  if (d.lw.maler.isActive()) {
    if (!d.lw.maler.end()) druckfehler();
    else if (d.drucker && d.drucker->printerState() == QPrinter::Error) druckfehler();
  }
  return !d.fehler;
}

// ===== Preview =====

void Anzeige_einrichten(int ausrichtung) {
  if (ausrichtung == Querformat) {
    G.Anzeige_Breite = 217;
    G.Anzeige_Hoehe = 149;
  } else if (ausrichtung == Hochformat) {
    G.Anzeige_Breite = 195;
    G.Anzeige_Hoehe = 275;
  }
}

void Seite_speichern(int seite) {
  auto& v = V();
  if (v.lw.maler.isActive()) v.lw.maler.end();
  if (seite >= 1 && seite <= Anzeige_Seitenplaetze && v.bild) {
    v.bild->setBoundingRect(QRect(QPoint(0, 0), v.groesse));
    v.seiten[seite] = std::move(v.bild);
    v.groessen[seite] = v.groesse;
  } else if (seite >= 1 && seite <= Anzeige_Seitenplaetze) {
    // Nothing drawn since the last store: an empty page of the current size.
    v.seiten[seite] = std::make_unique<QPicture>();
    v.seiten[seite]->setBoundingRect(QRect(QPoint(0, 0), v.groesse));
    v.groessen[seite] = v.groesse;
  }
  v.bild.reset();
}

const QPicture* Vorschauseite(int seite) {
  if (seite < 1 || seite > Anzeige_Seitenplaetze) return nullptr;
  return V().seiten[seite].get();
}

QSize Vorschauseite_Groesse(int seite) {
  if (!Vorschauseite(seite)) return {};
  return V().groessen[seite];
}

QImage Vorschauseite_als_Bild(int seite) {
  const QPicture* bild = Vorschauseite(seite);
  if (!bild) return {};
  QImage img(Vorschauseite_Groesse(seite), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawPicture(0, 0, *bild);
  return img;
}

void Vorschauseiten_freigeben() {
  auto& v = V();
  leinwand_verwerfen();
  for (auto& s : v.seiten) s.reset();
}

// ===== Steps for any target =====

bool Seite_beenden(int ziel) {
  if (ziel == Ziel_Drucker) return Neue_Seite();
  if (ziel == Ziel_Anzeige) Seite_speichern(G.Seitenzaehler);
  return true;
}

bool Ausgabe_beenden(int ziel, Exportdatei* datei) {
  if (ziel == Ziel_Drucker) return Druck_beenden();
  if (ziel == Ziel_Anzeige) {
    Seite_speichern(G.Seitenzaehler);
    return true;
  }
  if (ziel == Ziel_Export) return datei && datei->schliessen();
  return false;
}

bool Ausgabe_in_Ordnung(int ziel, const Exportdatei* datei) {
  if (ziel == Ziel_Drucker) return !D().fehler;
  if (ziel == Ziel_Export) return datei && datei->in_Ordnung();
  return true;
}

// ===== Page heads =====

void Logo_setzen(const QImage& logo) { logo_bild = logo; }

void Seitenkopf_Drucker(int a, const Seitenlayout& l, int& y) {
  if (a != Querformat && a != Hochformat) return;
  Leinwand* lw = drucker_leinwand();
  G.Seitenzaehler += 1;
  y = l[4] + 6;
  if (!lw) return;
  lw->farbe = Qt::black;
  Linienbreite(Ziel_Drucker, 3);
  Linie(Ziel_Drucker, l[3], y + 6, l[1] - 24, y + 6);
  Text_drucken(QStringLiteral("Velkaro"), l[3] + 3, y - 1, a == Querformat ? 14 : 15, 3);
  const QString& n1 = G.Einrichtungsnamen[0][1];
  const QString& n2 = G.Einrichtungsnamen[0][2];
  if (!n2.isEmpty()) {
    Text_drucken(n1, l[1] - 24, y - 4, 10, 1, 0, 1, 120);
    Text_drucken(n2, l[1] - 24, y, 10, 1, 0, 1, 120);
  } else {
    Text_drucken(n1, l[1] - 24, y, 10, 1, 0, 1, 120);
  }
  lw->bild(logo_bild, l[1] - 21, y - 6, 18, 13);
  const int fuss = l[2] - 3;
  Text_drucken(G.Benutzername + QStringLiteral(" an ") + Rechnername(), l[3], fuss, 8, 0, 0, 0);
  Text_drucken(G.Tagesdatum + QStringLiteral(" / ") +
                   QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
               l[1], fuss, 8, 0, 0, 1);
  Text_drucken(QStringLiteral("Seite ") + QString::number(G.Seitenzaehler), l[1] / 2.0, fuss, 8, 0, 0,
               2);
  Linie(Ziel_Drucker, l[3], l[2] - 4, l[1], l[2] - 4);
  Linienbreite(Ziel_Drucker, 1);
  lw->groesse = 10;
  y += 10;
}

void Seitenkopf_Anzeige(int a, const Seitenlayout& l, int& y) {
  if (G.Seitenzaehler >= Anzeige_Seitenplaetze) {
    if (G.Seitenzaehler == Anzeige_Seitenplaetze)
      Meldung(QStringLiteral("Es können maximal ") + QString::number(Anzeige_Seitenplaetze) +
                  QStringLiteral(" Seiten angezeigt werden."),
              Information);
    G.Seitenzaehler = Anzeige_Seitenplaetze + 1;
    return;
  }
  G.Seitenzaehler += 1;
  leinwand_geometrie(a);
  leinwand_verwerfen();
  Leinwand* lw = vorschau_leinwand();
  if (a != Querformat && a != Hochformat) return;
  y = l[4] + 10;
  lw->farbe = Qt::black;
  lw->stiftPx = 1;
  lw->fuellen(l[3], y, (l[1] - 20) - l[3], 6, QColor(240, 240, 240));
  lw->groesse = 10;
  lw->stil = 1;
  lw->bild(logo_bild, l[1] - 18, y - 6, 18, 13);
  lw->linie(l[3], l[2] - 4, l[1], l[2] - 4, Qt::black);
  Text_anzeigen(QStringLiteral("Velkaro %1.%2.%3 / ")
                        .arg(VELKARO_VERSION_MAJOR)
                        .arg(VELKARO_VERSION_MINOR)
                        .arg(VELKARO_VERSION_PATCH) +
                    G.Benutzername + QStringLiteral(" / ") + Rechnername(),
                l[3], l[2] - 3, 7, 0, 0, 0);
  Text_anzeigen(QStringLiteral("Datum ") + G.Tagesdatum, l[1], l[2] - 3, 7, 0, 0, 1);
  y += 10;
}

// ===== Text primitives =====

void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken,
                  int ausrichtung, int max_breite, float& ende_x) {
  primitiv(drucker_leinwand(), text, x, y, groesse, stil, unterdruecken, ausrichtung, max_breite, &ende_x);
}

void Text_drucken(const QString& text, double x, double y, int groesse, int stil, int unterdruecken,
                  int ausrichtung, int max_breite) {
  primitiv(drucker_leinwand(), text, x, y, groesse, stil, unterdruecken, ausrichtung, max_breite, nullptr);
}

void Text_anzeigen(const QString& text, int x, int y, int groesse, int stil, int unterdruecken,
                   int ausrichtung, int max_breite) {
  primitiv(vorschau_leinwand(), text, x, y, groesse, stil, unterdruecken, ausrichtung, max_breite, nullptr);
}

void Text_ausgeben(int ziel, const QString& text, double x, double y, int groesse, int stil,
                   int ausrichtung, int max_breite) {
  if (ziel == Ziel_Drucker) Text_drucken(text, x, y, groesse, stil, 0, ausrichtung, max_breite);
  else if (ziel == Ziel_Anzeige)
    Text_anzeigen(text, int(std::lround(x)), int(std::lround(y)), groesse, stil, 0, ausrichtung, max_breite);
}

double Textbreite(int ziel, const QString& text, int groesse, int stil) {
  Leinwand* lw = ziel == Ziel_Drucker ? drucker_messen() : leinwand(ziel);
  if (!lw) return 0;
  lw->groesse = groesse;
  lw->stil = (stil >= 1 && stil <= 7) ? stil : 0;
  return lw->breite(text);
}

double Texthoehe(int ziel, int groesse) {
  Leinwand* lw = ziel == Ziel_Drucker ? drucker_messen() : leinwand(ziel);
  if (!lw) return 0;
  lw->groesse = groesse;
  return lw->zeilenhoehe();
}

void Abschnittsueberschrift(int ziel, const QString& text, const Seitenlayout& l, int& y) {
  if (ziel != Ziel_Drucker && ziel != Ziel_Anzeige) return;
  const double w = Textbreite(ziel, text, 10, 1);
  Linienbreite(ziel, ziel == Ziel_Drucker ? 2 : 1);
  Linie(ziel, l[3], y + 2, l[3] + 5, y + 2);
  Text_ausgeben(ziel, text, l[3] + 7, y, 10, 1, 0, 0);
  Linie(ziel, l[3] + 7 + w + 2, y + 2, l[1], y + 2);
  y += 2;
}

// ===== Direct drawing =====

void Linienbreite(int ziel, int breite) {
  Leinwand* lw = leinwand(ziel);
  if (!lw) return;
  const int b = std::max(1, breite);
  lw->stiftPx = ziel == Ziel_Drucker ? b * drucker().resolution() / 600.0 : b;
}

void Linie(int ziel, double x1, double y1, double x2, double y2, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->linie(x1, y1, x2, y2, farbe);
}

void Rahmen(int ziel, double x, double y, double b, double h, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->rahmen(x, y, b, h, farbe);
}

void Textfarbe(int ziel, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->farbe = farbe;
}

void Schriftgroesse(int ziel, int groesse) {
  if (Leinwand* lw = leinwand(ziel)) lw->groesse = groesse;
}

void Rechteck_schattieren(int ziel, int x, int y, int b, int h, QColor farbe) {
  if (ziel != Ziel_Anzeige) return;
  vorschau_leinwand()->fuellen(x, y, b, h, farbe);
}

// ===== Tables =====

void Spaltenkoepfe(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel, int& y,
                   int& bandhoehe, Exportdatei* datei, int export_zeile) {
  const int n = sd(0, 0);
  const int zeilen = Beschriftungszeilen(sd);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    QStringList felder;
    for (int c = 1; c <= n; ++c)
      for (int l = 1; l <= zeilen; ++l)
        if (export_zeile == 0 || export_zeile == l) felder << titel(c, l);
    datei->Felder_schreiben(felder);
    return;
  }
  if (ziel != Ziel_Drucker && ziel != Ziel_Anzeige) return;
  const bool druck = ziel == Ziel_Drucker;
  const int abstand = druck ? 4 : 3;
  bandhoehe = abstand * zeilen + 1;
  Leinwand* lw = leinwand(ziel);
  if (lw) {
    if (druck) lw->groesse = sd(0, 4);
    Linienbreite(ziel, druck ? 3 : 1);
    lw->fuellen(sd(0, 2), y, sd(0, 3), bandhoehe, QColor(255, 255, 160));
    if (!druck) {
      lw->linie(sd(0, 2), y, sd(0, 2) + sd(0, 3), y, Qt::black);
      lw->linie(sd(0, 2), y + bandhoehe, sd(0, 2) + sd(0, 3), y + bandhoehe, Qt::black);
    }
  }
  y += 1;
  for (int c = 1; c <= n; ++c)
    for (int l = 1; l <= zeilen; ++l) {
      if (druck)
        Text_drucken(titel(c, l), sd(c, 0), y + 4 * (l - 1), sd(0, 4), 1, 0, sd(c, 2), sd(c, 3));
      else
        Text_anzeigen(titel(c, l), sd(c, 1), y + 3 * (l - 1), sd(0, 5), 1, 0, sd(c, 2), sd(c, 4));
    }
  y += bandhoehe + 1;
}

void Spaltengruppenkopf(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel,
                        const Gruppendefinition& gd, const Gruppentexte& gt, int& y, Exportdatei* datei,
                        int export_zeile) {
  const int g = gd(0, 0);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    // Every group spans three columns; its caption stands in the first of them.
    QStringList felder{QString(), QString()};
    for (int k = 1; k <= g; ++k) {
      if (k > 1) felder << QString() << QString();
      felder << gt[k];
    }
    datei->Felder_schreiben(felder);
    int band = 0;
    Spaltenkoepfe(ziel, sd, titel, y, band, datei, export_zeile);
    return;
  }
  if (ziel != Ziel_Drucker && ziel != Ziel_Anzeige) return;
  const bool druck = ziel == Ziel_Drucker;
  const int oben = y;
  int b = 0;
  Spaltenkoepfe(ziel, sd, titel, y, b, nullptr, 0);
  const int r = gd(0, 1);
  const int yG = oben + 1 + (r - 1) * b;
  for (int k = 1; k <= g; ++k) {
    if (druck) Text_drucken(gt[k], gd(k, 0), yG, gd(0, 4), 1, 0, gd(k, 2), 0);
    else Text_anzeigen(gt[k], gd(k, 1), yG, gd(0, 5), 1, 0, gd(k, 2), 0);
    Linienbreite(ziel, druck ? 3 : 1);
    if (gd(0, 6) == -1) {
      const int x = druck ? gd(k, 3) : gd(k, 4);
      Linie(ziel, x, yG - 1, x, yG - 1 + b);
    }
  }
}

void Zeile_ausgeben(int ziel, const Spaltendefinition& sd, const Zeilenwerte& werte, int& y, int band,
                    int strich, int zeilenhoehe, Exportdatei* datei) {
  const int n = sd(0, 0);
  const int m = sd(0, 1);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    QStringList felder;
    for (int c = 1; c <= n; ++c)
      for (int l = 1; l <= m; ++l) felder << Zellentext(ziel, sd, werte, c, l);
    datei->Felder_schreiben(felder);
    return;
  }
  if (ziel != Ziel_Drucker && ziel != Ziel_Anzeige) return;
  const bool druck = ziel == Ziel_Drucker;
  const int groesse = druck ? sd(0, 4) : sd(0, 5);
  const int lh = runden_gerade(Texthoehe(ziel, groesse));
  Leinwand* lw = leinwand(ziel);
  if (!druck && band == 1 && lw) lw->fuellen(sd(0, 2), y, sd(0, 3), m * lh, QColor(230, 230, 230));
  if (lw) lw->farbe = Qt::black;
  for (int c = 1; c <= n; ++c)
    for (int l = 1; l <= m; ++l) {
      const int stil = sd(c, 8) == l ? 1 : 0;
      const QString text = Zellentext(ziel, sd, werte, c, l);
      if (druck) Text_drucken(text, sd(c, 0), y + (l - 1) * lh, groesse, stil, 0, sd(c, 2), sd(c, 3));
      else Text_anzeigen(text, sd(c, 1), y + (l - 1) * lh, groesse, stil, 0, sd(c, 2), sd(c, 4));
    }
  y += zeilenhoehe < 1 ? m * lh + 1 : zeilenhoehe;
  const double x0 = sd(0, 2), x1 = sd(0, 2) + sd(0, 3);
  if (strich == 1) {
    Linienbreite(ziel, druck ? 3 : 1);
    Linie(ziel, x0, y, x1, y);
    y += 1;
  } else if (strich == 2) {
    Linienbreite(ziel, druck ? 3 : 2);
    Linie(ziel, x0, y, x1, y);
    Linie(ziel, x0, y + 1, x1, y + 1);
    y += 2;
  }
}

} // namespace velkaro
