#pragma once
#include <QString>
#include <array>
#include <functional>

namespace velkaro {

// The users of the installation as each window holds them: entries 1..24, the entry
// number is the user number. An entry with an empty name is free; entry 1 is the
// administrator.
struct Benutzertabelle {
  static constexpr int Eintraege = 24;
  std::array<std::array<QString, 3>, Eintraege + 1> Namen{}; // [i][1] name, [i][2] password
  std::array<int, Eintraege + 1> Ebenen{};                   // rights level 1..5, 0 none
  std::array<int, Eintraege + 1> Einrichtungen{};            // -1 all, 1..10, 0 none
  std::array<int, Eintraege + 1> Leseflags{};                // 1 = may read every facility
};

// user.dat in the program directory.
QString Benutzerdatei();

// Reads user.dat into the table (current layout of 120 lines, or the older one of
// 30 lines for files of at most 31 lines). fehlgeschlagen is 0 after a complete
// read and -1 after a file error; the entries read up to the error keep their values.
// The password field holds what is stored: a hash, or the readable password of a
// file that has not been rewritten since passwords were hashed.
void Benutzer_lesen(Benutzertabelle& tabelle, int& fehlgeschlagen);

// Rewrites user.dat in the current layout. A password that is not a hash yet is
// replaced by its hash, in the table too, so no readable password reaches the file.
// Throws DateiFehler when the file cannot be written; the old file then stays.
void Benutzer_schreiben(Benutzertabelle& tabelle);
// Reads user.dat, lets aenderung change the table and writes it back when it returns
// true, all under the file's lock, so another workstation's change is not lost. A file
// that cannot be read whole is left as it is. Throws DateiFehler.
void Benutzer_aendern(const std::function<bool(Benutzertabelle&)>& aenderung);
// Replaces a readable password of entry nummer by its hash, while the entry still holds
// it (compared without regard to case); true when it did. Writing the file hashes every
// other readable password as well.
bool Kennwort_nachhashen(int nummer, const QString& kennwort);

// Passwords are compared without regard to case, so the hash is taken of the
// upper-case password.
QString Benutzerkennwort_hash(const QString& kennwort);
// Whether a typed password matches a stored one (hash, or readable from an old file).
bool Benutzerkennwort_passt(const QString& gespeichert, const QString& eingabe);

// Salted slow hash (Argon2id) of a text exactly as given, and its check.
QString Kennwort_hash(const QString& kennwort);
bool Kennwort_hash_passt(const QString& hash, const QString& kennwort);
// Costs as long as a password check against a hash, so that an unknown login name takes
// as long to refuse as a known one.
void Kennwort_blind_pruefen(const QString& kennwort);
bool Ist_Kennworthash(const QString& text);

} // namespace velkaro
