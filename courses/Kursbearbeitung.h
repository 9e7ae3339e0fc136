#pragma once
#include "core/Datensatzbinder.h"
#include "core/Fenster.h"
#include "core/Schreibbefehle.h"
#include "core/Sperrensatz.h"
#include "courses/Dozentenkosten.h"
#include "courses/Kursfelder.h"
#include "courses/Kursmodi.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <array>
#include <span>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidgetItem;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace velkaro {

struct Bedingung;

// Slots of the course form's control arrays, by what they hold.
namespace Kursdetails {
enum : int { Gruppe = 0, Dozent = 1 }; // Command1
}
namespace Korrekturperson {
enum : int { Name = 0, Strasse = 1, Plz = 2, Ort = 3 }; // Text5
}
namespace Korrekturfeld {
enum : int { Betrag = 0, Begruendung = 1 }; // Text6
}
namespace Wartefeld {
enum : int { Erlaeuterung = 0, Teilnehmer = 1, PlzOrt = 2 }; // Text7
}
// The entries of the participant list's menu (Pop_Tln1); the gaps are separators.
namespace Teilnehmermenue {
enum : int {
  Bearbeiten = 1,
  Korrektur = 2,
  Sollstellen = 3,
  SolllisteDrucken = 5,
  SolllisteAnzeigen = 6,
  SolllisteExport = 7,
  ListeDrucken = 9,
  ListeAnzeigen = 10,
  ListeExport = 11,
  KurzlisteDrucken = 12,
  KurzlisteAnzeigen = 13,
  KurzlisteExport = 14,
  Anwesenheitsliste = 15,
  Einzelschreiben = 17,
};
}
namespace Wartemenue {
enum : int { Begruendung = 1 }; // Pop_Tln2
}

// The course form: shows one course, edits it under the course lock and creates new
// courses. The opener sets Kurs_ID (0: a new course) and Aufrufmodus_Kurs (1: edit
// at once) and shows it modally.
class Kursbearbeitung : public QDialog, public Aktivierbar {
  Q_OBJECT
public:
  explicit Kursbearbeitung(QWidget* eltern = nullptr);
  ~Kursbearbeitung() override;
  bool aktivieren() override;
  // The form's writing commands, of the course and of its participants.
  static std::span<const Schreibbefehl<Kursbearbeitung>> Schreibbefehle();

  void Kurs_anzeigen(int64_t kur_id);
  void Felder_leeren();
  void Form_aktivieren(int modus, bool sollgestellt, bool abgerechnet);
  void PlausiKontrolle(int& fehler);
  // Stores the course under its form's values; throws as Datensatzbinder::speichern.
  void Kurs_speichern();
  void Registerfokus_setzen(int seite);
  void Dozentenkosten_berechnen();

  void Command2_Click();          // "&Abbrechen"
  void Command6_Click();          // "Än&dern"
  void Command7_Click();          // "&Speichern"
  void Command1_Click(int index); // "..." details of the course group or the lecturer
  void Command3_Click();          // single-course statistic in the preview
  void Command8_Click();          // lecturer settlement
  void Command11_Click();         // "&Drucken": the course master sheet
  void Command16_Click();         // first fee debit of the course
  void Command15_Click();         // letters to the course's participants or lecturer
  void Command18_Click();
  void Command20_Click();

  // Participants of the course and the person selection.
  void Teilnehmerliste_laden(int64_t kur_id);
  void Teilnehmermenue_vorbereiten(QTreeWidgetItem* eintrag);
  void Korrektur_anzeigen();
  void Korrektur_speichern();
  void Wartebegruendung_anzeigen(int64_t art_id, int64_t tln_id);
  void Command4_Click();          // "neuer Teilnehmer"
  void Command5_Click();          // "Teilnehmer löschen"
  void Command9_Click(int index); // "A".."Z", "Alle"
  void Command10_Click();         // "&Abbrechen" of the person selection
  void Command12_Click();         // "Warteliste"
  void Command13_Click();         // "&Abbrechen" of the fee correction
  void Command14_Click();         // "&OK" of the fee correction
  void Command17_Click();         // "OK" of the waiting reason
  void Command19_Click();         // "&OK" of the person selection: enrol
  void Command21_Click();         // "Suchen"
  void ListView1_DblClick();
  void ListView1_Kontextmenue();
  void ListView2_Click();
  void ListView2_Kontextmenue();
  void Pop_Tln1_Click(int index);
  void Pop_Tln2_Click(int index);

  int64_t Aktuelle_Kurs_ID = 0;
  int64_t Aktuelle_Kursgruppe = 0;
  bool Bearbeitung_aktiv = false;
  bool Neuanlage = false;
  bool Kurs_ungespeichert = false;
  bool Daten_geaendert = false;
  bool Rueckkehr_aus_Dialog = false;
  bool Kurs_sollgestellt = false;
  bool Dozent_abgerechnet = false;
  int64_t Korrektur_Teilnahme_ID = 0;
  std::array<bool, 11> Rueckfrage_bestaetigt{};
  Honorarsaetze Honorare{};

  // The control of a field of the course's table, and as a line edit (null for a
  // combo box, a check box or the remark).
  QWidget* feld(Kursfeld f) const;
  QLineEdit* textfeld(Kursfeld f) const;

  // The choices, check boxes and the remark also by their own type.
  QComboBox* Combo1; // Kursfeld::Gruppe
  QComboBox* Combo2; // Kursfeld::Dozent
  QComboBox* Combo3; // Kursfeld::Wochentag
  QTextEdit* Text8;  // Kursfeld::Bemerkung
  QCheckBox* Check1; // Kursfeld::Extern
  QCheckBox* Check2; // Kursfeld::Mehrfach
  std::array<QPushButton*, 2> Command1{};
  QLabel* Label5;
  std::array<QLabel*, 2> Label3{};
  std::array<QLabel*, 3> Label6{};
  QTabWidget* TabStrip1;
  QTreeWidget* ListView1;
  QPushButton *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command11, *Command15,
      *Command16, *Command18, *Command20;
  QGroupBox *Frame1, *Frame2, *Frame4;
  // Person selection (Frame1).
  QLineEdit* Text9;
  std::array<QPushButton*, 27> Command9{};
  QPushButton *Command10, *Command12, *Command19, *Command21;
  QTreeWidget* ListView2;
  // Fee correction (Frame2) and waiting reason (Frame4).
  std::array<QLineEdit*, 4> Text5{};
  std::array<QLineEdit*, 2> Text6{};
  std::array<QLineEdit*, 3> Text7{};
  QLabel* Label8;
  QPushButton *Command13, *Command14, *Command17;
  // Popup menus of the two lists; index 0 unused, separators stay null.
  QMenu *PopUp_Teilnehmer1, *PopUp_Teilnehmer2;
  std::array<QAction*, 18> Pop_Tln1{};
  std::array<QAction*, 2> Pop_Tln2{};

protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
  // Shows the template register for the course: herkunft 31 the whole course, 0 one
  // participant (teilnehmer); the lecturer chosen goes with it.
  void Vorlagen_zeigen(int herkunft, int64_t teilnehmer);
  void aufbauen();
  QWidget* feld_anlegen(const Kursfeldzeile& z);
  // The key rule of the kind through the one key filter; the form watches the focus.
  void tasten_einrichten(QWidget* w, Kurstaste art);
  void knoepfe_aufbauen();
  void seiten_aufbauen();
  std::optional<Kursfeld> feld_von(const QObject* w) const;
  void binden();
  void nicht_gebundene_zeigen();
  // Takes the course lock; a refusal is shown.
  bool kurssperre_nehmen();
  void sperre_freigeben();
  void schliessen();
  void fokus_auf(std::optional<Kursfeld> f, int seite);
  void feld_verlassen(QWidget* feld);
  void datum_verlassen(Kursfeld f);
  void feld_betreten(QWidget* feld);
  void Combo1_Click();
  void Combo2_Click();
  void teilnehmer_aufbauen();
  void auswahl_aufbauen();    // the person selection
  void korrektur_aufbauen();  // the fee correction
  void wartegrund_aufbauen(); // the waiting reason
  void menues_aufbauen();
  void listen_verbinden();
  // Stores the course as the save button does; false after a shown refusal.
  bool speichern_gemeldet();
  void personen_zeigen(const Bedingung& bedingung);
  void rahmen_zeigen(QGroupBox* rahmen, int breite, int hoehe);
  void korrektur_schliessen();
  QString gespeicherte_kursnummer() const;
  void modus_wiederherstellen();
  Kurslage lage(int modus, bool sollgestellt, bool abgerechnet) const;
  // Whether the control's action may run now, by the mode table, as its button shows.
  bool freigegeben(Kursmodusgruppe gruppe) const;
  // False, after saying so, when the course shown was deleted at another workstation.
  bool kurs_noch_da();
  // Tests the course lock without taking it; a refusal is shown.
  bool kurs_nicht_bearbeitet();
  void Teilnahme_sollstellen_aus_Liste(QTreeWidgetItem* eintrag);
  void Sollstellungsliste_ausgeben(int ziel);
  void Kursliste_ausgeben(int art, int ziel);
  bool betragsfeld(const QObject* feld) const;
  // Runs a handler: core's errors are shown, never passed out of the event.

  Datensatzbinder binder_;
  bool kurs_gefunden_ = false;
  Sperrensatz sperren_;
  std::array<QWidget*, std::size(Kursfelder)> felder_{};
  bool im_verlassen_ = false;
  int modus_ = -1; // the mode the form was last switched to
  QList<QIcon> bilder_;
};

} // namespace velkaro
