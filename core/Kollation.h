#pragma once
#include <QString>

struct sqlite3;

namespace velkaro {

// The collation that the schema declares on its text fields. Texts compare by their
// key first (below), then by their case-folded NFC form; LIKE ignores case the same
// way. Only the program's connections know it.
inline constexpr const char* Kollation = "VELKARO";

// Escapes a user's text for use inside a LIKE pattern written with ESCAPE '\'.
QString Like_Text(const QString& text);

// Comparison key of the collation: the NFC form case folded, letters with marks as
// their base letter and ß as "ss", so case is ignored, umlauts included, and ä sorts
// beside a.
QString Vergleichsschluessel(const QString& text);
// Compares two texts exactly as the collation does (below 0, 0, above 0), so that a
// row changed in a kept list finds the place a query would give it.
int Kollation_vergleichen(const QString& a, const QString& b);

// The least text under the collation that sorts after every text beginning with the
// prefix (so that a prefix search is a range on an index); empty when there is none.
QString Praefix_Obergrenze(const QString& praefix);

// Registers the collation and LIKE on a connection; SQLite's result code.
int Kollation_einrichten(sqlite3* db);

} // namespace velkaro
