#pragma once
#include <QString>

namespace velkaro {

// What went wrong in a transfer of the network library (FTP upload, mail, version
// query), in German words for the user: its own English texts name hosts and files
// in ways a user cannot read. code is the library's error number.
QString Uebertragungsfehler(int code);

} // namespace velkaro
