#include "courses/Webexport.h"

#include "core/Uebertragungsfehler.h"

#include "core/Ansi.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "courses/Kursabfrage.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkaro {
namespace {

// The text fields may hold the separator; the website reads it as a comma.
QString bereinigt(const QString& text) {
  QString t = text;
  return t.replace(u';', u',');
}

QString zahl_oder_leer(const Abfrage& q, const char* feld) {
  return q.istNull(feld) ? QString() : QString::number(q.zahl(feld));
}

QString betrag_oder_leer(const Abfrage& q, const char* feld) {
  return q.istNull(feld) ? QString() : Betrag_aus_Cent(q.zahl(feld));
}

QString datum_oder_leer(const Abfrage& q, const char* feld) {
  if (q.istNull(feld)) return {};
  const QDate d = q.datum(feld);
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : q.text(feld);
}

QString Exportzeile(const Abfrage& q) {
  const QStringList felder = {
      bereinigt(q.text("klassenname")),
      bereinigt(q.text("gruppenname")),
      bereinigt(q.text("kur_nummer")),
      bereinigt(q.text("kur_bezeichnung")),
      zahl_oder_leer(q, "kur_dozent_id"),
      q.text("kur_beginndatum"),
      q.text("kur_endedatum"),
      Wochentag_Text(static_cast<int>(q.zahl("kur_wochentag"))),
      bereinigt(q.text("kur_ort1")),
      bereinigt(q.text("kur_ort2")),
      q.text("kur_startuhrzeit"),
      q.text("kur_endeuhrzeit"),
      zahl_oder_leer(q, "kur_max_teilnehmer"),
      QString::number(q.zahl("anzahl")),
      betrag_oder_leer(q, "kur_gebühr_intern"),
      betrag_oder_leer(q, "kur_gebühr_extern"),
      datum_oder_leer(q, "kur_veroeffentlichung_ab"),
      datum_oder_leer(q, "kur_veroeffentlichung_bis"),
      zahl_oder_leer(q, "kur_anzahl_sitzungen"),
  };
  return felder.join(u';') + QStringLiteral("\r\n");
}

// Whether the credentials file may be used: a file of this user that nobody else
// may read or change.
bool Zugangsdatei_geschuetzt(const QString& pfad, QString& meldung) {
  const Zugangsdatei_Zustand z = Zugangsdatei_pruefen(pfad);
  if (z == Zugangsdatei_Zustand::Fehlt) {
    meldung = QStringLiteral("Die Zugangsdatei für den FTP-Versand %1 wurde nicht gefunden.").arg(pfad);
    return false;
  }
  if (z == Zugangsdatei_Zustand::Offen) {
    meldung = QStringLiteral("Die Zugangsdatei für den FTP-Versand %1 darf nur für ihren Besitzer lesbar "
                             "sein (Rechte 600). Es wurde nichts hochgeladen.")
                  .arg(pfad);
    return false;
  }
  return true;
}

struct Verbindung {
  CURL* h = curl_easy_init();
  FILE* datei = nullptr;
  ~Verbindung() {
    if (datei) std::fclose(datei);
    if (h) curl_easy_cleanup(h);
  }
};

// The server's replies arrive here line by line; 230 is the accepted sign-on.
size_t antwortzeile(char* daten, size_t groesse, size_t anzahl, void* ziel) {
  const size_t n = groesse * anzahl;
  if (n >= 3 && std::equal(daten, daten + 3, "230")) *static_cast<bool*>(ziel) = true;
  return n;
}

const QString Ftp_Adresse_mit_Zugangsdaten =
    QStringLiteral("Die Einstellungen der Einrichtung (Velkaro.ini, Abschnitt FTP_Export) nennen unter FTP_Host eine "
                   "Adresse mit Benutzername oder Kennwort. Bitte tragen Sie dort nur den Server ein, den Login unter "
                   "FTP_User; das Kennwort gehört in die Zugangsdatei, die FTP_Zugangsdatei nennt, oder wird beim "
                   "Hochladen abgefragt. Es wurde nichts hochgeladen.");

void ueberschreiben(QByteArray& geheim) { geheim.fill('\0'); }

} // namespace

QString Exportordner() { return G.Einrichtungsordner + QStringLiteral("FTP/"); }

QString Exportstichtag(const QString& tagesdatum) {
  QDate heute = Datum_aus_Text(tagesdatum);
  if (!heute.isValid()) heute = QDate::currentDate();
  return heute.addMonths(-6).toString(QStringLiteral("dd.MM.yyyy"));
}

QByteArray Exportkopf() {
  return zuAnsi(QStringLiteral("Kursklasse;Kursgruppe;KursNummer;KursBezeichnung;DozentNummer;Beginndatum;"
                               "Endedatum;RegelWochentag;Ort1;Ort2;BeginnUhrzeit;EndeUhrzeit;MaxTeilnehmer;"
                               "AktTeilnehmer;GebührIntern;GebührExtern;Veröffentlichung_ab;"
                               "Veröffentlichung_bis;AnzahlSitzungen\r\n"));
}

int Webexport_schreiben(const QString& pfad, const std::vector<int64_t>& kurse) {
  QByteArray inhalt = Exportkopf();
  int zeilen = 0;
  Datenbank& db = Hauptdatenbank();
  for (const int64_t kur_id : kurse) {
    Abfrage q(db,
              QStringLiteral("select k.*, g.[art_bezeichnung] as [gruppenname], c.[art_bezeichnung] as [klassenname], "
                             "(select count(*) from [teilnahmen] t where t.[tna_kurs_id] = k.[kur_id]) as [anzahl] "
                             "from [kurse] k left join [kursart] g on g.[art_id] = k.[kur_kursart_id] "
                             "left join [kursart] c on c.[art_id] = g.[art_zuordnung] where k.[kur_id] = ?;"),
              {Wert(static_cast<long long>(kur_id))});
    // Deleted meanwhile at another workstation: no line.
    if (!q.naechste()) continue;
    inhalt += zuAnsi(Exportzeile(q));
    ++zeilen;
  }
  const QString ordner = QFileInfo(pfad).absolutePath();
  if (!Ordnerpfad_anlegen(ordner))
    throw DateiFehler(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(ordner)));
  Datei_atomar_schreiben(pfad, inhalt);
  return zeilen;
}

FTP_Einstellungen FTP_Einstellungen_lesen() {
  FTP_Einstellungen e;
  e.server = G.FTP_Server.trimmed();
  e.benutzer = G.FTP_Benutzer.trimmed();
  e.anschluss = zahlwert(G.FTP_Anschluss).ganzzahl();
  const Ini_Abbild ini(Datei_ohne_Gross_Klein(G.Einrichtungsordner + QStringLiteral("Velkaro.ini")));
  const auto wert = [&ini](const char* schluessel) {
    return ini.lesen(QStringLiteral("FTP_Export"), QString::fromLatin1(schluessel), {}).trimmed();
  };
  e.tls_pflicht = zahlwert(wert("FTP_TLS")).ganzzahl() == 1;
  e.ohne_tls = wert("FTP_TLS") == u"0";
  const auto pfad = [](const QString& p) {
    return p.isEmpty() || QDir::isAbsolutePath(p) ? p : G.Einrichtungsordner + p;
  };
  e.zertifikat = pfad(wert("FTP_Zertifikat"));
  e.zugangsdatei = pfad(wert("FTP_Zugangsdatei"));
  e.altes_kennwort = !wert("FTP_Password").isEmpty();
  return e;
}

FTP_Ergebnis FTP_senden(const FTP_Einstellungen& e, const QString& kennwort, const QString& lokal, const QString& name) {
  FTP_Ergebnis r;
  static const bool bereit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Verbindung v;
  if (!bereit || !v.h) {
    r.text = QStringLiteral("Die FTP-Verbindung kann nicht aufgebaut werden.");
    return r;
  }
  if (Adresse_mit_Zugangsdaten(e.server)) {
    r.text = Ftp_Adresse_mit_Zugangsdaten;
    return r;
  }
  QString host = e.server;
  if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) host = host.mid(6);
  while (host.endsWith(u'/')) host.chop(1);
  const QByteArray benutzer = e.benutzer.toUtf8();
  const QByteArray netrc = QFile::encodeName(e.zugangsdatei);
  // With a credentials file the login stands in the address, so that the file gives
  // the password of that login.
  const QByteArray login = !netrc.isEmpty() && !benutzer.isEmpty() ? QUrl::toPercentEncoding(e.benutzer) + "@" : "";
  const QByteArray url = "ftp://" + login + host.toUtf8() + "/" + QUrl::toPercentEncoding(name);
  char puffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(v.h, CURLOPT_ERRORBUFFER, puffer);
  curl_easy_setopt(v.h, CURLOPT_URL, url.constData());
  curl_easy_setopt(v.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(v.h, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(v.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
  if (e.anschluss > 0 && e.anschluss < 65536) curl_easy_setopt(v.h, CURLOPT_PORT, static_cast<long>(e.anschluss));
  // A password never goes in the clear unless FTP_TLS=0 says so (and the user agreed):
  // a server that refuses TLS, or one put in its place, would otherwise read it.
  const bool mit_kennwort = !netrc.isEmpty() || !benutzer.isEmpty();
  const long tls = e.ohne_tls ? CURLUSESSL_NONE : e.tls_pflicht || mit_kennwort ? CURLUSESSL_ALL : CURLUSESSL_TRY;
  curl_easy_setopt(v.h, CURLOPT_USE_SSL, tls);
  const QByteArray zertifikat = QFile::encodeName(e.zertifikat);
  if (!zertifikat.isEmpty()) curl_easy_setopt(v.h, CURLOPT_CAINFO, zertifikat.constData());
  QByteArray geheim;
  if (!netrc.isEmpty()) {
    curl_easy_setopt(v.h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
    curl_easy_setopt(v.h, CURLOPT_NETRC_FILE, netrc.constData());
  } else if (!benutzer.isEmpty()) {
    geheim = kennwort.toUtf8();
    curl_easy_setopt(v.h, CURLOPT_USERNAME, benutzer.constData());
    curl_easy_setopt(v.h, CURLOPT_PASSWORD, geheim.constData());
  }
  bool angemeldet = false;
  curl_easy_setopt(v.h, CURLOPT_HEADERFUNCTION, &antwortzeile);
  curl_easy_setopt(v.h, CURLOPT_HEADERDATA, &angemeldet);

  v.datei = std::fopen(QFile::encodeName(lokal).constData(), "rb");
  if (!v.datei) {
    ueberschreiben(geheim);
    r.text = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(lokal));
    return r;
  }
  curl_easy_setopt(v.h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(v.h, CURLOPT_READDATA, v.datei);
  curl_easy_setopt(v.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(QFileInfo(lokal).size()));
  const CURLcode rc = curl_easy_perform(v.h);
  ueberschreiben(geheim);
  long antwort = 0;
  curl_easy_getinfo(v.h, CURLINFO_RESPONSE_CODE, &antwort);
  r.verbunden = angemeldet;
  r.hochgeladen = angemeldet && rc == CURLE_OK;
  r.code = antwort != 0 ? antwort : static_cast<long>(rc);
  // The library's own texts name the file where the host was meant: the user gets German words.
  if (rc != CURLE_OK) r.text = Uebertragungsfehler(rc);
  else r.text = QStringLiteral("OK");
  return r;
}

QString Ohne_FTP_Server() {
  return QStringLiteral("Es wird nichts hochgeladen: In den Einstellungen der Einrichtung (Velkaro.ini, Abschnitt "
                        "FTP_Export) ist unter FTP_Host kein FTP-Server eingetragen.");
}

bool FTP_Upload(const QString& ordner, const QString& dateiname, int leise) {
  const FTP_Einstellungen e = FTP_Einstellungen_lesen();
  if (e.server.isEmpty()) {
    Meldung(Ohne_FTP_Server(), Ausrufezeichen);
    return false;
  }
  // Once per facility and run: the password an older version kept is not used any more.
  static QStringList hingewiesen;
  if (e.altes_kennwort && !hingewiesen.contains(G.Einrichtungsordner)) {
    hingewiesen << G.Einrichtungsordner;
    Meldung(QStringLiteral("In den Einstellungen der Einrichtung (Velkaro.ini, Abschnitt FTP_Export) ist noch ein "
                           "FTP-Kennwort unter FTP_Password gespeichert. Es wird nicht mehr verwendet: Das Kennwort "
                           "gehört in die Zugangsdatei, die FTP_Zugangsdatei nennt (nur für ihren Besitzer lesbar); "
                           "ohne Zugangsdatei wird es bei jedem Hochladen abgefragt. Bitte entfernen Sie den Eintrag "
                           "FTP_Password."),
            Information);
  }
  if (Adresse_mit_Zugangsdaten(e.server)) {
    Meldung(Ftp_Adresse_mit_Zugangsdaten, Kritisch);
    return false;
  }
  if (e.ohne_tls && (!e.zugangsdatei.isEmpty() || !e.benutzer.isEmpty()) &&
      Meldung(QStringLiteral("Die Einstellungen der Einrichtung (Velkaro.ini, FTP_TLS=0) verlangen eine "
                             "unverschlüsselte Verbindung: Benutzername und Kennwort des FTP-Zugangs gehen im Klartext "
                             "an den Server %1 und können unterwegs mitgelesen werden.\n\nMöchten Sie trotzdem "
                             "hochladen?")
                  .arg(e.server),
              JaNein + Frage) != AntwortJa)
    return false;
  QString kennwort;
  if (!e.zugangsdatei.isEmpty()) {
    QString meldung;
    if (!Zugangsdatei_geschuetzt(e.zugangsdatei, meldung)) {
      Meldung(meldung, Kritisch);
      return false;
    }
  } else if (!e.benutzer.isEmpty()) {
    const auto k = Kennwort_eingeben(
        QStringLiteral("Bitte geben Sie das Kennwort für den FTP-Zugang %1@%2 ein:").arg(e.benutzer, e.server));
    if (!k) return false;
    kennwort = *k;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const FTP_Ergebnis r = FTP_senden(e, kennwort, ordner + dateiname, dateiname);
  QGuiApplication::restoreOverrideCursor();
  kennwort.fill(u'\0');
  if (!r.verbunden) {
    Meldung(QStringLiteral("Verbindung konnte nicht hergestellt werden.\r\nStatuscode: %1\r\n%2")
                .arg(QString::number(r.code), r.text),
            Kritisch);
    return false;
  }
  if (!r.hochgeladen) {
    Meldung(QStringLiteral("Fehler beim Upload.\r\n%1, %2").arg(QString::number(r.code), r.text), Kritisch);
    return false;
  }
  if (leise == 0) Meldung(QStringLiteral("Der Versand wurde erfolgreich durchgeführt."), Information);
  return true;
}

} // namespace velkaro
