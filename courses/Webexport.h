#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace velkaro {

// The website's course file: "Velkaro_Export.csv" in the facility's folder "FTP",
// Windows-1252, fields separated by ";", every line ending in CR LF.
inline constexpr const char* Exportdatei_Name = "Velkaro_Export.csv";
QString Exportordner();

// The end date from which courses are published: six calendar months before today
// (the month's last day where the day is missing), as "TT.MM.JJJJ".
QString Exportstichtag(const QString& tagesdatum);

// The header line, CR LF included.
QByteArray Exportkopf();

// Writes the file anew with a line for each of the courses, in the order given (the
// overview's list, so that the file holds what the user sees); a course that is gone
// gets no line. The file is written under a scratch name and takes its name only
// when complete. Returns the number of course lines. Throws DateiFehler or
// DatenbankFehler; an earlier file then stays as it was.
int Webexport_schreiben(const QString& pfad, const std::vector<int64_t>& kurse);

// ---- Upload ----
// Section FTP_Export of the facility's settings: FTP_Host (the server), FTP_User,
// FTP_Port (0 or empty: the standard port), FTP_TLS (0: a password may go in the
// clear, after a question that names the server; otherwise the connection must be
// encrypted, explicit TLS, whenever a password is sent; an upload without login uses
// TLS where the server offers it),
// FTP_Zertifikat (the file of the certificate that the server's must be signed
// with, when it is not one the system trusts) and FTP_Zugangsdatei: a netrc file
// readable by its owner only that holds login and password. Without it the
// password is asked for at each upload; the program keeps no password itself.
struct FTP_Einstellungen {
  QString server;
  QString benutzer;
  int64_t anschluss = 0;
  bool tls_pflicht = false; // FTP_TLS=1
  bool ohne_tls = false;    // FTP_TLS=0, explicitly
  QString zertifikat;
  QString zugangsdatei;
  bool altes_kennwort = false; // FTP_Password of an older version is still stored
};
FTP_Einstellungen FTP_Einstellungen_lesen();

// What a transfer came to: connected tells whether the server accepted the
// sign-on; code is the server's last reply code (the library's error number when
// the server never answered), text the reason.
// The message when FTP_Host is empty: which setting is missing.
QString Ohne_FTP_Server();

struct FTP_Ergebnis {
  bool verbunden = false;
  bool hochgeladen = false;
  long code = 0;
  QString text;
};
// Uploads the local file under name into the sign-on directory. The password is
// used only when there is no credentials file. A password is sent only over TLS
// unless ohne_tls is set.
FTP_Ergebnis FTP_senden(const FTP_Einstellungen& e, const QString& kennwort, const QString& lokal, const QString& name);

// Uploads ordner + dateiname under the bare file name with the facility's settings
// and reports a failure itself; the success message only when leise is 0.
// Returns true when the file arrived.
bool FTP_Upload(const QString& ordner, const QString& dateiname, int leise);

} // namespace velkaro
