#include "core/Anmeldung.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Texte.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <exception>

namespace velkaro {
namespace {

constexpr int Feldplaetze = 9; // index 0 unused, seven fields and one for the rest
constexpr int Hoechstens_Felder = 7;

QString Kopfzeile() { return QString::fromLatin1(Anmeldedatei_Kopf); }

// Every workstation serialises on the lower-case name, whatever spelling the file has.
QString Sperrpfad() { return G.Programmordner + QStringLiteral("login.dat"); }

std::vector<QString> Felder(const QString& zeile, int& anzahl) {
  std::vector<QString> f(Feldplaetze);
  Zeile_zerlegen(f, zeile, 9, anzahl);
  return f;
}

QString Lesefehler(const QString& pfad) {
  return QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(pfad);
}

// The content of login.dat without the entries of login at platz; gefunden tells
// whether there were any.
QStringList Ohne_Eintraege(const QString& pfad, const QString& login, const QString& platz, bool& gefunden) {
  gefunden = false;
  QStringList neu{Kopfzeile()};
  if (!QFileInfo::exists(pfad)) return neu;
  QFile::setPermissions(pfad, QFile::permissions(pfad) | QFile::WriteOwner | QFile::WriteUser);
  const auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen || zeilen->isEmpty()) throw DateiFehler(Lesefehler(pfad));
  for (qsizetype i = 1; i < zeilen->size(); ++i) {
    int anzahl = 0;
    const auto f = Felder(zeilen->at(i), anzahl);
    if (anzahl > Hoechstens_Felder) throw DateiFehler(Lesefehler(pfad));
    if (f[1].toUpper() == platz.toUpper() && f[2].toUpper() == login.toUpper()) {
      gefunden = true;
      continue;
    }
    neu << zeilen->at(i);
  }
  return neu;
}

// The facility entered, so that the updater asks only about the facilities in use.
QString Eigene_Einrichtung() { return G.Einrichtung_Nr > 0 ? QString::number(G.Einrichtung_Nr) : QString(); }

QString Eigener_Eintrag() {
  return QStringList{Rechnername().toUpper(),
                     G.Benutzername.toUpper(),
                     QString::number(G.Benutzernummer),
                     QString::number(G.Berechtigungen[0]),
                     G.Tagesdatum,
                     QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                     Eigene_Einrichtung()}
      .join(u'\t');
}

QString Uebernahmefrage(const QString& platz) {
  return QStringLiteral("Für die verwendeten Anmeldedaten\n\nUser\t") + G.Benutzername + QStringLiteral("\nRechner\t") +
         platz +
         QStringLiteral("\n\nexistiert noch eine Programmanmeldung. Eine nochmalige Anmeldung ist nicht "
                        "möglich. Wenn Sie sich trotzdem mit diesen Logindaten anmelden, übernehmen Sie alle "
                        "bestehenden Netzwerksperren der alten Anmeldung. Das gleichzeitige Arbeiten mit "
                        "denselben Benutzerdaten führt zu Datenkonflikten und Datenverlusten.\n\n"
                        "Möchten Sie mit der Anmeldung fortfahren und Velkaro trotzdem starten?");
}

} // namespace

QString Anmeldedatei() { return Datei_ohne_Gross_Klein(Sperrpfad()); }

void Anmeldung_verwalten(bool& anmelden, const QString& login, int benutzernummer, bool& ok,
                         const QString& arbeitsplatz) {
  ok = false;
  try {
    const QString platz = arbeitsplatz.isEmpty() ? Rechnername() : arbeitsplatz;
    bool gefunden = false;
    {
      // Read, change and rewrite under one lock, so no workstation loses another's line.
      Dateisperre sperre(Sperrpfad());
      QStringList neu = Ohne_Eintraege(Anmeldedatei(), login, platz, gefunden);
      // The maintenance login (user number 0) takes its old entry over without a question.
      const bool fragen = anmelden && gefunden && G.Benutzernummer != 0;
      if (!fragen) {
        if (anmelden) neu << Eigener_Eintrag();
        Ansi_Zeilen_schreiben(Anmeldedatei(), neu);
        ok = true;
        return;
      }
    }
    // The question may stand for long, so it is asked without holding the file,
    // and the file is read afresh for the takeover.
    if (Meldung(Uebernahmefrage(platz), Frage + JaNein) != AntwortJa) {
      anmelden = false;
      return;
    }
    Dateisperre sperre(Sperrpfad());
    QStringList neu = Ohne_Eintraege(Anmeldedatei(), login, platz, gefunden);
    neu << Eigener_Eintrag();
    Ansi_Zeilen_schreiben(Anmeldedatei(), neu);
    ok = true;
  } catch (const std::exception& e) {
    // A file held too long by another workstation is named, so the user knows whom to ask.
    const auto* belegt = dynamic_cast<const Sperrzeitfehler*>(&e);
    Meldung(QStringLiteral("Bei der Anmeldung trat ein Fehler auf. Bitte beenden Sie Velkaro und "
                           "starten Sie die Software erneut.") +
                (belegt ? QStringLiteral("\n\n") + belegt->meldung() : QString()),
            Kritisch);
    ok = false;
  }
}

void Anmeldung_Berechtigung_nachtragen() {
  Dateisperre sperre(Sperrpfad());
  const QString pfad = Anmeldedatei();
  const auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen || zeilen->isEmpty()) throw DateiFehler(Lesefehler(pfad));
  QStringList neu = *zeilen;
  const QString platz = Rechnername().toUpper();
  const QString login = G.Benutzername.toUpper();
  for (qsizetype i = 1; i < neu.size(); ++i) {
    QStringList f = neu[i].split(u'\t');
    if (f.size() < 4 || f[0].toUpper() != platz || f[1].toUpper() != login) continue;
    f[3] = QString::number(G.Berechtigungen[0]);
    while (f.size() < 7) f << QString();
    f[6] = Eigene_Einrichtung();
    neu[i] = f.join(u'\t');
  }
  if (neu != *zeilen) Ansi_Zeilen_schreiben(pfad, neu);
}

std::vector<Anmeldeeintrag> Anmeldungen_lesen() {
  std::vector<Anmeldeeintrag> eintraege;
  const QString pfad = Anmeldedatei();
  if (!QFileInfo::exists(pfad)) return eintraege;
  const auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen) throw DateiFehler(Lesefehler(pfad));
  for (qsizetype i = 1; i < zeilen->size(); ++i) {
    int anzahl = 0;
    const auto f = Felder(zeilen->at(i), anzahl);
    eintraege.push_back({f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  }
  return eintraege;
}

bool Anmeldeeintrag_loeschen(const Anmeldeeintrag& e) {
  bool anmelden = false, ok = false;
  Anmeldung_verwalten(anmelden, e.benutzer, 0, ok, e.arbeitsplatz);
  return ok;
}

void Anmeldungen_alle_loeschen() {
  Dateisperre sperre(Sperrpfad());
  Ansi_Zeilen_schreiben(Anmeldedatei(), {Kopfzeile()});
}

} // namespace velkaro
