/*
 * Reads the data around a participant from the database: the id a new row would get, the bookings,
 * the enrolments with their courses, and the selectable course groups. Each function runs a single
 * query and copies the result into plain values, so sorting and filtering live in the SQL.
 * Changing an order by clause therefore changes the order the caller receives.
 */
#include "persons/Teilnehmersatz.h"

#include "core/Felder.h"

namespace velkaro {

// With a stored sequence of 120 and a highest id of 118 the result is 121; with neither present it
// is 1. The coalesce calls are needed because SQLite's two-argument max yields null as soon as one
// argument is null. The number is only read, not reserved, so another insert can take it first.
int64_t Naechste_Teilnehmer_ID(Datenbank& db) {
  // An AUTOINCREMENT key follows the highest key ever given and the highest present.
  Abfrage q(db, QStringLiteral("select max(coalesce((select [seq] from [sqlite_sequence] where "
                               "[name] = 'teilnehmer'), 0), coalesce((select max([tln_id]) from "
                               "[teilnehmer]), 0)) + 1;"));
  return q.naechste() ? q.zahl(0) : 1;
}

// Newest booking first; among bookings of the same date the higher id comes first, which keeps the
// order stable.
std::vector<Buchungszeile> Buchungen_lesen(Datenbank& db, int64_t tln_id) {
  namespace b = db::buchungen;
  std::vector<Buchungszeile> zeilen;
  Abfrage q(db,
            QStringLiteral("select * from [buchungen] where [bch_teilnehmer_id] = ? "
                           "order by [bch_datum_def] desc, [bch_id] desc;"),
            {static_cast<long long>(tln_id)});
  while (q.naechste()) {
    Buchungszeile z;
    z.id = q.zahl(b::bch_id);
    z.datum = q.text(b::bch_datum);
    z.text = q.text(b::bch_text);
    // A null amount leaves betrag at its initial value instead of being read as a number.
    if (!q.istNull(b::bch_betrag)) z.betrag = q.zahl(b::bch_betrag);
    zeilen.push_back(z);
  }
  return zeilen;
}

// SQLite sorts nulls lowest, so with the descending start date the enrolments without a course or
// start date come last.
std::vector<Teilnahmezeile> Teilnahmen_lesen(Datenbank& db, int64_t tln_id) {
  std::vector<Teilnahmezeile> zeilen;
  // Enrolments whose course is gone are kept in the list, with fixed texts.
  Abfrage q(db,
            QStringLiteral("select [teilnahmen].[tna_kurs_id], [kurse].[kur_id], [kurse].[kur_nummer], "
                           "[kurse].[kur_bezeichnung], [kurse].[kur_beginndatum], [kurse].[kur_endedatum], "
                           "[kursart].[art_bezeichnung] from [teilnahmen] "
                           "left join [kurse] on [kurse].[kur_id] = [teilnahmen].[tna_kurs_id] "
                           "left join [kursart] on [kursart].[art_id] = [kurse].[kur_kursart_id] "
                           "where [teilnahmen].[tna_teilnehmer_id] = ? "
                           "order by [kurse].[kur_beginndatum_def] desc, [kurse].[kur_bezeichnung];"),
            {static_cast<long long>(tln_id)});
  while (q.naechste()) {
    Teilnahmezeile z;
    z.kurs_id = q.zahl("tna_kurs_id");
    // The left join leaves kur_id null when no course matches. kurs_id still holds the id stored
    // in the enrolment, and titel keeps its initial value.
    if (q.istNull("kur_id")) {
      z.gruppe = QStringLiteral("---");
      z.zeitraum = QStringLiteral("o.A. - o.A.");
      z.nummer = QStringLiteral("unbkannt");
    } else {
      // Replaces null only, an empty text stays empty. A course with a start date but a null end
      // date shows the start followed by " - o.A.".
      const auto oderOA = [&](const char* f) { return q.istNull(f) ? QStringLiteral("o.A.") : q.text(f); };
      z.titel = q.text("kur_bezeichnung");
      z.nummer = q.text("kur_nummer");
      z.zeitraum = oderOA("kur_beginndatum") + QStringLiteral(" - ") + oderOA("kur_endedatum");
      z.gruppe = q.text("art_bezeichnung");
    }
    zeilen.push_back(z);
  }
  return zeilen;
}

// In SQL a null art_klasse does not satisfy <> 1 either, so such rows are left out too. The label
// joins short form and name, as in "SP - Sprachen".
std::vector<Kursgruppe> Kursgruppen_lesen(Datenbank& db) {
  std::vector<Kursgruppe> gruppen;
  Abfrage q(db, QStringLiteral("select * from [kursart] where [art_klasse] <> 1 order by [art_id];"));
  while (q.naechste())
    gruppen.push_back({q.zahl(db::kursart::art_id), q.text(db::kursart::art_kuerzel) + QStringLiteral(" - ") +
                                                        q.text(db::kursart::art_bezeichnung)});
  return gruppen;
}

} // namespace velkaro
