#pragma once
#include <QString>

namespace velkaro {

// Prefixes of the export files of a course's lists; the course overview writes its
// short participant list without the second underscore.
inline constexpr const char* Praefix_Teilnehmer = "Teilnehmer_";
inline constexpr const char* Praefix_Teilnehmer_Kurz = "Teilnehmer_Kurz_";
inline constexpr const char* Praefix_Teilnehmer_Kurz_Uebersicht = "TeilnehmerKurz_";
inline constexpr const char* Praefix_Sollstellung = "Sollstellung_";

// The bare name of an export file: the prefix, the course number (an empty one as
// "0") keeping only the printable ASCII characters other than / \ . , ; : ! and the
// double quote, "_", the date "TT.MM.JJJJ" as yyyymmdd, ".dat".
QString Exportdateiname_bilden(const QString& praefix, const QString& kursnummer, const QString& tagesdatum);

} // namespace velkaro
