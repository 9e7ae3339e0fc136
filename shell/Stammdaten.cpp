#include "shell/Stammdaten.h"

#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Stammdaten.h"
#include "core/Zeichenfilter.h"
#include "debit/Sev_Sepa.h"
#include "shell/Menuestatus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velkaro {
namespace {
constexpr int BereichStammdaten = 5;

struct Feld {
  int box;
  int laenge;
  Zeichenart art;
  int element;
};
// Box, maximum length, characters kept and element of the institution data.
constexpr Feld felder[] = {
    {0, 60, Zeichenart::Alle, 1},
    {1, 60, Zeichenart::Alle, 2},
    {2, 40, Zeichenart::Alle, 3},
    {3, 5, Zeichenart::Ziffern, 4},
    {4, 40, Zeichenart::Alle, 5},
    {5, 20, Zeichenart::Telefon, 6},
    {6, 20, Zeichenart::Telefon, 7},
    {7, 40, Zeichenart::Alle, 8},
    {8, 27, Zeichenart::Grossbuchstaben, 9},
    {9, 8, Zeichenart::Ziffern, 10},
    {10, 10, Zeichenart::Ziffern, 11},
    {11, 27, Zeichenart::GrossbuchstabenZiffern, 12},
    {12, 40, Zeichenart::Alle, 16},
    {13, 34, Zeichenart::GrossbuchstabenZiffern, 17},
    {14, 11, Zeichenart::GrossbuchstabenZiffern, 18},
    {15, 20, Zeichenart::GrossbuchstabenZiffern, 19},
};
} // namespace

Stammdaten::Stammdaten(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Stammdaten"));
  for (const Feld& f : felder) {
    auto* t = new QLineEdit(this);
    t->setObjectName(QStringLiteral("Text1(%1)").arg(f.box));
    t->setMaxLength(f.laenge);
    Zeichenfilter_einrichten(t, f.art);
    Tastensteuerung_einrichten(t);
    t->installEventFilter(this);
    Text1[f.box] = t;
  }
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Tastensteuerung_einrichten(Combo1);
  Tastensteuerung_einrichten(Combo2);
  Command1 = new QPushButton(QStringLiteral("Ändern"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("i"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setToolTip(QStringLiteral("Info zur Sepa-Automatik"));
  cmdApply = Befehlsknopf(this, QStringLiteral("cmdApply"), QStringLiteral("&Speichern"), 5, QStringLiteral("Picture3"));
  cmdOK = Befehlsknopf(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), 3, QStringLiteral("Picture2"));
  cmdCancel =
      Befehlsknopf(this, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 1, QStringLiteral("Picture1"));

  auto* r = new QGridLayout(this);
  auto zeile = [&](int z, const char* titel, QWidget* a, QWidget* b = nullptr) {
    if (titel) r->addWidget(new QLabel(QString::fromUtf8(titel), this), z, 0);
    r->addWidget(a, z, 1, 1, b ? 1 : 2);
    if (b) r->addWidget(b, z, 2);
  };
  zeile(0, nullptr, Text1[0]);
  zeile(1, nullptr, Text1[1]);
  zeile(2, "Straße ", Text1[2]);
  zeile(3, "Ort ", Text1[3], Text1[4]);
  zeile(4, "Telefon / Telefax ", Text1[5], Text1[6]);
  zeile(5, "EMail ", Text1[12]);
  zeile(6, "Anrede ", Combo1);
  zeile(7, "Ansprechpartner ", Text1[7]);
  zeile(8, "Bank ", Text1[8]);
  zeile(9, "Kontoinhaber ", Text1[11]);
  zeile(10, " Konto-Nr. / BLZ ", Text1[10], Text1[9]);
  zeile(11, "IBAN / BIC ", Text1[13], Text1[14]);
  // A German IBAN in full, without scrolling.
  Text1[13]->setMinimumWidth(Text1[13]->fontMetrics().horizontalAdvance(QStringLiteral("DE00000000000000000000")) + 12);
  zeile(12, "Gläubiger-ID ", Text1[15]);
  zeile(13, "SEPA-Automatik ", Combo2, Command2);
  auto* knoepfe = Knopfleiste({cmdApply, cmdOK, cmdCancel});
  knoepfe->insertWidget(0, Command1);
  r->addLayout(knoepfe, 14, 0, 1, 3);

  Form_initialisieren(this, 7300, 7640);
  Combo1->addItems({QStringLiteral("Herr"), QStringLiteral("Frau")});
  Combo2->addItems({QStringLiteral("Nein"), QStringLiteral("Ja")});
  Stammdaten_anzeigen();

  connect(Command1, &QPushButton::clicked, this, &Stammdaten::aendern);
  connect(cmdApply, &QPushButton::clicked, this, &Stammdaten::speichern);
  connect(cmdOK, &QPushButton::clicked, this, &Stammdaten::ok);
  connect(cmdCancel, &QPushButton::clicked, this, &Stammdaten::abbrechen);
  connect(Command2, &QPushButton::clicked, this, &Stammdaten::info);
}

bool Stammdaten::aktivieren() {
  Form_aktivieren(0);
  return true;
}

void Stammdaten::Stammdaten_anzeigen() {
  for (const Feld& f : felder) Text1[f.box]->setText(G.Stammdatenwerte[f.element]);
  Combo1->setCurrentIndex(Combo1->findText(G.Stammdatenwerte[13], Qt::MatchExactly | Qt::MatchCaseSensitive));
  const int sepa = Combo2->findText(G.Stammdatenwerte[14], Qt::MatchExactly | Qt::MatchCaseSensitive);
  Combo2->setCurrentIndex(sepa < 0 ? 0 : sepa);
}

void Stammdaten::Stammdaten_speichern() {
  // The program sees the new values only once stamm.dat holds them.
  Stammdatenfeld werte = G.Stammdatenwerte;
  for (const Feld& f : felder) werte[f.element] = Text1[f.box]->text();
  werte[13] = Combo1->currentIndex() < 0 ? QString() : Combo1->currentText();
  werte[14] = Combo2->currentText();
  Stammdaten_schreiben(G.Einrichtungsordner, werte);
  G.Stammdatenwerte = werte;
}

void Stammdaten::Form_aktivieren(int modus) {
  if (modus != 0 && modus != 1) return;
  const bool bearbeiten = modus == 1;
  for (int i = 2; i <= 15; ++i) Text1[i]->setEnabled(bearbeiten);
  Text1[0]->setEnabled(false);
  Text1[1]->setEnabled(false);
  Combo1->setEnabled(bearbeiten);
  Combo2->setEnabled(bearbeiten);
  Command1->setEnabled(!bearbeiten && Ebene_unter(G.Berechtigungen[0], 3));
  cmdOK->setEnabled(bearbeiten);
  cmdApply->setEnabled(bearbeiten);
  if (bearbeiten) cmdCancel->setEnabled(true);
}

bool Stammdaten::fehlerAn(int feld, const QString& text) {
  if (!text.isEmpty()) Meldung(text, Kritisch);
  Text1[feld]->setFocus();
  return true;
}

void Stammdaten::PlausiKontrolle(int& fehler) {
  fehler = 1;
  if (Text1[2]->text().isEmpty()) { fehlerAn(2, QStringLiteral("Die Strasse wurde fehlerhaft erfaßt.")); return; }
  if (Text1[3]->text().size() != 5) { fehlerAn(3, QStringLiteral("Die Postleitzahl ist fehlerhaft.")); return; }
  if (Text1[4]->text().isEmpty()) { fehlerAn(4, QStringLiteral("Der Ort wurde fehlerhaft erfaßt.")); return; }
  if (Text1[8]->text().isEmpty()) {
    fehlerAn(8, QStringLiteral("Die Bezeichnung Ihrer Bank wurde fehlerhaft erfaßt."));
    return;
  }
  if (Text1[9]->text().size() != 8) {
    fehlerAn(9, QStringLiteral("Die Bankleitzahl Ihrer Bank ist fehlerhaft."));
    return;
  }
  if (Text1[10]->text().isEmpty()) {
    fehlerAn(10, QStringLiteral("Die Kontonummer Ihrer Bankverbindung wurde fehlerhaft erfaßt."));
    return;
  }
  const int code = Bankdaten_pruefen(Text1[8]->text(), Text1[9]->text(), Text1[10]->text(), true,
                                    Text1[13]->text(), Text1[14]->text(), Text1[11]->text());
  // The check has shown its own message; only the focus is ours.
  static const int fokus[] = {8, 9, 10, 13, 14, 11};
  if (code <= -1 && code >= -6) {
    fehlerAn(fokus[-code - 1], {});
    return;
  }
  fehler = 0;
}

namespace {
// The file steps of the buttons fail with a typed error: shown, and the form keeps
// its state and input.
template <class F> bool gelungen(F&& schritt, const QString& zusatz = {}) {
  try {
    schritt();
    return true;
  } catch (const Fehler& f) {
    Meldung(zusatz.isEmpty() ? f.meldung() : f.meldung() + QStringLiteral("\n\n") + zusatz, Kritisch);
    return false;
  }
}

const QString Nicht_gespeichert = QStringLiteral("Die Stammdaten wurden nicht gespeichert.");

void Sperre_freigeben() { Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, QString()); }
} // namespace

void Stammdaten::aendern() {
  // Changing needs a level below 3; level 0 is no access at all.
  if (!Ebene_unter(G.Berechtigungen[0], 3)) return;
  bool ok = false;
  QString meldung;
  if (!gelungen([&] { Sperre_setzen(G.Benutzername, G.Benutzernummer, 0, BereichStammdaten, ok, meldung, false); }))
    return;
  if (!ok) {
    Meldung(meldung, Kritisch);
    return;
  }
  bearbeitung_ = true;
  Form_aktivieren(1);
  Text1[2]->setFocus();
}

bool Stammdaten::eingabe_gut() {
  int fehler = 1;
  // The bank-data check reads files of its own.
  return gelungen([&] { PlausiKontrolle(fehler); }) && fehler == 0;
}

void Stammdaten::speichern() {
  if (!eingabe_gut()) return;
  if (!gelungen([this] { Stammdaten_speichern(); }, Nicht_gespeichert)) return;
  ungespeichert_ = false;
  Form_aktivieren(0);
}

void Stammdaten::ok() {
  if (!eingabe_gut()) return;
  // Not saved: the form stays in edit mode and keeps the lock.
  if (!gelungen([this] { Stammdaten_speichern(); }, Nicht_gespeichert)) return;
  // Saved: the form closes even when the lock cannot be released now (the message
  // says so); the next sign-on or exit here releases it.
  gelungen(Sperre_freigeben);
  ungespeichert_ = false;
  schliessen_ = true;
  accept();
}

void Stammdaten::abbrechen() {
  if (!bearbeitung_) ungespeichert_ = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, ungespeichert_);
  if (!darf) return;
  const bool freigegeben = gelungen(Sperre_freigeben);
  if (bearbeitung_) {
    // The lock this form holds stays, and so does the edit mode, until it is released.
    if (!freigegeben) return;
    bearbeitung_ = ungespeichert_ = schliessen_ = false;
    // What was typed is discarded: the form shows what is stored.
    Stammdaten_anzeigen();
    Form_aktivieren(0);
    return;
  }
  schliessen_ = true;
  reject();
}

void Stammdaten::info() {
  Meldung(QStringLiteral("Diese Funktion bildet mit jeder Kurssollstellung automatisch SEPA-Einzelmandate für "
                         "die Teilnehmer, bei denen folgende Bedingungen zutreffen:\n\n"
                         "- Es sind gültige Bankdaten hinterlegt.\n"
                         "- Es ist kein aktives Mandat vorhanden\n\n"
                         "Es werden Einzelmandate erstellt, bei denen die Mandatsnummer aus der "
                         "Teilnehmer-ID und der Kusrsnummer gebildet wird. Das Mandatsdatum ist das "
                         "Tagesdatum der Sollstellung.\n"
                         "Hinweis: Einzelmandate werden automatisch nach einmaliger Verwendung deaktiviert."),
          Information);
}

bool Stammdaten::eventFilter(QObject* objekt, QEvent* ereignis) {
  if (auto* feld = qobject_cast<QLineEdit*>(objekt)) {
    if (ereignis->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(ereignis)->key();
      if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Tab && k != Qt::Key_Backtab &&
          k != Qt::Key_Escape)
        ungespeichert_ = true;
    } else if (ereignis->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    }
  }
  return QDialog::eventFilter(objekt, ereignis);
}

void Stammdaten::closeEvent(QCloseEvent* e) {
  if (!schliessen_) {
    bool darf = false;
    Abbruch_bestaetigen(darf, ungespeichert_);
    if (!darf) {
      e->ignore();
      return;
    }
  }
  QDialog::closeEvent(e);
}

void Stammdaten::reject() {
  // Escape reaching the window closes like the close box: only after the question.
  if (!schliessen_) {
    bool darf = false;
    Abbruch_bestaetigen(darf, ungespeichert_);
    if (!darf) return;
  }
  schliessen_ = true;
  QDialog::reject();
}

} // namespace velkaro
