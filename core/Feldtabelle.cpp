/*
 * Connects one field of a record form to its column. Feld_binden casts the generic widget to the
 * class its Feldbindung calls for and hands it to the matching binder call, while Feldlaenge and
 * Textfeld_anlegen size and create the line edits. The header's template overload of
 * Textfeld_anlegen joins the last two.
 */
#include "core/Feldtabelle.h"

#include "core/Datenbank.h"
#include "core/Datensatzbinder.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>

#include <QLineEdit>
#include <QTextEdit>

namespace velkaro {

void Feld_binden(Datensatzbinder& binder, QWidget* feld, Feldbindung bindung, const char* spalte,
                 const char* datumszahl, std::optional<int64_t> ohne_auswahl) {
  // Null when feld is a check box, combo box or multi-line box; the branches for those cast feld
  // themselves.
  auto* text = qobject_cast<QLineEdit*>(feld);
  switch (bindung) {
  case Feldbindung::Text:
    if (auto* mehrzeilig = qobject_cast<QTextEdit*>(feld)) binder.text(mehrzeilig, spalte);
    else binder.text(text, spalte);
    break;
  case Feldbindung::Datum: {
    // A named local, because constData() points into its buffer, which must last for the whole
    // call.
    const QByteArray zahl = datumszahl ? QByteArray(datumszahl) : QByteArray(spalte) + "_def";
    binder.datum(text, spalte, zahl.constData());
    break;
  }
  case Feldbindung::JaNein: binder.janein(qobject_cast<QCheckBox*>(feld), spalte); break;
  case Feldbindung::Betrag: binder.betrag(text, spalte); break;
  case Feldbindung::Ganzzahl: binder.ganzzahl(text, spalte); break;
  case Feldbindung::Auswahl:
    binder.auswahl(qobject_cast<QComboBox*>(feld), spalte, Datensatzbinder::Kombiart::Daten, ohne_auswahl);
    break;
  case Feldbindung::Anzeige:
  case Feldbindung::ImCode: break;
  }
}

int Feldlaenge(Datenbank& db, const QString& tabelle, const char* datenbankfeld, int ersatz) {
  if (!datenbankfeld) return ersatz;
  const int n = db.feldgroesse(tabelle, QString::fromUtf8(datenbankfeld));
  // A size of 0 or less counts as not declared.
  return n > 0 ? n : ersatz;
}

QLineEdit* Textfeld_anlegen(QWidget* eltern, const char* steuerelement, int laenge) {
  auto* t = new QLineEdit(eltern);
  t->setObjectName(QString::fromUtf8(steuerelement));
  if (laenge > 0) t->setMaxLength(laenge);
  return t;
}

} // namespace velkaro
