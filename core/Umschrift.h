#pragma once

namespace velkaro {

// The written-out form of a character that bank files and code pages cannot hold
// ("ä" becomes "ae"); nullptr for a character without one.
const char* umschrift(char16_t z);

} // namespace velkaro
