#pragma once
// Courses, participants and enrolments for the billing tests, and what they read back.
#include "core/Datenbank.h"
#include "core/tests/support/Abfragehilfen.h"

#include <QString>
#include <cstdint>
#include <ostream>

namespace velkaro::test {

inline int64_t Kurs_anlegen(const QString& nummer, int64_t intern, int64_t extern_,
                            const QString& bezeichnung = QStringLiteral("Englisch für Anfänger")) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_gebühr_intern], "
                     "[kur_gebühr_extern], [kur_beginndatum], [kur_beginndatum_def], [kur_endedatum], "
                     "[kur_endedatum_def]) values (?, ?, ?, ?, '12.01.2026', 20260112, '30.03.2026', 20260330);"),
      {nummer, bezeichnung, Wert(intern), Wert(extern_)});
}

inline int64_t Teilnehmer_anlegen(const QString& name, bool intern = false, int64_t saldo = 0) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_intern_extern], [tln_saldo], "
                     "[tln_plz], [tln_ort], [tln_telefon]) values (?, 'Eva', ?, ?, '50667', 'Köln', '0221 12345');"),
      {name, intern ? 1 : 0, Wert(saldo)});
}

inline int64_t Teilnahme_anlegen(int64_t kurs, int64_t tln, int64_t korrektur = 0,
                                 const QString& begruendung = {}) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], [tna_korrekturbetrag], "
                     "[tna_begründung_korrektur]) values (?, ?, ?, ?);"),
      {Wert(kurs), Wert(tln), Wert(korrektur), begruendung});
}

inline int64_t Saldo(int64_t tln) {
  return Zahl(QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)});
}

// Participants whose balance is not the sum of their bookings.
inline int64_t Abweichende_Salden() {
  return Zahl(QStringLiteral("select count(*) from [teilnehmer] t where coalesce(t.[tln_saldo], 0) <> "
                             "(select coalesce(sum([bch_betrag]), 0) from [buchungen] b "
                             "where b.[bch_teilnehmer_id] = t.[tln_id]);"));
}

} // namespace velkaro::test
