/*
 * Decides what a key press does in a field of the lecturer form and installs that decision as a
 * key filter. Dozent_Taste settles Enter, Escape and Backspace first, then the kinds without a
 * character rule of their own, and leaves the rest to Zeichen_pruefen.
 */
#include "persons/Dozententasten.h"

namespace velkaro {

namespace {
// The last value tells whether the key counts as a change of the record.
Tastenwirkung durch(bool markiert = true) { return {Tastenwirkung::Durchlassen, 0, markiert}; }
Tastenwirkung schlucken() { return {Tastenwirkung::Schlucken, 0, false}; }
} // namespace

Tastenwirkung Dozent_Taste(Dozentenfeldart art, const Feldzustand& f, int taste) {
  using A = Dozentenfeldart;
  const bool bank = art == A::Bankname || art == A::Kontoinhaber || art == A::Bankziffern || art == A::Bankcode;
  if (taste == TasteEnter) return {art == A::Kennung ? Tastenwirkung::Springen : Tastenwirkung::Weiter, 0, false};
  if (taste == TasteEscape) {
    if (art == A::Bankname || art == A::Kontoinhaber || art == A::Bankziffern) return schlucken();
    if (art == A::Bankcode) return durch();
    if (art == A::Summe || art == A::Kennung) return durch(false);
    return {Tastenwirkung::Zurueck, 0, false};
  }
  if (taste == TasteRueck)
    return durch(!bank && art != A::Summe && art != A::Kennung && art != A::Haken && art != A::Anrede);
  if (art == A::Summe) return durch(false);
  // Space toggles a check box, so no other key reaching this line marks a change.
  if (art == A::Haken) return durch(taste == TasteLeer);
  const int k = Zeichen_pruefen(Dozentenzeichen(art), f, taste);
  if (k == 0) return schlucken();
  // The middle value is a replacement character: a "." turned into "," hands on the ",", an
  // unchanged key hands on 0. Typing in the record-id box never marks the record.
  return {Tastenwirkung::Durchlassen, k != taste ? k : 0, art != A::Kennung};
}

void Dozententasten_einrichten(QWidget* feld, Dozentenfeldart art, std::function<void()> geaendert,
                               std::function<void()> springen) {
  // art is copied into the rule because the filter calls it long after this function has returned.
  Tastenfilter_einrichten(feld, {[art](const Feldzustand& f, int taste) { return Dozent_Taste(art, f, taste); },
                                 std::move(geaendert),
                                 std::move(springen),
                                 {}});
}

} // namespace velkaro
