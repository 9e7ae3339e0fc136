#pragma once

class QWidget;

namespace velkaro {

// Keeps a window's size and the column widths of its lists (tree and table views)
// per workstation and signed-on user, in the workstation's own profile folder
// (never in the shared files). At the first showing a kept size and kept widths
// come back; a list without kept widths gets columns as wide as their content (and
// their caption) where they are narrower, and every column stays resizable by hand.
// When the window is hidden its size and widths are kept. Installing twice is one.
void Fensterlage_einrichten(QWidget* fenster);

// The profile file that holds them (a bare name: the workstation's profile folder).
inline constexpr const char* Fensterlagendatei = "Fensterlagen.ini";

} // namespace velkaro
