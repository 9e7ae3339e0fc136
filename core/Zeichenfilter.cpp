#include "core/Zeichenfilter.h"

#include <QLineEdit>
#include <QValidator>

namespace velkaro {
namespace {

bool behalten(QChar& c, Zeichenart art) {
  const bool ziffer = c >= u'0' && c <= u'9';
  if ((art == Zeichenart::Grossbuchstaben || art == Zeichenart::GrossbuchstabenZiffern || art == Zeichenart::Kuerzel) &&
      c >= u'a' && c <= u'z')
    c = QChar(c.unicode() - 32);
  const bool gross = c >= u'A' && c <= u'Z';
  switch (art) {
  case Zeichenart::Alle: return true;
  case Zeichenart::Ziffern: return ziffer;
  case Zeichenart::Telefon: return ziffer || c == u'/' || c == u'-';
  case Zeichenart::Grossbuchstaben: return gross || c == u' ';
  case Zeichenart::GrossbuchstabenZiffern: return gross || ziffer || c == u' ';
  case Zeichenart::Anmeldename: return c.unicode() >= 32 && c.unicode() <= 122;
  case Zeichenart::Kuerzel: return gross;
  }
  return false;
}

// A validator sees typing and pasting alike, so nothing gets past the filter.
class Filter : public QValidator {
public:
  Filter(Zeichenart art, QObject* eltern) : QValidator(eltern), art_(art) {}
  State validate(QString& text, int& pos) const override {
    QString aus;
    int neuePos = pos;
    for (int i = 0; i < text.size(); ++i) {
      QChar c = text[i];
      if (behalten(c, art_)) aus.append(c);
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

void Zeichenfilter_einrichten(QLineEdit* feld, Zeichenart art) {
  feld->setValidator(art == Zeichenart::Alle ? nullptr : new Filter(art, feld));
}

} // namespace velkaro
