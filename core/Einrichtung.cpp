/*
 * Reads the installation's settings and switches the program over to one facility, with the
 * results kept in the shared state G. Installation_lesen fills the name lines that
 * Einrichtung_einrichten later copies to index 0, so it has to run first. The switch checks the
 * directory, creates the subdirectories, moves the database path and then reads the institution
 * data. A directory that cannot be created ends the switch with a DateiFehler.
 */
#include "core/Einrichtung.h"

#include "core/Datenbank.h"
#include "core/Fehler.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Stammdaten.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/Zahlwert.h"

#include <QDir>

namespace velkaro {
namespace {
QString mitSchraegstrich(const QString& p) { return p.endsWith(u'/') ? p : p + u'/'; }

void anlegen(const QString& pfad) {
  if (!Ordner_anlegen(pfad))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(pfad));
}
} // namespace

QString Installationsdatei() { return G.Programmordner + QStringLiteral("Installation.ini"); }

void Installation_lesen() {
  const Ini_Abbild ini(Installationsdatei());
  const QString abschnitt = QStringLiteral("Einrichtungen");
  const int64_t anzahl = zahlwert(ini.lesen(abschnitt, QStringLiteral("Anzahl"), QStringLiteral("1"))).ganzzahl();
  // Clamped before the narrowing cast, so a huge value cannot wrap: 0 gives 1, 25 gives 10. The
  // upper bound matches the ten name slots filled below, which are read whatever the count is.
  G.Einrichtungsanzahl = static_cast<int>(std::clamp<int64_t>(anzahl, 1, 10));
  for (int i = 1; i <= 10; ++i) {
    const QString e = Einrichtungsname(i);
    G.Einrichtungsnamen[i][1] = ini.lesen(abschnitt, e + QStringLiteral("_Zeile1"), {});
    G.Einrichtungsnamen[i][2] = ini.lesen(abschnitt, e + QStringLiteral("_Zeile2"), {});
  }
}

QString Einrichtungsname(int einrichtung) {
  // Padded to three digits, then cut to the last three: 7 gives "E007", 1234 gives "E234".
  return u'E' + QString::number(einrichtung).rightJustified(3, u'0').right(3);
}

void Einrichtung_einrichten(int einrichtung) {
  // Kept before the path is overwritten below, to know which connection to close.
  const QString alterPfad = G.Datenbankpfad;
  // The directory follows G.Einrichtung_Nr, which must be set before the call; the parameter picks
  // only the names and rights.
  const QString ordner = G.Programmordner + Einrichtungsname(G.Einrichtung_Nr) + u'/';
  // A link or a mount of its own can put a facility on another file system than the
  // program directory; its records locks and database must meet the others' as well.
  if (const QString unsicher = Freigabe_pruefen(ordner); !unsicher.isEmpty()) throw DateiFehler(unsicher);
  // No path in G is assigned before this point, so a refused directory leaves those of the
  // previous facility in place.
  G.Einrichtungsordner = ordner;
  QString eltern = G.Einrichtungsordner;
  QString unbenutzt;
  Unterverzeichnis_anlegen(eltern, QStringLiteral("daten"), unbenutzt);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("vorlagen"), G.Vorlagenordner);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("temp"), G.Tempordner);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("data"), G.Bankdateiordner);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("Mailausgang"), unbenutzt);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("FTP"), unbenutzt);
  Unterverzeichnis_anlegen(eltern, QStringLiteral("Anmeldungen"), G.Anmeldungsordner);
  Unterverzeichnis_anlegen(G.Anmeldungsordner, QStringLiteral("Archiv"), G.Archivordner);
  // Index 0 holds the facility in use. A number outside 0 to 10 leaves its old names and rights
  // standing.
  if (einrichtung >= 0 && einrichtung <= 10) {
    G.Einrichtungsnamen[0][1] = G.Einrichtungsnamen[einrichtung][1];
    G.Einrichtungsnamen[0][2] = G.Einrichtungsnamen[einrichtung][2];
    G.Berechtigungen[0] = G.Berechtigungen[einrichtung];
  }
  G.Datenbankpfad = G.Einrichtungsordner + QStringLiteral("velkaro.mdb");
  // The previous facility's connection is not needed any more.
  if (!alterPfad.isEmpty() && alterPfad != G.Datenbankpfad) Datenbank::schliessen(alterPfad);
  bool fehlt = false;
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
  // Whoever enters the facility first after a crash finds it whole again.
  Unterbrochenes_beheben();
}

void Unterverzeichnis_anlegen(QString& eltern, const QString& name, QString& pfad) {
  // The caller's own variable gains the trailing slash as well, so later calls with the same
  // parent can append to it directly.
  eltern = mitSchraegstrich(eltern);
  anlegen(eltern + name + u'/');
  pfad = eltern + name + u'/';
}

void Verzeichnis_anlegen(const QString& basis, QString& ergebnis, QString& unter) {
  // Parents come first, and the search starts at 1 to skip the root slash: "/a/b/" creates "/a/",
  // then "/a/b/".
  for (int p = basis.indexOf(u'/', 1); p >= 0; p = basis.indexOf(u'/', p + 1)) anlegen(basis.left(p + 1));
  if (unter.endsWith(u'/')) unter.chop(1);
  const QString voll = mitSchraegstrich(basis) + unter;
  anlegen(voll);
  ergebnis = mitSchraegstrich(voll);
}

} // namespace velkaro
