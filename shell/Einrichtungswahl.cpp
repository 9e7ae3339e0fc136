#include "shell/Einrichtungswahl.h"

#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "shell/Startlauf.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>

namespace velkaro {

QString Einrichtungswahl::Listenzeile(int e) {
  return QString::number(e).rightJustified(3, u'0') + QStringLiteral("     ") + G.Einrichtungsnamen[e][1] +
         QStringLiteral("   ") + G.Einrichtungsnamen[e][2];
}

Einrichtungswahl::Einrichtungswahl(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Einrichtungswahl"));
  setWindowTitle(QStringLiteral("Einrichtungswahl"));
  setModal(true);
  auto* raster = new QGridLayout(this);
  Label1 = new QLabel(QStringLiteral("Verfügbare Einrichtungen:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral(" Nr."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new QLabel(QStringLiteral(" Einrichtungsbezeichnung"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  QFont fest(QStringLiteral("Liberation Mono"));
  fest.setStyleHint(QFont::Monospace);
  List1->setFont(fest);
  Label2->setFont(fest);
  Label3->setFont(fest);
  Command1 = new QPushButton(QStringLiteral("OK"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setDefault(true); // Enter takes the selected line
  Command2 = new QPushButton(QStringLiteral("Abbrechen"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  raster->addWidget(Label1, 0, 0, 1, 2);
  auto* koepfe = new QHBoxLayout;
  koepfe->setSpacing(0);
  // The captions stand over the rows' columns: the number and its blanks take seven
  // characters of the rows' font before the name's caption (itself led by a blank).
  Label2->setFixedWidth(QFontMetrics(fest).horizontalAdvance(QString(7, u' ')));
  koepfe->addWidget(Label2);
  koepfe->addWidget(Label3, 1);
  raster->addLayout(koepfe, 1, 0);
  raster->addWidget(List1, 2, 0, 3, 1);
  raster->addWidget(Command1, 2, 1);
  raster->addWidget(Command2, 3, 1);

  for (int i = 1; i <= G.Einrichtungsanzahl; ++i) {
    if (G.Berechtigungen[i] <= 0) continue;
    auto* zeile = new QListWidgetItem(Listenzeile(i), List1);
    zeile->setData(Qt::UserRole, i);
    if (i == G.Einrichtung_Nr) List1->setCurrentItem(zeile);
  }
  if (!List1->currentItem() && List1->count() > 0) List1->setCurrentRow(0);
  // Without any listed facility there is nothing to take.
  Command1->setEnabled(List1->count() > 0);
  Form_initialisieren(this, 9465, 3090);

  connect(Command1, &QPushButton::clicked, this, &Einrichtungswahl::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Einrichtungswahl::Command2_Click);
  connect(List1, &QListWidget::itemDoubleClicked, this, &Einrichtungswahl::Command1_Click);
}

void Einrichtungswahl::Command1_Click() {
  const QListWidgetItem* zeile = List1->currentItem();
  if (!zeile) return;
  const int vorher = G.Einrichtung_Nr;
  const int gewaehlt = zeile->data(Qt::UserRole).toInt();
  try {
    Einrichtungsordner_bereitstellen(gewaehlt);
    // A facility whose database has another version stays closed; another may be chosen.
    if (const QString stand = Datenbankstand_Fehler(gewaehlt); !stand.isEmpty()) {
      Meldung(stand, Kritisch);
      return;
    }
    G.Einrichtung_Nr = gewaehlt;
    Einrichtung_einrichten(G.Einrichtung_Nr);
  } catch (const Fehler& f) {
    // A facility that cannot be entered leaves the one worked in so far.
    G.Einrichtung_Nr = vorher;
    Meldung(f.meldung(), Kritisch);
  }
  accept();
}

void Einrichtungswahl::Command2_Click() { reject(); }

} // namespace velkaro
