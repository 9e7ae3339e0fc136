/*
 * Copies trees of course classes and groups node by node and turns an assignment tree into its
 * stored id text and back. Nodes are matched by key, so a repeated assignment finds the node
 * instead of adding it. Each copied node takes the next number from the target tree's
 * "Knotenfolge" property and keeps it under FolgeRolle; Kursarten_zusammenstellen sorts by that
 * number, not by tree position. Kursarten_einlesen runs the ids through Kursgruppe_zuordnen again,
 * so a read text numbers its nodes in the same order.
 */
#include "persons/Dozentenkursarten.h"

#include "core/Listenfueller.h"
#include "core/Zahlwert.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace velkaro {

namespace {
const QString Wurzelschluessel = QStringLiteral("X00.0000");
// The order in which the nodes of a tree were added: the stored text keeps it.
constexpr int FolgeRolle = Qt::UserRole + 10;

int64_t tagzahl(const QTreeWidgetItem* k) { return zahlwert(Eintrag_Tag(k)).ganzzahl(); }

// A group's class has the group's first three characters and ".0000": a group key starting with
// "A01" gives "A01.0000". Everything else hangs below the root.
QString elternschluessel(const QString& schluessel) {
  if (Strukturknoten_Art(schluessel) == Knotenart::Gruppe) return schluessel.left(3) + QStringLiteral(".0000");
  return Wurzelschluessel;
}

// The counter lives on the target tree, so nodes copied by different calls share one sequence:
// after a reset to 0 the first copy gets 1, the next 2. The new item belongs to its parent item or
// to the tree.
QTreeWidgetItem* kopie(QTreeWidget* ziel, const QTreeWidgetItem* vorlage, QTreeWidgetItem* eltern) {
  auto* k = eltern ? new QTreeWidgetItem(eltern) : new QTreeWidgetItem(ziel);
  k->setText(0, vorlage->text(0));
  k->setIcon(0, vorlage->icon(0));
  for (int rolle : {TagRolle, SchluesselRolle, BildRolle}) k->setData(0, rolle, vorlage->data(0, rolle));
  const int folge = ziel->property("Knotenfolge").toInt() + 1;
  ziel->setProperty("Knotenfolge", folge);
  k->setData(0, FolgeRolle, folge);
  return k;
}

void kinder_uebernehmen(QTreeWidget* ziel, const QTreeWidgetItem* quelle, QTreeWidgetItem* eltern) {
  for (int i = 0; i < quelle->childCount(); ++i) {
    const QTreeWidgetItem* kind = quelle->child(i);
    // Keys are unique in a tree: a child present already is found wherever it hangs.
    QTreeWidgetItem* da = Knoten_mit_Schluessel(ziel, Knoten_Schluessel(kind));
    if (!da) da = kopie(ziel, kind, eltern);
    // The descent goes on below a child that was there already, so groups missing under it are
    // still added.
    kinder_uebernehmen(ziel, kind, da);
  }
}
} // namespace

QTreeWidgetItem* Knoten_mit_Schluessel(QTreeWidget* baum, const QString& schluessel) {
  for (QTreeWidgetItemIterator it(baum); *it; ++it)
    if (Knoten_Schluessel(*it) == schluessel) return *it;
  return nullptr;
}

QTreeWidgetItem* Knoten_uebernehmen(QTreeWidget* quelle, QTreeWidget* ziel, const QString& schluessel,
                                    QTreeWidgetItem* eltern, bool kinder) {
  const QTreeWidgetItem* vorlage = Knoten_mit_Schluessel(quelle, schluessel);
  if (!vorlage) return nullptr;
  // A node found in ziel stays where it hangs; eltern counts only for a new copy.
  QTreeWidgetItem* neu = Knoten_mit_Schluessel(ziel, schluessel);
  if (!neu) neu = kopie(ziel, vorlage, eltern);
  if (kinder) kinder_uebernehmen(ziel, vorlage, neu);
  return neu;
}

void Kursgruppe_zuordnen(QTreeWidget* quelle, QTreeWidget* ziel, QTreeWidgetItem* knoten, bool kinder) {
  if (!knoten) return;
  const QString schluessel = Knoten_Schluessel(knoten);
  const QString oben = elternschluessel(schluessel);
  QTreeWidgetItem* eltern = Knoten_mit_Schluessel(ziel, oben);
  // A group whose class is not assigned yet brings the class, without its other groups.
  if (!eltern) eltern = Knoten_uebernehmen(quelle, ziel, oben, ziel->topLevelItem(0), false);
  if (!eltern) return;
  Knoten_uebernehmen(quelle, ziel, schluessel, eltern, kinder);
  eltern->setExpanded(true);
}

void Zuordnung_entfernen(QTreeWidget* baum, QTreeWidgetItem* knoten) {
  if (!knoten || knoten == baum->topLevelItem(0)) return;
  // Deleting the item also takes it and its children out of the tree widget.
  delete knoten;
}

void Baum_kopieren(QTreeWidget* quelle, QTreeWidget* ziel, const QList<QIcon>& bilder) {
  ziel->clear();
  // clear() removes the items but not the property, so the numbering has to be restarted by hand.
  ziel->setProperty("Knotenfolge", 0);
  if (Knotenanzahl(quelle) < 2) {
    Kursstruktur_Wurzel(ziel, bilder, 0, nullptr);
    return;
  }
  Knoten_uebernehmen(quelle, ziel, Wurzelschluessel, nullptr, true);
  if (QTreeWidgetItem* erster = ziel->topLevelItem(0)) erster->setExpanded(true);
}

QString Kursarten_zusammenstellen(QTreeWidget* baum) {
  std::vector<const QTreeWidgetItem*> knoten;
  for (QTreeWidgetItemIterator it(baum); *it; ++it)
    if (tagzahl(*it) > 0) knoten.push_back(*it);
  // Nodes assigned as 7 and then 3 give "7/3", whatever their places in the tree. Nodes without a
  // number count as 0 and come first, in tree order, because the sort is stable.
  std::stable_sort(knoten.begin(), knoten.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return a->data(0, FolgeRolle).toInt() < b->data(0, FolgeRolle).toInt();
  });
  QStringList ids;
  for (const QTreeWidgetItem* k : knoten) ids << QString::number(tagzahl(k));
  return ids.join(u'/');
}

std::vector<int64_t> Kursarten_zerlegen(const QString& text) {
  std::vector<int64_t> ids;
  // split() of an empty text still returns one empty part, which would become an id.
  if (text.trimmed().isEmpty()) return ids;
  for (const QString& teil : text.split(u'/')) ids.push_back(zahlwert(teil).ganzzahl());
  return ids;
}

void Kursarten_einlesen(QTreeWidget* ziel, QTreeWidget* struktur, const std::vector<int64_t>& ids, bool kinder,
                        const QList<QIcon>& bilder) {
  ziel->setProperty("Knotenfolge", 0);
  Kursstruktur_Wurzel(ziel, bilder, 0, nullptr);
  for (int64_t id : ids) {
    // Several nodes of the structure may carry the same id; all of them are assigned, in tree
    // order.
    std::vector<QTreeWidgetItem*> treffer;
    for (QTreeWidgetItemIterator it(struktur); *it; ++it)
      if (tagzahl(*it) == id) treffer.push_back(*it);
    for (QTreeWidgetItem* k : treffer) Kursgruppe_zuordnen(struktur, ziel, k, kinder);
  }
}

int Knotenanzahl(QTreeWidget* baum) {
  int n = 0;
  for (QTreeWidgetItemIterator it(baum); *it; ++it) ++n;
  return n;
}

} // namespace velkaro
