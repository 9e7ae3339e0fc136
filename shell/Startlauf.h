#pragma once
#include <QString>

namespace velkaro {

// Plain steps of the program's start and end that need no window.

// The switch of the version query, read before any facility is known from this
// workstation's own "Velkaro.ini"; anything but "0" means on, and "1" is written back.
void Versionsabfrage_lesen();

// The facility's settings that every activation of the main window re-reads, each
// missing or unusable value replaced by its default and written back.
void Einstellungen_lesen();

// Copies a directory with all its files and sub-directories, overwriting files.
void Ordner_kopieren(const QString& quelle, const QString& ziel);

// Creates the directory of the facility from the template E000 when it is missing;
// an existing directory is left as it is, even when empty.
void Einrichtungsordner_bereitstellen(int einrichtung);
// The same for every facility of the installation.
void Einrichtungsordner_alle_bereitstellen();

// Empty when the program directory holds an installation (its Installation.ini);
// otherwise the message that says so and names the directory.
QString Installation_fehlt();

// The first facility of the installation in which the signed-on user has rights,
// 0 when there is none.
int Erste_berechtigte_Einrichtung();
// The facility a sign-on enters: the one chosen (or kept from before a user change)
// when the user has rights there, else the first one he has rights in; 0: none.
int Berechtigte_Einrichtung(int gewaehlt);
// The message with which a sign-on without any facility to enter ends.
extern const QString Meldung_keine_Einrichtung;
// Empty when the facility's database has this program's layout (its user_version is
// the program's version), or cannot be opened (the next step says why); otherwise the
// message that refuses it: an older one must go through the updater first, a newer one
// belongs to a newer program.
QString Datenbankstand_Fehler(int einrichtung);

// Asks for the published version: a version below the recommended minimum is
// always announced, a plain newer one only when the version query is switched on.
void Versionshinweis_zeigen();

// The signed-on user's entry in login.dat and locks in netz.dat at this workstation.
bool Anmeldung_eintragen();
// True from a sign-on entered until it is removed again.
bool Anmeldung_eingetragen();
// A program that ends without "Velkaro verlassen": this workstation's locks and
// sign-on entry go, when it has signed on and not yet off.
void Sitzung_abmelden();
// The level in the facility entered, into this sign-on's entry; a failure is shown.
void Anmeldung_Berechtigung_zeigen();
void Anmeldung_austragen();
void Eigene_Sperren_aufheben();

} // namespace velkaro
