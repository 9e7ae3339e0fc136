#pragma once
#include "integrity/Testbericht.h"

#include <QString>
#include <array>
#include <functional>

namespace velkaro {

// Who may run the consistency tests and print their report: the levels of the
// database menu, which the eye icon follows. Only level 1, which alone has the menu
// item, may delete the broken enrolments the tests find.
bool Datenintegritaet_erlaubt(int ebene);
bool Teilnahmen_loeschen_erlaubt(int ebene);

// The seven consistency tests over the facility's main database, in run order. Each
// writes its section at the end of the report, hands back its status and the report
// position its section starts at, and counts its faults into the run's counters.
// Every test reads its table in one pass against the looked-up keys (no query per
// row), in key order.
void Dozententest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
void Teilnehmertest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
void Kurstest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
void Gruppenstrukturtest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
// The only test that changes data: enrolments that have lost both their course and
// their participant are collected, the user is asked once, and they are deleted in
// one transaction under the whole-area lock of participants, each only while both are
// still missing.
void Teilnahmentest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
void Buchungentest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);
// Every registered template's file must lie in the template folder: the stored name
// compared whole (no wildcards) without regard to case, normal files only.
void Vorlagentest(Testbericht& bericht, int& teststatus, int& berichtsposition, Fehlerzaehler& zaehler);

using Testprozedur = void (*)(Testbericht&, int&, int&, Fehlerzaehler&);
inline constexpr int Testanzahl = 7;
// The test of a list position 1..7; nullptr for any other.
Testprozedur Testprozedur_fuer(int position);

// A whole run: counters zeroed, the seven tests, the overall result. The statuses and
// report positions of the tests go into the arrays (index 0..6).
struct Testlauf {
  std::array<int, Testanzahl> status{};
  std::array<int, Testanzahl> position{};
  Fehlerzaehler zaehler;
  int durchgefuehrt = 0;
};

Testlauf Tests_ausfuehren(Testbericht& bericht,
                          const std::function<void(int zeile, int status, int position)>& nach_test = {});

// The engine's quick check of the database file before the tests: on damage a
// section at the start of the report names what was found and what to do. False then.
bool Datenbankpruefung(Testbericht& bericht);

// The question before broken enrolments are deleted.
QString Loeschfrage(int anzahl);

} // namespace velkaro
