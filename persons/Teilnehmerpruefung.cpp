#include "persons/Teilnehmerpruefung.h"

#include "core/Codes.h"
#include "core/Datum.h"
#include "core/Meldungen.h"
#include "debit/Sev_Sepa.h"

namespace velkaro {
namespace {

Teilnehmerpruefung fehler(Teilnehmerfeld feld, const QString& text, bool abrechnung) {
  if (!text.isEmpty()) Meldung(text, Kritisch);
  return {false, feld, abrechnung};
}

Teilnehmerfeld bankfeld(int ergebnis) {
  switch (ergebnis) {
  case -1: return Teilnehmerfeld::Bank;
  case -2: return Teilnehmerfeld::BLZ;
  case -3: return Teilnehmerfeld::Konto;
  case -4: return Teilnehmerfeld::IBAN;
  case -6: return Teilnehmerfeld::Inhaber;
  default: return Teilnehmerfeld::Keins;
  }
}

} // namespace

QString Teilnehmerfeld_Name(Teilnehmerfeld feld) {
  switch (feld) {
  case Teilnehmerfeld::Keins: return {};
  case Teilnehmerfeld::Anrede: return QStringLiteral("Combo2");
  case Teilnehmerfeld::Nachname: return QStringLiteral("Text1(0)");
  case Teilnehmerfeld::Vorname: return QStringLiteral("Text1(1)");
  case Teilnehmerfeld::Strasse: return QStringLiteral("Text1(2)");
  case Teilnehmerfeld::PLZ: return QStringLiteral("Text1(3)");
  case Teilnehmerfeld::Ort: return QStringLiteral("Text1(4)");
  case Teilnehmerfeld::Zahlungsart: return QStringLiteral("Combo3");
  case Teilnehmerfeld::Bank: return QStringLiteral("Text4(0)");
  case Teilnehmerfeld::BLZ: return QStringLiteral("Text4(1)");
  case Teilnehmerfeld::Konto: return QStringLiteral("Text4(2)");
  case Teilnehmerfeld::Inhaber: return QStringLiteral("Text4(3)");
  case Teilnehmerfeld::IBAN: return QStringLiteral("Text4(5)");
  case Teilnehmerfeld::Folge: return QStringLiteral("Combo6");
  case Teilnehmerfeld::Mandatsdatum: return QStringLiteral("Text4(7)");
  }
  return {};
}

Teilnehmerpruefung Teilnehmer_pruefen(const Teilnehmerwerte& w, const QString& tagesdatum) {
  using F = Teilnehmerfeld;
  if (w.anrede.isEmpty() && w.briefanrede.isEmpty())
    return fehler(F::Anrede, QStringLiteral("Bitte geben Sie die Anrede oder eine Briefanrede des Teilnehmers an."), false);
  if (w.name.isEmpty())
    return fehler(F::Nachname, QStringLiteral("Der Nachname des Teilnehmers muss erfasst werden."), false);
  if (w.vorname.isEmpty())
    return fehler(F::Vorname, QStringLiteral("Der Vorname des Teilnehmers muss erfasst werden."), false);
  if (w.strasse.isEmpty())
    return fehler(F::Strasse, QStringLiteral("Die Strasse der Anschrift muss erfasst werden."), false);
  if (w.plz.isEmpty())
    return fehler(F::PLZ, QStringLiteral("Die Postleitzahl der Anschrift muss erfasst werden."), false);
  if (w.plz.size() != 5)
    return fehler(F::PLZ, QStringLiteral("Die Postleitzahl ist nicht korrekt erfasst."), false);
  if (w.ort.isEmpty())
    return fehler(F::Ort, QStringLiteral("Der Ort der Anschrift muss erfasst werden."), false);
  if (w.zahlungsart == 0)
    return fehler(F::Zahlungsart, QStringLiteral("Bitte definieren Sie die Zahlungsform."), true);
  if (w.zahlungsart != Zahlungsart::Lastschrift) return {};

  if (w.bank.isEmpty())
    return fehler(F::Bank, QStringLiteral("Die Bank der Bankverbindung des Teilnehmers muss erfasst werden."), true);
  if (w.inhaber.isEmpty())
    return fehler(F::Inhaber, QStringLiteral("Der Kontoinhaber der Bankverbindung des Teilnehmers muss erfasst werden."), true);
  const int bank = Bankdaten_pruefen(w.bank, w.blz, w.konto, true, w.iban, w.bic, w.inhaber);
  if (bankfeld(bank) != F::Keins) return fehler(bankfeld(bank), {}, true);
  if (w.mandatsart == Mandatsart::Einzelmandat && w.folge == Lastschriftfolge::Folgelastschrift)
    return fehler(F::Folge, QStringLiteral("Eine Folgelastschrift kann nur in Verbindung mit einem Dauermandat gewählt werden."), true);
  QString datum = w.mandat_datum.trimmed(), fertig;
  if (datum.isEmpty() || !Datum_pruefen(datum, fertig))
    return fehler(F::Mandatsdatum, QStringLiteral("Bitte erfassen Sie das Datum des SEPA-Mandats."), true);
  // The completed date counts, whether or not the box has been left.
  if (Datum_in_Zahl(fertig) > Datum_in_Zahl(tagesdatum))
    return fehler(F::Mandatsdatum, QStringLiteral("Das Datum des SEPA-Mandats kann nicht in der Zukunft liegen."), true);
  return {};
}

} // namespace velkaro
