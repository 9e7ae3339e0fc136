/*
 * Lists the installed printers, remembers in drucker.dat which one each workstation and user
 * chose, and offers the dialog for changing it. The current choice lives in G.Druckername: the
 * start-up routine, the selection by name and the dialog's OK set it, and saving writes it out.
 * Printer names are stored in upper case, so a stored name is looked up without regard to case and
 * replaced by the system's own spelling. The dialog keeps its own printer list, whose order must
 * match the rows of its combo box.
 */
#include "shell/Drucker.h"

#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Texte.h"
#include "output/Ausgabe.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSize>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace velkaro {
namespace {

// Holds the replacement for the system's printer list; while it is empty, the real printers are
// asked. Being a local static, it exists from the first call on, whatever the order of start-up.
std::function<std::vector<Druckerinfo>()>& liste() {
  static std::function<std::vector<Druckerinfo>()> l;
  return l;
}

QString datei() { return Datei_ohne_Gross_Klein(G.Programmordner + QStringLiteral("drucker.dat")); }

// The line of drucker.dat that belongs to this workstation and the signed-on user.
bool eigeneZeile(const std::vector<QString>& teile) {
  // Slots count from 1, as the fields are written: running number, workstation, user, user number,
  // printer, date, time. Names are saved in upper case, hence the comparison without case.
  return teile[2].compare(Rechnername(), Qt::CaseInsensitive) == 0 &&
         teile[3].compare(G.Benutzername, Qt::CaseInsensitive) == 0;
}

// Paper sizes in the numbering the dialog's table uses.
int formatcode(QPageSize::PageSizeId id) {
  // Each code is the position of its text in papierformat: A4 gives 9, and texte[8] there is the
  // DIN A4 line. Sizes not listed give 0, for which papierformat returns an empty string.
  switch (id) {
  case QPageSize::Letter: return 1;
  case QPageSize::Tabloid: return 3;
  case QPageSize::Ledger: return 4;
  case QPageSize::Legal: return 5;
  case QPageSize::Executive: return 7;
  case QPageSize::A3: return 8;
  case QPageSize::A4: return 9;
  case QPageSize::A5: return 11;
  case QPageSize::B4: return 12;
  case QPageSize::B5: return 13;
  case QPageSize::Folio: return 14;
  case QPageSize::Quarto: return 15;
  case QPageSize::C5E: return 28;
  case QPageSize::DLE: return 27;
  case QPageSize::Custom: return 256;
  default: return 0;
  }
}

// The result points into alle, so the vector must outlive it and stay unchanged meanwhile; callers
// keep the list in a variable for that reason. Of several equal names the first is found, and
// nullptr means none.
const Druckerinfo* suchen(const std::vector<Druckerinfo>& alle, const QString& name, Qt::CaseSensitivity cs) {
  for (const auto& d : alle)
    if (d.name.compare(name, cs) == 0) return &d;
  return nullptr;
}

} // namespace

std::vector<Druckerinfo> Installierte_Drucker() {
  if (liste()) return liste()();
  std::vector<Druckerinfo> alle;
  // Tray and quality are not asked from the system: the fixed 7 shows as "voreingestellter
  // Behälter" and the 0 as "default".
  for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
    alle.push_back({p.printerName(), p.makeAndModel(), Druckeranschluss(p.printerName()),
                    formatcode(p.defaultPageSize().id()), 7, 0});
  return alle;
}

void Druckerliste_setzen(std::function<std::vector<Druckerinfo>()> l) { liste() = std::move(l); }

QString druckqualitaet(int code) {
  switch (code) {
  case -1: return QStringLiteral("Entwurfsauflösung");
  case -2: return QStringLiteral("Geringe Auflösung");
  case -3: return QStringLiteral("Mittlere Auflösung");
  case -4: return QStringLiteral("Hohe Auflösung");
  default: return QStringLiteral("default");
  }
}

// Codes 12 and 13 lie inside the table but have no text, so they show as blank, while codes
// outside 1 to 14 show as "nicht definiert".
QString papierschacht(int code) {
  static const char* const texte[] = {"oberer Behälter",
                                      "unterer Behälter",
                                      "mittlerer Behälter",
                                      "manuelle Einzelblättern",
                                      "Umschlagspapiereinzug",
                                      "manuelle Umschläge",
                                      "voreingestellter Behälter",
                                      "Traktor-Einzug",
                                      "kleiner Papierbehälter",
                                      "großer Papierbehälter",
                                      "großer Papiervorrat",
                                      "",
                                      "",
                                      "Kassetten-Cartridge"};
  // The table starts at index 0 and the codes at 1: code 7 reads texte[6].
  if (code >= 1 && code <= 14) return QString::fromUtf8(texte[code - 1]);
  return QStringLiteral("nicht definiert");
}

QString papierformat(int code) {
  static const char* const texte[] = {"US Letter, 8 1/2 x 11 Zoll",
                                      "US Letter Small, 8 1/2 x 11 Zoll",
                                      "US Tabloid, 11 x 17 Zoll",
                                      "US Ledger, 17 x 11 Zoll",
                                      "US Legal, 8 1/2 x 14 Zoll",
                                      "US Statement, 5 1/2 x 8 1/2 Zoll",
                                      "Executive, 7 1/2 x 10 ½ Zoll",
                                      "DIN A3, 297 x 420 mm",
                                      "DIN A4, 210 x 297 mm",
                                      "DIN A4 Small, 210 x 297 mm",
                                      "DIN A5, 148 x 210 mm",
                                      "DIN B4, 250 x 354 mm",
                                      "DIN B5, 182 x 257 mm",
                                      "Folio, 8 1/2 x 13 Zoll",
                                      "Quarto, 215 x 275 mm",
                                      "10 x 14 Zoll",
                                      "11 x 17 Zoll",
                                      "US Note, 8 1/2 x 11 Zoll",
                                      "Umschlag 9, 3 7/8 x 8 7/8 Zoll",
                                      "Umschlag 10, 4 1/8 x 9 1/2 Zoll",
                                      "Umschlag 11, 4 1/2 x 10 3/8 Zoll",
                                      "Umschlag 12, 4 1/2 x 11 Zoll",
                                      "Umschlag 14, 5 x 11 1/2 Zoll",
                                      "Blatt in C-Größe",
                                      "Blatt in D-Größe",
                                      "Blatt in E-Größe",
                                      "Umschlag DL, 110 x 220 mm",
                                      "Umschlag C5, 162 x 229 mm",
                                      "Umschlag C3, 324 x 458 mm",
                                      "Umschlag C4, 229 x 324 mm",
                                      "Umschlag C6, 114 x 162 mm",
                                      "Umschlag C65, 114 x 229 mm",
                                      "Umschlag B4, 250 x 353 mm",
                                      "Umschlag B5, 176 x 250 mm",
                                      "Umschlag B6, 176 x 125 mm",
                                      "Umschlag, 110 x 230 mm",
                                      "Umschlag Monarch, 3 7/8 x 7 1/2 Zoll",
                                      "Umschlag, 3 5/8 x 6 1/2 Zoll",
                                      "U.S. Standard Fanfold, 14 7/8 x 11 Zoll",
                                      "Deutsch Standard-Durchschlag, 8 1/2 x 12 Zoll",
                                      "Deutsch Legal-Durchschlag, 8 1/2 x 13 Zoll"};
  // The bound 41 is the number of texts above and has to change with them.
  if (code >= 1 && code <= 41) return QString::fromUtf8(texte[code - 1]);
  if (code == 256) return QStringLiteral("Benutzerdefiniert");
  return {};
}

// fehler is set to 1 when the file exists but cannot be read and is otherwise left alone, so the
// caller must set it beforehand. A missing file or a missing line for this user is no error and
// keeps the current printer.
void Drucker_voreinstellen(int& fehler) {
  const QString pfad = datei();
  if (!QFileInfo::exists(pfad)) return;
  const auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen) {
    fehler = 1;
    return;
  }
  QString gewaehlt;
  std::vector<QString> teile(8);
  for (int i = 1; i < zeilen->size(); ++i) {
    int n = 0;
    // 9 is the character code of the tab that joins the fields on saving.
    Zeile_zerlegen(teile, zeilen->at(i), 9, n);
    // The loop runs on after a match, so the last line for this workstation and user decides.
    if (eigeneZeile(teile)) gewaehlt = teile[5];
  }
  if (gewaehlt.isEmpty()) return;
  const auto alle = Installierte_Drucker();
  if (const Druckerinfo* d = suchen(alle, gewaehlt, Qt::CaseInsensitive)) {
    // The system's spelling is taken over, not the upper-case form from the file.
    G.Druckername = d->name;
    return;
  }
  // G.Druckername has not been touched on this path; the user is merely told that the recorded
  // printer is gone.
  Meldung(QStringLiteral("Der voreingestellte Drucker für\n\nBenutzer\t") + G.Benutzername +
              QStringLiteral("\nArbeitsplatz\t") + Rechnername() +
              QStringLiteral("\n\nexistiert nicht mehr. Es wird daher der Standarddrucker weiter "
                             "verwendet."),
          Ausrufezeichen);
}

void Drucker_waehlen(const QString& name, bool& gefunden) {
  gefunden = false;
  const auto alle = Installierte_Drucker();
  if (const Druckerinfo* d = suchen(alle, name, Qt::CaseInsensitive)) {
    G.Druckername = d->name;
    gefunden = true;
    // Handlers run from here already see the new printer name, but still the old page count.
    QCoreApplication::processEvents();
  }
  // The page count starts again even when the name was not found and the printer stays the same.
  G.Seitenzaehler = 0;
}

QString Druckersymbol_Tipp() { return QStringLiteral("Druckerkonfiguration / aktueller Drucker ") + Druckername(); }

// Rewrites the whole file: the heading, the lines of other workstations and users, and last a
// fresh line for this one. The lock spans reading and writing, since a line added by someone else
// in between would be lost.
void Druckerwahl_speichern() {
  const QString pfad = datei();
  // Two workstations saving at once must not lose each other's lines.
  Dateisperre sperre(pfad);
  QStringList neu{QStringLiteral("[eingestellte Drucker]")};
  if (QFileInfo::exists(pfad)) {
    const auto alt = Ansi_Zeilen_lesen(pfad);
    // Going on without the old content would write a file that holds nothing but this user's line,
    // so an unreadable file stops the save.
    if (!alt) throw DateiFehler(QStringLiteral("drucker.dat ist nicht lesbar."));
    std::vector<QString> teile(8);
    for (int i = 1; i < alt->size(); ++i) {
      int n = 0;
      Zeile_zerlegen(teile, alt->at(i), 9, n);
      // The user's former line is dropped here and replaced by the one added after the loop.
      if (eigeneZeile(teile)) continue;
      // Lines are renumbered as they are kept. The heading counts in neu.size(), so the first
      // entry gets 1, and after two kept entries the next gets 3.
      QStringList felder{QString::number(neu.size())};
      // Slot 1, the old running number, is left out because the new one has just taken its place.
      for (int k = 2; k <= 7; ++k) felder << teile[k];
      neu << felder.join(u'\t');
    }
  }
  neu << QStringList{QString::number(neu.size()),
                     Rechnername().toUpper(),
                     G.Benutzername.toUpper(),
                     QString::number(G.Benutzernummer),
                     G.Druckername.toUpper(),
                     G.Tagesdatum,
                     QTime::currentTime().toString(u"HH:mm:ss")}
             .join(u'\t');
  // The file name comes from pfad, so the spelling Datei_ohne_Gross_Klein returned is the one
  // written.
  Ansi_Zeilen_schreiben(G.Programmordner + QFileInfo(pfad).fileName(), neu);
}

// Builds the controls without any printer data; showEvent fills them. Label1 is used from 1 to 5,
// each index being the grid row as well, while row 0 holds the combo box.
Drucker::Drucker(QWidget* eltern) : QDialog(eltern) {
  setWindowTitle(QStringLiteral("Druckerkonfiguration"));
  auto* rahmen = new QGroupBox(QStringLiteral("Druckerauswahl"), this);
  auto* raster = new QGridLayout(rahmen);
  Combo1 = new QComboBox(rahmen);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  raster->addWidget(new QLabel(QStringLiteral("Drucker"), rahmen), 0, 0);
  raster->addWidget(Combo1, 0, 1);
  // Must stay in the order in which auswahlGeaendert fills Label1[1] to Label1[5].
  const char* const titel[] = {"Treiber", "Anschluß", "Papier", "Schacht", "Qualität"};
  for (int i = 1; i <= 5; ++i) {
    Label1[i] = new QLabel(rahmen);
    Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    raster->addWidget(new QLabel(QString::fromUtf8(titel[i - 1]), rahmen), i, 0);
    raster->addWidget(Label1[i], i, 1);
  }
  Hinweis = new QLabel(QStringLiteral("Auf diesem Rechner ist kein Drucker eingerichtet. Ausdrucke "
                                      "werden als PDF-Datei abgelegt."),
                       this);
  Hinweis->setObjectName(QStringLiteral("LabelKeinDrucker"));
  Hinweis->setWordWrap(true);
  Hinweis->hide();
  Command2 = Befehlsknopf(this, QStringLiteral("Command2"), QStringLiteral("&OK"), Bild_OK, QStringLiteral("Picture2"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(rahmen);
  aussen->addWidget(Hinweis);
  aussen->addLayout(Knopfleiste({Command2, Command1}));
  Form_initialisieren(this, 6250, 4400);
  connect(Combo1, &QComboBox::currentIndexChanged, this, &Drucker::auswahlGeaendert);
  connect(Command2, &QPushButton::clicked, this, &Drucker::ok);
  connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the printers anew on each show, so one installed since the last time appears.
void Drucker::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Combo1->setFocus();
  // The list must be in place before the combo box is filled: adding the first row makes it
  // current, and that signal has auswahlGeaendert read drucker_[0] at once.
  drucker_ = Installierte_Drucker();
  Combo1->clear();
  for (const auto& d : drucker_) Combo1->addItem(d.name);
  Hinweis->setVisible(drucker_.empty());
  Hinweis->setToolTip(drucker_.empty() ? Druckername() : QString());
  // With no printer chosen yet, the system's default is preselected.
  const QString aktuell = G.Druckername.isEmpty() ? QPrinterInfo::defaultPrinterName() : G.Druckername;
  // findText gives -1 for a name that is not listed; the box then shows no selection and the
  // labels are emptied.
  Combo1->setCurrentIndex(Combo1->findText(aktuell, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Drucker::auswahlGeaendert(int index) {
  // Clearing the box reports index -1, which blanks the five details.
  if (index < 0 || index >= static_cast<int>(drucker_.size())) {
    for (int i = 1; i <= 5; ++i) Label1[i]->clear();
    return;
  }
  const Druckerinfo& d = drucker_[index];
  Label1[1]->setText(d.treiber);
  Label1[2]->setText(d.anschluss);
  Label1[3]->setText(papierformat(d.papierformat));
  Label1[4]->setText(papierschacht(d.papierschacht));
  Label1[5]->setText(druckqualitaet(d.qualitaet));
}

void Drucker::ok() {
  // With nothing selected the text is empty and finds no printer, so the former choice stays and
  // is the one saved. Case counts here because the rows carry the exact names from drucker_.
  if (const Druckerinfo* d = suchen(drucker_, Combo1->currentText(), Qt::CaseSensitive)) G.Druckername = d->name;
  try {
    Druckerwahl_speichern();
  } catch (const Fehler&) {
    Meldung(QStringLiteral("Beim Speichern der neuen Druckereinstellungen trat ein Fehler auf."), Kritisch);
    // The dialog stays open after a failed save, so OK can be tried again or the dialog cancelled.
    return;
  }
  accept();
}

} // namespace velkaro
