#pragma once

namespace velkaro {

class Main;

// When the desktop ends the program (SIGTERM at a log-out or shutdown, SIGHUP, the end
// of its X session) it signs off and releases its locks as "Velkaro verlassen" does,
// so no other workstation meets them afterwards. The signals only wake the event loop
// (a self-pipe); the work is done there. A program whose X connection breaks is ended
// by Qt through exit(), where it signs off as well.
void Sitzungsende_einrichten(Main& fenster);

} // namespace velkaro
