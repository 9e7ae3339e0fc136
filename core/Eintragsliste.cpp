/*
 * Runs a dialog that lists entries and deletes one or all of them, while derived classes supply
 * the loading and the deleting. Activation checks the level, then liste_laden clears the list, has
 * zeilen_laden fill it, fits the columns and sets the delete buttons. Both delete handlers check
 * the level again and run their work inside gefangen, so a Fehler from a derived class becomes a
 * message and the dialog stays open.
 */
#include "core/Eintragsliste.h"

#include "core/Codes.h"
#include "core/Meldungen.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velkaro {

// Connected from here; locks and sign-ons are administered at level 1 only.
std::span<const Schreibbefehl<Eintragsliste>> Eintragsliste::Schreibbefehle() {
  // Static storage is required here: the returned span only points at the array. The names match
  // the object names given in the constructor.
  static constexpr Schreibbefehl<Eintragsliste> befehle[] = {
      {"Command2", [](Eintragsliste& f) { f.Command2_Click(); }, Verwaltung_Ebene},
      {"Command3", [](Eintragsliste& f) { f.Command3_Click(); }, Verwaltung_Ebene},
  };
  return befehle;
}

Eintragsliste::Eintragsliste(QWidget* eltern, const char* name, const QString& titel, const QString& einzeln)
    : QDialog(eltern) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(titel);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  Command2 = new QPushButton(einzeln, this);
  Command3 = new QPushButton(QStringLiteral("alle löschen"), this);
  Command1 = new QPushButton(QStringLiteral("&Abbrechen"), this);
  knoepfe_ = new QHBoxLayout;
  for (auto [k, n] : {std::pair{Command2, "Command2"}, {Command3, "Command3"}, {Command1, "Command1"}}) {
    k->setObjectName(QString::fromLatin1(n));
    // Push buttons in a QDialog are auto-default, so without this Enter could trigger a deletion.
    k->setAutoDefault(false);
    knoepfe_->addWidget(k);
  }
  auto* l = new QVBoxLayout(this);
  l->addWidget(ListView1);
  l->addLayout(knoepfe_);

  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
    QTreeWidgetItem* e = nullptr;
    bool gefunden = false;
    ListView_Auswahl(ListView1, e, gefunden);
    Command2->setEnabled(gefunden);
  });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void Eintragsliste::knopf_einfuegen(QPushButton* knopf, const char* name) {
  knopf->setObjectName(QString::fromLatin1(name));
  knopf->setAutoDefault(false);
  // Inserting at the index of Command1 pushes it to the right, so several added buttons keep the
  // order of their calls and "&Abbrechen" stays behind them.
  knoepfe_->insertWidget(knoepfe_->indexOf(Command1), knopf);
}

void Eintragsliste::Command2_Click() {
  if (!Recht_pruefen(Verwaltung_Ebene)) return;
  gefangen([this] {
    QTreeWidgetItem* e = nullptr;
    bool gefunden = false;
    // The selection is read again at the click, so the handler does not depend on the button's
    // enabled state.
    ListView_Auswahl(ListView1, e, gefunden);
    if (gefunden) eintrag_loeschen(e);
  });
}

void Eintragsliste::Command3_Click() {
  if (Recht_pruefen(Verwaltung_Ebene)) gefangen([this] { alle_loeschen(); });
}

bool Eintragsliste::aktivieren() {
  // Locks and sign-ons are administered at level 1 only, whichever way the window was reached.
  if (!Recht_pruefen(Verwaltung_Ebene)) return false;
  gefangen([this] { liste_laden(); });
  // Also true when loading failed, because gefangen has already reported the error.
  return true;
}

void Eintragsliste::liste_laden() {
  ListView1->clear();
  const int zeilen = zeilen_laden();
  // Fitted after the rows are in, since the widths depend on their values.
  spalten_einpassen();
  Command2->setEnabled(false);
  Command3->setEnabled(zeilen > 0);
}

void Eintragsliste::spalten_einpassen() {
  const int spalten = ListView1->columnCount();
  // The shares the window was set up with are the least width of each column.
  if (grundbreiten_.empty())
    for (int c = 0; c < spalten; ++c) grundbreiten_.push_back(ListView1->columnWidth(c));
  int summe = 0;
  for (int c = 0; c < spalten; ++c) {
    // What the caption and the values need in the font in use.
    ListView1->resizeColumnToContents(c);
    const int breite = std::max(grundbreiten_[c], ListView1->columnWidth(c));
    ListView1->setColumnWidth(c, breite);
    summe += breite;
  }
  // Measured from the window: before it is first shown the list has no width of its own.
  const QMargins rand = layout()->contentsMargins();
  // Room for the scroll bar is deducted whether or not it is showing.
  const int innen = width() - rand.left() - rand.right() - 2 * ListView1->frameWidth() -
                    ListView1->verticalScrollBar()->sizeHint().width();
  const int fehlt = summe - innen;
  if (fehlt <= 0) return;
  // With a window of 680, columns of 700 and 640 inside, 60 are missing and 740 is wanted; a
  // screen 720 wide limits that to 720.
  int hoechstens = width() + fehlt;
  if (const QScreen* s = screen()) hoechstens = std::min(hoechstens, s->availableGeometry().width());
  // The screen limit can lie below the present width; the window is then left alone, never shrunk.
  if (hoechstens > width()) resize(hoechstens, height());
}

void Eintragsliste::melden(const Fehler& e) { Meldung(e.meldung(), Kritisch); }

} // namespace velkaro
