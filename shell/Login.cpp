/*
 * Signs a user on: the dialog checks name and password against the user table it loaded when
 * built, and a match fills the global sign-on state, the database key and the rights per facility.
 * The table entry's level, facility and read flag are turned into an array of rights, indexed by
 * facility number. Repeated refusals lead to growing waits, counted down by a timer during which
 * further attempts are ignored.
 */
#include "shell/Login.h"

#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "shell/Symbole.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velkaro {
namespace {
constexpr int Freie_Fehlversuche = 2;
constexpr int Hoechste_Wartezeit_ms = 30000;
} // namespace

// With level 3, facility 2 and read flag 1, slot 2 gets 3 and the other slots from 1 to 10 get 5;
// without the flag those are 0. Facility -1 puts the level in slots 1 to 10. Slot 0 stays 0 unless
// the entry names facility 0.
std::array<int, 11> Rechte_aus_Eintrag(int ebene, int einrichtung, int leseflag) {
  std::array<int, 11> r{};
  if (einrichtung == -1) {
    for (int i = 1; i <= 10; ++i) r[i] = ebene;
    return r;
  }
  for (int i = 1; i <= 10; ++i) r[i] = leseflag == 1 ? 5 : 0;
  // A facility number outside 0..10 has no slot; such an entry keeps only its read rights.
  if (einrichtung >= 0 && einrichtung <= 10) r[einrichtung] = ebene;
  return r;
}

// The global state is written after a match and not before, so a refused attempt leaves it as it
// was.
Anmeldepruefung Anmeldung_pruefen(const QString& name, const QString& kennwort, const Benutzertabelle& t) {
  if (name.size() < 2 || kennwort.size() < 2) return Anmeldepruefung::ZuKurz;
  // Signed on only with the key that opens the databases.
  const auto treffer = Zugang_pruefen(name, kennwort, t);
  if (!treffer) return Anmeldepruefung::Ungueltig;
  const int i = treffer->nummer;
  G.Anmeldung_ok = true;
  G.Benutzernummer = i;
  G.Datenbankpasswort = treffer->schluessel;
  // Number 0 has no entry in the table: its name is kept as typed and its rights are 1 in all
  // slots, without a look at t.
  if (i == 0) {
    G.Benutzername = name;
    G.Berechtigungen.fill(1);
    return Anmeldepruefung::Angemeldet;
  }
  G.Benutzername = name.toUpper();
  const auto rechte = Rechte_aus_Eintrag(t.Ebenen[i], t.Einrichtungen[i], t.Leseflags[i]);
  // Slot 0 is copied for an entry of facility 0; for the others G.Berechtigungen[0] keeps its
  // present value.
  for (int e = 0; e <= 10; ++e)
    if (e > 0 || t.Einrichtungen[i] == 0) G.Berechtigungen[e] = rechte[e];
  return Anmeldepruefung::Angemeldet;
}

Login::Login(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("login"));
  setWindowTitle(QStringLiteral("Anmelden"));
  setModal(true);
  auto* raster = new QGridLayout(this);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(Programmlogo().scaled(150, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  raster->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
  const QString texte[2] = {QStringLiteral("&Benutzername:"), QStringLiteral("&Kennwort:")};
  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  QLineEdit* felder[2] = {txtUserName, txtPassword};
  for (int i = 0; i < 2; ++i) {
    lblLabels[i] = new QLabel(texte[i], this);
    lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
    lblLabels[i]->setBuddy(felder[i]);
    raster->addWidget(lblLabels[i], i, 1);
    raster->addWidget(felder[i], i, 2);
  }
  cmdOK = new QPushButton(QStringLiteral("&OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // In a dialog, Enter in a line edit would otherwise also press an auto-default button, on top of
  // the returnPressed connections below.
  for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch();
  knoepfe->addWidget(cmdOK);
  knoepfe->addWidget(cmdCancel);
  raster->addLayout(knoepfe, 2, 1, 1, 2, Qt::AlignBottom);
  lblWarten = new QLabel(this);
  lblWarten->setObjectName(QStringLiteral("lblWarten"));
  lblWarten->setWordWrap(true);
  lblWarten->hide();
  raster->addWidget(lblWarten, 3, 0, 1, 3);
  takt_ = new QTimer(this);
  takt_->setInterval(1000);
  connect(takt_, &QTimer::timeout, this, [this] {
    --rest_sekunden_;
    warten_zeigen();
  });
  raster->setColumnMinimumWidth(2, 200);

  // Enter in the name moves on; Enter in the password signs on.
  connect(txtUserName, &QLineEdit::returnPressed, txtPassword, qOverload<>(&QWidget::setFocus));
  connect(txtPassword, &QLineEdit::returnPressed, this, &Login::cmdOK_Click);
  connect(cmdOK, &QPushButton::clicked, this, &Login::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Login::cmdCancel_Click);

  int fehlgeschlagen = 0;
  // Later attempts use this copy, so a change to user.dat while the dialog is open does not count.
  Benutzer_lesen(tabelle_, fehlgeschlagen);
  Form_initialisieren(this, 5700, 2400);
  txtUserName->setFocus();
}

// The first two failures cost nothing. The third waits 1000 ms and each further one twice as long:
// 2000, 4000, 8000, 16000. The eighth would give 1000 << 5 = 32000 and is cut to 30000.
int Login::Wartezeit_ms(int fehlversuche) {
  if (fehlversuche <= Freie_Fehlversuche) return 0;
  // The limit of 5 keeps the shift small however many failures there are.
  const int stufe = std::min(fehlversuche - Freie_Fehlversuche - 1, 5);
  return std::min(1000 << stufe, Hoechste_Wartezeit_ms);
}

void Login::cmdOK_Click() {
  // Enter in the password field comes here directly, so disabling cmdOK alone would not hold back
  // an attempt during the wait.
  if (wartet_) return;
  const QString name = txtUserName->text();
  const QString kennwort = txtPassword->text();
  Anmeldepruefung ergebnis = Anmeldepruefung::Ungueltig;
  try {
    ergebnis = Anmeldung_pruefen(name, kennwort, tabelle_);
  } catch (const Fehler& f) {
    // The password check itself is not available: nothing signs on, the input stays.
    Meldung(f.meldung(), Kritisch);
    return;
  }
  switch (ergebnis) {
  case Anmeldepruefung::ZuKurz:
    // Input that is too short is not counted as a failed attempt and starts no wait.
    Meldung(QStringLiteral("Benutzername und Passwort müssen mindestens 2 Stellen lang sein."), NurOK);
    txtPassword->setFocus();
    return;
  case Anmeldepruefung::Ungueltig:
    ++fehlversuche_;
    Meldung(QStringLiteral("Ungültiges Kennwort, versuchen Sie es noch einmal!"), NurOK, QStringLiteral("Anmelden"));
    // The refused password is not offered for the next attempt.
    txtPassword->clear();
    txtPassword->setFocus();
    sperren_fuer(Wartezeit_ms(fehlversuche_));
    return;
  case Anmeldepruefung::Angemeldet: accept(); return;
  }
}

QString Login::Wartetext(int sekunden) {
  return sekunden == 1
             ? QStringLiteral("Nach mehreren Fehlversuchen ist der nächste Versuch erst in 1 Sekunde möglich.")
             : QStringLiteral("Nach mehreren Fehlversuchen ist der nächste Versuch erst in %1 Sekunden möglich.")
                   .arg(sekunden);
}

void Login::sperren_fuer(int ms) {
  if (ms <= 0) return;
  // Guessing passwords at the dialog is slowed down; the dialog stays responsive
  // and says how long the wait lasts.
  wartet_ = true;
  cmdOK->setEnabled(false);
  // Rounded up to whole seconds, so a part of a second still counts as one.
  rest_sekunden_ = (ms + 999) / 1000;
  takt_->start();
  // Shows the text at once; the timer's first tick comes a second later.
  warten_zeigen();
}

// Called at the start of a wait and on each tick. Once the count reaches 0 it stops the timer and
// lifts the lock set by sperren_fuer.
void Login::warten_zeigen() {
  if (rest_sekunden_ > 0) {
    lblWarten->setText(Wartetext(rest_sekunden_));
    lblWarten->show();
    return;
  }
  takt_->stop();
  lblWarten->hide();
  wartet_ = false;
  cmdOK->setEnabled(true);
}

void Login::cmdCancel_Click() {
  G.Anmeldung_ok = false;
  // The qualified call is needed: a plain reject() would reach the override below, which calls
  // this method again.
  QDialog::reject();
}

// Escape and closing the window arrive here, so they clear Anmeldung_ok just as the button does.
void Login::reject() { cmdCancel_Click(); }

} // namespace velkaro
