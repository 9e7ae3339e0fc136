/*
 * Runs the dialog that keeps the template register and makes letters, single documents or serial
 * e-mails from the marked template. aktivieren sets up category, recipients' text and PDF choice
 * from the globals the opener has set, then Liste_laden fills the list, and Felder_zeigen and
 * Knoepfe_setzen follow the selection from there. The register commands check the right, take a
 * Vorlagensperre, change the register and reload the list. Erstellen determines the recipients
 * anew on each run, asks for confirmation and hands them to the functions of Briefe.h. The
 * controls themselves hold the state, with each template's id hidden in its row.
 */
#include "templates/Vorlagen.h"

#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Fehler.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "templates/Briefe.h"
#include "templates/Empfaengerdatei.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkaro {
namespace {

// The order is fixed: Liste_laden fills the columns in it, and Felder_zeigen and Knoepfe_setzen
// read category, recipient kind and file name back from columns 2, 3 and 4.
constexpr const char* Spalten[] = {"Bezeichnung", "Beschreibung", "Kategorie", "Empfänger", "Datei", "Größe", "Datum"};

// Only describes the recipients and writes nothing. For the person selection the number is that of
// the ids in the file; persons who no longer exist are noticed only when documents are made.
QString empfaenger_text() {
  if (G.Empfaenger_vorgegeben != 1)
    return QStringLiteral("Es sind keine Empfänger übergeben. Dokumente werden aus den Formularen der Teilnehmer, "
                          "Dozenten und Kurse oder aus der Personenauswahl erstellt.");
  const auto& u = G.Vorlagenuebergabe;
  if (u[0] == Vorlagenherkunft::Personenauswahl_Teilnehmer || u[0] == Vorlagenherkunft::Personenauswahl_Dozenten) {
    int art = 0;
    std::vector<int64_t> ids;
    if (!Empfaengerdatei_lesen(art, ids)) return QStringLiteral("Empfänger: die Empfängerdatei fehlt.");
    return QStringLiteral("Empfänger: %1 %2 aus der Personenauswahl")
        .arg(ids.size())
        .arg(art == Empfaengerart::Dozenten ? QStringLiteral("Dozenten") : QStringLiteral("Teilnehmer"));
  }
  // For these openers the recipients file is written only when the user starts a run, so there is
  // nothing to count yet and the text follows the call mode.
  switch (G.Aufrufmodus_Vorlagen) {
  case Personenart::Teilnehmer: return QStringLiteral("Empfänger: der Teilnehmer / die Teilnehmerin des Formulars");
  case Personenart::Dozenten: return QStringLiteral("Empfänger: der Dozent / die Dozentin des Formulars");
  case Personenart::Kurse:
    return u[0] == Vorlagenherkunft::Kurs
               ? QStringLiteral("Empfänger: die Teilnehmer des Kurses (bei Dozentenvorlagen der Dozent)")
               : QStringLiteral("Empfänger: ein Teilnehmer des Kurses (bei Dozentenvorlagen der Dozent)");
  default: return {};
  }
}

} // namespace

// Connected from here; each handler checks its level itself.
std::span<const Schreibbefehl<Vorlagen>> Vorlagen::Schreibbefehle() {
  // Static because the returned span only points at the array, which must outlive the call. The
  // names are the ones aufbauen gives the buttons; keep both alike.
  static constexpr Schreibbefehl<Vorlagen> befehle[] = {
      {"Command1", [](Vorlagen& f) { f.Hinzufuegen(); }, Aenderung_Ebene},
      {"Command2", [](Vorlagen& f) { f.Aendern(); }, Aenderung_Ebene},
      {"Command3", [](Vorlagen& f) { f.Datei_zuordnen(); }, Aenderung_Ebene},
      {"Command4", [](Vorlagen& f) { f.Entfernen(); }, Aenderung_Ebene},
  };
  return befehle;
}

// Only builds the controls; the categories, the recipients' text and the list are filled in
// aktivieren.
Vorlagen::Vorlagen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Vorlagen"));
  setWindowTitle(QStringLiteral("Vorlagenverwaltung"));
  aufbauen();
  Form_initialisieren(this, 11400, 7800);
  Schliessen_entfernen(this);
}

void Vorlagen::aufbauen() {
  Frame1 = new QGroupBox(QStringLiteral("Vorlagen"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* r1 = new QGridLayout(Frame1);
  Label1 = new QLabel(QStringLiteral("Kategorie "), Frame1);
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Label2 = new QLabel(QStringLiteral("Empfänger neuer Kursvorlagen "), Frame1);
  Combo2 = new QComboBox(Frame1);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  // The kind is stored as item data, which Hinzufuegen reads, so the shown text can change freely.
  for (int art : {10, 20}) Combo2->addItem(Personenart_Text2(art), art);
  r1->addWidget(Label1, 0, 0);
  r1->addWidget(Combo1, 0, 1);
  r1->addWidget(Label2, 0, 2);
  r1->addWidget(Combo2, 0, 3);
  ListView1 = new QTreeWidget(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  // The handlers look only at the first selected row, so more than one must not be selectable.
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList koepfe;
  for (const char* s : Spalten) koepfe << QString::fromUtf8(s);
  ListView1->setHeaderLabels(koepfe);
  r1->addWidget(ListView1, 1, 0, 1, 4);
  Command1 = Befehlsknopf(Frame1, QStringLiteral("Command1"), QStringLiteral("&Hinzufügen"), Bild_Speichern,
                          QStringLiteral("Picture1"));
  Command2 = Befehlsknopf(Frame1, QStringLiteral("Command2"), QStringLiteral("Än&dern"), Bild_Speichern,
                          QStringLiteral("Picture2"));
  Command3 = Befehlsknopf(Frame1, QStringLiteral("Command3"), QStringLiteral("&Datei zuordnen"), Bild_Speichern,
                          QStringLiteral("Picture3"));
  Command4 = Befehlsknopf(Frame1, QStringLiteral("Command4"), QStringLiteral("&Entfernen"), Bild_Loeschen,
                          QStringLiteral("Picture4"));
  r1->addLayout(Knopfleiste({Command1, Command2, Command3, Command4}), 2, 0, 1, 4);

  Frame2 = new QGroupBox(QStringLiteral("Dokument erstellen"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  auto* r2 = new QGridLayout(Frame2);
  Label3 = new QLabel(Frame2);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setWordWrap(true);
  r2->addWidget(Label3, 0, 0, 1, 2);
  const char* const optionen[] = {"Serienbrief (ein Dokument, ein Brief je Empfänger)", "ein Dokument je Empfänger",
                                  "Serien-E-Mail (eine E-Mail je Empfänger)"};
  // The index carries meaning: Erstellen and Knoepfe_setzen ask for 0 (serial letter) and 2
  // (e-mail), and 1 is what remains. New options belong at the end, and those tests need checking
  // then.
  for (int i = 0; i < 3; ++i) {
    Option1[i] = new QRadioButton(QString::fromUtf8(optionen[i]), Frame2);
    Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    r2->addWidget(Option1[i], 1 + i, 0);
    // A change of option fires twice, for the button going off and for the one coming on. That
    // does no harm, since Knoepfe_setzen only works out the states anew.
    connect(Option1[i], &QRadioButton::toggled, this, [this] { Knoepfe_setzen(); });
  }
  Check1 = new QCheckBox(Frame2);
  Check1->setObjectName(QStringLiteral("Check1"));
  r2->addWidget(Check1, 4, 0);
  Check2 = new QCheckBox(QStringLiteral("Dokument als Anlage der E-Mail senden"), Frame2);
  Check2->setObjectName(QStringLiteral("Check2"));
  r2->addWidget(Check2, 6, 0);
  connect(Check2, &QCheckBox::toggled, this, [this] { Knoepfe_setzen(); });
  List1 = new QListWidget(Frame2);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setToolTip(QStringLiteral("Seriendruckfelder der Vorlage; rot markiert, was Velkaro nicht füllt"));
  r2->addWidget(new QLabel(QStringLiteral("Seriendruckfelder der Vorlage"), Frame2), 0, 2);
  r2->addWidget(List1, 1, 2, 5, 1);
  Command5 = Befehlsknopf(Frame2, QStringLiteral("Command5"), QStringLiteral("Dokument &erstellen"), Bild_OK,
                          QStringLiteral("Picture5"));
  r2->addWidget(Command5, 5, 0);

  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Schließen"), Bild_Abbrechen,
                          QStringLiteral("Picture6"));
  auto* aussen = new QVBoxLayout(this);
  aussen->addWidget(Frame1, 3);
  aussen->addWidget(Frame2, 2);
  aussen->addLayout(Knopfleiste({Command6}));

  Schreibbefehle_verbinden(this, Schreibbefehle());
  // Erstellen lets a Fehler pass through, and an exception must not travel through Qt's event
  // handling, so the call is wrapped in Fehler_melden.
  connect(Command5, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Erstellen(); }); });
  connect(Command6, &QPushButton::clicked, this, &QDialog::accept);
  // The lambda drops the index that the signal carries; Liste_laden would otherwise take it for
  // the id of the template to mark.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Fehler_melden([this] { Liste_laden(); }); });
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
    Felder_zeigen();
    Knoepfe_setzen();
  });
  // A double click is a shortcut for Command5 and obeys its state; otherwise it would start a run
  // with no recipients handed over.
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (Command5->isEnabled()) Fehler_melden([this] { Erstellen(); });
  });
  // Has to come after all controls exist: it fires toggled, and Knoepfe_setzen then touches
  // Check1, Check2 and Command5, which are created after the radio buttons.
  Option1[0]->setChecked(true);
}

bool Vorlagen::aktivieren() {
  const bool vorgegeben = G.Empfaenger_vorgegeben == 1;
  {
    // Filling the box would fire currentIndexChanged and load the list too early; it is loaded
    // once at the end of this method.
    const QSignalBlocker b(Combo1);
    Personenart_in_Combo(Combo1, vorgegeben ? 0 : 1, G.Aufrufmodus_Vorlagen);
    // An index of -1 means that nothing is chosen, and the other methods read currentData, so the
    // first entry steps in.
    if (Combo1->currentIndex() < 0) Combo1->setCurrentIndex(0);
  }
  // Handed-over recipients fix the kind of the templates that fit them.
  Combo1->setEnabled(!vorgegeben);
  Label3->setText(empfaenger_text());
  const bool pdf = !LibreOffice_Programm().isEmpty();
  Check1->setText(pdf ? QStringLiteral("als PDF-Datei")
                      : QStringLiteral("als PDF-Datei (LibreOffice ist nicht installiert)"));
  // Remembered on the box itself, because Knoepfe_setzen runs on every click and needs the answer
  // without searching for the program again.
  Check1->setProperty("LibreOffice", pdf);
  if (!pdf) Check1->setChecked(false);
  // Stays last: it ends in Knoepfe_setzen, which reads the property set above.
  Liste_laden();
  return true;
}

// Loads the entry from the register by its id instead of trusting the texts in the list, which may
// have aged. Empty when no row is marked, and callers must also expect an empty result from the
// load.
std::optional<Vorlage> Vorlagen::Gewaehlte_Vorlage() const {
  const auto markiert = ListView1->selectedItems();
  if (markiert.isEmpty()) return std::nullopt;
  return Vorlage_laden(markiert.first()->data(0, Qt::UserRole).toLongLong());
}

// markieren is the id of the template to mark afterwards; 0 keeps the current one. It has to be
// read before clear(), which deletes the rows.
void Vorlagen::Liste_laden(int64_t markieren) {
  if (markieren == 0)
    if (const auto m = ListView1->selectedItems(); !m.isEmpty())
      markieren = m.first()->data(0, Qt::UserRole).toLongLong();
  // clear() and setSelected() would each fire the selection handler, and Felder_zeigen opens the
  // template's file every time. Blocked here, both followers run once at the end instead.
  const QSignalBlocker b(ListView1);
  ListView1->clear();
  for (const Vorlage& v : Vorlagen_laden(Combo1->currentData().toInt())) {
    auto* e = new QTreeWidgetItem(ListView1, {v.bezeichnung, v.beschreibung, Personenart_Text(v.kategorie),
                                              Personenart_Text2(v.empfaenger), v.dateiname, v.groesse, v.datum});
    e->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(v.id));
    if (v.id == markieren) e->setSelected(true);
  }
  // The wanted id is missing after a removal or a change of category; the first row is marked
  // then, so that only an empty list has no selection.
  if (ListView1->selectedItems().isEmpty() && ListView1->topLevelItemCount() > 0)
    ListView1->topLevelItem(0)->setSelected(true);
  for (int i = 0; i < ListView1->columnCount(); ++i) ListView1->resizeColumnToContents(i);
  Felder_zeigen();
  Knoepfe_setzen();
}

void Vorlagen::Felder_zeigen() {
  List1->clear();
  const auto m = ListView1->selectedItems();
  if (m.isEmpty()) return;
  // Category and kind are recovered by comparing the shown texts with the functions that
  // Liste_laden filled them from. Whoever changes what these two columns show must change the
  // comparison too; any text other than that of kind 20 counts as participant.
  const QString kategorie = m.first()->text(2);
  const int empfaenger = m.first()->text(3) == Personenart_Text2(20) ? 20 : 10;
  const QStringList angeboten = Seriendruckfelder_angeboten(empfaenger, kategorie == Personenart_Text(30));
  QStringList felder;
  // Runs on every change of selection, where a message box would disturb the browsing, so an error
  // appears only as the tooltip of the empty list.
  try {
    const auto v = Vorlage_laden(m.first()->data(0, Qt::UserRole).toLongLong());
    if (v) felder = Vorlagenfelder(*v);
  } catch (const Fehler& f) {
    // A file that cannot be read is reported when a document is made from it.
    List1->setToolTip(f.meldung());
    return;
  }
  // Puts the usual tooltip back after a template whose file could not be read.
  List1->setToolTip(QStringLiteral("Seriendruckfelder der Vorlage; rot markiert, was Velkaro nicht füllt"));
  // A misspelt field would otherwise go unnoticed into every letter.
  for (const QString& feld : felder) {
    // Case does not matter here: TLN_NAME in the template counts as the offered tln_name.
    if (angeboten.contains(feld, Qt::CaseInsensitive)) {
      List1->addItem(feld);
      continue;
    }
    auto* e = new QListWidgetItem(feld + QStringLiteral(" (wird nicht gefüllt)"), List1);
    e->setForeground(Qt::red);
    e->setData(Qt::UserRole, true);
    e->setToolTip(QStringLiteral("Velkaro füllt das Feld %1 für diese Vorlage nicht.").arg(feld));
  }
}

// Works out all states afresh from selection, rights, options and globals, so any handler may call
// it at any time. The order inside matters, since later lines read what earlier ones have set.
void Vorlagen::Knoepfe_setzen() {
  const auto m = ListView1->selectedItems();
  const bool gewaehlt = !m.isEmpty();
  const bool word = gewaehlt && Ist_Worddokument(m.first()->text(4));
  // Level 5 opens and uses the templates but changes none.
  const bool aendern = Ebene_erlaubt(G.Berechtigungen[0], Aenderung_Ebene);
  Command1->setEnabled(aendern);
  Command2->setEnabled(gewaehlt && aendern);
  Command3->setEnabled(gewaehlt && aendern);
  Command4->setEnabled(gewaehlt && aendern);
  // Only course templates can be meant for either participants or lecturers, so the kind is a
  // choice only there.
  Combo2->setEnabled(Combo1->currentData().toInt() == Personenart::Kurse);
  const bool vorgegeben = G.Empfaenger_vorgegeben == 1;
  Frame2->setEnabled(vorgegeben);
  // A text template makes e-mails only.
  Option1[0]->setEnabled(vorgegeben && (word || !gewaehlt));
  Option1[1]->setEnabled(vorgegeben && (word || !gewaehlt));
  // Fires toggled and so enters this method a second time; the inner run finds the option already
  // checked and goes no deeper. Nothing switches back: after a text template the e-mail option
  // stays chosen for a Word template too.
  if (gewaehlt && !word) Option1[2]->setChecked(true);
  // A serial e-mail with a Word template may carry each recipient's document, as PDF too.
  Check2->setEnabled(vorgegeben && word && Option1[2]->isChecked());
  // PDF needs a document to convert. With LibreOffice present the box is open for serial letter
  // and single documents; for e-mail it is closed without an attachment and open with one. Check2
  // must therefore be set before this line.
  Check1->setEnabled(vorgegeben && Check1->property("LibreOffice").toBool() &&
                     (!Option1[2]->isChecked() || (Check2->isEnabled() && Check2->isChecked())));
  Command5->setEnabled(vorgegeben && gewaehlt);
}

void Vorlagen::Hinzufuegen() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const int kategorie = Combo1->currentData().toInt();
  // 0 is no definite category, and a new template must be filed under one.
  if (kategorie == 0) {
    Meldung(QStringLiteral("Bitte wählen Sie zunächst die Kategorie der Vorlage."), Information);
    Combo1->setFocus();
    return;
  }
  // Taken with 0 because the template has no id yet, and before the questions, so that nobody
  // fills them in only to be turned away.
  Vorlagensperre sperre(0);
  if (!sperre.erhalten()) return;
  const QString quelle = Datei_waehlen(Eingabeart::DateiOeffnen, QStringLiteral("Vorlagendatei wählen"),
                                       QDir::homePath(),
                                       QStringLiteral("Word-Dokumente (*.docx);;Textdateien für E-Mails (*.txt)"));
  if (quelle.isEmpty()) return;
  // An empty result means cancelled, which is not the same as an empty text: a description left
  // blank goes through.
  const auto name = Eingabe(QStringLiteral("Bezeichnung der Vorlage:"), QStringLiteral("Vorlage hinzufügen"),
                            QFileInfo(quelle).completeBaseName());
  if (!name) return;
  const auto beschreibung = Eingabe(QStringLiteral("Beschreibung der Vorlage:"), QStringLiteral("Vorlage hinzufügen"));
  if (!beschreibung) return;
  // Begins only after the last question, so the hourglass does not cover the dialogs.
  Sanduhr s;
  // An id of 0 means that nothing was added, and the list stays as it is; otherwise the new
  // template is marked.
  if (const int64_t id = Vorlage_hinzufuegen(quelle, *name, *beschreibung, kategorie, Combo2->currentData().toInt()))
    Liste_laden(id);
}

void Vorlagen::Aendern() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const auto v = Gewaehlte_Vorlage();
  if (!v) return;
  // The lock is for this one template and is held while the user types.
  Vorlagensperre sperre(v->id);
  if (!sperre.erhalten()) return;
  const auto name = Eingabe(QStringLiteral("Bezeichnung der Vorlage:"), QStringLiteral("Vorlage ändern"),
                            v->bezeichnung);
  if (!name) return;
  const auto beschreibung = Eingabe(QStringLiteral("Beschreibung der Vorlage:"), QStringLiteral("Vorlage ändern"),
                                    v->beschreibung);
  if (!beschreibung) return;
  Vorlage_aendern(v->id, *name, *beschreibung);
  // Reloading with the same id keeps the row marked and shows the new texts.
  Liste_laden(v->id);
}

void Vorlagen::Datei_zuordnen() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const auto v = Gewaehlte_Vorlage();
  if (!v) return;
  Vorlagensperre sperre(v->id);
  if (!sperre.erhalten()) return;
  const QString quelle = Datei_waehlen(Eingabeart::DateiOeffnen, QStringLiteral("Neue Datei der Vorlage wählen"),
                                       QDir::homePath(),
                                       QStringLiteral("Word-Dokumente (*.docx);;Textdateien für E-Mails (*.txt)"));
  if (quelle.isEmpty()) return;
  Sanduhr s;
  Vorlage_Datei_zuordnen(v->id, quelle);
  // The reload also reads the merge fields of the newly assigned file, so fields that are not
  // filled show up at once.
  Liste_laden(v->id);
}

void Vorlagen::Entfernen() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  const auto v = Gewaehlte_Vorlage();
  if (!v) return;
  Vorlagensperre sperre(v->id);
  if (!sperre.erhalten()) return;
  Vorlage_entfernen(v->id);
  // Called without an id, it tries the row still marked; if the template is gone, the first row
  // takes its place.
  Liste_laden();
}

void Vorlagen::Erstellen() {
  const auto v = Gewaehlte_Vorlage();
  if (!v) {
    Meldung(QStringLiteral("Bitte markieren Sie zunächst eine Vorlage."), Information);
    return;
  }
  int fehlend = 0;
  std::vector<Empfaenger> empfaenger;
  {
    // The block ends the hourglass before a message box can appear.
    Sanduhr s;
    // Done anew for every run, so persons deleted while the form stands open are counted in
    // fehlend instead of being written to.
    empfaenger = Empfaenger_bestimmen(v->kategorie, v->empfaenger, fehlend);
  }
  if (empfaenger.empty()) {
    Meldung(QStringLiteral("Es sind keine Empfänger vorhanden. Aktion abgebrochen."), Kritisch);
    return;
  }
  const QString anzahl = QString::number(empfaenger.size());
  // Starts with blank lines because it is appended to other messages; where it stands alone it is
  // trimmed.
  const QString hinweis = fehlend > 0
                              ? QStringLiteral("\n\n%1 Empfänger wurden nicht mehr gefunden und fehlen.").arg(fehlend)
                              : QString();
  // Both tests are needed: Knoepfe_setzen disables the box without removing its tick, so an old
  // tick may still stand in a disabled box.
  const bool pdf = Check1->isEnabled() && Check1->isChecked();
  if (Option1[2]->isChecked()) {
    // The last subject and text are offered again.
    const QString einstellungen = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
    const QString abschnitt = QStringLiteral("letzte_Einstellungen");
    const auto betreff = Eingabe(QStringLiteral("Betreff der E-Mails:"), QStringLiteral("Serien-E-Mail"),
                                 INI_lesen(abschnitt, QStringLiteral("SerienMail_Betreff"), v->bezeichnung, einstellungen));
    if (!betreff) return;
    // The document goes along when the user chose it; the mail then carries a text of its own.
    const bool anhaengen = Check2->isEnabled() && Check2->isChecked();
    const bool pdf_anlage = anhaengen && pdf;
    // Stays empty when nothing is attached; the merged template is then the text of the mail, and
    // an empty string is passed on.
    std::optional<QString> begleittext;
    if (anhaengen) {
      begleittext = Eingabe(QStringLiteral("Text der E-Mails (Seriendruckfelder in «» werden gefüllt):"),
                            QStringLiteral("Serien-E-Mail"),
                            INI_lesen(abschnitt, QStringLiteral("SerienMail_Text"), QString(), einstellungen));
      if (!begleittext) return;
    }
    // Saved before the final question, so subject and text are offered again even after a No.
    try {
      INI_schreiben(abschnitt, QStringLiteral("SerienMail_Betreff"), *betreff, einstellungen);
      if (begleittext) INI_schreiben(abschnitt, QStringLiteral("SerienMail_Text"), *begleittext, einstellungen);
    } catch (const Fehler&) {
      // Settings that cannot be kept are no reason to hold the mails back.
    }
    // The last stop before sending. The number covers all recipients found, including those
    // without an address, because Empfaenger_bestimmen does not sort them out.
    if (Meldung(QStringLiteral("Möchten Sie die E-Mail jetzt an %1 Empfänger senden?").arg(anzahl), Frage | JaNein) !=
        AntwortJa)
      return;
    Briefergebnis r;
    {
      Arbeitsanzeige anzeige(QStringLiteral("Die E-Mails werden versandt …"));
      r = Serienmail_senden(*v, empfaenger, *betreff, begleittext.value_or(QString()), anhaengen, pdf_anlage);
    }
    QString text = QStringLiteral("Es wurden %1 E-Mails versandt.").arg(r.gesendet);
    if (!r.nicht_erreicht.isEmpty())
      text += QStringLiteral("\n\nNicht erreicht wurden:\n") + r.nicht_erreicht.join(u'\n');
    // Plain information only when everyone was reached: 12 mails sent with one person no longer
    // found already gives the exclamation mark.
    Meldung(text + hinweis, r.nicht_erreicht.isEmpty() && fehlend == 0 ? Information : Ausrufezeichen);
    return;
  }
  // The e-mail option has returned above, so anything but option 0 means single documents.
  const bool serie = Option1[0]->isChecked();
  const QString frage =
      serie ? QStringLiteral("Möchten Sie den Serienbrief für %1 Empfänger erstellen?").arg(anzahl)
            : QStringLiteral("Möchten Sie für jeden der %1 Empfänger ein eigenes Dokument erstellen?").arg(anzahl);
  if (Meldung(frage, Frage | JaNein) != AntwortJa) return;
  Briefergebnis r;
  {
    Sanduhr s;
    r = serie ? Serienbrief_erstellen(*v, empfaenger, pdf) : Einzeldokumente_erstellen(*v, empfaenger, pdf);
  }
  // A single file, be it the serial letter or the document of an only recipient, is opened at
  // once. A note about missing persons comes first, so that it is not hidden behind the other
  // program.
  if (r.dateien.size() == 1) {
    if (!hinweis.isEmpty()) Meldung(hinweis.trimmed(), Ausrufezeichen);
    Datei_oeffnen(r.dateien.first());
    return;
  }
  Meldung(QStringLiteral("Es wurden %1 Dokumente im Ordner %2 erstellt.")
                  .arg(r.dateien.size())
                  .arg(QDir::toNativeSeparators(QFileInfo(r.dateien.first()).absolutePath())) +
              hinweis,
          Information);
}

// Sets the globals before the form is built, because its constructor already reads them through
// Knoepfe_setzen. For participant 57 the participant form passes {0, 57, 0, 0} as uebergabe.
void Vorlagen_mit_Empfaengern_zeigen(QWidget* eltern, Aktivierbar* oeffner, int aufrufmodus,
                                     const std::array<int64_t, 4>& uebergabe) {
  G.Empfaenger_vorgegeben = 1;
  G.Aufrufmodus_Vorlagen = aufrufmodus;
  // Removes the list of an earlier hand-over, so that it cannot be taken for the recipients of
  // this one.
  Empfaengerdatei_loeschen();
  // Clears the whole field first, so that nothing from an earlier call remains beyond the four
  // values copied in.
  G.Vorlagenuebergabe.fill(0);
  std::copy(uebergabe.begin(), uebergabe.end(), G.Vorlagenuebergabe.begin());
  Vorlagen form(eltern);
  Modal_zeigen(form, oeffner);
}

} // namespace velkaro
