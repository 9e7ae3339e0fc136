/*
 * Inserts course groups, lecturers, courses, participants and participations straight into the
 * main database, without going through any form. The functions return the result of the insert,
 * which tests pass on as the id for dependent rows: groups and lecturers come first, then courses,
 * then participations. They share no state but the main database, so an installation must be in
 * place before the first call.
 */
#pragma once
// What the overview's tests share: a small course programme written row by row.
#include "core/Datenbank.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testdaten.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace velkaro::test {

// zuordnung is the id of the parent group, 0 for a top group; a parent must therefore be inserted
// before its children.
inline int64_t kursart(const QString& name, int klasse, int64_t zuordnung) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) values (?, ?, ?);"),
      {name, klasse, Wert(zuordnung)});
}

inline int64_t dozent(const Wert& name, const Wert& vorname) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname]) values (?, ?);"),
                                    {name, vorname});
}

// A course from field values; fields not given keep the table's defaults.
inline int64_t kurs(const std::map<QString, Wert>& felder) {
  // constData yields only a pointer, so namen owns the UTF-8 bytes and has to outlive the insert
  // below.
  std::vector<QByteArray> namen;
  Felder f;
  for (const auto& [n, w] : felder) namen.push_back(n.toUtf8());
  // f.size() is the index of the entry about to be added. Both loops walk the map in the same key
  // order, so each name meets its own value.
  for (const auto& [n, w] : felder) f.push_back({namen[f.size()].constData(), w});
  return einfuegen("kurse", f);
}

// A course with number, name, group, lecturer and its two dates (yyyymmdd, 0 none).
inline int64_t kurs(const QString& nummer, const QString& name, const Wert& gruppe, const Wert& doz, int32_t beginn,
                    int32_t ende, int extern_ = 0) {
  // Splits the number into day, month and year: 20260112 gives 12, 1 and 2026 and so "12.01.2026".
  // 0 gives an empty value instead of a date.
  auto text = [](int32_t d) {
    return d == 0 ? Wert()
                  : Wert(QStringLiteral("%1.%2.%3")
                             .arg(d % 100, 2, 10, QLatin1Char('0'))
                             .arg(d / 100 % 100, 2, 10, QLatin1Char('0'))
                             .arg(d / 10000));
  };
  // Both forms of a date come from the same number, so text and sortable value cannot disagree.
  // For 0 the text is empty and the _def field is 0.
  return kurs({{QStringLiteral("kur_nummer"), nummer},
               {QStringLiteral("kur_bezeichnung"), name},
               {QStringLiteral("kur_kursart_id"), gruppe},
               {QStringLiteral("kur_dozent_id"), doz},
               {QStringLiteral("kur_beginndatum"), text(beginn)},
               {QStringLiteral("kur_beginndatum_def"), beginn},
               {QStringLiteral("kur_endedatum"), text(ende)},
               {QStringLiteral("kur_endedatum_def"), ende},
               {QStringLiteral("kur_extern"), extern_}});
}

inline int64_t teilnehmer(const QString& name) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"), {name});
}

// The entry date is fixed, again as text and number, so results do not depend on the day of the
// run.
inline int64_t teilnahme(int64_t tln, int64_t kurs_id) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id], [tna_eingabedatum], "
                     "[tna_eingabedatum_def]) values (?, ?, '01.12.2026', 20261201);"),
      {Wert(tln), Wert(kurs_id)});
}

// -1 means that the query gave no row, which keeps it apart from a count of 0.
inline int64_t anzahl(const QString& sql, std::initializer_list<Wert> werte = {}) {
  Abfrage q(Hauptdatenbank(), sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}

} // namespace velkaro::test
