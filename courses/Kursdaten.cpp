/*
 * Deletes a course with its enrolments, and reads course groups and enrolment counts from the main
 * database. Deleting spans two databases, each with a transaction of its own: the course and its
 * enrolments are in the main one, the registration marks in Anmeldungen.mdb. Kurs_loeschen
 * therefore collects the course number and participant ids first, passes them to
 * Anmeldungsmarken_zuruecksetzen and deletes its own rows last.
 */
#include "courses/Kursdaten.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"

#include <QComboBox>
#include <QFileInfo>

namespace velkaro {

void Anmeldungsmarken_zuruecksetzen(const QString& kursnummer, const std::vector<int64_t>& tln_ids) {
  const QString pfad = G.Einrichtungsordner + QStringLiteral("Anmeldungen.mdb");
  if (tln_ids.empty() || !QFileInfo::exists(pfad)) return;
  Datenbank& db = *Datenbank::oeffnen(pfad, QString());
  {
    // The table name matches in any letter case; without the table the function ends before a
    // transaction starts.
    Abfrage q(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'Anmeldungen' "
                                 "collate nocase;"));
    if (!q.naechste() || q.zahl(0) == 0) return;
  }
  Transaktion t(db);
  // A participant without a registration for this course matches no row, which is no error.
  for (int64_t tln : tln_ids)
    db.ausfuehren(QStringLiteral("update [Anmeldungen] set [Uebernahme_in_Kurs] = 0 "
                                 "where [Kursnummer] = ? and [Teilnehmer_ID] = ?;"),
                  {Wert(kursnummer), Wert(tln)});
  t.bestaetigen();
}

void Kurs_loeschen(int64_t kur_id) {
  namespace k = db::kurse;
  namespace t = db::teilnahmen;
  Datenbank& db = Hauptdatenbank();
  Transaktion tx(db);
  QString nummer;
  {
    Abfrage q(db, QStringLiteral("select [kur_nummer] from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
    if (!q.naechste()) return;
    nummer = q.text(k::kur_nummer);
  }
  // The ids must be read before the enrolments are deleted, as those rows are their only source
  // here.
  std::vector<int64_t> teilnehmer;
  {
    Abfrage q(db, QStringLiteral("select [tna_teilnehmer_id] from [teilnahmen] where [tna_kurs_id] = ?;"),
              {Wert(kur_id)});
    while (q.naechste()) teilnehmer.push_back(q.zahl(t::tna_teilnehmer_id));
  }
  // The registrations live in a file of their own; their marks are cleared before the
  // course goes, so a failure there leaves the course and its enrolments standing.
  Anmeldungsmarken_zuruecksetzen(nummer.trimmed(), teilnehmer);
  db.ausfuehren(QStringLiteral("delete from [teilnahmen] where [tna_kurs_id] = ?;"), {Wert(kur_id)});
  db.ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
  tx.bestaetigen();
}

void Kursgruppen_laden(QComboBox* box, int64_t art_id) {
  namespace a = db::kursart;
  const QSignalBlocker still(box);
  box->clear();
  // Groups with art_klasse 1 are left out, and so are rows where it is null, since null <> 1 is
  // not true in SQL.
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [kursart] where [art_klasse] <> 1 order by [art_bezeichnung];"));
  while (q.naechste()) box->addItem(q.text(a::art_bezeichnung), QVariant::fromValue<qlonglong>(q.zahl(a::art_id)));
  // Filling an empty box selects its first entry, so the index is always set here; findData gives
  // -1 for an unlisted id, which clears the selection.
  box->setCurrentIndex(box->findData(QVariant::fromValue<qlonglong>(art_id)));
}

QString Kursgruppe_Kuerzel(int64_t art_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [art_kürzel] from [kursart] where [art_id] = ?;"), {Wert(art_id)});
  return q.naechste() ? q.text(db::kursart::art_kuerzel) : QString();
}

int64_t Teilnahmen_zaehlen(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"),
            {Wert(kur_id)});
  return q.naechste() ? q.zahl(0) : 0;
}

} // namespace velkaro
