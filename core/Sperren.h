#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// Record and area locks of the current facility, shared by all workstations
// through netz.dat in the facility directory. Record id -1 locks a whole area,
// area -1 the whole database.

inline constexpr const char* Sperrdatei_Kopf = "[Datensatzsperren]";

// netz.dat of the current facility (found without regard to case).
QString Sperrdatei();

// Asks for the lock of the record (or the whole area) for the holder at this
// workstation. ok = true: granted and recorded; ok = false: a held lock conflicts and
// meldung holds the refusal text (meldung is left alone when ok is true). The
// holder's own earlier lock of the same area here is replaced only when the new one
// is granted. File errors throw DateiFehler.
void Sperre_setzen(const QString& login, int benutzernummer, int64_t datensatz, int bereich, bool& ok,
                   QString& meldung);

// Whether that lock would be granted now, without taking it: nothing is written, and
// the holder's own lock of the same area counts like anybody else's. On a conflict
// meldung gets the refusal text. A missing netz.dat throws DateiFehler.
bool Sperre_pruefen(int bereich, int64_t datensatz, QString& meldung);

// Whether the held lock given by the fields of its line (index 1..7, as
// Zeile_zerlegen fills them) lets the requested lock be granted; on a conflict
// meldung gets the refusal text.
bool Sperre_pruefen(int bereich, int64_t datensatz, const std::vector<QString>& felder, QString& meldung);

// Releases the locks of the login at the workstation ("" = this computer): of the
// area, or of every area when bereich < 1. The user number is not used. Creates
// netz.dat when it is missing. A rewrite that fails throws DateiFehler.
void Sperre_aufheben(const QString& login, int benutzernummer, int bereich, const QString& arbeitsplatz);

// One line of netz.dat as the lock administration lists it.
struct Sperreintrag {
  QString benutzer;       // login of the holder
  QString benutzernummer; // as written
  QString arbeitsplatz;
  int bereich = 0;
  int64_t datensatz = 0;
  QString datum;
  QString uhrzeit;
};

// Every lock line in file order; a missing netz.dat gives none.
std::vector<Sperreintrag> Sperren_lesen();
// Removes the locks of that entry's login at its workstation in its area; an entry
// of an area outside 1..10 removes every lock of that login there.
void Sperreintrag_loeschen(const Sperreintrag& eintrag);
// Leaves netz.dat holding only its header.
void Sperren_alle_loeschen();

} // namespace velkaro
