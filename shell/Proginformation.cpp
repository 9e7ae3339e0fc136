/*
 * Fills an about dialog from the global state, the installation's ini file and a version query.
 * The constructor creates the labels, lays them out in a grid and connects the buttons; only then
 * does it run the query and write the two results into labels that were left empty until that
 * point. A colour shows how each result was judged.
 */
#include "shell/Proginformation.h"

#include "core/AussenProgramme.h"
#include "core/Einrichtung.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Wartung.h"
#include "shell/Symbole.h"
#include "shell/Versionscheck.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace velkaro {
namespace {
// The parent owns the label, so nothing here deletes it; the name becomes its objectName.
QLabel* feld(QWidget* eltern, const char* name, const QString& text = {}) {
  auto* l = new QLabel(text, eltern);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

void faerben(QLabel* l, bool ok) {
  l->setStyleSheet(ok ? QStringLiteral("color: rgb(0, 128, 0);") : QStringLiteral("color: rgb(128, 0, 0);"));
}
} // namespace

Proginformation::Proginformation(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Programminfo"));
  lblTitle = feld(this, "lblTitle", G.Programmtitel);
  // The title's size is relative to the label's own font: 10 points become 16.
  QFont gross = lblTitle->font();
  gross.setPointSize(gross.pointSize() + 6);
  gross.setBold(true);
  lblTitle->setFont(gross);
  lblDescription = feld(this, "lblDescription",
                        QStringLiteral("Kurs-Verwaltungssoftware") + QStringLiteral("  -  mehrplatzfähig"));
  lblVersion = feld(this, "lblVersion", QStringLiteral("Version ") + Programmversion_Text());
  Label9 = feld(this, "Label9");
  Label10 = feld(this, "Label10");
  // The maker's address block is installation content; "|" separates its lines.
  Label5 = feld(this, "Label5",
                INI_lesen(QStringLiteral("Programminfo"), QStringLiteral("Anschrift"), {}, Installationsdatei())
                    .replace(u'|', u'\n'));
  Image1 = feld(this, "Image1");
  // The folder and file name are joined without a separator, so Programmordner must end with one.
  const QString logo = G.Programmordner + QStringLiteral("logo.png");
  // An installation without a logo of its own shows the program's logo.
  const QPixmap bild = QFileInfo::exists(logo) ? QPixmap(logo) : QPixmap();
  // A logo file that exists but cannot be decoded also leaves a null pixmap and falls back to the
  // program's logo. The height follows the width: 240 by 100 pixels become 120 by 50.
  Image1->setPixmap((bild.isNull() ? Programmlogo() : bild).scaledToWidth(120, Qt::SmoothTransformation));
  cmdSysInfo = new QPushButton(QStringLiteral("&System-Info..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  cmdOK = Befehlsknopf(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), Bild_OK, QStringLiteral("Picture1"));

  auto* raster = new QGridLayout(this);
  // The logo spans the three rows beside title, description and version; the address block further
  // down spans all three columns.
  raster->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
  raster->addWidget(lblTitle, 0, 1, 1, 2);
  raster->addWidget(lblDescription, 1, 1, 1, 2);
  raster->addWidget(feld(this, "Label6", QStringLiteral("installierte Version:")), 2, 1);
  raster->addWidget(lblVersion, 2, 2);
  raster->addWidget(feld(this, "Label4", QStringLiteral("Aktualisierungs-Check:")), 3, 1);
  raster->addWidget(feld(this, "Label7", QStringLiteral("aktuelle Version:")), 4, 1);
  raster->addWidget(Label9, 4, 2);
  raster->addWidget(feld(this, "Label8", QStringLiteral("empf. Mindestversion:")), 5, 1);
  raster->addWidget(Label10, 5, 2);
  raster->addWidget(Label5, 6, 0, 1, 3);
  raster->addWidget(cmdSysInfo, 7, 1);
  raster->addWidget(cmdOK, 7, 2);

  Form_initialisieren(this, 7970, 6240);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, &Proginformation::StartSysInfo);

  QString aktuell, mindestens;
  // Both flags start as true, so a label turns red only if the query clears its flag. The query
  // runs inside the constructor, so the dialog cannot appear before it has returned.
  bool aktuellOk = true, mindestensOk = true;
  Versionsabfrage(aktuell, mindestens, aktuellOk, mindestensOk);
  Label9->setText(QStringLiteral("Version ") + aktuell);
  Label10->setText(QStringLiteral("Version ") + mindestens);
  faerben(Label9, aktuellOk);
  faerben(Label10, mindestensOk);
}

// The dialog stays open either way; a message appears only when the start reports failure.
void Proginformation::StartSysInfo() {
  if (!Systeminformation_starten())
    Meldung(QStringLiteral("System-Informationen sind augenblicklich nicht verfügbar."), NurOK);
}

} // namespace velkaro
