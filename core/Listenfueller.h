#pragma once
#include "core/Datenbank.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// Item roles of the trees and report lists: the record id as decimal text (the
// sign may carry a mark), the structure key, the picture number.
inline constexpr int TagRolle = Qt::UserRole;
inline constexpr int SchluesselRolle = Qt::UserRole + 1;
inline constexpr int BildRolle = Qt::UserRole + 2;
QString Eintrag_Tag(const QTreeWidgetItem* eintrag);
QString Knoten_Schluessel(const QTreeWidgetItem* knoten);

// The course-structure tree: root "X00.0000", classes "X01.0000".. in name order,
// groups "Xkk.0001".. under their class in name order; groups without class hang
// under the root, groups whose class is missing are left out. Pictures 1 root,
// 2 class, 3 group from bilder (none when bilder is empty).
enum class Knotenart { Wurzel, Klasse, Gruppe };
Knotenart Strukturknoten_Art(const QString& schluessel);
void Kursstruktur_Wurzel(QTreeWidget* baum, const QList<QIcon>& bilder, int kombi, QComboBox* box);
// Fills the tree (and with kombi 1 the combo box with the classes) and selects the
// node of art_id (0: the root).
void Kursstruktur_aufbauen(QTreeWidget* baum, const QList<QIcon>& bilder, int64_t art_id, int kombi, QComboBox* box);

// The first selected node from position start on (1-based in tree order; below 1
// means 2, so the root is never returned).
void TreeView_Auswahl(QTreeWidget* baum, QTreeWidgetItem*& knoten, bool& gefunden, int start);
// The first selected row of a report list.
void ListView_Auswahl(QTreeWidget* liste, QTreeWidgetItem*& eintrag, bool& gefunden);

// Sorts a report list once by column spalte (1 = row text): art 3 by date, art 2 by
// numeric value (negative numbers included), otherwise leaves the order. reihenfolge
// 0 ascending, anything else descending (and becomes 1).
void ListView_Datumsortierung(QTreeWidget* liste, int spalte, int art, int& reihenfolge);

// A where clause with its bound values, built condition by condition.
struct Bedingung {
  QString klausel;
  std::vector<Wert> werte;
};
// Appends a condition (ending with a blank, "?" for each value) with link 1 "and",
// 2 "or", else none; an empty clause starts with " where ".
void Bedingung_anhaengen(Bedingung& bedingung, const QString& teil, int verknuepfung,
                         std::initializer_list<Wert> werte = {});
// Appends the condition that a field begins with a text the user typed, case ignored
// (umlauts included), linked as in Bedingung_anhaengen. It is a range under the
// field's collation, so an index on the field is searched, and LIKE decides within it.
void Bedingung_beginnt_mit(Bedingung& bedingung, const QString& feld, const QString& text, int verknuepfung);

// Lecturers in a combo box ("00017  Name, Vorname", item data doz_id): modus 0 all,
// -1 "ALLE" first, otherwise those matching bedingung (without "where").
void Dozenten_in_Combo(int modus, int& anzahl, int64_t doz_id, QComboBox* box, const Bedingung& bedingung,
                       bool& gefunden);
void Kursarten_in_Combo(QComboBox* box);
// Class and group text of an art_id in texte[1], texte[2].
void Kursart_Text(int64_t art_id, std::array<QString, 3>& texte);
// form 1: "Vorname Name", otherwise "Name, Vorname".
void Dozent_Name(int64_t doz_id, QString& name, int form);

// Participants: name, first name, place, id, intern/extern; a participant waiting
// for course group art_id (when markieren) gets picture 2 and a negative Tag.
void Teilnehmer_in_ListView(QTreeWidget* liste, const Bedingung& bedingung, int64_t art_id, bool markieren,
                            const QList<QIcon>& bilder = {});
// Participants of a course (not marked deleted): name, first name, place, intern/extern.
void Kursteilnehmer_in_ListView(QTreeWidget* liste, int64_t kur_id, const QList<QIcon>& bilder = {});

} // namespace velkaro

namespace velkaro {
// Sets up a report list: column headers shown, whole rows selected one at a time,
// not editable, unsorted; each column gets its share (per mille) of the list's
// width less 350 twips.
struct Listenspalte {
  const char* titel;
  int promille;
};
void Berichtsliste_einrichten(QTreeWidget* liste, std::initializer_list<Listenspalte> spalten, int breite_twips);
// The same for a list over a model of its own (the model gives the headers).
void Berichtsliste_einrichten(QTreeView* liste, std::initializer_list<Listenspalte> spalten, int breite_twips);
} // namespace velkaro
