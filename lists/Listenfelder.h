#pragma once
#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// The structure choice of the course and waiting list dialogs: the root gives "ALLE"
// twice, a class its name and "ALLE", a group its class and itself; the tags hold the
// art_ids ("0" for all). True when a class (not a group, not the root) is chosen.
bool Strukturauswahl_uebernehmen(QTreeWidgetItem* knoten, QLineEdit* klasse, QLineEdit* gruppe);
// The art_id a structure box holds in its tag.
int64_t Struktur_ID(const QLineEdit* feld);

// A year box: digits only, at most four; leaving it checks the year and shows it with
// four digits, or shows the year error and takes the focus back.
void Jahresfeld_einrichten(QComboBox* box);

// The printer choice of the list dialogs: every installed printer, the current one
// chosen; a choice becomes the program's printer for the rest of its run.
void Druckerwahl_einrichten(QComboBox* box);

// The options panel "Einstellungen zum Listendruck" of the person and waiting list
// dialogs: sort direction (ascending first), search mode (beginning of the field
// chosen) and its "&OK" with the picture twin bildname; hidden.
QGroupBox* Optionsrahmen(QWidget* form, const QString& richtungsname, QComboBox*& richtung,
                         std::array<QRadioButton*, 2>& suchmodus, QPushButton*& ok, const QString& bildname);

// The structure tree of the list dialogs filled, its root chosen.
bool Strukturbaum_einrichten(QTreeWidget* baum, QLineEdit* klasse, QLineEdit* gruppe);

} // namespace velkaro
