#include "core/Wartung.h"

#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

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
  const char* ergebnis; // the new file while it is made (a scratch file of this process)
  const char* sicherung;
  QString meldung;
};

// Backups and results under the names of this and of earlier program versions.
constexpr const char* Sicherungen[] = {Sicherung_Komprimierung, Sicherung_Reparatur, "beforecompress.mdb",
                                       "beforerepair.mdb"};
constexpr const char* Fruehere_Ergebnisse[] = {"aftercompress.mdb", "afterrepair.mdb"};

bool heil(const QString& pfad, const QString& passwort) {
  try {
    bool ok = false;
    {
      auto db = Datenbank::oeffnen(pfad, passwort);
      Abfrage pruefung(*db, QStringLiteral("PRAGMA integrity_check;"));
      ok = pruefung.naechste() && pruefung.text(0) == u"ok";
    }
    Datenbank::schliessen(pfad);
    return ok;
  } catch (const std::exception&) {
    Datenbank::schliessen(pfad);
    return false;
  }
}

// The file is on the disk, not only in the cache, before its name is taken.
bool sichern(const QString& pfad) {
  const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Copies every row into the empty file neu, laid out with the new page size.
void exportieren(const QString& datenbank, const QString& passwort, const QString& neu) {
  auto quelle = Datenbank::oeffnen(datenbank, passwort);
  Abfrage(*quelle, QStringLiteral("ATTACH DATABASE ? AS ziel KEY ?;"), {neu, passwort}).naechste();
  try {
    // Before the first page of the new file is written.
    quelle->skript(QStringLiteral("PRAGMA ziel.%1 = %2;")
                       .arg(passwort.isEmpty() ? QStringLiteral("page_size") : QStringLiteral("cipher_page_size"))
                       .arg(Seitengroesse_neu));
    Abfrage(*quelle, QStringLiteral("SELECT sqlcipher_export('ziel');")).naechste();
    // The export leaves out the schema version that the updater records.
    int64_t version = 0;
    {
      Abfrage v(*quelle, QStringLiteral("PRAGMA main.user_version;"));
      if (v.naechste()) version = v.zahl(0);
    }
    quelle->skript(QStringLiteral("PRAGMA ziel.user_version = %1;").arg(version));
  } catch (...) {
    quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
    throw;
  }
  quelle->skript(QStringLiteral("DETACH DATABASE ziel;"));
}

// The number of rows of every table, by table name.
std::vector<std::pair<QString, int64_t>> zeilenzahlen(Datenbank& db) {
  std::vector<QString> tabellen;
  {
    Abfrage q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    while (q.naechste()) tabellen.push_back(q.text(0));
  }
  std::vector<std::pair<QString, int64_t>> zahlen;
  for (const QString& t : tabellen) {
    Abfrage q(db, QStringLiteral("SELECT count(*) FROM \"%1\";").arg(QString(t).replace(u'"', QStringLiteral("\"\""))));
    zahlen.emplace_back(t, q.naechste() ? q.zahl(0) : -1);
  }
  return zahlen;
}

void pflegen(int& fehler, const QString& datenbank, const QString& passwort, QString& ordner, const Namen& n) {
  if (!ordner.endsWith(u'/')) ordner += u'/';
  fehler = 0;
  // Where the maintenance lock would not keep the other workstations out, the file
  // is not touched.
  if (const QString unsicher = Freigabe_pruefen(QFileInfo(datenbank).absolutePath()); !unsicher.isEmpty()) {
    Meldung(unsicher, Kritisch, G.Programmtitel);
    fehler = 1;
    return;
  }
  // An earlier run that was cut off is put right before anything is removed.
  Datenbank_wiederherstellen(datenbank, passwort, ordner);
  Arbeitsdateien_aufraeumen(ordner);
  // Writes of every workstation wait while the file is copied and replaced; a write
  // that is still running keeps maintenance out, as an open file did.
  Wartungssperre exklusiv(datenbank, Wartezeit_Sekunden);
  if (!exklusiv.erhalten()) {
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
    return;
  }
  if (QFileInfo::exists(datenbank))
    for (const char* alt : Fruehere_Ergebnisse) QFile::remove(ordner + QString::fromLatin1(alt));
  const QString neu = Arbeitsdatei(ordner + QString::fromLatin1(n.ergebnis));
  try {
    // Connections never create files, so the attached copy starts as an empty file.
    const int fd = Datei_neu_anlegen(neu);
    if (fd < 0) throw Fehler(QString());
    ::close(fd);
    exportieren(datenbank, passwort, neu);
    // The copy must open with the same password before it takes the old file's place.
    if (!sichern(neu) || !heil(neu, passwort)) throw Fehler(QStringLiteral("Die neue Datenbank ist fehlerhaft."));
    schritt(1);
    // The backup replaces the previous one only once it is complete.
    Datei_atomar_kopieren(datenbank, ordner + QString::fromLatin1(n.sicherung));
    schritt(2);
    if (::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datenbank).constData()) != 0)
      throw Fehler(QString());
    Ordner_sichern(ordner);
    // Connections of this and every other process open the new file at their next use.
    schritt(3);
  } catch (const std::exception&) {
    Datenbank::schliessen(neu);
    QFile::remove(neu);
    QFile::remove(neu + QStringLiteral("-journal"));
    Meldung(n.meldung, Kritisch, G.Programmtitel);
    fehler = 1;
  }
}
} // namespace

bool DB_Seiten_umstellen(const QString& datenbank, const QString& passwort) {
  std::vector<std::pair<QString, int64_t>> vorher;
  {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    if (db->seitengroesse() == Seitengroesse_neu) return false;
    vorher = zeilenzahlen(*db);
  }
  const QString neu = Arbeitsdatei(datenbank);
  try {
    const int fd = Datei_neu_anlegen(neu);
    if (fd < 0) throw Fehler(QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(neu));
    ::close(fd);
    exportieren(datenbank, passwort, neu);
    Datenbank::schliessen(datenbank);
    bool gleich = false;
    {
      auto kopie = Datenbank::oeffnen(neu, passwort);
      gleich = kopie->seitengroesse() == Seitengroesse_neu && zeilenzahlen(*kopie) == vorher;
    }
    Datenbank::schliessen(neu);
    // Every table with every row, and sound, before it takes the old file's name.
    if (!gleich || !sichern(neu) || !heil(neu, passwort))
      throw Fehler(
          QStringLiteral("Die umgestellte Datenbank %1 ist unvollständig; die bisherige bleibt.").arg(datenbank));
    schritt(4);
    if (::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datenbank).constData()) != 0)
      throw Fehler(QStringLiteral("Die Datenbank %1 konnte nicht ersetzt werden.").arg(datenbank));
    Ordner_sichern(QFileInfo(datenbank).absolutePath());
  } catch (...) {
    Datenbank::schliessen(neu);
    QFile::remove(neu);
    QFile::remove(neu + QStringLiteral("-journal"));
    throw;
  }
  return true;
}

int Programmversion_Haupt() { return VELKARO_VERSION_MAJOR; }
int Programmversion_Neben() { return VELKARO_VERSION_MINOR; }
int Programmversion_Revision() { return VELKARO_VERSION_PATCH; }
QString Programmversion_Text() { return QStringLiteral(VELKARO_VERSION); }
int64_t Programmversion_Nummer() {
  return Programmversion_Haupt() * 1'000'000LL + Programmversion_Neben() * 10'000LL + Programmversion_Revision();
}

QString DB_Passwort_fuer_Version(int haupt, int neben) {
  if (haupt != 7 || neben < 0 || neben > 7) return {};
  return Installationskennwort(G.Programmordner);
}

void DB_Seitengroesse_einstellen(const QString& installationsdatei) {
  const QString wert = INI_lesen(QStringLiteral("Datenbank"), QString::fromLatin1(Seitengroesse_Schluessel), {},
                                 installationsdatei);
  Seitengroesse_vorgeben(wert.trimmed() == QString::number(Seitengroesse_neu) ? Seitengroesse_neu : Seitengroesse_alt);
}

QString DB_Passwort() { return DB_Passwort_fuer_Version(Programmversion_Haupt(), Programmversion_Neben()); }

void DB_komprimieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"aftercompress.mdb", Sicherung_Komprimierung,
           QStringLiteral("Es trat ein Fehler während der Datenbankkomprimierung auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeCompres.mdb, sofern diese "
                          "schon angelegt werden konnte.")});
}

void DB_komprimieren_als(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner,
                         const char* sicherungsname, const QString& meldung) {
  pflegen(fehler, datenbank, passwort, arbeitsordner, {"aftercompress.mdb", sicherungsname, meldung});
}

void DB_reparieren(int& fehler, const QString& datenbank, const QString& passwort, QString& arbeitsordner) {
  pflegen(fehler, datenbank, passwort, arbeitsordner,
          {"afterrepair.mdb", Sicherung_Reparatur,
           QStringLiteral("Es trat ein Fehler während der Datenbankrepartur auf. Stellen Sie "
                          "sicher, daß keine weiteren Benutzer auf die Datenbank zugreifen. \n\n"
                          "Falls es im Folgenden zu Datenproblemen kommen sollte, so verwenden Sie "
                          "bitte die Sicherungskopie der Datenbank BeforeRepair.mdb, sofern diese "
                          "schon angelegt werden konnte.")});
}

bool Datenbank_wiederherstellen(const QString& datenbank, const QString& passwort, const QString& arbeitsordner) {
  if (datenbank.isEmpty() || QFileInfo::exists(datenbank)) return false;
  QString ordner = arbeitsordner;
  if (!ordner.endsWith(u'/')) ordner += u'/';
  // Two workstations that find it missing at once must not both put a file back.
  Wartungssperre exklusiv(datenbank, Wartezeit_Sekunden);
  if (!exklusiv.erhalten() || QFileInfo::exists(datenbank)) return false;

  std::vector<QFileInfo> sicherungen;
  for (const char* name : Sicherungen) {
    const QFileInfo info(ordner + QString::fromLatin1(name));
    const bool doppelt = std::any_of(sicherungen.begin(), sicherungen.end(), [&](const QFileInfo& s) {
      return s.canonicalFilePath() == info.canonicalFilePath();
    });
    if (info.isFile() && !doppelt) sicherungen.push_back(info);
  }
  // The newest backup holds the most; a result of an old run only comes after them.
  std::stable_sort(sicherungen.begin(), sicherungen.end(),
                   [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
  for (const char* name : Fruehere_Ergebnisse)
    if (const QFileInfo info(ordner + QString::fromLatin1(name)); info.isFile()) sicherungen.push_back(info);

  for (const QFileInfo& kandidat : sicherungen) {
    if (!heil(kandidat.filePath(), passwort)) continue;
    try {
      Datei_atomar_kopieren(kandidat.filePath(), datenbank);
    } catch (const Fehler& f) {
      Meldung(QStringLiteral("Die Datenbank %1 fehlt, weil eine Wartung der Datenbank unterbrochen "
                             "wurde. Sie konnte nicht aus der Datei %2 wiederhergestellt werden.\n\n")
                      .arg(datenbank, kandidat.filePath()) +
                  f.meldung(),
              Kritisch, G.Programmtitel);
      return false;
    }
    Meldung(
        QStringLiteral("Die Datenbank %1 fehlte, weil eine Wartung der Datenbank unterbrochen "
                       "wurde. Sie wurde aus der Datei %2 vom %3 wiederhergestellt.\n\nBitte "
                       "prüfen Sie, ob die zuletzt erfassten Daten vorhanden sind.")
            .arg(datenbank, kandidat.filePath(), kandidat.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))),
        Information, G.Programmtitel);
    return true;
  }
  return false;
}

void Unterbrochenes_beheben() {
  if (!G.Datenbankpfad.isEmpty())
    Datenbank_wiederherstellen(G.Datenbankpfad, G.Datenbankpasswort, QFileInfo(G.Datenbankpfad).absolutePath());
  if (!G.Programmordner.isEmpty()) Arbeitsdateien_aufraeumen(G.Programmordner);
  if (!G.Einrichtungsordner.isEmpty()) Arbeitsdateien_aufraeumen(G.Einrichtungsordner);
}

QStringList Datenbank_Befund(const QString& datenbank, const QString& passwort) {
  try {
    return Datenbank::oeffnen(datenbank, passwort)->schnellpruefung();
  } catch (const DatenbankFehler& f) {
    // A missing file, a wrong password or a busy file is no damage; the run's own
    // open says what it is.
    using Art = DatenbankFehler::Art;
    if (f.art() == Art::DateiFehlt || f.art() == Art::FalschesPasswort || f.art() == Art::Belegt) return {};
    return {f.meldung()};
  }
}

QString Datenbank_Schadensmeldung(const QString& datenbank, const QStringList& befund) {
  return QStringLiteral("Die Prüfung der Datenbank %1 hat Schäden gefunden:\n\n%2\n\nSolange sie beschädigt ist, "
                        "werden kein Lastschrifteinzug, keine Verbuchung und kein Programmupdate ausgeführt, "
                        "damit nichts in die beschädigte Datei gebucht wird. Bitte lassen Sie Velkaro an allen "
                        "anderen Arbeitsplätzen beenden und reparieren Sie die Datenbank im Menü \"Datenbank\" "
                        "unter \"Datenbanktools\" mit \"Datenbank reparieren\". Besteht der Schaden danach "
                        "fort, spielen Sie die letzte Sicherung der Datenbank ein (%3 oder %4 im Ordner %5 oder "
                        "die Sicherung des letzten Updates im Ordner \"sicherung\").")
      .arg(datenbank, befund.join(u'\n'), QString::fromLatin1(Sicherung_Reparatur),
           QString::fromLatin1(Sicherung_Komprimierung), QFileInfo(datenbank).absolutePath());
}

bool Datenbank_unbeschaedigt(const QString& datenbank, const QString& passwort, const QString& titel) {
  const QStringList befund = Datenbank_Befund(datenbank, passwort);
  if (befund.isEmpty()) return true;
  Meldung(Datenbank_Schadensmeldung(datenbank, befund), Kritisch, titel);
  return false;
}

bool Datenbank_unbeschaedigt() { return Datenbank_unbeschaedigt(G.Datenbankpfad, G.Datenbankpasswort, {}); }

void Datenbank_taeglich_pruefen() {
  const QString datei = G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei);
  const auto zuletzt = Ansi_Zeilen_lesen(datei);
  if (zuletzt && zuletzt->value(0) == G.Tagesdatum) return;
  if (!Datenbank_unbeschaedigt()) return;
  try {
    Ansi_Zeilen_schreiben(datei, {G.Tagesdatum});
  } catch (const Fehler&) {
    // Then the next sign-on checks once more.
  }
}

void Wartung_Eingriff_setzen(std::function<void(int)> e) { eingriff() = std::move(e); }

} // namespace velkaro
