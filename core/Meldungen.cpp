#include "core/Meldungen.h"

#include "core/Global.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace velkaro {
namespace {
MeldungsAntworter& antworter() {
  static MeldungsAntworter a;
  return a;
}

int fenster(const QString& text, int stil, const QString& titel) {
  QMessageBox box;
  box.setText(text);
  box.setWindowTitle(titel.isEmpty() ? G.Programmtitel : titel);
  switch (stil & 0x70) {
  case Kritisch: box.setIcon(QMessageBox::Critical); break;
  case Frage: box.setIcon(QMessageBox::Question); break;
  case Ausrufezeichen: box.setIcon(QMessageBox::Warning); break;
  case Information: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  if ((stil & 0x7) == JaNein) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    return box.exec() == QMessageBox::Yes ? AntwortJa : AntwortNein;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return AntwortOK;
}
} // namespace

int Meldung(const QString& text, int stil, const QString& titel) {
  if (antworter()) return antworter()(text, stil, titel);
  return fenster(text, stil, titel);
}

void Meldungsantworter_setzen(MeldungsAntworter a) { antworter() = std::move(a); }

} // namespace velkaro
