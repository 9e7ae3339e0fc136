#pragma once
#include "core/Fehler.h"
#include "core/Meldungen.h"

#include <utility>

namespace velkaro {

// The error trap of a window's handler: core's typed errors are shown (critical) and
// never leave the handler, which must not let an exception into Qt's event loop.
// True when the work ran through.
template <class Handlung> bool Fehler_melden(Handlung&& handlung) {
  try {
    std::forward<Handlung>(handlung)();
    return true;
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return false;
  }
}

// A form's handler as a slot for a signal: the member function run inside the trap.
// Its result, if any, is not wanted by the signal.
template <class Form, class Ergebnis> auto Gefangen(Form* form, Ergebnis (Form::*handler)()) {
  return [form, handler] { Fehler_melden([form, handler] { (form->*handler)(); }); };
}

} // namespace velkaro
