#include "core/Fenster.h"

#include "core/Fensterlage.h"
#include "core/Meldungen.h"

#include <QDialog>

namespace velkaro {
namespace {
ModalAnzeiger& anzeiger() {
  static ModalAnzeiger a;
  return a;
}
} // namespace

int Modal_zeigen(QDialog& fenster, Aktivierbar* oeffner) {
  int ergebnis = QDialog::Rejected;
  auto* kind = dynamic_cast<Aktivierbar*>(&fenster);
  if (!kind || kind->aktivieren()) {
    // Every window keeps its size and its lists' column widths at this workstation.
    Fensterlage_einrichten(&fenster);
    if (anzeiger()) {
      // The replacement may swap itself out while it drives the child.
      const ModalAnzeiger a = anzeiger();
      ergebnis = a(fenster);
    } else {
      ergebnis = fenster.exec();
      Hinweise_heben();
    }
  }
  if (oeffner) oeffner->aktivieren();
  return ergebnis;
}

void Modalanzeiger_setzen(ModalAnzeiger a) { anzeiger() = std::move(a); }

} // namespace velkaro
