/*
 * Shows the bank files whose posting is complete, copies a chosen one into a target folder,
 * reprints its papers and deletes bank files from the target. Activation fills the drive list and
 * sets the target, and each change of target goes through Zielordner_setzen into Command5_Click,
 * which lists the folder and decides whether the copy and delete buttons are open. The handlers
 * for copying and deleting first check the right, then take over a typed folder, and only then use
 * ziel_. A copy is written under a scratch name, synced and renamed last, so the final name does
 * not appear on a half-written file.
 */
#include "debit/DATA_Kopie.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugprotokoll.h"
#include "debit/Einzugslauf.h"
#include "debit/Sepadatei.h"

#include <cerrno>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

namespace velkaro {
namespace {

// Positions are form units that Pixel converts, so the numbers in the constructor are not screen
// pixels.
void setzen(QWidget* w, int links, int oben, int breite, int hoehe) {
  w->setGeometry(Pixel(links), Pixel(oben), Pixel(breite), Pixel(hoehe));
}

// An empty folder stays empty; adding the slash would turn "no folder" into the root directory.
// "/media/x" becomes "/media/x/", and a folder that already ends in a slash is unchanged.
QString mit_Trenner(QString ordner) {
  if (!ordner.isEmpty() && !ordner.endsWith(u'/')) ordner += u'/';
  return ordner;
}

// An existing file of that name in the folder, found without regard to case (FAT
// media know no case); empty when there is none.
QString vorhandene_Datei(const QString& ordner, const QString& name) {
  const QString pfad = Datei_ohne_Gross_Klein(mit_Trenner(ordner) + name);
  return QFileInfo::exists(pfad) ? QFileInfo(pfad).fileName() : QString();
}

// Both paths are made canonical first, so links and ".." cannot hide that a folder lies inside the
// other. The slash added to the base keeps "/opt/prog2" from counting as inside "/opt/prog". A
// path that does not exist has an empty canonical form and yields false.
bool innerhalb(const QString& ordner, const QString& basis) {
  if (basis.isEmpty()) return false;
  const QString o = QFileInfo(ordner).canonicalFilePath(), b = QFileInfo(basis).canonicalFilePath();
  if (o.isEmpty() || b.isEmpty()) return false;
  return o == b || o.startsWith(mit_Trenner(b));
}

} // namespace

// Returns true only when the whole content was written, synced and renamed to the target name.
// fehler is set on failure and left alone on success. The scratch file lies in the target folder
// itself, so the last step is a rename within one directory.
bool Bankdatei_kopieren(const QString& quelle, const QString& zielordner, const QString& zielname, QString& fehler) {
  const QString ziel = mit_Trenner(zielordner) + zielname;
  const QString arbeit = mit_Trenner(zielordner) + Bankdatei_Arbeitsname(zielname);
  QFile ein(quelle);
  if (!ein.open(QIODevice::ReadOnly)) {
    fehler = ein.errorString();
    return false;
  }
  // A scratch file left by a copy that broke off goes first, a link planted at its name
  // too (never what it points to); the copy is bank data for the user who makes it alone.
  ::unlink(QFile::encodeName(arbeit).constData());
  const int fd = Datei_neu_anlegen(arbeit, Dateirechte::Besitzer);
  if (fd < 0) {
    // errno must be read straight after the failed call; any call put in between could overwrite
    // it.
    fehler = Systemfehler(errno);
    return false;
  }
  QFile aus;
  // AutoCloseHandle passes the descriptor to the QFile, so aus.close() below closes it and no
  // separate close is needed.
  bool ok = aus.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
  // Copies in blocks of 64 KiB. An empty block before the end of the source means a read error,
  // and a short write usually means a full medium; either one ends the loop with ok false.
  while (ok && !ein.atEnd()) {
    const QByteArray block = ein.read(64 * 1024);
    ok = !block.isEmpty() && aus.write(block) == block.size();
  }
  // Only what has reached the medium counts.
  ok = ok && aus.flush();
  // The write side is asked first; if it reports no error, the loop can only have stopped because
  // of the source.
  if (!ok) fehler = aus.error() != QFileDevice::NoError ? aus.errorString() : ein.errorString();
  // QFile knows nothing of fsync: its reason comes from the system.
  if (ok && ::fsync(aus.handle()) != 0) {
    ok = false;
    fehler = Systemfehler(errno);
  }
  // Closing can itself report a write error, so it comes before the rename and its result still
  // counts.
  aus.close();
  if (ok && aus.error() != QFileDevice::NoError) {
    ok = false;
    fehler = aus.errorString();
  }
  // An existing file is never replaced, nor a link standing at the name followed.
  if (ok && !Datei_umbenennen_ohne_Ersetzen(arbeit, ziel)) {
    ok = false;
    fehler = QStringLiteral("%1 konnte nicht angelegt werden.").arg(ziel);
  }
  // Every failure after the scratch file was made ends here, a refused rename included, so no
  // partial copy stays behind.
  if (!ok) QFile::remove(arbeit);
  return ok;
}

// Rebuilds the protocol from the bank file, looking up only the participants' names in the
// database. anzahl and summe may be null; they are filled only on success, so a caller must not
// use them after false.
bool Einzugprotokoll_nachdrucken(const QString& name, int* anzahl, int64_t* summe) {
  QString fehler;
  const auto datei = Sepa_Lastschriftdatei::lesen(G.Bankdateiordner + name, fehler);
  if (!datei) {
    Meldung(QStringLiteral("Das Einzugprotokoll zu %1 kann nicht gedruckt werden (%2).").arg(name, fehler), Kritisch);
    return false;
  }
  std::vector<Protokollzeile> zeilen;
  for (const Sepa_Eintrag& e : datei->lastschriften()) {
    const Sepa_Lastschrift& l = e.lastschrift;
    // The initialisers go by position and must follow the field order of Protokollzeile. Both name
    // flags start as false, while name, IBAN, BIC and amount come from the file.
    Protokollzeile z{l.kennung.toLongLong(), {}, {}, false, false, l.name, l.iban, l.bic, l.cent, false};
    Abfrage q(Hauptdatenbank(), QStringLiteral("select [tln_vorname], [tln_name] from [teilnehmer] where [tln_id] = ?;"),
              {Wert(z.tln_id)});
    // A participant no longer in the table still gets a line: the flags stay false and the data
    // from the file remain. A null column is told apart from an empty text through the flags.
    if (q.naechste()) {
      z.vorname_da = !q.istNull(0);
      z.name_da = !q.istNull(1);
      z.vorname = q.text(0);
      z.name = q.text(1);
    }
    zeilen.push_back(std::move(z));
  }
  {
    // The block destroys the protocol object before Einzugsdruck_beendet is called for it.
    Einzugprotokoll protokoll;
    for (const Protokollzeile& z : zeilen) protokoll.Zeile(z);
    protokoll.abschliessen(datei->summe(), name, false);
  }
  Einzugsdruck_beendet(QStringLiteral("Einzugprotokoll"));
  if (anzahl) *anzahl = datei->anzahl();
  if (summe) *summe = datei->summe();
  return true;
}

// Prints both papers from one reading of the file: the count and sum found for the protocol go
// straight into the transmittal note, so the two agree. If the file cannot be read, the note is
// not printed either.
bool Einzugspapiere_nachdrucken(const QString& name) {
  Sanduhr sanduhr;
  G.Seitenzaehler = 0;
  int anzahl = 0;
  int64_t summe = 0;
  if (!Einzugprotokoll_nachdrucken(name, &anzahl, &summe)) return false;
  Begleitzettel_drucken(anzahl, summe, name);
  Einzugsdruck_beendet(QStringLiteral("Begleitzettel"));
  return true;
}

// Returns the ready volumes mounted below /media/ or /run/media/, each with a closing slash and
// sorted by path, so the order does not depend on when they were mounted.
QStringList Wechseldatentraeger() {
  QStringList medien;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    const QString p = s.rootPath();
    if (s.isValid() && s.isReady() &&
        (p.startsWith(QStringLiteral("/media/")) || p.startsWith(QStringLiteral("/run/media/"))))
      medien << mit_Trenner(p);
  }
  medien.sort();
  return medien;
}

// Covers the two folders and everything below them. Command3_Click asks this before it deletes.
bool Geschuetzter_Ordner(const QString& ordner) {
  return innerhalb(ordner, G.Programmordner) || innerhalb(ordner, G.Einrichtungsordner);
}

// Connected from here; the bank files go to the bank only from the levels that move money.
std::span<const Schreibbefehl<DATA_Kopie>> DATA_Kopie::Schreibbefehle() {
  using D = DATA_Kopie;
  // The table is static because the returned span only points at it; a local array would be gone
  // after the return.
  static constexpr Schreibbefehl<D> befehle[] = {
      {"Command1", [](D& f) { f.Command1_Click(); }, Geldbewegung_Ebene, Geldbewegung_verweigert},
      {"Command3", [](D& f) { f.Command3_Click(); }, Geldbewegung_Ebene, Geldbewegung_verweigert},
  };
  return befehle;
}

DATA_Kopie::DATA_Kopie(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("DATA_Kopie"));
  setWindowTitle(QStringLiteral("Übertragung der Bank-Dateien"));
  const auto knopf = [this](const char* name, const char* text) {
    auto* k = new QPushButton(QString::fromUtf8(text), this);
    k->setObjectName(QString::fromLatin1(name));
    // Without this, pressing Return in the folder box could trigger one of the dialog's buttons.
    k->setAutoDefault(false);
    return k;
  };
  const auto beschriftung = [this](const char* name, const char* text, int links, int oben, int breite) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(QString::fromLatin1(name));
    setzen(l, links, oben, breite, 255);
    return l;
  };
  Label1 = beschriftung("Label1", "Bank-Dateien auf der Festplatte", 240, 240, 3615);
  File2 = new QListWidget(this);
  File2->setObjectName(QStringLiteral("File2"));
  setzen(File2, 240, 480, 3615, 4215);
  Command2 = knopf("Command2", "alle Dateien");
  setzen(Command2, 240, 4800, 1695, 375);
  Command6 = knopf("Command6", "heutige Dateien");
  setzen(Command6, 2160, 4800, 1695, 375);
  Command1 = knopf("Command1", "---->   Ü&bertragen   ---->");
  setzen(Command1, 3960, 2400, 1095, 495);
  // The arrows of the caption in full: the target side moves to the right to make room.
  const int breiter = std::max(0, Command1->sizeHint().width() - Command1->width());
  beschriftung("Label3(0)", "Ziellaufwerk", 5160, 240, 3735);
  Drive1 = new QComboBox(this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  setzen(Drive1, 5160, 480, 3735, 315);
  beschriftung("Label3(1)", "Zielverzeichnis", 5160, 900, 3735);
  Dir1 = new QLineEdit(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  setzen(Dir1, 5160, 1140, 2895, 315);
  Command7 = knopf("Command7", "Wählen...");
  setzen(Command7, 8100, 1140, 795, 315);
  // The button takes the width its caption needs in the desktop's font; the box gives way.
  if (const int mehr = Command7->sizeHint().width() - Command7->width(); mehr > 0) {
    Command7->setGeometry(Command7->x() - mehr, Command7->y(), Command7->width() + mehr, Command7->height());
    Dir1->resize(Dir1->width() - mehr, Dir1->height());
  }
  beschriftung("Label2", "Dateien im Zielverzeichnis", 5160, 1560, 3735);
  File1 = new QListWidget(this);
  File1->setObjectName(QStringLiteral("File1"));
  File1->setSelectionMode(QAbstractItemView::NoSelection);
  setzen(File1, 5160, 1800, 3735, 2895);
  Command3 = knopf("Command3", "alle &löschen");
  setzen(Command3, 5160, 4800, 1695, 375);
  Command5 = knopf("Command5", "A&ktualisieren");
  setzen(Command5, 7200, 4800, 1695, 375);
  Command4 = Befehlsknopf(this, QStringLiteral("Command4"), QStringLiteral("Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  Command4->setAutoDefault(false);
  setzen(Command4, 7320, 5400, 1575, 420);
  // Papers lost or void (a crash between cutting a file down and printing its papers)
  // are printed again from the file itself.
  Command8 = knopf("Command8", "Protokoll und Begleitzettel &nachdrucken");
  setzen(Command8, 240, 5400, 3615, 420);
  Command8->resize(std::max(Command8->width(), Command8->sizeHint().width()), Command8->height());
  Form_initialisieren(this, 9140, 6290);
  // breiter was measured while Command1 still had its planned width. Room is made first and the
  // button widened by the same amount afterwards; the other way round it would cover the target
  // side.
  Platz_schaffen(this, Command1->geometry().right() + 1, breiter);
  Command1->resize(Command1->width() + breiter, Command1->height());

  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Bankdateien_zeigen(true); }); });
  connect(Command6, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Bankdateien_zeigen(false); }); });
  // The buttons named in the table must already exist with their object names, so this comes after
  // the layout.
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command5, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command5_Click(); }); });
  connect(Command7, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command7_Click(); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command8_Click(); }); });
  connect(Dir1, &QLineEdit::editingFinished, this, [this] { Fehler_melden([this] { (void)Dir1_uebernehmen(); }); });
  // A typed folder is taken by the buttons themselves, so they wait for it.
  connect(Dir1, &QLineEdit::textEdited, this, [this] {
    // textEdited reports only typing, not the setText in Zielordner_setzen, so a refresh that has
    // just closed the buttons does not open them again.
    Command1->setEnabled(true);
    Command3->setEnabled(true);
  });
  // done is called directly because reject is empty here; going through reject would leave the
  // dialog open.
  connect(Command4, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // activated fires only on a choice by the user, so refilling the list in Laufwerke_fuellen does
  // not change the target.
  connect(Drive1, &QComboBox::activated, this,
          [this](int i) { Fehler_melden([&] { Laufwerk_waehlen(Drive1->itemData(i).toString()); }); });
}

// Escape and the window's close button both end up here in QDialog, so neither closes the dialog.
void DATA_Kopie::reject() {} // closed only through Abbrechen

void DATA_Kopie::Laufwerke_fuellen() {
  Drive1->clear();
  // Removable media first: that is where a bank file goes as a rule.
  for (const QString& m : Wechseldatentraeger()) Drive1->addItem(m, m);
  // The home folder is added in every case, so the list has at least one entry and aktivieren can
  // use the first as its default.
  const QString heim = mit_Trenner(QDir::homePath());
  Drive1->addItem(heim, heim);
}

// The drives must be filled before the target is set, since the first entry serves as the default.
// A target chosen earlier is kept on later activations.
bool DATA_Kopie::aktivieren() {
  Laufwerke_fuellen();
  Zielordner_setzen(ziel_.isEmpty() ? Drive1->itemData(0).toString() : ziel_);
  Bankdateien_zeigen(false);
  return true;
}

void DATA_Kopie::Bankdateien_zeigen(bool alle) {
  alle_ = alle;
  File2->clear();
  // Turns the day's date from dd.mm.yyyy into yyyymmdd: "05.03.2024" gives "20240305", and the
  // prefix becomes "SEPA_20240305".
  const QString heute = G.Tagesdatum.mid(6, 4) + G.Tagesdatum.mid(3, 2) + G.Tagesdatum.left(2);
  const QString praefix = alle ? QStringLiteral("SEPA_") : QStringLiteral("SEPA_") + heute;
  for (const QString& name : QDir(G.Bankdateiordner).entryList(QDir::Files, QDir::Name))
    // Only a file whose posting committed, every debit of it, goes to the bank.
    if (Bankdatei_anbietbar(name) && name.startsWith(praefix, Qt::CaseInsensitive) &&
        Bankdatei_verbucht(G.Bankdateiordner + name))
      File2->addItem(name);
}

// Keeps ziel_, the text box and the file list in step. The closing slash set here is what lets
// other methods form a path as ziel_ + name.
void DATA_Kopie::Zielordner_setzen(const QString& ordner) {
  ziel_ = mit_Trenner(ordner);
  Dir1->setText(ziel_);
  Command5_Click();
}

void DATA_Kopie::Laufwerk_waehlen(const QString& ordner) {
  // A medium taken out since the list was filled: the target stays as it was.
  const QDir d(ordner);
  if (!d.exists() || !d.isReadable()) {
    Meldung(QStringLiteral("Bei Laufwerkwechsel trat ein Fehler auf."), Kritisch);
    return;
  }
  Zielordner_setzen(ordner);
}

void DATA_Kopie::Command7_Click() {
  const QString gewaehlt = Ordner_waehlen(QStringLiteral("Zielverzeichnis"), ziel_);
  if (!gewaehlt.isEmpty()) Zielordner_setzen(gewaehlt);
}

// True means the handlers may go on with ziel_. An empty box or the folder already set changes
// nothing and spares a refresh. Otherwise the path is cleaned first: "/media/x/../y" becomes
// "/media/y", stored as "/media/y/".
bool DATA_Kopie::Dir1_uebernehmen() {
  const QString text = Dir1->text().trimmed();
  if (text.isEmpty() || mit_Trenner(QDir::cleanPath(text)) == ziel_) return true;
  Zielordner_setzen(QDir::cleanPath(text));
  // The refresh has told an unusable folder and closed the buttons.
  return Command1->isEnabled();
}

// Besides listing the target, this sets the state of the copy and delete buttons, and
// Dir1_uebernehmen reads Command1's state as the verdict on the folder. An unusable folder closes
// both.
void DATA_Kopie::Command5_Click() {
  File1->clear();
  const QDir d(ziel_);
  if (ziel_.isEmpty() || !d.exists() || !d.isReadable()) {
    Meldung(QStringLiteral("Beim Zugriff auf das gewählte Verzeichnis ist ein Fehler aufgetreten."), NurOK);
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    return;
  }
  bool bankdateien = false;
  for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
    File1->addItem(name);
    bankdateien |= Bankdatei_anbietbar(name);
  }
  Command1->setEnabled(true);
  // Deleting is open only when at least one listed file is a bank file; other files in the folder
  // do not count.
  Command3->setEnabled(bankdateien);
}

void DATA_Kopie::Command1_Click() {
  // The right is checked before the typed folder is taken over, so a refused user does not change
  // the target. ziel_ may be new after this line and must not be read earlier.
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert()) || !Dir1_uebernehmen()) return;
  const QString name = gewaehlte_Bankdatei();
  int kopiert = 0;
  if (!name.isEmpty()) {
    const QString standard = QStringLiteral("SEPA.XML");
    QString zielname;
    // The two questions are put in opposite senses. If SEPA.XML is free, yes takes the standard
    // name and no the file's own; if it is taken, yes means the own name and no the standard one.
    if (vorhandene_Datei(ziel_, standard).isEmpty())
      zielname = Meldung(
                     QStringLiteral("Soll die Datei ") + name +
                         QStringLiteral(" unter dem Standardnamen SEPA.XML in das Zielverzeichnis geschrieben werden?"),
                     Frage + JaNein) == AntwortJa
                     ? standard
                     : name;
    else
      zielname = Meldung(QStringLiteral("Im Zielverzeichnis existiert bereits eine Datei mit dem Standardnamen SEPA.XML. "
                                        "Soll die Datei unter ihrem ursprünglichen Dateiname kopiert werden?"),
                         Frage + JaNein) == AntwortJa
                     ? name
                     : standard;
    // Answering no when SEPA.XML already exists leads here: zielname is the standard name, the
    // file is found, and kopiert stays 0. The own name is checked in the same way.
    if (!vorhandene_Datei(ziel_, zielname).isEmpty()) {
      Meldung(QStringLiteral("Eine Datei mit dem Dateiname ") + zielname +
                  QStringLiteral(" existiert bereits im Zielverzeichnis. Der Kopiervorgang wird abgebrochen."),
              Kritisch);
    } else {
      QString fehler;
      bool ok = false;
      {
        // The inner block ends the Sanduhr object before a message box opens.
        Sanduhr sanduhr;
        ok = Bankdatei_kopieren(G.Bankdateiordner + name, ziel_, zielname, fehler);
      }
      if (!ok) {
        Meldung(QStringLiteral("Beim Kopieren trat ein Fehler auf."), Kritisch);
        return;
      }
      kopiert = 1;
    }
  }
  if (kopiert == 0) Meldung(QStringLiteral("Es konnte keine Datei kopiert werden."), Information);
  else Meldung(QStringLiteral("Es wurde %1 Datei kopiert.").arg(kopiert), Information);
  Command5_Click();
}

// A list can have a current item that is not selected, so both are checked. With nothing chosen
// the result is empty, which the callers treat as "no file".
QString DATA_Kopie::gewaehlte_Bankdatei() const {
  return File2->currentItem() && File2->currentItem()->isSelected() ? File2->currentItem()->text() : QString();
}

void DATA_Kopie::Command8_Click() {
  const QString name = gewaehlte_Bankdatei();
  if (name.isEmpty()) {
    Meldung(QStringLiteral("Bitte wählen Sie die Bank-Datei, deren Einzugprotokoll und Diskettenbegleitzettel gedruckt "
                           "werden sollen."),
            Information);
    return;
  }
  Einzugspapiere_nachdrucken(name);
}

void DATA_Kopie::Command3_Click() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert()) || !Dir1_uebernehmen()) return;
  // Checked after Dir1_uebernehmen, so it judges the folder that will really be used, including
  // one just typed.
  if (Geschuetzter_Ordner(ziel_)) {
    Meldung(QStringLiteral("Im Programm- und im Einrichtungsordner werden keine Dateien gelöscht. Bitte wählen Sie ein "
                           "anderes Zielverzeichnis."),
            Kritisch);
    return;
  }
  // Only bank files: the target may be any folder, not only a medium of the bank's.
  QStringList bankdateien;
  for (const QString& name : QDir(ziel_).entryList(QDir::Files, QDir::Name))
    if (Bankdatei_anbietbar(name)) bankdateien << name;
  if (bankdateien.isEmpty()) {
    Meldung(QStringLiteral("Das Zielverzeichnis enthält keine Dateien die gelöscht werden können."), Information);
    return;
  }
  if (Meldung(QStringLiteral("Möchten Sie wirklich alle Bank-Dateien (SEPA*.XML) im Zielverzeichnis löschen?"),
              Frage + JaNein) != AntwortJa)
    return;
  bool ok = true;
  {
    Sanduhr sanduhr;
    // The names were collected before the question, so a bank file that arrives under a new name
    // while it is open stays. &= still runs each removal after one has failed; the user gets a
    // single message at the end.
    for (const QString& name : bankdateien) ok &= QFile::remove(ziel_ + name);
  }
  if (!ok) Meldung(QStringLiteral("Beim Löschen trat ein Fehler auf. Bitte Prüfen Sie die Diskette."), Kritisch);
  // Runs after a partial failure too, so the list shows what is left and the delete button closes
  // once no bank file remains.
  Command5_Click();
}

} // namespace velkaro
