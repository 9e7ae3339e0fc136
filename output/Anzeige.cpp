/*
 * Shows recorded report pages in a modal window, one at a time, scaled to the window and scrolled
 * in millimetres. The page count is read from G.Seitenzaehler when the window is shown, so a
 * report must have stored its pages by then. Paging moves aktuell_, fetches that page from the
 * shared store and lays it out; the drawing widget keeps a plain pointer into the store. Printing
 * again goes through callbacks registered per report number and picked by G.Anzeige_Auswertung.
 * Destroying the window empties the store.
 */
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
// Rounds each value by itself: 975 twips are 65 pixels, 615 are 41 and 100 are 7 (from 6.67).
int px(double twips) { return int(std::lround(twips / TwipsProPixel)); }

// Margin in twips, like the bar measures below.
constexpr int Randeinheit = 100;
// The bar ends at 860 twips, which is 57 pixels; the page area starts there.
constexpr int Leiste_Oben = 60, Leiste_Hoehe = 800;
// The bar up to the last-page button, then print and close with their gaps.
constexpr int Leiste_Mindestbreite = 5760 + 975 + 3 * 200 + 2 * 615;

// Held inside a function so that the map exists at the first call, even if a report registers
// during static initialisation.
std::map<int, std::function<void()>>& Nachdrucke() {
  static std::map<int, std::function<void()>> n;
  return n;
}

// The first QMainWindow among the top-level widgets, or null when there is none.
QWidget* Hauptfenster() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<QMainWindow*>(w)) return h;
  return nullptr;
}

} // namespace

// The visible page: one stored page at `mass` pixels per mm, moved up by the scroll
// value (mm).
class Seitenansicht : public QWidget {
public:
  using QWidget::QWidget;
  // Takes no ownership: the page must stay in the store until another one is set. With leer set,
  // the notice is painted instead of a page. The offset starts again at the top.
  void setzen(const Gespeicherte_Seite* seite, bool leer) {
    seite_ = seite;
    leer_ = leer;
    versatz_ = 0;
    update();
  }
  void massstab(double pxProMm) {
    mass_ = pxProMm;
    update();
  }
  // The offset is kept in millimetres, so it means the same place on the sheet after the scale has
  // changed.
  void verschieben(int mm) {
    versatz_ = mm;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Tested before the page pointer: an empty report shows the notice, while a missing page
    // without this flag leaves a white sheet.
    if (leer_) {
      QFont f(QStringLiteral("Arial"));
      f.setPointSize(14);
      p.setFont(f);
      p.setPen(QColor(128, 0, 0));
      p.drawText(QPoint(px(1800), px(4200)),
                 QStringLiteral("Die von Ihnen gewählte Auswertung ergibt keine anzeigbaren Seiten."));
      return;
    }
    if (!seite_) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Must come before the scaling, because the offset is already in widget pixels (millimetres
    // times pixels per mm) and would otherwise be scaled a second time.
    p.translate(0, -versatz_ * mass_);
    // From the page's own resolution to the shown one: a page recorded at 600 dpi has 23.62 pixels
    // per mm, so at 3 pixels per mm the factor is 0.127.
    const double faktor = mass_ / seite_->pxProMm;
    if (faktor != 1) p.scale(faktor, faktor);
    seite_->zeichnen(p);
  }

private:
  // Owned by the page store, not by this widget.
  const Gespeicherte_Seite* seite_ = nullptr;
  bool leer_ = false;
  double mass_ = Bildschirm_pxProMm;
  int versatz_ = 0;
};

Anzeige::Anzeige(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Anzeige"));
  setWindowTitle(QStringLiteral("Ausgabeanzeige"));
  // Always the main window's place and size, whatever an earlier preview was made.
  setProperty("Groesse_merken", false);
  // It covers the main window, not the dialog that opened it: a list dialog is far too
  // small for a page.
  QWidget* haupt = Hauptfenster();
  // With no main window, the window of the calling widget gives place and size; without that too,
  // a fixed size is used.
  if (!haupt && eltern) haupt = eltern->window();
  // Never so small that the buttons run into each other.
  setMinimumSize(px(Leiste_Mindestbreite + 2 * Randeinheit), px(Leiste_Oben + Leiste_Hoehe) + 150);
  // The minimum size is already set, so a smaller main window cannot squeeze the preview below
  // about 584 by 207 pixels.
  if (haupt) {
    setWindowIcon(haupt->windowIcon());
    setGeometry(haupt->geometry());
  } else {
    resize(1024, 768);
  }

  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  // Places a button inside the bar, with position and size in twips relative to the bar.
  auto knopf = [this](const char* name, const QString& text, const QString& tipp, int links, int oben, int breite,
                      int hoehe) {
    auto* b = new QPushButton(text, Frame1);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tipp);
    b->setGeometry(px(links), px(oben), px(breite), px(hoehe));
    // Buttons in a QDialog are auto-default unless told otherwise, and Return would then press one
    // of them.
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

  // The left position 0 is provisional; Leiste_anordnen moves this button and the print button to
  // the right end.
  Command1 = knopf("Command1", QString(), QStringLiteral("Abbrechen der Anzeige"), 0, 160, 615, 615);
  Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Gets its tooltip in aktivieren, because it names the printer current at that time.
  Command6 = knopf("Command6", QString(), QString(), 0, 160, 615, 615);
  Command6->setIcon(
      QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileDialogDetailedView)));

  // Page and scroll bar stay hidden until the window is shown and it is known whether there are
  // pages.
  Picture1 = new Seitenansicht(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->hide();
  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->hide();
  Leiste_anordnen();

  connect(Command2, &QPushButton::clicked, this, &Anzeige::erste_Seite);
  connect(Command4, &QPushButton::clicked, this, &Anzeige::Seite_zurueck);
  connect(Command5, &QPushButton::clicked, this, &Anzeige::Seite_vor);
  connect(Command3, &QPushButton::clicked, this, &Anzeige::letzte_Seite);
  connect(Command6, &QPushButton::clicked, this, &Anzeige::drucken);
  connect(Command1, &QPushButton::clicked, this, &Anzeige::close);
  // The scroll bar counts millimetres, so its value is passed on unconverted.
  connect(VScroll1, &QScrollBar::valueChanged, this, [this](int mm) { Picture1->verschieben(mm); });
}

// The store is shared, so this drops every preview page; a page pointer fetched earlier is invalid
// afterwards.
Anzeige::~Anzeige() { Vorschauseiten_freigeben(); }

// The page count and report number are read here and not in the constructor, so they are those
// valid when the window appears.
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

// Before the first display the page widget is hidden and just the bar is arranged.
void Anzeige::resizeEvent(QResizeEvent* ereignis) {
  QDialog::resizeEvent(ereignis);
  Leiste_anordnen();
  if (Picture1->isVisible()) {
    // The count alone does not decide: an empty report is counted as one page but has none stored.
    // Its notice then fills the area below the bar.
    if (anzahl_ > 0 && Vorschauseite(aktuell_)) Seite_platzieren();
    else Picture1->setGeometry(0, px(Leiste_Oben + Leiste_Hoehe), width(), height() - px(Leiste_Oben + Leiste_Hoehe));
  }
}

// The bar spans the window; print and close keep to its right end.
void Anzeige::Leiste_anordnen() {
  const int leistenbreite = width() - px(2 * Randeinheit);
  Frame1->setGeometry(px(Randeinheit), px(Leiste_Oben), leistenbreite, px(Leiste_Hoehe));
  // Worked out from the right edge: in a window 1024 pixels wide the bar has 1011, close starts at
  // 957 and print at 903.
  const int schliessenLinks = leistenbreite - px(615) - px(200);
  Command1->move(schliessenLinks, px(160));
  Command6->move(schliessenLinks - px(615) - px(200), px(160));
}

void Anzeige::aktivieren() {
  aktuell_ = 1;
  // A recording that overflowed leaves the counter one above the limit, so it is cut to the pages
  // that exist.
  anzahl_ = std::min(G.Seitenzaehler, Anzeige_Seitenplaetze);
  if (anzahl_ > 0) {
    Command6->setEnabled(G.Anzeige_Auswertung >= 1);
    Seite_anzeigen(1);
  } else {
    Command6->setEnabled(false);
    // The empty report counts as one page, so the label reads "Seite 1 von 1" and the paging
    // buttons just beep.
    G.Seitenzaehler = 1;
    anzahl_ = 1;
    Picture1->setzen(nullptr, true);
    Picture1->setGeometry(0, px(Leiste_Oben + Leiste_Hoehe), width(), height() - px(Leiste_Oben + Leiste_Hoehe));
    Picture1->show();
    VScroll1->hide();
  }
  Beschriftung();
  // Druckername looks at the installed printers again, unless a job is running, so the tooltip
  // names the one a reprint would go to.
  Command6->setToolTip(QStringLiteral("Ausdruck der angezeigten Seite auf ") + Druckername());
}

void Anzeige::Beschriftung() { Label1->setText(QStringLiteral("Seite %1 von %2").arg(aktuell_).arg(anzahl_)); }

// Layout and label go by aktuell_, not by the argument, so the paging methods set aktuell_ before
// they call this. Numbers outside the store are ignored.
void Anzeige::Seite_anzeigen(int seite) {
  if (seite > Anzeige_Seitenplaetze || seite < 1) return;
  Picture1->setzen(Vorschauseite(seite), false);
  Seite_platzieren();
  Picture1->show();
  // setzen has already put the page back at its top; the bar has to follow, or its handle would
  // show the previous page's position.
  VScroll1->setValue(0);
  Beschriftung();
}

// The sheet as printed, at its size on a 96 dpi screen, or narrower so that it fits the
// window's width; what is lower than the window scrolls (mm steps).
void Anzeige::Seite_platzieren() {
  const Gespeicherte_Seite* seite = Vorschauseite(aktuell_);
  // Without a stored page the layout assumes A4 landscape.
  const QSizeF format = seite ? seite->Format() : QSizeF(297, 210);
  const int leiste = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int rand = px(Randeinheit);
  const int frei_oben = px(Leiste_Oben + Leiste_Hoehe) + rand / 2;
  // The scroll bar's width is taken off whether or not the bar is needed, so its appearing does
  // not change the scale. Example: at 584 pixels with a bar of 16, an A4 portrait sheet gets (584
  // - 14 - 16) / 210 = 2.64 pixels per mm, if the screen scale is not smaller.
  const double mass = std::min(Bildschirm_pxProMm, (width() - 2 * rand - leiste) / format.width());
  const int breite = std::max(1, int(format.width() * mass));
  const int seitenhoehe = int(std::ceil(format.height() * mass));
  // As much of the sheet as fits above the bottom margin, but at least one pixel in a very low
  // window.
  const int hoehe = std::max(1, std::min(seitenhoehe, height() - frei_oben - rand));
  // Centres the sheet together with the space kept for the scroll bar.
  const int links = std::max(0, (width() - breite - leiste) / 2);
  Picture1->setGeometry(links, frei_oben, breite, hoehe);
  Picture1->massstab(mass);
  if (hoehe < seitenhoehe) {
    // Rounded up so the last part of a millimetre can be reached: a sheet 1123 pixels high in a
    // view of 700 at 3.78 pixels per mm gives 423 / 3.78, so 112 steps.
    VScroll1->setRange(0, int(std::ceil((seitenhoehe - hoehe) / mass)));
    // One page step moves by the visible height, 185 mm in the same example.
    VScroll1->setPageStep(std::max(1, int(std::lround(hoehe / mass))));
    VScroll1->setSingleStep(25);
    VScroll1->setGeometry(links + breite, frei_oben, leiste, hoehe);
    VScroll1->show();
  } else {
    // Reset before hiding: the change of value moves the sheet back to its top. Otherwise, after
    // the window is enlarged, it would stay shifted with no bar to move it.
    VScroll1->setValue(0);
    VScroll1->hide();
  }
}

// On the first page it beeps and leaves the display untouched; the other paging methods do the
// same at their ends.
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

// Needs no check against the store's limit, because anzahl_ was cut to it in aktivieren.
void Anzeige::letzte_Seite() {
  if (aktuell_ >= anzahl_) return QApplication::beep();
  aktuell_ = anzahl_;
  Seite_anzeigen(aktuell_);
}

// Asks first, then runs the report registered for the shown number. The report is produced anew
// for the printer; the stored preview pages are not sent.
void Anzeige::drucken() {
  if (Meldung(QStringLiteral("Möchten Sie die angezeigte Auswertung auf ") + Druckername() +
                  QStringLiteral(" ausdrucken?"),
              Frage + JaNein) != AntwortJa)
    return;
  const int auswertung = G.Anzeige_Auswertung;
  if (auswertung < 10 || auswertung > 12) return;
  auto it = Nachdrucke().find(auswertung);
  // A number in the range may have nothing registered, and then nothing happens.
  if (it == Nachdrucke().end() || !it->second) return;
  // Report 10 starts with the page counter at zero; for 11 and 12 the counter is left as it is
  // here.
  if (auswertung == 10) G.Seitenzaehler = 0;
  // Override cursors are stacked, so this one needs exactly one matching restore after the run.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  it->second();
  QApplication::restoreOverrideCursor();
}

// The window lives on the stack, so its destructor has released the preview pages by the time this
// returns.
void Anzeige_zeigen(QWidget* eltern) {
  Anzeige fenster(eltern);
  Modal_zeigen(fenster); // through the one modal seam, so tests can drive it
}

// Registering a number again replaces the earlier callback.
void Nachdruck_anmelden(int auswertung, std::function<void()> lauf) {
  if (lauf) Nachdrucke()[auswertung] = std::move(lauf);
  else Nachdrucke().erase(auswertung);
}

} // namespace velkaro
