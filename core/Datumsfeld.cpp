/*
 * Puts two event filters on a date box: the key filter judges single characters as they are typed
 * or pasted, the focus filter judges the whole text when the box is left. Leaving the box and an
 * explicit call both end in Datumsfeld_pruefen, so they share one check and one message.
 */
#include "core/Datumsfeld.h"

#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Zeichenfilter.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace velkaro {
namespace {

class Datumspruefung : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* feld = qobject_cast<QLineEdit*>(o);
    if (!feld) return false;
    if (e->type() == QEvent::FocusIn) {
      // Runs once the event that brought the focus is done; a mouse click would otherwise set the
      // cursor and drop the selection.
      QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    } else if (e->type() == QEvent::FocusOut && !pruefend_) {
      pruefend_ = true;
      if (!Datumsfeld_pruefen(feld)) {
        QPointer<QLineEdit> zurueck(feld);
        // The focus is still moving during FocusOut, so it is fetched back afterwards, if the box
        // still exists.
        QTimer::singleShot(0, feld, [zurueck] {
          if (zurueck) zurueck->setFocus();
        });
      }
      pruefend_ = false;
    }
    return false;
  }

private:
  bool pruefend_ = false; // the message box takes the focus while it is shown
};

// Digits and the separator ("." or "," typed) only; typed and pasted alike.
Tastenregel datumsregel(QChar trenner) {
  return [trenner](const Feldzustand& f, int taste) -> Tastenwirkung {
    if (taste == TasteEnter) return {Tastenwirkung::Weiter};
    if (taste == TasteEscape) return {Tastenwirkung::Zurueck};
    if (taste == TasteRueck || f.schreibgeschuetzt) return {};
    const int k = Zeichen_pruefen(trenner == u',' ? Zeichenart::ZiffernKomma : Zeichenart::ZiffernPunkt, f, taste);
    if (k == 0) return {Tastenwirkung::Schlucken};
    // k may differ from the key pressed; the filter then inserts k in its place.
    return {Tastenwirkung::Durchlassen, k};
  };
}

} // namespace

void Datumsfeld_einrichten(QLineEdit* feld, QChar trenner) {
  Tastenfilter_einrichten(feld, {datumsregel(trenner), {}, {}, {}});
  feld->setMaxLength(10);
  // A whole date fits, whatever width the form gives the box.
  feld->setMinimumWidth(feld->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
  // The box owns the filter, which therefore lives as long as the box.
  feld->installEventFilter(new Datumspruefung(feld));
}

bool Datumsfeld_pruefen(QLineEdit* feld) {
  QString text = feld->text();
  if (text.isEmpty()) return true;
  QString normal;
  // Works on a copy, so a refused text stays in the box as it was typed.
  if (Datum_pruefen(text, normal)) {
    feld->setText(normal);
    return true;
  }
  Meldung(G.Meldung_Datumsfehler, Kritisch);
  return false;
}

} // namespace velkaro
