/*
 * Writes linked rows for a course and returns their ids, each id being the key for the next step.
 * The usual order is group and lecturer first, their ids into a Kursangaben, then Kurs_anlegen,
 * and last Musterteilnahmen_anlegen with the course id. An installation has to exist beforehand,
 * since the rows go into Hauptdatenbank(). Amounts are whole cents. The statistic tests compare
 * against figures worked out from the defaults here, so changing a default changes their expected
 * values.
 */
#pragma once
// Course structure, lecturers, courses, participants and enrolments for the statistic
// tests, written straight into the test installation's database.
#include "core/Datenbank.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testdaten.h"

#include <QString>
#include <cstdint>
#include <ostream>

namespace velkaro::test {

// A class "Sprachen" with the group given; returns the group's art_id.
inline int64_t Kursgruppe_anlegen(const QString& gruppe = QStringLiteral("Englisch"), int64_t* klasse = nullptr) {
  Datenbank& db = Hauptdatenbank();
  // A class is a row with art_klasse 1 and no parent; the group below has art_klasse 0 and names
  // its class in art_zuordnung. Every call inserts a new "Sprachen", so two calls give two classes
  // of that name.
  const int64_t k = db.einfuegen(
      QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) values "
                     "('Sprachen', 1, 0);"));
  if (klasse) *klasse = k;
  return db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) "
                                     "values (?, 0, ?);"),
                      {gruppe, Wert(k)});
}

// A lecturer with the honoraria the statistics count with.
inline int64_t Dozent_anlegen(const QString& name, int64_t h45 = 2500, int64_t h60 = 3000, int64_t h90 = 4000,
                              int64_t auslagen = 1500) {
  // The braced list of columns selects the general overload from the shared test data, so this is
  // no recursion. 2500 stands for 25,00.
  return Dozent_anlegen({{"doz_name", name},
                         {"doz_honorar45", Wert(h45)},
                         {"doz_honorar60", Wert(h60)},
                         {"doz_honorar90", Wert(h90)},
                         {"doz_sonst_auslagen", Wert(auslagen)}});
}

// A default object describes a complete course of ten 90-minute sessions; a test changes just the
// members it is about.
struct Kursangaben {
  QString bezeichnung = QStringLiteral("Englisch für Anfänger");
  QString nummer = QStringLiteral("E-101");
  // Unlike the lecturer's id, 0 is stored here as 0 and not as Null.
  int64_t gruppe = 0;
  int64_t dozent = 0; // 0: none (Null)
  QString beginn = QStringLiteral("01.01.2027");
  QString ende = QStringLiteral("31.03.2027");
  QString von = QStringLiteral("18:00"), bis = QStringLiteral("19:30");
  int sitzungen = 10;
  int wochentag = 2;
  // The underscore is there because `extern` is a C++ keyword.
  int extern_ = 0;
  int64_t intern_gebuehr = 10000, extern_gebuehr = 15000;
  // Lecturer, travel, room, catering, materials, other; together 46500.
  int64_t kosten[6] = {40000, 2000, 3000, 0, 1000, 500};
  // Pairs of internal and external heads at the beginning, in the middle and at the end.
  int koepfe[6] = {4, 2, 4, 1, 3, 1};
};

// Turns dd.mm.yyyy into a number that sorts by date: 31.03.2027 becomes 20270331. The parts are
// cut at fixed positions, so day and month need two digits; 1.2.2026 would end up as 0. An empty
// date gives 0.
inline int32_t Datumszahl(const QString& d) {
  return d.isEmpty() ? 0 : (d.mid(6, 4) + d.mid(3, 2) + d.left(2)).toInt();
}

inline int64_t Kurs_anlegen(const Kursangaben& a) {
  // An empty text is stored as Null, which lets a test leave out dates and times by setting "".
  auto text = [](const QString& t) { return t.isEmpty() ? Wert() : Wert(t); };
  return Kurs_anlegen({{"kur_nummer", a.nummer},
                       {"kur_bezeichnung", a.bezeichnung},
                       {"kur_kursart_id", Wert(a.gruppe)},
                       {"kur_dozent_id", a.dozent > 0 ? Wert(a.dozent) : Wert()},
                       {"kur_beginndatum", text(a.beginn)},
                       {"kur_beginndatum_def", Wert(Datumszahl(a.beginn))},
                       {"kur_endedatum", text(a.ende)},
                       {"kur_endedatum_def", Wert(Datumszahl(a.ende))},
                       {"kur_startuhrzeit", text(a.von)},
                       {"kur_endeuhrzeit", text(a.bis)},
                       {"kur_anzahl_sitzungen", a.sitzungen},
                       {"kur_wochentag", a.wochentag},
                       {"kur_ort1", "Volkshochschule"},
                       {"kur_ort2", "Raum 12"},
                       {"kur_extern", a.extern_},
                       {"kur_max_teilnehmer", 20},
                       {"kur_teilnehmer_beginn_intern", a.koepfe[0]},
                       {"kur_teilnehmer_beginn_extern", a.koepfe[1]},
                       {"kur_teilnehmer_mitte_intern", a.koepfe[2]},
                       {"kur_teilnehmer_mitte_extern", a.koepfe[3]},
                       {"kur_teilnehmer_ende_intern", a.koepfe[4]},
                       {"kur_teilnehmer_ende_extern", a.koepfe[5]},
                       {"kur_gebühr_intern", Wert(a.intern_gebuehr)},
                       {"kur_gebühr_extern", Wert(a.extern_gebuehr)},
                       {"kur_gebühr_dozent", Wert(a.kosten[0])},
                       {"kur_gebühr_fahrt", Wert(a.kosten[1])},
                       {"kur_gebühr_raum", Wert(a.kosten[2])},
                       {"kur_gebühr_verpflegung", Wert(a.kosten[3])},
                       {"kur_gebühr_sachmittel", Wert(a.kosten[4])},
                       {"kur_gebühr_sonst", Wert(a.kosten[5])}});
}

// A participant born on the date given (none when empty).
inline int64_t Teilnehmer_anlegen(const QString& name, bool intern, const QString& geburtsdatum) {
  // The name and the origin are passed on as they are; an empty birth date becomes Null, the case
  // of the unknown age.
  return Teilnehmer_anlegen({{"tln_name", name},
                             {"tln_intern_extern", intern},
                             {"tln_geburtsdatum", geburtsdatum.isEmpty() ? Wert() : Wert(geburtsdatum)}});
}

// Eight enrolments of a course beginning 01.01.2027: three internal (1, 11 and 61
// years old by the years; corrections -10,00 and 5,00), three external (10 years, no
// birth date, born after the begin year; correction 2,50), one whose participant row
// is missing (correction -1,20) and one without participant id.
inline void Musterteilnahmen_anlegen(int64_t kurs) {
  // Born one day before the course begins and still one year old, because just the years are
  // subtracted: 2027 - 2026 = 1.
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("A"), true, QStringLiteral("31.12.2026")),
                        {{"tna_korrekturbetrag", -1000}});
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("B"), true, QStringLiteral("15.06.2016")),
                        {{"tna_korrekturbetrag", 500}});
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("C"), true, QStringLiteral("01.01.1966")));
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("D"), false, QStringLiteral("10.10.2017")),
                        {{"tna_korrekturbetrag", 250}});
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("E"), false, QString()));
  // 2027 - 2028 is -1, an age below zero that must end up among the unknown ones.
  Kursteilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("F"), false, QStringLiteral("02.02.2028")));
  // The id has to remain unused by any participant row, or this enrolment would gain an origin.
  Kursteilnahme_anlegen(kurs, 99999, {{"tna_korrekturbetrag", -120}});
  Kursteilnahme_anlegen(kurs, 0);
}

} // namespace velkaro::test
