#include "updater/Updatelauf.h"

#include "core/Anmeldung.h"
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Global.h"
#include "core/Texte.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Ini.h"
#include "core/Freigabe.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/Zahlwert.h"
#include "updater/Grund.h"
#include "updater/Schluesselwechsel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace velkaro::update {
namespace {

QString titel() { return QString::fromUtf8(Updatetitel); }

QString ordner(const QString& p) { return p.endsWith(u'/') ? p : p + u'/'; }

// A file or folder of the package or installation, found without regard to case.
QString finden(const QString& ordnerpfad, const QString& name) {
  return Datei_ohne_Gross_Klein(ordner(ordnerpfad) + name);
}

bool gibt_es(const QString& pfad) { return QFileInfo::exists(pfad); }

std::optional<QStringList> zeilen(const QString& pfad) {
  if (!QFileInfo(pfad).isFile()) return std::nullopt;
  return Ansi_Zeilen_lesen(pfad);
}

// Only what lies in the package as a plain file or folder is taken: a symbolic link (the
// entry itself or a folder above it) could bring any file of this machine into the
// installation, where all its users may read it.
void paketeintrag_pruefen(const QString& pfad) {
  const QString wurzel = QDir::cleanPath(QFileInfo(U.Quellordner).absoluteFilePath());
  QString p = QDir::cleanPath(QFileInfo(pfad).absoluteFilePath());
  if (!p.startsWith(wurzel + u'/'))
    throw DateiFehler(QStringLiteral("Die Datei %1 liegt nicht im Update und wird nicht übernommen.").arg(pfad));
  for (; p.size() > wurzel.size(); p = QFileInfo(p).path())
    if (QFileInfo(p).isSymLink())
      throw DateiFehler(
          QStringLiteral("%1 ist im Update eine symbolische Verknüpfung und wird nicht übernommen.").arg(p));
}

// Replaces the target through a new file and a rename, so that a running program keeps
// its old file and the next start finds the whole new one; the modes come along.
void ersetzen(const QString& quelle, const QString& ziel) {
  paketeintrag_pruefen(quelle);
  if (!QFileInfo(quelle).isFile()) throw DateiFehler(QStringLiteral("Die Datei %1 fehlt im Update.").arg(quelle));
  const QString neu = Arbeitsdatei(ziel);
  try {
    Datei_atomar_kopieren(quelle, neu);
    // The rights stay those of the installation's folder (its users' group may write);
    // a program of the package stays a program for whoever may read it.
    if (QFile::permissions(quelle) & QFileDevice::ExeOwner) {
      auto rechte = QFile::permissions(neu) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
      if (rechte & QFileDevice::ReadGroup) rechte |= QFileDevice::ExeGroup;
      if (rechte & QFileDevice::ReadOther) rechte |= QFileDevice::ExeOther;
      QFile::setPermissions(neu, rechte);
    }
    if (std::rename(QFile::encodeName(neu).constData(), QFile::encodeName(ziel).constData()) != 0)
      throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht ersetzt werden.").arg(ziel));
  } catch (...) {
    QFile::remove(neu);
    throw;
  }
}

// One file of a group: skipped when its mark is set (marke >= 0) or, with the source
// test, when the package lacks it; a failure is shown with the group's code.
void dateischritt(int code, const QString& name, const QString& quellordner, const QString& zielordner, int marke,
                  bool quelltest, int& GlobalFehler) {
  if (marke >= 0 && U.Datei_kopiert[marke] != 0) return;
  const QString quelle = finden(quellordner, name);
  if (quelltest && !QFileInfo(quelle).isFile()) return;
  if (marke >= 0) U.Datei_kopiert[marke] = 1;
  try {
    const QString vorhanden = finden(zielordner, name);
    ersetzen(quelle, gibt_es(vorhanden) ? vorhanden : ordner(zielordner) + name);
  } catch (const Fehler& f) {
    Fehlermeldung(code, f.meldung());
    GlobalFehler = 1;
  }
}

// The files of a package folder, by name pattern.
QStringList dateien(const QString& pfad, const QStringList& muster) {
  QDir d(pfad);
  d.setNameFilters(muster);
  d.setFilter(QDir::Files);
  return d.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void ordner_anlegen(const QString& pfad) {
  if (!Ordnerpfad_anlegen(pfad))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(pfad));
}

// Same contents, byte for byte.
bool gleich(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
  while (!fa.atEnd()) {
    if (fa.read(1 << 20) != fb.read(1 << 20)) return false;
  }
  return true;
}

// A rename, or across file systems a copy that is compared with its source before the
// source goes.
void verschieben(const QString& quelle, const QString& ziel) {
  if (std::rename(QFile::encodeName(quelle).constData(), QFile::encodeName(ziel).constData()) == 0) return;
  if (errno != EXDEV)
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden.").arg(quelle, ziel));
  if (QFileInfo(quelle).isDir()) {
    ordner_anlegen(ziel);
    Ordnerinhalt_kopieren(quelle, ziel);
    QDirIterator it(quelle, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString q = it.next();
      if (!gleich(q, ordner(ziel) + QDir(quelle).relativeFilePath(q)))
        throw DateiFehler(QStringLiteral("Die Kopie von %1 weicht vom Original ab.").arg(q));
    }
    QDir(quelle).removeRecursively();
    return;
  }
  Datei_atomar_kopieren(quelle, ziel);
  if (!gleich(quelle, ziel)) {
    QFile::remove(ziel);
    throw DateiFehler(QStringLiteral("Die Kopie von %1 weicht vom Original ab.").arg(quelle));
  }
  if (!QFile::remove(quelle))
    throw DateiFehler(QStringLiteral("Die Datei %1 konnte nicht entfernt werden.").arg(quelle));
}

std::function<void(const QString&)>& lauf_eingriff() {
  static std::function<void(const QString&)> e;
  return e;
}

// A step of the run that a later run builds on: written into the protocol, where a
// test may end the process.
void Lauf_Schritt(const QString& was) {
  Protokoll(was);
  if (lauf_eingriff()) lauf_eingriff()(was);
}

// The version that version.dat now records, for the protocol.
QString installierte_version() {
  const auto z = zeilen(U.Installationsordner + QStringLiteral("version.dat"));
  if (!z || z->isEmpty()) return QStringLiteral("keine Datei");
  int f = 0;
  return Zeile_dekodieren(z->front(), f);
}

// The change of the key for the run's login, once the new program is in place (or to
// finish one that a run cut off). False after a failure, which has been shown.
bool schluessel_wechseln(QString& neu) {
  const Im_Installationsordner hier;
  try {
    Lauf_Schritt(QStringLiteral("Der Datenbankschlüssel wird umgestellt."));
    neu = Schluessel_umstellen(U.Anmeldenummer, U.Anmeldekennwort, [](const QString& was) { Lauf_Schritt(was); });
    Umstellung_abschliessen();
    Lauf_Schritt(QStringLiteral("Der Datenbankschlüssel ist umgestellt und steht nicht mehr lesbar in Installation.ini."));
    return true;
  } catch (const Fehler& f) {
    Protokoll(QStringLiteral("Die Umstellung des Datenbankschlüssels ist fehlgeschlagen: %1").arg(f.meldung()));
    Meldung(QStringLiteral("Die Umstellung des Datenbankschlüssels ist fehlgeschlagen. Bitte wiederholen Sie das "
                           "Update, sobald niemand mehr mit Velkaro arbeitet.\n\n") +
                f.meldung(),
            Kritisch, titel());
    return false;
  }
}

// The mark of a facility whose compaction is still to come.
void marke_setzen(const QString& pfad) {
  const int fd = Datei_neu_anlegen(pfad);
  if (fd >= 0) ::close(fd);
}

// The compaction of a facility on the version, and its registrations' upgrade; the mark
// goes once the compaction went through.
void komprimieren(Laufwerte& l, const QString& name, const QString& D, const QString& P, const QString& offen) {
  Datenbank_komprimieren(l.Fehler, P, DB_Kennwort());
  if (l.Fehler != 0) {
    l.GlobalFehler = 1;
    Protokoll(QStringLiteral("%1: Die Komprimierung ist fehlgeschlagen.").arg(name));
  } else {
    QFile::remove(offen);
    Lauf_Schritt(QStringLiteral("%1: Komprimiert.").arg(name));
  }
  const QString A = finden(D, QString::fromLatin1(Anmeldedatenbank_Datei));
  if (QFileInfo(A).isFile() && !Anmeldedatenbank_aktualisieren(A)) {
    l.GlobalFehler = 1;
    Protokoll(QStringLiteral("%1: Die Anmeldungsdatenbank ist nicht umgestellt.").arg(name));
  }
}

bool klarer_schluessel() {
  const Im_Installationsordner hier;
  return !Klares_Installationskennwort(G.Programmordner).isEmpty();
}

void abbruch(const QString& was, const Fehler& f) {
  Meldung(was + QStringLiteral(" Das Programmupdate wurde abgebrochen.\n\n") + f.meldung(), Kritisch, titel());
}

} // namespace

void Lauf_Eingriff_setzen(std::function<void(const QString&)> e) { lauf_eingriff() = std::move(e); }

QString Anmeldungsfrage(const QString& einrichtung, const QString& anmeldungen) {
  return QStringLiteral("In der Einrichtung %1 sind an anderen Arbeitsplätzen noch angemeldet:\n\n%2\n\n"
                        "Wer dort noch mit Velkaro arbeitet, sollte das Programm jetzt beenden. Mit \"Ja\" wird "
                        "die Datenbank der Einrichtung trotzdem jetzt gesichert und umgestellt, auch während dort "
                        "noch gearbeitet wird; mit \"Nein\" endet das Update hier, und die Einrichtung bleibt "
                        "unverändert.\n\nMöchten Sie die Einrichtung %1 jetzt aktualisieren?")
      .arg(einrichtung, anmeldungen);
}

void Protokoll(const QString& zeile) {
  if (U.Installationsordner.isEmpty()) return;
  const QString pfad = U.Installationsordner + QString::fromLatin1(Protokolldatei);
  const QByteArray text =
      (QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + u' ' + zeile + u'\n').toUtf8();
  const bool neu = !QFileInfo::exists(pfad);
  const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (neu) Rechte_wie_Ordner(fd, pfad);
  // One write per line, so that lines of a run cut off stay whole.
  [[maybe_unused]] const ssize_t n = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
  ::close(fd);
}

bool Ist_Installation(const QString& o) {
  return QFileInfo(finden(o, QString::fromLatin1(Installationsmerkmal))).isFile();
}

QString Installation_suchen(const QStringList& orte, const QString& quellordner) {
  for (const QString& o : orte)
    if (Ist_Installation(o)) return ordner(o);
  return ordner(quellordner);
}

void Update_Initialisierung(int& Fehler, int& Umfang) {
  Fehler = 0;
  int dekodierfehler = 0;
  const auto z = zeilen(U.Quellordner + QStringLiteral("update.cfg"));
  bool ok = z && z->size() >= 2;
  QString servertyp;
  if (ok) {
    const QString umfang = Zeile_dekodieren((*z)[1], dekodierfehler);
    ok = !umfang.isEmpty();
    Umfang = static_cast<int>(zahlwert(umfang.mid(1).trimmed()).ganzzahl());
    if (z->size() >= 3) servertyp = Zeile_dekodieren((*z)[2], dekodierfehler);
  }
  U.Servertyp_Paket = Servertyp_Code(servertyp);
  if (!ok || dekodierfehler != 0) {
    Fehler = 40;
    Fehlermeldung(Fehler);
  }
}

void Versionsdatei_schreiben(const QString& pfad, const QString& erste_zeile, const QString& servertyp) {
  Ansi_Zeilen_schreiben(
      pfad, {erste_zeile, Zeile_kodieren(QString::fromLatin1(Reservierte_Zeile)), Zeile_kodieren(servertyp)});
}

std::optional<int64_t> Datenbankversion(const QString& datenbank) {
  std::optional<int64_t> v;
  try {
    {
      auto db = Datenbank::oeffnen(datenbank, DB_Kennwort());
      Abfrage q(*db, QStringLiteral("PRAGMA user_version;"));
      if (q.naechste()) v = q.zahl(0);
    }
  } catch (const Fehler&) {
    v.reset();
  }
  Datenbank::schliessen(datenbank);
  return v;
}

std::pair<int64_t, int64_t> Datenbankversionen(const QString& installationsordner) {
  std::optional<int64_t> niedrigste;
  int64_t hoechste = 0;
  for (int i = 1; i <= 10; ++i) {
    const QString pfad = finden(ordner(installationsordner) + Einrichtungsname(i), QStringLiteral("velkaro.mdb"));
    if (!QFileInfo(pfad).isFile()) continue;
    const int64_t v = Datenbankversion(pfad).value_or(0);
    niedrigste = std::min(niedrigste.value_or(v), v);
    hoechste = std::max(hoechste, v);
  }
  return {niedrigste.value_or(0), hoechste};
}

QString Fremde_Anmeldungen(const QString& installationsordner, const QDate& heute, int einrichtung) {
  // The sign-on file is read where the installation is, not where this program started.
  const QString vorher = G.Programmordner;
  G.Programmordner = ordner(installationsordner);
  std::vector<Anmeldeeintrag> eintraege;
  try {
    eintraege = Anmeldungen_lesen();
  } catch (...) {
    G.Programmordner = vorher;
    throw;
  }
  G.Programmordner = vorher;
  QStringList zeilen;
  const QString hier = Rechnername().toUpper();
  for (const Anmeldeeintrag& e : eintraege) {
    if (e.arbeitsplatz.trimmed().isEmpty() || e.arbeitsplatz.trimmed().toUpper() == hier) continue;
    if (!e.einrichtung.trimmed().isEmpty() && e.einrichtung.trimmed().toInt() != einrichtung) continue;
    const QDate seit = QDate::fromString(e.datum.trimmed(), QStringLiteral("dd.MM.yyyy"));
    zeilen << QStringLiteral("%1, %2, seit %3 %4").arg(e.arbeitsplatz, e.benutzer, e.datum, e.uhrzeit) +
                  (seit.isValid() && seit < heute
                       ? QStringLiteral(" (von einem früheren Tag: vermutlich übrig geblieben von einem Programm, "
                                        "das nicht beendet wurde, oder von einem Absturz)")
                       : QString());
  }
  return zeilen.join(u'\n');
}

void Version_bestimmen(int Modus, int& Fehler, std::array<int64_t, 3>& Version, std::array<QString, 3>& Version_komplett,
                       const std::array<QString, 3>& datei, int& UpdateUmfang, std::array<int, 3>& ServerTyp) {
  Fehler = 0;
  Version = {};
  const auto dekodieren = [&Fehler](const QString& zeile) -> std::optional<QString> {
    const QString t = Zeile_dekodieren(zeile, Fehler);
    if (Fehler == 0) return t;
    Fehlermeldung(Fehler);
    return std::nullopt;
  };
  // The installation: without a readable file it counts as the first version.
  bool mit_version = false;
  if (const auto z = zeilen(datei[1]); z && z->size() >= 2) {
    const auto v = dekodieren((*z)[0]);
    if (!v) return;
    if (!dekodieren((*z)[1])) return;
    Version_komplett[1] = *v;
    Version[1] = Versionsnummer(*v);
    mit_version = !v->trimmed().isEmpty();
    if (z->size() >= 3) {
      const auto s = dekodieren((*z)[2]);
      if (!s) return;
      ServerTyp[1] = Servertyp_Code(*s);
    }
  }
  // Without a version (the file is written last, so a run ended before it) the
  // installation is as old as its oldest facility, and the run is never taken for one
  // of the same version; but a database newer than the package keeps it out.
  int64_t neueste_datenbank = 0;
  if (!mit_version) {
    const auto [niedrigste, hoechste] = Datenbankversionen(U.Installationsordner);
    neueste_datenbank = hoechste;
    Version[1] = niedrigste >= 1'000'000 ? niedrigste : 0;
    Version_komplett[1] = Version[1] != 0 ? Versionstext(Version[1]) : QStringLiteral("01.00.0000");
  }
  const auto z = zeilen(datei[2]);
  if (!z || z->size() < 2) {
    Fehler = 10;
    ServerTyp[2] = 0;
    Fehlermeldung(Fehler);
    return;
  }
  const auto v = dekodieren((*z)[0]);
  if (!v) return;
  Version_komplett[2] = *v;
  Version[2] = Versionsnummer(*v);
  if (z->size() >= 3) {
    const auto s = dekodieren((*z)[2]);
    if (!s) return;
    ServerTyp[2] = Servertyp_Code(*s);
  }
  if (Modus != 1) return;
  if (Version[1] < 1'000'000) Version[1] = 1;
  if (neueste_datenbank > Version[2]) Version[1] = neueste_datenbank;
  if (Version[2] < Version[1]) {
    Fehler = 11;
    Fehlermeldung(Fehler);
  } else if (Version[2] == Version[1] && mit_version) {
    if (UpdateUmfang == 2) {
      UpdateUmfang = 22;
    } else if (UpdateUmfang == 3 || UpdateUmfang == 4 || UpdateUmfang == 12) {
      Fehler = 12;
      Fehlermeldung(Fehler);
    }
  }
}

void Version_aktuell(int& Fehler, int UpDate, const std::array<QString, 3>& Version_komplett, int GlobalFehler) {
  Fehler = 0;
  U.Servertyp_Paket = 0;
  if (const auto z = zeilen(U.Quellordner + QStringLiteral("update.cfg")); z && z->size() >= 3) {
    int f = 0;
    const QString s = Zeile_dekodieren((*z)[2], f);
    if (f == 0) U.Servertyp_Paket = Servertyp_Code(s);
  }
  const QString pfad = U.Installationsordner + QStringLiteral("version.dat");
  QString erste;
  QString servertyp = QStringLiteral("FileServer");
  if (gibt_es(pfad)) {
    const auto z = zeilen(pfad);
    if (!z) {
      Fehler = 30;
      Fehlermeldung(Fehler);
      return;
    }
    erste = z->value(0).trimmed();
    if (z->size() >= 3) {
      int f = 0;
      const QString s = Zeile_dekodieren((*z)[2], f);
      if (f == 0 && Servertyp_Code(s) != 0) servertyp = s;
    }
  }
  if (U.Servertyp_Paket == 1) servertyp = QStringLiteral("FileServer");
  if (U.Servertyp_Paket == 2) servertyp = QStringLiteral("TerminalServer");
  if (UpDate != 1) return;
  if (U.Datei_kopiert[1] == 1 && GlobalFehler == 0) erste = Zeile_kodieren(Version_komplett[2].trimmed());
  // An empty version would later count as the first one; without one to keep, the
  // installation gets its file from the run that goes through.
  int leer = 0;
  if (Zeile_dekodieren(erste, leer).trimmed().isEmpty()) return;
  try {
    Versionsdatei_schreiben(pfad, erste, servertyp);
  } catch (const velkaro::Fehler& f) {
    Fehler = 30;
    Fehlermeldung(Fehler, f.meldung());
  }
}

void Dateien_kopieren(int& GlobalFehler, int& Fehler, int Umfang) {
  Fehler = 0;
  if (Umfang <= 1) return;
  const QString S = U.Quellordner;
  const QString T = U.Installationsordner;
  if (Umfang != 22) {
    dateischritt(101, QString::fromLatin1(Programmdatei), S, T, 1, false, GlobalFehler);
    dateischritt(104, QString::fromUtf8(Uebernahmeprogramm), S, T, 4, true, GlobalFehler);
    const QString icons = finden(S, QStringLiteral("icons"));
    if (QFileInfo(icons).isDir()) {
      try {
        ordner_anlegen(T + QStringLiteral("icons"));
        for (const QString& name : dateien(icons, {QStringLiteral("*")}))
          dateischritt(116, name, icons, T + QStringLiteral("icons"), -1, false, GlobalFehler);
      } catch (const velkaro::Fehler& f) {
        Fehlermeldung(116, f.meldung());
        GlobalFehler = 1;
      }
    }
    const QString vorlagen = finden(S, QStringLiteral("vorlagen"));
    const QStringList vorlagendateien = QFileInfo(vorlagen).isDir()
                                            ? dateien(vorlagen, {QStringLiteral("*.doc*"), QStringLiteral("*.DOC*")})
                                            : QStringList();
    for (int i = 0; i <= 10; ++i) {
      const QString D = T + Einrichtungsname(i) + u'/';
      if (!QFileInfo(D).isDir()) continue;
      // The lock file's template goes to the first facility only.
      dateischritt(106, QStringLiteral("netz.new"), S, D, 6, true, GlobalFehler);
      // A facility's registrations are never replaced.
      if (QFileInfo(finden(S, QString::fromLatin1(Anmeldedatenbank_Datei))).isFile() &&
          !gibt_es(finden(D, QString::fromLatin1(Anmeldedatenbank_Datei))))
        dateischritt(120, QString::fromLatin1(Anmeldedatenbank_Datei), S, D, -1, true, GlobalFehler);
      if (!vorlagendateien.isEmpty()) {
        try {
          ordner_anlegen(D + QStringLiteral("vorlagen"));
          for (const QString& name : vorlagendateien)
            dateischritt(117, name, vorlagen, D + QStringLiteral("vorlagen"), -1, false, GlobalFehler);
        } catch (const velkaro::Fehler& f) {
          Fehlermeldung(117, f.meldung());
          GlobalFehler = 1;
        }
      }
    }
    // The program opens its manual below the program folder.
    const QString handbuch = finden(S, QStringLiteral("handbuch"));
    if (QFileInfo(handbuch).isDir()) {
      try {
        ordner_anlegen(T + QStringLiteral("handbuch"));
        dateischritt(183, QStringLiteral("handbuch.pdf"), handbuch, T + QStringLiteral("handbuch"), 83, true,
                     GlobalFehler);
      } catch (const velkaro::Fehler& f) {
        Fehlermeldung(183, f.meldung());
        GlobalFehler = 1;
      }
    }
  }
  if (Umfang == 3 && U.Datei_kopiert[25] == 0) {
    const QString vorhanden = finden(T, QString::fromLatin1(Benutzerdatei_Installation));
    const bool ersetzen_ok =
        !QFileInfo(vorhanden).isFile() ||
        Meldung(QStringLiteral("Das Update ersetzt die Benutzerdatei user.dat dieser Installation durch die "
                               "des Updates. Die bisherige Datei wird vorher im Ordner sicherung aufbewahrt.\n\n"
                               "Damit gehen die Zugänge der bisherigen Benutzer verloren: ihre hinterlegten "
                               "Datenbankschlüssel gehören zu ihren Passwörtern, nicht zu denen der Benutzer des "
                               "Updates. Wer danach keinen Zugang hat, erhält ihn von einem Administrator, der sich "
                               "noch anmelden kann, oder über den Wartungszugang.\n\n"
                               "Möchten Sie die Benutzerdatei jetzt ersetzen?"),
                JaNein + Frage, titel()) == AntwortJa;
    if (ersetzen_ok) {
      try {
        if (QFileInfo(vorhanden).isFile()) {
          ordner_anlegen(T + QStringLiteral("sicherung"));
          Datei_atomar_kopieren(vorhanden,
                                T + QStringLiteral("sicherung/") + QString::fromLatin1(Benutzerdatei_Installation));
        }
        U.Datei_kopiert[25] = 1;
        ersetzen(finden(S, QString::fromLatin1(Benutzerdatei_Paket)),
                 QFileInfo(vorhanden).isFile() ? vorhanden : T + QString::fromLatin1(Benutzerdatei_Installation));
      } catch (const velkaro::Fehler& f) {
        Fehlermeldung(125, f.meldung());
        GlobalFehler = 1;
      }
    }
  }
  Fehler = 0;
}

bool Einrichtung_umziehen() {
  const QString T = U.Installationsordner;
  const QString E = T + QStringLiteral("E001/");
  if (gibt_es(T + QStringLiteral("E001"))) return true;
  // What has been moved goes back after a failure, so that the installation stays
  // whole in its one folder and a new run tries again.
  std::vector<std::pair<QString, QString>> verschoben;
  try {
    ordner_anlegen(E);
    // The names as the program opens them in a facility.
    for (const char* name : {"velkaro.mdb", "Kursvorwahl.dat", "netz.dat", "netz.new", "Stamm.dat"}) {
      const QString quelle = finden(T, QString::fromLatin1(name));
      if (!QFileInfo(quelle).isFile()) continue;
      verschieben(quelle, E + QString::fromLatin1(name));
      verschoben.emplace_back(quelle, E + QString::fromLatin1(name));
    }
    for (const char* name : {"vorlagen", "temp", "sicherung", "export", "daten", "data"}) {
      const QString quelle = finden(T, QString::fromLatin1(name));
      if (QFileInfo(quelle).isDir()) {
        verschieben(quelle, E + QString::fromLatin1(name));
        verschoben.emplace_back(quelle, E + QString::fromLatin1(name));
      }
    }
    for (const char* name : {"vorlagen", "temp", "sicherung", "export", "daten", "data"})
      ordner_anlegen(E + QString::fromLatin1(name));
    Ordner_sichern(T);
    Ordner_sichern(E);
  } catch (const Fehler& f) {
    QString zurueck;
    for (auto it = verschoben.rbegin(); it != verschoben.rend(); ++it) {
      try {
        verschieben(it->second, it->first);
      } catch (const Fehler& g) {
        zurueck += u'\n' + g.meldung();
      }
    }
    if (zurueck.isEmpty()) QDir(E).removeRecursively();
    abbruch(QStringLiteral("Die Installation konnte nicht in den Einrichtungsordner E001 verschoben werden."),
            zurueck.isEmpty() ? f : Fehler(f.meldung() + zurueck));
    return false;
  }
  return true;
}

bool Vorlageeinrichtung_anlegen() {
  const QString ziel = U.Installationsordner + QStringLiteral("E000");
  if (gibt_es(ziel)) return true;
  try {
    const QString quelle = finden(U.Quellordner, QStringLiteral("E000"));
    const bool mit_quelle = QFileInfo(quelle).isDir();
    if (mit_quelle) {
      paketeintrag_pruefen(quelle);
      QDirIterator it(quelle, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) paketeintrag_pruefen(it.next());
    }
    ordner_anlegen(ziel);
    if (mit_quelle) Ordnerinhalt_kopieren(quelle, ziel);
    for (const char* name : {"vorlagen", "temp", "sicherung", "export", "daten", "data"})
      if (!QFileInfo(finden(ziel, QString::fromLatin1(name))).isDir())
        ordner_anlegen(ziel + u'/' + QString::fromLatin1(name));
  } catch (const Fehler& f) {
    abbruch(QStringLiteral("Die Vorlageneinrichtung E000 konnte nicht angelegt werden."), f);
    return false;
  }
  return true;
}

namespace {

// The question, the package's scope and both versions; false when the run ends here.
bool lauf_beginnen(Laufwerte& l) {
  if (Meldung(QStringLiteral("Möchten Sie das Programmupdate jetzt durchführen?"), JaNein + Frage, titel()) != AntwortJa)
    return false;
  U.Datei_kopiert = {};
  l = Laufwerte{};
  Update_Initialisierung(l.Fehler, l.Umfang);
  if (l.Fehler != 0) {
    Fehlermeldung(41);
    return false;
  }
  l.datei[1] = U.Installationsordner + QStringLiteral("version.dat");
  l.datei[2] = U.Quellordner + QStringLiteral("update.cfg");
  Version_bestimmen(1, l.Fehler, l.Version, l.Version_komplett, l.datei, l.Umfang, l.ServerTyp);
  return l.Fehler == 0;
}

// Where locks would not keep the workstations out, nothing is backed up or changed.
bool freigabe_sicher(const QString& ordner) {
  const QString unsicher = Freigabe_pruefen(ordner);
  if (!unsicher.isEmpty()) Meldung(unsicher, Kritisch, titel());
  return unsicher.isEmpty();
}

// The folders keep the workstations out, and a login opens the databases.
bool zugang_pruefen(const Laufwerte& l) {
  if (!freigabe_sicher(U.Installationsordner)) return false;
  // Nothing of the databases is touched without a login that opens them.
  // Only a run that brings the program changes the key.
  if (!Zugang_erfragen(l.Umfang >= 2 && l.Umfang != 22)) return false;
  // A facility folder may lie elsewhere through a link or a mount of its own.
  for (int i = 0; i <= 10; ++i) {
    const QString D = U.Installationsordner + Einrichtungsname(i);
    if (QFileInfo(D).isDir() && !freigabe_sicher(D)) return false;
  }
  return true;
}

// A change of the key that a run cut off is finished first: some databases hold the
// new key already, and the program that needs it is in place.
bool begonnenen_wechsel_beenden(QString& neuer_schluessel) {
  bool begonnen = false;
  {
    const Im_Installationsordner hier;
    begonnen = Begonnener_Schluessel().has_value();
  }
  if (!begonnen) return true;
  if (U.Anmeldenummer < 0) {
    Meldung(QStringLiteral("Eine Umstellung des Datenbankschlüssels wurde begonnen und nicht beendet. Bitte "
                           "wiederholen Sie das Update mit der Anmeldung eines Administrators oder des "
                           "Wartungszugangs."),
            Kritisch, titel());
    return false;
  }
  if (schluessel_wechseln(neuer_schluessel)) return true;
  Protokoll(QStringLiteral("Das Update konnte nicht ordnungsgemäß installiert werden."));
  Meldung(QStringLiteral("Das Update konnte nicht ordnungsgemäß installiert werden."), Kritisch, titel());
  return false;
}

// Versions after 07.02.0000 keep every facility in a folder of its own.
bool einrichtungsordner_anlegen(const Laufwerte& l) {
  const bool ein_ordner = l.Version[2] > 7'020'000 && l.Version[1] < 7'019'999;
  return !ein_ordner || (Einrichtung_umziehen() && Vorlageeinrichtung_anlegen());
}

// Scratch files of a run that was cut off go before anything else is written.
void arbeitsdateien_entfernen() {
  for (int i = 0; i <= 10; ++i) {
    const QString D = U.Installationsordner + Einrichtungsname(i) + u'/';
    if (!QFileInfo(D).isDir()) continue;
    Arbeitsdateien_aufraeumen(D);
    Arbeitsdateien_aufraeumen(Sicherungsordner(D));
  }
  Arbeitsdateien_aufraeumen(U.Installationsordner);
}

// A damaged database is neither backed up over a sound backup nor upgraded; nothing
// of the update is done until it is mended.
bool datenbanken_unbeschaedigt() {
  for (int i = 0; i <= 10; ++i) {
    const QString P = finden(U.Installationsordner + Einrichtungsname(i), QStringLiteral("velkaro.mdb"));
    if (QFileInfo(P).isFile() && !Datenbank_unbeschaedigt(P, DB_Kennwort(), titel())) {
      Protokoll(QStringLiteral("%1: Die Datenbank ist beschädigt; das Update wurde abgebrochen.").arg(P));
      return false;
    }
  }
  return true;
}

// Each facility by its own version.
bool noch_alt(const QString& P, int64_t ziel) { return Datenbankversion(P).value_or(0) < ziel; }

// A facility that a cut-off run has brought up already keeps its backup of the state
// before the update; a compaction still to come is made up for.
void schon_auf_dem_stand(Laufwerte& l, const QString& name, const QString& D, const QString& P, const QString& offen) {
  if (!QFileInfo::exists(offen)) {
    Protokoll(QStringLiteral("%1: Die Datenbank ist bereits auf dem Stand %2.").arg(name, l.Version_komplett[2]));
    return;
  }
  Protokoll(QStringLiteral("%1: Die Komprimierung eines abgebrochenen Laufs wird nachgeholt.").arg(name));
  komprimieren(l, name, D, P, offen);
}

// Users at other workstations would keep working while the tables change; the
// template facility is nobody's working place. False when the run stops here.
bool anmeldungen_bestaetigt(Laufwerte& l, int i, const QString& name) {
  QString angemeldet;
  try {
    if (i != 0) angemeldet = Fremde_Anmeldungen(U.Installationsordner, QDate::currentDate(), i);
  } catch (const velkaro::Fehler& f) {
    angemeldet = f.meldung();
  }
  if (angemeldet.isEmpty()) return true;
  Protokoll(QStringLiteral("%1: Angemeldet: %2").arg(name, QString(angemeldet).replace(u'\n', QStringLiteral("; "))));
  // Yes: the user has made sure that nobody works there, or takes the risk; the
  // facility is updated.
  if (Meldung(Anmeldungsfrage(name, angemeldet), JaNein + Frage, titel()) != AntwortJa) {
    l.GlobalFehler = 1;
    Protokoll(QStringLiteral("Abgebrochen bei %1.").arg(name));
    return false;
  }
  Protokoll(QStringLiteral("%1: Fortgesetzt trotz der Anmeldungen.").arg(name));
  return true;
}

// Without a backup the facility's database is left as it is; the user decides whether
// the run goes on with the others.
bool trotz_fehlender_sicherung_weiter(Laufwerte& l, const QString& name) {
  l.GlobalFehler = 1;
  Protokoll(QStringLiteral("%1: Die Sicherung ist fehlgeschlagen; die Datenbank bleibt unverändert.").arg(name));
  const bool weiter = Meldung(QStringLiteral("Bei der Datenbanksicherung trat ein schwerwiegender Fehler auf. "
                                             "Vermutlich ist die Datenbank durch angemeldete Anwender gesperrt. "
                                             "In einem solchen Fall kann das Programmupdate nicht fehlerfrei durchgeführt "
                                             "werden, dabei kann es zu schwerwiegenden Programmfehler kommen.\n\n"
                                             "Möchten Sie trotzdem mit dem Programmupdate fortfahren?"),
                              JaNein + Frage, titel()) == AntwortJa;
  // GlobalFehler stays set: the run was stopped.
  if (!weiter) Protokoll(QStringLiteral("Abgebrochen bei %1.").arg(name));
  return weiter;
}

// The backup, the upgrade and the compaction of one facility; false when the run stops there.
bool einrichtung_aktualisieren(Laufwerte& l, int i) {
  const QString D = U.Installationsordner + Einrichtungsname(i) + u'/';
  if (!QFileInfo(D).isDir()) return true;
  const QString name = Einrichtungsname(i);
  const QString P = finden(D, QStringLiteral("velkaro.mdb"));
  // Set from the upgrade until the compaction is done: a run cut off in between leaves
  // the facility on the version, and the next run compacts it still.
  const QString offen = Sicherungsordner(D) + QLatin1String(Komprimierung_offen);
  if (!noch_alt(P, l.Version[2])) {
    schon_auf_dem_stand(l, name, D, P, offen);
    return true;
  }
  const QString passwort = DB_Kennwort();
  if (!anmeldungen_bestaetigt(l, i, name)) return false;
  Lauf_Schritt(QStringLiteral("%1: Sicherung beginnt.").arg(name));
  Datenbank_sichern(l.Fehler, P, passwort);
  if (l.Fehler != 0) return trotz_fehlender_sicherung_weiter(l, name);
  Lauf_Schritt(QStringLiteral("%1: Gesichert als %2.").arg(name, Sicherungsordner(D) + QLatin1String(Sicherung_vor_Update)));
  marke_setzen(offen);
  if (!Datenbank_aktualisieren(P, passwort, l.Version[2])) {
    l.GlobalFehler = 1;
    Protokoll(QStringLiteral("%1: Die Umstellung der Datenbank ist fehlgeschlagen.").arg(name));
  } else {
    Lauf_Schritt(QStringLiteral("%1: Die Datenbank ist auf dem Stand %2.").arg(name, l.Version_komplett[2]));
  }
  komprimieren(l, name, D, P, offen);
  return true;
}

bool einrichtungen_aktualisieren(Laufwerte& l) {
  for (int i = 0; i <= 10; ++i)
    if (!einrichtung_aktualisieren(l, i)) return false;
  return true;
}

// The facilities whose databases are not on the version yet.
QStringList noch_alte_einrichtungen(int64_t ziel) {
  QStringList zurueck;
  for (int i = 0; i <= 10; ++i) {
    const QString D = U.Installationsordner + Einrichtungsname(i);
    if (QFileInfo(D).isDir() && noch_alt(finden(D, QStringLiteral("velkaro.mdb")), ziel)) zurueck << Einrichtungsname(i);
  }
  return zurueck;
}

// The clear key goes only once every facility is on the version and the new program,
// which opens them with the wrapped key, has replaced the old one, which knows only
// the clear key; until then the old program keeps working where nothing changed.
void schluessel_nach_dem_programm(Laufwerte& l, QString& neuer_schluessel) {
  if (!klarer_schluessel() || U.Anmeldenummer < 0) return;
  if (U.Datei_kopiert[1] == 1 && l.GlobalFehler == 0) {
    if (!schluessel_wechseln(neuer_schluessel)) l.GlobalFehler = 1;
  } else {
    Protokoll(QStringLiteral("Das Programm wurde nicht ersetzt; der Datenbankschlüssel bleibt unverändert."));
  }
}

// No readable password stays in the user file kept or brought, once none is needed
// for the change of the key.
void kennwoerter_hashen(Laufwerte& l) {
  if (klarer_schluessel()) return;
  try {
    Benutzerkennwoerter_hashen();
  } catch (const velkaro::Fehler& f) {
    Meldung(f.meldung(), Kritisch, titel());
    l.GlobalFehler = 1;
  }
}

// The program files, the key and version.dat, last.
void programm_einsetzen(Laufwerte& l, const QString& ini, QString& neuer_schluessel) {
  // From now on the program opens every database with the new pages first.
  INI_schreiben(QStringLiteral("Datenbank"), QString::fromLatin1(Seitengroesse_Schluessel),
                QString::number(Seitengroesse_neu), ini);
  DB_Seitengroesse_einstellen(ini);
  Lauf_Schritt(QStringLiteral("Dateien werden kopiert."));
  Dateien_kopieren(l.GlobalFehler, l.Fehler, l.Umfang);
  if (l.Fehler != 0) l.GlobalFehler = 1;
  schluessel_nach_dem_programm(l, neuer_schluessel);
  kennwoerter_hashen(l);
  Lauf_Schritt(l.GlobalFehler != 0 ? QStringLiteral("Nicht alle Dateien wurden kopiert.")
                                   : QStringLiteral("Dateien kopiert."));
  Version_aktuell(l.Fehler, 1, l.Version_komplett, l.GlobalFehler);
  if (l.Fehler != 0) l.GlobalFehler = 1;
  Lauf_Schritt(QStringLiteral("version.dat: %1").arg(installierte_version()));
}

// The new program only comes with every facility on its version: it cannot work
// with an older database, the old program not with a newer one.
void programm_zurueckhalten(Laufwerte& l, const QStringList& zurueck) {
  l.GlobalFehler = 1;
  const QString text = QStringLiteral("Die Datenbanken der Einrichtungen %1 sind noch nicht auf dem Stand %2. "
                                      "Das Programm wurde deshalb nicht ersetzt. Bitte wiederholen Sie das "
                                      "Update, sobald dort niemand mehr arbeitet.")
                           .arg(zurueck.join(QStringLiteral(", ")), l.Version_komplett[2]);
  Protokoll(text);
  Meldung(text, Kritisch, titel());
}

void schlussmeldung(const Laufwerte& l, const QString& neuer_schluessel) {
  // The new key is shown once, for the administrator to keep apart from the installation.
  if (!neuer_schluessel.isEmpty()) Meldung(Notfallschluessel_Hinweis(neuer_schluessel), Information, titel());
  const QString ohne_anmeldung =
      U.Anmeldung_abgebrochen && klarer_schluessel() ? QStringLiteral("\n\n") + Hinweis_ohne_Anmeldung() : QString();
  const bool gescheitert = l.GlobalFehler != 0;
  QString schluss;
  if (gescheitert)
    schluss = QStringLiteral("Das Update konnte nicht ordnungsgemäß installiert werden.");
  else if (l.Umfang == 1)
    schluss = QStringLiteral("Das UpDate wurde ordnungsgemäß durchgeführt, die entsprechenden "
                             "Programmdateien wurde nicht kopiert.");
  else
    schluss = QStringLiteral("Das Update wurde ordnungsgemäß installiert.");
  schluss += ohne_anmeldung;
  Protokoll(QString(schluss).replace(u'\n', u' '));
  Meldung(schluss, gescheitert ? Kritisch : Information, titel());
}

} // namespace

void Update_durchfuehren(Laufwerte& l) {
  if (!lauf_beginnen(l) || !zugang_pruefen(l)) return;
  QString neuer_schluessel;
  if (!begonnenen_wechsel_beenden(neuer_schluessel) || !einrichtungsordner_anlegen(l)) return;
  const QString ini = U.Installationsordner + QStringLiteral("Installation.ini");
  DB_Seitengroesse_einstellen(ini);
  arbeitsdateien_entfernen();
  Protokoll(QStringLiteral("Update von %1 auf %2 (Umfang %3) aus %4")
                .arg(l.Version_komplett[1], l.Version_komplett[2])
                .arg(l.Umfang)
                .arg(U.Quellordner));
  if (!datenbanken_unbeschaedigt() || !einrichtungen_aktualisieren(l)) return;
  if (const QStringList zurueck = noch_alte_einrichtungen(l.Version[2]); zurueck.isEmpty())
    programm_einsetzen(l, ini, neuer_schluessel);
  else
    programm_zurueckhalten(l, zurueck);
  schlussmeldung(l, neuer_schluessel);
}

} // namespace velkaro::update
