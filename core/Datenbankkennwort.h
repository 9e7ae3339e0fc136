#pragma once
#include <QString>

namespace velkaro {

// The one place that knows which password opens an installation's databases: the
// program, the updater and the installation tool all go through these, so the key can
// move elsewhere without touching them. The folder is the program directory (with or
// without a trailing "/"). The key is the one a login of this run unwrapped for that
// installation, or else the one an older installation still keeps in the clear in
// Installation.ini; empty when neither is known.
QString Installationskennwort(const QString& programmordner);
// Keeps the key in Installation.ini in the clear, as older installations and the tests'
// installations do; a new installation takes it out again once a login holds it.
void Installationskennwort_festlegen(const QString& programmordner, const QString& passwort);
// The key a login unwrapped, for the rest of the run.
void Installationskennwort_merken(const QString& programmordner, const QString& schluessel);
// Whether Installation.ini still holds the key's line (an empty one: databases without key).
bool Installationskennwort_im_Klartext(const QString& programmordner);
// Only the one kept in the clear; empty when none is.
QString Klares_Installationskennwort(const QString& programmordner);
// Takes it out of Installation.ini. Throws DateiFehler.
void Klares_Installationskennwort_entfernen(const QString& programmordner);

} // namespace velkaro
