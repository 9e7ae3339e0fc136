#include "core/Fensterlage.h"

#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Ini.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace velkaro {
namespace {

QString datei() { return QString::fromLatin1(Fensterlagendatei); }
// One section per signed-on user: two users at one workstation keep their own.
QString abschnitt() { return QStringLiteral("Fenster_") + G.Benutzername; }

QString fenstername(const QWidget* f) {
  return f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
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
    QHeaderView* kopf = nullptr;
    if (auto* t = qobject_cast<QTreeView*>(a)) kopf = t->header();
    else if (auto* t = qobject_cast<QTableView*>(a)) kopf = t->horizontalHeader();
    if (!kopf) continue;
    const QString name = a->objectName().isEmpty() ? QStringLiteral("Liste%1").arg(nummer) : a->objectName();
    ++nummer;
    l.push_back({a, kopf, fenstername(fenster) + u'_' + name});
  }
  return l;
}

bool groesse_veraenderbar(const QWidget* f) { return f->minimumSize() != f->maximumSize(); }

void spalten_einrichten(const Liste& l) {
  QHeaderView* k = l.kopf;
  for (int i = 0; i < k->count(); ++i)
    if (k->sectionResizeMode(i) == QHeaderView::Fixed || k->sectionResizeMode(i) == QHeaderView::ResizeToContents)
      k->setSectionResizeMode(i, QHeaderView::Interactive);
  const QStringList breiten = INI_lesen(abschnitt(), l.schluessel, QString(), datei()).split(u';', Qt::SkipEmptyParts);
  if (breiten.size() == k->count()) {
    for (int i = 0; i < k->count(); ++i)
      if (const int b = breiten[i].toInt(); b > 0 && !k->isSectionHidden(i)) k->resizeSection(i, b);
    return;
  }
  // Never narrower than caption and content; a column with its share keeps it when wider.
  for (int i = 0; i < k->count(); ++i) {
    if (k->isSectionHidden(i) || k->sectionSize(i) == 0) continue;
    const int noetig = std::max(k->sectionSizeHint(i), l.ansicht->sizeHintForColumn(i));
    if (noetig > k->sectionSize(i)) k->resizeSection(i, noetig);
  }
}

void merken(QWidget* fenster) {
  // A layout that cannot be kept is no reason to bother the user.
  try {
    if (groesse_veraenderbar(fenster))
      INI_schreiben(abschnitt(), fenstername(fenster) + QStringLiteral("_Groesse"),
                    QStringLiteral("%1x%2").arg(fenster->width()).arg(fenster->height()), datei());
    for (const Liste& l : listen(fenster)) {
      QStringList breiten;
      for (int i = 0; i < l.kopf->count(); ++i) breiten << QString::number(l.kopf->sectionSize(i));
      INI_schreiben(abschnitt(), l.schluessel, breiten.join(u';'), datei());
    }
  } catch (const Fehler&) {
  }
}

class Lagewaechter : public QObject {
public:
  explicit Lagewaechter(QWidget* fenster) : QObject(fenster), fenster_(fenster) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != fenster_) return false;
    if (e->type() == QEvent::Show) {
      // Each showing: the lists are filled by the activation step before it.
      try {
        for (const Liste& l : listen(fenster_)) spalten_einrichten(l);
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
      fenster->resize(g[0].toInt(), g[1].toInt());
      Form_zentrieren(fenster);
    }
  } catch (const Fehler&) {
  }
}

} // namespace velkaro
