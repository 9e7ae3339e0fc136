#pragma once
#include "core/Datenbank.h"
#include "core/Listenfueller.h"
#include "lists/Listenrahmen.h"

#include <QString>
#include <array>
#include <vector>

namespace velkaro {

// A statement with its bound values, as a list dialog hands it to a list routine.
struct Listenabfrage {
  QString sql;
  std::vector<Wert> werte;
};

// The LIKE pattern of a search text the user typed: "*" and "?" stay the user's
// wildcards, a literal "%", "_" or "\" is escaped (for "escape '\'"); the pattern ends
// with a wildcard and, for a full-text search, begins with one.
QString Suchmuster(const QString& text, bool volltext);
// The same without added wildcards: without "*" or "?" the whole field must match.
QString Like_Muster(const QString& text);

// Appends "feld like ? escape '\'" with the pattern of the text, linked as in
// Bedingung_anhaengen (1 "and").
void Bedingung_wie(Bedingung& b, const QString& feld, const QString& text, bool volltext, int verknuepfung);

// The list kinds of the person and master list dialog; the same numbers open it
// (Aufrufmodus_Listen).
namespace Listenart {
enum : int {
  Teilnehmer = 1,
  Dozenten = 2,
  Kursstruktur = 3,
  Rueckstaende = 10,
  Ueberzahlungen = 11,
  Offene_Sollstellungen = 12,
};
}

// The choices of the person and master list dialog (Listenparameter,
// Selektionsparameter, Suchtexte).
struct Listenwahl {
  int art = 0;         // Listenart
  int sortierung1 = 0; // sort codes of the criteria lists, 0 = none
  int sortierung2 = 0;
  bool absteigend = false;
  int selektion1 = 0; // selection codes, 0 = none; 12 = course begun by today
  int selektion2 = 0;
  bool volltext = false;
  QString suchtext1;
  QString suchtext2; // for "Zahlungsweise" (7) the payment type as digits
};

// One criteria box of a list kind: its criteria list and variant, the preselected
// position, and whether the box is open.
struct Kriterienbox {
  int liste, variante, position;
  bool an;
};

// A list kind of the dialog, all of it in one row.
struct Listenartzeile {
  int art;
  const char* titel; // its entry in the dialog's list of kinds
  // Main sort, secondary sort, first and second selection.
  std::array<Kriterienbox, 4> kriterien;
  // A person list: the fields' prefix ("tln", "doz"), the fields it prints (and no
  // others: a long list reads no more than it shows) and its fixed filter clause.
  const char* person;
  const char* spalten;
  const char* filter;
  Listenabfrage (*abfrage)(const Listenwahl&, const Listenartzeile&);
  const char* exportpraefix;
  Listenergebnis (*drucken)(int ziel, const Listenabfrage&, const QString& pfad);
};

// The kinds in the order the dialog offers them.
const std::vector<Listenartzeile>& Listenarten();
// The row of a kind; nullptr for an unknown one.
const Listenartzeile* Listenart_zeile(int art);

// The statement of a list kind. For the course structure it selects the groups of one
// class: its last bound value is missing and is the class's art_id, bound per class.
// An unknown kind gives an empty statement.
Listenabfrage Listen_SQL_bilden(const Listenwahl& wahl);

// The bare export file name of a list kind: its prefix, today as yyyymmdd, ".dat".
QString Exportdateiname(int listenart);

} // namespace velkaro
