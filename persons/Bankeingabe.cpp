/*
 * Does the work behind the bank and date fields of an input form: it computes or checks IBAN and
 * BIC, looks up the bank's name, and tidies texts. The functions change the caller's fields
 * directly and report problems to the user themselves, so the return value only tells the form how
 * to go on. Those that consult the bank directory have it loaded first through
 * Bankdaten_bereitstellen. Bank name and BIC correction work for German IBANs only, as both need
 * the bank code contained in them.
 */
#include "persons/Bankeingabe.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "debit/Bankdaten.h"

namespace velkaro {
namespace {

// Bank code of a German IBAN (characters 5 to 12), empty for any other.
QString deutscheBLZ(const QString& iban) {
  // The positions hold only in the compact form. "DE00 1234 5678 0123 4567 89" has 22 characters
  // without blanks and gives "12345678".
  const QString i = Bankangabe_kompakt(iban);
  if (!i.startsWith(QStringLiteral("DE")) || i.size() != IBAN_Laenge(QStringLiteral("DE"))) return {};
  return i.mid(4, 8);
}

QString berechnungsfehler(int ergebnis) {
  switch (ergebnis) {
  case Bank_IBAN_nicht_berechenbar: return QStringLiteral("Prüfziffer kann nicht berechnet werden");
  case Bank_Initialisierungsfehler: return QStringLiteral("Initialisierungsfehler");
  case Bank_BLZ_Format: return QStringLiteral("Format der Bankleitzahl fehlerhaft");
  case Bank_unbekannt: return QStringLiteral("Bankleitzahl existiert nicht");
  case Bank_Verzeichnis_fehlt: return QStringLiteral("Bankleitzahlenverzeichnis nicht auffindbar");
  case Bank_Kontonummer_fehlerhaft:
  case Bank_Kontonummer_zu_lang: return QStringLiteral("Ungültige Kontonummer");
  default: return QStringLiteral("Sonstiger Fehler.");
  }
}

} // namespace

// False means only that the user declined. A failed computation is reported and still returns
// true, with IBAN and BIC left as they were.
bool IBAN_BIC_berechnen_lassen(Bankfelder& f, bool mit_bankname) {
  if (Meldung(QStringLiteral("Sollen IBAN und BIC aus den Kontodaten berechnet werden? Evtl. bereits "
                             "eingegebene Werte werden überschrieben."),
              Frage | JaNein) != AntwortJa)
    return false;
  Bankdaten_bereitstellen();
  QString bic, iban;
  const int ergebnis = IBAN_berechnen(f.blz, f.konto, bic, iban);
  // An ambiguous result is taken over as well, but the user is told to check it.
  if (ergebnis == Bank_OK || ergebnis == Bank_IBAN_pruefen) {
    f.iban = iban;
    f.bic = bic;
    if (ergebnis == Bank_IBAN_pruefen)
      Meldung(QStringLiteral("IBAN und BIC konnten gebildet werden, müssen jedoch überprüft werden, da "
                             "die Kontoinformationen nicht eindeutig sind."),
              Information);
  } else {
    Meldung(berechnungsfehler(ergebnis), Kritisch);
  }
  // An IBAN already in the field names its bank even when the computation failed.
  if (mit_bankname && !f.iban.isEmpty()) Bank_zur_IBAN(f.iban, f.bank);
  return true;
}

// False is returned only for an invalid IBAN; an empty field may be left, and an unknown bank does
// not hold the user up.
bool IBAN_verlassen(Bankfelder& f) {
  if (f.iban.isEmpty()) return true;
  Bankdaten_bereitstellen();
  const int ergebnis = IBAN_BIC_pruefen(f.iban, f.bic);
  if (ergebnis == Bank_IBAN_ungueltig) {
    Meldung(QStringLiteral("Diese IBAN ist ungültig. Bitte korrigieren Sie Ihre Eingabe."), Kritisch);
    return false;
  }
  const QString blz = deutscheBLZ(f.iban);
  // The BIC is worked out again from the IBAN's own parts: the bank code and the last ten
  // characters, which are the account number in a German IBAN. It is replaced only on a clear
  // result, not on one that needs checking.
  if (ergebnis == Bank_BIC_unbekannt && !blz.isEmpty()) {
    QString bic, iban;
    const QString konto = Bankangabe_kompakt(f.iban).right(10);
    if (IBAN_berechnen(blz, konto, bic, iban) == Bank_OK && bic != f.bic) {
      Meldung(QStringLiteral("BIC wurde angepasst: ") + bic, NurOK);
      f.bic = bic;
    }
  }
  Bank_zur_IBAN(f.iban, f.bank);
  return true;
}

// The name is written only when the bank is found, so on false the caller's text is unchanged.
bool Bank_zur_IBAN(const QString& iban, QString& bankname) {
  const QString blz = deutscheBLZ(iban);
  if (blz.isEmpty()) return false;
  Bankdaten_bereitstellen();
  Bankauskunft bank;
  if (Bank_nachschlagen(blz, bank) != Bank_OK) return false;
  bankname = bank.name.trimmed();
  return true;
}

bool Datumsfeld_verlassen(QString& text) {
  if (text.isEmpty()) return true;
  // The check works on a copy, so a rejected input stays in the field as typed. An accepted one is
  // replaced by the finished form.
  QString datum = text, fertig;
  if (!Datum_pruefen(datum, fertig)) {
    Meldung(G.Meldung_Datumsfehler, Kritisch);
    return false;
  }
  text = fertig;
  return true;
}

// Umlauts become two letters before the text is cut, so the limit applies to the final length.
QString Bankname_bereinigen(const QString& text, int laenge) {
  QString aus;
  for (QChar c : text) {
    switch (c.unicode()) {
    case u'Ä': aus += QStringLiteral("Ae"); break;
    case u'Ö': aus += QStringLiteral("Oe"); break;
    case u'Ü': aus += QStringLiteral("Ue"); break;
    case u'ä': aus += QStringLiteral("ae"); break;
    case u'ö': aus += QStringLiteral("oe"); break;
    case u'ü': aus += QStringLiteral("ue"); break;
    case u'ß': aus += QStringLiteral("ss"); break;
    default:
      // Other characters outside this range are dropped, not replaced: "é" disappears, as do
      // control characters and "~".
      if (c.unicode() >= 32 && c.unicode() <= 125) aus += c;
    }
  }
  // The second trim is needed because the cut can end on a blank: "Bank für X" with length 5 gives
  // "Bank " and then "Bank".
  return aus.trimmed().left(laenge).trimmed();
}

// Removes plain blanks only; letters keep their case and other separators stay.
QString IBAN_bereinigen(const QString& text) {
  QString aus = text;
  aus.remove(u' ');
  return aus;
}

} // namespace velkaro
