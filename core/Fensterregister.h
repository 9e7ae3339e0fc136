#pragma once
#include "core/Fehlerfalle.h"
#include "core/Fenster.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velkaro {

// The windows that a window on a lower floor opens although they stand on its own
// floor or above it (the lecturer form opening a course, the booking window the
// participant form). The program registers how each is shown; the lower floor
// names it only.
enum class Fensterart { Kursbearbeitung, Kursart, Teilnehmer, Dozenten };
QString Fenstername(Fensterart art);

// Shows the window modally over eltern; afterwards the opener's re-activation step
// runs (as with Modal_zeigen). The caller sets the hand-over values of the shared
// state (open mode, record id) first. Returns the dialog's result.
using Fensteroeffner = std::function<int(QWidget* eltern, Aktivierbar* oeffner)>;
void Fenster_registrieren(Fensterart art, Fensteroeffner oeffner);

// The opener of a form class: one object per opening, shown through Modal_zeigen. A
// form that cannot be built (its data cannot be read) is reported and not shown; the
// opener's re-activation step runs all the same.
template <class Form> Fensteroeffner Formoeffner() {
  return [](QWidget* eltern, Aktivierbar* oeffner) {
    std::optional<Form> form;
    if (!Fehler_melden([&] { form.emplace(eltern); })) {
      if (oeffner) oeffner->aktivieren();
      return int(QDialog::Rejected);
    }
    return Modal_zeigen(*form, oeffner);
  };
}

// Opens a registered window. One that the program has not registered is refused
// with a message; the opener's re-activation step runs all the same, and the
// result is QDialog::Rejected.
int Fenster_zeigen(Fensterart art, QWidget* eltern, Aktivierbar* oeffner = nullptr);

} // namespace velkaro
