#include "persons/Dozententasten.h"

#include "core/Texte.h"

namespace velkaro {

namespace {
bool ziffer(int t) { return t >= '0' && t <= '9'; }

Tastenwirkung durch(bool markiert = true) { return {Tastenwirkung::Durchlassen, 0, markiert}; }
Tastenwirkung schlucken() { return {Tastenwirkung::Schlucken, 0, false}; }

Tastenwirkung betrag(const Feldzustand& f, int taste) {
  if (taste == TastePunkt) taste = TasteKomma;
  if (taste == TasteKomma) {
    if (f.text.contains(u',')) return schlucken();
    return {Tastenwirkung::Durchlassen, TasteKomma, true};
  }
  if (!ziffer(taste)) return schlucken();
  const int komma = static_cast<int>(f.text.indexOf(u','));
  const int p = komma >= 0 ? komma + 1 : static_cast<int>(f.text.size()) + 1;
  if (p > f.start && p >= f.maximal - 2) return schlucken();
  return durch();
}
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
  switch (art) {
  case A::Text:
  case A::Bankcode:
  case A::Briefanrede: return durch();
  case A::Postleitzahl:
  case A::Bankziffern:
  case A::Kennung: return ziffer(taste) ? durch(art != A::Kennung) : schlucken();
  case A::Telefon: return ziffer(taste) || taste == TasteMinus || taste == TasteSchraeg ? durch() : schlucken();
  case A::Betrag: return betrag(f, taste);
  case A::Summe: return durch(false);
  case A::Bankname: return Zeichen_erlaubt(taste) ? durch() : schlucken();
  case A::Kontoinhaber: return Inhaberzeichen_erlaubt(taste) ? durch() : schlucken();
  case A::Datum:
    if (taste == TastePunkt) taste = TasteKomma;
    if (!ziffer(taste) && taste != TasteKomma) return schlucken();
    return {Tastenwirkung::Durchlassen, taste, true};
  case A::Haken: return durch(taste == TasteLeer);
  case A::Anrede: return schlucken();
  }
  return durch(false);
}

void Dozententasten_einrichten(QWidget* feld, Dozentenfeldart art, std::function<void()> geaendert,
                               std::function<void()> springen) {
  Tastenfilter_einrichten(feld, {[art](const Feldzustand& f, int taste) { return Dozent_Taste(art, f, taste); },
                                 std::move(geaendert),
                                 std::move(springen),
                                 {}});
}

} // namespace velkaro
