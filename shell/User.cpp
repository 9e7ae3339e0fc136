/*
 * Shows the user table as an editable grid and carries the edits back to the user file. The
 * constructor builds the rows, reads the table into tabelle_ and fills the boxes from it;
 * aktivieren then admits level 1 only and sets bereit_, without which ebeneGeklickt does nothing.
 * Save and OK both run Benutzer_pruefen and then Benutzer_uebernehmen, which writes a changed copy
 * and makes it the new tabelle_ only after the write succeeded. Cancel and Qt's reject() meet in
 * abbrechen, which asks first if geaendert_ is set.
 */
#include "shell/User.h"

#include "core/Codes.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zeichenfilter.h"
#include "core/Zugang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace velkaro {

// Connected from here; each handler checks the level itself.
std::span<const Schreibbefehl<User>> User::Schreibbefehle() {
  // The returned span only points at this array, so the array is static; a local one would be gone
  // when the caller reads it.
  static constexpr Schreibbefehl<User> befehle[] = {
      {"Command3", [](User& f) { f.speichern(); }, Verwaltung_Ebene},
      {"Command2", [](User& f) { f.ok(); }, Verwaltung_Ebene},
  };
  return befehle;
}

User::User(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Benutzerprofile"));
  auto* rahmen = new QGroupBox(QStringLiteral("berechtigte Personen"));
  auto* raster = new QGridLayout(rahmen);
  const char* const koepfe[] = {"Nummer", "Name", "Passwort"};
  for (int i = 0; i < 3; ++i) raster->addWidget(new QLabel(QString::fromUtf8(koepfe[i]), rahmen), 0, i, 2, 1);
  raster->addWidget(new QLabel(QStringLiteral("Berechtigungsebene"), rahmen), 0, 3, 1, 5, Qt::AlignHCenter);
  // The headings take grid rows 0 and 1, so table row r sits in grid row r + 1. Level k sits in
  // column 2 + k, which puts levels 1 to 5 in columns 3 to 7.
  for (int k = 1; k <= 5; ++k) raster->addWidget(new QLabel(QString::number(k), rahmen), 1, 2 + k, Qt::AlignHCenter);
  raster->addWidget(new QLabel(QStringLiteral("zugehörige Einrichtung"), rahmen), 0, 8, 2, 1);
  raster->addWidget(new QLabel(QStringLiteral("Leserecht für andere Einrichtungen"), rahmen), 0, 9, 2, 1);

  // Rows and levels count from 1, as in the table, so element 0 of z_ and of ebene stays null;
  // only the object names count from 0.
  for (int r = 1; r <= Zeilen; ++r) {
    Zeile& z = z_[r];
    const int i = r - 1;
    z.nummer = new QLabel(QString::number(r), rahmen);
    z.nummer->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    z.name = new QLineEdit(rahmen);
    z.name->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    z.name->setMaxLength(20);
    // Room for a name of the full length in the font in use.
    z.name->setMinimumWidth(z.name->fontMetrics().averageCharWidth() * 20 + 12);
    Zeichenfilter_einrichten(z.name, Zeichenart::Anmeldename);
    Tastensteuerung_einrichten(z.name, Escape::Formular);
    z.passwort = new QLineEdit(rahmen);
    z.passwort->setObjectName(QStringLiteral("Text2(%1)").arg(i));
    z.passwort->setMaxLength(10);
    z.passwort->setEchoMode(QLineEdit::Password);
    z.passwort->setPlaceholderText(QStringLiteral("unverändert"));
    for (int k = 1; k <= 5; ++k) {
      auto* c = new QCheckBox(rahmen);
      c->setObjectName(QStringLiteral("Check1(%1)").arg(i * 5 + k - 1));
      c->installEventFilter(this);
      // Unlike toggled, clicked is not sent for setChecked, so filling the grid or clearing the
      // other boxes of a row does not lead back into ebeneGeklickt.
      connect(c, &QCheckBox::clicked, this, [this, r, k] { ebeneGeklickt(r, k); });
      z.ebene[k] = c;
      raster->addWidget(c, r + 1, 2 + k, Qt::AlignHCenter);
    }
    z.einrichtung = new QComboBox(rahmen);
    z.einrichtung->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
    z.einrichtung->addItem(QStringLiteral("Alle Einrichtungen"), -1);
    // The installation's facilities, however many it has.
    for (int e = 1; e <= G.Einrichtungsanzahl; ++e) z.einrichtung->addItem(G.Einrichtungsnamen[e][2], e);
    Tastensteuerung_einrichten(z.einrichtung);
    z.lesen = new QCheckBox(rahmen);
    z.lesen->setObjectName(QStringLiteral("Check2(%1)").arg(i));
    raster->addWidget(z.nummer, r + 1, 0);
    raster->addWidget(z.name, r + 1, 1);
    raster->addWidget(z.passwort, r + 1, 2);
    raster->addWidget(z.einrichtung, r + 1, 8);
    raster->addWidget(z.lesen, r + 1, 9, Qt::AlignHCenter);
    z.name->installEventFilter(this);
    z.passwort->installEventFilter(this);
    connect(z.name, &QLineEdit::textChanged, this, [this, r] { nameGeaendert(r); });
  }
  // Row 1 is the fixed administrator. Zeilen_freigeben and nameGeaendert leave r == 1 out when
  // they enable these fields, so the lock set here lasts.
  z_[1].name->setEnabled(false);
  for (int k = 1; k <= 5; ++k) z_[1].ebene[k]->setEnabled(false);
  z_[1].einrichtung->setEnabled(false);
  for (int i = 0; i < 2; ++i) {
    Label3[i] = new QLabel(i == 0 ? QStringLiteral(">") : QStringLiteral("<"), rahmen);
    Label3[i]->setObjectName(QStringLiteral("Label3(%1)").arg(i));
    Label3[i]->hide();
  }

  auto* flaeche = new QScrollArea(this);
  flaeche->setWidget(rahmen);
  flaeche->setWidgetResizable(true);
  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("&Speichern"), Bild_Speichern,
                          QStringLiteral("Picture3"));
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&OK"), Bild_OK, QStringLiteral("Picture2"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  lblOhneZugang = new QLabel(this);
  lblOhneZugang->setObjectName(QStringLiteral("lblOhneZugang"));
  lblOhneZugang->setWordWrap(true);
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(flaeche);
  aussen->addWidget(lblOhneZugang);
  aussen->addLayout(Knopfleiste({Command3, Command2, Command1}));

  Form_initialisieren(this, 13665, 11055);
  int fehlgeschlagen = 0;
  Benutzer_lesen(tabelle_, fehlgeschlagen);
  Benutzer_anzeigen();
  // setText sends no textChanged for a name that stays empty, so nameGeaendert has not run for
  // free rows and their fields are still enabled until this call.
  Zeilen_freigeben();
  geaendert_ = false;
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command1, &QPushButton::clicked, this, &User::abbrechen);
}

bool User::aktivieren() {
  // Users are administered at level 1 only, whichever way the window was reached.
  if (!Recht_pruefen(Verwaltung_Ebene)) return false;
  z_[1].passwort->setFocus();
  bereit_ = true;
  return true;
}

// Level boxes are only checked here, never cleared, so the grid must start without marks, as it
// does in the constructor. A stored level outside 1 to 5 leaves the row without one, and a
// facility number unknown to findData gives index -1; Benutzer_pruefen refuses a named row in
// either case.
void User::Benutzer_anzeigen() {
  for (int r = 1; r <= Zeilen; ++r) {
    Zeile& z = z_[r];
    z.name->setText(tabelle_.Namen[r][1].trimmed());
    z.passwort->clear(); // stored passwords are never shown
    const int ebene = tabelle_.Ebenen[r];
    if (ebene >= 1 && ebene <= 5) z.ebene[ebene]->setChecked(true);
    z.einrichtung->setCurrentIndex(z.einrichtung->findData(tabelle_.Einrichtungen[r]));
    z.lesen->setChecked(tabelle_.Leseflags[r] != 0);
  }
  z_[1].name->setText(QStringLiteral("Administrator"));
  z_[1].ebene[1]->setChecked(true);
  z_[1].einrichtung->setCurrentIndex(0);
  Zugang_anzeigen();
}

// Works from tabelle_, the saved state, and not from the boxes, so it has to run again after a
// save to update the marks.
void User::Zugang_anzeigen() {
  // Who has no key to the databases yet (after the change of the key, or a lost file):
  // a new password in his row, saved, gives him one.
  QStringList ohne;
  try {
    ohne = Benutzer_ohne_Schluessel(tabelle_);
  } catch (const Fehler&) {
    // Without an answer nobody is marked: the rows show the ordinary hint and the label below the
    // grid stays hidden.
    ohne.clear();
  }
  for (int r = 1; r <= Zeilen; ++r) {
    const bool ohne_zugang = ohne.contains(tabelle_.Namen[r][1].trimmed()) && !tabelle_.Namen[r][1].trimmed().isEmpty();
    z_[r].passwort->setPlaceholderText(ohne_zugang ? QStringLiteral("ohne Zugang") : QStringLiteral("unverändert"));
    z_[r].passwort->setToolTip(ohne_zugang ? QStringLiteral("Dieser Benutzer kann die Datenbanken noch nicht öffnen: "
                                                            "geben Sie ihm hier ein neues Passwort.")
                                           : QString());
  }
  lblOhneZugang->setText(ohne.isEmpty() ? QString()
                                        : QStringLiteral("Ohne Zugang zu den Datenbanken, bis sie hier ein neues "
                                                         "Passwort erhalten: %1")
                                              .arg(ohne.join(QStringLiteral(", "))));
  lblOhneZugang->setVisible(!ohne.isEmpty());
}

// Level boxes are only disabled here, never enabled; that is left to nameGeaendert, so the locked
// boxes of row 1 are not opened by this call.
void User::Zeilen_freigeben() {
  for (int r = 1; r <= Zeilen; ++r) {
    Zeile& z = z_[r];
    const bool belegt = !z.name->text().isEmpty();
    z.passwort->setEnabled(belegt);
    if (!belegt)
      for (int k = 1; k <= 5; ++k) z.ebene[k]->setEnabled(false);
    z.einrichtung->setEnabled(belegt && r != 1);
    z.lesen->setEnabled(belegt && r != 1);
  }
}

void User::nameGeaendert(int r) {
  Zeile& z = z_[r];
  const bool belegt = !z.name->text().isEmpty();
  z.passwort->setEnabled(belegt);
  if (r != 1) {
    for (int k = 1; k <= 5; ++k) z.ebene[k]->setEnabled(belegt);
    z.einrichtung->setEnabled(belegt);
    z.lesen->setEnabled(belegt);
  }
}

// Makes the five boxes act as one choice that can also be empty: checking level 4 clears 1, 2, 3
// and 5, while a second click on 4 leaves none, which Benutzer_pruefen refuses for a named row.
void User::ebeneGeklickt(int r, int k) {
  if (r == 1 || !bereit_) return;
  geaendert_ = true;
  if (z_[r].ebene[k]->isChecked())
    for (int j = 1; j <= 5; ++j)
      if (j != k) z_[r].ebene[j]->setChecked(false);
}

bool User::fehlerAn(QWidget* feld, const QString& text) {
  Meldung(text, Kritisch);
  feld->setFocus();
  return true;
}

// fehler is 1 from the start and turns 0 only after the last row, so each early return counts as a
// failure. Only the first error is reported, and rows with a blank name are passed over.
void User::Benutzer_pruefen(int& fehler) {
  fehler = 1;
  for (int r = 1; r <= Zeilen; ++r) {
    const Zeile& z = z_[r];
    const QString name = z.name->text().trimmed();
    if (name.isEmpty()) continue;
    const QString anzeige = z.name->text();
    const QString neu = z.passwort->text();
    // An empty box keeps the stored password; a user without one must get one.
    const bool hatGespeichertes = !tabelle_.Namen[r][2].trimmed().isEmpty();
    // Blanks alone are refused even where a password is stored: Benutzer_uebernehmen tests the box
    // untrimmed and would take them as the new password.
    if (neu.trimmed().isEmpty() && (!neu.isEmpty() || !hatGespeichertes)) {
      fehlerAn(z.passwort,
               QStringLiteral("Bei dem Benutzer ") + anzeige + QStringLiteral(" ist kein Zugangspasswort erfasst."));
      return;
    }
    if (!neu.isEmpty() && neu.trimmed().size() < 2) {
      fehlerAn(z.passwort, QStringLiteral("Das Passwort zu Benutzer ") + anzeige + QStringLiteral(" ist zu kurz."));
      return;
    }
    if (name.size() < 2) {
      fehlerAn(z.name, QStringLiteral("Der Benutzername des ") + z.nummer->text() +
                           QStringLiteral(" . Eintrages ist zu kurz."));
      return;
    }
    bool ebene = false;
    for (int k = 1; k <= 5; ++k) ebene = ebene || z.ebene[k]->isChecked();
    if (!ebene) {
      fehlerAn(z.ebene[1], QStringLiteral("Die Berechtigungsebene wurde für Benutzer ") + anzeige +
                               QStringLiteral(" nicht festgelegt."));
      return;
    }
    if (z.einrichtung->currentIndex() < 0) {
      fehlerAn(z.einrichtung, QStringLiteral("Die Einrichtungszugehörigkeit wurde für Benutzer ") + anzeige +
                                  QStringLiteral(" nicht festgelegt."));
      return;
    }
    // Sign-on finds a user by name: two entries of one name would hide one of them.
    for (int frueher = 1; frueher < r; ++frueher) {
      // Case is ignored: "Müller" in row 3 and "müller" in row 7 collide, and row 7 gets the
      // focus. Blank earlier rows cannot match, since name is not empty here.
      if (z_[frueher].name->text().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
        fehlerAn(z.name, QStringLiteral("Der Benutzername ") + anzeige +
                             QStringLiteral(" ist bereits an einen anderen Benutzer vergeben."));
        return;
      }
    }
  }
  fehler = 0;
}

// Does not check the rows itself, so Benutzer_pruefen has to come first. After a write error
// tabelle_ and the boxes keep their contents, and the user can try again.
bool User::Benutzer_uebernehmen() {
  if (!Recht_pruefen(Verwaltung_Ebene)) return false;
  Benutzertabelle neu = tabelle_;
  std::map<int, QString> neue_kennwoerter;
  for (int r = 1; r <= Zeilen; ++r) {
    const Zeile& z = z_[r];
    neu.Namen[r][1] = z.name->text();
    if (!z.passwort->text().isEmpty()) {
      neu.Namen[r][2] = z.passwort->text();
      neue_kennwoerter[r] = z.passwort->text();
    }
    int ebene = 0;
    // Counting down lets the lowest checked level win: with 2 and 4 both checked ebene ends as 2,
    // with none it stays 0.
    for (int k = 5; k >= 1; --k)
      if (z.ebene[k]->isChecked()) ebene = k;
    neu.Ebenen[r] = ebene;
    neu.Einrichtungen[r] = z.einrichtung->currentIndex() < 0 ? 0 : z.einrichtung->currentData().toInt();
    neu.Leseflags[r] = z.lesen->isChecked() ? 1 : 0;
  }
  try {
    // Each new password gets the signed-on administrator's database key wrapped for it.
    Benutzer_mit_Schluesseln_schreiben(neu, neue_kennwoerter, G.Datenbankpasswort);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return false;
  }
  tabelle_ = neu;
  // Left in its box, a password would count as new again at the next save.
  for (int r = 1; r <= Zeilen; ++r) z_[r].passwort->clear();
  Zugang_anzeigen();
  geaendert_ = false;
  return true;
}

void User::speichern() {
  if (!Recht_pruefen(Verwaltung_Ebene)) return;
  int fehler = 1;
  Benutzer_pruefen(fehler);
  if (fehler == 0) Benutzer_uebernehmen();
}

void User::ok() {
  if (!Recht_pruefen(Verwaltung_Ebene)) return;
  int fehler = 1;
  Benutzer_pruefen(fehler);
  if (fehler == 0 && Benutzer_uebernehmen()) accept();
}

void User::abbrechen() {
  if (geaendert_ && Meldung(QStringLiteral("Möchten Sie die Eingabe wirklich abbrechen? Alle noch nicht gespeicherten "
                                           "Daten würden verloren gehen."),
                            Frage + JaNein) != AntwortJa)
    return;
  // Called with its class name, because plain reject() is overridden to call abbrechen and would
  // recurse without end.
  QDialog::reject();
}

void User::reject() { abbrechen(); }

bool User::eventFilter(QObject* objekt, QEvent* ereignis) {
  auto* feld = qobject_cast<QLineEdit*>(objekt);
  auto* kasten = qobject_cast<QCheckBox*>(objekt);
  if (feld && ereignis->type() == QEvent::KeyPress) {
    const int taste = static_cast<QKeyEvent*>(ereignis)->key();
    int r = 1;
    while (r <= Zeilen && z_[r].name != feld && z_[r].passwort != feld) ++r;
    if (r <= Zeilen && z_[r].passwort == feld) {
      geaendert_ = true;
      // Escape steps back to the name in the same row. It is consumed even in row 1, whose name is
      // locked, so that it does not reach the dialog and close it.
      if (taste == Qt::Key_Escape) {
        if (r > 1) z_[r].name->setFocus();
        return true;
      }
      if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
        // Row 24 wraps to the password of row 1, the first box there that takes input.
        if (r < Zeilen) z_[r + 1].name->setFocus();
        else z_[1].passwort->setFocus();
        return true;
      }
    } else if (r <= Zeilen && taste != Qt::Key_Backspace && taste != Qt::Key_Tab) {
      geaendert_ = true;
    }
  } else if (feld && ereignis->type() == QEvent::FocusIn) {
    // Put off until the event loop runs again: a mouse click that brings the focus sets the cursor
    // afterwards and would undo the selection.
    QTimer::singleShot(0, feld, &QLineEdit::selectAll);
  } else if (kasten && ereignis->type() == QEvent::FocusIn) {
    // geometry() is relative to the group box, which is also the parent of the two markers, so no
    // conversion is needed. right() is left plus width minus 1: a box at 100 with width 20 gives
    // 119, and the right marker starts at 120.
    const QRect g = kasten->geometry();
    Label3[0]->move(g.left() - Pixel(170), g.top());
    Label3[1]->move(g.right() + 1, g.top());
    Label3[0]->show();
    Label3[1]->show();
  } else if (kasten && ereignis->type() == QEvent::FocusOut) {
    Label3[0]->hide();
    Label3[1]->hide();
  }
  return QDialog::eventFilter(objekt, ereignis);
}

} // namespace velkaro
