/*
 * Writes a booking together with the matching change of the participant's balance, and keeps the
 * replaceable clock behind G.Tagesdatum. Buchung_schreiben opens the transaction and leaves both
 * statements to Buchung_im_Rahmen_schreiben. The balance is changed first, so a missing
 * participant raises before a booking row is inserted.
 */
#include "core/Buchung.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Global.h"

namespace velkaro {
namespace {

std::function<QString()>& tagesquelle() {
  static std::function<QString()> quelle;
  return quelle;
}

} // namespace

int64_t Buchung_schreiben(Datenbank& db, const Buchungssatz& b) {
  Transaktion t(db);
  const int64_t id = Buchung_im_Rahmen_schreiben(db, b);
  t.bestaetigen();
  return id;
}

int64_t Buchung_im_Rahmen_schreiben(Datenbank& db, const Buchungssatz& b) {
  // The two functions call each other once at most: the transaction opened in Buchung_schreiben
  // makes this test fail on the second entry.
  if (!db.inTransaktion()) return Buchung_schreiben(db, b);
  // An unset balance counts as 0: null and -4500 give -4500, where a plain addition would leave
  // null.
  const int64_t geaendert = db.ausfuehren(
      QStringLiteral("update [teilnehmer] set [tln_saldo] = coalesce([tln_saldo], 0) + ? "
                     "where [tln_id] = ?;"),
      {Wert(b.betrag), Wert(b.teilnehmer_id)});
  if (geaendert != 1)
    throw Buchungsfehler(QStringLiteral("Der Saldo des Teilnehmers mit der ID %1 konnte nicht geändert "
                                        "werden. Die Buchung wurde nicht gespeichert.")
                             .arg(b.teilnehmer_id));
  return db.einfuegen(
      QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                     "[bch_betrag], [bch_bu_art], [bch_text], [bch_kurs_id], [bch_lastschriftlauf]) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?);"),
      {Wert(b.teilnehmer_id), b.datum, Wert(Datum_in_Zahl(b.datum)), Wert(b.betrag), Wert(b.art), b.text,
       b.kurs_id ? Wert(*b.kurs_id) : Wert(), b.lastschriftlauf.isEmpty() ? Wert() : Wert(b.lastschriftlauf)});
}

void Tagesdatum_auffrischen() { G.Tagesdatum = tagesquelle() ? tagesquelle()() : heute_als_Text(); }

void Tagesquelle_setzen(std::function<QString()> quelle) { tagesquelle() = std::move(quelle); }

} // namespace velkaro
