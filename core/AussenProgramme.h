#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace velkaro {

// Everything the program hands to the desktop goes through one call, so that
// tests record it instead of starting programs.
struct Aussenauftrag {
  enum class Art {
    Oeffnen,          // a file with its associated program
    Drucken,          // a file on the default printer
    Starten,          // a program with arguments
    Mailprogramm,     // a mailto: link in the mail program
    Systeminformation // the system-information program
  };
  Art art = Art::Oeffnen;
  QString ziel; // file, program or link
  QStringList argumente;
};

// What the desktop reports, in the codes the callers tell apart.
enum Aussenergebnis : int { AussenOK = 0, AussenDateiFehlt = 2, AussenKeinProgramm = 31 };

int Aussenprogramm(const Aussenauftrag& auftrag);
using Aussenantworter = std::function<int(const Aussenauftrag& auftrag)>;
void Aussenantworter_setzen(Aussenantworter antworter);

// Opens a file with its program; a missing file is reported, a file without an
// associated program is named with its folder (Ohne_Programm_melden).
void Datei_oeffnen(const QString& pfad);
// Opens or prints ordner + datei; print wins over open-with, which is then reset.
// Without a program for the file (or a print system) it is named with its folder.
void Datei_oeffnen_oder_drucken(const QString& datei, const QString& ordner, bool drucken, bool& oeffnen_mit);
// Tells, without waiting, which file was made and in which folder, when the desktop
// has no program to show (or print) it; where the desktop opens folders, a button
// opens that one. A running job goes on.
void Ohne_Programm_melden(const QString& pfad, bool drucken = false);
// Lets the user choose a program and opens the file with it.
void Oeffnen_mit(const QString& pfad);

// A new message in the mail program.
QString Mail_Link(const QString& adresse, const QString& betreff, const QString& text);
void Mail_oeffnen(const QString& adresse, const QString& betreff, const QString& text);
// A new message to a person of the record forms, with the facility's name as its
// text; no address, and a mail program that does not start, are reported.
void Mail_an_Person(const QString& adresse);

// Starts the system-information program; false when there is none.
bool Systeminformation_starten();

// The per-workstation recipients file of the serial letters in ordner: with art 1
// the name is built, with any other art the caller's name gets the folder.
void Empfaengerdatei_Name(int art, QString& datei, const QString& ordner);

} // namespace velkaro
