#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace velkaro {

// Who can open the installation's databases. The database key stands nowhere in the
// program directory in the clear: each login holds it wrapped under a key derived
// from its own password, so only someone who can sign on can open the databases.
// The installation's group may read every file there; it is the circle of trust for
// the files, not for the data.

// Makes libsodium ready; throws Fehler when it cannot be used.
void Sodium_bereit();

// A new random database key (base64url, 43 characters).
QString Schluessel_erzeugen();
// The key wrapped under the password (Argon2id with a salt of its own, then
// XChaCha20-Poly1305 with the binding as associated data): "1$salt$nonce$ciphertext",
// each base64. A wrapped key opens only with the same password and binding.
QString Schluessel_verpacken(const QString& schluessel, const QString& kennwort, const QString& bindung);
// The key, or nullopt when password or binding do not fit, or the text is no wrapped key.
std::optional<QString> Schluessel_auspacken(const QString& verpackt, const QString& kennwort, const QString& bindung);

// schluessel.dat beside user.dat: lines "number=wrapped key" per user number. A number
// may hold two lines for the moment a new password is written (old and new), so a
// crash between user.dat and this file never locks the user out.
QString Schluesseldatei();
QStringList Benutzerschluessel(int nummer);
// Replaces the lines of these user numbers (an empty list removes them), under the
// file's lock. Throws DateiFehler.
void Benutzerschluessel_setzen(const std::map<int, QStringList>& neu);
// The key wrapped for a user's password (compared without regard to case at sign-on).
QString Benutzerschluessel_verpacken(const QString& schluessel, const QString& kennwort, int nummer);

struct Benutzertabelle;
// Writes the user table with the new passwords of these entries, each holding the key
// wrapped for its new password: the new wrapped keys are added first, then user.dat is
// written, then the entries' old wrapped keys go, so a crash at any step leaves every
// user one password that opens. Free entries (empty name) lose theirs. With an empty
// key (none known) only the table is written. Throws Fehler.
void Benutzer_mit_Schluesseln_schreiben(Benutzertabelle& tabelle, const std::map<int, QString>& neue_kennwoerter,
                                        const QString& schluessel);

// The database key for user number nummer, who has just given his password: from his
// wrapped key; where the installation still keeps the key in the clear, that one,
// wrapped for him on the way. Throws Fehler with the German message when neither fits.
QString Schluessel_fuer_Benutzer(int nummer, const QString& kennwort);

// The maintenance login of the installation: its login name, the hash of its password
// and the key wrapped under it, in Installation.ini, section "Wartung". Without them
// there is none. Its password must be at least this long: its hash lies where every
// member of the group reads it.
inline constexpr int Wartungskennwort_Mindestlaenge = 12;
// Why a maintenance password cannot be taken ("es ist kürzer als 12 Zeichen"), empty
// when it can: besides the length, one of blanks only or of one character repeated is
// guessed at once.
QString Wartungskennwort_Mangel(const QString& kennwort);
void Wartungszugang_schreiben(const QString& login, const QString& kennwort, const QString& schluessel);
bool Wartungszugang_passt(const QString& login, const QString& kennwort);
// The maintenance login's name; empty when there is none.
QString Wartungslogin();
// The database key for the maintenance login, as Schluessel_fuer_Benutzer.
QString Schluessel_fuer_Wartung(const QString& kennwort);
// Wraps the key anew under the maintenance login's password; an empty password takes
// its wrapped key out (it holds a key that opens nothing any more).
void Wartungsschluessel_setzen(const QString& kennwort, const QString& schluessel);

// A login that fits: its user number (0 for the maintenance login) and the database key
// it unwraps.
struct Zugangstreffer {
  int nummer = 0;
  QString schluessel;
};
// Checks a typed login against the maintenance login and the user table; a readable
// password that fits is hashed in user.dat on the way. nullopt when none fits (an
// unknown name costs as long as a wrong password); throws Fehler when one fits but
// holds no key to the databases. The key found is the installation's for the rest of
// the run (Installationskennwort).
std::optional<Zugangstreffer> Zugang_pruefen(const QString& name, const QString& kennwort,
                                             const Benutzertabelle& tabelle);
// Whether the login holds its own wrapped key, so the clear one may go.
bool Schluessel_hinterlegt(int nummer, const QString& kennwort);

// The message when login nummer (0 the maintenance login) holds no key that opens the
// databases: whom to ask, never the administrator himself; when no login holds any, that
// the key files are missing or damaged, and the way back with the recovery key.
QString Meldung_kein_Schluessel(int nummer);
// A user of rights level 1 in every facility: he administers the users.
bool Verwaltet_alle(const Benutzertabelle& tabelle, int nummer);
// The names of the users who hold no wrapped key yet and need a new password (none
// while the key still stands in the clear).
QStringList Benutzer_ohne_Schluessel(const Benutzertabelle& tabelle);

} // namespace velkaro
