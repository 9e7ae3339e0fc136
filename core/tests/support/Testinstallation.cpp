#include "core/tests/support/Testinstallation.h"

#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "install/Anlage.h"

#include <stdexcept>

namespace velkaro::test {

Testinstallation::Testinstallation(bool demodaten, int einrichtungen) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  Datenbank::alle_schliessen();
  G = Global{};
  Installationsvorgaben v;
  v.programmordner = dir_.path() + QStringLiteral("/programm");
  v.passwort = QString::fromLatin1(Passwort);
  v.einrichtungen = einrichtungen;
  v.demodaten = demodaten;
  v.namen = {QStringLiteral("Testschule"), QStringLiteral("Zweite Zeile")};
  Installation_anlegen(v);
  G.Programmordner = v.programmordner + u'/';
  G.Profilordner = dir_.path() + QStringLiteral("/profil/");
  G.Datenbankpasswort = v.passwort;
  G.Tagesdatum = QStringLiteral("26.12.2026");
  G.Benutzername = QStringLiteral("TESTER");
  G.Benutzernummer = 1;
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  G.Programmtitel = QStringLiteral("Velkaro");
  Meldungstexte_setzen();
  Installation_lesen();
  G.Einrichtung_Nr = 1;
  G.Berechtigungen[1] = 1;
  Einrichtung_einrichten(1);
}

Testinstallation::~Testinstallation() { Datenbank::alle_schliessen(); }

QString Testinstallation::programmordner() const { return G.Programmordner; }
QString Testinstallation::einrichtungsordner() const { return G.Einrichtungsordner; }

Meldungsrekorder::Meldungsrekorder() {
  Meldungsantworter_setzen([this](const QString& text, int stil, const QString&) {
    meldungen_.push_back({text, stil});
    if (!antworten_.empty()) {
      const int a = antworten_.front();
      antworten_.pop_front();
      return a;
    }
    return (stil & 0x7) == JaNein ? static_cast<int>(AntwortJa) : static_cast<int>(AntwortOK);
  });
}

Meldungsrekorder::~Meldungsrekorder() { Meldungsantworter_setzen({}); }

void Meldungsrekorder::antworten(std::initializer_list<int> a) { antworten_.insert(antworten_.end(), a); }

QStringList Meldungsrekorder::texte() const {
  QStringList t;
  for (const auto& m : meldungen_) t << m.text;
  return t;
}

} // namespace velkaro::test
