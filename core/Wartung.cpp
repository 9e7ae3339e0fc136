#include "core/Wartung.h"

#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace velkaro {
namespace {
std::function<void(int)>& eingriff() {
  static std::function<void(int)> e;
  return e;
}

void schritt(int n) {
  if (eingriff()) eingriff()(n);
}

constexpr int Wartezeit_Sekunden = 3;

struct Namen {
  const char* nachher;
  const char* vorher;
  QString meldung;
};

void pflegen(int& fehler, const QString& datenbank, const QString& passwort, QString& ordner,
             const Namen& n) {
  if (!ordner.endsWith(u'/')) ordner += u'/';
  const QString nachher = ordner + QString::fromLatin1(n.nachher);
  const QString vorher = ordner + QString::fromLatin1(n.vorher);
  fehler = 0;
  QFile::remove(nachher);
  QFile::remove(vorher);
  // Writes of every workstation wait while the file is copied and replaced; a write
  // that is still running keeps maintenance out, as an open file did.
  Wartungssperre exklusiv(datenbank, Wartezeit_Sekunden);
  if (!exklusiv.erhalten()) {
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
    return;
  }
  bool umbenannt = false;
  try {
    {
      auto quelle = Datenbank::oeffnen(datenbank, passwort);
      // Connections never create files, so the attached copy starts as an empty file.
      if (QFile leer(nachher); !leer.open(QIODevice::WriteOnly)) throw Fehler(QString());
      Abfrage(*quelle, QStringLiteral("ATTACH DATABASE ? AS ziel KEY ?;"), {nachher, passwort}).naechste();
      try {
        Abfrage(*quelle, QStringLiteral("SELECT sqlcipher_export('ziel');")).naechste();
      } catch (...) {
        quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
        throw;
      }
      quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
    }
    {
      // The copy must open with the same password before it takes the old file's place.
      auto kopie = Datenbank::oeffnen(nachher, passwort);
      Abfrage pruefung(*kopie, QStringLiteral("PRAGMA integrity_check;"));
      if (!pruefung.naechste() || pruefung.text(0) != u"ok")
        throw Fehler(QStringLiteral("Die komprimierte Datenbank ist fehlerhaft."));
    }
    Datenbank::schliessen(nachher);
    schritt(1);
    if (!QFile::exists(nachher)) return;
    if (!QFile::rename(datenbank, vorher)) throw Fehler(QString());
    umbenannt = true;
    schritt(2);
    if (!QFile::rename(nachher, datenbank)) throw Fehler(QString());
    // Connections of this and every other process open the new file at their next use.
  } catch (const std::exception&) {
    Datenbank::schliessen(nachher);
    // Never leave the facility without its database: the old file goes back.
    if (umbenannt && !QFile::exists(datenbank)) QFile::rename(vorher, datenbank);
    QFile::remove(nachher);
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
  }
}
} // namespace

int Programmversion_Haupt() { return VELKARO_VERSION_MAJOR; }
int Programmversion_Neben() { return VELKARO_VERSION_MINOR; }
int Programmversion_Revision() { return VELKARO_VERSION_PATCH; }
QString Programmversion_Text() { return QStringLiteral(VELKARO_VERSION); }

QString DB_Passwort_fuer_Version(int haupt, int neben) {
  if (haupt != 7 || neben < 0 || neben > 7) return {};
  return INI_lesen(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), {}, Installationsdatei());
}

QString DB_Passwort() { return DB_Passwort_fuer_Version(Programmversion_Haupt(), Programmversion_Neben()); }

void DB_komprimieren(int& fehler, const QString& datenbank, const QString& passwort,
                     QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"aftercompress.mdb", "beforecompress.mdb",
           QStringLiteral("Es trat ein Fehler während der Datenbankkomprimierung auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeCompres.mdb, sofern diese "
                          "schon angelegt werden konnte.")});
}

void DB_reparieren(int& fehler, const QString& datenbank, const QString& passwort,
                   QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"afterrepair.mdb", "beforerepair.mdb",
           QStringLiteral("Es trat ein Fehler während der Datenbankrepartur auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeRepair.mdb, sofern diese "
                          "schon angelegt werden konnte.")});
}

void Wartung_Eingriff_setzen(std::function<void(int)> e) { eingriff() = std::move(e); }

} // namespace velkaro
