#include "core/Datenbankkennwort.h"

#include "core/Ini.h"

namespace velkaro {
namespace {
QString installationsdatei(const QString& programmordner) {
  return programmordner + (programmordner.endsWith(u'/') ? QString() : QStringLiteral("/")) +
         QStringLiteral("Installation.ini");
}
} // namespace

QString Installationskennwort(const QString& programmordner) {
  return INI_lesen(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), {}, installationsdatei(programmordner));
}

void Installationskennwort_festlegen(const QString& programmordner, const QString& passwort) {
  INI_schreiben(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), passwort, installationsdatei(programmordner));
}

} // namespace velkaro
