/*
 * Reads and writes two line-based text files of a facility: its master data, where the line number
 * is the array index, and the last filter settings of the course dialogs. Saving and loading the
 * filter must keep the same order of lines: two option buttons, three list positions, four texts.
 */
#include "core/Stammdaten.h"

#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Zahlwert.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace velkaro {
namespace {
// The name is appended without a separator, so ordner must end with a slash.
QString imOrdner(const QString& ordner, const QString& name) { return Datei_ohne_Gross_Klein(ordner + name); }

// Numbers of Kursvorwahl.dat: the line up to its first comma, blanks ignored.
int64_t zahlfeld(const QString& zeile) { return zahlwert(zeile.section(u',', 0, 0).trimmed()).ganzzahl(); }

// Removes one pair of enclosing quotation marks, so "01.02.2024" loses its marks; a lone mark
// stays.
QString textfeld(QString zeile) {
  zeile = zeile.trimmed();
  if (zeile.size() >= 2 && zeile.front() == u'"' && zeile.back() == u'"') zeile = zeile.mid(1, zeile.size() - 2);
  return zeile;
}
} // namespace

void Stammdaten_lesen(bool& fehlt, const QString& ordner, Stammdatenfeld& werte) {
  fehlt = false;
  for (auto& w : werte) w.clear();
  const QString pfad = imOrdner(ordner, QStringLiteral("Stamm.dat"));
  if (!QFileInfo::exists(pfad)) {
    fehlt = true;
    return;
  }
  const auto zeilen = Ansi_Zeilen_lesen(pfad);
  if (!zeilen || zeilen->size() < 2) {
    fehlt = true;
    return;
  }
  werte[Stammzeile::Name1] = G.Einrichtungsnamen[0][1];
  werte[Stammzeile::Name2] = G.Einrichtungsnamen[0][2];
  // Starts at 3 because the names come from G and not from the file. A file of 12 lines leaves
  // elements 13 to 20 empty without setting fehlt; one of 21 lines sets it, with the elements up
  // to 20 already filled.
  for (int k = Stammzeile::Strasse; k <= zeilen->size(); ++k) {
    if (k > Stammzeile::Anzahl) {
      fehlt = true;
      return;
    }
    werte[k] = zeilen->at(k - 1);
  }
}

void Stammdaten_schreiben(const QString& ordner, const Stammdatenfeld& werte) {
  QStringList zeilen;
  for (int k = Stammzeile::Name1; k <= Stammzeile::Anzahl; ++k) zeilen << werte[k];
  Ansi_Zeilen_schreiben(imOrdner(ordner, QStringLiteral("Stamm.dat")), zeilen);
}

void Kursvorwahl_speichern(QRadioButton* o1, QRadioButton* o2, QComboBox* l1, QComboBox* l2, QComboBox* l3,
                           QLineEdit* t1, QLineEdit* t2, QLineEdit* t3, QLineEdit* t4) {
  const QStringList zeilen = {QString::number(o1->isChecked() ? 1 : 0),
                              QString::number(o2->isChecked() ? 1 : 0),
                              QString::number(l1->currentIndex()),
                              QString::number(l2->currentIndex()),
                              QString::number(l3->currentIndex()),
                              t1->text(),
                              t2->text(),
                              t3->text(),
                              t4->text()};
  // A failed save is only reported, so the calling dialog can carry on.
  try {
    Ansi_Zeilen_schreiben(imOrdner(G.Einrichtungsordner, QStringLiteral("Kursvorwahl.dat")), zeilen);
  } catch (const Fehler&) {
    Meldung(QStringLiteral("Beim Speichern der letzten Einstellungen trat ein Fehler auf."), Kritisch);
  }
}

void Kursvorwahl_laden(QRadioButton* o1, QRadioButton* o2, QComboBox* l1, QComboBox* l2, QComboBox* l3, QLineEdit* t1,
                       QLineEdit* t2, QLineEdit* t3, QLineEdit* t4) {
  const auto zeilen = Ansi_Zeilen_lesen(imOrdner(G.Einrichtungsordner, QStringLiteral("Kursvorwahl.dat")));
  if (!zeilen) return;
  const QStringList& z = *zeilen;
  int i = 0;
  for (QRadioButton* o : {o1, o2}) {
    // A shorter file ends the loading here, and the remaining controls keep their present state.
    if (i >= z.size()) return;
    // A stored 0 does not uncheck the button, it leaves it as it is.
    if (zahlfeld(z[i++]) == 1) o->setChecked(true);
  }
  for (QComboBox* l : {l1, l2, l3}) {
    if (i >= z.size()) return;
    const int64_t n = zahlfeld(z[i++]);
    // An index of -1, saved when nothing was selected, and one beyond a list that has since become
    // shorter are both skipped.
    if (n >= 0 && n <= l->count() - 1) l->setCurrentIndex(static_cast<int>(n));
  }
  for (QLineEdit* t : {t1, t2, t3, t4}) {
    if (i >= z.size()) return;
    QString feld = textfeld(z[i++]);
    QString norm;
    // Only a text that Datum_pruefen accepts is shown, in the form it returns in norm; anything
    // else empties the field.
    t->setText(!feld.isEmpty() && Datum_pruefen(feld, norm) ? norm : QString());
  }
}

} // namespace velkaro
