#include "persons/Teilnehmerloeschung.h"

#include "core/Codes.h"
#include "core/Meldungen.h"

namespace velkaro {
namespace {

bool vorhanden(Datenbank& db, const QString& sql, int64_t id) {
  Abfrage q(db, sql, {static_cast<long long>(id)});
  return q.naechste();
}

} // namespace

Loeschergebnis Teilnehmer_loeschen(Datenbank& db, int64_t id) {
  Transaktion tr(db);
  int64_t saldo = 0;
  {
    Abfrage satz(db, QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"),
                 {static_cast<long long>(id)});
    if (!satz.naechste()) return Loeschergebnis::NichtGefunden;
    saldo = satz.zahl("tln_saldo");
  }

  const bool teilnahmen = vorhanden(
      db, QStringLiteral("select 1 from [teilnahmen] where [tna_teilnehmer_id] = ? limit 1;"), id);
  const bool buchungen = vorhanden(
      db, QStringLiteral("select 1 from [buchungen] where [bch_teilnehmer_id] = ? limit 1;"), id);
  if (!teilnahmen && !buchungen) {
    db.ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {static_cast<long long>(id)});
    tr.bestaetigen();
    return Loeschergebnis::Endgueltig;
  }
  if (saldo != 0) return Loeschergebnis::Saldo;
  if (vorhanden(db,
                QStringLiteral("select 1 from [teilnahmen] where [tna_teilnehmer_id] = ? "
                               "and [tna_sollstellung] = 0 limit 1;"),
                id))
    return Loeschergebnis::OffeneTeilnahmen;

  // Courses, statements and statistics keep the row; the person's data go.
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_vorname] = ?, [tln_name] = ?, [tln_anrede] = '', "
                               "[tln_strasse] = '', [tln_plz] = '', [tln_ort] = '', [tln_telefon] = '', "
                               "[tln_telefon_gesch] = '', [tln_mobil] = '', [tln_telefax] = '', [tln_email] = '', "
                               "[tln_krankenkasse] = '', [tln_krankenkasse_nr] = '', [tln_zahlungsart] = ?, "
                               "[tln_bank] = '', [tln_kontoinhaber] = '', [Tln_Kontonummer] = '', "
                               "[tln_bankleitzahl] = '', [tln_bemerkung1] = '', [tln_bemerkung2] = '', "
                               "[Tln_Zusatz1] = '', [Tln_Zusatz2] = '', [Tln_Zusatz3] = '', "
                               "[tln_warte1] = 0, [tln_warte1_text] = '', [tln_warte2] = 0, [tln_warte2_text] = '', "
                               "[tln_warte3] = 0, [tln_warte3_text] = '', [tln_saldo] = 0, [tln_briefanrede] = '', "
                               "[TLn_IBAN] = '', [Tln_BIC] = '', [TLn_SEPA_Mandat_Nr] = '', "
                               "[TLn_SEPA_Mandat_Datum] = NULL, [Tln_SEPA_ErstFolgeLS] = ?, "
                               "[TLn_SEPA_letzte_Mandat_Nr] = '', [TLn_SEPA_letzte_Mandat_Datum] = NULL, "
                               "[Tln_geloescht] = 1 where [tln_id] = ?;"),
                {QStringLiteral("gelöscht"), QStringLiteral("gelöscht"), int{Zahlungsart::Ueberweisung},
                 int{Lastschriftfolge::Erstlastschrift}, static_cast<long long>(id)});
  tr.bestaetigen();
  return Loeschergebnis::Weich;
}

QString Loeschmeldung(Loeschergebnis ergebnis, int& stil) {
  stil = Kritisch;
  switch (ergebnis) {
  case Loeschergebnis::Endgueltig: stil = Information; return QStringLiteral("Der Teilnehmer wurde gelöscht.");
  case Loeschergebnis::Weich:
    stil = Information;
    return QStringLiteral("Der Teilnehmer wurde gelöscht, die zugehörigen Buchungen blieben für die "
                          "Statistik erhalten.");
  case Loeschergebnis::Saldo:
    return QStringLiteral("Ser Kontosaldo dieses Teilnehmers ist nicht gleich '0'. Eine Löschung ist "
                          "somit nicht möglich.");
  case Loeschergebnis::OffeneTeilnahmen:
    return QStringLiteral("Der Teilnehmer hat Kursteilnahmen, deren Teilnahmegebühr noch nicht "
                          "sollgestellt ist. Eine Löschung ist somit nicht möglich.");
  case Loeschergebnis::NichtGefunden: return QStringLiteral("Beim Löschen trat ein Fehler auf.");
  }
  return {};
}

} // namespace velkaro
