#pragma once
#include <QString>

namespace velkaro {

// The one place that knows which password opens an installation's databases: the
// program, the updater and the installation tool all go through these two, so the
// key can move elsewhere without touching them. The folder is the program directory
// (with or without a trailing "/"); empty when the installation keeps no password.
QString Installationskennwort(const QString& programmordner);
void Installationskennwort_festlegen(const QString& programmordner, const QString& passwort);

} // namespace velkaro
