/*
 * Finds, stores and removes the key that opens an installation's databases. The key comes from one
 * of two places: a map shared by the whole process and guarded by a mutex, or the line in
 * Installation.ini in the program folder. Lookup asks the map first, so a remembered key wins over
 * the one in the file.
 */
#include "core/Datenbankkennwort.h"

#include "core/Ini.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace velkaro {
namespace {
QString installationsdatei(const QString& programmordner) {
  return programmordner + (programmordner.endsWith(u'/') ? QString() : QStringLiteral("/")) +
         QStringLiteral("Installation.ini");
}

const QString Abschnitt = QStringLiteral("Datenbank");
const QString Schluessel = QStringLiteral("Passwort");

// Unwrapped keys of this run by installation folder.
struct Gemerkt {
  QMutex sperre;
  QHash<QString, QString> schluessel;
};
Gemerkt& gemerkt() {
  static Gemerkt g;
  return g;
}
// Brings every spelling of a folder to one map key: "/opt/v/" and "/opt/x/../v" both become
// "/opt/v". Storing and looking up must both go through it, or a remembered key is not found.
QString ordnername(const QString& programmordner) { return QDir::cleanPath(QDir(programmordner).absolutePath()); }
} // namespace

QString Installationskennwort(const QString& programmordner) {
  {
    // The inner block releases the mutex before the ini file is read, so slow file access does not
    // hold up other threads. An empty remembered key counts as found too.
    Gemerkt& g = gemerkt();
    const QMutexLocker halten(&g.sperre);
    const auto it = g.schluessel.constFind(ordnername(programmordner));
    if (it != g.schluessel.cend()) return *it;
  }
  return Klares_Installationskennwort(programmordner);
}

void Installationskennwort_festlegen(const QString& programmordner, const QString& passwort) {
  INI_schreiben(Abschnitt, Schluessel, passwort, installationsdatei(programmordner));
}

void Installationskennwort_merken(const QString& programmordner, const QString& schluessel) {
  Gemerkt& g = gemerkt();
  const QMutexLocker halten(&g.sperre);
  g.schluessel.insert(ordnername(programmordner), schluessel);
}

bool Installationskennwort_im_Klartext(const QString& programmordner) {
  return Ini_Abbild(installationsdatei(programmordner)).wert(Abschnitt, Schluessel).has_value();
}

QString Klares_Installationskennwort(const QString& programmordner) {
  return INI_lesen(Abschnitt, Schluessel, {}, installationsdatei(programmordner));
}

void Klares_Installationskennwort_entfernen(const QString& programmordner) {
  INI_entfernen(Abschnitt, Schluessel, installationsdatei(programmordner));
}

} // namespace velkaro
