#pragma once
#include <QString>
#include <vector>

namespace velkaro {

// Sign-on entries of every running program in login.dat of the program directory,
// one per workstation and login.

inline constexpr const char* Anmeldedatei_Kopf = "[angemeldete User]";

// login.dat of the installation (found without regard to case).
QString Anmeldedatei();

// anmelden = true: replaces the entries of this login at the workstation by one for
// the signed-on user at this computer; an old entry there is taken over only when
// the user says so (anmelden becomes false when he declines). anmelden = false:
// removes the entries of the login at the workstation. Workstation "" means this
// computer; the user number is not compared. ok = true when login.dat was rewritten;
// on a refusal or an error it stays unchanged and ok is false (errors are shown).
void Anmeldung_verwalten(bool& anmelden, const QString& login, int benutzernummer, bool& ok,
                         const QString& arbeitsplatz);

// Writes the signed-on user's level in the current facility (slot 0 of Berechtigungen)
// and that facility's number into his entries at this computer: at registration no facility has been entered
// yet, and a change of facility changes the level. Errors throw DateiFehler.
void Anmeldung_Berechtigung_nachtragen();

// One line of login.dat as the sign-on administration lists it.
struct Anmeldeeintrag {
  QString arbeitsplatz;
  QString benutzer; // login
  QString benutzernummer;
  QString berechtigung; // rights level at the time of sign-on
  QString datum;
  QString uhrzeit;
  // The facility the program works in ("1" for E001); empty before one was entered
  // and in the entries of older programs, which may then work in any.
  QString einrichtung;
};

// Every entry in file order; a missing login.dat gives none. Errors throw DateiFehler.
std::vector<Anmeldeeintrag> Anmeldungen_lesen();
// Removes the entries of that entry's login at its workstation; false when it failed
// (the error has been shown).
bool Anmeldeeintrag_loeschen(const Anmeldeeintrag& eintrag);
// Leaves login.dat holding only its header. Errors throw DateiFehler.
void Anmeldungen_alle_loeschen();

} // namespace velkaro
