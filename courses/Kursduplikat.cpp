/*
 * Copies a course inside the database and later decides whether that copy may stay.
 * Kurs_duplizieren builds one column list from the tables below and lets a single insert-select
 * copy the row, course number included. Duplikat_verwerfen relies on that copied number: as long
 * as it equals the source's, the copy counts as not yet saved on its own. Both work in one
 * transaction and confirm it only after their last write, so an early return leaves the data as it
 * was.
 */
#include "courses/Kursduplikat.h"

#include "core/Datenbank.h"
#include "core/Datum.h"

#include <QStringList>

namespace velkaro {
namespace {

const char* const Rumpf[] = {
    "kur_kursart_id",  "kur_nummer",        "kur_bezeichnung", "kur_dozent_id",        "kur_beginndatum_def",
    "kur_beginndatum", "kur_endedatum_def", "kur_endedatum",   "kur_wochentag",        "kur_ort1",
    "kur_ort2",        "kur_startuhrzeit",  "kur_endeuhrzeit", "kur_anzahl_sitzungen", "kur_extern",
    "kur_träger"};
const char* const Informationen[] = {
    "kur_max_teilnehmer", "kur_gebühr_intern",      "kur_gebühr_extern",     "kur_gebühr_dozent", "kur_gebühr_fahrt",
    "kur_gebühr_raum",    "kur_gebühr_verpflegung", "kur_gebühr_sachmittel", "kur_gebühr_sonst",  "kur_bemerkung"};
const char* const Kopfzahlen[] = {"kur_teilnehmer_beginn_intern", "kur_teilnehmer_beginn_extern",
                                  "kur_teilnehmer_mitte_intern",  "kur_teilnehmer_mitte_extern",
                                  "kur_teilnehmer_ende_intern",   "kur_teilnehmer_ende_extern"};

// The levels build on each other: Rumpfdaten gives 16 columns, Kursinformationen 26 and Komplett
// 32. A column of kurse missing from these lists is not copied and takes its default in the new
// row.
QString felder(int art) {
  QStringList f;
  auto dazu = [&f](const auto& liste) {
    for (const char* n : liste) f << QStringLiteral("[%1]").arg(QString::fromUtf8(n));
  };
  dazu(Rumpf);
  if (art >= Kursinformationen) dazu(Informationen);
  if (art >= Komplett) dazu(Kopfzahlen);
  return f.join(QStringLiteral(", "));
}
} // namespace

int64_t Kurs_duplizieren(int64_t kur_id, int art, const QString& tagesdatum) {
  // An unknown copy level gives 0, just as a missing course does.
  if (art < Rumpfdaten || art > Komplett) return 0;
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  {
    Abfrage da(db, QStringLiteral("select [kur_id] from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
    if (!da.naechste()) return 0;
  }
  const QString f = felder(art);
  // Both %1 take the same list, so target and source columns stay in step whatever the level.
  const int64_t neu = db.einfuegen(
      QStringLiteral("insert into [kurse] (%1) select %1 from [kurse] where [kur_id] = ?;").arg(f), {Wert(kur_id)});
  // Participants marked as deleted are skipped, so the copy can hold fewer enrolments than its
  // source. Ordering by tna_id inserts them in the source's sequence.
  if (art == Komplett)
    db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id], [tna_eingabedatum], "
                                 "[tna_eingabedatum_def]) select [tna_teilnehmer_id], ?, ?, ? from [teilnahmen] "
                                 "where [tna_kurs_id] = ? and not exists (select 1 from [teilnehmer] where "
                                 "[tln_id] = [tna_teilnehmer_id] and [Tln_geloescht] <> 0) order by [tna_id];"),
                  {Wert(neu), tagesdatum, Wert(Datum_in_Zahl(tagesdatum)), Wert(kur_id)});
  t.bestaetigen();
  return neu;
}

Duplikatverbleib Duplikat_verwerfen(int64_t kopie_id, const QString& nummer_der_quelle) {
  // An id of 0, as Kurs_duplizieren returns on failure, means there is no copy to remove.
  if (kopie_id <= 0) return Duplikatverbleib::Eigenstaendig;
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  {
    Abfrage k(db, QStringLiteral("select [kur_nummer] from [kurse] where [kur_id] = ?;"), {Wert(kopie_id)});
    // The comparison is exact: with source number "A12", a copy saved as "A13" is left alone, and
    // so is one saved as "a12".
    if (!k.naechste() || k.text("kur_nummer") != nummer_der_quelle) return Duplikatverbleib::Eigenstaendig;
    // A settled lecturer fee or a debited fee would lose the course it belongs to.
    Abfrage b(db,
              QStringLiteral("select ([kur_sollstellung] <> 0 or [Mehrfachsollstellung] <> 0 "
                             "or [kur_dozent_abgerechnet] <> 0 "
                             "or exists (select 1 from [teilnahmen] where [tna_kurs_id] = [kur_id] "
                             "and [tna_sollstellung] <> 0) "
                             "or exists (select 1 from [buchungen] where [bch_kurs_id] = [kur_id])) "
                             "as [belegt] from [kurse] where [kur_id] = ?;"),
              {Wert(kopie_id)});
    if (b.naechste() && b.zahl("belegt") != 0) return Duplikatverbleib::Behalten;
  }
  // Enrolments go before the course they refer to; both deletes take effect together on
  // confirming.
  db.ausfuehren(QStringLiteral("delete from [teilnahmen] where [tna_kurs_id] = ?;"), {Wert(kopie_id)});
  db.ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(kopie_id)});
  t.bestaetigen();
  return Duplikatverbleib::Verworfen;
}

} // namespace velkaro
