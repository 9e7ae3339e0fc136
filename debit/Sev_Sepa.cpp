/*
 * Checks bank data at two points: when an entry form is saved and before a direct-debit run. The
 * form check is a chain that stops at the first fault: the typed IBAN and BIC, the pair calculated
 * from bank code and account number, then the names. The class Pruefung turns each directory
 * result into a message and a result code. The run checks go on after a fault, gather text lines
 * in a list and hand it to one function, which shows it and answers with true or false. Both paths
 * first make the bank directory available, since the checks depend on it.
 */
#include "debit/Sev_Sepa.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Stammdaten.h"
#include "debit/Bankdaten.h"

#include <QStringList>

#include <optional>

namespace velkaro {
namespace {

// Counted in QChar units by size(). The messages spell out the 50 themselves, so a new value has
// to be put there as well.
constexpr int MaxNamenslaenge = 50;

// Letters, digits, the umlauts and a few signs, by character code; nothing else.
bool zeichenErlaubt(QChar c) {
  const char16_t z = c.unicode();
  if ((z >= u'A' && z <= u'Z') || (z >= u'a' && z <= u'z') || (z >= u'0' && z <= u'9')) return true;
  switch (z) {
  case u' ':
  case u'$':
  case u'&':
  case u'*':
  case u'+':
  case u',':
  case u'-':
  case u'.':
  case u'/':
  case u'Ä':
  case u'Ö':
  case u'Ü':
  case u'ä':
  case u'ö':
  case u'ü': return true;
  default: return false;
  }
}

// With buchstaben set, whatever Unicode calls a letter passes too: "Groß" is refused without it
// and accepted with it. An empty text passes, so callers that need content test for it first.
bool nurErlaubteZeichen(const QString& t, bool buchstaben = false) {
  for (QChar c : t)
    if (!zeichenErlaubt(c) && !(buchstaben && c.isLetter())) return false;
  return true;
}

// The two messages whose wording depends on where the IBAN came from: typed in, or calculated from
// bank code and account number.
struct IBANTexte {
  const char* kontonummer;
  const char* bank;
};

class Pruefung {
public:
  explicit Pruefung(bool meldungen) : meldungen_(meldungen) {}

  // The result comes back whether or not the message is shown, so a silent check names the same
  // field to the caller as one with messages.
  int fehler(const QString& text, int stil, int ergebnis) const {
    if (meldungen_) Meldung(text, stil);
    return ergebnis;
  }

  // Check of IBAN and BIC; a result ends the routine, nullopt goes on.
  std::optional<int> iban(const QString& iban, const QString& bic, const IBANTexte& texte) const {
    switch (IBAN_BIC_pruefen(iban, bic)) {
    case Bank_IBAN_ungueltig: return fehler(QStringLiteral("Ungültige IBAN-Nr"), Kritisch, Bankpruefergebnis::BLZ);
    case Bank_BIC_unbekannt:
      return fehler(QStringLiteral("Die BIC konte nicht im BLZ-Verzeichnis gefunden werden."), Kritisch,
                    Bankpruefergebnis::BLZ);
    case Bank_Kontonummer_falsch:
      return fehler(QString::fromUtf8(texte.kontonummer), Kritisch, Bankpruefergebnis::Kontonummer);
    case Bank_unbekannt: return fehler(QString::fromUtf8(texte.bank), Kritisch, Bankpruefergebnis::BLZ);
    case Bank_Verzeichnis_fehlt:
      return ungeprueftUebernehmen(
          QStringLiteral("Die Prüfdatenbanken konnte nicht gefunden werden. Sollen die Daten ungeprüft "
                         "übernommen werden?"));
    case Bank_Initialisierungsfehler:
      return ungeprueftUebernehmen(
          QStringLiteral("Initialisierungsfehler bei den Prüfdatenbanken. Sollen die Daten ungeprüft "
                         "übernommen werden?"));
    // Bank_OK comes through here, as does any code not named above: the check goes on.
    default: return std::nullopt;
    }
  }

private:
  // Asked whether messages are shown or not: the user decides on unchecked data.
  static std::optional<int> ungeprueftUebernehmen(const QString& frage) {
    // Yes lets the caller go on with its next check and does not accept the record as a whole; any
    // other answer ends the check at the bank fields.
    if (Meldung(frage, Frage | JaNein) == AntwortJa) return std::nullopt;
    return Bankpruefergebnis::BLZ;
  }

  bool meldungen_;
};

} // namespace

int Bankdaten_pruefen(const QString& Bankname, const QString& BLZ, const QString& Kontonummer, bool Meldungen,
                      const QString& IBAN, const QString& BIC, const QString& Kontoinhaber) {
  // The return value is not looked at: a missing directory comes back from IBAN_BIC_pruefen as a
  // code of its own and leads to the question.
  Bankdaten_bereitstellen();
  const Pruefung p(Meldungen);

  if (auto r = p.iban(IBAN, BIC,
                      {"Die in der IBAN enthaltene Kontonummer ist falsch.",
                       "Die in der IBAN geschlüsselte Bank ist nicht existent."}))
    return *r;

  QString pruefIBAN = IBAN;
  QString pruefBIC = BIC;
  // One filled field is enough, so half a pair is refused: bank code 37040044 without an account
  // number gives Bank_Kontonummer_fehlerhaft and the result Kontonummer.
  if (!BLZ.isEmpty() || !Kontonummer.isEmpty()) {
    QString bic;
    QString iban;
    switch (const int berechnet = IBAN_berechnen(BLZ, Kontonummer, bic, iban)) {
    case Bank_OK:
    case Bank_IBAN_pruefen:
      // A result to be confirmed is compared too, or the IBAN of another account
      // would be saved unseen. A BIC the directory does not know cannot be compared:
      // the typed one goes on to the check.
      if (berechnet == Bank_IBAN_pruefen && bic.isEmpty()) bic = BIC;
      // Compared character by character with the calculated values, which have no blanks and use
      // capital letters; the caller has to pass IBAN and BIC in the same spelling.
      if (IBAN != iban || BIC != bic)
        return p.fehler(QStringLiteral("Sowohl IBAN und BIC wie auch KtoNr. und BLZ sind gültig, "
                                       "kennzeichnen jedoch unterschiedliche Konten. Bitte "
                                       "gleichen Sie die Daten ab."),
                        Kritisch, Bankpruefergebnis::IBAN);
      break;
    case Bank_BLZ_Format:
      return p.fehler(QStringLiteral("Format der Bankleitzahl ist fehlerhaft."), Kritisch, Bankpruefergebnis::BLZ);
    case Bank_unbekannt:
      return p.fehler(QStringLiteral("Die erfasste Bankleitzahl existiert nicht"), Kritisch, Bankpruefergebnis::BLZ);
    case Bank_Kontonummer_fehlerhaft:
    case Bank_Kontonummer_zu_lang:
      return p.fehler(QStringLiteral("Die Kontonummer ist fehlerhaft."), Kritisch, Bankpruefergebnis::Kontonummer);
    case Bank_Kontonummer_falsch:
      return p.fehler(QStringLiteral("Die Kontonummer ist falsch."), Kritisch, Bankpruefergebnis::Kontonummer);
    default: break;
    }
    // From here on the calculated pair takes the place of the typed one. After Bank_IBAN_pruefen
    // without a directory BIC it contains the typed BIC.
    pruefIBAN = iban;
    pruefBIC = bic;
  }

  if (auto r = p.iban(pruefIBAN, pruefBIC, {"Die Kontonummer ist falsch.", "Die Bank ist nicht existent."})) return *r;

  if (Kontoinhaber.isEmpty())
    return p.fehler(QStringLiteral("Bitte erfassen Sie den Kontoinhaber."), Kritisch, Bankpruefergebnis::Kontoinhaber);
  if (Kontoinhaber.size() > MaxNamenslaenge)
    return p.fehler(QStringLiteral("Der Name des Kontoinhabers hat maximal 50 Zeichen. Ändern "
                                   "Sie Ihre Eingabe!"),
                    Ausrufezeichen, Bankpruefergebnis::Kontoinhaber);
  // A holder is a name and keeps its letters (ß, accents); the bank file transliterates them.
  if (!nurErlaubteZeichen(Kontoinhaber, true))
    return p.fehler(QStringLiteral("Der Name des Kontoinhabers enthält unzulässige Zeichen. "
                                   "Ändern Sie Ihre Eingabe!"),
                    Ausrufezeichen, Bankpruefergebnis::Kontoinhaber);

  if (Bankname.isEmpty())
    return p.fehler(QStringLiteral("Bitte erfassen Sie den Namen der Bank."), Kritisch, Bankpruefergebnis::Bankname);
  if (Bankname.size() > MaxNamenslaenge)
    return p.fehler(QStringLiteral("Der Bankname hat maximal 50 Zeichen. Ändern Sie Ihre Eingabe!"), Ausrufezeichen,
                    Bankpruefergebnis::Bankname);
  if (!nurErlaubteZeichen(Bankname))
    return p.fehler(QStringLiteral("Der Bankname enthält unzulässige Zeichen. Ändern Sie Ihre "
                                   "Eingabe!"),
                    Ausrufezeichen, Bankpruefergebnis::Bankname);
  return Bankpruefergebnis::Gueltig;
}

namespace {

QStringList Eigene_Bankdaten_Fehler(const Stammdatenfeld& s) {
  QStringList fehler;
  // Emptiness needs its own test: with a directory that lists no BICs, IBAN_BIC_pruefen accepts a
  // German IBAN without one. Every result but Bank_OK is a fault here, even a missing directory,
  // which the form check would ask about.
  if (s[Stammzeile::IBAN].isEmpty() || s[Stammzeile::BIC].isEmpty() ||
      IBAN_BIC_pruefen(s[Stammzeile::IBAN], s[Stammzeile::BIC]) != Bank_OK)
    fehler << QStringLiteral("Eigene Bankverbindung in Trägerstammdaten ist fehlerhaft.");
  if (s[Stammzeile::Glaeubiger_ID].isEmpty()) fehler << QStringLiteral("Gläubiger-ID in Trägerstammdaten fehlt.");
  else if (Glaeubiger_ID_pruefen(s[Stammzeile::Glaeubiger_ID]) != 1)
    fehler << QStringLiteral("Gläubiger-ID in Trägerstammdaten ist ungültig.");
  return fehler;
}

// An empty list gives true without a message; otherwise one message holds the lines one below the
// other, and false tells the caller not to start the run.
bool Zahlungslauf_melden(const QStringList& fehler) {
  if (fehler.isEmpty()) return true;
  Meldung(QStringLiteral("In den nachfolgend aufgeführten Datensätzen sind Fehler in IBAN bzw. BIC aufgetreten.\n"
                         "Eine Durchführung des Zahlungslaufs ist nicht möglich. Bitte korrigieren Sie die Daten.\n\n") +
              fehler.join(u'\n'),
          Kritisch);
  return false;
}

} // namespace

bool Eigene_Bankdaten_pruefen(const Stammdatenfeld& eigene) {
  Bankdaten_bereitstellen();
  QStringList fehler;
  {
    // The inner block ends the Sanduhr object before the message opens, while the list outlives
    // it.
    Sanduhr sanduhr;
    fehler = Eigene_Bankdaten_Fehler(eigene);
  }
  return Zahlungslauf_melden(fehler);
}

bool Zahlungslauf_pruefen(int modus) {
  Bankdaten_bereitstellen();
  QStringList fehler;
  {
    Sanduhr sanduhr;
    if (modus == 1) {
      bool fehlt = false;
      // Overwrites the global Stammdatenwerte, so the freshly read values stay in place
      // afterwards, even when faults are found.
      Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
      fehler = Eigene_Bankdaten_Fehler(G.Stammdatenwerte);
    } else if (modus == 2) {
      namespace tl = db::teilnehmer;
      Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_zahlungsart] = 1;"));
      while (q.naechste()) {
        // The key is padded to four digits, never cut, so that every row can be found.
        const QString kopf = QString::number(q.zahl(tl::tln_id)).rightJustified(4, u'0') + QStringLiteral("  ") +
                             q.text(tl::tln_name) + QStringLiteral(", ") + q.text(tl::tln_vorname);
        const bool iban_null = q.istNull(tl::TLn_IBAN), bic_null = q.istNull(tl::Tln_BIC);
        const QString iban = q.text(tl::TLn_IBAN), bic = q.text(tl::Tln_BIC);
        // Account number or bank code is filled, but IBAN or BIC is NULL: the line carries no
        // values, as there is no pair to check.
        if ((iban_null || bic_null) &&
            (!q.text(tl::Tln_Kontonummer).isEmpty() || !q.text(tl::tln_bankleitzahl).isEmpty())) {
          fehler << kopf + QStringLiteral("   IBAN/BIC fehlerhaft");
        } else if (!iban.isEmpty() && !bic.isEmpty()) {
          // The blanks go out for the message as well: a stored "DE89 3704 0044 0532 0130 00" is
          // listed as DE89370400440532013000. The BIC is checked and listed as stored.
          const QString kompakt = QString(iban).remove(u' ');
          if (IBAN_BIC_pruefen(kompakt, bic) != Bank_OK)
            fehler << kopf + QStringLiteral("   ") + kompakt + QStringLiteral("   ") + bic;
        }
      }
    }
  }
  return Zahlungslauf_melden(fehler);
}

} // namespace velkaro
