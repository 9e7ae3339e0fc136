#pragma once

class QAbstractItemView;
class QString;
class QWidget;

namespace velkaro {

// Keeps a window's size and the column widths of its lists (tree and table views)
// per workstation and signed-on user, in the workstation's own profile folder
// (never in the shared files). At the first showing a kept size and kept widths
// come back; a list without kept widths gets columns as wide as their content (and
// their caption) where they are narrower, and every column stays resizable by hand.
// Columns follow their content whenever the list is filled or changed later, except
// those the user set by hand (a window that sets widths of its own while it is shown,
// such as shares of a resized list, sets the list's property "Spalten_passend" meanwhile).
// A kept size never reaches beyond the screen's available
// area; a window with the property "Groesse_merken" false keeps no size.
// When the window is hidden its size and widths are kept. Installing twice is one.
void Fensterlage_einrichten(QWidget* fenster);

// A list that shows rows of different kinds (participants or lecturers) keeps its
// widths per kind: those of the old kind are kept, those of the new one come back.
void Listenart_setzen(QAbstractItemView* liste, const QString& art);

// The profile file that holds them (a bare name: the workstation's profile folder).
inline constexpr const char* Fensterlagendatei = "Fensterlagen.ini";

} // namespace velkaro
