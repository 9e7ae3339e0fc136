/*
 * Defines the one program-wide state object and fills its three input error messages and the two
 * placeholder brackets, which sit at indexes 1 and 2; until that function has run, these texts are
 * empty.
 */
#include "core/Global.h"

namespace velkaro {

Global G;

void Meldungstexte_setzen() {
  G.Meldung_Datumsfehler = QStringLiteral(
      "Sie haben das Datum nicht korrekt erfaßt. Bitte nehmen Sie Ihre Eingabe im Format "
      "TT.MM.JJJJ vor.");
  G.Meldung_Jahresfehler = QStringLiteral(
      "Die Jahreszahl wurde fehlerhaft erfaßt. Bitte nehmen Sie die Eingabe vierstellig in dem "
      "Bereich 1980 bis 2100 vor.");
  G.Meldung_Zeitfehler = QStringLiteral(
      "Die Zeitangabe wurde fehlerhaft erfaßt. Bitte nehmen Sie Ihre Eingabe im Format HH.MM vor.");
  G.Platzhalterklammern[1] = QStringLiteral("<");
  G.Platzhalterklammern[2] = QStringLiteral(">");
}

} // namespace velkaro
