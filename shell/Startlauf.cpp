/*
 * Carries out the windowless steps around a session: reading settings into G, creating facility
 * directories, comparing the published version and a facility database's layout with the program,
 * and entering and removing the sign-on. Results travel through G and through return values, where
 * an empty message means that nothing stands in the way. Versionsabfrage_lesen has to run before
 * Versionshinweis_zeigen, which uses the switch it sets. The file-local flag eingetragen links
 * Anmeldung_eintragen with Sitzung_abmelden, so that an ending program only undoes a sign-on it
 * has made.
 */
#include "shell/Startlauf.h"

#include "core/Anmeldung.h"
#include "core/Datenbank.h"
#include "core/Wartung.h"
#include "core/Datum.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"
#include "core/Zahlwert.h"
#include "core/Zeilencodec.h"
#include "core/Benutzerdatei.h"
#include "shell/Versionscheck.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velkaro {
namespace {

// The file name is appended without a separator, so G.Einrichtungsordner must already end with
// one.
QString einstellungsdatei() { return G.Einrichtungsordner + QStringLiteral("Velkaro.ini"); }

// The facility's settings as one read of the file found them. A value is written
// back only when the file does not already hold it, so an activation with nothing
// to change leaves the file untouched.
class Einstellungsstand {
public:
  // The path is taken from G here, so an object made before a change of facility still stands for
  // the former one.
  Einstellungsstand() : ini_(einstellungsdatei()) {}

  // The stored value; a missing key reads as empty.
  QString lesen(const char* abschnitt, const char* schluessel) const {
    return ini_.lesen(QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), {});
  }

  void zurueckschreiben(const char* abschnitt, const char* schluessel, const QString& wert) const {
    const QString a = QString::fromUtf8(abschnitt);
    const QString k = QString::fromUtf8(schluessel);
    // The comparison is made with the snapshot taken at construction, not with the file as it is
    // now.
    if (ini_.wert(a, k) != wert) INI_schreiben(a, k, wert, ini_.datei());
  }

  // A key that is missing is created with an empty value.
  QString text_mit_Schluessel(const char* abschnitt, const char* schluessel) const {
    const QString wert = lesen(abschnitt, schluessel);
    // An empty text can mean a missing key or one stored empty; the comparison in zurueckschreiben
    // settles whether anything is written.
    if (wert.isEmpty()) zurueckschreiben(abschnitt, schluessel, {});
    return wert;
  }

  QString datum_oder(const char* abschnitt, const char* schluessel, const QString& vorgabe) const {
    const QString wert = lesen(abschnitt, schluessel);
    // Blanks are trimmed for the test only: a valid date is returned just as stored. Anything
    // else, a missing key included, is replaced by the default both in the file and in the result.
    if (Datum_aus_Text(wert.trimmed()).isValid()) return wert;
    zurueckschreiben(abschnitt, schluessel, vorgabe);
    return vorgabe;
  }

private:
  Ini_Abbild ini_;
};

} // namespace

void Versionsabfrage_lesen() {
  const QString datei = QStringLiteral("Velkaro.ini");
  const QString wert = INI_lesen(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"), {}, datei);
  // The comparison is exact: a missing key or a text such as "00" switches the query on and is
  // then overwritten with "1", while a stored "0" or "1" leaves the file alone.
  G.Versionsabfrage_ein = wert != u"0";
  if (wert != u"0" && wert != u"1")
    INI_schreiben(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"), QStringLiteral("1"),
                  datei);
}

// One object serves the whole function, so all values come from the same read of the file;
// corrections are written back key by key.
void Einstellungen_lesen() {
  const Einstellungsstand e;
  Zahlwert pause = zahlwert(e.lesen("PDF2Mail", "Pause_mSek"));
  // The sign is dropped in G only: "-500" gives a pause of 500 and stays in the file as it is.
  // When the result is 0, the text that led to it is replaced by "0".
  if (pause.mikro < 0) pause.mikro = -pause.mikro;
  G.PDF_Pause_mSek = pause.ganzzahl();
  if (G.PDF_Pause_mSek == 0) e.zurueckschreiben("PDF2Mail", "Pause_mSek", QStringLiteral("0"));

  const QString mehrfach = e.lesen("Einstellungen", "Mehrfachsollstellung");
  G.Mehrfachsollstellung_erlaubt = zahlwert(mehrfach).mikro != 0;
  // Only an empty entry is filled in; other text that counts as zero means off but stays in the
  // file.
  if (mehrfach.isEmpty()) e.zurueckschreiben("Einstellungen", "Mehrfachsollstellung", QStringLiteral("0"));

  G.FTP_Server = e.text_mit_Schluessel("FTP_Export", "FTP_Host");
  G.FTP_Benutzer = e.text_mit_Schluessel("FTP_Export", "FTP_User");
  // The upload takes its password from a credentials file or asks for it; a password
  // stored here by an older version is not read.
  e.text_mit_Schluessel("FTP_Export", "FTP_Password");
  G.Veroeffentlichung_ab = e.datum_oder("FTP_Export", "Veroeffentlichung_ab_Vorgabe", QStringLiteral("01.01.2000"));
  G.Veroeffentlichung_bis = e.datum_oder("FTP_Export", "Veroeffentlichung_bis_Vorgabe", QStringLiteral("31.12.2099"));
  G.FTP_Anschluss = e.text_mit_Schluessel("FTP_Export", "FTP_Port");
}

// The copy is shared with the installation's group like everything the program creates.
void Ordner_kopieren(const QString& quelle, const QString& ziel) { Ordnerinhalt_kopieren(quelle, ziel); }

void Einrichtungsordner_bereitstellen(int einrichtung) {
  const QString ziel = G.Programmordner + Einrichtungsname(einrichtung);
  // An existing directory ends the call, so the template is copied only right after the directory
  // was created here.
  if (QDir(ziel).exists()) return;
  if (!Ordnerpfad_anlegen(ziel))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(ziel));
  const QString vorlage = G.Programmordner + QStringLiteral("E000");
  // Without the template the directory stays empty; the facility set-up fills in
  // its sub-directories.
  if (QDir(vorlage).exists()) Ordner_kopieren(vorlage, ziel);
}

void Einrichtungsordner_alle_bereitstellen() {
  // A DateiFehler for one facility ends the loop, so those with higher numbers are not reached.
  for (int i = 1; i <= G.Einrichtungsanzahl; ++i) Einrichtungsordner_bereitstellen(i);
}

void Versionshinweis_zeigen() {
  QString aktuell, mindestens;
  // Both flags start as true, so a query that leaves them untouched ends in the silent branch.
  bool aktuell_ok = true, mindestens_ok = true;
  Versionsabfrage(aktuell, mindestens, aktuell_ok, mindestens_ok);
  QString kopf, neuer;
  // The minimum is tested first: its stronger wording wins when both flags are false, and the
  // switch in G is not consulted for it.
  if (!mindestens_ok) {
    kopf = QStringLiteral("A C H T U N G :");
    neuer = QStringLiteral("steht eine neuere Version, in der wichtige Dinge verändert / korrigiert wurden,");
  } else if (G.Versionsabfrage_ein && !aktuell_ok) {
    kopf = QStringLiteral("H I N W E I S :");
    neuer = QStringLiteral("steht eine neuere Version");
  } else {
    return;
  }
  const QString hersteller = QUrl(Versionsdatei_Adresse()).host();
  Meldung(kopf + QStringLiteral("\n\nUnter  ") + hersteller + QStringLiteral("  ") + neuer +
              QStringLiteral("\n\nVelkaro  ") + aktuell + QStringLiteral("\n\nzum Download bereit."),
          Information);
}

QString Installation_fehlt() {
  // Installation.ini alone decides. The user file is looked up afterwards only to word the
  // message, so its absence by itself is not reported here.
  if (QFileInfo::exists(Datei_ohne_Gross_Klein(Installationsdatei()))) return {};
  const QString was = QFileInfo::exists(Datei_ohne_Gross_Klein(Benutzerdatei()))
                          ? QStringLiteral("die Datei Installation.ini fehlt")
                          : QStringLiteral("die Dateien Installation.ini und user.dat fehlen");
  // Both texts go into a single arg call, so a percent sign followed by a digit in the directory
  // name is not taken for a placeholder.
  return QStringLiteral("Im Ordner %1 liegt keine Velkaro-Installation: %2. Bitte starten Sie Velkaro "
                        "im Programmordner einer Installation.")
      .arg(QDir::toNativeSeparators(G.Programmordner), was);
}

const QString Meldung_keine_Einrichtung = QStringLiteral(
    "Sie haben in keiner Einrichtung dieser Installation eine Zugangsberechtigung. Velkaro wird "
    "beendet.");

namespace {
// Splits the packed version number into two, two and four digits: 5020013 gives 5, then 502 % 100
// = 2, then 13, shown as "05.02.0013".
QString stand(int64_t v) {
  return QStringLiteral("%1.%2.%3")
      .arg(v / 1'000'000, 2, 10, QLatin1Char('0'))
      .arg(v / 10'000 % 100, 2, 10, QLatin1Char('0'))
      .arg(v % 10'000, 4, 10, QLatin1Char('0'));
}
} // namespace

QString Datenbankstand_Fehler(int einrichtung) {
  const QString pfad = G.Programmordner + Einrichtungsname(einrichtung) + QStringLiteral("/velkaro.mdb");
  if (!QFileInfo(pfad).isFile()) return {};
  // Stays 0 when the query yields no row; SQLite also reports 0 for a database whose user_version
  // was never set. Both count as older than the program.
  int64_t version = 0;
  try {
    {
      // The query and this handle end with the inner block, so neither is still in use when
      // schliessen runs further down.
      auto db = Datenbank::oeffnen(pfad, G.Datenbankpasswort);
      Abfrage q(*db, QStringLiteral("PRAGMA user_version;"));
      if (q.naechste()) version = q.zahl(0);
    }
  } catch (const Fehler&) {
    return {};
  }
  const int64_t eigene = Programmversion_Nummer();
  // A matching database returns before schliessen, so its connection is not closed here.
  if (version == eigene) return {};
  // Refused: the program keeps no connection to it.
  Datenbank::schliessen(pfad);
  const QString name = Einrichtungsname(einrichtung);
  // A version of 0 is put into words, because stand would show it as "00.00.0000".
  if (version < eigene)
    return QStringLiteral(
               "Die Datenbank der Einrichtung %1 ist auf dem Stand %2 und noch nicht für diese Programmversion "
               "%3 umgestellt. Die Einrichtung kann erst nach dem Update geöffnet werden.\n\n"
               "Bitte lassen Sie das Update durchführen, während niemand mit Velkaro arbeitet: Der Administrator "
               "startet dazu im Ordner des Update-Pakets das Programm VLUpdate (./VLUpdate), wählt die "
               "Installation %4 und klickt auf \"Update durchführen\".")
        .arg(name, version > 0 ? stand(version) : QStringLiteral("einer früheren Version"), stand(eigene),
             QDir::toNativeSeparators(G.Programmordner));
  return QStringLiteral("Die Datenbank der Einrichtung %1 gehört bereits zur neueren Programmversion %2; dieses "
                          "Programm hat die Version %3. Bitte starten Sie das Programm der Installation %4 (es "
                          "wurde mit dem Update erneuert) und nicht diese ältere Fassung.")
      .arg(name, stand(version), stand(eigene), QDir::toNativeSeparators(G.Programmordner));
}

int Erste_berechtigte_Einrichtung() {
  // Only the installation's own facilities: no directory may be made for another.
  for (int i = 1; i <= G.Einrichtungsanzahl; ++i)
    if (G.Berechtigungen[i] > 0) return i;
  return 0;
}

int Berechtigte_Einrichtung(int gewaehlt) {
  // The range is checked before the array is read, so any number may be passed in; 0 or one beyond
  // the installation falls through to the first permitted facility.
  if (gewaehlt >= 1 && gewaehlt <= G.Einrichtungsanzahl && G.Berechtigungen[gewaehlt] > 0) return gewaehlt;
  return Erste_berechtigte_Einrichtung();
}

void Anmeldung_Berechtigung_zeigen() {
  try {
    Anmeldung_Berechtigung_nachtragen();
  } catch (const Fehler& f) {
    // Only the administrators' list shows it; work goes on.
    Meldung(f.meldung(), Kritisch);
  }
}

namespace {
// Records what this process has done, not what login.dat holds: set by a successful entry, cleared
// by a successful removal or a failed new entry.
bool eingetragen = false;
}

bool Anmeldung_eintragen() {
  bool anmelden = true;
  // Starts as false, so a call that does not report success counts as a failure.
  bool ok = false;
  Anmeldung_verwalten(anmelden, G.Benutzername, G.Benutzernummer, ok, {});
  eingetragen = ok;
  return ok;
}

void Anmeldung_austragen() {
  bool anmelden = false;
  bool ok = false;
  Anmeldung_verwalten(anmelden, G.Benutzername, G.Benutzernummer, ok, {});
  // A failed removal leaves the flag set, so that Sitzung_abmelden still makes another attempt.
  if (ok) eingetragen = false;
}

bool Anmeldung_eingetragen() { return eingetragen; }

void Sitzung_abmelden() {
  if (!eingetragen) return;
  try {
    // Locks go first, the entry second. If releasing the locks throws, the entry is not touched
    // and the flag stays set. After a regular sign-off the flag is already false, so calling this
    // again does nothing.
    Eigene_Sperren_aufheben();
    Anmeldung_austragen();
  } catch (const Fehler&) {
    // Ending anyway; the administrators' lists show what stayed.
  }
}

void Eigene_Sperren_aufheben() { Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {}); }

} // namespace velkaro
