#pragma once
#include "core/Codes.h"
#include "core/Fehlerfalle.h"

#include <QAbstractButton>
#include <QAction>
#include <QString>

#include <cstddef>

namespace velkaro {

// One writing command of a form: the control that starts it, its handler, and the
// rights threshold the handler checks itself (Recht_pruefen) whichever path reached
// it. A form keeps its commands in one table beside its field table; the form connects
// the controls from it, and the rights test runs every row at every level.
template <class Form> struct Schreibbefehl {
  const char* steuerelement; // objectName of the button or action
  void (*ausfuehren)(Form& form);
  int schwelle; // a level below it may
  // What the handler says to a level at or above it.
  QString (*verweigerung)() = Berechtigung_verweigert;
};

// Connects each row's control (a button's click or an action's trigger) to its
// handler, inside the error trap. A control the form lacks is left out, and the rights
// test finds it missing.
template <class Form, class Tabelle> void Schreibbefehle_verbinden(Form* form, const Tabelle& befehle) {
  for (const auto& b : befehle) {
    const QString name = QString::fromLatin1(b.steuerelement);
    auto lauf = [form, ausfuehren = b.ausfuehren] { Fehler_melden([&] { ausfuehren(*form); }); };
    if (auto* knopf = form->template findChild<QAbstractButton*>(name))
      QObject::connect(knopf, &QAbstractButton::clicked, form, lauf);
    else if (auto* aktion = form->template findChild<QAction*>(name))
      QObject::connect(aktion, &QAction::triggered, form, lauf);
  }
}

} // namespace velkaro
