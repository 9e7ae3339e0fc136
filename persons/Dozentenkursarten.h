#pragma once
#include <QIcon>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// The course classes and groups a lecturer may teach, as trees of the course
// structure (keys, Tags and pictures as Kursstruktur_aufbauen gives them) and as the
// stored text of doz_kursarten: the art_ids joined by "/", in the order they were
// assigned.

// The node with that key, nullptr when the tree has none.
QTreeWidgetItem* Knoten_mit_Schluessel(QTreeWidget* baum, const QString& schluessel);

// Copies the node of quelle with that key into ziel below eltern (nullptr: at the
// top level), or finds it there already; with kinder its whole subtree, children
// already present are found and not doubled. Returns the node in ziel, nullptr when
// quelle has no such key.
QTreeWidgetItem* Knoten_uebernehmen(QTreeWidget* quelle, QTreeWidget* ziel, const QString& schluessel,
                                    QTreeWidgetItem* eltern, bool kinder);

// Assigns a structure node of quelle to ziel together with its class: a group comes
// with its class (without the class's other groups), a class with its groups when
// kinder is set. Nothing is ever doubled.
void Kursgruppe_zuordnen(QTreeWidget* quelle, QTreeWidget* ziel, QTreeWidgetItem* knoten, bool kinder);

// Removes a node of an assignment with everything below it; the root stays.
void Zuordnung_entfernen(QTreeWidget* baum, QTreeWidgetItem* knoten);

// Replaces ziel by a copy of quelle; a source holding only its root gives a bare root.
void Baum_kopieren(QTreeWidget* quelle, QTreeWidget* ziel, const QList<QIcon>& bilder);

// The stored text of an assignment tree: every class and group id, none left out.
QString Kursarten_zusammenstellen(QTreeWidget* baum);
// The ids of a stored text, all of them, in order.
std::vector<int64_t> Kursarten_zerlegen(const QString& text);
// Rebuilds ziel from the ids by the nodes of the whole structure; an id that the
// structure no longer has adds nothing.
void Kursarten_einlesen(QTreeWidget* ziel, QTreeWidget* struktur, const std::vector<int64_t>& ids, bool kinder,
                        const QList<QIcon>& bilder);

// Number of nodes of a tree, root included.
int Knotenanzahl(QTreeWidget* baum);

} // namespace velkaro
