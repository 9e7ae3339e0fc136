#pragma once
// What the engine tests share: the application object, reading a PDF back as text, a
// watch on the statements open at each finished page, and one small list report that
// follows the report protocol like the real lists do.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "output/Ausgabe.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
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
    } else if (ziel == Ziel_Anzeige) {
      Anzeige_einrichten(Querformat);
      layout = {G.Anzeige_Breite, G.Anzeige_Hoehe, 20, 12};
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
