#pragma once
#include <QString>
#include <functional>

namespace velkaro {

// The bank-data check of the entry forms lives with the direct debit, above the
// forms that call it; the program registers it here at start-up.
using Bankdatenpruefung =
    std::function<int(const QString& bankname, const QString& blz, const QString& kontonummer,
                      bool meldungen, const QString& iban, const QString& bic,
                      const QString& kontoinhaber)>;
void Bankdatenpruefung_setzen(Bankdatenpruefung pruefung);
// 0 when the data pass, otherwise the negative code of the field at fault.
int Bankdaten_pruefen_lassen(const QString& bankname, const QString& blz,
                             const QString& kontonummer, bool meldungen, const QString& iban,
                             const QString& bic, const QString& kontoinhaber);

} // namespace velkaro
