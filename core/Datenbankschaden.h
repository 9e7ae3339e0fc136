#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro {

// What is known of damage to a database file. A facility's database ("velkaro.mdb")
// keeps the day of its last check and what the check found in this file beside it, so
// that every workstation sees it: line 1 the day, then one line per finding (none:
// sound). Other database files keep a finding in this process only.
inline constexpr const char* Pruefdatum_Datei = "Datenbankpruefung.dat";

struct Pruefstand {
  QString tag;
  QStringList befund;
};
// The day and finding of the last check of the facility database; nullopt for another
// file or when no check was recorded.
std::optional<Pruefstand> Pruefstand_lesen(const QString& datenbank);

// The finding that stands for the file; empty when none does.
QStringList Schadensbefund(const QString& datenbank);
// Records damage that a check or a statement met; it stands until a check passes.
void Schaden_vermerken(const QString& datenbank, const QStringList& befund);
// A check found the file sound: the finding is cleared and the day recorded.
void Pruefung_bestanden(const QString& datenbank);

// What the user is told about damage that was found: what it means and what to do.
QString Datenbank_Schadensmeldung(const QString& datenbank, const QStringList& befund);
// What the user is told when a statement met damage while reading the file (no check
// ran); beim_Schreiben: it was part of a write, of which nothing was saved.
QString Lese_Schadensmeldung(const QString& datenbank, const QString& befund, bool beim_Schreiben);
// The finding of a file that does not open with the installation's password.
QString Erste_Seite_beschaedigt();
// Throws DatenbankFehler (Art::Beschaedigt) while a finding stands: nothing may be
// written into a damaged file.
void Schreiben_bei_Schaden_verweigern(const QString& datenbank);

} // namespace velkaro
