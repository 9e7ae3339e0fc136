/*
 * Checks the typed entries of a lecturer before a save and names the field that needs attention.
 * The checks run from salutation and address over bank data and start date to the rates and course
 * groups, and the first refusal ends them. A refusal carries the field together with its tab page,
 * so the caller can turn to the page and set the focus.
 */
#include "persons/Dozentenpruefung.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "debit/Sev_Sepa.h"
#include "persons/Dozentendaten.h"

#include <algorithm>

namespace velkaro {

namespace {
using F = Dozentenfeld;

// A refusal focuses the field on its page.
Dozentenfehler bei(Dozentenfeld feld) { return {feld, Dozentenfeld_Seite(feld)}; }

Dozentenfehler fehler(const QString& meldung, Dozentenfeld feld) {
  Meldung(meldung, Kritisch);
  return bei(feld);
}

// Any answer other than Yes counts as No, which the callers turn into a refusal.
bool gefragt_ja(const QString& frage) { return Meldung(frage, Frage + JaNein) == AntwortJa; }
} // namespace

// A field without an entry in the map reads as empty, so the checks need not tell a missing field
// from a blank one.
QString Dozenteneingabe::text(Dozentenfeld feld) const {
  const auto it = texte.find(feld);
  return it == texte.end() ? QString() : it->second;
}

Dozentenfehler Dozent_pruefen(const Dozenteneingabe& e) {
  if (!e.anrede_gewaehlt && e.briefanrede.isEmpty())
    return fehler(QStringLiteral("Bitte definieren Sie die Personenanrede oder zumindest die Briefanrede."), F::Anrede);
  // Each address field must be filled, in the order of the form.
  static const struct {
    Dozentenfeld feld;
    const char* meldung;
  } pflicht[] = {{F::Name, "Der Nachname des Dozenten muss erfasst werden."},
                 {F::Vorname, "Der Vorname des Dozenten muss erfasst werden."},
                 {F::Strasse, "Die Strasse der Anschrift muss erfasst werden."},
                 {F::PLZ, "Die Postleitzahl der Anschrift muss erfasst werden."},
                 {F::Ort, "Der Ort der Anschrift muss erfasst werden."}};
  for (const auto& p : pflicht) {
    if (e.text(p.feld).isEmpty()) return fehler(QString::fromUtf8(p.meldung), p.feld);
    // The length is tested within the loop, so a postcode of four characters is reported before a
    // missing town.
    if (p.feld == F::PLZ && e.text(F::PLZ).size() != 5)
      return fehler(QStringLiteral("Die Postleitzahl ist nicht korrekt erfasst."), F::PLZ);
  }

  const Dozentenfeld bankfelder[] = {F::Bank, F::BLZ, F::Konto, F::Inhaber, F::BIC, F::IBAN};
  // One filled bank field is enough to make the bank name and the account holder required; with
  // all six empty the whole block is skipped.
  if (std::any_of(std::begin(bankfelder), std::end(bankfelder), [&e](F f) { return !e.text(f).isEmpty(); })) {
    if (e.text(F::Bank).isEmpty())
      return fehler(QStringLiteral("Die Bank der Bankverbindung des Dozenten muss erfasst werden."), F::Bank);
    if (e.text(F::Inhaber).isEmpty())
      return fehler(QStringLiteral("Der Kontoinhaber der Bankverbindung des Dozenten muss erfasst werden."), F::Inhaber);
    // The bank check has shown its own message by now, so these cases use bei() and not fehler(),
    // which would show a second one. A result not listed here lets the checks go on.
    switch (Bankdaten_pruefen(e.text(F::Bank), e.text(F::BLZ), e.text(F::Konto), true, e.text(F::IBAN), e.text(F::BIC),
                              e.text(F::Inhaber))) {
    case Bankpruefergebnis::Bankname: return bei(F::Bank);
    case Bankpruefergebnis::BLZ: return bei(F::BLZ);
    case Bankpruefergebnis::Kontonummer: return bei(F::Konto);
    case Bankpruefergebnis::IBAN: return bei(F::BIC);
    case Bankpruefergebnis::Kontoinhaber: return bei(F::Inhaber);
    default: break;
    }
  }

  // An empty start date is allowed. The normalised date in norm is not passed on; just the verdict
  // counts here.
  if (QString kopie = e.text(F::Beginndatum), norm; !kopie.isEmpty() && !Datum_pruefen(kopie, norm))
    return fehler(G.Meldung_Datumsfehler, F::Beginndatum);

  // A rate that is no amount would fail the save; it is named here, on its page.
  int64_t summe = 0;
  for (F f : {F::Honorar45, F::Honorar60, F::Honorar90, F::Auslagen}) {
    const std::optional<int64_t> cent = Honorar_in_Cent(e.text(f));
    // A rate or an outlay is never owed by the lecturer: a pasted minus is refused.
    if (!cent || *cent < 0)
      return fehler(QStringLiteral("Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit "
                                   "Dezimalkomma ein."),
                    f);
    // Outlays are no fee: with outlays of 20,00 and all three rates at 0,00 the sum stays 0 and
    // the question below is asked. As negative amounts were refused above, a sum of 0 means that
    // every rate is 0.
    if (f != F::Auslagen) summe += *cent;
  }
  if (summe == 0 && !gefragt_ja(QStringLiteral("Sie haben keine Regelhonorare erfaßt, ist das korrekt?")))
    return bei(F::Honorar45);

  // The root is counted as well, so 1 means that nothing is assigned and 2 is the first real
  // assignment.
  if (e.kursgruppenknoten < 2 &&
      !gefragt_ja(QStringLiteral("Dem Dozenten wurden keine Kursgruppen zugeordnet, ist das korrekt?")))
    return bei(F::Kursgruppen);
  // The default result carries the field Keins, which abgelehnt() reads as accepted.
  return {};
}

} // namespace velkaro
