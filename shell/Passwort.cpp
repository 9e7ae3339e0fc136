/*
 * Lets the signed-on user replace his own password and steers the focus between the input fields.
 * The constructor reads the user table into tabelle_; activation then empties the inputs, and
 * their text changes decide whether OK can be pressed. Enter in the old-password field and OK both
 * go through the same three-way check. OK writes a changed copy of the table and takes that copy
 * over only after the write has succeeded.
 */
#include "shell/Passwort.h"

#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zugang.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velkaro {

Passwort::Passwort(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Passwort"));
  auto* rahmen = new QGroupBox(QStringLiteral("Einstellung des eigenen Passwortes"), this);
  auto* form = new QFormLayout(rahmen);
  Text1 = new QLineEdit(rahmen);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setEnabled(false);
  Text2 = new QLineEdit(rahmen);
  Text2->setObjectName(QStringLiteral("Text2"));
  form->addRow(QStringLiteral("Sie sind angemeldet als Benutzer"), Text1);
  form->addRow(QStringLiteral("altes Passwort"), Text2);
  for (int i = 0; i < 2; ++i) {
    Text3[i] = new QLineEdit(rahmen);
    Text3[i]->setObjectName(QStringLiteral("Text3(%1)").arg(i));
  }
  form->addRow(QStringLiteral("neues Passwort"), Text3[0]);
  form->addRow(QStringLiteral("Wiederholung des neuen Passwortes"), Text3[1]);
  // Text1 is left out because it is disabled and only shows the user name.
  for (QLineEdit* t : {Text2, Text3[0], Text3[1]}) {
    t->setMaxLength(10);
    t->setEchoMode(QLineEdit::Password);
    t->installEventFilter(this);
    connect(t, &QLineEdit::textChanged, this, &Passwort::Buttom_aktivieren);
  }
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&OK"), Bild_OK, QStringLiteral("Picture2"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(rahmen);
  aussen->addLayout(Knopfleiste({Command2, Command1}));

  Form_initialisieren(this, 6970, 3980);
  int fehlgeschlagen = 0;
  Benutzer_lesen(tabelle_, fehlgeschlagen);
  connect(Command2, &QPushButton::clicked, this, &Passwort::ok);
  connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

bool Passwort::aktivieren() {
  Text1->setText(G.Benutzername);
  for (QLineEdit* t : {Text2, Text3[0], Text3[1]}) t->clear();
  Text2->setFocus();
  // Clearing a field that is already empty emits no textChanged, so the button is switched off
  // here explicitly.
  Command2->setEnabled(false);
  return true;
}

void Passwort::Buttom_aktivieren() {
  Command2->setEnabled(!Text2->text().isEmpty() && !Text3[0]->text().isEmpty() && !Text3[1]->text().isEmpty());
}

// The range test comes first and short-circuits, so the table is indexed only from 1 to Eintraege;
// a number outside, such as 0, counts as a wrong password. Callers must test the optional itself
// before its value.
std::optional<bool> Passwort::altesPasswortRichtig() {
  const int nr = G.Benutzernummer;
  try {
    return nr >= 1 && nr <= Benutzertabelle::Eintraege && Benutzerkennwort_passt(tabelle_.Namen[nr][2], Text2->text());
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return std::nullopt;
  }
}

bool Passwort::eventFilter(QObject* objekt, QEvent* ereignis) {
  auto* feld = qobject_cast<QLineEdit*>(objekt);
  // Selecting waits for the next turn of the event loop, since a mouse click that brings the focus
  // would otherwise undo it.
  if (feld && ereignis->type() == QEvent::FocusIn) QTimer::singleShot(0, feld, &QLineEdit::selectAll);
  if (!feld || ereignis->type() != QEvent::KeyPress) return QDialog::eventFilter(objekt, ereignis);
  const int taste = static_cast<QKeyEvent*>(ereignis)->key();
  const bool enter = taste == Qt::Key_Return || taste == Qt::Key_Enter;
  const bool escape = taste == Qt::Key_Escape;
  if (!enter && !escape) return QDialog::eventFilter(objekt, ereignis);
  // From here on the key is consumed: Enter does not press a default button and Escape does not
  // close the dialog. Enter leaves the old password only when it is right, and on the repetition
  // it wraps round to the old password; Escape goes one field back and stops at the first.
  if (feld == Text2) {
    if (enter && !Text2->text().isEmpty()) {
      const auto richtig = altesPasswortRichtig();
      if (!richtig) {
        Text2->setFocus();
      } else if (*richtig) {
        Text3[0]->setFocus();
      } else {
        Meldung(QStringLiteral("Sie haben ein falsches Passwort erfaßt."), Kritisch);
        Text2->clear();
        Text2->setFocus();
      }
    }
  } else if (feld == Text3[0]) {
    (enter ? Text3[1] : Text2)->setFocus();
  } else if (feld == Text3[1]) {
    (enter ? Text2 : Text3[0])->setFocus();
  }
  return true;
}

void Passwort::ok() {
  // A refused new password empties both of its fields; the old one, already confirmed, stays.
  auto neuEingeben = [&](const QString& text) {
    Meldung(text, Kritisch);
    Text3[0]->clear();
    Text3[1]->clear();
    Text3[0]->setFocus();
  };
  // The old password is checked here too: OK must not store a new one without it.
  const auto richtig = altesPasswortRichtig();
  if (!richtig) return;
  if (!*richtig) {
    Meldung(QStringLiteral("Sie haben ein falsches Passwort erfaßt."), Kritisch);
    Text2->clear();
    Text2->setFocus();
    return;
  }
  if (Text3[0]->text().toUpper() != Text3[1]->text().toUpper()) {
    neuEingeben(QStringLiteral("Die Wiederholung des neuen Passwortes und das neue Passwort sind nicht identisch."));
    return;
  }
  // The first entry is measured because it is the one stored: one character is refused, two pass.
  if (Text3[0]->text().size() < 2) {
    neuEingeben(QStringLiteral("Das neue Passwort muß mindesten zwei Zeichen lang sein."));
    return;
  }
  Benutzertabelle neu = tabelle_;
  // The index is in range, because the old-password check lets only numbers from 1 to Eintraege
  // through.
  neu.Namen[G.Benutzernummer][2] = Text3[0]->text();
  try {
    // The database key is wrapped anew for the new password.
    Benutzer_mit_Schluesseln_schreiben(neu, {{G.Benutzernummer, Text3[0]->text()}}, G.Datenbankpasswort);
  } catch (const Fehler& f) {
    // The dialog stays open with its input and tabelle_ unchanged, so OK can be pressed again.
    Meldung(f.meldung(), Kritisch);
    return;
  }
  tabelle_ = neu;
  accept();
}

} // namespace velkaro
