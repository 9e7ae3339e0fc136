#pragma once
#include <QString>

namespace velkaro {

// The written-out form of a character that bank files and code pages cannot hold
// ("ä" becomes "ae"); nullptr for a character without one.
const char* umschrift(char16_t z);
// One character as a file that cannot hold it writes it: the written-out form, else
// the base letter of a letter with marks ("ř" becomes "r"); empty when there is none.
QString Zeichen_umschreiben(QChar c);

} // namespace velkaro
