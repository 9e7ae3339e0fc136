#include "persons/Dozententasten.h"

#include "core/Texte.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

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
  if (taste == TasteEnter)
    return {art == A::Kennung ? Tastenwirkung::Springen : Tastenwirkung::Weiter, 0, false};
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
  case A::Telefon:
    return ziffer(taste) || taste == TasteMinus || taste == TasteSchraeg ? durch() : schlucken();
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

namespace {
class Dozententastenfilter : public QObject {
public:
  Dozententastenfilter(Dozentenfeldart art, std::function<void()> geaendert, std::function<void()> springen,
                       QObject* eltern)
      : QObject(eltern), art_(art), geaendert_(std::move(geaendert)), springen_(std::move(springen)) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & Qt::AltModifier) return false;
    QLineEdit* feld = qobject_cast<QLineEdit*>(o);
    if (!feld)
      if (auto* box = qobject_cast<QComboBox*>(o)) feld = box->lineEdit();
    if (feld && k->matches(QKeySequence::Paste)) {
      einfuegen(feld, QApplication::clipboard()->text());
      return true;
    }
    if (k->modifiers() & Qt::ControlModifier) return false;
    int taste = 0;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: taste = TasteEnter; break;
    case Qt::Key_Escape: taste = TasteEscape; break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: taste = TasteRueck; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;
    default:
      if (k->text().size() != 1 || !k->text()[0].isPrint()) return false;
      taste = k->text()[0].unicode();
    }
    const Tastenwirkung w = Dozent_Taste(art_, feld ? Feldzustand_von(feld) : Feldzustand{}, taste);
    switch (w.art) {
    case Tastenwirkung::Weiter: Taste_senden(TasteTab, 0, 1); return true;
    case Tastenwirkung::Zurueck: Taste_senden(TasteTab, ModUmschalt, 1); return true;
    case Tastenwirkung::Springen:
      if (springen_) springen_();
      return true;
    case Tastenwirkung::Schlucken: return true;
    case Tastenwirkung::Durchlassen: break;
    }
    if (w.markiert && geaendert_) geaendert_();
    if (w.taste != 0 && w.taste != taste && feld) {
      feld->insert(QString(QChar(w.taste)));
      return true;
    }
    return false;
  }

private:
  // Pasted text takes the road of typed text, character by character.
  void einfuegen(QLineEdit* feld, const QString& text) {
    bool eingefuegt = false;
    for (QChar c : text) {
      if (!c.isPrint()) continue;
      const Tastenwirkung w = Dozent_Taste(art_, Feldzustand_von(feld), c.unicode());
      if (w.art != Tastenwirkung::Durchlassen || feld->isReadOnly()) continue;
      const QChar zeichen = w.taste != 0 ? QChar(w.taste) : c;
      const int vorher = static_cast<int>(feld->text().size());
      feld->insert(QString(zeichen));
      eingefuegt = eingefuegt || feld->text().size() != vorher || w.markiert;
    }
    if (eingefuegt && geaendert_) geaendert_();
  }

  Dozentenfeldart art_;
  std::function<void()> geaendert_;
  std::function<void()> springen_;
};
} // namespace

void Dozententasten_einrichten(QWidget* feld, Dozentenfeldart art, std::function<void()> geaendert,
                               std::function<void()> springen) {
  feld->setAcceptDrops(false);
  auto* filter = new Dozententastenfilter(art, std::move(geaendert), std::move(springen), feld);
  feld->installEventFilter(filter);
  if (auto* box = qobject_cast<QComboBox*>(feld))
    if (QLineEdit* zeile = box->lineEdit()) {
      zeile->setAcceptDrops(false);
      zeile->installEventFilter(filter);
    }
}

} // namespace velkaro
