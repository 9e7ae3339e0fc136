/*
 * Asks a configured server for version numbers and compares them with a given program version.
 * Versionsabfrage_gegen gets the address from Versionsdatei_Adresse, has Datei_herunterladen fetch
 * the file through libcurl into the facility directory, and turns its first two lines into Version
 * values with lesen. The caller waits until the transfer ends or times out. If no file can be
 * read, the results keep the values set at the start.
 */
#include "shell/Versionscheck.h"

#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Texte.h"
#include "core/Wartung.h"
#include "core/Zahlwert.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <curl/curl.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkaro {
namespace {

constexpr const char* Dateiname = "Velkaro.QVT";

struct Version {
  int64_t teil[3] = {0, 0, 0};
  QString text() const { return QStringLiteral("%1.%2.%3").arg(teil[0]).arg(teil[1]).arg(teil[2]); }
  // Parts are compared as numbers from left to right: 3.10.0 is newer than 3.9.5, because 10 > 9
  // decides before the last part is looked at. Equal versions are not newer.
  bool neuerAls(const Version& v) const {
    for (int i = 0; i < 3; ++i)
      if (teil[i] != v.teil[i]) return teil[i] > v.teil[i];
    return false;
  }
};

Version lesen(const QString& zeile) {
  std::vector<QString> teile(6);
  int n = 0;
  Zeile_zerlegen(teile, zeile, '.', n);
  Version v;
  // The parts are taken from index 1 on: "4.3.1" gives 4, 3 and 1, and a fourth part would not be
  // used.
  for (int i = 0; i < 3; ++i) v.teil[i] = zahlwert(teile[i + 1]).ganzzahl();
  return v;
}

// The version file is a few lines: an answer that grows past this is no version file,
// whatever the protocol says of its size (a file:// answer announces none).
constexpr size_t Hoechstgroesse = 65536;

struct Ziel {
  FILE* datei = nullptr;
  size_t geschrieben = 0;
};

size_t schreiben(char* daten, size_t groesse, size_t anzahl, void* ziel) {
  auto* z = static_cast<Ziel*>(ziel);
  // geschrieben never exceeds the limit, so the subtraction in the test below cannot wrap. With
  // 60000 bytes written 5536 are left, and a block of 16384 ends the transfer.
  const size_t n = groesse * anzahl;
  // Returning less than was handed over ends the transfer with an error.
  if (n > Hoechstgroesse - z->geschrieben) return 0;
  z->geschrieben += n;
  return std::fwrite(daten, 1, n, z->datei);
}

} // namespace

QString Versionsdatei_Adresse() {
  QString server = INI_lesen(QStringLiteral("Internet"), QStringLiteral("Versionsserver"), {}, Installationsdatei());
  if (server.isEmpty()) return {};
  if (!server.endsWith(u'/')) server += u'/';
  return server + QStringLiteral("versioncheck/") + QString::fromLatin1(Dateiname);
}

bool Datei_herunterladen(const QString& adresse, const QString& ziel, bool ohneCache) {
  if (adresse.isEmpty() || ziel.isEmpty()) return false;
  // Only the two schemes the query needs: no plain http, no other protocols.
  if (!adresse.startsWith(u"https://", Qt::CaseInsensitive) && !adresse.startsWith(u"file://", Qt::CaseInsensitive))
    return false;
  const bool mitSanduhr = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (mitSanduhr) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = false;
  const QByteArray teil = QFile::encodeName(ziel + QStringLiteral(".teil"));
  // Only this user may read it: others learn nothing from what the server answered.
  const int fd = ::open(teil.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  // The mode given to open() counts only for a newly created file; one left from an earlier run
  // gets it here.
  if (fd >= 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
  if (FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr) {
    Ziel ziel_daten{f, 0};
    if (CURL* c = curl_easy_init()) {
      const QByteArray url = adresse.toUtf8();
      curl_easy_setopt(c, CURLOPT_URL, url.constData());
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,file");
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, schreiben);
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &ziel_daten);
      // An HTTP status of 400 or above fails the transfer, so an error page is not stored as the
      // version file.
      curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 3L);
      curl_easy_setopt(c, CURLOPT_TIMEOUT, 5L);
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE, static_cast<long>(Hoechstgroesse));
      curl_slist* kopf = nullptr;
      if (ohneCache) {
        kopf = curl_slist_append(kopf, "Cache-Control: no-cache");
        kopf = curl_slist_append(kopf, "Pragma: no-cache");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, kopf);
      }
      ok = curl_easy_perform(c) == CURLE_OK;
      // libcurl does not copy the header list, so it is freed only after the transfer; a null list
      // is allowed.
      curl_slist_free_all(kopf);
      curl_easy_cleanup(c);
    }
    // fclose stands first so that it runs even after a failed transfer. It writes the last
    // buffered bytes, so a full disk may show only here.
    ok = (std::fclose(f) == 0) && ok;
  }
  const QString teilPfad = QFile::decodeName(teil);
  if (ok) {
    // QFile::rename does not replace an existing file, so the old target is removed, but only once
    // the new one is complete.
    QFile::remove(ziel);
    ok = QFile::rename(teilPfad, ziel);
  }
  if (!ok) QFile::remove(teilPfad);
  if (mitSanduhr) QGuiApplication::restoreOverrideCursor();
  return ok;
}

void Versionsabfrage_gegen(int haupt, int neben, int revision, QString& aktuell, QString& mindestens, bool& aktuellOk,
                           bool& mindestensOk) {
  aktuell = mindestens = QStringLiteral("k.A.");
  aktuellOk = mindestensOk = true;
  const QString lokal = G.Einrichtungsordner + QString::fromLatin1(Dateiname);
  // An older copy must not be taken for the answer if the download fails.
  QFile::remove(lokal);
  if (Datei_herunterladen(Versionsdatei_Adresse(), lokal, true)) QCoreApplication::processEvents();
  const auto zeilen = Ansi_Zeilen_lesen(lokal);
  // Read once; no copy stays behind in the facility directory.
  QFile::remove(lokal);
  if (!zeilen) return;
  Version programm;
  programm.teil[0] = haupt;
  programm.teil[1] = neben;
  programm.teil[2] = revision;
  if (zeilen->size() >= 1 && !zeilen->at(0).isEmpty()) {
    const Version v = lesen(zeilen->at(0));
    if (v.neuerAls(programm)) aktuellOk = false;
    aktuell = v.text();
  }
  if (zeilen->size() >= 2 && !zeilen->at(1).isEmpty()) {
    const Version v = lesen(zeilen->at(1));
    if (v.neuerAls(programm)) mindestensOk = false;
    mindestens = v.text();
  } else {
    // Without a second line the first counts for both: with 4.3.0 alone, program 4.2.0 fails both
    // tests. With a second line of 4.1.0 it would fail only the first.
    mindestensOk = aktuellOk;
    mindestens = aktuell;
  }
}

void Versionsabfrage(QString& aktuell, QString& mindestens, bool& aktuellOk, bool& mindestensOk) {
  Versionsabfrage_gegen(Programmversion_Haupt(), Programmversion_Neben(), Programmversion_Revision(), aktuell,
                        mindestens, aktuellOk, mindestensOk);
}

} // namespace velkaro
