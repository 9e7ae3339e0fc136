#pragma once
#include "core/Textdatei.h"
#include "registrations/Anmeldeliste.h"

#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace velkaro {

// One registrations workbook: the title "Kurs-Anmeldungen", the info block (label and
// value from row 2 on), the 24 headers of the list, the rows and the closing line.
struct Anmeldemappe {
  bool kursdatei = false; // a course's file: header in row 7, default page set-up
  std::vector<std::pair<QString, QString>> info;
  std::vector<std::array<QString, Anmeldespalten>> zeilen;
};

// Writes the workbook through a scratch file in the same folder, renamed over pfad
// when complete, with the rights given: a course's file is for the course office, a
// list the user exports his own. False with the reason when it could not be written
// (pfad unchanged).
bool Anmeldemappe_schreiben(const QString& pfad, const Anmeldemappe& mappe, QString& fehler,
                            Dateirechte rechte = Dateirechte::Gruppe);

// The folder of the per-course workbooks: "Anmeldedateien" in the facility folder,
// created when missing; ends with "/".
QString Anmeldedateiordner();

// The file name of a course's workbook: "Anmeldungen_" + number + "_" + title + "_" +
// kur_id + ".xlsx", made of letters, digits, blanks and "-_.,'()" only (the rest
// becomes "_"), without a leading dot and at most 150 characters long.
QString Kursdateiname(const QString& kur_id, const QString& nummer, const QString& bezeichnung);

// The course's workbook: every registration whose course number, trimmed and case
// ignored, is the course's.
Anmeldemappe Kursmappe(const QString& nummer, const QString& bezeichnung, const QString& beginn, const QString& ende);

// The courses that start within the period (yyyymmdd numbers, inclusive).
struct Beginnkurs {
  QString kur_id, nummer, kursart_id, bezeichnung, beginn, ende;
};
std::vector<Beginnkurs> Kurse_bestimmen_im_Beginnjahr(int32_t von, int32_t bis);
// The workbooks of the courses, each as Kursmappe gives it, from one read of all
// registrations.
std::vector<Anmeldemappe> Kursmappen(const std::vector<Beginnkurs>& kurse);

// Writes the workbooks of the courses; fortschritt(i) before course i (1-based).
// Returns the names of the files written; the failures with their reasons go into
// fehler.
QStringList Kursdateien_erstellen(const std::vector<Beginnkurs>& kurse, QStringList& fehler,
                                  const std::function<void(int)>& fortschritt = {});

} // namespace velkaro
