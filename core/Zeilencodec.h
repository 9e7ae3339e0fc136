#pragma once
#include <QString>

namespace velkaro {

// Reversible per-character codec of the user file's lines and the stored FTP
// password. Works on the 8-bit codes of the ANSI code page.
QString Zeile_verschluesseln(QString& zeile);
QString Zeile_entschluesseln(QString& zeile);
// True when a value read from the settings holds an encoded password.
bool Zeile_ist_verschluesselt(const QString& wert);

} // namespace velkaro
