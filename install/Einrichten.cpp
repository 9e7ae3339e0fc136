// Lays out a Velkaro installation, or gives an existing one its maintenance login:
//   velkaro-einrichten ZIEL [--demo] [--einrichtungen N] [--schluesseldatei DATEI] [--ohne-handbuch]
//                           [--wartung NAME [--wartung-kennwortdatei DATEI]]
//   velkaro-einrichten ZIEL --wartung NAME [--wartung-kennwortdatei DATEI] [--bisherige-kennwortdatei DATEI]
//   velkaro-einrichten ZIEL --wartung NAME [--wartung-kennwortdatei DATEI] --notfallschluessel [DATEI]
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"
#include "core/Benutzerdatei.h"
#include "updater/Grund.h"
#include "updater/Schluesselwechsel.h"
#include "updater/Updatelauf.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/Zugang.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace velkaro;

namespace {

const char* const Aufruf =
    "Aufruf: velkaro-einrichten ZIELORDNER [--demo] [--einrichtungen N] [--schluesseldatei DATEI]\n"
    "                           [--ohne-handbuch]\n"
    "                           [--wartung NAME [--wartung-kennwortdatei DATEI]]\n"
    "        velkaro-einrichten ZIELORDNER --wartung NAME [--wartung-kennwortdatei DATEI]\n"
    "                           [--bisherige-kennwortdatei DATEI]\n"
    "        velkaro-einrichten ZIELORDNER --wartung NAME [--wartung-kennwortdatei DATEI]\n"
    "                           --notfallschluessel [DATEI]\n"
    "Ohne --schluesseldatei erzeugt das Programm einen zufälligen Datenbankschlüssel und zeigt ihn\n"
    "einmal als Notfallschlüssel an. Steht der Schlüssel einer Installation noch lesbar in\n"
    "Installation.ini, gibt --wartung ihren Datenbanken einen neuen Schlüssel. Mit --notfallschluessel\n"
    "(aus der DATEI oder am Terminal erfragt) richtet es den Wartungszugang auch ohne die\n"
    "Schlüsseldateien wieder ein.\n"
    "Ohne --wartung-kennwortdatei (--bisherige-kennwortdatei) wird das Kennwort des Wartungszugangs\n"
    "(das bisherige) am Terminal erfragt.\n";

// One line typed at the terminal without showing it.
std::string verdeckt_lesen(const char* aufforderung) {
  std::fputs(aufforderung, stderr);
  std::fflush(stderr);
  termios alt{};
  tcgetattr(STDIN_FILENO, &alt);
  termios still = alt;
  still.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &still);
  std::string zeile;
  std::getline(std::cin, zeile);
  tcsetattr(STDIN_FILENO, TCSANOW, &alt);
  std::fputs("\n", stderr);
  return zeile;
}

// The first line of a file, without its line end.
QString erste_zeile(const QString& datei) {
  QFile f(datei);
  if (!f.open(QIODevice::ReadOnly))
    throw Fehler(QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(datei));
  QString text = QString::fromUtf8(f.readAll());
  const qsizetype ende = text.indexOf(u'\n');
  if (ende >= 0) text.truncate(ende);
  if (text.endsWith(u'\r')) text.chop(1);
  return text;
}

// A password from the file, or typed at the terminal (twice when it is a new one).
QString kennwort_holen(const QString& datei, const char* aufforderung, bool neu) {
  if (!datei.isEmpty()) return erste_zeile(datei);
  if (!isatty(STDIN_FILENO))
    throw Fehler(QStringLiteral("Das Kennwort des Wartungszugangs wird am Terminal erfragt oder mit "
                                "--wartung-kennwortdatei (--bisherige-kennwortdatei) aus einer Datei gelesen."));
  const QString erstes = QString::fromStdString(verdeckt_lesen(aufforderung));
  if (!neu) return erstes;
  const QString zweites = QString::fromStdString(verdeckt_lesen("Kennwort wiederholen: "));
  if (erstes != zweites) throw Fehler(QStringLiteral("Die beiden Kennwörter stimmen nicht überein."));
  return erstes;
}

// Checks the maintenance login's name and takes its password, before anything is written.
QString wartungskennwort_pruefen(const QString& name, const QString& kennwortdatei) {
  // The sign-on dialog takes nothing shorter than two characters.
  if (name.size() < 2)
    throw Fehler(QStringLiteral("Der Name des Wartungszugangs muss mindestens 2 Zeichen lang sein."));
  const QString grund = Einstellungswert_Fehler(name);
  if (!grund.isEmpty())
    throw Fehler(QStringLiteral("Der Name des Wartungszugangs kann nicht verwendet werden: %1.").arg(grund));
  const QString kennwort = kennwort_holen(kennwortdatei, "Kennwort des Wartungszugangs: ", true);
  // Its hash lies where every member of the installation's group reads it.
  if (const QString mangel = Wartungskennwort_Mangel(kennwort); !mangel.isEmpty())
    throw Fehler(QStringLiteral("Das Kennwort des Wartungszugangs kann nicht verwendet werden: %1. Es muss mindestens "
                                "%2 Zeichen lang sein und aus verschiedenen Zeichen bestehen.")
                     .arg(mangel)
                     .arg(Wartungskennwort_Mindestlaenge));
  return kennwort;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  QTextStream out(stdout);
  // No windows here: what the program would show goes to the terminal.
  Meldungsantworter_setzen([&err](const QString& text, int, const QString&) {
    err << text << "\n";
    err.flush();
    return 1;
  });
  if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
    err << Aufruf;
    return 2;
  }
  Installationsvorgaben v;
  v.programmordner = QDir(args[0]).absolutePath();
  QString wartung, kennwortdatei, bisherige, schluesseldatei, notfalldatei;
  bool einrichtungen_gegeben = false;
  bool notfall = false;
  bool demo = false;
  // The manual's own build draws its pictures on a scratch installation before there is a manual.
  bool ohne_handbuch = false;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool mit_wert = i + 1 < args.size();
    if (a == u"--demo") {
      demo = true;
      v.demojahr = QDate::currentDate().year();
    } else if (a == u"--ohne-handbuch") {
      ohne_handbuch = true;
    } else if (a == u"--einrichtungen" && mit_wert) {
      v.einrichtungen = args[++i].toInt();
      einrichtungen_gegeben = true;
    } else if (a == u"--wartung" && mit_wert) {
      wartung = args[++i];
    } else if (a == u"--wartung-kennwortdatei" && mit_wert) {
      kennwortdatei = args[++i];
    } else if (a == u"--bisherige-kennwortdatei" && mit_wert) {
      bisherige = args[++i];
    } else if (a == u"--notfallschluessel") {
      notfall = true;
      if (mit_wert && !args[i + 1].startsWith(QLatin1String("--"))) notfalldatei = args[++i];
    } else if (a == u"--schluesseldatei" && mit_wert) {
      schluesseldatei = args[++i];
    } else if (!a.startsWith(QLatin1String("--"))) {
      // A password on the command line stands in the process list and the shell's history.
      err << "Der Datenbankschlüssel wird nicht auf der Befehlszeile angegeben: das Programm erzeugt ihn, "
             "oder --schluesseldatei liest ihn aus einer Datei.\n"
          << Aufruf;
      return 2;
    } else {
      err << "Unbekannte Angabe: " << a << "\n" << Aufruf;
      return 2;
    }
  }
  G.Programmordner = v.programmordner + u'/';
  // In a laid-out installation only the maintenance login is set; without one the tool
  // goes on to refuse the folder as any other that holds an installation.
  const bool nur_wartung = QFileInfo::exists(Installationsdatei()) && !wartung.isEmpty();
  if (notfall && !nur_wartung) {
    err << "Der Notfallschlüssel stellt den Wartungszugang einer angelegten Installation wieder her: "
        << "velkaro-einrichten ZIELORDNER --wartung NAME --notfallschluessel.\n" << Aufruf;
    return 2;
  }
  if (nur_wartung && (demo || einrichtungen_gegeben || ohne_handbuch || !schluesseldatei.isEmpty())) {
    err << "In " << v.programmordner << " liegt schon eine Installation; nur ihr Wartungszugang kann "
        << "neu eingerichtet werden.\n" << Aufruf;
    return 2;
  }
  if (demo) {
    // Two facilities, so that the facility choice can be tried.
    if (!einrichtungen_gegeben) v.einrichtungen = 2;
    // Both lines differ: the user administration shows only the second one.
    v.namen = {QStringLiteral("Volkshochschule Musterstadt"), QStringLiteral("Kurse Musterstadt"),
               QStringLiteral("Musikschule Musterdorf"), QStringLiteral("Kurse Musterdorf")};
  }
  if (v.einrichtungen < 1 || v.einrichtungen > 10) {
    err << "Eine Installation hat 1 bis 10 Einrichtungen.\n";
    return 2;
  }
  const bool erzeugt = schluesseldatei.isEmpty();
  try {
    if (nur_wartung) {
      // Installation.ini is rewritten only where the workstations' locks meet.
      if (const QString unsicher = Freigabe_pruefen(v.programmordner); !unsicher.isEmpty()) throw Fehler(unsicher);
      QString schluessel = Klares_Installationskennwort(G.Programmordner);
      if (notfall) {
        // The way back when the key files are lost: the key the administrator kept apart.
        const QString text = notfalldatei.isEmpty()
                                 ? kennwort_holen({}, "Notfallschlüssel: ", false)
                                 : erste_zeile(notfalldatei);
        schluessel = update::Notfallschluessel_lesen(text);
        if (!update::Schluessel_oeffnet(schluessel))
          throw Fehler(QStringLiteral("Der Notfallschlüssel öffnet die Datenbanken dieser Installation nicht; der "
                                      "Wartungszugang bleibt, wie er ist."));
        const QString kennwort = wartungskennwort_pruefen(wartung, kennwortdatei);
        Wartungszugang_schreiben(wartung, kennwort, schluessel);
        out << "Wartungszugang " << wartung << " mit dem Notfallschlüssel eingerichtet in " << v.programmordner
            << ". Die Benutzer ohne Zugang erhalten in der Benutzerverwaltung ein neues Passwort.\n";
        return 0;
      }
      if (!schluessel.isEmpty()) {
        // Everyone of the group could read the clear key: the databases get a new one. The
        // program of an older version knows only the clear key and keeps it until the update.
        const auto z = Ansi_Zeilen_lesen(G.Programmordner + QStringLiteral("version.dat"));
        int dekodierfehler = 0;
        const QString version = z && !z->isEmpty() ? update::Zeile_dekodieren(z->front(), dekodierfehler) : QString();
        if (update::Versionsnummer(version) < Programmversion_Nummer())
          throw Fehler(QStringLiteral("Die Installation hat die Version %1; ihr Programm öffnet die Datenbanken nur "
                                      "mit dem lesbaren Schlüssel. Bitte führen Sie zuerst das Update auf %2 durch "
                                      "(VLUpdate): es stellt den Schlüssel dabei um.")
                           .arg(version.isEmpty() ? QStringLiteral("unbekannt") : version,
                                update::Versionstext(Programmversion_Nummer())));
        const QString kennwort = wartungskennwort_pruefen(wartung, kennwortdatei);
        Benutzertabelle benutzer;
        int fehlgeschlagen = 0;
        Benutzer_lesen(benutzer, fehlgeschlagen);
        const QStringList ohne = update::Ohne_Zugang_nach_Umstellung(benutzer, 0);
        const QString neu = update::Schluessel_umstellen(0, kennwort);
        Wartungszugang_schreiben(wartung, kennwort, neu);
        update::Umstellung_abschliessen();
        out << "Wartungszugang " << wartung << " eingerichtet in " << v.programmordner
            << "; die Datenbanken haben einen neuen Schlüssel.\n";
        if (!ohne.isEmpty())
          out << "Ohne Zugang, bis ihnen in der Benutzerverwaltung ein neues Passwort gegeben wird: "
              << ohne.join(QStringLiteral(", ")) << "\n";
        out << "\n" << update::Notfallschluessel_Hinweis(neu) << "\n";
        return 0;
      }
      // The key from the present maintenance login.
      const QString alt = kennwort_holen(bisherige, "Bisheriges Kennwort des Wartungszugangs: ", false);
      try {
        schluessel = Schluessel_fuer_Wartung(alt);
      } catch (const Fehler&) {
        throw Fehler(QStringLiteral("Das bisherige Kennwort des Wartungszugangs ist falsch, oder die Schlüsseldateien "
                                    "fehlen; der Wartungszugang bleibt, wie er ist. Ohne sie richtet "
                                    "--notfallschluessel den Wartungszugang wieder ein."));
      }
      const QString kennwort = wartungskennwort_pruefen(wartung, kennwortdatei);
      Wartungszugang_schreiben(wartung, kennwort, schluessel);
      out << "Wartungszugang " << wartung << " eingerichtet in " << v.programmordner << "\n";
      return 0;
    }
    v.passwort = erzeugt ? Schluessel_erzeugen() : erste_zeile(schluesseldatei);
    Installation_vorpruefen(v);
    const QString kennwort = wartung.isEmpty() ? QString() : wartungskennwort_pruefen(wartung, kennwortdatei);
    // Whatever fails after this takes back all that was written, so the folder is as before.
    Anlagerueckbau rueckbau(v.programmordner);
    Installation_anlegen(v);
    // The updater compares its package with this; without it any package, an older one
    // too, would pass.
    update::Versionsdatei_schreiben(v.programmordner + QStringLiteral("/version.dat"),
                                    update::Zeile_kodieren(update::Versionstext(Programmversion_Nummer())),
                                    QStringLiteral("FileServer"));
    // The manual is built beside the tools (build/handbuch).
    const QString handbuch =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../handbuch/handbuch.pdf"));
    if (ohne_handbuch) {
      // Nothing to say: leaving it out was asked for.
    } else if (QFileInfo(handbuch).isFile()) {
      Handbuch_einlegen(v.programmordner, handbuch);
    } else {
      err << "Das Handbuch " << handbuch << " fehlt; die Installation hat keines.\n";
    }
    if (!wartung.isEmpty()) Wartungszugang_schreiben(wartung, kennwort, v.passwort);
    if (demo) {
      // The demo signs on as its administrator (README).
      Benutzertabelle benutzer;
      benutzer.Namen[1][1] = QStringLiteral("Administrator");
      benutzer.Namen[1][2] = QStringLiteral("demo");
      benutzer.Ebenen[1] = 1;
      benutzer.Einrichtungen[1] = -1;
      benutzer.Leseflags[1] = 1;
      Benutzer_mit_Schluesseln_schreiben(benutzer, {{1, QStringLiteral("demo")}}, v.passwort);
    }
    // Once a login holds the key wrapped, it stands nowhere in the clear.
    if (!wartung.isEmpty() || demo) Klares_Installationskennwort_entfernen(G.Programmordner);
    rueckbau.behalten();
  } catch (const Fehler& f) {
    err << f.meldung() << "\n";
    return 1;
  } catch (const std::exception& f) {
    err << "Die Installation ist gescheitert: " << f.what() << "\n";
    return 1;
  }
  out << "Installation angelegt in " << v.programmordner << "\n";
  // The way back when the key files are lost; a key from a file the administrator has.
  if (erzeugt && !demo) out << "\n" << update::Notfallschluessel_Hinweis(v.passwort) << "\n\n";
  if (wartung.isEmpty() && !demo)
    out << "Noch kann sich niemand anmelden, und der Datenbankschlüssel steht bis dahin lesbar in "
           "Installation.ini: einen Wartungszugang gibt velkaro-einrichten ZIELORDNER --wartung NAME.\n";
  return 0;
}
