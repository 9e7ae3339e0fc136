/*
 * Removes a participant's row outright or blanks it in place, depending on what refers to it. The
 * balance is read first, then enrolments and bookings are looked up, and the run ends in a delete,
 * a refusal or an update whose SQL is built from the table's own schema. The outcome is handed
 * back as an enum value, which a separate function turns into the message text and box style. On
 * the refusing paths nothing has been written.
 */
#include "persons/Teilnehmerloeschung.h"

#include "core/Codes.h"
#include "core/Meldungen.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

namespace velkaro {
namespace {

// What the statistics still count of a deleted participant: the row itself, the age
// and the origin, and the mandate kind.
const char* const Bleibt[] = {"tln_id", "tln_geburtsdatum", "tln_geburtsdatum_def", "tln_intern_extern",
                              "Tln_SEPA_Mandatsart"};

// Pairs a column with the fixed value it gets on a soft deletion; the value is bound as a
// parameter, not written into the SQL text.
struct Loeschwert {
  const char* feld;
  Wert wert;
};

// Every other column of the row is emptied by its type: a new personal field of the
// table goes with the deletion without being named here.
QString Weichloeschung_sql(Datenbank& db, std::vector<Wert>& werte, int64_t id) {
  // These columns are matched before the rule by type applies. Without its entry, tln_name would
  // become an empty string and Tln_geloescht would be set to 0 instead of 1.
  const Loeschwert besonders[] = {
      {"tln_name", QStringLiteral("gelöscht")},
      {"tln_vorname", QStringLiteral("gelöscht")},
      {"tln_zahlungsart", int{Zahlungsart::Ueberweisung}},
      {"Tln_SEPA_ErstFolgeLS", int{Lastschriftfolge::Erstlastschrift}},
      {"Tln_geloescht", 1},
  };
  QStringList zuweisungen;
  Abfrage spalten(db, QStringLiteral("PRAGMA table_info([teilnehmer]);"));
  while (spalten.naechste()) {
    const QString name = spalten.text(1);
    const QString typ = spalten.text(2).trimmed().toUpper();
    // SQLite treats column names as case-insensitive, and the lists here mix tln_ and Tln_
    // spellings, so an exact comparison could miss a column.
    const auto gleich = [&](const char* f) { return name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0; };
    if (std::any_of(std::begin(Bleibt), std::end(Bleibt), gleich)) continue;
    QString feld = name;
    feld.replace(u']', QStringLiteral("]]"));
    const auto b = std::find_if(std::begin(besonders), std::end(besonders),
                                [&](const Loeschwert& w) { return gleich(w.feld); });
    if (b != std::end(besonders)) {
      // The placeholder and its value are added together, so werte stays in the order of the
      // question marks as the columns are walked.
      zuweisungen << QStringLiteral("[%1] = ?").arg(feld);
      werte.push_back(b->wert);
    } else if (typ.startsWith(u"TEXT") || typ.startsWith(u"VARCHAR")) {
      // The declared type is matched by its upper-cased beginning: varchar(50) gets an empty
      // string, INTEGER gets 0, and a type such as REAL falls through to NULL.
      zuweisungen << QStringLiteral("[%1] = ''").arg(feld);
    } else if (typ.startsWith(u"INT")) {
      zuweisungen << QStringLiteral("[%1] = 0").arg(feld);
    } else {
      zuweisungen << QStringLiteral("[%1] = NULL").arg(feld);
    }
  }
  // The id has to be pushed last, because its placeholder in the where clause follows all those of
  // the set list.
  werte.push_back(static_cast<long long>(id));
  return QStringLiteral("update [teilnehmer] set %1 where [tln_id] = ?;").arg(zuweisungen.join(QStringLiteral(", ")));
}

// Expects SQL with exactly one placeholder, which takes the id; the answer is whether at least one
// row comes back.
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
  // The balance plays no part on this path: a row without enrolments and bookings is deleted even
  // if tln_saldo is not 0.
  if (!teilnahmen && !buchungen) {
    db.ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {static_cast<long long>(id)});
    tr.bestaetigen();
    return Loeschergebnis::Endgueltig;
  }
  // Tested before the open enrolments, so a participant to whom both apply is reported with the
  // balance.
  if (saldo != 0) return Loeschergebnis::Saldo;
  if (vorhanden(db,
                QStringLiteral("select 1 from [teilnahmen] where [tna_teilnehmer_id] = ? "
                               "and [tna_sollstellung] = 0 limit 1;"),
                id))
    return Loeschergebnis::OffeneTeilnahmen;

  // Courses, statements and statistics keep the row; the person's data go.
  std::vector<Wert> werte;
  db.ausfuehren(Weichloeschung_sql(db, werte, id), werte);
  tr.bestaetigen();
  return Loeschergebnis::Weich;
}

QString Loeschmeldung(Loeschergebnis ergebnis, int& stil) {
  // Preset for the refusals; only the two successful outcomes change it to Information.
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
