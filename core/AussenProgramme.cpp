#include "core/AussenProgramme.h"

#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace velkaro {
namespace {
Aussenantworter& antworter() {
  static Aussenantworter a;
  return a;
}

int starten(const QString& programm, const QStringList& argumente) {
  return QProcess::startDetached(programm, argumente) ? AussenOK : AussenKeinProgramm;
}

// xdg-open starts happily for a type no program is set up for and shows nothing;
// so the desktop is asked first whether it has one. Without xdg-mime only the
// launcher's own answer is left.
bool programm_eingerichtet(const QString& pfad) {
  const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) return true;
  // Without a display the desktop's programs cannot show anything either.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
  const QString typ = QMimeDatabase().mimeTypeForFile(pfad).name();
  QProcess frage;
  frage.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), typ});
  if (!frage.waitForFinished(10000)) {
    frage.kill();
    frage.waitForFinished();
    return true;
  }
  return frage.exitStatus() == QProcess::NormalExit && frage.exitCode() == 0 &&
         !frage.readAllStandardOutput().trimmed().isEmpty();
}

int desktop(const Aussenauftrag& a) {
  using Art = Aussenauftrag::Art;
  switch (a.art) {
  case Art::Oeffnen:
    if (!QFileInfo::exists(a.ziel)) return AussenDateiFehlt;
    if (!programm_eingerichtet(a.ziel)) return AussenKeinProgramm;
    // The launcher the desktop was just asked about; Qt's own way where there is none.
    if (const QString xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !xdg_open.isEmpty())
      return starten(xdg_open, {a.ziel});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(a.ziel)) ? AussenOK : AussenKeinProgramm;
  case Art::Drucken: {
    if (!QFileInfo::exists(a.ziel)) return AussenDateiFehlt;
    // The print system converts documents itself; there is no print verb per type.
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) return AussenKeinProgramm;
    return starten(lp, {QStringLiteral("--"), a.ziel});
  }
  case Art::Starten: return starten(a.ziel, a.argumente);
  case Art::Mailprogramm:
    return QDesktopServices::openUrl(QUrl(a.ziel, QUrl::StrictMode)) ? AussenOK : AussenKeinProgramm;
  case Art::Systeminformation:
    for (const char* name : {"hardinfo", "gnome-system-monitor", "kinfocenter"}) {
      const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
      if (!p.isEmpty()) return starten(p, {});
    }
    return AussenKeinProgramm;
  }
  return AussenKeinProgramm;
}

QString kodiert(const QString& text, const QByteArray& frei = {}) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, frei));
}
} // namespace

int Aussenprogramm(const Aussenauftrag& a) {
  if (antworter()) return antworter()(a);
  return desktop(a);
}

void Aussenantworter_setzen(Aussenantworter a) { antworter() = std::move(a); }

void Oeffnen_mit(const QString& pfad) {
  const QString programm = Datei_waehlen(Eingabeart::DateiOeffnen, QStringLiteral("Öffnen mit"),
                                         QStringLiteral("/usr/bin"), QStringLiteral("Programme (*)"));
  if (programm.isEmpty()) return;
  Aussenprogramm({Aussenauftrag::Art::Starten, programm, {pfad}});
}

void Ohne_Programm_melden(const QString& pfad, bool drucken) {
  const QFileInfo datei(pfad);
  const QString ordner = QDir::toNativeSeparators(datei.absolutePath());
  const QString text =
      (drucken ? QStringLiteral("Die Datei wurde erstellt, kann auf diesem Arbeitsplatz aber nicht gedruckt "
                                "werden: es ist kein Drucksystem eingerichtet.")
               : QStringLiteral("Die Datei wurde erstellt, kann auf diesem Arbeitsplatz aber nicht geöffnet "
                                "werden: für Dateien dieser Art ist kein Programm eingerichtet.")) +
      QStringLiteral("\n\nDatei:\t") + datei.fileName() + QStringLiteral("\nOrdner:\t") + ordner;
  // Desktops open folders through xdg-open, and only with a program set up for folders
  // (xdg-mime names it); tests record the call instead.
  if (!antworter() && (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() ||
                       !programm_eingerichtet(datei.absolutePath()))) {
    Hinweis(text);
    return;
  }
  const QString pfad_ordner = datei.absolutePath();
  Hinweis(text, QStringLiteral("&Ordner öffnen"), [pfad_ordner] {
    if (Aussenprogramm({Aussenauftrag::Art::Oeffnen, pfad_ordner, {}}) != AussenOK)
      Meldung(QStringLiteral("Der Ordner %1 konnte nicht geöffnet werden.").arg(QDir::toNativeSeparators(pfad_ordner)),
              Ausrufezeichen);
  });
}

void Datei_oeffnen(const QString& pfad) {
  const int r = Aussenprogramm({Aussenauftrag::Art::Oeffnen, pfad, {}});
  if (r == AussenDateiFehlt)
    Meldung(QStringLiteral("Die gewünschte Zieldatei konnte nicht gefunden werden. Aktion abgebrochen."), Kritisch);
  else if (r == AussenKeinProgramm) Ohne_Programm_melden(pfad);
}

void Datei_oeffnen_oder_drucken(const QString& datei, const QString& ordner, bool drucken, bool& oeffnen_mit) {
  if (drucken) oeffnen_mit = false;
  const QString pfad = ordner + datei;
  if (!oeffnen_mit) {
    const auto art = drucken ? Aussenauftrag::Art::Drucken : Aussenauftrag::Art::Oeffnen;
    const int r = Aussenprogramm({art, pfad, {}});
    if (r == AussenDateiFehlt) {
      Meldung(QStringLiteral("Die gesuchte Datei konnte nicht gefunden werden."), Kritisch);
      return;
    }
    if (r == AussenKeinProgramm) Ohne_Programm_melden(pfad, drucken);
    return;
  }
  Oeffnen_mit(pfad);
}

QString Mail_Link(const QString& adresse, const QString& betreff, const QString& text) {
  // Encoded, so that "&", "?", "#" or a line break in the text cannot cut the link.
  return QStringLiteral("mailto:") + kodiert(adresse, "@") + QStringLiteral("?Subject=") + kodiert(betreff) +
         QStringLiteral("&Body=") + kodiert(text);
}

void Mail_oeffnen(const QString& adresse, const QString& betreff, const QString& text) {
  Aussenprogramm({Aussenauftrag::Art::Mailprogramm, Mail_Link(adresse, betreff, text), {}});
}

void Mail_an_Person(const QString& adresse) {
  // Blanks around the address would end up inside the link.
  const QString an = adresse.trimmed();
  if (an.isEmpty()) {
    Meldung(QStringLiteral("Eine EMail kann nicht versendet werden, da keine EMail-Adresse erfaßt ist."), Kritisch);
    return;
  }
  int ergebnis = AussenKeinProgramm;
  try {
    ergebnis = Aussenprogramm(
        {Aussenauftrag::Art::Mailprogramm, Mail_Link(an, QString(), G.Einrichtungsnamen[0][1]), {}});
  } catch (const std::exception&) {
    ergebnis = AussenKeinProgramm;
  }
  if (ergebnis != AussenOK)
    Meldung(QStringLiteral("Ihr EMail-Programm konnte nicht korrekt aufgerufen werden, ein EMail-Direktversand "
                           "ist nicht möglich."),
            Information);
}

bool Systeminformation_starten() { return Aussenprogramm({Aussenauftrag::Art::Systeminformation, {}, {}}) == AussenOK; }

void Empfaengerdatei_Name(int art, QString& datei, const QString& ordner) {
  const QString platz = Rechnername();
  int64_t summe = 0;
  for (QChar c : platz) summe += c.unicode();
  for (QChar c : G.Benutzername) summe += c.unicode();
  if (art == 1) {
    // The sum alone lets "AB" and "BA" share a file; workstation and login in the
    // name keep each pair apart. "_" is encoded inside both, so it only separates.
    const QByteArray sonder = "_";
    datei = QStringLiteral("emp") + (QStringLiteral("00000") + QString::number(summe)).right(5) + u'_' +
            QString::fromLatin1(QUrl::toPercentEncoding(platz.toUpper(), {}, sonder)) + u'_' +
            QString::fromLatin1(QUrl::toPercentEncoding(G.Benutzername.toUpper(), {}, sonder)) + QStringLiteral(".dat");
  }
  datei = ordner + datei;
}

} // namespace velkaro
