// Lays out a Velkaro installation: velkaro-einrichten ZIEL PASSWORT [--demo] [--einrichtungen N]
#include "core/Fehler.h"
#include "core/Global.h"
#include "install/Anlage.h"
#include "shell/Benutzerdatei.h"
#include "shell/Login.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace velkaro;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  if (args.size() < 2) {
    err << "Aufruf: velkaro-einrichten ZIELORDNER DATENBANKPASSWORT [--demo] [--einrichtungen N]\n";
    return 2;
  }
  Installationsvorgaben v;
  v.programmordner = QDir(args[0]).absolutePath();
  v.passwort = args[1];
  for (int i = 2; i < args.size(); ++i) {
    if (args[i] == u"--demo") v.demodaten = true;
    else if (args[i] == u"--einrichtungen" && i + 1 < args.size()) v.einrichtungen = args[++i].toInt();
  }
  if (v.demodaten) v.namen = {QStringLiteral("Volkshochschule Musterstadt"), QStringLiteral("Kursverwaltung")};
  try {
    Installation_anlegen(v);
    G.Programmordner = v.programmordner + u'/';
    // The maintenance login that every installation has always known.
    Wartungszugang_schreiben(QStringLiteral("QVT"), QStringLiteral("9527"));
    if (v.demodaten) {
      // The demo signs on as its administrator (README).
      Benutzertabelle benutzer;
      benutzer.Namen[1][1] = QStringLiteral("Administrator");
      benutzer.Namen[1][2] = QStringLiteral("demo");
      benutzer.Ebenen[1] = 1;
      benutzer.Einrichtungen[1] = -1;
      benutzer.Leseflags[1] = 1;
      Benutzer_schreiben(benutzer);
    }
  } catch (const Fehler& f) {
    err << f.meldung() << "\n";
    return 1;
  }
  QTextStream(stdout) << "Installation angelegt in " << v.programmordner << "\n";
  return 0;
}
