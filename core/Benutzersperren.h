#pragma once
#include "core/Anmeldung.h"
#include "core/Eintragsliste.h"

#include <QIcon>

namespace velkaro {

// The sign-ons of the installation: lists login.dat and deletes one entry or all;
// the administrator's own sign-on is never deleted, and after "alle löschen" it is
// registered again.
class Benutzersperren : public Eintragsliste {
  Q_OBJECT
public:
  explicit Benutzersperren(QWidget* eltern = nullptr);
  QIcon ImageList1; // the picture of every row

protected:
  int zeilen_laden() override;
  void eintrag_loeschen(QTreeWidgetItem* zeile) override;
  void alle_loeschen() override;
};

} // namespace velkaro
