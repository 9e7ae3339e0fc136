/*
 * Decides character by character what an entry field keeps, and turns some characters into others
 * on the way. Zeichen_pruefen holds the rules and answers with the character to insert or 0; the
 * validator that Zeichenfilter_einrichten installs runs the whole text of the box through it. The
 * validator passes an empty Feldzustand, so the amount rules, which depend on cursor, selection
 * and length limit, need a direct call with the field's real state.
 */
#include "core/Zeichenfilter.h"

#include "core/Eingabesteuerung.h"
#include "core/Texte.h"

#include <QLineEdit>
#include <QValidator>

namespace velkaro {
namespace {

bool ziffer(int k) { return k >= '0' && k <= '9'; }
int gross(int k) { return k >= 'a' && k <= 'z' ? k - 32 : k; }
bool grossbuchstabe(int k) { return k >= 'A' && k <= 'Z'; }
int wenn(bool behalten, int k) { return behalten ? k : 0; }

// The amounts: one comma, and the part before it no longer than MaxLength - 3.
int betrag(const Feldzustand& f, int k, bool vorzeichen) {
  if (k == TastePunkt) k = TasteKomma;
  if (k == TasteKomma) return wenn(!f.text.contains(u','), k);
  if (vorzeichen && k == TasteMinus) return wenn(f.start == 0 && !f.text.startsWith(u'-'), k);
  if (!ziffer(k)) return 0;
  // p: the 1-based place of the comma, or the text's length + 1 without one.
  const int komma = static_cast<int>(f.text.indexOf(u','));
  const int p = komma >= 0 ? komma + 1 : static_cast<int>(f.text.size()) + 1;
  const bool ueber_auswahl = vorzeichen && f.auswahl > 0;
  // With maximal 10 and the text "1234567", p is 8, so a further digit is refused and seven places
  // remain before the comma. Behind the comma p is no longer greater than f.start, and digits are
  // kept.
  return wenn(ueber_auswahl || !(p > f.start && p >= f.maximal - 2), k);
}

// A validator sees typing and pasting alike, so nothing gets past the filter.
class Filter : public QValidator {
public:
  Filter(Zeichenart art, QObject* eltern) : QValidator(eltern), art_(art) {}
  State validate(QString& text, int& pos) const override {
    QString aus;
    // Each character dropped left of the cursor moves it back one place: "1a2" with the cursor at
    // 3 becomes "12" with the cursor at 2 under Ziffern.
    int neuePos = pos;
    for (int i = 0; i < text.size(); ++i) {
      const int c = Zeichen_pruefen(art_, Feldzustand{}, text[i].unicode());
      if (c != 0) aus.append(QChar(c));
      else if (i < pos) --neuePos;
    }
    text = aus;
    pos = neuePos;
    return Acceptable;
  }

private:
  Zeichenart art_;
};

} // namespace

int Zeichen_pruefen(Zeichenart art, const Feldzustand& f, int k) {
  using Z = Zeichenart;
  switch (art) {
  case Z::Alle: return k;
  case Z::Ziffern: return wenn(ziffer(k), k);
  case Z::Telefon: return wenn(ziffer(k) || k == TasteMinus || k == TasteSchraeg, k);
  case Z::Grossbuchstaben: k = gross(k); return wenn(grossbuchstabe(k) || k == TasteLeer, k);
  case Z::GrossbuchstabenZiffern: k = gross(k); return wenn(grossbuchstabe(k) || ziffer(k) || k == TasteLeer, k);
  case Z::Anmeldename: return wenn(k >= 32 && k <= 122, k);
  case Z::Kuerzel: k = gross(k); return wenn(grossbuchstabe(k), k);
  case Z::OhneAnfuehrung: return wenn(k != TasteAnfuehrung, k);
  case Z::ZiffernKomma:
    if (k == TastePunkt) k = TasteKomma;
    return wenn(ziffer(k) || k == TasteKomma, k);
  case Z::ZiffernPunkt:
    if (k == TasteKomma) k = TastePunkt;
    return wenn(ziffer(k) || k == TastePunkt, k);
  case Z::Datumszeichen:
    return wenn(ziffer(k) || k == TasteSchraeg || k == TastePunkt || k == TasteLeer || k == TasteMinus, k);
  case Z::Uhrzeit:
    if (k == TasteKomma) k = TastePunkt;
    // Digits, "/" and ":" lie side by side in the character set.
    return wenn((k >= TasteSchraeg && k <= ':') || k == TastePunkt, k);
  case Z::Betrag: return betrag(f, k, false);
  case Z::BetragMitVorzeichen: return betrag(f, k, true);
  case Z::Bankname: return wenn(Zeichen_erlaubt(k), k);
  case Z::Kontoinhaber: return wenn(Inhaberzeichen_erlaubt(k), k);
  case Z::Keine: return 0;
  }
  return 0;
}

void Zeichenfilter_einrichten(QLineEdit* feld, Zeichenart art) {
  // The field is the filter's parent and deletes it along with itself.
  feld->setValidator(art == Zeichenart::Alle ? nullptr : new Filter(art, feld));
}

} // namespace velkaro
