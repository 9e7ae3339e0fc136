#pragma once

namespace velkaro {

// Fills core's window registry with the windows that forms of lower floors open
// (the program, its picture tool and the tests of the whole program share it).
void Fenster_anmelden();

} // namespace velkaro
