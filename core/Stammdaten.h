#pragma once
#include <QString>
#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace velkaro {

// The lines of stamm.dat; element k of a Stammdatenfeld is line k. Named, so that
// the master-data form numbers its fields by them.
namespace Stammzeile {
enum Zeile : int {
  Name1 = 1,
  Name2 = 2,
  Strasse = 3,
  PLZ = 4,
  Ort = 5,
  Telefon = 6,
  Telefax = 7,
  Ansprechpartner = 8,
  Bank = 9,
  BLZ = 10,
  Kontonummer = 11,
  Kontoinhaber = 12,
  Anrede_Ansprechpartner = 13, // "Herr" or "Frau"
  SEPA_Automatik = 14,         // on when its upper-case form is "JA"
  Frei15 = 15,                 // unused, written back as read
  Email = 16,
  IBAN = 17,
  BIC = 18,
  Glaeubiger_ID = 19,
  Frei20 = 20, // unused, written back as read
  Anzahl = 20,
};
}

using Stammdatenfeld = std::array<QString, Stammzeile::Anzahl + 1>; // elements 1..20, [0] unused

// Lines 1 and 2 are always the current facility's two name lines.
void Stammdaten_lesen(bool& fehlt, const QString& einrichtungsordner, Stammdatenfeld& werte);
// Throws DateiFehler when the file cannot be written.
void Stammdaten_schreiben(const QString& einrichtungsordner, const Stammdatenfeld& werte);

// The last filter of the course dialogs, shared by the three of them.
void Kursvorwahl_speichern(QRadioButton* option1, QRadioButton* option2, QComboBox* liste1, QComboBox* liste2,
                           QComboBox* liste3, QLineEdit* text1, QLineEdit* text2, QLineEdit* text3, QLineEdit* text4);
void Kursvorwahl_laden(QRadioButton* option1, QRadioButton* option2, QComboBox* liste1, QComboBox* liste2,
                       QComboBox* liste3, QLineEdit* text1, QLineEdit* text2, QLineEdit* text3, QLineEdit* text4);

} // namespace velkaro
