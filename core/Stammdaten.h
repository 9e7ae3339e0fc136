#pragma once
#include <QString>
#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace velkaro {

using Stammdatenfeld = std::array<QString, 21>;  // elements 1..20 = lines of stamm.dat

// Lines 1 and 2 are always the current facility's two name lines.
void Stammdaten_lesen(bool& fehlt, const QString& einrichtungsordner, Stammdatenfeld& werte);
// Throws DateiFehler when the file cannot be written.
void Stammdaten_schreiben(const QString& einrichtungsordner, const Stammdatenfeld& werte);

// The last filter of the course dialogs, shared by the three of them.
void Kursvorwahl_speichern(QRadioButton* option1, QRadioButton* option2, QComboBox* liste1,
                           QComboBox* liste2, QComboBox* liste3, QLineEdit* text1,
                           QLineEdit* text2, QLineEdit* text3, QLineEdit* text4);
void Kursvorwahl_laden(QRadioButton* option1, QRadioButton* option2, QComboBox* liste1,
                       QComboBox* liste2, QComboBox* liste3, QLineEdit* text1, QLineEdit* text2,
                       QLineEdit* text3, QLineEdit* text4);

} // namespace velkaro
