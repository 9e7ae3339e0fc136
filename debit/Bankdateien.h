#pragma once
#include <QDate>
#include <QString>
#include <QTime>

namespace velkaro {

// The names of the bank files in the facility's bank-file folder, in one place:
// the run writes, marks and renames them, the copy dialog offers only what
// Bankdatei_anbietbar accepts.
//
//   SEPA_yyyymmdd_hhmmss.XML              a complete file whose posting has committed
//   SEPA_yyyymmdd_hhmmss.XML.entsteht     while it is written; renamed when complete
//   SEPA_yyyymmdd_hhmmss.XML.zur_verbuchung   complete, its posting not (yet) committed
//   SEPA_yyyymmdd_hhmmss.XML.fehlerhaft   a debtor was refused or the file could not be finished
//   SEPA_yyyymmdd_hhmmss.XML.nicht_verbucht   the run was not posted (declined or failed)
//   SEPA_yyyymmdd_hhmmss.XML.teilweise_verbucht   made before the update, only some debits booked
//   SEPA_yyyymmdd_hhmmss.html             its readable view
//   SEPA_yyyymmdd_hhmmss.XML.nachdruck    the file was cut: its protocol and note are still to be reprinted

// The name of a run's file from its date and its time of day (read once).
QString Bankdatei_Name(const QDate& tag, const QTime& zeit);
QString Bankdatei_Arbeitsname(const QString& name);
QString Bankdatei_fehlerhaft(const QString& name);
QString Bankdatei_nicht_verbucht(const QString& name);
QString Bankdatei_teilweise_verbucht(const QString& name);
QString Bankdatei_Ansicht(const QString& name);
QString Bankdatei_Nachdruck(const QString& name);
// A complete file whose posting has not committed yet: never offered.
QString Bankdatei_zur_Verbuchung(const QString& name);
// The bank name SEPA_….XML of any of these names; empty for other files.
QString Bankdatei_Stamm(const QString& dateiname);
// The system's text for an error number, for failures QFile does not see (fsync).
QString Systemfehler(int fehlernummer);
// "SEPA*.XML" without regard to case: the files the copy dialog may offer.
bool Bankdatei_anbietbar(const QString& dateiname);

// Writes the readable view of a bank file in place of the one at pfad: bank data, so
// through a scratch file with the folder's group rights and a rename. A view that
// cannot be written leaves the old one; the bank file does not depend on it.
bool Ansicht_ersetzen(const QString& pfad, const QByteArray& html);

// Renames ordner + name to ordner + neuer_name (an existing file of that name is
// replaced); false when the rename fails.
bool Bankdatei_umbenennen(const QString& ordner, const QString& name, const QString& neuer_name);

} // namespace velkaro
