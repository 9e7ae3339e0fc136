/*
 * Shared helpers for building and running forms: wait displays, centring, button pictures, closing
 * rules and a painted colour gradient. Centring a form also takes away its close button and
 * installs an event filter that redirects the window manager's close to the form's own button. The
 * main window and the picture source are program-wide state, so both should be set before forms
 * and buttons are built. Buttons get a picture label whose own event filter follows the button's
 * state and width.
 */
#include "core/Formhilfen.h"

#include "core/Global.h"
#include "core/Meldungen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace velkaro {

// Qt stacks override cursors, so nested objects work: the wait cursor stays until the outermost
// one is destroyed.
Sanduhr::Sanduhr() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
Sanduhr::~Sanduhr() { QGuiApplication::restoreOverrideCursor(); }

// The window flags leave a title but no close button. User input is held back while the events are
// processed, so a click cannot start another action in the middle of this one.
Arbeitsanzeige::Arbeitsanzeige(const QString& text) {
  auto* l = new QLabel(text, Oberstes_Fenster(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  l->setObjectName(QStringLiteral("Arbeitsanzeige"));
  l->setWindowTitle(G.Programmtitel);
  l->setMargin(Pixel(300));
  l->setAlignment(Qt::AlignCenter);
  l->show();
  l->raise();
  fenster_ = l;
  // Drawn now, and the question box answered before it gone from the screen: the step
  // that follows holds the event loop.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  l->repaint();
}

Arbeitsanzeige::~Arbeitsanzeige() { delete fenster_.data(); }
namespace {
// The QPointer turns null when the main window is destroyed, so Hauptfenster() then returns null
// instead of a dangling pointer.
QPointer<QWidget>& hauptfenster() {
  static QPointer<QWidget> h;
  return h;
}

Befehlsbildquelle& bildquelle() {
  static Befehlsbildquelle q;
  return q;
}

// The window's own way out: its cancel or close button nearest to the window itself
// (a panel inside has buttons of the same names for its own work), "Abbrechen" before
// "Schließen" at the same depth.
QAbstractButton* schliessknopf(QWidget* form) {
  // The position in this list is the rank that decides between buttons at equal depth.
  static const QStringList namen = {QStringLiteral("Abbrechen"), QStringLiteral("Schließen"),
                                    QStringLiteral("Beenden"), QStringLiteral("OK")};
  QAbstractButton* best = nullptr;
  int best_tiefe = 0, best_rang = 0;
  for (QPushButton* b : form->findChildren<QPushButton*>()) {
    // isVisibleTo ignores whether the form itself is on screen, but drops buttons inside a hidden
    // panel.
    if (b->window() != form || !b->isVisibleTo(form)) continue;
    // The mnemonic sign and the leading spaces added by Button_gestalten are stripped first: "
    // &Abbrechen" gives rank 0. Other captions give -1.
    const int rang = int(namen.indexOf(QString(b->text()).remove(u'&').trimmed()));
    if (rang < 0) continue;
    int tiefe = 0;
    // A direct child of the form has depth 0, a button in a panel on it depth 1. An "OK" at depth
    // 0 therefore wins over an "Abbrechen" at depth 1.
    for (QWidget* w = b->parentWidget(); w && w != form; w = w->parentWidget()) ++tiefe;
    if (!best || tiefe < best_tiefe || (tiefe == best_tiefe && rang < best_rang)) {
      best = b;
      best_tiefe = tiefe;
      best_rang = rang;
    }
  }
  return best;
}

class Schliesswaechter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    // The window manager's close (its title-bar button, Alt+F4) does what the window's
    // own cancel or close button does, and nothing while that button is disabled.
    if (e->type() == QEvent::Close && e->spontaneous() && o == parent()) {
      e->ignore();
      auto* form = static_cast<QWidget*>(o);
      if (QAbstractButton* k = schliessknopf(form)) {
        // Queued, so that the click runs after this close event has been dealt with and not inside
        // it.
        if (k->isEnabled()) QMetaObject::invokeMethod(k, &QAbstractButton::click, Qt::QueuedConnection);
      } else if (auto* d = qobject_cast<QDialog*>(form)) {
        QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
      }
      return true;
    }
    // Escape that no field took would reject the dialog past its cancel handling.
    if (e->type() == QEvent::KeyPress && o == parent()) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) return true;
    }
    return false;
  }
};

constexpr const char* BildnummerEigenschaft = "Bildnummer";

// Keeps a button's picture in step with its state. Pictures come in pairs, the odd number for
// enabled and the next even one for disabled: 7 becomes 8 when the button is disabled and 7 again
// when it is enabled.
class Bildzwilling : public QObject {
public:
  Bildzwilling(QAbstractButton* knopf, QLabel* bild) : QObject(knopf), knopf_(knopf), bild_(bild) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (!bild_) return false;
    if (e->type() == QEvent::EnabledChange) {
      const int n = bild_->property(BildnummerEigenschaft).toInt();
      const int ungerade = n % 2 == 1 ? n : n - 1;
      const int neu = knopf_->isEnabled() ? ungerade : ungerade + 1;
      if (neu != n) {
        bild_->setProperty(BildnummerEigenschaft, neu);
        bild_->setPixmap(Befehlsbild(neu));
      }
    } else if (e->type() == QEvent::Resize) {
      lage();
    }
    return false;
  }
  // Runs once at set-up and again on every resize, because the left offset depends on the width: a
  // button 200 pixels wide puts the picture at x = 10.
  void lage() {
    // 75 twips below the top, 5 % of the width in, 375 x 255 twips.
    bild_->setGeometry(knopf_->width() * 5 / 100, Pixel(75), Pixel(375), Pixel(255));
  }

private:
  QAbstractButton* knopf_;
  QPointer<QLabel> bild_;
};

QRect bildschirm(const QWidget* w) {
  const QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}
} // namespace

void Hauptfenster_setzen(QWidget* fenster) { hauptfenster() = fenster; }
QWidget* Hauptfenster() { return hauptfenster(); }

void Form_initialisieren(QWidget* form, int breite, int hoehe) {
  // The size has to be set first, since centring works from it.
  form->resize(Pixel(breite), Pixel(hoehe));
  Form_zentrieren(form);
}

void Form_zentrieren(QWidget* form) {
  QWidget* haupt = Hauptfenster();
  const QRect schirm = bildschirm(haupt ? haupt : form);
  const QRect ueber = haupt ? haupt->frameGeometry() : schirm;
  const QSize g = form->frameGeometry().size();
  // With the main window at x = 100 and 800 wide, a form 400 wide lands at (800 - 400) / 2 + 100 =
  // 300.
  int links = (ueber.width() - g.width()) / 2 + ueber.left();
  int oben = (ueber.height() - g.height()) / 2 + ueber.top();
  // QRect::right() is left + width - 1, hence the + 1.
  if (links + g.width() > schirm.right() + 1) links = schirm.right() + 1 - g.width();
  if (oben + g.height() > schirm.bottom() + 1) oben = schirm.bottom() + 1 - g.height();
  // Left and top are corrected last, so a form larger than the screen keeps its upper left corner
  // in view.
  if (links < schirm.left()) links = schirm.left();
  if (oben < schirm.top()) oben = schirm.top();
  form->move(links, oben);
  if (haupt) form->setWindowIcon(haupt->windowIcon());
  Schliessen_entfernen(form);
}

void Schliessen_entfernen(QWidget* form) {
  // The property makes repeated centring harmless: without it each call would add another event
  // filter.
  if (form->property("ohneSchliessen").toBool()) return;
  form->setProperty("ohneSchliessen", true);
  const bool sichtbar = form->isVisible();
  form->setWindowFlags((form->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~Qt::WindowCloseButtonHint);
  // setWindowFlags hides a visible window, so it has to be shown again.
  if (sichtbar) form->show();
  form->installEventFilter(new Schliesswaechter(form));
}

void Befehlsbilder_setzen(Befehlsbildquelle quelle) { bildquelle() = std::move(quelle); }

// Without a source the result is a null pixmap, and buttons simply have no picture.
QPixmap Befehlsbild(int nummer) { return bildquelle() ? bildquelle()(nummer) : QPixmap(); }

QPushButton* Befehlsknopf(QWidget* form, const QString& name, const QString& text, int nummer, const QString& bildname) {
  auto* knopf = new QPushButton(text, form);
  knopf->setObjectName(name);
  knopf->setAutoDefault(false); // Enter moves between fields, it does not press a button
  auto* bild = new QLabel(form);
  bild->setObjectName(bildname);
  Button_gestalten(knopf, nummer, bild);
  return knopf;
}

// The leading stretch pushes the buttons to the right. The layout has no parent yet; the caller
// has to add it to a form or another layout.
QHBoxLayout* Knopfleiste(std::initializer_list<QWidget*> knoepfe) {
  auto* leiste = new QHBoxLayout;
  leiste->addStretch();
  for (QWidget* k : knoepfe) leiste->addWidget(k);
  return leiste;
}

// Opens a gap by moving the direct children that start at or beyond ab_x. With ab_x 300 and
// breiter 50, a child at x = 300 goes to 350, one at 299 stays, and the form grows by 50.
void Platz_schaffen(QWidget* form, int ab_x, int breiter) {
  if (breiter <= 0) return;
  for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->isWindow() && w->x() >= ab_x) w->move(w->x() + breiter, w->y());
  form->resize(form->width() + breiter, form->height());
}

void Bildknopf_gestalten(QAbstractButton* knopf, int nummer) {
  const QPixmap aktiv = Befehlsbild(nummer);
  QIcon bild;
  bild.addPixmap(aktiv, QIcon::Normal);
  // An even number has no partner and serves for both states.
  bild.addPixmap(Befehlsbild(nummer % 2 == 1 ? nummer + 1 : nummer), QIcon::Disabled);
  knopf->setIcon(bild);
  if (aktiv.isNull()) return;
  knopf->setIconSize(aktiv.size());
  knopf->setMinimumSize(knopf->sizeHint());
}

void Button_gestalten(QAbstractButton* knopf, int nummer, QLabel* bildfeld) {
  // The spaces make room for the picture. Trimming first keeps them from piling up when the button
  // is styled again.
  knopf->setText(QStringLiteral("       ") + knopf->text().trimmed());
  // Only the first call for a label gets here; later calls just change the picture, so no second
  // filter is installed.
  if (bildfeld->parentWidget() != knopf) {
    bildfeld->setParent(knopf);
    bildfeld->setAttribute(Qt::WA_TransparentForMouseEvents);
    bildfeld->setScaledContents(true);
    auto* zwilling = new Bildzwilling(knopf, bildfeld);
    knopf->installEventFilter(zwilling);
    zwilling->lage();
    // setParent hides the label, so it needs an explicit show.
    bildfeld->show();
  }
  bildfeld->setProperty(BildnummerEigenschaft, nummer);
  bildfeld->setPixmap(Befehlsbild(nummer));
}

void Combo_auswaehlen(QComboBox* box, int modus, const QString& text, int index, int64_t nummer) {
  // Clearing first means that no match, or an index out of range, leaves nothing chosen. Mode 2
  // selects by index, mode 3 by item data, any other by text regardless of case; the first match
  // wins.
  box->setCurrentIndex(-1);
  if (modus == 2) {
    if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
    return;
  }
  for (int i = 0; i < box->count(); ++i) {
    const bool passt = modus == 3 ? box->itemData(i).toLongLong() == nummer
                                  : box->itemText(i).compare(text, Qt::CaseInsensitive) == 0;
    if (passt) {
      box->setCurrentIndex(i);
      return;
    }
  }
}

void Rahmen_zentrieren(QWidget* form, QWidget* rahmen, int breite, int hoehe) {
  // Never smaller than what it holds needs: option texts in a larger font stay whole.
  rahmen->resize(QSize(Pixel(breite), Pixel(hoehe)).expandedTo(rahmen->sizeHint()));
  const QSize aussen = form->frameGeometry().size();
  const int links = (aussen.width() - rahmen->width()) / 2;
  int oben = (aussen.height() - rahmen->height()) / 2;
  if (aussen.height() - rahmen->height() < Pixel(400)) oben -= Pixel(200);
  rahmen->move(links, oben);
  // Opaque, so that the form's captions beneath do not show through the panel.
  rahmen->setAutoFillBackground(true);
  rahmen->raise();
}

void Abbruch_bestaetigen(bool& darf_abbrechen, bool ungespeichert) {
  if (!ungespeichert) {
    darf_abbrechen = true;
    return;
  }
  darf_abbrechen = Meldung(QStringLiteral("Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten "
                                          "Sie trotzdem abbrechen?"),
                           Frage + JaNein) == AntwortJa;
}

bool Schliessen_bestaetigen(bool& bestaetigt, bool ungespeichert) {
  // A yes is remembered in bestaetigt, so a later call does not ask again; after a no the next
  // call does.
  if (!bestaetigt) Abbruch_bestaetigen(bestaetigt, ungespeichert);
  return bestaetigt;
}

} // namespace velkaro

namespace velkaro {
namespace {
// A tiefe of 0 means not yet determined. The first gradient painted fixes both values for the
// whole program run.
struct Stufen {
  int tiefe = 0;
  int anzahl = 0;
};
Stufen& Farbverlauf_Stufen() {
  static Stufen s;
  return s;
}

// Hundredths to a whole colour value, to the nearest (values are never negative).
int kanal(int64_t wert) { return static_cast<int>(std::clamp<int64_t>(wert, 0, 255)); }
// 12749 gives 127 and 12750 gives 128.
int gerundet(int64_t hundertstel) { return kanal((hundertstel + 50) / 100); }
// Rounds towards minus infinity, where C++ division rounds towards zero: -25400 / 256 gives -99
// with a remainder, so the result is -100.
int64_t abgerundet(int64_t zaehler, int64_t nenner) {
  const int64_t q = zaehler / nenner;
  return (zaehler % nenner != 0 && (zaehler < 0) != (nenner < 0)) ? q - 1 : q;
}
} // namespace

// Red sits in the lowest byte, then green, then blue, so 0x0000FF is pure red.
int Farbanteil_Rot(uint32_t f) { return static_cast<int>(f & 0xFF); }
int Farbanteil_Gruen(uint32_t f) { return static_cast<int>((f >> 8) & 0xFF); }
int Farbanteil_Blau(uint32_t f) { return static_cast<int>((f >> 16) & 0xFF); }

// Paints bands from the bottom up, moving from farbe2 towards farbe1. Any richtung other than 1
// paints nothing.
void Farbverlauf(QPainter& maler, const QSize& flaeche, uint32_t farbe1, uint32_t farbe2, int richtung) {
  if (richtung != 1) return;
  Stufen& st = Farbverlauf_Stufen();
  if (st.tiefe == 0) {
    st.tiefe = maler.device() ? maler.device()->depth() : 32;
    switch (st.tiefe) {
    case 4:
    case 8: st.anzahl = 64; break;
    case 15: st.anzahl = 32; break;
    case 16:
    case 24:
    case 32: st.anzahl = 256; break;
    default:
      st.tiefe = 4;
      st.anzahl = 64;
      break;
    }
  }
  const int n = st.anzahl;
  const int64_t H = flaeche.height();
  const int c1[3] = {Farbanteil_Rot(farbe1), Farbanteil_Gruen(farbe1), Farbanteil_Blau(farbe1)};
  const int c2[3] = {Farbanteil_Rot(farbe2), Farbanteil_Gruen(farbe2), Farbanteil_Blau(farbe2)};
  // Everything in hundredths, as whole numbers.
  int64_t schritt[3], farbe[3];
  for (int k = 0; k < 3; ++k) {
    // The + 1 lets the last band reach the target: from 0 to 255 in 256 bands the step is 25600 /
    // 256 = 100, and after 255 steps the value is 255.
    schritt[k] = abgerundet((c1[k] - c2[k] + 1) * int64_t{100}, n);
    farbe[k] = c2[k] * int64_t{100};
  }
  const int64_t band = abgerundet(H * 100, n); // hundredths of a pixel
  int64_t oben_vorher = H;
  for (int i = 0; i < n; ++i) {
    const int64_t oben = H - (i * band + 50) / 100;
    // On low surfaces several bands round to the same row. At height 100 a band is 39 hundredths,
    // so band 1 still ends at row 100 and is skipped, and band 2 paints row 99.
    if (oben < oben_vorher)
      maler.fillRect(QRect(0, static_cast<int>(oben), flaeche.width(), static_cast<int>(oben_vorher - oben)),
                     QColor(gerundet(farbe[0]), gerundet(farbe[1]), gerundet(farbe[2])));
    oben_vorher = oben;
    if (i < n - 1)
      for (int k = 0; k < 3; ++k) farbe[k] += schritt[k];
  }
  // Rounding the band height down leaves a strip at the top. At height 300 a band is 117
  // hundredths, the last one ends at row 2, and the two rows above it take the last band's colour.
  if (oben_vorher > 0)
    maler.fillRect(QRect(0, 0, flaeche.width(), static_cast<int>(oben_vorher)),
                   QColor(kanal(farbe[0] / 100), kanal(farbe[1] / 100), kanal(farbe[2] / 100)));
}

} // namespace velkaro
