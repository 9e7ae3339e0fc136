#pragma once
#include "core/Schreibbefehle.h"
#include "core/Datensatzbinder.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"
#include "core/Sperrensatz.h"
#include "persons/Bankeingabe.h"
#include "persons/Teilnehmerfelder.h"
#include "persons/Teilnehmersatz.h"

#include <QDialog>
#include <array>
#include <functional>
#include <span>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkaro {

class Teilnehmerlistenmodell;

// The participant form "Kursteilnehmer": the list of participants with its search on
// the left, one participant with address, bank data, SEPA mandate, account,
// enrolments and waiting slots on the right. Its opener sets Aufrufmodus_Teilnehmer
// and Datensatz_ID (and, from the registrations workbench, Anmeldungsuebergabe).
class Teilnehmer : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Teilnehmer(QWidget* eltern = nullptr);
  ~Teilnehmer() override;
  bool aktivieren() override;
  // Its writing commands; level 5 reads only.
  static std::span<const Schreibbefehl<Teilnehmer>> Schreibbefehle();

  void Form_aktivieren(int modus, int anzahl);
  void Felder_initialisieren();
  void Kursarten_laden();
  void Spalten_definieren();
  void Teilnehmer_anzeigen(int64_t id);
  void Liste_laden(bool mit_bedingung, int& anzahl, int64_t id, const Bedingung& bedingung, bool& gefunden);

  // Command buttons and list events, as the user triggers them.
  void Command1_Click();           // "&Abbrechen"
  void Command4_Click();           // "Än&dern"
  void Command5_Click();           // "&Speichern"
  void Command6_Click();           // "&Löschen"
  void Command7_Click();           // "&Neu"
  void Command3_Click();           // "&Drucken" of the account statement
  void Command8_Click();           // "&Drucken" of the enrolments list
  void Command10_Click();          // "Kursarten"
  void Command13_Click();          // "Stammblatt"
  void Command15_Click();          // the template register for a letter to this participant
  void Command14_Click(int index); // "x" of a waiting slot
  void Command17_Click();          // "x" of the salutation
  void Command18_Click();          // "->"
  void Command2_Click();           // "Suche"
  void CmdBuchstaben_Click(int index);
  void ListView3_Click();
  void ListView3_DblClick();
  void ListView3_ColumnClick(int spalte);
  void ListView2_DblClick();
  void Text6_Enter();
  void Text7_Change();

  // The entries as they stand, and putting entries into the boxes.
  Teilnehmerwerte eingaben() const;
  void eingaben_zeigen(const Teilnehmerwerte& werte);

  bool bearbeitet() const { return Bearbeitungsmodus; }
  bool neuer_Datensatz() const { return Neuer_Datensatz; }
  bool ungespeichert() const { return Daten_geaendert; }
  bool gezeigt() const { return gezeigt_; }
  int64_t teilnehmer_id() const { return Teilnehmer_ID; }
  int teilnehmeranzahl() const { return Teilnehmeranzahl; }

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  void closeEvent(QCloseEvent* ereignis) override;
  void reject() override;

private:
  // The control of a field, as a box or a choice.
  QWidget* feld(Teilnehmerfeld f) const { return felder_[Teilnehmerfeldindex(f)]; }
  QLineEdit* textfeld(Teilnehmerfeld f) const;
  QComboBox* auswahl(Teilnehmerfeld f) const;
  Teilnehmerfeld feld_von(const QObject* steuerelement) const;

  void aufbauen();
  QGridLayout* suchleiste();
  void felder_anlegen(bool kopf);
  void felder_setzen(QGridLayout* kopf, QGridLayout* const* seiten);
  void abrechnung_ergaenzen(QGridLayout* seite);
  void listen_anlegen(QGridLayout* konto, QGridLayout* teilnahmen);
  QHBoxLayout* knoepfe_anlegen();
  void verbinden();
  void tasten_einrichten();
  void binden();
  Bankfelder bankfelder() const;
  void codefelder_zeigen();
  void konto_zeigen(int64_t id);
  void leer_zeigen();
  void markieren() {
    if (Bearbeitungsmodus) Daten_geaendert = true;
  }
  void schliessen();
  void uebernahme_neu();
  void uebernahme_abgleich();
  void feld_verlassen(QLineEdit* feld);
  bool speichern_ausfuehren();
  bool darf_bearbeiten() const;
  void teilnehmerzeile(int& zeile, bool& gefunden) const;
  void listenzeile_waehlen(int zeile);
  // After a save: only the saved participant's row is read again and selected.
  // `anzeigen`: the participant is shown afresh from the database (a new one); else the
  // form keeps what the save showed.
  void liste_zeile_erneuern(int64_t id, bool anzeigen);
  void liste_sortieren(int spalte);

  Datensatzbinder binder_;
  // Only the participant lock this form took; the opener's locks stay.
  Sperrensatz sperren_;

  QPushButton* CmdBuchstaben[26] = {};
  QTreeWidget* ListView1 = nullptr;
  QTreeWidget* ListView2 = nullptr;
  QTreeView* ListView3 = nullptr;
  Teilnehmerlistenmodell* liste_ = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Text7 = nullptr;
  QPushButton* Command2 = nullptr;
  QLineEdit* Text6 = nullptr;
  // The controls of the field table, row by row.
  std::array<QWidget*, Teilnehmerfeldanzahl> felder_{};
  std::array<QPushButton*, 3> Command14{};
  QLabel* Label2 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5[2] = {};
  QTabWidget* TabStrip1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command7 = nullptr;
  QPushButton* Command8 = nullptr;
  QPushButton* Command9 = nullptr;
  QPushButton* Command10 = nullptr;
  QPushButton* Command13 = nullptr;
  QPushButton* Command15 = nullptr;
  QPushButton* Command17 = nullptr;
  QPushButton* Command18 = nullptr;

  bool Bearbeitungsmodus = false;
  bool Neuer_Datensatz = false;
  bool Daten_geaendert = false;
  bool Aktivierung_uebergehen = false;
  bool Schliessen_bestaetigt = false;
  int Teilnehmeranzahl = 0;
  int64_t Teilnehmer_ID = 0;
  int Filtermodus = 0;
  Bedingung Filterbedingung;
  bool gezeigt_ = false;      // a participant's row is shown
  bool im_verlassen_ = false; // an exit check is running
  // A registration taken over waits for its save: "1" a new row, "2" this participant.
  bool uebernahme_offen_ = false;
  int64_t uebernahme_id_ = 0;
  QString letzte_mandat_nr_;
};

} // namespace velkaro
