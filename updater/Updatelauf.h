#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace velkaro::update {

// The values of one update run; index 1 is the installation, 2 the package.
struct Laufwerte {
  int Umfang = 0;
  std::array<int64_t, 3> Version{};
  std::array<QString, 3> Version_komplett{};
  std::array<QString, 3> datei{};
  std::array<int, 3> ServerTyp{};
  int Fehler = 0;
  int GlobalFehler = 0;
};

// What marks an installation folder: the program keeps its settings there.
inline constexpr const char* Installationsmerkmal = "Installation.ini";
// Package files (the Linux program set).
inline constexpr const char* Programmdatei = "velkaro";
inline constexpr const char* Uebernahmeprogramm = "vlübernahme";
inline constexpr const char* Benutzerdatei_Paket = "User.dat";
inline constexpr const char* Benutzerdatei_Installation = "user.dat";
// The reserved second line of version.dat.
inline constexpr const char* Reservierte_Zeile = "Velkaro";

// Writes version.dat anew: the first line as given (already encoded), the reserved
// line and the server type. Throws DateiFehler.
void Versionsdatei_schreiben(const QString& pfad, const QString& erste_zeile, const QString& servertyp);
// The version a facility's database records (its user_version), opened with the
// installation's password; nullopt when it does not open.
std::optional<int64_t> Datenbankversion(const QString& datenbank);
// The lowest and the highest version recorded in the facilities' databases (E001 to
// E010), both 0 when none records one: the installed version of an installation
// without version.dat, whose last update did not go through.
std::pair<int64_t, int64_t> Datenbankversionen(const QString& installationsordner);

// The sign-ons of other workstations at that facility in the installation's login.dat,
// one line each ("workstation, user, since date time"); empty when there are none. An
// entry that names no facility may work in any. An entry from before today is listed
// too, marked as probably left behind by a program that was not closed or a crash.
// Errors throw DateiFehler.
QString Fremde_Anmeldungen(const QString& installationsordner, const QDate& heute, int einrichtung);
// The question before a facility where colleagues are still signed on: it names them
// and says that "Ja" updates the facility while they work.
QString Anmeldungsfrage(const QString& einrichtung, const QString& anmeldungen);

// The run's protocol, update.log in the installation folder: one line per step, with
// date and time, appended run after run. A line that cannot be written is passed over.
inline constexpr const char* Protokolldatei = "update.log";
void Protokoll(const QString& zeile);
// Tests step into the run at each of its steps (the protocol's lines), for instance to
// end the process there.
void Lauf_Eingriff_setzen(std::function<void(const QString& schritt)> eingriff);

// Reads the scope and the server type of the package. Fehler 0, or 40 after its message.
void Update_Initialisierung(int& Fehler, int& Umfang);
// Reads both versions and, with Modus 1, decides whether the update may run (the scope
// may become 22). Fehler 0, or 10, 11, 12, 500 after its message.
void Version_bestimmen(int Modus, int& Fehler, std::array<int64_t, 3>& Version, std::array<QString, 3>& Version_komplett,
                       const std::array<QString, 3>& datei, int& UpdateUmfang, std::array<int, 3>& ServerTyp);
// Rewrites version.dat. Its first line takes the new version only when the program
// file was copied and the run had no failure, so that a new run repairs what failed;
// an installation without a version to keep gets no file until then.
// Fehler 0, or 30 after its message.
void Version_aktuell(int& Fehler, int UpDate, const std::array<QString, 3>& Version_komplett, int GlobalFehler);
// Copies the package's files by scope; every failing file is reported with its code
// and sets GlobalFehler. Fehler is 0 afterwards.
void Dateien_kopieren(int& GlobalFehler, int& Fehler, int Umfang);

// Moves a single-folder installation into E001 (nothing when E001 exists); false after
// a failure, which has been shown: the run stops there.
bool Einrichtung_umziehen();
// Creates the template facility E000 from the package when the installation lacks it.
bool Vorlageeinrichtung_anlegen();

// The whole run behind "Update durchführen", from the first question to the final
// message, with U's folders set.
void Update_durchfuehren(Laufwerte& lauf);

// The installation to offer at start: the first of the folders that is one, else the
// package folder. Folders end with "/".
QString Installation_suchen(const QStringList& orte, const QString& quellordner);
bool Ist_Installation(const QString& ordner);

} // namespace velkaro::update
