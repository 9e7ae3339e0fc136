#pragma once
#include "core/Fehler.h"
#include "core/Meldungen.h"

#include <QApplication>
#include <exception>
#include <utility>

namespace velkaro {

// The German message for an error that is not one of core's own (a fault of the
// program, e.g. an index out of range); the action it ended is not carried on.
QString Unerwarteter_Fehler_Text(const std::exception& e);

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
  } catch (const std::exception& e) {
    Meldung(Unerwarteter_Fehler_Text(e), Kritisch);
    return false;
  }
}

// The program's application: the last guard of every event, so that an error no
// handler caught ends that action with a message instead of the whole program
// (Qt cannot carry an exception through its event loop).
class Anwendung : public QApplication {
public:
  Anwendung(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* empfaenger, QEvent* ereignis) override;
};

// A form's handler as a slot for a signal: the member function run inside the trap.
// Its result, if any, is not wanted by the signal.
template <class Form, class Ergebnis> auto Gefangen(Form* form, Ergebnis (Form::*handler)()) {
  return [form, handler] { Fehler_melden([form, handler] { (form->*handler)(); }); };
}

} // namespace velkaro
