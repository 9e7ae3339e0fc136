/*
 * Runs a bank data test over three sources and keeps its log in ListView1, from which the printout
 * later reads. A record's row is opened by satz_beginnen, filled by berechnen with a recomputed
 * IBAN and BIC or with a problem text, and closed by satz_beenden, which may remove it again.
 * Since spalte3 and satz_beenden work on the last row, one record must be finished before the next
 * row is appended. The counters are shared by the three passes and reset at the start of a run.
 * Printing is first enabled when a run has gone through all passes.
 */
#include "debit/Sepa_Umstellung.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Stammdaten.h"
#include "debit/Bankdaten.h"
#include "output/Ausgabe.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {
namespace tl = db::teilnehmer;
namespace dz = db::dozent;

namespace {
// Record numbers are padded, never cut, so that every row names its record.
QString nummer(int64_t id, int stellen) { return QString::number(id).rightJustified(stellen, u'0'); }
} // namespace

Sepa_Umstellung::Sepa_Umstellung(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Sepa_Umstellung"));
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSortingEnabled(false);
  Label1 = new QLabel(QStringLiteral("Mandatsdatum setzen"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMaxLength(10);
  const char* optionen[] = {"Gesamtprotokoll", "nur Fehlerprotokoll"};
  // The index is part of the object name, giving Option1(0) and Option1(1). Index 1 is the choice
  // satz_beenden asks for before it drops a row.
  for (int i = 0; i < 2; ++i) {
    Option1[i] = new QRadioButton(QString::fromUtf8(optionen[i]), this);
    Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
  }
  Check1 = new QCheckBox(QStringLiteral("Alle LS-Zahler  auf Überweisungs- zahler setzen"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  const auto knopf = [this](const char* name, const char* text) {
    auto* k = new QPushButton(QString::fromUtf8(text), this);
    k->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    k->setAutoDefault(false);
    return k;
  };
  Command3 = knopf("Command3", "Drucken");
  Command2 = knopf("Command2", "Bankdaten testen");
  Command1 = knopf("Command1", "Abbrechen");
  // Laid out, not placed: the captions must fit in whatever font the desktop gives.
  auto* datum = new QVBoxLayout;
  datum->addWidget(Label1);
  datum->addWidget(Text1);
  auto* optionen_spalte = new QVBoxLayout;
  for (QRadioButton* o : Option1) optionen_spalte->addWidget(o);
  auto* unten = new QHBoxLayout;
  unten->addLayout(datum);
  unten->addLayout(optionen_spalte);
  unten->addWidget(Check1);
  unten->addStretch();
  for (QPushButton* k : {Command3, Command2, Command1}) unten->addWidget(k, 0, Qt::AlignBottom);
  // Created with the dialog as parent, this becomes the dialog's own layout. The stretch of 1
  // gives extra height to the list, not to the controls below.
  auto* gesamt = new QVBoxLayout(this);
  gesamt->addWidget(ListView1, 1);
  gesamt->addLayout(unten);
  Form_initialisieren(this, 10860, 7080);
  // The columns share the list's width less 350 twips: 23, 28 and 38 per cent.
  Berichtsliste_einrichten(ListView1, {{"Datensatz", 230}, {"Bankleitzahl / Kontonummer", 280}, {"IBAN / BIC", 380}},
                           10215 - 350);
  // There is nothing to print before a run; Command2_Click enables the button at its end.
  Command3->setEnabled(false);
  // With Option1[0] disabled and Option1[1] checked below, the user cannot leave the errors-only
  // mode, so rows marked ok disappear from the list during the run.
  for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Check1),
                     static_cast<QWidget*>(Option1[0])})
    w->setEnabled(false);
  Option1[1]->setChecked(true);
  setWindowTitle(QStringLiteral("SEPA - Prüfung"));

  // Calls done() directly, because reject() is overridden with an empty body and would leave the
  // dialog open.
  connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command2_Click(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });
}

// QDialog sends both Escape and the window's close button through reject(), so the empty body
// makes them ineffective.
void Sepa_Umstellung::reject() {} // closed only through Abbrechen

// Constructing the item with the list as parent appends it at the end and gives the list
// ownership. Headings, blank rows and summary lines come through here too and are not counted.
void Sepa_Umstellung::zeile(const QString& text, const QString& spalte2, const QString& spalte3) {
  new QTreeWidgetItem(ListView1, {text, spalte2, spalte3});
}

// After true the record's row is the last one, which spalte3 relies on. An incomplete record
// leaves neither a row nor a count, so callers simply go on to the next.
bool Sepa_Umstellung::satz_beginnen(const QString& text, const QString& blz, const QString& konto) {
  if (blz.isEmpty() || konto.isEmpty()) return false;
  zeile(text, blz + QString(4, u' ') + konto);
  ++geprueft_;
  return true;
}

// Needs at least one row in the list. A later text replaces an earlier one: a computed IBAN gives
// way to the problem found when it is compared.
void Sepa_Umstellung::spalte3(const QString& text) {
  ListView1->topLevelItem(ListView1->topLevelItemCount() - 1)->setText(2, text);
}

// Participants get F: when they pay by direct debit and H: otherwise, lecturers H:, the
// institution's own data no prefix. ohne_praefix affects lecturers only.
void Sepa_Umstellung::problem(const Satz& s, const QString& text, bool ohne_praefix) {
  QString praefix;
  if (s.art == Art::Teilnehmer) praefix = s.lastschrift ? QStringLiteral("F:") : QStringLiteral("H:");
  else if (s.art == Art::Dozent && !ohne_praefix) praefix = QStringLiteral("H:");
  spalte3(praefix + text);
  // The count does not depend on the printed prefix: own data counts as an error although its text
  // carries none. A record can be counted twice, once for its BIC and once for its IBAN.
  if (s.art == Art::Eigene || (s.art == Art::Teilnehmer && s.lastschrift)) ++fehler_;
  else ++hinweise_;
}

void Sepa_Umstellung::satz_beenden(const Satz& s) {
  // takeTopLevelItem passes ownership to the caller, hence the delete. The record stays in
  // geprueft_ although its row goes.
  if (Option1[1]->isChecked() && s.ok) delete ListView1->takeTopLevelItem(ListView1->topLevelItemCount() - 1);
  // The run does not return to the event loop between records, so the list is painted here for
  // progress to be visible.
  ListView1->repaint();
}

// True means that the record is dealt with, even when a problem was noted. False is kept for
// failures that would hit the following records just the same.
bool Sepa_Umstellung::berechnen(Satz& s, const QString& blz, const QString& konto, bool iban_da, const QString& iban,
                                bool bic_da, const QString& bic) {
  QString bic_neu, iban_neu;
  const int r = IBAN_berechnen(blz, konto, bic_neu, iban_neu);
  const bool eigene = s.art == Art::Eigene;
  // These two results concern the bank directory and not the record, so one message is shown and
  // the run ends instead of marking row after row.
  if (r == Bank_Initialisierungsfehler || r == Bank_Verzeichnis_fehlt) {
    QString text = r == Bank_Initialisierungsfehler ? QStringLiteral("Initialisierungsfehler")
                                                    : QStringLiteral("Bankleitzahlenverzeichnis nicht auffindbar");
    if (!eigene) text.prepend(QStringLiteral("F:"));
    Meldung(text, Kritisch);
    return false;
  }
  // Only Bank_OK and Bank_IBAN_pruefen leave the switch and go on to the comparison. The other
  // results note their problem and return true, so the run continues with the next record.
  switch (r) {
  case Bank_OK:
  case Bank_IBAN_pruefen: break;
  case Bank_IBAN_nicht_berechenbar: problem(s, QStringLiteral("Prüfziffer kann nicht berechnet werden")); return true;
  case Bank_BLZ_Format: problem(s, QStringLiteral("Format der Bankleitzahl fehlerhaft")); return true;
  case Bank_unbekannt: problem(s, QStringLiteral("Bankleitzahl existiert nicht")); return true;
  case Bank_Kontonummer_fehlerhaft:
  case Bank_Kontonummer_zu_lang: problem(s, QStringLiteral("Fehlerhafte Kontonummer")); return true;
  case Bank_Kontonummer_falsch:
    problem(s, eigene ? QStringLiteral("Sonstiger Fehler.") : QStringLiteral("Fehlerhafte Kontonummer"));
    return true;
  default: problem(s, QStringLiteral("Sonstiger Fehler.")); return true;
  }
  // The computed pair is checked once more as a pair before it is shown. A failure here ends the
  // record without comparing the stored values.
  const int zweite = IBAN_BIC_pruefen(iban_neu, bic_neu);
  if (zweite != Bank_OK) {
    if (zweite == Bank_Kontonummer_falsch) problem(s, QStringLiteral("Fehlerhafte Kontonummer"));
    else problem(s, QStringLiteral("sonstiger Fehler"), true);
    return true;
  }
  // A result that still needs checking is shown with "prüfen !!!" and never sets ok, so its row
  // survives the errors-only mode.
  const bool pruefen = r == Bank_IBAN_pruefen;
  const QString vier(4, u' ');
  if (s.art == Art::Teilnehmer)
    spalte3(pruefen ? iban_neu + vier + bic_neu + QStringLiteral(" prüfen !!!")
                    : iban_neu + QStringLiteral(" / ") + bic_neu + QStringLiteral(" / OK"));
  else if (s.art == Art::Dozent)
    spalte3(pruefen ? iban_neu + vier + bic_neu + QStringLiteral(" prüfen !!!")
                    : iban_neu + vier + bic_neu + QStringLiteral(" OK"));
  else
    spalte3(iban_neu + QStringLiteral(" / ") + bic_neu +
            (pruefen ? QStringLiteral(" / prüfen !!!") : QStringLiteral(" / OK")));
  // A participant only gets here without a stored pair that passes the check, so ok stays false
  // and the computed values remain in the list for entry.
  if (!pruefen && s.art != Art::Teilnehmer) s.ok = true;
  // bic_da tells NULL from an empty text: a NULL column is not compared, while an empty one
  // differs from a computed BIC and is reported.
  if (bic_da && bic_neu.trimmed() != bic) {
    problem(s, QStringLiteral("fehlerhafte BIC"));
    s.ok = false;
  }
  // Runs even after a wrong BIC. Both are then counted, but column 3 keeps only the IBAN text, as
  // spalte3 overwrites.
  if (iban_da && iban_neu.trimmed() != iban) {
    problem(s, QStringLiteral("fehlerhafte IBAN"), pruefen && s.art == Art::Dozent);
    s.ok = false;
  }
  return true;
}

bool Sepa_Umstellung::Teilnehmer_pruefen() {
  zeile(QStringLiteral("Prüfung Teilnehmerdaten"));
  bool getestet = false;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer];"));
  q.alle_lesen(); // a message or a repaint of the list may follow any row
  while (q.naechste()) {
    // Payment type 1 marks direct debit and decides whether problems of this participant count as
    // errors or as notes.
    Satz s{Art::Teilnehmer, q.zahl(tl::tln_zahlungsart) == 1};
    const QString blz = q.text(tl::tln_bankleitzahl), konto = q.text(tl::Tln_Kontonummer);
    if (!satz_beginnen(nummer(q.zahl(tl::tln_id), 5) + QStringLiteral("  ") + q.text(tl::tln_name) +
                           QStringLiteral(", ") + q.text(tl::tln_vorname),
                       blz, konto))
      continue;
    // Remembered apart from the list, because rows marked ok are removed and an empty section
    // would not prove that nothing was tested.
    getestet = true;
    const QString iban = q.text(tl::TLn_IBAN), bic = q.text(tl::Tln_BIC);
    // A stored pair that passes the check settles the record without computation. If one of the
    // two is empty or the check fails, berechnen takes over.
    if (!iban.isEmpty() && !bic.isEmpty()) {
      const QString kompakt = QString(iban).remove(u' ');
      if (IBAN_BIC_pruefen(kompakt, bic) == Bank_OK) {
        spalte3(kompakt + QStringLiteral(" / ") + bic + QStringLiteral(" / OK"));
        s.ok = true;
        // Needed before the continue, otherwise the ok row would stay in the errors-only list.
        satz_beenden(s);
        continue;
      }
    }
    if (!berechnen(s, blz, konto, !q.istNull(tl::TLn_IBAN), iban, !q.istNull(tl::Tln_BIC), bic)) return false;
    satz_beenden(s);
  }
  if (!getestet) zeile(QStringLiteral("Keine Prüfungen"));
  return true;
}

// Unlike participants, lecturers have no shortcut for a stored pair: each one with bank code and
// account number is computed and compared.
bool Sepa_Umstellung::Dozenten_pruefen() {
  zeile({});
  zeile(QStringLiteral("Prüfung Dozenten"));
  bool getestet = false;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [dozent] order by [doz_name], [doz_vorname];"));
  q.alle_lesen();
  while (q.naechste()) {
    Satz s{Art::Dozent};
    const QString blz = q.text(dz::doz_bankleitzahl), konto = q.text(dz::doz_kontonummer);
    // Lecturer numbers are padded to four digits and participant numbers to five: 17 becomes 0017
    // here and 00017 there.
    if (!satz_beginnen(nummer(q.zahl(dz::doz_id), 4) + QStringLiteral("  ") + q.text(dz::doz_name) +
                           QStringLiteral(", ") + q.text(dz::doz_vorname),
                       blz, konto))
      continue;
    getestet = true;
    if (!berechnen(s, blz, konto, !q.istNull(dz::Doz_IBAN), q.text(dz::Doz_IBAN), !q.istNull(dz::Doz_BIC),
                   q.text(dz::Doz_BIC)))
      return false;
    satz_beenden(s);
  }
  if (!getestet) zeile(QStringLiteral("Keine Konvertierungen"));
  return true;
}

bool Sepa_Umstellung::Eigene_pruefen() {
  zeile({});
  zeile(QStringLiteral("Konvertierung eigene Stammdaten"));
  bool fehlt = false;
  // Read anew for each run, so changes to the master data since the last run are tested.
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
  const auto& w = G.Stammdatenwerte;
  if (!satz_beginnen(w[Stammzeile::Kontoinhaber], w[Stammzeile::BLZ], w[Stammzeile::Kontonummer])) {
    zeile(QStringLiteral("Keine Prüfungen"));
    return true;
  }
  Satz s{Art::Eigene};
  // Both flags are true because these values are plain texts without NULL; an empty stored IBAN or
  // BIC is therefore compared as well.
  if (!berechnen(s, w[Stammzeile::BLZ], w[Stammzeile::Kontonummer], true, w[Stammzeile::IBAN], true, w[Stammzeile::BIC]))
    return false;
  satz_beenden(s);
  return true;
}

void Sepa_Umstellung::Command2_Click() {
  // Emptied before the question, so answering No also leaves an empty list.
  ListView1->clear();
  if (Meldung(QStringLiteral("Beim SEPA-Test werden zu allen in der Software hinterlegten Bankdaten (KontoNummer, BLZ) "
                             "die entsprechenden IBAN- und BIC-Werte geprüft. Gefundene Fehler werden Ihnen angezeigt.\n\n"
                             "Soll die Berechnung nun durchgeführt werden?"),
              Frage + JaNein) != AntwortJa)
    return;
  // The passes only add to these counts, and Fehler() and Hinweise() report them after the run.
  geprueft_ = fehler_ = hinweise_ = 0;
  Bankdaten_bereitstellen();
  {
    // The inner block ends the life of sanduhr before the closing messages appear.
    Sanduhr sanduhr;
    // The first pass that returns false stops the rest. The rows so far stay, but there is no
    // summary and Command3 is not enabled by this run.
    if (!Teilnehmer_pruefen() || !Dozenten_pruefen() || !Eigene_pruefen()) return;
  }
  zeile({});
  zeile(QStringLiteral("Es wurden %1 Datensätze").arg(geprueft_));
  zeile(QStringLiteral("konvertiert!"));
  // Only errors decide: with 0 errors and 3 notes the other branch runs, and its message does not
  // name the notes.
  if (fehler_ > 0) {
    const QString texte[] = {QString(),
                             QStringLiteral("ACHTUNG"),
                             QStringLiteral("Es sind %1 Fehler (F:) und").arg(fehler_),
                             QStringLiteral("%1 Hinweise (H:) bei").arg(hinweise_),
                             QStringLiteral("der Konvertierung gem Liste"),
                             QStringLiteral("aufgetreten. Die Fehler MÜSSEN,"),
                             QStringLiteral("die Hinweise sollten vor der"),
                             QStringLiteral("der erstmaligen Verwendung"),
                             QStringLiteral("des SEPA-Zahlungsverfahren"),
                             QStringLiteral("behoben werden. Es erfolgt"),
                             QStringLiteral("noch keine Umschaltung auf"),
                             QStringLiteral("das SEPA-Verfahren."),
                             QStringLiteral("Bitte beheben Sie die Fehler"),
                             QStringLiteral("und starten Sie die"),
                             QStringLiteral("Konvertierung erneut.")};
    // The notice is added as list rows so that it appears in the printout too.
    for (const QString& t : texte) zeile(t);
    Meldung(QStringLiteral("Die Berechnung wurde mit %1 Fehler abgeschlossen. Sie können das Protokoll nun ausdrucken. "
                           "Bitte beheben Sie die Fehler, und starten Sie danach die Konvertierung erneut.")
                .arg(fehler_),
            Information);
  } else {
    Meldung(QStringLiteral("Die Berechnung wurde fehlerfrei abgeschlossen. Sie können das Protokoll nun ausdrucken. Ihr "
                           "System ist bereits auf SEPA eingestellt."),
            Information);
  }
  Command3->setEnabled(true);
}

void Sepa_Umstellung::Command3_Click() {
  if (Meldung(QStringLiteral("Möchten Sie die Konvertierungsliste auf Drucker ") + Druckername() +
                  QStringLiteral(" ausdrucken?"),
              Frage + JaNein) != AntwortJa)
    return;
  G.Seitenzaehler = 0;
  Drucker_einrichten(Querformat);
  Druckauftrag_benennen(QStringLiteral("SEPA-Konvertierung"));
  Sanduhr sanduhr;
  const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 16, 2};
  // Shared by the headings and the rows, which keeps the columns aligned.
  const int x[3] = {16, 80, 124};
  int y = 0;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    // y is 0 only before the first row, which forces the first page head; an empty list therefore
    // prints no head. After a head y is 18 + 11 + 7 = 36. With a height of 210, rows go from 36 to
    // 200 in steps of 4, 42 in all, and the next one at 204 opens a new page.
    if (y == 0 || y > G.Drucker_Hoehe - 10) {
      // The counter was set to 0 above, so the first page begins without a page feed.
      if (G.Seitenzaehler > 0) Neue_Seite();
      Seitenkopf_Drucker(Querformat, l, y);
      y = 18;
      Text_drucken(QStringLiteral("SEPA-Konvertierung"), x[0], y, 12, Textstil::Fett, 0, Textausrichtung::Links, 0);
      y += 11;
      const char* koepfe[] = {"Datensatz", "Bankleitzahl / Kontonummer", "IBAN / BIC"};
      for (int c = 0; c < 3; ++c)
        Text_drucken(QString::fromUtf8(koepfe[c]), x[c], y, 8, Textstil::Normal, 0, Textausrichtung::Links, 0);
      Linienbreite(Ziel_Drucker, 2);
      Linie(Ziel_Drucker, x[0], y + 4, G.Drucker_Breite, y + 4);
      y += 7;
    }
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    for (int c = 0; c < 3; ++c) Text_drucken(item->text(c), x[c], y, 8, Textstil::Normal, 0, Textausrichtung::Links, 0);
    y += 4;
  }
  Druck_beenden();
}

} // namespace velkaro
