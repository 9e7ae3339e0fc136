#pragma once
#include "core/Schreibbefehle.h"
#include "core/Datensatzbinder.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"
#include "core/Sperrensatz.h"
#include "persons/Dozentenfelder.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <span>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;

namespace velkaro {

class Dozentenlistenmodell;
enum class Dozentengruppe;

// The lecturer form "Dozenten": address, bank data, fee rates, the course groups the
// lecturer may teach and the courses he held. Opened with Aufrufmodus_Dozenten 0
// (maintain), -1 (a new lecturer at once), 5 (the course form's lecturer) or 10
// (view) and Datensatz_ID; a lecturer is changed under the lecturer lock.
class Dozenten : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Dozenten(QWidget* eltern = nullptr);
  ~Dozenten() override;
  bool aktivieren() override;
  // Its writing commands; level 5 reads only.
  static std::span<const Schreibbefehl<Dozenten>> Schreibbefehle();

  // 0 browse, 1 edit the shown lecturer, 2 edit a new one, 5 and 10 one lecturer for
  // another form, 11 the course-group dialog is open; any other mode changes nothing.
  void Form_aktivieren(int modus, int anzahl);
  void Dozent_anzeigen(int64_t id);
  void PlausiKontrolle(int& fehler);

  bool bearbeitungsmodus() const { return Bearbeitungsmodus; }
  bool neuer_datensatz() const { return Neuer_Datensatz; }
  bool daten_geaendert() const { return Daten_geaendert; }
  int64_t dozent_id() const { return Dozent_ID; }
  // Rows the list holds now (read lazily): above 0 when lecturers are listed.
  const QString& kursarten_text() const { return Kursarten_Text; }
  // Whether this form holds the lock of the edited lecturer.
  bool sperre_gehalten() const { return !sperren_.leer(); }

protected:
  void reject() override;
  void done(int ergebnis) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  // The control of a field, as a box, a choice or the check box.
  QWidget* feld(Dozentenfeld f) const;
  QLineEdit* textfeld(Dozentenfeld f) const;
  QComboBox* auswahl(Dozentenfeld f) const;
  QCheckBox* haken() const;
  // The amount boxes (rates and totals), or those of one kind.
  std::vector<QLineEdit*> betragsfelder(std::optional<Dozentenfeldart> art = std::nullopt) const;
  bool ist_betrag(const QObject* o) const;

  void aufbauen();
  void suchleiste_anlegen();
  QWidget* steuerelement_anlegen(QWidget* eltern, const Dozentenfeldzeile& z);
  void felder_anlegen(int seite, QGridLayout* raster);
  void seiten_anlegen();
  void zuordnungsdialog_anlegen();
  void knoepfe_anlegen(QGridLayout* raster);
  void verbinden();
  void binden();
  void laden();
  void Liste_einrichten();
  void Anreden_laden();
  void gehaltene_Kurse(int64_t id);
  void liste_fuellen(int modus, int64_t id, const Bedingung& bedingung, bool& gefunden);
  void liste_nach_speichern(int64_t id, bool anzeigen);
  void liste_nach_loeschen(int64_t id);
  void liste_erweitern();
  void auswaehlen(int zeile);
  void schalten(Dozentengruppe gruppe, const std::vector<QWidget*>& felder, int modus, int anzahl);

  void aendern();
  void neu();
  void speichern();
  void loeschen();
  void abbrechen();
  void zuordnung_oeffnen();
  void zuordnung_schliessen(bool uebernehmen);
  void zuordnen();
  void entfernen();
  void suchen();
  void buchstabe(int knopf);
  void springen();
  void anrede_loeschen();
  void iban_berechnen();
  void mail();
  void stammblatt();
  // The template register for letters to this lecturer.
  void vorlagen();
  void kurs_oeffnen();
  void geaendert() { Daten_geaendert = true; }
  void fokus(Dozentenfeld feld, int seite);
  void seite_zeigen(QWidget* feld);
  void sperre_freigeben();
  bool darf_bearbeiten() const;

  Datensatzbinder satz_;
  QList<QIcon> bilder_;

  QGroupBox* Frame1;
  QComboBox* Combo1;
  Dozentenlistenmodell* liste_;
  QPushButton* Command2;
  QGroupBox* Frame4;
  std::array<QPushButton*, 30> Command11{};
  QPushButton* Command12;
  QLineEdit* Text6;
  QPushButton* Command17;
  // The controls of the field table, row by row.
  std::array<QWidget*, Dozentenfeldanzahl> felder_{};
  std::array<QLabel*, 2> Label5{};
  QTabBar* TabStrip1;
  QStackedWidget* seiten_;
  std::array<QWidget*, 5> Frame3{}; // by Dozentenseite, named "Frame3(1)".."Frame3(5)"
  QTreeWidget* TreeView1;
  QTreeWidget* TreeView2;
  QTreeWidget* TreeView3;
  QTreeWidget* ListView1;
  QFrame* Frame2;
  std::array<QPushButton*, 2> Command10{};
  QPushButton* Command3;
  QPushButton* Command18;
  QPushButton* Command15;
  QPushButton* Command13;
  QPushButton* Command14;
  QPushButton* Command16;
  QPushButton* Command4;
  QPushButton* Command5;
  QPushButton* Command6;
  QPushButton* Command7;
  QPushButton* Command1;
  QPushButton* Command8;
  QPushButton* Command9;

  bool geladen_ = false;
  bool Bearbeitungsmodus = false;
  bool Neuer_Datensatz = false;
  bool Daten_geaendert = false;
  bool Schliessen_bestaetigt = false;
  bool Aktivierung_uebergehen = false;
  QString Kursarten_Text;
  Bedingung Filterbedingung;
  int Filtermodus = 0;
  int Dozentenanzahl = 0;
  int64_t Dozent_ID = 0;
  void gehaltene_Kurse_drucken();
  // The lecturer lock while a lecturer is edited.
  Sperrensatz sperren_;
};

} // namespace velkaro
