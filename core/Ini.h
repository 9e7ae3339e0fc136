#pragma once
#include <QString>

namespace velkaro {

// Profile files (sections in brackets, key=value lines), ANSI with CR LF.
// A file name without a directory names this workstation's own profile folder.
QString INI_lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                  const QString& datei);
// Throws DateiFehler when the file cannot be written.
void INI_schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert,
                   const QString& datei);

} // namespace velkaro
