#pragma once
#include "lists/Listenrahmen.h"

#include <QString>
#include <functional>

class QWidget;

namespace velkaro {

// One output command of a list dialog or record form, as data: what it checks, asks,
// names and runs. Liste_befehlen carries it out the same way for every list.
struct Listenauftrag {
  QWidget* eltern = nullptr;
  // The dialog's checks (they show their own message); false ends the command.
  std::function<bool()> pruefen;
  // The question before printing and before exporting; empty: no question.
  std::function<QString()> druckfrage;
  std::function<QString()> exportfrage;
  // The bare export file name.
  std::function<QString()> exportname;
  // The list routine for a target and (export) the full path.
  std::function<Listenergebnis(int ziel, const QString& pfad)> lauf;
  QString druckmeldung = QStringLiteral("Liste wurde gedruckt.");
  // The export message: this sentence and Exportmeldung of the path, or the whole
  // text from exportmeldung when it is set.
  QString exportvorsatz = QStringLiteral("Die Liste wurde exportiert. ");
  std::function<QString(const QString& pfad)> exportmeldung;
  // Around the preview window: the opener's own steps (re-activation).
  std::function<void()> vor_anzeige;
  std::function<void()> nach_anzeige;
};

// The printer question, preview, export question and file preparation, the run and the
// completion or nothing: a list that failed or found no record is never announced.
// A typed error of the checks or the run is shown, never thrown.
Listenergebnis Liste_befehlen(int ziel, const Listenauftrag& auftrag);

} // namespace velkaro
