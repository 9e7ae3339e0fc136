/*
 * Decides for a key press in a course field whether it moves the focus, is swallowed or goes
 * through, and prepares pasted amounts.
 */
#include "courses/Kursfelder.h"

namespace velkaro {
namespace {
Tastenwirkung durch(int taste = 0) { return {Tastenwirkung::Durchlassen, taste, true}; }
Tastenwirkung schlucken() { return {Tastenwirkung::Schlucken}; }
} // namespace

Tastenwirkung Kurs_Taste(Kurstaste art, const Feldzustand& f, int taste) {
  using T = Kurstaste;
  if (taste == TasteEnter) return {Tastenwirkung::Weiter};
  if (taste == TasteEscape) return {art == T::Haken ? Tastenwirkung::Durchlassen : Tastenwirkung::Zurueck};
  // Checked after Enter and Escape, so these still work in locked fields.
  if (f.schreibgeschuetzt || art == T::Anzeige || art == T::Zahlanzeige) return {};
  if (taste == TasteRueck) return durch();
  const int k = Zeichen_pruefen(Kurszeichen(art), f, taste);
  return k == 0 ? schlucken() : durch(k);
}

QString Betrag_einfuegetext(const QString& text) {
  QString t = text;
  // "1.234,50" becomes "1234,50", while "12.50" has no comma and stays as it is.
  if (t.contains(u',')) t.remove(u'.');
  return t;
}

} // namespace velkaro
