#pragma once
// Course structure, lecturers, courses, participants and enrolments for the statistic
// tests, written straight into the test installation's database.
#include "core/Datenbank.h"
#include "core/tests/support/Abfragehilfen.h"

#include <QString>
#include <cstdint>
#include <ostream>

namespace velkaro::test {

// A class "Sprachen" with the group given; returns the group's art_id.
inline int64_t Kursgruppe_anlegen(const QString& gruppe = QStringLiteral("Englisch"), int64_t* klasse = nullptr) {
  Datenbank& db = Hauptdatenbank();
  const int64_t k = db.einfuegen(
      QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) values "
                     "('Sprachen', 1, 0);"));
  if (klasse) *klasse = k;
  return db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) "
                                     "values (?, 0, ?);"),
                      {gruppe, Wert(k)});
}

inline int64_t Dozent_anlegen(const QString& name, int64_t h45 = 2500, int64_t h60 = 3000, int64_t h90 = 4000,
                              int64_t auslagen = 1500) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_plz], [doz_ort], [doz_honorar45], "
                     "[doz_honorar60], [doz_honorar90], [doz_sonst_auslagen]) values (?, 'Jan', '50667', 'Köln', "
                     "?, ?, ?, ?);"),
      {name, Wert(h45), Wert(h60), Wert(h90), Wert(auslagen)});
}

struct Kursangaben {
  QString bezeichnung = QStringLiteral("Englisch für Anfänger");
  QString nummer = QStringLiteral("E-101");
  int64_t gruppe = 0;
  int64_t dozent = 0;  // 0: none (Null)
  QString beginn = QStringLiteral("01.01.2027");
  QString ende = QStringLiteral("31.03.2027");
  QString von = QStringLiteral("18:00"), bis = QStringLiteral("19:30");
  int sitzungen = 10;
  int wochentag = 2;
  int extern_ = 0;
  int64_t intern_gebuehr = 10000, extern_gebuehr = 15000;
  int64_t kosten[6] = {40000, 2000, 3000, 0, 1000, 500};
  int koepfe[6] = {4, 2, 4, 1, 3, 1};
};

inline int32_t Datumszahl(const QString& d) {
  return d.isEmpty() ? 0 : (d.mid(6, 4) + d.mid(3, 2) + d.left(2)).toInt();
}

inline int64_t Kurs_anlegen(const Kursangaben& a) {
  auto text = [](const QString& t) { return t.isEmpty() ? Wert() : Wert(t); };
  return Hauptdatenbank().einfuegen(
      QStringLiteral(
          "insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], [kur_dozent_id], "
          "[kur_beginndatum], [kur_beginndatum_def], [kur_endedatum], [kur_endedatum_def], [kur_startuhrzeit], "
          "[kur_endeuhrzeit], [kur_anzahl_sitzungen], [kur_wochentag], [kur_ort1], [kur_ort2], [kur_extern], "
          "[kur_max_teilnehmer], [kur_teilnehmer_beginn_intern], [kur_teilnehmer_beginn_extern], "
          "[kur_teilnehmer_mitte_intern], [kur_teilnehmer_mitte_extern], [kur_teilnehmer_ende_intern], "
          "[kur_teilnehmer_ende_extern], [kur_gebühr_intern], [kur_gebühr_extern], [kur_gebühr_dozent], "
          "[kur_gebühr_fahrt], [kur_gebühr_raum], [kur_gebühr_verpflegung], [kur_gebühr_sachmittel], "
          "[kur_gebühr_sonst]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Volkshochschule', 'Raum 12', ?, 20, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
      {a.nummer, a.bezeichnung, Wert(a.gruppe), a.dozent > 0 ? Wert(a.dozent) : Wert(), text(a.beginn),
       Wert(Datumszahl(a.beginn)), text(a.ende), Wert(Datumszahl(a.ende)), text(a.von), text(a.bis),
       Wert(a.sitzungen), Wert(a.wochentag), Wert(a.extern_), Wert(a.koepfe[0]), Wert(a.koepfe[1]),
       Wert(a.koepfe[2]), Wert(a.koepfe[3]), Wert(a.koepfe[4]), Wert(a.koepfe[5]), Wert(a.intern_gebuehr),
       Wert(a.extern_gebuehr), Wert(a.kosten[0]), Wert(a.kosten[1]), Wert(a.kosten[2]), Wert(a.kosten[3]),
       Wert(a.kosten[4]), Wert(a.kosten[5])});
}

inline int64_t Teilnehmer_anlegen(const QString& name, bool intern, const QString& geburtsdatum) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_intern_extern], "
                     "[tln_geburtsdatum]) values (?, 'Eva', ?, ?);"),
      {name, intern ? 1 : 0, geburtsdatum.isEmpty() ? Wert() : Wert(geburtsdatum)});
}

// An enrolment; tln 0 leaves the participant id Null.
inline int64_t Teilnahme_anlegen(int64_t kurs, int64_t tln, int64_t korrektur = 0) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id], [tna_korrekturbetrag]) "
                     "values (?, ?, ?);"),
      {Wert(kurs), tln > 0 ? Wert(tln) : Wert(), Wert(korrektur)});
}

// Eight enrolments of a course beginning 01.01.2027: three internal (1, 11 and 61
// years old by the years; corrections -10,00 and 5,00), three external (10 years, no
// birth date, born after the begin year; correction 2,50), one whose participant row
// is missing (correction -1,20) and one without participant id.
inline void Musterteilnahmen_anlegen(int64_t kurs) {
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("A"), true, QStringLiteral("31.12.2026")), -1000);
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("B"), true, QStringLiteral("15.06.2016")), 500);
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("C"), true, QStringLiteral("01.01.1966")), 0);
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("D"), false, QStringLiteral("10.10.2017")), 250);
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("E"), false, QString()), 0);
  Teilnahme_anlegen(kurs, Teilnehmer_anlegen(QStringLiteral("F"), false, QStringLiteral("02.02.2028")), 0);
  Teilnahme_anlegen(kurs, 99999, -120);
  Teilnahme_anlegen(kurs, 0, 0);
}

} // namespace velkaro::test
