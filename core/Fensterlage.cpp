#include "core/Fensterlage.h"

#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Ini.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace velkaro {
namespace {

QString datei() { return QString::fromLatin1(Fensterlagendatei); }
// One section per signed-on user: two users at one workstation keep their own.
QString abschnitt() { return QStringLiteral("Fenster_") + G.Benutzername; }

QString fenstername(const QWidget* f) {
  return f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
}

QHeaderView* kopf_von(QAbstractItemView* a) {
  if (auto* t = qobject_cast<QTreeView*>(a)) return t->header();
  if (auto* t = qobject_cast<QTableView*>(a)) return t->horizontalHeader();
  return nullptr;
}

// The key of a list's widths: its window, its name and the kind of rows it shows now.
QString schluessel(QWidget* fenster, QAbstractItemView* a, int nummer) {
  const QString name = a->objectName().isEmpty() ? QStringLiteral("Liste%1").arg(nummer) : a->objectName();
  const QString art = a->property("Listenart").toString();
  return fenstername(fenster) + u'_' + name + (art.isEmpty() ? QString() : u'_' + art);
}

struct Liste {
  QAbstractItemView* ansicht;
  QHeaderView* kopf;
  QString schluessel;
};

std::vector<Liste> listen(QWidget* fenster) {
  std::vector<Liste> l;
  int nummer = 0;
  for (QAbstractItemView* a : fenster->findChildren<QAbstractItemView*>()) {
    QHeaderView* kopf = kopf_von(a);
    if (!kopf) continue;
    l.push_back({a, kopf, schluessel(fenster, a, nummer)});
    ++nummer;
  }
  return l;
}

// A window may say that its size is not kept (the preview takes the main window's).
bool groesse_veraenderbar(const QWidget* f) {
  const QVariant merken = f->property("Groesse_merken");
  return f->minimumSize() != f->maximumSize() && (!merken.isValid() || merken.toBool());
}

// Columns the user set by hand keep their width; the others follow their content.
QSet<int> von_hand(const QAbstractItemView* a) {
  QSet<int> s;
  for (const QVariant& v : a->property("Spalten_von_Hand").toList()) s.insert(v.toInt());
  return s;
}
void von_hand_setzen(QAbstractItemView* a, const QSet<int>& s) {
  QVariantList l;
  for (int i : s) l << i;
  a->setProperty("Spalten_von_Hand", l);
}

// Never narrower than caption and content, but a column set by hand keeps its width.
void spalten_anpassen(QAbstractItemView* a, QHeaderView* k) {
  const QSet<int> hand = von_hand(a);
  a->setProperty("Spalten_passend", true);
  for (int i = 0; i < k->count(); ++i) {
    if (hand.contains(i) || k->isSectionHidden(i) || k->sectionSize(i) == 0) continue;
    const int noetig = std::max(k->sectionSizeHint(i), a->sizeHintForColumn(i));
    if (noetig > k->sectionSize(i)) k->resizeSection(i, noetig);
  }
  a->setProperty("Spalten_passend", false);
}

void spalten_einrichten(const Liste& l) {
  QHeaderView* k = l.kopf;
  for (int i = 0; i < k->count(); ++i)
    if (k->sectionResizeMode(i) == QHeaderView::Fixed || k->sectionResizeMode(i) == QHeaderView::ResizeToContents)
      k->setSectionResizeMode(i, QHeaderView::Interactive);
  const QStringList breiten = INI_lesen(abschnitt(), l.schluessel, QString(), datei()).split(u';', Qt::SkipEmptyParts);
  QSet<int> hand;
  if (breiten.size() == k->count()) {
    l.ansicht->setProperty("Spalten_passend", true);
    for (int i = 0; i < k->count(); ++i) {
      // "*" marks a width the user set by hand.
      QString b = breiten[i];
      if (b.endsWith(u'*')) {
        b.chop(1);
        hand.insert(i);
      }
      if (const int w = b.toInt(); w > 0 && !k->isSectionHidden(i)) k->resizeSection(i, w);
    }
    l.ansicht->setProperty("Spalten_passend", false);
  }
  von_hand_setzen(l.ansicht, hand);
  spalten_anpassen(l.ansicht, k);
  // A hidden list measures only part of its rows: it is fitted again when shown.
  if (!l.ansicht->isVisible()) l.ansicht->setProperty("Anpassung_beim_Zeigen", true);
}

void breiten_merken(const Liste& l) {
  const QSet<int> hand = von_hand(l.ansicht);
  QStringList breiten;
  for (int i = 0; i < l.kopf->count(); ++i)
    breiten << QString::number(l.kopf->sectionSize(i)) + (hand.contains(i) ? QStringLiteral("*") : QString());
  INI_schreiben(abschnitt(), l.schluessel, breiten.join(u';'), datei());
}

void merken(QWidget* fenster) {
  // A layout that cannot be kept is no reason to bother the user.
  try {
    if (groesse_veraenderbar(fenster))
      INI_schreiben(abschnitt(), fenstername(fenster) + QStringLiteral("_Groesse"),
                    QStringLiteral("%1x%2").arg(fenster->width()).arg(fenster->height()), datei());
    for (const Liste& l : listen(fenster)) breiten_merken(l);
  } catch (const Fehler&) {
  }
}

// Fits the columns of a list filled while it was hidden once it is shown.
class Listenzeigewaechter : public QObject {
public:
  explicit Listenzeigewaechter(QAbstractItemView* a) : QObject(a), ansicht_(a) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == ansicht_ && e->type() == QEvent::Show && ansicht_->property("Anpassung_beim_Zeigen").toBool()) {
      ansicht_->setProperty("Anpassung_beim_Zeigen", false);
      if (QHeaderView* k = kopf_von(ansicht_)) spalten_anpassen(ansicht_, k);
    }
    return false;
  }

private:
  QAbstractItemView* ansicht_;
};

// Fits a list's columns whenever rows come or change: once per turn of the event
// loop, however many rows a fill adds one by one.
void beobachten(QAbstractItemView* a) {
  QAbstractItemModel* m = a->model();
  if (!m || a->property("Beobachtetes_Modell").value<QObject*>() == m) return;
  a->setProperty("Beobachtetes_Modell", QVariant::fromValue<QObject*>(m));
  // Held as a plain object: a signal may still come while the list is being destroyed
  // (its children go while it is no more than a widget), and then it is no list.
  QPointer<QObject> wache(a);
  const auto liste = [wache] { return qobject_cast<QAbstractItemView*>(wache.data()); };
  const auto anpassen = [liste] {
    QAbstractItemView* ansicht = liste();
    if (!ansicht || ansicht->property("Anpassung_vorgemerkt").toBool()) return;
    ansicht->setProperty("Anpassung_vorgemerkt", true);
    QTimer::singleShot(0, ansicht, [liste] {
      QAbstractItemView* ansicht = liste();
      if (!ansicht) return;
      ansicht->setProperty("Anpassung_vorgemerkt", false);
      QHeaderView* k = kopf_von(ansicht);
      if (!k) return;
      // A list filled on a hidden page is fitted when it is shown.
      if (ansicht->isVisible()) spalten_anpassen(ansicht, k);
      else ansicht->setProperty("Anpassung_beim_Zeigen", true);
    });
  };
  if (!a->property("Zeigen_beobachtet").toBool()) {
    a->setProperty("Zeigen_beobachtet", true);
    a->installEventFilter(new Listenzeigewaechter(a));
  }
  QObject::connect(m, &QAbstractItemModel::rowsInserted, a, anpassen);
  QObject::connect(m, &QAbstractItemModel::modelReset, a, anpassen);
  QObject::connect(m, &QAbstractItemModel::layoutChanged, a, anpassen);
  QObject::connect(m, &QAbstractItemModel::dataChanged, a, anpassen);
  if (QHeaderView* k = kopf_von(a); k && !a->property("Handbreiten_beobachtet").toBool()) {
    a->setProperty("Handbreiten_beobachtet", true);
    QObject::connect(k, &QHeaderView::sectionResized, a, [liste, k](int spalte, int, int) {
      // Widths set by the program (fitting, kept widths, a window's shares of its
      // list) come while "Spalten_passend" is set or before the list is shown; a
      // stretched column follows the list's width.
      QAbstractItemView* ansicht = liste();
      if (!ansicht || ansicht->property("Spalten_passend").toBool() || !ansicht->isVisible()) return;
      if (k->sectionResizeMode(spalte) == QHeaderView::Stretch) return;
      if (k->stretchLastSection() && k->visualIndex(spalte) == k->count() - 1 - k->hiddenSectionCount()) return;
      QSet<int> s = von_hand(ansicht);
      s.insert(spalte);
      von_hand_setzen(ansicht, s);
    });
  }
}

QRect verfuegbar(const QWidget* fenster);

// The room the window manager's frame takes around a window: the window's own once it
// is framed, else the main window's.
QSize rahmenzusatz(const QWidget* fenster) {
  const QSize eigen = fenster->frameGeometry().size() - fenster->size();
  if (!eigen.isEmpty()) return eigen;
  const QWidget* haupt = Hauptfenster();
  if (haupt && haupt != fenster && haupt->isVisible()) return haupt->frameGeometry().size() - haupt->size();
  return eigen;
}

// A window that cannot shrink to the room gets its content into a scrolling area, so
// that every control stays within reach.
void rollbar_machen(QWidget* fenster) {
  if (fenster->property("Rollbar").toBool() || qobject_cast<QMainWindow*>(fenster)) return;
  fenster->setProperty("Rollbar", true);
  auto* innen = new QWidget;
  innen->setObjectName(QStringLiteral("Rollinhalt"));
  if (QLayout* l = fenster->layout()) {
    // The layout moves over with the widgets it holds.
    innen->setLayout(l);
  } else {
    // Controls placed by position: the area keeps room for all of them.
    const QRect kinder = fenster->childrenRect();
    innen->setMinimumSize(std::max(0, kinder.right() + 1), std::max(0, kinder.bottom() + 1));
    for (QWidget* w : fenster->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isWindow()) continue;
      const bool verborgen = w->isHidden();
      const QRect lage = w->geometry();
      w->setParent(innen);
      w->setGeometry(lage);
      w->setVisible(!verborgen);
    }
  }
  auto* flaeche = new QScrollArea;
  flaeche->setObjectName(QStringLiteral("Rollflaeche"));
  flaeche->setFrameShape(QFrame::NoFrame);
  flaeche->setWidgetResizable(true);
  flaeche->setWidget(innen);
  auto* neu = new QVBoxLayout(fenster);
  neu->setContentsMargins(0, 0, 0, 0);
  neu->addWidget(flaeche);
}

// A window whose frame reaches beyond the available area, whatever gave it its size
// (its design, a kept size, its content), is made smaller, scrolling where it cannot
// shrink, and moved in.
void in_den_bildschirm(QWidget* fenster) {
  if (!fenster->isWindow() || fenster->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // Drawn without a screen (the pictures of the manual, tests) only a kept size is held
  // to the area: no one looks at it.
  if (QGuiApplication::platformName() == QStringLiteral("offscreen") &&
      !fenster->property("Groesse_wiederhergestellt").toBool())
    return;
  const QRect schirm = verfuegbar(fenster);
  if (!schirm.isValid()) return;
  const QSize zusatz = rahmenzusatz(fenster);
  const QRect rahmen(fenster->frameGeometry().topLeft(), fenster->size() + zusatz);
  if (schirm.contains(rahmen)) return;
  const QSize platz = schirm.size() - zusatz;
  QSize groesse = fenster->size().boundedTo(platz);
  QSize noetig = fenster->minimumSize().expandedTo(fenster->minimumSizeHint());
  // Controls placed by position need the room they stand in.
  if (!fenster->layout())
    noetig = noetig.expandedTo(QSize(fenster->childrenRect().right() + 1, fenster->childrenRect().bottom() + 1));
  if (noetig.width() > platz.width() || noetig.height() > platz.height()) {
    rollbar_machen(fenster);
    fenster->setMinimumSize(0, 0);
  }
  groesse = groesse.expandedTo(fenster->minimumSize());
  if (groesse != fenster->size()) fenster->resize(groesse);
  const QSize aussen = fenster->size() + zusatz;
  const int x = std::clamp(rahmen.x(), schirm.left(), std::max(schirm.left(), schirm.right() + 1 - aussen.width()));
  const int y = std::clamp(rahmen.y(), schirm.top(), std::max(schirm.top(), schirm.bottom() + 1 - aussen.height()));
  fenster->move(x, y);
}

class Lagewaechter : public QObject {
public:
  explicit Lagewaechter(QWidget* fenster) : QObject(fenster), fenster_(fenster) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != fenster_) return false;
    if (e->type() == QEvent::Show) {
      in_den_bildschirm(fenster_);
      // Once the window manager has framed it, the frame's own size is known.
      QTimer::singleShot(300, fenster_, [f = fenster_] {
        if (f->isVisible()) in_den_bildschirm(f);
      });
      // Each showing: the lists are filled by the activation step before it.
      try {
        for (const Liste& l : listen(fenster_)) {
          spalten_einrichten(l);
          beobachten(l.ansicht);
        }
      } catch (const Fehler&) {
      }
    } else if (e->type() == QEvent::Hide) {
      merken(fenster_);
    }
    return false;
  }

private:
  QWidget* fenster_;
};

// The area a window may take: the available part of the main window's screen.
QRect verfuegbar(const QWidget* fenster) {
  const QWidget* haupt = Hauptfenster();
  const QScreen* s = haupt && haupt->screen() ? haupt->screen() : fenster->screen();
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

} // namespace

void Fensterlage_einrichten(QWidget* fenster) {
  if (fenster->property("Fensterlage").toBool()) return;
  fenster->setProperty("Fensterlage", true);
  fenster->installEventFilter(new Lagewaechter(fenster));
  if (!groesse_veraenderbar(fenster)) return;
  try {
    const QStringList g =
        INI_lesen(abschnitt(), fenstername(fenster) + QStringLiteral("_Groesse"), QString(), datei()).split(u'x');
    if (g.size() == 2 && g[0].toInt() > 0 && g[1].toInt() > 0) {
      QSize groesse(g[0].toInt(), g[1].toInt());
      // A size kept on a larger screen would put the buttons out of reach here; the
      // title bar and frame of the window manager need their room too.
      if (const QRect schirm = verfuegbar(fenster); schirm.isValid()) {
        const QWidget* haupt = Hauptfenster();
        QSize rahmen(0, 0);
        if (haupt && haupt->isVisible())
          rahmen = haupt->frameGeometry().size() - haupt->geometry().size();
        groesse = groesse.boundedTo(schirm.size() - rahmen).expandedTo(fenster->minimumSize());
      }
      fenster->resize(groesse);
      fenster->setProperty("Groesse_wiederhergestellt", true);
      Form_zentrieren(fenster);
    }
  } catch (const Fehler&) {
  }
}

void Listenart_setzen(QAbstractItemView* liste, const QString& art) {
  if (liste->property("Listenart").toString() == art) return;
  QWidget* fenster = liste->window();
  QHeaderView* k = kopf_von(liste);
  const bool gezeigt = fenster->property("Fensterlage").toBool() && liste->isVisible() && k;
  try {
    if (gezeigt)
      for (const Liste& l : listen(fenster))
        if (l.ansicht == liste) breiten_merken(l);
    liste->setProperty("Listenart", art);
    if (gezeigt)
      for (const Liste& l : listen(fenster))
        if (l.ansicht == liste) spalten_einrichten(l);
  } catch (const Fehler&) {
  }
}

} // namespace velkaro
