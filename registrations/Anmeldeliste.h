#pragma once
#include "core/Datenbank.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace velkaro {

// The filters of the workbench as its controls hold them.
struct Anmeldefilter {
  int status = 0;            // 0..3, -1 all
  int jahr = 0;              // year of registration, 0 all
  QString kursnummer = QStringLiteral("alle");
  QString von, bis;          // course-start period, "TT.MM.JJJJ" or empty
  int selektierfeld = 0;     // 0 none, 1..12
  QString inhalt;            // what is sought in that field, as typed
};

// The query of the list with its bound values, or the message that stops it.
struct Anmeldeabfrage {
  QString sql;
  std::vector<Wert> werte;
  // Set when the list must stay as it is (the period is incomplete or reversed).
  QString abbruch;
  // Shown before the list is read (a selection date that is no date; no rows then).
  QString hinweis;
};
// sortierfeld: "Anmeldezeitpunkt" (also for an empty text) or "Geburtstag".
Anmeldeabfrage Anmeldeabfrage_bauen(const Anmeldefilter& filter, const QString& sortierfeld);

inline constexpr int Anmeldespalten = 24;
struct Anmeldezeile {
  int64_t id = 0;
  std::array<QString, Anmeldespalten> spalten;  // columns 1..24 at 0..23
};
// Runs the query on the registrations database: one row per registration.
std::vector<Anmeldezeile> Anmeldungen_lesen(const Anmeldeabfrage& abfrage);
// The row the query stands on ("select *" of the registrations table).
Anmeldezeile Anmeldezeile_aus(const Abfrage& q);

// The list's column headers and width shares (per mille).
struct Anmeldespalte {
  const char* titel;
  int promille;
};
extern const std::array<Anmeldespalte, Anmeldespalten> Anmeldelistenspalten;

// The distinct course numbers of the registrations: by course-start period when both
// texts are dates, else by year of registration (0: all), in order.
std::vector<QString> Anmeldekursnummern(const QString& von, const QString& bis, int jahr);

// Stores the processing status, the remark and the course mark of one registration;
// false when there is no such row.
bool Status_aendern(int64_t id, int status, const QString& bemerkung, bool in_kurs);

// Sets the course start of every registration that has a course number again from the
// main database, in one transaction; a registration whose course has no valid start
// keeps its date (an empty one gets today). Returns the number really changed.
int Kursbeginn_auffrischen();

} // namespace velkaro
