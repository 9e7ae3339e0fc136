/*
 * Runs a participant's entries through a chain of early returns: person and address first, then
 * the payment kind, and for direct debit the bank data, the mandate and its date. Failures go
 * through one helper, which shows the message and looks up the tab page of the field, so that the
 * caller knows where to send the user. A default-constructed result, with ok still true, means
 * that the entries passed.
 */
#include "persons/Teilnehmerpruefung.h"

#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Meldungen.h"
#include "debit/Sev_Sepa.h"

namespace velkaro {
namespace {

// An empty text shows no message, for a check that has already reported the failure itself. A
// field without a row in Teilnehmerfelder leaves abrechnung false.
Teilnehmerpruefung fehler(Teilnehmerfeld feld, const QString& text) {
  if (!text.isEmpty()) Meldung(text, Kritisch);
  const auto* z = Feldzeile(Teilnehmerfelder, feld);
  return {false, feld, z && z->seite == Teilnehmerseite::Abrechnung};
}

// Any result not listed becomes Keins, which the caller reads as bank data accepted; a new failure
// code therefore needs its own case here.
Teilnehmerfeld bankfeld(int ergebnis) {
  switch (ergebnis) {
  case Bankpruefergebnis::Bankname: return Teilnehmerfeld::Bank;
  case Bankpruefergebnis::BLZ: return Teilnehmerfeld::BLZ;
  case Bankpruefergebnis::Kontonummer: return Teilnehmerfeld::Konto;
  case Bankpruefergebnis::IBAN: return Teilnehmerfeld::IBAN;
  case Bankpruefergebnis::Kontoinhaber: return Teilnehmerfeld::Inhaber;
  default: return Teilnehmerfeld::Keins;
  }
}

} // namespace

Teilnehmerpruefung Teilnehmer_pruefen(const Teilnehmerwerte& w, const QString& tagesdatum) {
  using F = Teilnehmerfeld;
  // One of the two is enough; the entry is refused only when both are empty.
  if (w.anrede.isEmpty() && w.briefanrede.isEmpty())
    return fehler(F::Anrede, QStringLiteral("Bitte geben Sie die Anrede oder eine Briefanrede des Teilnehmers an."));
  if (w.name.isEmpty()) return fehler(F::Nachname, QStringLiteral("Der Nachname des Teilnehmers muss erfasst werden."));
  if (w.vorname.isEmpty())
    return fehler(F::Vorname, QStringLiteral("Der Vorname des Teilnehmers muss erfasst werden."));
  if (w.strasse.isEmpty()) return fehler(F::Strasse, QStringLiteral("Die Strasse der Anschrift muss erfasst werden."));
  if (w.plz.isEmpty()) return fehler(F::PLZ, QStringLiteral("Die Postleitzahl der Anschrift muss erfasst werden."));
  // Counts characters, so 1234 and 123456 are both refused. The empty case is caught before, with
  // a message of its own.
  if (w.plz.size() != 5) return fehler(F::PLZ, QStringLiteral("Die Postleitzahl ist nicht korrekt erfasst."));
  if (w.ort.isEmpty()) return fehler(F::Ort, QStringLiteral("Der Ort der Anschrift muss erfasst werden."));
  if (w.zahlungsart == 0) return fehler(F::Zahlungsart, QStringLiteral("Bitte definieren Sie die Zahlungsform."));
  if (w.zahlungsart != Zahlungsart::Lastschrift) return {};

  if (w.bank.isEmpty())
    return fehler(F::Bank, QStringLiteral("Die Bank der Bankverbindung des Teilnehmers muss erfasst werden."));
  if (w.inhaber.isEmpty())
    return fehler(F::Inhaber,
                  QStringLiteral("Der Kontoinhaber der Bankverbindung des Teilnehmers muss erfasst werden."));
  const int bank = Bankdaten_pruefen(w.bank, w.blz, w.konto, true, w.iban, w.bic, w.inhaber);
  if (bankfeld(bank) != F::Keins) return fehler(bankfeld(bank), {});
  // Only this pairing is refused; a single mandate with a first debit passes.
  if (w.mandatsart == Mandatsart::Einzelmandat && w.folge == Lastschriftfolge::Folgelastschrift)
    return fehler(F::Folge,
                  QStringLiteral("Eine Folgelastschrift kann nur in Verbindung mit einem Dauermandat gewählt werden."));
  // fertig is read only after Datum_pruefen has returned true. The later comparison is strict, so
  // a mandate dated on tagesdatum itself is accepted.
  QString datum = w.mandat_datum.trimmed(), fertig;
  if (datum.isEmpty() || !Datum_pruefen(datum, fertig))
    return fehler(F::Mandatsdatum, QStringLiteral("Bitte erfassen Sie das Datum des SEPA-Mandats."));
  // The completed date counts, whether or not the box has been left.
  if (Datum_in_Zahl(fertig) > Datum_in_Zahl(tagesdatum))
    return fehler(F::Mandatsdatum, QStringLiteral("Das Datum des SEPA-Mandats kann nicht in der Zukunft liegen."));
  return {};
}

} // namespace velkaro
