#pragma once

namespace velkaro {

// Loads Qt's German translations into the running application, so that the standard
// dialogs (file choosers, input boxes, buttons) and every entry field's context menu
// speak German. false when the translations are not installed; Qt then stays English.
bool Qt_Uebersetzungen_laden();

} // namespace velkaro
