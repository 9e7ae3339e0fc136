/*
 * Helpers for the participant tests: a set of values that passes the checks, and inserts that put
 * participants, courses, enrolments and bookings straight into the tables. Participant and course
 * come first, because their returned ids go into the enrolment and the booking.
 */
#pragma once
#include "core/Datenbank.h"
#include "persons/Teilnehmersatz.h"

#include <QString>
#include <ostream>

// PrintTo is found by argument-dependent lookup, so it has to stand in the namespace of QString,
// which these macros open when Qt was built with one.
QT_BEGIN_NAMESPACE
// Readable texts in the tests' failure reports.
inline void PrintTo(const QString& text, std::ostream* aus) { *aus << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace velkaro::test {

// A participant whose every entry passes the checks: direct debit from the published
// example account of the Commerzbank in Cologne, standing mandate of today.
inline Teilnehmerwerte gueltiger_Teilnehmer() {
  Teilnehmerwerte w;
  w.anrede = QStringLiteral("Frau");
  w.name = QStringLiteral("Meier");
  w.vorname = QStringLiteral("Anna");
  w.strasse = QStringLiteral("Hauptstrasse 5");
  w.plz = QStringLiteral("50667");
  w.ort = QStringLiteral("Köln");
  w.zahlungsart = 1;
  w.bank = QStringLiteral("Commerzbank");
  // Bank code and account must match the IBAN below: after DE89 come 37040044 and 0532013000, the
  // account padded to ten digits.
  w.blz = QStringLiteral("37040044");
  w.konto = QStringLiteral("532013000");
  w.inhaber = QStringLiteral("Anna Meier");
  w.iban = QStringLiteral("DE89370400440532013000");
  w.bic = QStringLiteral("COBADEFFXXX");
  w.mandat_rest = QStringLiteral("1");
  // Equal to the Tagesdatum the check tests expect; a later date would be refused as lying in the
  // future.
  w.mandat_datum = QStringLiteral("26.12.2026");
  w.folge = 1;
  w.mandatsart = 2;
  return w;
}

// The balance is written as given, with no booking behind it. Payment kind 2 needs no bank data.
inline int64_t Teilnehmer_einfuegen(Datenbank& db, const QString& name, const QString& vorname, int64_t saldo = 0) {
  return db.einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_strasse], "
                                     "[tln_plz], [tln_ort], [tln_anrede], [tln_zahlungsart], [tln_saldo], "
                                     "[TLn_SEPA_Mandat_Nr]) values (?, ?, 'Hauptstrasse 5', '50667', 'Köln', "
                                     "'Frau', 2, ?, '');"),
                      {name, vorname, static_cast<long long>(saldo)});
}

inline int64_t Kurs_einfuegen(Datenbank& db, const QString& nummer) {
  return db.einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_beginndatum], "
                                     "[kur_beginndatum_def]) values (?, 'Yoga', '01.02.2026', 20260201);"),
                      {nummer});
}

// The ids are those returned by the inserts of participant and course.
inline void Teilnahme_einfuegen(Datenbank& db, int64_t tln, int64_t kurs, bool sollgestellt) {
  db.ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id], "
                               "[tna_sollstellung]) values (?, ?, ?);"),
                {static_cast<long long>(tln), static_cast<long long>(kurs), sollgestellt});
}

// The day is passed twice and must agree, as in "01.03.2026" and 20260301. The participant's
// tln_saldo is not adjusted.
inline void Buchung_einfuegen(Datenbank& db, int64_t tln, const QString& datum, int32_t def, int64_t betrag,
                              const QString& text) {
  db.ausfuehren(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                               "[bch_betrag], [bch_text]) values (?, ?, ?, ?, ?);"),
                {static_cast<long long>(tln), datum, def, static_cast<long long>(betrag), text});
}

} // namespace velkaro::test
