#pragma once
#include <QString>
#include <QStringList>

namespace velkaro {

// What the demo generator wrote, for the tool's closing line and the tests.
struct Demoumfang {
  int kurse = 0;
  int teilnehmer = 0;
  int dozenten = 0;
  int teilnahmen = 0;
  int buchungen = 0;
  int wartende = 0;
  int anmeldedateien = 0;
};

// Fills the facility folder of a fresh installation (its velkaro.mdb laid out from the
// template) with a believable course programme of the year: course classes and groups,
// courses with sessions and fees, participants with addresses and valid bank data of
// banks in the bank-code directory, lecturers with qualifications, enrolments, debited
// fees and payments, a waiting list, the institution's data and a folder of online
// registrations waiting to be imported. The same year always gives the same data.
// Throws Fehler.
Demoumfang Demo_erzeugen(const QString& einrichtungsordner, const QString& passwort, int jahr);

// The institution data of the demo facility (the lines of stamm.dat).
QStringList Demo_Stammdaten(const QString& name1, const QString& name2);

} // namespace velkaro
