/*
 * Keeps one check function for the whole process and forwards bank data to it.
 * Bankdatenpruefung_setzen has to run before the first check; until then, or after an empty
 * function was set, a check throws Fehler.
 */
#include "core/Bankpruefung.h"

#include "core/Fehler.h"

namespace velkaro {
namespace {
Bankdatenpruefung& pruefung() {
  static Bankdatenpruefung p;
  return p;
}
} // namespace

void Bankdatenpruefung_setzen(Bankdatenpruefung p) { pruefung() = std::move(p); }

int Bankdaten_pruefen_lassen(const QString& bankname, const QString& blz, const QString& konto,
                             bool meldungen, const QString& iban, const QString& bic,
                             const QString& inhaber) {
  // Without the check, bank data must not pass as checked.
  if (!pruefung()) throw Fehler(QStringLiteral("Die Prüfung der Bankdaten ist nicht verfügbar."));
  return pruefung()(bankname, blz, konto, meldungen, iban, bic, inhaber);
}

} // namespace velkaro
