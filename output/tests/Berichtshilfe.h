#pragma once
// What the engine tests share: the application object, reading a PDF back as text, a
// watch on the statements open at each finished page, and one small list report that
// follows the report protocol like the real lists do.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "output/Ausgabe.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velkaro::test {

inline QApplication& Anwendung() {
  static int argc = 1;
  static char name[] = "output_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down in the exit handlers crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The PDF as text, one entry per page, laid out as on paper.
inline QStringList PDF_Seiten(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  QStringList seiten = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
  if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty()) seiten.removeLast();
  return seiten;
}

// The words of one page with their boxes in points.
struct Wort {
  QString text;
  double x0, y0, x1, y1;
};
inline std::vector<std::vector<Wort>> PDF_Woerter(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<std::vector<Wort>> seiten;
  static const QRegularExpression seite(QStringLiteral("<page "));
  static const QRegularExpression wort(QStringLiteral(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (const QString& teil : html.split(seite).mid(1)) {
    std::vector<Wort> w;
    for (auto it = wort.globalMatch(teil); it.hasNext();) {
      const auto m = it.next();
      w.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble()});
    }
    seiten.push_back(std::move(w));
  }
  return seiten;
}

constexpr double PunkteProMm = 72 / 25.4;

// The preview's stored pages replayed into a PDF file, each on its sheet, so that what the
// preview shows is read back like a printout. Returns the number of pages written.
inline int Vorschau_als_PDF(const QString& pdf) {
  const Gespeicherte_Seite* erste = Vorschauseite(1);
  if (!erste) return 0;
  QPdfWriter schreiber(pdf);
  schreiber.setResolution(qRound(erste->pxProMm * 25.4));
  schreiber.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter maler;
  int n = 0;
  for (const Gespeicherte_Seite* seite = erste; seite; seite = Vorschauseite(n + 1)) {
    schreiber.setPageSize(QPageSize(seite->Format(), QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    if (n == 0) maler.begin(&schreiber);
    else schreiber.newPage();
    seite->zeichnen(maler);
    ++n;
  }
  maler.end();
  return n;
}

// Where the words of two PDFs differ, page by page: in text, order or place (beyond
// `toleranz` points). The time of day in the foot may differ, two runs are seconds apart,
// and so may the place of the date right-aligned before it. Empty when both hold the same
// pages.
inline QStringList Wortunterschiede(const QString& a, const QString& b, double toleranz = 0.1) {
  static const QRegularExpression uhrzeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  const auto sa = PDF_Woerter(a), sb = PDF_Woerter(b);
  QStringList u;
  if (sa.size() != sb.size()) u << QStringLiteral("%1 gegen %2 Seiten").arg(sa.size()).arg(sb.size());
  for (size_t s = 0; s < std::min(sa.size(), sb.size()); ++s) {
    if (sa[s].size() != sb[s].size())
      u << QStringLiteral("Seite %1: %2 gegen %3 Wörter").arg(s + 1).arg(sa[s].size()).arg(sb[s].size());
    std::vector<const Wort*> zeiten; // the times of day on this page
    for (const Wort& w : sa[s])
      if (uhrzeit.match(w.text).hasMatch()) zeiten.push_back(&w);
    for (size_t i = 0; i < std::min(sa[s].size(), sb[s].size()); ++i) {
      const Wort &x = sa[s][i], &y = sb[s][i];
      const bool zeit = uhrzeit.match(x.text).hasMatch() && uhrzeit.match(y.text).hasMatch();
      // "<date> / <time>", right-aligned: about 100 pt up to the end of the time.
      const bool vor_zeit = std::abs(x.y0 - y.y0) <= toleranz &&
                            std::any_of(zeiten.begin(), zeiten.end(),
                                        [&](const Wort* z) { return std::abs(z->y0 - x.y0) < 1 && x.x0 > z->x1 - 120; });
      if ((x.text != y.text && !zeit) ||
          (!vor_zeit && (std::abs(x.x0 - y.x0) > toleranz || std::abs(x.y0 - y.y0) > toleranz ||
                         std::abs(x.x1 - y.x1) > toleranz || std::abs(x.y1 - y.y1) > toleranz))) {
        u << QStringLiteral("Seite %1: \"%2\" bei (%3, %4) gegen \"%5\" bei (%6, %7)")
                 .arg(s + 1)
                 .arg(x.text)
                 .arg(x.x0)
                 .arg(x.y0)
                 .arg(y.text)
                 .arg(y.x0)
                 .arg(y.y0);
        break;
      }
    }
  }
  return u;
}

// While it lives, checks at every finished page whether a statement of the program's
// connections is still in progress: a report reads its rows before it draws. `offen`
// names each report (`bericht`, set by the test) and target that held one.
class Anweisungswache {
public:
  Anweisungswache() {
    Seitenende_beobachten([this](int ziel) {
      ++seitenenden;
      const QString wo = QStringLiteral("%1 (Ziel %2)").arg(bericht).arg(ziel);
      if (Datenbank::alle_laufendenAnweisungen() > 0 && !offen.contains(wo)) offen << wo;
    });
  }
  ~Anweisungswache() { Seitenende_beobachten({}); }
  Anweisungswache(const Anweisungswache&) = delete;
  Anweisungswache& operator=(const Anweisungswache&) = delete;

  QString bericht;
  int seitenenden = 0;
  QStringList offen;
};

// The sample list: four columns, one printed line per record, fixed row height 5 mm,
// page break when y + 12 > bottom - 4 (the lecturer list's allowance).
struct Musterliste {
  static constexpr int Zeilenhoehe = 5;
  static constexpr int Platzbedarf = 12;

  Seitenlayout layout{};
  Spaltendefinition sd;
  Spaltentitel titel;
  Kopflayout kl;
  Kopftexte kt;
  int erste_Zeile_y = -1; // y of the first record on page 1, as the heads left it

  static QString Name(int i) { return QStringLiteral("Dozent %1 Größe Ä").arg(i, 4, 10, QChar(u'0')); }

  void einrichten(int ziel) {
    if (ziel == Ziel_Drucker) {
      Drucker_einrichten(Querformat);
      layout = {G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
    }
    const int L = layout.links, R = layout.rechts;
    sd(0, Tabellenslot::Spaltenzahl) = 4;
    sd(0, Tabellenslot::Druckzeilen) = 1;
    sd(0, Tabellenslot::Links) = L;
    sd(0, Tabellenslot::Breite) = R - L;
    sd(0, Tabellenslot::Groesse_Drucker) = 9;
    sd(0, Tabellenslot::Groesse_Anzeige) = 7;
    const int x[] = {0, L + 1, L + 20, L + 90, R - 2};
    for (int c = 1; c <= 4; ++c) {
      sd(c, Spaltenslot::X_Drucker) = x[c];
      sd(c, Spaltenslot::X_Anzeige) = x[c];
    }
    sd(4, Spaltenslot::Ausrichtung) = Textausrichtung::Rechts;
    sd(4, Spaltenslot::Stellen_Zeile1) = 2;
    sd(3, Spaltenslot::Breite_Drucker) = 40;
    sd(3, Spaltenslot::Breite_Anzeige) = 40;
    titel(1, 1) = QStringLiteral("Nr");
    titel(2, 1) = QStringLiteral("Name");
    titel(3, 1) = QStringLiteral("Ort");
    titel(4, 1) = QStringLiteral("Honorar");
  }

  void koepfe(int ziel, int& y, Exportdatei* datei) {
    int band = 0;
    Listenkopf(ziel, 21, Querformat, layout, y, kl, kt, datei);
    Spaltenkoepfe(ziel, sd, titel, y, band, datei, 0);
  }

  // Returns what the end call returned.
  bool ausgeben(int ziel, int zeilen, Exportdatei* datei = nullptr) {
    einrichten(ziel);
    int y = 0;
    koepfe(ziel, y, datei);
    erste_Zeile_y = y;
    Zeilenwerte w;
    int band = -1;
    for (int i = 1; i <= zeilen; ++i) {
      if (y + Platzbedarf > layout.unten - 4) {
        if (!Seite_beenden(ziel)) return false;
        y = 0;
        if (ziel != Ziel_Export) {
          koepfe(ziel, y, datei);
          band = -1;
        }
      }
      w.leeren();
      w(1, 1) = QString::number(i);
      w(2, 1) = Name(i);
      w(3, 1) = QStringLiteral("Köln-Mülheim an der Straße");
      w(4, 1) = QStringLiteral("%1.5").arg(i * 10);
      Zeile_ausgeben(ziel, sd, w, y, band, 0, Zeilenhoehe, datei);
      band = -band;
    }
    return Ausgabe_beenden(ziel, datei);
  }
};

} // namespace velkaro::test
