/*
 * Shows a dialog with the waiting registration files and runs the import from it. The constructor
 * builds the controls, connects the two buttons and fills the list; the import button then runs
 * the import and reads the list anew. The list is display only: the import takes no argument from
 * it, so selecting an entry does not limit what is read in.
 */
#include "registrations/Anmeldungen_importieren.h"

#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "registrations/Anmeldeimport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkaro {

Anmeldungen_importieren::Anmeldungen_importieren(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Anmeldungen_importieren"));
  setWindowTitle(QStringLiteral("Anmeldungen importieren"));
  auto* label1 = new QLabel(QStringLiteral("Dateien im Anmeldungsordner"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  File1 = new QListWidget(this);
  File1->setObjectName(QStringLiteral("File1"));
  auto* label2 = new QLabel(QStringLiteral("Der Import erfolgt zunächst ausschließlich in die Anmeldungstabelle."),
                            this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setWordWrap(true);
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("Daten importieren"), Bild_Speichern,
                          QStringLiteral("Picture1(1)"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1(0)"));
  auto* aufbau = new QVBoxLayout(this);
  aufbau->addWidget(label1);
  aufbau->addWidget(File1, 1);
  aufbau->addWidget(label2);
  aufbau->addLayout(Knopfleiste({Command2, Command1}));
  connect(Command1, &QPushButton::clicked, this, &Anmeldungen_importieren::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Anmeldungen_importieren::Command2_Click);
  Form_initialisieren(this, 6570, 4980);
  Schliessen_entfernen(this);
  Dateiliste_auffrischen();
}

// Clears before adding, because addItems appends: without the clear a second call would show the
// files twice.
void Anmeldungen_importieren::Dateiliste_auffrischen() {
  File1->clear();
  File1->addItems(Anmeldedateien(G.Anmeldungsordner));
}

void Anmeldungen_importieren::Command1_Click() { reject(); }

void Anmeldungen_importieren::Command2_Click() {
  // The run lets window messages through; a second click must not start another.
  Command2->setEnabled(false);
  // Abbrechen is locked as well, so that the dialog cannot be rejected through it while the import
  // is still running.
  Command1->setEnabled(false);
  {
    // The inner braces end the life of sanduhr before the list is read again and the buttons are
    // freed.
    Sanduhr sanduhr;
    Fehler_melden([] { Anmeldungen_einlesen(); });
  }
  Dateiliste_auffrischen();
  Command2->setEnabled(true);
  Command1->setEnabled(true);
}

} // namespace velkaro
