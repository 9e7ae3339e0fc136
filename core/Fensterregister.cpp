/*
 * Lets code open a window by its kind without including the window's class. Fenster_registrieren
 * fills a program-wide map of opener functions and Fenster_zeigen looks the kind up and calls what
 * it finds, so registration has to come before the first opening.
 */
#include "core/Fensterregister.h"

#include "core/Meldungen.h"

#include <map>

namespace velkaro {
namespace {
std::map<Fensterart, Fensteroeffner>& register_() {
  static std::map<Fensterart, Fensteroeffner> r;
  return r;
}
} // namespace

QString Fenstername(Fensterart art) {
  switch (art) {
  case Fensterart::Kursbearbeitung: return QStringLiteral("Kursbearbeitung");
  case Fensterart::Kursart: return QStringLiteral("Kursstruktur");
  case Fensterart::Teilnehmer: return QStringLiteral("Teilnehmer");
  case Fensterart::Dozenten: return QStringLiteral("Dozenten");
  }
  return {};
}

void Fenster_registrieren(Fensterart art, Fensteroeffner oeffner) {
  // An empty function removes the entry, so Fenster_zeigen does not find one that would throw when
  // called.
  if (oeffner) register_()[art] = std::move(oeffner);
  else register_().erase(art);
}

int Fenster_zeigen(Fensterart art, QWidget* eltern, Aktivierbar* oeffner) {
  const auto it = register_().find(art);
  if (it == register_().end()) {
    Meldung(QStringLiteral("Das Fenster \"%1\" steht in diesem Programm nicht zur Verfügung.").arg(Fenstername(art)),
            Kritisch);
    if (oeffner) oeffner->aktivieren();
    return QDialog::Rejected;
  }
  // A copy: the window may register anew while it is open.
  const Fensteroeffner zeigen = it->second;
  return zeigen(eltern, oeffner);
}

} // namespace velkaro
