#pragma once
#include <functional>

class QDialog;

namespace velkaro {

// A form's activation step. It runs before the form is shown, and in the opener
// again once a window it opened has closed; Qt's own activation event fires on
// every message box and focus change and so cannot stand in for it.
class Aktivierbar {
public:
  virtual ~Aktivierbar() = default;
  // false: the form closed itself while activating (record locked, nothing to
  // show); it is then not shown.
  virtual bool aktivieren() = 0;
};

// Shows a window modally: its activation step first (when it has one), then the
// window; after it has closed, the opener's re-activation step. Returns the
// dialog's result, QDialog::Rejected when it closed itself while activating.
int Modal_zeigen(QDialog& fenster, Aktivierbar* oeffner = nullptr);

// Tests replace the showing to drive the child window; the replacement gets the
// activated window and returns its result.
using ModalAnzeiger = std::function<int(QDialog& fenster)>;
void Modalanzeiger_setzen(ModalAnzeiger anzeiger);

} // namespace velkaro
