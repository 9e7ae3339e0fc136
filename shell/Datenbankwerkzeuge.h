#pragma once
#include <functional>

namespace velkaro {

// Repair (1) and compaction (2) of the facility's database from the database menu,
// under the whole-database lock. The main window passes its two steps: disabling
// its menus once the lock is held, and its activation afterwards. Levels without the
// database menu are refused before anything is locked.
void MDBTools_ausfuehren(int index, const std::function<void()>& menue_inaktiv,
                         const std::function<void()>& form_aktivieren);

} // namespace velkaro
