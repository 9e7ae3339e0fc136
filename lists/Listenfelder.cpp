/*
 * Sets up the controls that several list dialogs share: the course structure choice, the year box,
 * the printer choice and the options panel. The structure boxes show a name and carry its art_id
 * in their "Tag" property; Strukturauswahl_uebernehmen writes both and Struktur_ID reads the id
 * back. The year check runs as an event filter owned by its box.
 */
#include "lists/Listenfelder.h"

#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>

namespace velkaro {

// The depth of the node decides: no parent is the root, a parent without a parent is a class,
// anything deeper a group. A null node, as from an empty tree, is treated like the root.
bool Strukturauswahl_uebernehmen(QTreeWidgetItem* knoten, QLineEdit* klasse, QLineEdit* gruppe) {
  // Text and tag are set together so that the name shown and the id used for the query cannot
  // drift apart.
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

// A missing, empty or non-numeric tag gives 0, the same as "ALLE".
int64_t Struktur_ID(const QLineEdit* feld) { return feld->property("Tag").toString().trimmed().toLongLong(); }

namespace {

// Checks the year when the box loses the focus. The filter returns false on each path, so the box
// still handles the event itself. An empty box is accepted and means no year was entered.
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
      // The focus change is still under way here, so taking the focus back at once could be undone
      // by it; the timer does it when control is back in the event loop. The QPointer covers a box
      // destroyed by then.
      QTimer::singleShot(0, box, [zurueck] {
        if (zurueck) zurueck->setFocus();
      });
    }
    pruefend_ = false;
    return false;
  }

private:
  bool pruefend_ = false; // the message box takes the focus while it is shown
};

} // namespace

// setEditable comes first because the box has no line edit before it, and lineEdit() would be
// null. Validator and event filter have the box as parent and are deleted with it.
void Jahresfeld_einrichten(QComboBox* box) {
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), box));
  Eingabefeld_einrichten(box, QStringLiteral("10"));
  box->installEventFilter(new Jahrespruefung(box));
}

void Druckerwahl_einrichten(QComboBox* box) {
  box->clear();
  box->addItems(Druckerliste());
  box->setCurrentIndex(box->findText(Druckername()));
  // activated is emitted for a user's choice and not for setCurrentIndex, so filling the box
  // leaves G.Druckername alone. When the current printer is not in the list, findText gives -1 and
  // nothing is chosen.
  QObject::connect(box, &QComboBox::activated, box, [box] {
    if (box->currentIndex() >= 0) G.Druckername = box->currentText();
  });
}

// Hands the created controls back through the reference parameters; the frame owns them. The
// direction carries its code as item data, 1 ascending and 2 descending. The radio buttons exclude
// each other because they share the frame as parent.
QGroupBox* Optionsrahmen(QWidget* form, const QString& richtungsname, QComboBox*& richtung,
                         std::array<QRadioButton*, 2>& suchmodus, QPushButton*& ok, const QString& bildname) {
  auto* rahmen = new QGroupBox(QStringLiteral("Einstellungen zum Listendruck"), form);
  rahmen->setObjectName(QStringLiteral("Frame2"));
  auto* raster = new QGridLayout(rahmen);
  richtung = new QComboBox(rahmen);
  richtung->setObjectName(richtungsname);
  richtung->addItem(QStringLiteral("aufsteigend (A-Z)"), 1);
  richtung->addItem(QStringLiteral("absteigend (Z-A)"), 2);
  richtung->setCurrentIndex(0);
  suchmodus[0] = new QRadioButton(QStringLiteral("Suchtext muss dem Feldanfang entsprechen"), rahmen);
  suchmodus[1] = new QRadioButton(QStringLiteral("Suchtext muss im Datenfeld enthalten sein (Volltextsuche)"), rahmen);
  for (int i = 0; i < 2; ++i) suchmodus[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
  suchmodus[0]->setChecked(true);
  ok = Befehlsknopf(rahmen, QStringLiteral("Command6"), QStringLiteral("&OK"), Bild_OK, bildname);
  raster->addWidget(new QLabel(QStringLiteral("Sortierreihenfolge "), rahmen), 0, 0);
  raster->addWidget(richtung, 0, 1);
  raster->addWidget(new QLabel(QStringLiteral("Suchmodus "), rahmen), 1, 0);
  raster->addWidget(suchmodus[0], 1, 1);
  raster->addWidget(suchmodus[1], 2, 1);
  raster->addLayout(Knopfleiste({ok}), 3, 0, 1, 2);
  rahmen->hide();
  return rahmen;
}

// The tree must be filled before its first node is taken. Since that node is the root, both boxes
// get "ALLE" and the result is false.
bool Strukturbaum_einrichten(QTreeWidget* baum, QLineEdit* klasse, QLineEdit* gruppe) {
  Kursstruktur_aufbauen(baum, {}, 0, 0, nullptr);
  return Strukturauswahl_uebernehmen(baum->topLevelItem(0), klasse, gruppe);
}

} // namespace velkaro
