#include "courses/Kursfelder.h"

namespace velkaro {
namespace {
Tastenwirkung durch(int taste = 0) { return {Tastenwirkung::Durchlassen, taste, true}; }
Tastenwirkung schlucken() { return {Tastenwirkung::Schlucken}; }
bool ziffer(int t) { return t >= '0' && t <= '9'; }

Tastenwirkung zeit(int taste) {
  if (taste == TasteKomma) taste = TastePunkt;
  // Digits, "/" and ":" lie side by side in the character set.
  if ((taste >= TasteSchraeg && taste <= ':') || taste == TastePunkt) return durch(taste);
  return schlucken();
}

Tastenwirkung betrag(const Feldzustand& f, int taste) {
  if (taste == TastePunkt) taste = TasteKomma;
  if (taste == TasteKomma) return f.text.contains(u',') ? schlucken() : durch(TasteKomma);
  if (taste == TasteMinus) return f.start == 0 && !f.text.startsWith(u'-') ? durch() : schlucken();
  if (!ziffer(taste)) return schlucken();
  // At most MaxLength - 3 characters before the comma.
  const int komma = static_cast<int>(f.text.indexOf(u','));
  const int p = komma >= 0 ? komma + 1 : static_cast<int>(f.text.size()) + 1;
  if (f.auswahl == 0 && p >= f.maximal - 2 && f.start < p) return schlucken();
  return durch();
}

// The Tag kinds of the core filter: 2 decimal text, 3 digits.
Tastenwirkung nach_art(const Feldzustand& f, int taste, int art) {
  return Taste_pruefen(taste, f, art, 0) > 0 ? durch(taste) : schlucken();
}
} // namespace

Tastenwirkung Kurs_Taste(Kurstaste art, const Feldzustand& f, int taste) {
  using T = Kurstaste;
  if (taste == TasteEnter) return {Tastenwirkung::Weiter};
  if (taste == TasteEscape) return {art == T::Haken ? Tastenwirkung::Durchlassen : Tastenwirkung::Zurueck};
  if (f.schreibgeschuetzt || art == T::Anzeige || art == T::Zahlanzeige) return {};
  if (taste == TasteRueck) return durch();
  switch (art) {
  case T::Text: return taste == TasteAnfuehrung ? schlucken() : durch();
  case T::Datum: return nach_art(f, taste, 2);
  case T::Ziffern: return nach_art(f, taste, 3);
  case T::Zeit: return zeit(taste);
  case T::Betrag: return betrag(f, taste);
  case T::Anzeige:
  case T::Zahlanzeige:
  case T::Frei:
  case T::Haken:
  case T::Mehrfach:
  case T::Bemerkung:
  case T::Auswahl: return durch();
  }
  return durch();
}

QString Betrag_einfuegetext(const QString& text) {
  QString t = text;
  if (t.contains(u',')) t.remove(u'.');
  return t;
}

} // namespace velkaro
