#pragma once
#include "core/Feldtabelle.h"
#include "core/Fenster.h"
#include "core/Schreibbefehle.h"
#include "core/Sperrensatz.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

// The course structure: classes at the top, groups filed under a class. Every
// course belongs to a group; groups also serve as waiting-list slots and as
// lecturers' qualifications.

// What the entry panel holds.
enum class Klassifikation { Keine, Kursklasse, Kursgruppe };
struct Kursarteingabe {
  Klassifikation art = Klassifikation::Keine;
  QString bezeichnung;
  QString kuerzel;
  int64_t zuordnung = -1; // art_id of the chosen class; -1 none chosen
};

// The fields of the entry panel, in the order of the editor's field table; also the
// control that gets the focus after a refusal.
enum class Kursartfeld { Kursklasse, Kursgruppe, Bezeichnung, Kuerzel, Zuordnung };
// What a field is and how its keys behave: Enter moves on, Escape back; the short
// name keeps A to Z only, as capitals.
enum class Kursarttaste { Wahl, Text, Kuerzel, Liste };
using Kursartzeile = Formularfeld<Kursartfeld, Kursarttaste>;
// The editor's field table (columns of kursart).
std::span<const Kursartzeile> Kursart_Felder();
struct Kursartfehler {
  QString meldung; // empty: nothing to refuse
  Kursartfeld fokus = Kursartfeld::Kursklasse;
  bool abgelehnt() const { return !meldung.isEmpty(); }
};

// The input rules in their order, without the database. id is the entry being
// edited; neu: a new entry is made (there is no current entry then).
Kursartfehler Kursart_pruefen(const Kursarteingabe& eingabe, int64_t id, bool neu);

// The rules that need the stored structure, then the write, in one transaction:
// a class that still has groups does not become a group, a group that still has
// courses does not become a class, a group's short name belongs to no other entry.
// Refused: nothing is written. Otherwise the row is inserted (neu; id becomes the
// new key) or rewritten with every field, by benutzer on datum.
Kursartfehler Kursart_speichern(const Kursarteingabe& eingabe, int64_t& id, bool neu, const QString& benutzer,
                                const QString& datum);

// Why an entry cannot be deleted (empty when it can): a class with groups, a group
// with courses. text is the entry as the tree shows it.
QString Kursart_Loeschsperre(int64_t id, bool klasse, const QString& text);
// Deletes the entry unless it has become undeletable meanwhile; returns that refusal.
QString Kursart_loeschen(int64_t id, bool klasse, const QString& text);

// Modes of the editor: browse, edit an entry of kind art (a class or a group),
// browse with an entry selected, view only; and the kinds an entry is edited as.
namespace Kursartmodus {
enum : int { Blaettern = 0, Bearbeiten = 1, Gewaehlt = 2, Ansicht = 3 };
enum : int { Offen = 0, Klasse = 1, Gruppe = 2 };
} // namespace Kursartmodus

// The editor "Kursstruktur definieren". Opened with Aufrufmodus_Kursart 0 it edits
// under the lock of the course structure; with any other mode it only shows.
class Kursart : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Kursart(QWidget* eltern = nullptr);
  bool aktivieren() override;
  // The editor's writing commands.
  static std::span<const Schreibbefehl<Kursart>> Schreibbefehle();

  // A mode of Kursartmodus; art (of Kursartmodus too) is the kind edited.
  void Form_aktivieren(int modus, int art);
  void PlausiKontrolle(int& fehler);
  void Felder_leeren();
  void Datensatz_anzeigen(QTreeWidgetItem* knoten);

  bool bearbeitung_aktiv() const { return Bearbeitung_aktiv; }
  bool neuanlage() const { return Neuanlage; }
  bool daten_geaendert() const { return Daten_geaendert; }
  // Whether this editor holds the lock of the course structure.
  bool sperre_gehalten() const { return !sperren_.leer(); }

protected:
  void reject() override;
  void done(int ergebnis) override;

private:
  void laden();
  void aufbauen(int64_t art_id);
  void baum_klick();
  void neu();
  void aendern();
  void loeschen();
  void speichern();
  void abbrechen();
  void option_gewaehlt(bool gruppe);
  void felder_anlegen(QGridLayout* raster);
  Kursarteingabe eingabe() const;
  QWidget* feld(Kursartfeld f) const { return felder_[static_cast<std::size_t>(f)]; }
  QLineEdit* textfeld(Kursartfeld f) const;
  QRadioButton* option(Kursartfeld f) const;
  QComboBox* zuordnung() const;

  QTreeWidget* TreeView1;
  QLabel* Label1;
  // The controls of the field table, by Kursartfeld.
  std::array<QWidget*, 5> felder_{};
  QPushButton* Command2;
  QPushButton* Command4;
  QPushButton* Command5;
  QPushButton* Command6;
  QPushButton* Command1;
  QList<QIcon> bilder_;

  bool geladen_ = false;
  bool Bearbeitung_aktiv = false;
  bool Neuanlage = false;
  bool Schliessen_bestaetigt = false;
  bool Daten_geaendert = false;
  int64_t Aktuelle_Art_ID = 0;
  // The entry being edited as Ändern found it: what Löschen acts on.
  bool eintrag_klasse_ = false;
  QString eintrag_text_;
  // The structure's lock, given back under the holder and workstation it was taken for.
  Sperrensatz sperren_;
};

} // namespace velkaro
