#include "core/Datumsfeld.h"

#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Global.h"
#include "core/Meldungen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace velkaro {
namespace {

class Datumspruefung : public QObject {
public:
  Datumspruefung(QObject* eltern, QChar trenner) : QObject(eltern), trenner_(trenner) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* feld = qobject_cast<QLineEdit*>(o);
    if (!feld) return false;
    if (e->type() == QEvent::KeyPress) {
      const auto* taste = static_cast<QKeyEvent*>(e);
      const QString t = taste->text();
      if (t.size() != 1 || t[0].unicode() < 32 || taste->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false; // Backspace, Tab, Enter and the cursor keys
      if (t[0].isDigit() && t[0].unicode() < 128) return false;
      if (t == u"." || t == u",") feld->insert(QString(trenner_));
      return true;
    }
    if (e->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    } else if (e->type() == QEvent::FocusOut && !pruefend_) {
      pruefend_ = true;
      if (!Datumsfeld_pruefen(feld)) {
        QPointer<QLineEdit> zurueck(feld);
        QTimer::singleShot(0, feld, [zurueck] {
          if (zurueck) zurueck->setFocus();
        });
      }
      pruefend_ = false;
    }
    return false;
  }

private:
  QChar trenner_;
  bool pruefend_ = false; // the message box takes the focus while it is shown
};

} // namespace

void Datumsfeld_einrichten(QLineEdit* feld, QChar trenner) {
  Tastensteuerung_einrichten(feld);
  feld->setMaxLength(10);
  // A whole date fits, whatever width the form gives the box.
  feld->setMinimumWidth(feld->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
  feld->installEventFilter(new Datumspruefung(feld, trenner));
}

bool Datumsfeld_pruefen(QLineEdit* feld) {
  QString text = feld->text();
  if (text.isEmpty()) return true;
  QString normal;
  if (Datum_pruefen(text, normal)) {
    feld->setText(normal);
    return true;
  }
  Meldung(G.Meldung_Datumsfehler, Kritisch);
  return false;
}

} // namespace velkaro
