/*
 * Enrols people in courses, removes them and lists a course's participants, and builds the person
 * filters for choosing whom to enrol. Teilnehmer_hinzufuegen and Teilnehmer_entfernen are the
 * entry points with side effects: each first settles the enrolment row in a transaction on the
 * main database, then updates the mark in the separate registrations database. That second write
 * is outside the transaction, so its failure is reported and does not undo the enrolment change.
 * Teilnahmen_lesen supplies the sorted list, whose entries pack id, debit state and deletion mark
 * into one tag string that the Tag_ functions take apart again.
 */
#include "courses/Teilnahmen.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace velkaro {
namespace tna = db::teilnahmen;
namespace tn = db::teilnehmer;

namespace {

// The registration mark follows the enrolment; when the registrations database
// cannot be written the enrolment stands and the user is told.
void anmeldung_kennzeichnen_gemeldet(const QString& kursnummer, int64_t tln_id, bool in_kurs) {
  try {
    Anmeldung_kennzeichnen(kursnummer, tln_id, in_kurs);
  } catch (const Fehler& f) {
    // Only Fehler is turned into a message here; other exception types pass on to the caller.
    Meldung(QStringLiteral("Die Online-Anmeldung zu diesem Kurs konnte nicht gekennzeichnet "
                           "werden. ") +
                f.meldung(),
            Kritisch);
  }
}

} // namespace

QString Tag_vor_Tab(const QString& tag) {
  // A tag without a tab is all value, so it comes back whole; "-42\t1" gives "-42".
  const qsizetype p = tag.indexOf(u'\t');
  return p < 0 ? tag : tag.left(p);
}

QString Tag_nach_Tab(const QString& tag) {
  const qsizetype p = tag.indexOf(u'\t');
  // With no tab the result is empty, which Tag_geloescht reads as not deleted.
  return p < 0 ? QString() : tag.mid(p + 1);
}

int64_t Tag_Wert(const QString& tag) { return zahlwert(Tag_vor_Tab(tag)).ganzzahl(); }

bool Tag_geloescht(const QString& tag) { return Tag_nach_Tab(tag) == u"1"; }

QString Teilnehmername(const Abfrage& zeile) {
  QString name = zeile.text(tn::tln_name);
  // The comma comes only with a first name that is not Null: "Meier" and "Anna" give "Meier,
  // Anna", a Null first name just "Meier".
  if (!zeile.istNull(tn::tln_vorname)) name += QStringLiteral(", ") + zeile.text(tn::tln_vorname);
  return name;
}

// The sign carries the debit state: id 42 gives "42" when debited and "-42" when not. A deleted
// person adds a tab and 1, so an undebited, deleted 42 becomes "-42\t1". Code that needs the id
// from Tag_Wert must drop the sign first.
QString Teilnahmeeintrag::tag() const {
  QString t = QString::number(sollgestellt ? tln_id : -tln_id);
  if (geloescht) t += QStringLiteral("\t1");
  return t;
}

std::vector<Teilnahmeeintrag> Teilnahmen_lesen(int64_t kur_id) {
  std::vector<Teilnahmeeintrag> liste;
  // One query for the list, the participant joined in (a missing one reads as Null).
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select t.[tna_teilnehmer_id], t.[tna_korrekturbetrag], t.[tna_sollstellung], "
                           "p.[tln_id] as p_id, p.[tln_name], p.[tln_vorname], p.[Tln_geloescht] "
                           "from [teilnahmen] t left join [teilnehmer] p on p.[tln_id] = "
                           "t.[tna_teilnehmer_id] where t.[tna_kurs_id] = ? order by t.[tna_id];"),
            {kur_id});
  while (q.naechste()) {
    Teilnahmeeintrag e;
    e.tln_id = q.zahl(tna::tna_teilnehmer_id);
    // A Null correction leaves the entry's initial value untouched, so it is not converted as an
    // amount.
    if (!q.istNull(tna::tna_korrekturbetrag)) e.korrektur = Betrag_aus_Cent(q.zahl(tna::tna_korrekturbetrag));
    e.sollgestellt = q.ja(tna::tna_sollstellung);
    // The left join keeps enrolments whose person row is gone. They stay in the list under a
    // substitute name, and the deletion mark keeps its initial value.
    if (q.istNull("p_id")) {
      e.name = QStringLiteral("unbekannt");
    } else {
      e.name = Teilnehmername(q);
      e.geloescht = q.ja(tn::Tln_geloescht);
    }
    liste.push_back(std::move(e));
  }
  // The list is sorted by its text, case ignored for umlauts too.
  std::stable_sort(liste.begin(), liste.end(), [](const Teilnahmeeintrag& a, const Teilnahmeeintrag& b) {
    // Names with equal keys are ordered by their exact text; fully identical names keep the tna_id
    // order of the query, because the sort is stable.
    const int k = Vergleichsschluessel(a.name).compare(Vergleichsschluessel(b.name));
    return k != 0 ? k < 0 : a.name < b.name;
  });
  return liste;
}

// True once the course is full, not only beyond it: 12 of 12 is reached, 11 of 12 is not. A
// maximum of 0 is reached even by an empty course.
bool Maximum_erreicht(int64_t belegt, int64_t maximum) { return belegt >= maximum; }

int64_t Teilnahmen_anzahl(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"), {kur_id});
  return q.naechste() ? q.zahl(0) : 0;
}

// The order of the checks decides the answer: someone already enrolled in a full course gets
// SchonTeilnehmer, not Voll. Without a maximum the capacity check is skipped, while all the others
// still apply. Every refusal returns before bestaetigen.
Aufnahme Teilnahme_anlegen(int64_t tln_id, int64_t kur_id, std::optional<int64_t> maximum) {
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  {
    Abfrage k(db, QStringLiteral("select 1 from [kurse] where [kur_id] = ?;"), {kur_id});
    if (!k.naechste()) return Aufnahme::KursFehlt;
  }
  {
    Abfrage p(db, QStringLiteral("select [Tln_geloescht] from [teilnehmer] where [tln_id] = ?;"), {tln_id});
    // A missing person and one marked as deleted give the same result.
    if (!p.naechste() || p.ja(tn::Tln_geloescht)) return Aufnahme::PersonGesperrt;
  }
  {
    Abfrage d(db,
              QStringLiteral("select 1 from [teilnahmen] where [tna_teilnehmer_id] = ? and "
                             "[tna_kurs_id] = ?;"),
              {tln_id, kur_id});
    if (d.naechste()) return Aufnahme::SchonTeilnehmer;
  }
  // Counted under the transaction's write lock: no other workstation enrols meanwhile.
  if (maximum && Maximum_erreicht(Teilnahmen_anzahl(kur_id), *maximum)) return Aufnahme::Voll;
  try {
    // The debit mark is not set here. Teilnehmer_entfernen treats a Null mark like 0, so such a
    // row can still be removed.
    db.einfuegen(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id], "
                                "[tna_eingabedatum], [tna_eingabedatum_def], [tna_eingabe_durch]) "
                                "values (?, ?, ?, ?, ?);"),
                 {tln_id, kur_id, G.Tagesdatum, Datum_in_Zahl(G.Tagesdatum), G.Benutzername});
  } catch (const DatenbankFehler& f) {
    // A unique constraint in the table reports the same duplicate as the query above, so both lead
    // to one result. Other database errors go on to the caller.
    if (f.code() == SQLITE_CONSTRAINT_UNIQUE) return Aufnahme::SchonTeilnehmer;
    throw;
  }
  t.bestaetigen();
  return Aufnahme::Aufgenommen;
}

void Aufnahme_melden(Aufnahme ergebnis) {
  switch (ergebnis) {
  case Aufnahme::SchonTeilnehmer:
    Meldung(QStringLiteral("Diese Person ist schon Teilnehmer an diesem Kurs. Eine Übernahme ist "
                           "nicht möglich."),
            Kritisch);
    break;
  case Aufnahme::PersonGesperrt:
    Meldung(QStringLiteral("Diese Person ist als gelöscht gekennzeichnet oder nicht mehr vorhanden. "
                           "Eine Übernahme ist nicht möglich."),
            Kritisch);
    break;
  case Aufnahme::KursFehlt:
    Meldung(QStringLiteral("Der Kurs ist nicht mehr vorhanden. Eine Übernahme ist nicht möglich."), Kritisch);
    break;
  // These results need no message: success is silent, and the question about a full course is
  // asked in Teilnehmer_hinzufuegen.
  case Aufnahme::Aufgenommen:
  case Aufnahme::Voll:
  case Aufnahme::Verzichtet: break;
  }
}

Aufnahme Teilnehmer_hinzufuegen(int64_t tln_id, int64_t kur_id, const QString& kursnummer, int64_t maximum) {
  // This call has returned before the question appears, so its transaction does not span the time
  // the user takes to answer. The second call repeats the remaining checks and can still end in
  // SchonTeilnehmer or KursFehlt.
  Aufnahme a = Teilnahme_anlegen(tln_id, kur_id, maximum);
  if (a == Aufnahme::Voll) {
    if (Meldung(QStringLiteral("Sie haben die maximale Anzahl an Teilnehmern überschritten. Möchten "
                               "Sie trotzdem diesen Teilnehmer hinzufügen?"),
                Frage + JaNein) != AntwortJa)
      return Aufnahme::Verzichtet;
    // The user has agreed to go beyond the maximum, whoever else enrolled meanwhile.
    a = Teilnahme_anlegen(tln_id, kur_id);
  }
  if (a == Aufnahme::Aufgenommen) anmeldung_kennzeichnen_gemeldet(kursnummer, tln_id, true);
  else Aufnahme_melden(a);
  return a;
}

Entfernung Teilnehmer_entfernen(int64_t kur_id, int64_t tln_id, const QString& kursnummer) {
  Datenbank& db = Hauptdatenbank();
  Entfernung e = Entfernung::NichtGefunden;
  {
    Transaktion t(db);
    // Picks the row with the lowest tna_id if there are several. The text has no semicolon because
    // it also serves as the subquery of the delete.
    const QString erste = QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ? "
                                         "and [tna_teilnehmer_id] = ? order by [tna_id] limit 1");
    // Conditional on the debit mark: a debit written meanwhile keeps the row.
    const int64_t geloescht = db.ausfuehren(QStringLiteral("delete from [teilnahmen] where [tna_id] = (%1) and "
                                                           "coalesce([tna_sollstellung], 0) = 0;")
                                                .arg(erste),
                                            {kur_id, tln_id});
    if (geloescht > 0) {
      e = Entfernung::Entfernt;
    } else {
      // Nothing was deleted, so this tells the two reasons apart: a row that still exists is held
      // by its debit, no row means NichtGefunden.
      Abfrage q(db, erste + u';', {kur_id, tln_id});
      if (q.naechste()) e = Entfernung::Sollgestellt;
    }
    t.bestaetigen();
  }
  // The mark is also cleared when no enrolment was found, so a leftover mark does not outlive it.
  // A debited enrolment stays, and so does its mark.
  if (e != Entfernung::Sollgestellt) anmeldung_kennzeichnen_gemeldet(kursnummer, tln_id, false);
  return e;
}

// Changes only the registration with the lowest ID for this course and person. Without a match the
// subquery yields Null and no row is updated, which is not an error.
void Anmeldung_kennzeichnen(const QString& kursnummer, int64_t tln_id, bool in_kurs) {
  Anmeldedatenbank().ausfuehren(
      QStringLiteral("update [Anmeldungen] set [Uebernahme_in_Kurs] = ? where [ID] = (select [ID] "
                     "from [Anmeldungen] where [Kursnummer] = ? and [Teilnehmer_ID] = ? "
                     "order by [ID] limit 1);"),
      {in_kurs, kursnummer, tln_id});
}

// Returns 0 when there is no enrolment, otherwise the lowest tna_id, the same row
// Teilnehmer_entfernen would pick.
int64_t Teilnahme_suchen(int64_t tln_id, int64_t kur_id) {
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [tna_id] from [teilnahmen] where [tna_kurs_id] = ? and "
                           "[tna_teilnehmer_id] = ? order by [tna_id] limit 1;"),
            {kur_id, tln_id});
  return q.naechste() ? q.zahl(tna::tna_id) : 0;
}

Bedingung Personenfilter_alle() {
  Bedingung b;
  Bedingung_anhaengen(b, QStringLiteral("[Tln_geloescht] = 0 "), 0);
  return b;
}

Bedingung Personenfilter_Suche(const QString& text) {
  Bedingung b = Personenfilter_alle();
  // The brackets hold the tests on last and first name together as one term beside the deletion
  // test.
  Bedingung_anhaengen(b, QStringLiteral("("), 1);
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), text, 0);
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_vorname]"), text, 2);
  Bedingung_anhaengen(b, QStringLiteral(") "), 0);
  return b;
}

Bedingung Personenfilter_Buchstabe(const QString& buchstabe) {
  Bedingung b = Personenfilter_alle();
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), buchstabe, 1);
  return b;
}

Bedingung Personenfilter_Warteliste(int64_t art_id) {
  Bedingung b = Personenfilter_alle();
  // The one id is bound three times, once per placeholder. The brackets are needed because "and"
  // binds tighter than "or" in SQL; without them deleted people could match through the second or
  // third column.
  Bedingung_anhaengen(b, QStringLiteral("([tln_warte1] = ? or [tln_warte2] = ? or [tln_warte3] = ?) "), 1,
                      {art_id, art_id, art_id});
  return b;
}

} // namespace velkaro
