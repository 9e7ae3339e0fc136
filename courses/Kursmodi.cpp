#include "courses/Kursmodi.h"

#include <vector>

namespace velkaro {
namespace {
QStringList reihe(const char* name, int von, int bis) {
  QStringList l;
  for (int i = von; i <= bis; ++i) l << QStringLiteral("%1(%2)").arg(QString::fromUtf8(name)).arg(i);
  return l;
}

bool erfuellt(Freigabe f, const Kurslage& l) {
  switch (f) {
  case Freigabe::Aus: return false;
  case Freigabe::An: return true;
  case Freigabe::NichtSollgestellt: return !l.sollgestellt;
  case Freigabe::NichtAbgerechnet: return !l.abgerechnet;
  case Freigabe::GruppeGewaehlt: return l.gruppe_gewaehlt;
  case Freigabe::DozentGewaehlt: return l.dozent_gewaehlt;
  case Freigabe::Ebene4: return l.ebene >= 1 && l.ebene <= 4;
  case Freigabe::Ebene3: return l.ebene >= 1 && l.ebene <= 3;
  case Freigabe::Ebene3MitTeilnehmern: return l.ebene >= 1 && l.ebene <= 3 && l.teilnehmer_vorhanden;
  }
  return false;
}
} // namespace

const std::vector<Modusregel>& Kursmodustabelle() {
  using F = Freigabe;
  static const std::vector<Modusregel> tabelle = {
      {reihe("Text1", 0, 7) + reihe("Text2", 0, 4) + reihe("Text3", 0, 7) +
           QStringList{QStringLiteral("Text8"), QStringLiteral("Check1"), QStringLiteral("Check2"),
                       QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Combo3"),
                       QStringLiteral("Command18"), QStringLiteral("Command20")},
       F::Aus, F::An, F::An, F::Aus},
      {reihe("Text4", 0, 1), F::Aus, F::NichtSollgestellt, F::An, F::Aus},
      {reihe("Text4", 2, 3), F::Aus, F::NichtAbgerechnet, F::An, F::Aus},
      {reihe("Text4", 4, 7), F::Aus, F::An, F::An, F::Aus},
      {{QStringLiteral("Command1(0)")}, F::GruppeGewaehlt, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("Command1(1)")}, F::DozentGewaehlt, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("Command2")}, F::An, F::An, F::An, F::Aus},
      {{QStringLiteral("Command3")}, F::An, F::Aus, F::An, F::An},
      {{QStringLiteral("Command4"), QStringLiteral("Command5")}, F::Aus, F::An, F::Aus, F::Aus},
      {{QStringLiteral("Command6")}, F::Ebene4, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("Command7")}, F::Aus, F::An, F::An, F::Aus},
      {{QStringLiteral("Command8")}, F::Ebene3, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("Command11"), QStringLiteral("Command15")}, F::An, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("Command16")}, F::Ebene3MitTeilnehmern, F::Aus, F::Aus, F::Aus},
      {{QStringLiteral("ListView1")}, F::An, F::An, F::An, F::Aus},
  };
  return tabelle;
}

bool Kurs_Freigabe(const QString& steuerelement, const Kurslage& lage) {
  for (const Modusregel& r : Kursmodustabelle()) {
    if (!r.steuerelemente.contains(steuerelement)) continue;
    switch (lage.modus) {
    case Kursmodus::Ansicht: return erfuellt(r.ansicht, lage);
    case Kursmodus::Bearbeiten: return erfuellt(r.bearbeiten, lage);
    case Kursmodus::Neu: return erfuellt(r.neu, lage);
    case Kursmodus::Rahmen: return erfuellt(r.rahmen, lage);
    default: return false;
    }
  }
  return false;
}

} // namespace velkaro
