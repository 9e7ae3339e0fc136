#pragma once
#include "core/Stammdaten.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace velkaro {

// The open modes an opener hands a form in G.Aufrufmodus_*.
// Aufrufmodus_Kursart: the course structure editor.
namespace Kursartaufruf {
enum : int { Bearbeiten = 0, Ansicht = 1, Teilnehmeransicht = 5 };
}
// Aufrufmodus_Kurs: the course form (Bearbeiten goes into editing at once).
namespace Kursaufruf {
enum : int { Normal = 0, Bearbeiten = 1, Neu = 2, Fremdformular = 10 };
}
// Aufrufmodus_Teilnehmer and Aufrufmodus_Dozenten: the record forms of persons
// (Neu starts a new record at once, Fremdformular shows one record for another form).
namespace Personenaufruf {
enum : int { Neu = -1, Pflege = 0, Fremdformular = 5, Personenwahl = 10 };
}
// Aufrufmodus_Vorlagen takes a Personenart (core/Codes.h), Aufrufmodus_Listen the list
// kind of the list dialog it opens (Listenart, Kurslistenart, Personenwahlart in lists/,
// Listentyp in billing/).

// The program-wide state that forms share instead of passing arguments.
// One user-interface thread reads and writes it; directories end with "/".
struct Global {
  // Places
  QString Programmordner;
  int Einrichtung_Nr = 0;
  QString Einrichtungsordner;
  QString Bankdateiordner;
  QString Vorlagenordner;
  QString Tempordner;
  QString Anmeldungsordner;
  QString Archivordner;
  QString Datenbankpfad;
  QString Datenbankpasswort;
  // Where profile files named without a directory live (this workstation's own).
  QString Profilordner;

  // Facilities of the installation: [0] the current facility, [1..10] the facilities.
  int Einrichtungsanzahl = 0;
  std::array<std::array<QString, 3>, 11> Einrichtungsnamen{}; // second index 1..2
  Stammdatenfeld Stammdatenwerte{};

  // Signed-on user
  QString Benutzername;
  int Benutzernummer = 0;
  std::array<int, 11> Berechtigungen{};
  bool Anmeldung_ok = false;
  bool Startlauf_offen = false;
  QString Tagesdatum;
  QString Programmtitel;
  QString Meldung_Datumsfehler;
  QString Meldung_Jahresfehler;
  QString Meldung_Zeitfehler;
  std::array<QString, 3> Platzhalterklammern{}; // 1..2
  // The workstation's name in every shared file; set at start-up, tests set their own.
  QString Arbeitsplatz;

  // Switches
  bool SEPA_aktiv = false;
  bool Versionsabfrage_ein = false;
  bool Mehrfachsollstellung_erlaubt = false;
  int64_t PDF_Pause_mSek = 0;
  QString FTP_Server, FTP_Benutzer, FTP_Anschluss;
  QString Veroeffentlichung_ab, Veroeffentlichung_bis;

  // Hand-over values of form opening
  int64_t Datensatz_ID = 0;
  int64_t Kurs_ID = 0;
  int Aufrufmodus_Kursart = Kursartaufruf::Bearbeiten;
  int Aufrufmodus_Kurs = Kursaufruf::Normal;
  int Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  int Aufrufmodus_Dozenten = Personenaufruf::Pflege;
  int Aufrufmodus_Listen = 0;
  int Aufrufmodus_Vorlagen = 0; // Personenart::Alle
  int Empfaenger_vorgegeben = 0;
  std::array<int64_t, 11> Vorlagenuebergabe{};
  int Anzeige_Auswertung = 0;
  int64_t Anzeige_KursID = 0;
  std::array<QString, 32> Anmeldungsuebergabe{};
  int Anmeldung_uebernommen = 0;
  int64_t Anmeldung_Teilnehmer_ID = 0;

  // Output state
  // Device name of the printer all printing of the run uses; empty: the system's default.
  QString Druckername;
  int Seitenzaehler = 0;
  int Drucker_Breite = 0, Drucker_Hoehe = 0;
  int Anzeige_Breite = 0, Anzeige_Hoehe = 0;
};

extern Global G;

// Fixed texts that the start-up puts into the state.
void Meldungstexte_setzen();

} // namespace velkaro
