#include "lists/Listenfelder.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>

namespace velkaro {

bool Strukturauswahl_uebernehmen(QTreeWidgetItem* knoten, QLineEdit* klasse, QLineEdit* gruppe) {
  auto setzen = [](QLineEdit* f, const QString& text, const QString& tag) {
    f->setText(text);
    f->setProperty("Tag", tag.trimmed());
  };
  if (!knoten || !knoten->parent()) {
    setzen(klasse, QStringLiteral("ALLE"), QStringLiteral("0"));
    setzen(gruppe, QStringLiteral("ALLE"), QStringLiteral("0"));
    return false;
  }
  QTreeWidgetItem* eltern = knoten->parent();
  if (!eltern->parent()) {
    setzen(klasse, knoten->text(0), Eintrag_Tag(knoten));
    setzen(gruppe, QStringLiteral("ALLE"), QStringLiteral("0"));
    return true;
  }
  setzen(klasse, eltern->text(0), Eintrag_Tag(eltern));
  setzen(gruppe, knoten->text(0), Eintrag_Tag(knoten));
  return false;
}

int64_t Struktur_ID(const QLineEdit* feld) { return feld->property("Tag").toString().trimmed().toLongLong(); }

namespace {

class Jahrespruefung : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::FocusOut || pruefend_) return false;
    auto* box = qobject_cast<QComboBox*>(o);
    if (!box) return false;
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) return false;
    QString jahr;
    pruefend_ = true;
    if (Jahr_pruefen(text, jahr)) {
      box->setEditText(jahr);
    } else {
      Meldung(G.Meldung_Jahresfehler, Kritisch);
      QPointer<QComboBox> zurueck(box);
      QTimer::singleShot(0, box, [zurueck] {
        if (zurueck) zurueck->setFocus();
      });
    }
    pruefend_ = false;
    return false;
  }

private:
  bool pruefend_ = false;  // the message box takes the focus while it is shown
};

} // namespace

void Jahresfeld_einrichten(QComboBox* box) {
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), box));
  box->installEventFilter(new Jahrespruefung(box));
}

void Druckerwahl_einrichten(QComboBox* box) {
  box->clear();
  box->addItems(Druckerliste());
  box->setCurrentIndex(box->findText(Druckername()));
  QObject::connect(box, &QComboBox::activated, box, [box] {
    if (box->currentIndex() >= 0) G.Druckername = box->currentText();
  });
}

} // namespace velkaro
