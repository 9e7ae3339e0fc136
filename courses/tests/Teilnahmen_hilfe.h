/*
 * Writes rows straight into the two databases of the running test installation and reads single
 * facts back, so a test can set up and check a state without relying on the code under test. The
 * functions take no database handle: they go through Hauptdatenbank() and Anmeldedatenbank(), and
 * the inserting ones return the new row's id for later calls.
 */
#pragma once
// Rows for the enrolment tests, written straight into a test installation's files.
#include "core/Datenbank.h"
#include "core/tests/support/Testdaten.h"

#include <QString>
#include <cstdint>
#include <ostream>

// gtest finds PrintTo through the namespace of its argument, so the overload has to stand where
// QString does, also in a Qt built with its own namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace velkaro::test {

// A course without dates; the shared builder's other defaults do not apply here.
inline int64_t Kurs_anlegen(const QString& nummer, int64_t gruppe = 0, int maximum = 20) {
  return einfuegen("kurse", {{"kur_nummer", nummer},
                             {"kur_bezeichnung", QStringLiteral("Kurs ") + nummer},
                             {"kur_kursart_id", Wert(gruppe)},
                             {"kur_max_teilnehmer", maximum}});
}

// Designated initialisers must follow the order of declaration, so moving a member here breaks
// callers such as {.name = "Weg", .geloescht = true}.
struct Person {
  Wert name = "Meier";
  Wert vorname = "Eva";
  bool geloescht = false;
  // Each slot holds the id of the course group waited for; 0 means not waiting.
  int64_t warte1 = 0, warte2 = 0, warte3 = 0;
  Wert text1 = nullptr, text2 = nullptr, text3 = nullptr;
  Wert plz = "53111", ort = "Bonn", strasse = "Markt 1";
};

inline int64_t Person_anlegen(const Person& p) {
  return einfuegen("teilnehmer", {{"tln_name", p.name},
                                  {"tln_vorname", p.vorname},
                                  {"tln_strasse", p.strasse},
                                  {"tln_plz", p.plz},
                                  {"tln_ort", p.ort},
                                  {"Tln_geloescht", p.geloescht},
                                  {"tln_warte1", Wert(p.warte1)},
                                  {"tln_warte2", Wert(p.warte2)},
                                  {"tln_warte3", Wert(p.warte3)},
                                  {"tln_warte1_text", p.text1},
                                  {"tln_warte2_text", p.text2},
                                  {"tln_warte3_text", p.text3}});
}

// Leaving in_kurs out stores NULL, which Anmeldung_Kennzeichen reports as -1, while false stores
// 0.
inline int64_t Anmeldung_anlegen(const QString& kursnummer, const Wert& tln_id, const Wert& in_kurs = nullptr) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Kursnummer], [Teilnehmer_ID], "
                     "[Uebernahme_in_Kurs], [Status]) values (1, ?, ?, ?, 1);"),
      {kursnummer, tln_id, in_kurs});
}

// Uebernahme_in_Kurs of the registration: -1 for Null.
inline int64_t Anmeldung_Kennzeichen(int64_t id) {
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select [Uebernahme_in_Kurs] from [Anmeldungen] where [ID] = ?;"), {id});
  // A missing row gives -1 as well, so a wrong id looks like an unmarked registration.
  if (!q.naechste() || q.istNull("Uebernahme_in_Kurs")) return -1;
  return q.zahl("Uebernahme_in_Kurs");
}

inline int64_t Teilnahmen_zaehlen(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) as n from [teilnahmen] where [tna_kurs_id] = ?;"),
            {kur_id});
  // count(*) yields a row even for a course without enrolments.
  q.naechste();
  return q.zahl("n");
}

// Sets just the flag and its date, without any booking. With no matching enrolment the update
// changes nothing and reports nothing, so enrol first.
inline void Sollstellen(int64_t tln_id, int64_t kur_id) {
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1, [tna_sollstellung_am] = "
                                             "'20.12.2026' where [tna_teilnehmer_id] = ? and [tna_kurs_id] = ?;"),
                              {tln_id, kur_id});
}

} // namespace velkaro::test
