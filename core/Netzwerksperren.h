#pragma once
#include "core/Eintragsliste.h"
#include "core/Sperren.h"

#include <QIcon>
#include <QList>

namespace velkaro {

// Texts of the lock areas in the lock list, and back.
QString Bereich_Text(int bereich);     // "unbekannt" outside 1..10
QString Bereich_Kuerzel(int bereich);  // prefix of the record id ("TLN", "", "UBK")
int Bereich_Code(const QString& text); // 0 for any other text

// The record and area locks of the facility: lists netz.dat and deletes one
// holder's locks of an area or all locks. Each activation first releases the
// administrator's own locks on this computer.
class Netzwerksperren : public Eintragsliste {
  Q_OBJECT
public:
  explicit Netzwerksperren(QWidget* eltern = nullptr);
  bool aktivieren() override;

  QPushButton* Command4; // "A&ktualisieren"
  // One small picture per area code 1..10; rows of other areas show none.
  QList<QIcon> ImageList1;

protected:
  int zeilen_laden() override;
  void eintrag_loeschen(QTreeWidgetItem* zeile) override;
  void alle_loeschen() override;
};

} // namespace velkaro
