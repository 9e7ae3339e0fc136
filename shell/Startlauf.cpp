#include "shell/Startlauf.h"

#include "core/Anmeldung.h"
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
#include "shell/Versionscheck.h"

#include <QDir>
#include <QUrl>


namespace velkaro {
namespace {

QString einstellungsdatei() { return G.Einrichtungsordner + QStringLiteral("Velkaro.ini"); }

QString lesen(const char* abschnitt, const char* schluessel) {
  return INI_lesen(QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), {}, einstellungsdatei());
}

void schreiben(const char* abschnitt, const char* schluessel, const QString& wert) {
  INI_schreiben(QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), wert, einstellungsdatei());
}

// A key that is missing or empty is created with an empty value.
QString text_mit_Schluessel(const char* abschnitt, const char* schluessel) {
  const QString wert = lesen(abschnitt, schluessel);
  if (wert.isEmpty()) schreiben(abschnitt, schluessel, {});
  return wert;
}

QString datum_oder(const char* abschnitt, const char* schluessel, const QString& vorgabe) {
  const QString wert = lesen(abschnitt, schluessel);
  if (Datum_aus_Text(wert.trimmed()).isValid()) return wert;
  schreiben(abschnitt, schluessel, vorgabe);
  return vorgabe;
}

} // namespace

void Versionsabfrage_lesen() {
  const QString datei = QStringLiteral("Velkaro.ini");
  const QString wert =
      INI_lesen(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"), {}, datei);
  G.Versionsabfrage_ein = wert != u"0";
  if (wert != u"0" && wert != u"1")
    INI_schreiben(QStringLiteral("Einstellungen"), QStringLiteral("Internet_Versionsabfrage"),
                  QStringLiteral("1"), datei);
}

void Einstellungen_lesen() {
  Zahlwert pause = zahlwert(lesen("PDF2Mail", "Pause_mSek"));
  if (pause.mikro < 0) pause.mikro = -pause.mikro;
  G.PDF_Pause_mSek = pause.ganzzahl();
  if (G.PDF_Pause_mSek == 0) schreiben("PDF2Mail", "Pause_mSek", QStringLiteral("0"));

  const QString mehrfach = lesen("Einstellungen", "Mehrfachsollstellung");
  G.Mehrfachsollstellung_erlaubt = zahlwert(mehrfach).mikro != 0;
  if (mehrfach.isEmpty()) schreiben("Einstellungen", "Mehrfachsollstellung", QStringLiteral("0"));

  G.FTP_Server = text_mit_Schluessel("FTP_Export", "FTP_Host");
  G.FTP_Benutzer = text_mit_Schluessel("FTP_Export", "FTP_User");
  G.FTP_Kennwort = text_mit_Schluessel("FTP_Export", "FTP_Password");
  G.Veroeffentlichung_ab =
      datum_oder("FTP_Export", "Veroeffentlichung_ab_Vorgabe", QStringLiteral("01.01.2000"));
  G.Veroeffentlichung_bis =
      datum_oder("FTP_Export", "Veroeffentlichung_bis_Vorgabe", QStringLiteral("31.12.2099"));
  if (Zeile_ist_verschluesselt(G.FTP_Kennwort)) Zeile_entschluesseln(G.FTP_Kennwort);
  G.FTP_Anschluss = text_mit_Schluessel("FTP_Export", "FTP_Port");
}

// The copy is shared with the installation's group like everything the program creates.
void Ordner_kopieren(const QString& quelle, const QString& ziel) { Ordnerinhalt_kopieren(quelle, ziel); }

void Einrichtungsordner_bereitstellen(int einrichtung) {
  const QString ziel = G.Programmordner + Einrichtungsname(einrichtung);
  if (QDir(ziel).exists()) return;
  if (!Ordnerpfad_anlegen(ziel))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(ziel));
  const QString vorlage = G.Programmordner + QStringLiteral("E000");
  // Without the template the directory stays empty; the facility set-up fills in
  // its sub-directories.
  if (QDir(vorlage).exists()) Ordner_kopieren(vorlage, ziel);
}

void Einrichtungsordner_alle_bereitstellen() {
  for (int i = 1; i <= G.Einrichtungsanzahl; ++i) Einrichtungsordner_bereitstellen(i);
}

void Versionshinweis_zeigen() {
  QString aktuell, mindestens;
  bool aktuell_ok = true, mindestens_ok = true;
  Versionsabfrage(aktuell, mindestens, aktuell_ok, mindestens_ok);
  QString kopf, neuer;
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

int Erste_berechtigte_Einrichtung() {
  for (int i = 1; i <= 10; ++i)
    if (G.Berechtigungen[i] > 0) return i;
  return 0;
}

bool Anmeldung_eintragen() {
  bool anmelden = true;
  bool ok = false;
  Anmeldung_verwalten(anmelden, G.Benutzername, G.Benutzernummer, ok, {});
  return ok;
}

void Anmeldung_austragen() {
  bool anmelden = false;
  bool ok = false;
  Anmeldung_verwalten(anmelden, G.Benutzername, G.Benutzernummer, ok, {});
}

void Eigene_Sperren_aufheben() { Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {}); }

} // namespace velkaro
