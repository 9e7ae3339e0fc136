#include "persons/Dozentenpruefung.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "debit/Sev_Sepa.h"
#include "persons/Dozentendaten.h"

#include <algorithm>

namespace velkaro {

namespace {
Dozentenfehler fehler(const QString& meldung, Dozentenfeld feld, int seite = 0) {
  Meldung(meldung, Kritisch);
  return {feld, seite};
}

bool gefragt_ja(const QString& frage) { return Meldung(frage, Frage + JaNein) == AntwortJa; }
} // namespace

Dozentenfehler Dozent_pruefen(const Dozenteneingabe& e) {
  if (!e.anrede_gewaehlt && e.briefanrede.isEmpty())
    return fehler(QStringLiteral("Bitte definieren Sie die Personenanrede oder zumindest die Briefanrede."),
                  Dozentenfeld::Anrede);
  const auto& a = e.adresse;
  if (a[0].isEmpty()) return fehler(QStringLiteral("Der Nachname des Dozenten muss erfasst werden."), Dozentenfeld::Name);
  if (a[1].isEmpty()) return fehler(QStringLiteral("Der Vorname des Dozenten muss erfasst werden."), Dozentenfeld::Vorname);
  if (a[2].isEmpty()) return fehler(QStringLiteral("Die Strasse der Anschrift muss erfasst werden."), Dozentenfeld::Strasse);
  if (a[3].isEmpty()) return fehler(QStringLiteral("Die Postleitzahl der Anschrift muss erfasst werden."), Dozentenfeld::PLZ);
  if (a[3].size() != 5) return fehler(QStringLiteral("Die Postleitzahl ist nicht korrekt erfasst."), Dozentenfeld::PLZ);
  if (a[4].isEmpty()) return fehler(QStringLiteral("Der Ort der Anschrift muss erfasst werden."), Dozentenfeld::Ort);

  const auto& b = e.bank;
  if (std::any_of(b.begin(), b.end(), [](const QString& t) { return !t.isEmpty(); })) {
    if (b[0].isEmpty())
      return fehler(QStringLiteral("Die Bank der Bankverbindung des Dozenten muss erfasst werden."), Dozentenfeld::Bank, 2);
    if (b[3].isEmpty())
      return fehler(QStringLiteral("Der Kontoinhaber der Bankverbindung des Dozenten muss erfasst werden."),
                    Dozentenfeld::Inhaber, 2);
    switch (Bankdaten_pruefen(b[0], b[1], b[2], true, b[5], b[4], b[3])) {
    case -1: return {Dozentenfeld::Bank, 2};
    case -2: return {Dozentenfeld::BLZ, 2};
    case -3: return {Dozentenfeld::Konto, 2};
    case -4: return {Dozentenfeld::BIC, 2};
    case -6: return {Dozentenfeld::Inhaber, 2};
    default: break;
    }
  }

  if (!e.beginndatum.isEmpty()) {
    QString kopie = e.beginndatum, norm;
    if (!Datum_pruefen(kopie, norm)) return fehler(G.Meldung_Datumsfehler, Dozentenfeld::Beginndatum, 5);
  }

  // A rate that is no amount would fail the save; it is named here, on its page.
  int64_t summe = 0;
  for (int i = 0; i < 3; ++i) {
    const std::optional<int64_t> cent = Honorar_in_Cent(e.honorare[i]);
    if (!cent)
      return fehler(QStringLiteral("Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit "
                                   "Dezimalkomma ein."),
                    static_cast<Dozentenfeld>(static_cast<int>(Dozentenfeld::Honorar45) + i), 1);
    summe += *cent;
  }
  if (summe == 0 && !gefragt_ja(QStringLiteral("Sie haben keine Regelhonorare erfaßt, ist das korrekt?")))
    return {Dozentenfeld::Honorar45, 1};

  if (e.kursgruppenknoten < 2 &&
      !gefragt_ja(QStringLiteral("Dem Dozenten wurden keine Kursgruppen zugeordnet, ist das korrekt?")))
    return {Dozentenfeld::Kursgruppen, 3};
  return {};
}

} // namespace velkaro
