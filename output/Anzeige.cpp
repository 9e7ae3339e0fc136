#include "output/Anzeige.h"

#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "output/Ausgabe.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <map>

namespace velkaro {
namespace {

// The window's own geometry is laid out in twips, shown on a 96 dpi screen.
constexpr double TwipsProPixel = 15;
constexpr double TwipsProMm = 56.7;
int px(double twips) { return int(std::lround(twips / TwipsProPixel)); }

constexpr int Bildbreite_Quer = 11850, Bildbreite_Hoch = 11050, Bildhoehe_Quer = 7820;
constexpr int Randeinheit = 100;
constexpr int Leiste_Oben = 60, Leiste_Hoehe = 800;
// The bar up to the last-page button, then print and close with their gaps.
constexpr int Leiste_Mindestbreite = 5760 + 975 + 3 * 200 + 2 * 615;

std::map<int, std::function<void()>>& Nachdrucke() {
  static std::map<int, std::function<void()>> n;
  return n;
}

QWidget* Hauptfenster() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<QMainWindow*>(w)) return h;
  return nullptr;
}

} // namespace

// The visible page: one stored page at its natural size, moved up and left by the scroll
// values (mm).
class Seitenansicht : public QWidget {
public:
  using QWidget::QWidget;
  void setzen(const Gespeicherte_Seite* seite, bool leer) {
    seite_ = seite;
    leer_ = leer;
    versatz_ = {};
    update();
  }
  void verschieben(QPoint mm) {
    versatz_ = mm;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (leer_) {
      QFont f(QStringLiteral("Arial"));
      f.setPointSize(14);
      p.setFont(f);
      p.setPen(QColor(128, 0, 0));
      p.drawText(QPoint(px(1800), px(4200)),
                 QStringLiteral("Die von Ihnen gewählte Auswertung ergibt keine anzeigbaren Seiten."));
      return;
    }
    if (seite_) seite_->zeichnen(p, -QPointF(versatz_) * (TwipsProMm / TwipsProPixel));
  }

private:
  const Gespeicherte_Seite* seite_ = nullptr;
  bool leer_ = false;
  QPoint versatz_;
};

Anzeige::Anzeige(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Anzeige"));
  setWindowTitle(QStringLiteral("Ausgabeanzeige"));
  // Always the main window's place and size, whatever an earlier preview was made.
  setProperty("Groesse_merken", false);
  // It covers the main window, not the dialog that opened it: a list dialog is far too
  // small for a page.
  QWidget* haupt = Hauptfenster();
  if (!haupt && eltern) haupt = eltern->window();
  // Never so small that the buttons run into each other.
  setMinimumSize(px(Leiste_Mindestbreite + 2 * Randeinheit), px(Leiste_Oben + Leiste_Hoehe) + 150);
  if (haupt) {
    setWindowIcon(haupt->windowIcon());
    setGeometry(haupt->geometry());
  } else {
    resize(1024, 768);
  }

  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  auto knopf = [this](const char* name, const QString& text, const QString& tipp, int links, int oben, int breite,
                      int hoehe) {
    auto* b = new QPushButton(text, Frame1);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tipp);
    b->setGeometry(px(links), px(oben), px(breite), px(hoehe));
    b->setAutoDefault(false);
    return b;
  };
  Command2 = knopf("Command2", QStringLiteral("|<"), QStringLiteral("zur ersten Seite wechseln"), 120, 300, 975, 375);
  Command4 = knopf("Command4", QStringLiteral("<"), QStringLiteral("Seite zurück"), 1200, 300, 975, 375);
  Command5 = knopf("Command5", QStringLiteral(">"), QStringLiteral("Seite vor"), 4680, 300, 975, 375);
  Command3 = knopf("Command3", QStringLiteral(">|"), QStringLiteral("zur letzten Seite wechseln"), 5760, 300, 975, 375);
  Label1 = new QLabel(Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(px(2400), px(300), px(1995), px(375));

  Command1 = knopf("Command1", QString(), QStringLiteral("Abbrechen der Anzeige"), 0, 160, 615, 615);
  Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  Command6 = knopf("Command6", QString(), QString(), 0, 160, 615, 615);
  Command6->setIcon(
      QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileDialogDetailedView)));

  Picture1 = new Seitenansicht(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->hide();
  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->hide();
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->hide();
  Leiste_anordnen();

  connect(Command2, &QPushButton::clicked, this, &Anzeige::erste_Seite);
  connect(Command4, &QPushButton::clicked, this, &Anzeige::Seite_zurueck);
  connect(Command5, &QPushButton::clicked, this, &Anzeige::Seite_vor);
  connect(Command3, &QPushButton::clicked, this, &Anzeige::letzte_Seite);
  connect(Command6, &QPushButton::clicked, this, &Anzeige::drucken);
  connect(Command1, &QPushButton::clicked, this, &Anzeige::close);
  auto rollen = [this] { Picture1->verschieben(QPoint(HScroll1->value(), VScroll1->value())); };
  connect(VScroll1, &QScrollBar::valueChanged, this, rollen);
  connect(HScroll1, &QScrollBar::valueChanged, this, rollen);
}

Anzeige::~Anzeige() { Vorschauseiten_freigeben(); }

void Anzeige::showEvent(QShowEvent* ereignis) {
  QDialog::showEvent(ereignis);
  aktivieren();
}

void Anzeige::keyPressEvent(QKeyEvent* ereignis) {
  // Escape ends the preview as its close button does, wherever the focus is.
  if (ereignis->key() == Qt::Key_Escape && ereignis->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QDialog::keyPressEvent(ereignis);
}

void Anzeige::resizeEvent(QResizeEvent* ereignis) {
  QDialog::resizeEvent(ereignis);
  Leiste_anordnen();
  if (Picture1->isVisible()) {
    if (anzahl_ > 0 && Vorschauseite(aktuell_)) Seite_platzieren();
    else Picture1->setGeometry(0, px(Leiste_Oben + Leiste_Hoehe), width(), height() - px(Leiste_Oben + Leiste_Hoehe));
  }
}

// The bar spans the window; print and close keep to its right end.
void Anzeige::Leiste_anordnen() {
  const int leistenbreite = width() - px(2 * Randeinheit);
  Frame1->setGeometry(px(Randeinheit), px(Leiste_Oben), leistenbreite, px(Leiste_Hoehe));
  const int schliessenLinks = leistenbreite - px(615) - px(200);
  Command1->move(schliessenLinks, px(160));
  Command6->move(schliessenLinks - px(615) - px(200), px(160));
}

void Anzeige::aktivieren() {
  aktuell_ = 1;
  anzahl_ = std::min(G.Seitenzaehler, Anzeige_Seitenplaetze);
  if (anzahl_ > 0) {
    Command6->setEnabled(G.Anzeige_Auswertung >= 1);
    Seite_anzeigen(1);
  } else {
    Command6->setEnabled(false);
    G.Seitenzaehler = 1;
    anzahl_ = 1;
    Picture1->setzen(nullptr, true);
    Picture1->setGeometry(0, px(Leiste_Oben + Leiste_Hoehe), width(), height() - px(Leiste_Oben + Leiste_Hoehe));
    Picture1->show();
    VScroll1->hide();
    HScroll1->hide();
  }
  Beschriftung();
  Command6->setToolTip(QStringLiteral("Ausdruck der angezeigten Seite auf ") + Druckername());
}

void Anzeige::Beschriftung() { Label1->setText(QStringLiteral("Seite %1 von %2").arg(aktuell_).arg(anzahl_)); }

void Anzeige::Seite_anzeigen(int seite) {
  if (seite > Anzeige_Seitenplaetze || seite < 1) return;
  Picture1->setzen(Vorschauseite(seite), false);
  Seite_platzieren();
  Picture1->show();
  VScroll1->setValue(0);
  HScroll1->setValue(0);
  Beschriftung();
}

// The page view at its designed size where the window has room for it; in a smaller
// window the view shrinks and the scroll bars reach every part of the page (mm steps).
void Anzeige::Seite_platzieren() {
  const QSize g = Vorschauseite_Groesse(aktuell_);
  const bool hoch = g.isValid() && g.width() < g.height();
  const int leiste = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int rand = px(Randeinheit);
  const int frei_oben = px(Leiste_Oben + Leiste_Hoehe) + rand / 2;
  int breite, hoehe, erreichbar; // view size; height of the page part to be reachable
  if (hoch) {
    breite = px(Bildbreite_Hoch);
    hoehe = height() - px(Leiste_Oben) - px(Leiste_Hoehe) - px(4 * Randeinheit);
  } else {
    breite = px(Bildbreite_Quer);
    hoehe = px(Bildhoehe_Quer);
  }
  erreichbar = hoehe;
  const int seitenbreite = g.isValid() ? g.width() : breite;
  breite = std::min(breite, width() - 2 * rand - leiste);
  const bool quer_rollen = breite < seitenbreite;
  hoehe = std::max(1, std::min(hoehe, height() - frei_oben - rand - (quer_rollen ? leiste : 0)));
  const bool hoch_rollen = hoch || hoehe < erreichbar;

  int links = (width() - (breite + rand)) / 2;
  links = std::max(0, std::min(links, width() - breite - leiste));
  int oben = (height() - hoehe) / 2 + px(200);
  oben = std::max(frei_oben, std::min(oben, height() - hoehe - (quer_rollen ? leiste : 0)));
  Picture1->setGeometry(links, oben, breite, hoehe);

  auto mm = [](int pixel) { return pixel * TwipsProPixel / TwipsProMm; };
  const double sichtbarMm = mm(hoehe);
  if (hoch_rollen) {
    VScroll1->setRange(0, hoch ? int(std::lround(297 - sichtbarMm - 15)) : int(std::ceil(mm(erreichbar - hoehe))));
    VScroll1->setPageStep(int(std::lround(sichtbarMm)));
    VScroll1->setSingleStep(25);
    VScroll1->setGeometry(links + breite, oben, leiste, hoehe);
    VScroll1->show();
  } else {
    VScroll1->setValue(0);
    VScroll1->hide();
  }
  if (quer_rollen) {
    HScroll1->setRange(0, int(std::ceil(mm(seitenbreite - breite))));
    HScroll1->setPageStep(int(std::lround(mm(breite))));
    HScroll1->setSingleStep(25);
    HScroll1->setGeometry(links, oben + hoehe, breite, leiste);
    HScroll1->show();
  } else {
    HScroll1->setValue(0);
    HScroll1->hide();
  }
}

void Anzeige::erste_Seite() {
  if (aktuell_ < 2) return QApplication::beep();
  aktuell_ = 1;
  Seite_anzeigen(aktuell_);
}

void Anzeige::Seite_zurueck() {
  if (aktuell_ < 2) return QApplication::beep();
  --aktuell_;
  Seite_anzeigen(aktuell_);
}

void Anzeige::Seite_vor() {
  if (aktuell_ >= anzahl_ || aktuell_ >= Anzeige_Seitenplaetze) return QApplication::beep();
  ++aktuell_;
  Seite_anzeigen(aktuell_);
}

void Anzeige::letzte_Seite() {
  if (aktuell_ >= anzahl_) return QApplication::beep();
  aktuell_ = anzahl_;
  Seite_anzeigen(aktuell_);
}

void Anzeige::drucken() {
  if (Meldung(QStringLiteral("Möchten Sie die angezeigte Auswertung auf ") + Druckername() +
                  QStringLiteral(" ausdrucken?"),
              Frage + JaNein) != AntwortJa)
    return;
  const int auswertung = G.Anzeige_Auswertung;
  if (auswertung < 10 || auswertung > 12) return;
  auto it = Nachdrucke().find(auswertung);
  if (it == Nachdrucke().end() || !it->second) return;
  if (auswertung == 10) G.Seitenzaehler = 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  it->second();
  QApplication::restoreOverrideCursor();
}

void Anzeige_zeigen(QWidget* eltern) {
  Anzeige fenster(eltern);
  Modal_zeigen(fenster); // through the one modal seam, so tests can drive it
}

void Nachdruck_anmelden(int auswertung, std::function<void()> lauf) {
  if (lauf) Nachdrucke()[auswertung] = std::move(lauf);
  else Nachdrucke().erase(auswertung);
}

} // namespace velkaro
