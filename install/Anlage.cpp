/*
 * Lays out a new program directory and takes it back when a step fails. Installation_anlegen runs
 * the checks, sets up an Anlagerueckbau, writes, and marks the result as kept once the last step
 * has returned; an exception in between leaves the removal to the destructor. Writing goes from
 * the settings to the template facility E000 and on to the numbered facilities, whose database
 * files Datenbank_anlegen builds from SQL scripts held as resources. Errors travel as exceptions,
 * so the clean-up depends on the order of checking, guarding and writing.
 */
#include "install/Anlage.h"
#include "install/Demo.h"

#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Ansi.h"
#include "core/Fehler.h"
#include "core/Freigabe.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

// Resources of a static library must be registered by hand.
static void ressourcenRegistrieren() { Q_INIT_RESOURCE(installation); }

namespace velkaro {
namespace {
QString ressource(const QString& name) {
  // The static flag runs the registration once, on the first call, through the comma operator. It
  // has to come before the open, or nothing would be found under :/installation/.
  static const bool registriert = (ressourcenRegistrieren(), true);
  (void)registriert;
  QFile f(QStringLiteral(":/installation/") + name);
  if (!f.open(QIODevice::ReadOnly)) throw Fehler(QStringLiteral("Installationsdatei %1 fehlt.").arg(name));
  return QString::fromUtf8(f.readAll());
}

void ordner(const QString& pfad) {
  if (!Ordnerpfad_anlegen(pfad))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(pfad));
}

// The registrations database beside the main one, without key.
void Anmeldedatenbank_anlegen(const QString& ordner) {
  Datenbank_anlegen(ordner + QString::fromLatin1(Anmeldedatenbank_Datei), QString(), Schema_Anmeldedatenbank());
}

} // namespace

// Returns a clause rather than a whole sentence, because Datenbankpasswort_Fehler sets it in the
// middle of its own message. An empty text passes.
QString Einstellungswert_Fehler(const QString& wert) {
  // What the reader of the settings file trims, unquotes or cuts off.
  constexpr int Hoechstlaenge = 254;
  if (wert.size() > Hoechstlaenge) return QStringLiteral("es ist länger als %1 Zeichen").arg(Hoechstlaenge);
  if (!wert.isEmpty() && (wert.front().isSpace() || wert.back().isSpace()))
    return QStringLiteral("es beginnt oder endet mit einem Leerzeichen");
  // Goes by code points, so a character stored as two UTF-16 units is judged once and shown whole
  // in the message. Above 0xFFFF c is a null character, which matches neither quote, and the last
  // test refuses z before ansiCode is asked.
  for (const char32_t z : wert.toUcs4()) {
    const QChar c = z <= 0xFFFF ? QChar(static_cast<char16_t>(z)) : QChar();
    if (c == u'"' || c == u'\'') return QStringLiteral("es enthält ein Anführungszeichen");
    // The two separators are named because Unicode gives them categories of their own, outside the
    // control characters.
    if (QChar::category(z) == QChar::Other_Control || z == QChar::LineSeparator || z == QChar::ParagraphSeparator)
      return QStringLiteral("es enthält einen Zeilenumbruch oder ein Steuerzeichen");
    if (z > 0xFFFF || ansiCode(c) < 0)
      return QStringLiteral("es enthält das Zeichen »%1«, das die Einstellungsdatei nicht speichern kann")
          .arg(QString::fromUcs4(&z, 1));
  }
  return {};
}

QString Datenbankpasswort_Fehler(const QString& passwort) {
  const QString grund = Einstellungswert_Fehler(passwort);
  if (grund.isEmpty()) return {};
  return QStringLiteral("Das Datenbankpasswort kann nicht verwendet werden: %1. Es wird in "
                        "Installation.ini gespeichert und muss dort unverändert wieder gelesen werden "
                        "können. Bitte wählen Sie ein Passwort ohne Leerzeichen am Anfang und Ende, "
                        "ohne Anführungszeichen und Zeilenumbrüche, nur aus Zeichen des westeuropäischen "
                        "Zeichensatzes (Windows-1252) und mit höchstens 254 Zeichen.")
      .arg(grund);
}

void Handbuch_einlegen(const QString& programmordner, const QString& handbuch) {
  const QString zielordner = QDir(programmordner).filePath(QStringLiteral("handbuch"));
  ordner(zielordner);
  Datei_atomar_kopieren(handbuch, QDir(zielordner).filePath(QStringLiteral("handbuch.pdf")));
}

QString Schema_Hauptdatenbank() { return ressource(QStringLiteral("velkaro.sql")); }
QString Schema_Anmeldedatenbank() { return ressource(QStringLiteral("anmeldungen.sql")); }
QString Demodaten() { return ressource(QStringLiteral("demo.sql")); }

// Starts from nothing: a connection still open on this path is closed and an old file deleted, so
// existing content at pfad is lost. On a database error the half-made file goes as well, and the
// error travels on as a Fehler that names the path.
void Datenbank_anlegen(const QString& pfad, const QString& passwort, const QString& skript) {
  Datenbank::schliessen(pfad);
  QFile::remove(pfad);
  try {
    // Through the program's own connection set-up, which knows the schema's collation.
    auto db = Datenbank::anlegen(pfad, passwort);
    // One transaction surrounds the whole script, so the script must not begin or commit one
    // itself.
    db->skript(QStringLiteral("BEGIN;\n") + skript + QStringLiteral("\nCOMMIT;"));
  } catch (const DatenbankFehler& f) {
    Datenbank::schliessen(pfad);
    QFile::remove(pfad);
    throw Fehler(QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2").arg(pfad, f.meldung()));
  }
  Datenbank::schliessen(pfad);
}

namespace {
// The main databases record the program version that laid them out, as every update does.
QString Hauptschema() {
  return Schema_Hauptdatenbank() + QStringLiteral("\nPRAGMA user_version = %1;").arg(Programmversion_Nummer());
}
} // namespace

namespace {

// The nearest folder of the path that stands.
QString stehender_Ordner(const QString& pfad) {
  QString p = QDir::cleanPath(QDir(pfad).absolutePath());
  while (!QFileInfo(p).isDir() && p != u"/") p = QFileInfo(p).path();
  return p;
}

// Room for the databases, their journals while they are filled, and the demo data.
int64_t Platzbedarf(const Installationsvorgaben& v) {
  constexpr int64_t MB = 1024 * 1024;
  // The + 1 counts the template E000. Two facilities with a demo year and without the fixed data
  // need 16 + 3 * 4 + 32 = 60 MB.
  return 16 * MB + (v.einrichtungen + 1) * 4 * MB + (v.demojahr > 0 ? 32 * MB : 0) + (v.demodaten ? 4 * MB : 0);
}

void installation_schreiben(const Installationsvorgaben& v);

} // namespace

// Must be made before the run writes, as it records what stands at that moment. If the folder
// stands, the names in it are remembered; if not, the highest missing folder is: for /opt/a/b with
// only /opt standing, erster_neuer_ ends as /opt/a.
Anlagerueckbau::Anlagerueckbau(const QString& programmordner)
    : ordner_(QDir::cleanPath(QDir(programmordner).absolutePath())) {
  if (QFileInfo(ordner_).isDir()) {
    // Hidden and system entries are listed too, with the same filter as in the destructor; a name
    // left out here would be taken for new and deleted.
    vorher_ = QDir(ordner_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return;
  }
  erster_neuer_ = ordner_;
  for (QString p = QFileInfo(ordner_).path(); !QFileInfo(p).isDir() && p != u"/"; p = QFileInfo(p).path())
    erster_neuer_ = p;
}

Anlagerueckbau::~Anlagerueckbau() {
  if (behalten_) return;
  // The databases are closed first, since Windows can refuse to delete a file that is still open.
  Datenbank::alle_schliessen();
  if (!erster_neuer_.isEmpty()) {
    QDir(erster_neuer_).removeRecursively();
    return;
  }
  const QDir dir(ordner_);
  for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (vorher_.contains(e.fileName())) continue;
    // A link to a folder also answers isDir(), so links are sent to QFile::remove, which deletes
    // the link and leaves the content of its target alone.
    if (e.isDir() && !e.isSymLink()) QDir(e.absoluteFilePath()).removeRecursively();
    else QFile::remove(e.absoluteFilePath());
  }
}

void Installation_vorpruefen(const Installationsvorgaben& v) {
  const QString passwortfehler = Datenbankpasswort_Fehler(v.passwort);
  if (!passwortfehler.isEmpty()) throw Fehler(passwortfehler);
  const QString prog = QDir::cleanPath(QDir(v.programmordner).absolutePath());
  if (QFileInfo::exists(prog) && !QFileInfo(prog).isDir())
    throw Fehler(QStringLiteral("%1 ist eine Datei, kein Ordner.").arg(prog));
  // Mount, locks and the right to write, in the folder or the nearest one above it.
  if (const QString unsicher = Freigabe_pruefen(prog); !unsicher.isEmpty()) throw Fehler(unsicher);
  // What the run writes must not stand yet: it would be overwritten, and a failed run
  // could not leave the folder as it was.
  QStringList da;
  // Begins at 0 for the template E000 and pads to three digits, so 7 gives E007. The finds are
  // collected, so that the message can name them together.
  for (int e = 0; e <= v.einrichtungen; ++e) {
    const QString kennung = u'E' + QString::number(e).rightJustified(3, u'0');
    if (QFileInfo::exists(QDir(prog).filePath(kennung))) da << kennung;
  }
  for (const char* name : {"Installation.ini", "version.dat", "user.dat"})
    if (QFileInfo::exists(QDir(prog).filePath(QString::fromLatin1(name)))) da << QString::fromLatin1(name);
  if (!da.isEmpty())
    throw Fehler(QStringLiteral("In %1 liegt schon eine Velkaro-Installation oder ein Teil davon (%2). Eine neue "
                                "Installation wird nur in einem Ordner ohne diese Dateien angelegt; es wurde nichts "
                                "geschrieben.")
                     .arg(prog, da.join(QStringLiteral(", "))));
  const QStorageInfo platz(stehender_Ordner(prog));
  const int64_t bedarf = Platzbedarf(v);
  // When the free space cannot be told, this check is passed over and the installation goes on.
  if (platz.isValid() && platz.bytesAvailable() >= 0 && platz.bytesAvailable() < bedarf)
    throw Fehler(QStringLiteral("Auf dem Laufwerk von %1 sind nur %2 MB frei; die Installation braucht etwa %3 MB. "
                                "Es wurde nichts geschrieben.")
                     .arg(prog)
                     .arg(platz.bytesAvailable() / (1024 * 1024))
                     .arg(bedarf / (1024 * 1024)));
}

void Installation_anlegen(const Installationsvorgaben& v) {
  Installation_vorpruefen(v);
  // The guard comes after the check, so a refused run deletes nothing. behalten() has to stay
  // last: called earlier, it would let a failed run leave a half-laid directory behind.
  Anlagerueckbau rueckbau(v.programmordner);
  installation_schreiben(v);
  rueckbau.behalten();
}

namespace {

void installation_schreiben(const Installationsvorgaben& v) {
  QString prog = v.programmordner;
  if (!prog.endsWith(u'/')) prog += u'/';
  ordner(prog);
  const QString ini = prog + QStringLiteral("Installation.ini");
  Installationskennwort_festlegen(prog, v.passwort);
  // Every database below is laid out with the new pages; the program opens them so.
  INI_schreiben(QStringLiteral("Datenbank"), QString::fromLatin1(Seitengroesse_Schluessel),
                QString::number(Seitengroesse_neu), ini);
  INI_schreiben(QStringLiteral("Einrichtungen"), QStringLiteral("Anzahl"), QString::number(v.einrichtungen), ini);

  const QString vorlage = prog + QStringLiteral("E000/");
  ordner(vorlage);
  Datenbank_anlegen(vorlage + QStringLiteral("velkaro.mdb"), v.passwort, Hauptschema());
  Anmeldedatenbank_anlegen(vorlage);
  Ansi_Zeilen_schreiben(vorlage + QStringLiteral("Stamm.dat"), QStringList(20, QString()));

  for (int e = 1; e <= v.einrichtungen; ++e) {
    const QString kennung = u'E' + QString::number(e).rightJustified(3, u'0');
    // Facility e has its two lines at 2 * (e - 1) and the entry after it, so facility 2 reads
    // entries 2 and 3. If they are missing, the first line becomes "Einrichtung 2" and the second
    // stays empty.
    const QString name1 = v.namen.value(2 * (e - 1), QStringLiteral("Einrichtung %1").arg(e));
    const QString name2 = v.namen.value(2 * (e - 1) + 1);
    INI_schreiben(QStringLiteral("Einrichtungen"), kennung + QStringLiteral("_Zeile1"), name1, ini);
    INI_schreiben(QStringLiteral("Einrichtungen"), kennung + QStringLiteral("_Zeile2"), name2, ini);
    const QString dir = prog + kennung + u'/';
    ordner(dir);
    QString skript = Hauptschema();
    // Joined to the schema, the fixed data runs in the same transaction as the tables it fills.
    if (v.demodaten && e == 1) skript += Demodaten();
    Datenbank_anlegen(dir + QStringLiteral("velkaro.mdb"), v.passwort, skript);
    Anmeldedatenbank_anlegen(dir);
    QStringList stamm(20, QString());
    stamm[0] = name1;
    stamm[1] = name2;
    // The replacement also has twenty lines and carries the same two names at its head, so the
    // positions in Stamm.dat stay the same.
    if ((v.demodaten || v.demojahr > 0) && e == 1) stamm = Demo_Stammdaten(name1, name2);
    Ansi_Zeilen_schreiben(dir + QStringLiteral("Stamm.dat"), stamm);
    if (v.demojahr > 0 && e == 1) {
      // Needs the finished database, which it opens by itself; the connection is closed again
      // afterwards, as Datenbank_anlegen does with its own.
      Demo_erzeugen(dir, v.passwort, v.demojahr);
      Datenbank::schliessen(dir + QStringLiteral("velkaro.mdb"));
    }
  }
}

} // namespace

} // namespace velkaro
