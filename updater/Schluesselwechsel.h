#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velkaro {
struct Benutzertabelle;
}

namespace velkaro::update {

// The change of an installation whose database key still stands in the clear in
// Installation.ini to a new random key that stands wrapped only. Everyone of the
// group could read the old key, so it opens nothing afterwards: every database file
// of the installation, the copies in the facilities' folders included, is re-keyed.
// Both the updater and velkaro-einrichten --wartung run it, on the installation of
// G.Programmordner.

// Whether a login may change the key (and update the installation): a user of rights
// level 1 in every facility, or the maintenance login (number 0).
bool Darf_umstellen(const Benutzertabelle& tabelle, int nummer);

// The users who hold no key after the change made by login nummer and must be given a
// new password: every user but him whose password does not stand readable in user.dat
// (a readable one is wrapped for him at the change). "MEIER (Stufe 2)" and so on.
QStringList Ohne_Zugang_nach_Umstellung(const Benutzertabelle& tabelle, int nummer);

// The new key a change that was cut off has begun with; nullopt when none was begun.
std::optional<QString> Begonnener_Schluessel();

// Makes the change, for the login nummer with its password (0: the maintenance login,
// which keeps the key wrapped under that password): a new key (or the one a change cut
// off had begun with, recorded wrapped under the old key, so that a new run finishes
// with the same one), every database file that opens with the old key re-keyed through
// a checked scratch file and a rename under the maintenance lock, the new key wrapped
// for that login and for every user whose password stands readable; the wrapped keys
// of everyone else go (they hold the old one). The clear key stays; the caller takes
// it out with Umstellung_abschliessen once the new program is in place. schritt is
// called after each file (tests end the process there). Returns the new key; throws
// Fehler (files already re-keyed stay so, the begun key stays recorded).
QString Schluessel_umstellen(int nummer, const QString& kennwort,
                             const std::function<void(const QString& was)>& schritt = {});
// Takes the old clear key and the record of the begun change out of Installation.ini.
// Throws DateiFehler.
void Umstellung_abschliessen();

// The recovery key: the new key as the administrator writes it down, in groups of five
// letters, and back (blanks ignored; the key's own letters include "-" and "_").
QString Notfallschluessel_text(const QString& schluessel);
QString Notfallschluessel_lesen(const QString& text);
// The message that hands the recovery key to the administrator.
QString Notfallschluessel_Hinweis(const QString& schluessel);
// Whether the key opens the installation's databases (the first facility's that exists).
bool Schluessel_oeffnet(const QString& schluessel);

} // namespace velkaro::update
