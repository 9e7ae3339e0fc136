/*
 * Runs the participant side of the course form: the list of enrolled people, the panel for
 * choosing new ones, the fee correction, the waiting reason and the two popup menus.
 * teilnehmer_aufbauen creates the controls and ties them to their handlers; handlers that work on
 * a person start from the row selected in a list. Rows carry a signed person number as their tag,
 * and the sign decides what may be done. Changes to enrolments end in Teilnehmerliste_laden, which
 * reads the list afresh. The selection and correction panels switch the form's mode on opening and
 * have to switch it back on closing.
 */
#include "courses/Kursbearbeitung.h"
#include "courses/Kursbearbeitung_intern.h"

#include "billing/Sollstellung.h"
#include "lists/ListenDrucken.h"
#include "lists/Listenausgabe.h"
#include "core/Fehlerfalle.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "courses/Beitragskorrektur.h"
#include "courses/Exportname.h"
#include "courses/Kursdaten.h"
#include "courses/Kursplausi.h"
#include "courses/Teilnahmen.h"
#include "courses/Wartekennzeichen.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "sheets/StammDrucken.h"
#include "statistics/Einzelkursstatistik.h"

#include "templates/Empfaengerdatei.h"
#include "templates/Vorlagen.h"
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

namespace velkaro {
using namespace kursform;

namespace {
// Shared by the two refusals in Command5_Click: the one made from the row's tag and the one that
// comes back from Teilnehmer_entfernen.
const QString Meldung_sollgestellt = QStringLiteral(
    "Diese Teilnahme wurde bereits sollgestellt, eine Löschung ist nicht möglich.");
const QString Meldung_Betrag = QStringLiteral(
    "Sie haben den Betrag nicht korrekt erfaßt. Bitte geben Sie den Betrag mit Dezimalkomma ein.");

// The small pictures of the two lists: 1 participant, 2 waiting for the course's
// group, 3 fee debited.
QList<QIcon> listenbilder() {
  // Built on call and not as a static list, because QPixmap needs a running QGuiApplication. The
  // order matters: picture number n lies at position n - 1, so the orange one for waiting is
  // number 2 at position 1.
  QList<QIcon> bilder;
  for (const QColor farbe : {QColor(70, 110, 170), QColor(230, 150, 30), QColor(60, 150, 70)}) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter maler(&p);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(Qt::NoPen);
    maler.setBrush(farbe);
    maler.drawEllipse(5, 1, 6, 6);
    maler.drawRoundedRect(2, 8, 12, 7, 3, 3);
    bilder << QIcon(p);
  }
  return bilder;
}
} // namespace

// ---- Participants of the course, person selection, fee correction, waiting reason ----

bool Kursbearbeitung::betragsfeld(const QObject* w) const {
  // The correction amount is not a field of the course table, so feld_von cannot be relied on for
  // it and it is tested first. Controls that belong to no course field give an empty optional and
  // count as no amount field.
  if (w == Text6[Korrekturfeld::Betrag]) return true;
  const std::optional<Kursfeld> f = feld_von(w);
  return f && Kursfeldzeile_von(*f).taste == T::Betrag;
}

// The order counts. The frames and ListView1 must exist already, the pictures are made before a
// list can show them, and listen_verbinden comes last because it connects ListView2 and buttons
// that the building methods before it create.
void Kursbearbeitung::teilnehmer_aufbauen() {
  bilder_ = listenbilder();
  // The panels lie over the form and hide what is under them.
  for (QGroupBox* r : {Frame1, Frame2, Frame4}) r->setAutoFillBackground(true);
  auswahl_aufbauen();
  korrektur_aufbauen();
  wartegrund_aufbauen();
  menues_aufbauen();
  listen_verbinden();
}

void Kursbearbeitung::auswahl_aufbauen() {
  auto* f1 = new QGridLayout(Frame1);
  Text9 = Textfeld_anlegen(Frame1, "Text9", 0);
  Command21 = knopf(Frame1, QStringLiteral("Command21"), QStringLiteral("Suchen"));
  // Enter searches at once; Escape goes back; a double quote is never typed.
  Tastenfilter_einrichten(Text9, {[](const Feldzustand& f, int taste) {
                                    return taste == TasteEnter ? Tastenwirkung{Tastenwirkung::Springen}
                                                               : Kurs_Taste(T::Text, f, taste);
                                  },
                                  {},
                                  [this] {
                                    Command21->setFocus();
                                    Fehler_melden([this] { Command21_Click(); });
                                  },
                                  {}});
  // Text9 has its own key filter and does not go through tasten_einrichten, so the form's
  // eventFilter is attached to it directly.
  Text9->installEventFilter(this);
  // The grid has 14 columns: the search text takes 10 and its button 4, and the rows below share
  // the same division.
  f1->addWidget(Text9, 0, 0, 1, 10);
  f1->addWidget(Command21, 0, 10, 1, 4);
  // Index 0 to 25 stands for the letters and 26 for "Alle"; Command9_Click relies on the same
  // split. Letter P has i = 15, which gives row 1 + 15 / 13 = 2 and column 15 % 13 = 2.
  // "Warteliste" later fills the cell below "Alle", column 13 of row 2.
  for (int i = 0; i < 27; ++i) {
    Command9[i] = knopf(Frame1, name("Command9", i), i < 26 ? QString(QChar(u'A' + i)) : QStringLiteral("Alle"));
    Command9[i]->setMaximumWidth(i < 26 ? 28 : 56);
    // A to M and N to Z in two rows, "Alle" after M.
    if (i < 26) f1->addWidget(Command9[i], 1 + i / 13, i % 13);
    else f1->addWidget(Command9[i], 1, 13);
    connect(Command9[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { Command9_Click(i); }); });
  }
  Command12 = knopf(Frame1, QStringLiteral("Command12"), QStringLiteral("Warteliste"));
  Command12->setToolTip(
      QStringLiteral("Liste aller Kursteilnehmer mit einem Wartelistenvermerk für die aktuellen Kursart"));
  f1->addWidget(Command12, 2, 13);
  ListView2 = new QTreeWidget(Frame1);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
  Berichtsliste_einrichten(ListView2, {{"Name", 230}, {"Vorname", 180}, {"Ort", 180}, {"ID", 70}, {"Status", 90}}, 9000);
  for (int spalte : {3, 4}) ListView2->headerItem()->setTextAlignment(spalte, Qt::AlignRight);
  f1->addWidget(ListView2, 3, 0, 1, 14);
  Command19 = Befehlsknopf(Frame1, QStringLiteral("Command19"), QStringLiteral("&OK"), Bild_OK, name("Picture6", 2));
  Command10 = Befehlsknopf(Frame1, QStringLiteral("Command10"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                           QStringLiteral("Picture4"));
  f1->addLayout(Knopfleiste({Command19, Command10}), 4, 0, 1, 14);
}

void Kursbearbeitung::korrektur_aufbauen() {
  // Handing Frame2 to the layout installs it there, and the controls are children of the frame as
  // well, so Qt deletes them together with it.
  auto* f2 = new QGridLayout(Frame2);
  for (int i = 0; i < 4; ++i) {
    Text5[i] = Textfeld_anlegen(Frame2, name("Text5", i).toUtf8().constData(), 0);
    Text5[i]->setReadOnly(true);
    Tastensteuerung_einrichten(Text5[i]);
  }
  f2->addWidget(beschriftung(Frame2, "Kursteilnehmer "), 0, 0);
  f2->addWidget(Text5[Korrekturperson::Name], 0, 1, 1, 2);
  f2->addWidget(Text5[Korrekturperson::Strasse], 1, 1, 1, 2);
  f2->addWidget(Text5[Korrekturperson::Plz], 2, 1);
  f2->addWidget(Text5[Korrekturperson::Ort], 2, 2);
  Text6[Korrekturfeld::Betrag] = Textfeld_anlegen(Frame2, name("Text6", Korrekturfeld::Betrag).toUtf8().constData(), 7);
  Text6[Korrekturfeld::Betrag]->setAlignment(Qt::AlignRight);
  // The amount takes the key rule for amounts, the reason below it the free one. Keys alone do not
  // make a valid amount, which is why Korrektur_speichern parses the text again.
  tasten_einrichten(Text6[Korrekturfeld::Betrag], T::Betrag);
  Text6[Korrekturfeld::Begruendung] = Textfeld_anlegen(
      Frame2, name("Text6", Korrekturfeld::Begruendung).toUtf8().constData(), 40);
  Text6[Korrekturfeld::Begruendung]->setToolTip(QStringLiteral("Erläuterungen zur Beitragskorrektur"));
  tasten_einrichten(Text6[Korrekturfeld::Begruendung], T::Frei);
  f2->addWidget(beschriftung(Frame2, "Beitragskorrektur "), 3, 0);
  f2->addWidget(Text6[Korrekturfeld::Betrag], 3, 1);
  f2->addWidget(beschriftung(Frame2, "Begründung "), 4, 0);
  f2->addWidget(Text6[Korrekturfeld::Begruendung], 4, 1, 1, 2);
  Label8 = new QLabel(QStringLiteral("Ein positver Betrag wird als eine Beitragserhöhung berücksichtigt"), Frame2);
  Label8->setObjectName(QStringLiteral("Label8"));
  f2->addWidget(Label8, 5, 0, 1, 3);
  Command14 = Befehlsknopf(Frame2, QStringLiteral("Command14"), QStringLiteral("&OK"), Bild_OK, name("Picture6", 0));
  Command13 = Befehlsknopf(Frame2, QStringLiteral("Command13"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                           name("Picture1", 1));
  f2->addLayout(Knopfleiste({Command14, Command13}), 6, 0, 1, 3);
}

void Kursbearbeitung::wartegrund_aufbauen() {
  auto* f4 = new QGridLayout(Frame4);
  for (int i = 0; i < 3; ++i) {
    Text7[i] = Textfeld_anlegen(Frame4, name("Text7", i).toUtf8().constData(), 0);
    Text7[i]->setReadOnly(true);
  }
  // Makes the explanation three ordinary fields high, measured by the size hint of the participant
  // field, so the loop above must have created both.
  Text7[Wartefeld::Erlaeuterung]->setMinimumHeight(3 * Text7[Wartefeld::Teilnehmer]->sizeHint().height());
  Text7[Wartefeld::Erlaeuterung]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  f4->addWidget(beschriftung(Frame4, "Teilnehmer "), 0, 0);
  f4->addWidget(Text7[Wartefeld::Teilnehmer], 0, 1);
  f4->addWidget(beschriftung(Frame4, "Plz Ort "), 1, 0);
  f4->addWidget(Text7[Wartefeld::PlzOrt], 1, 1);
  f4->addWidget(beschriftung(Frame4, "Erläuterung "), 2, 0);
  f4->addWidget(Text7[Wartefeld::Erlaeuterung], 2, 1);
  Command17 = Befehlsknopf(Frame4, QStringLiteral("Command17"), QStringLiteral("OK"), Bild_OK, name("Picture6", 1));
  f4->addLayout(Knopfleiste({Command17}), 3, 0, 1, 2);
}

void Kursbearbeitung::menues_aufbauen() {
  PopUp_Teilnehmer1 = new QMenu(QStringLiteral("Teilnehmer"), this);
  PopUp_Teilnehmer1->setObjectName(QStringLiteral("PopUp_Teilnehmer1"));
  // The position in this array is the menu index that Pop_Tln1_Click receives and must agree with
  // the constants in Teilnehmermenue. A "-" becomes a separator, so positions 4, 8 and 16 have no
  // action and stay null in Pop_Tln1. Inserting an entry means moving the constants along with it.
  const char* eintraege[18] = {nullptr,
                               "Teilnehmerdaten bearbeiten",
                               "Beitragskorrektur",
                               "Teilnahmegebühr sollstellen",
                               "-",
                               "Sollstellungsliste drucken",
                               "Sollstellungsliste anzeigen",
                               "Sollstellungsliste exportieren",
                               "-",
                               "Teilnehmerliste drucken",
                               "Teilnehmerliste anzeigen",
                               "Teilnehmerliste exportieren",
                               "Teilnehmerliste drucken (Kurzform)",
                               "Teilnehmerliste anzeigen (Kurzform)",
                               "Teilnehmerliste exportieren (Kurzform)",
                               "Anwesenheitsliste drucken",
                               "-",
                               "Einzelschreiben erstellen"};
  for (int i = 1; i <= 17; ++i) {
    if (QByteArrayView(eintraege[i]) == "-") {
      PopUp_Teilnehmer1->addSeparator();
      continue;
    }
    Pop_Tln1[i] = PopUp_Teilnehmer1->addAction(QString::fromUtf8(eintraege[i]));
    Pop_Tln1[i]->setObjectName(name("Pop_Tln1", i));
    // The index is captured by value, since the loop variable is gone when the action is
    // triggered.
    connect(Pop_Tln1[i], &QAction::triggered, this, [this, i] { Fehler_melden([this, i] { Pop_Tln1_Click(i); }); });
  }
  PopUp_Teilnehmer2 = new QMenu(this);
  PopUp_Teilnehmer2->setObjectName(QStringLiteral("PopUp_Teilnehmer2"));
  Pop_Tln2[Wartemenue::Begruendung] = PopUp_Teilnehmer2->addAction(QStringLiteral("Wartebegründung anzeigen"));
  Pop_Tln2[Wartemenue::Begruendung]->setObjectName(name("Pop_Tln2", Wartemenue::Begruendung));
  connect(Pop_Tln2[Wartemenue::Begruendung], &QAction::triggered, this,
          [this] { Fehler_melden([this] { Pop_Tln2_Click(Wartemenue::Begruendung); }); });
}

void Kursbearbeitung::listen_verbinden() {
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { ListView1_DblClick(); }); });
  connect(ListView1, &QTreeWidget::customContextMenuRequested, this,
          [this] { Fehler_melden([this] { ListView1_Kontextmenue(); }); });
  // Reacts to the selection and not to a mouse click, so moving through the list with the keyboard
  // switches the enrol button too.
  connect(ListView2, &QTreeWidget::itemSelectionChanged, this, [this] { ListView2_Click(); });
  // A double click enrols the person straight away through the same handler as "&OK", with the
  // same checks.
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Fehler_melden([this] { Command19_Click(); }); });
  connect(ListView2, &QTreeWidget::customContextMenuRequested, this,
          [this] { Fehler_melden([this] { ListView2_Kontextmenue(); }); });
  const std::pair<QPushButton*, void (Kursbearbeitung::*)()> knoepfe[] = {
      {Command10, &Kursbearbeitung::Command10_Click}, {Command12, &Kursbearbeitung::Command12_Click},
      {Command13, &Kursbearbeitung::Command13_Click}, {Command14, &Kursbearbeitung::Command14_Click},
      {Command17, &Kursbearbeitung::Command17_Click}, {Command21, &Kursbearbeitung::Command21_Click}};
  // The handler is copied into the lambda by f = f, because a name from a structured binding
  // cannot be captured directly in C++17 and the loop's pair does not outlive the pass.
  for (const auto& [b, f] : knoepfe)
    connect(b, &QPushButton::clicked, this, [this, f = f] { Fehler_melden([this, f] { (this->*f)(); }); });
}

// Clears the list before reading, so a failed read leaves it empty and does not show stale rows.
// clear() deletes the items: the selection is lost, and a QTreeWidgetItem pointer taken from
// ListView1 earlier must not be used after this call.
void Kursbearbeitung::Teilnehmerliste_laden(int64_t kur_id) {
  Sanduhr sanduhr;
  ListView1->clear();
  const auto liste = Teilnahmen_lesen(kur_id);
  for (const Teilnahmeeintrag& t : liste) {
    auto* e = new QTreeWidgetItem(ListView1, {t.name, t.korrektur});
    e->setTextAlignment(1, Qt::AlignRight);
    // Picture numbers count from 1 and bilder_ from 0, so a debited enrolment stores 3 and takes
    // the icon at position 2. QList::value gives an empty icon for a position outside the list and
    // does not fail.
    const int bild = t.sollgestellt ? 3 : 1;
    e->setData(0, BildRolle, bild);
    e->setIcon(0, bilder_.value(bild - 1));
    // The handlers read this tag as the participant's number with the debit state in its sign: -57
    // is participant 57 not yet debited, 57 the same one debited. Whoever needs the plain number
    // has to take the absolute value.
    e->setData(0, TagRolle, t.tag());
  }
  // The occupancy shown is the number of rows just read, so it changes with each reload and is not
  // counted up or down by hand.
  textfeld(F::Belegt)->setText(QString::number(liste.size()));
}

// raise() is needed because panels can overlap: the waiting reason in Frame4 opens while the
// person selection in Frame1 is still showing.
void Kursbearbeitung::rahmen_zeigen(QGroupBox* rahmen, int breite, int hoehe) {
  Rahmen_zentrieren(this, rahmen, breite, hoehe);
  rahmen->show();
  rahmen->raise();
}

QString Kursbearbeitung::gespeicherte_kursnummer() const {
  // Registrations name the course by its stored number, not by one typed meanwhile.
  return binder_.gelesen_text(k::kur_nummer).trimmed();
}

// The common way to fill the person selection, whatever the filter. A new list has no chosen
// person yet, so an open waiting reason is closed and enrolling stays disabled until
// ListView2_Click finds a selection. Aktuelle_Kursgruppe must be set before the call, as the list
// is built for that group.
void Kursbearbeitung::personen_zeigen(const Bedingung& bedingung) {
  Frame4->hide();
  Command19->setEnabled(false);
  Teilnehmer_in_ListView(ListView2, bedingung, Aktuelle_Kursgruppe, true, bilder_);
}

// Opens the person selection, but only after the course has passed the plausibility check and been
// stored, because enrolments are written against its stored number and ID. A failed check or a
// refused save ends here with the form unchanged in its mode.
void Kursbearbeitung::Command4_Click() {
  if (!Recht_pruefen(Aenderung_Ebene) || Kurs_ungespeichert) return;
  int fehler = 0;
  PlausiKontrolle(fehler);
  if (fehler != 0) return;
  if (!speichern_gemeldet()) return;
  Daten_geaendert = false;
  Form_aktivieren(Kursmodus::Rahmen, false, false);
  // Must come before personen_zeigen, which passes the group on. Without a chosen group the value
  // is 0, and Command12_Click then refuses to show a waiting list.
  Aktuelle_Kursgruppe = Combo1->currentIndex() >= 0 ? Combo1->currentData().toLongLong() : 0;
  rahmen_zeigen(Frame1, 9500, 6800);
  Text9->clear();
  personen_zeigen(Personenfilter_alle());
  // The course stays being edited under its lock while persons are taken in.
  if (!binder_.bearbeiten()) Meldung(Meldung_Kurs_fehlt, Kritisch);
  Text9->setFocus();
}

void Kursbearbeitung::Command21_Click() {
  if (Text9->text().isEmpty()) {
    Meldung(QStringLiteral("Bitte erfassn Sie einen Suchttext."), Information);
    return;
  }
  personen_zeigen(Personenfilter_Suche(Text9->text()));
}

void Kursbearbeitung::Command9_Click(int index) {
  // The letter is taken from the button's own caption, so index 2 filters by "C"; index 26 shows
  // everybody.
  personen_zeigen(index < 26 ? Personenfilter_Buchstabe(Command9[index]->text()) : Personenfilter_alle());
}

void Kursbearbeitung::Command12_Click() {
  if (Aktuelle_Kursgruppe < 1) {
    Meldung(QStringLiteral("Die Kursgruppe ist nicht korrekt definiert. Bitte überprüfen Sie Ihre Eingaben."), Kritisch);
    return;
  }
  personen_zeigen(Personenfilter_Warteliste(Aktuelle_Kursgruppe));
}

void Kursbearbeitung::ListView2_Click() {
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, e, gefunden);
  Command19->setEnabled(gefunden);
}

// Enrols the person selected in ListView2. The row's tag is negative for a person waiting for the
// course's group, so the absolute value identifies the person, while the sign is kept in id to
// decide about the waiting mark afterwards.
void Kursbearbeitung::Command19_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  Frame4->hide();
  QTreeWidgetItem* person = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, person, gefunden);
  if (!gefunden) return;
  const QString tag = Eintrag_Tag(person);
  const int64_t id = Tag_Wert(tag);
  const int64_t tln_id = std::abs(id);
  // Compares absolute values because the sign means something different in each list. Person 42
  // may stand here as -42, not debited, and in the selection as 42, not waiting, and is still
  // recognised as enrolled.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    if (std::abs(Tag_Wert(Eintrag_Tag(ListView1->topLevelItem(i)))) == tln_id) {
      Aufnahme_melden(Aufnahme::SchonTeilnehmer);
      return;
    }
  }
  // The count is the database's, taken when the enrolment is written.
  const Aufnahme a = Teilnehmer_hinzufuegen(tln_id, Aktuelle_Kurs_ID, gespeicherte_kursnummer(),
                                            zahlwert(textfeld(F::MaxTeilnehmer)->text()).ganzzahl());
  // Only who was really enrolled stops waiting.
  if (id < 0 && a == Aufnahme::Aufgenommen &&
      Meldung(QStringLiteral("Sie haben einen Teilnehmer mit Wartekennzeichen gewählt. Soll dieses "
                             "Wartekennzeichen bei diesem Teilnehmer jetzt gelöscht werden?"),
              Frage + JaNein) == AntwortJa) {
    // The mark is removed for this course group alone. The row is then changed in place and not by
    // a new search, so the filter and the position in the list remain for the next person.
    Wartekennzeichen_loeschen(tln_id, Aktuelle_Kursgruppe);
    person->setData(0, BildRolle, 1);
    person->setIcon(0, bilder_.value(0));
    // Writes the number without its minus sign and keeps what follows the tab: -42, tab, rest
    // becomes 42, tab, rest. From then on the row no longer counts as waiting, so neither the
    // context menu nor the question above appears for it again.
    QString neu = QString::number(tln_id);
    if (tag.contains(u'\t')) neu += u'\t' + Tag_nach_Tab(tag);
    person->setData(0, TagRolle, neu);
  }
  Teilnehmerliste_laden(Aktuelle_Kurs_ID);
}

// Returns to edit mode and not to the view, since Command4_Click left the course open for editing
// behind the panel.
void Kursbearbeitung::Command10_Click() {
  Frame1->hide();
  Frame4->hide();
  Form_aktivieren(Kursmodus::Bearbeiten, Kurs_sollgestellt, Dozent_abgerechnet);
}

void Kursbearbeitung::ListView2_Kontextmenue() {
  QTreeWidgetItem* person = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, person, gefunden);
  // Only a negative tag marks a waiting person, so for others there is no reason to show and no
  // menu opens.
  if (!gefunden || Tag_Wert(Eintrag_Tag(person)) >= 0) return;
  PopUp_Teilnehmer2->popup(QCursor::pos());
}

void Kursbearbeitung::Pop_Tln2_Click(int) {
  QTreeWidgetItem* person = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView2, person, gefunden);
  if (!gefunden) return;
  rahmen_zeigen(Frame4, 7500, 3300);
  Wartebegruendung_anzeigen(Aktuelle_Kursgruppe, std::abs(Tag_Wert(Eintrag_Tag(person))));
}

// The fields are emptied before reading, so that after a failed read they do not show the previous
// person's reason.
void Kursbearbeitung::Wartebegruendung_anzeigen(int64_t art_id, int64_t tln_id) {
  for (QLineEdit* t : Text7) t->clear();
  const Wartebegruendung w = Wartebegruendung_lesen(art_id, tln_id);
  Text7[Wartefeld::Teilnehmer]->setText(w.teilnehmer);
  Text7[Wartefeld::PlzOrt]->setText(w.plz_ort);
  Text7[Wartefeld::Erlaeuterung]->setText(w.erlaeuterung);
}

void Kursbearbeitung::Command17_Click() { Frame4->hide(); }

// Removes the selected participant from the course. A tag of 57 means debited and is refused at
// once; -57 leads to the question and then to the removal of participant 57. The tag may be out of
// date, so the result of Teilnehmer_entfernen has the last word.
void Kursbearbeitung::Command5_Click() {
  if (!Recht_pruefen(Aenderung_Ebene)) return;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  if (!gefunden) return;
  const int64_t id = Tag_Wert(Eintrag_Tag(e));
  if (id >= 1) {
    Meldung(Meldung_sollgestellt, Kritisch);
    return;
  }
  if (Meldung(QStringLiteral("Möchten Sie diese Person wirklich aus dem Teilnehmerkreis entfernen?"), Frage + JaNein) ==
      AntwortJa) {
    switch (Teilnehmer_entfernen(Aktuelle_Kurs_ID, std::abs(id), gespeicherte_kursnummer())) {
    case Entfernung::Entfernt: Meldung(QStringLiteral("Der Teilnehmer wurde entfernt."), Information); break;
    case Entfernung::NichtGefunden:
      Meldung(QStringLiteral("Der Teilnehmer konnte nicht entfernt werden."), Ausrufezeichen);
      break;
    // Debited at another workstation since the list was read.
    case Entfernung::Sollgestellt: Meldung(Meldung_sollgestellt, Kritisch); break;
    }
  }
  // Reached after each outcome of the removal, and also when the question was answered with no.
  Teilnehmerliste_laden(Aktuelle_Kurs_ID);
}

// The called window gets its parameters through G, so they are written before Fenster_zeigen.
// Datensatz_ID is the group or lecturer chosen in the combo box at this moment, stored or not, and
// 0 when nothing is chosen.
void Kursbearbeitung::Command1_Click(int index) {
  G.Aufrufmodus_Kursart = Kursartaufruf::Ansicht;
  G.Kurs_ID = Aktuelle_Kurs_ID;
  QComboBox* wahl = index == Kursdetails::Gruppe ? Combo1 : Combo2;
  G.Datensatz_ID = wahl->currentIndex() >= 0 ? wahl->currentData().toLongLong() : 0;
  if (index == Kursdetails::Dozent) G.Aufrufmodus_Dozenten = Personenaufruf::Fremdformular;
  Rueckkehr_aus_Dialog = true;
  Fenster_zeigen(index == Kursdetails::Gruppe ? Fensterart::Kursart : Fensterart::Dozenten, this, this);
}

void Kursbearbeitung::ListView1_DblClick() {
  // While the course is being edited the participant's form is not opened from here; deleted
  // participants are not opened either.
  if (Bearbeitung_aktiv) return;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  if (!gefunden || Tag_geloescht(Eintrag_Tag(e))) return;
  G.Datensatz_ID = std::abs(Tag_Wert(Eintrag_Tag(e)));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Fremdformular;
  Rueckkehr_aus_Dialog = true;
  Fenster_zeigen(Fensterart::Teilnehmer, this, this);
}

void Kursbearbeitung::Teilnehmermenue_vorbereiten(QTreeWidgetItem* eintrag) {
  const QString tag = Eintrag_Tag(eintrag);
  if (Tag_geloescht(tag)) return;
  // Debiting is offered only for a negative tag, meaning not yet debited. The other entries keep
  // their state.
  Pop_Tln1[Teilnehmermenue::Sollstellen]->setEnabled(Tag_Wert(tag) < 0);
}

void Kursbearbeitung::ListView1_Kontextmenue() {
  if (Bearbeitung_aktiv) return;
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  if (!gefunden || Tag_geloescht(Eintrag_Tag(e))) return;
  Teilnehmermenue_vorbereiten(e);
  PopUp_Teilnehmer1->popup(QCursor::pos());
}

bool Kursbearbeitung::kurs_nicht_bearbeitet() {
  QString meldung;
  // Sperre_pruefen returns true when the course is free; otherwise it supplies the text shown
  // here. As no lock is taken, there is nothing to release afterwards.
  if (Sperre_pruefen(Bereich::Kurse, Aktuelle_Kurs_ID, meldung)) return true;
  Meldung(meldung, Kritisch);
  return false;
}

void Kursbearbeitung::Pop_Tln1_Click(int index) {
  // The menu belongs to the course as shown, not to one being edited.
  if (Bearbeitung_aktiv || !kurs_noch_da()) return;
  // popup() returns at once and the choice arrives later, so the selected row is looked up again
  // here and not remembered from the opening of the menu.
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  if (!gefunden) return;
  namespace M = Teilnehmermenue;
  switch (index) {
  case M::Bearbeiten: ListView1_DblClick(); return;
  case M::Sollstellen: Teilnahme_sollstellen_aus_Liste(e); return;
  case M::SolllisteDrucken:
  case M::SolllisteAnzeigen:
    if (kurs_nicht_bearbeitet())
      Sollstellungsliste_ausgeben(index == M::SolllisteDrucken ? Ziel_Drucker : Ziel_Anzeige);
    return;
  case M::SolllisteExport: Sollstellungsliste_ausgeben(Ziel_Export); return;
  // The six entries from 9 to 14 form two groups of three. Up to 11 it is the full list, above
  // that the short form, and (index - 9) % 3 gives the target. Index 13 is the short form with
  // remainder 1, the preview. This depends on the menu order and on the target constants following
  // one another from Ziel_Drucker.
  case M::ListeDrucken:
  case M::ListeAnzeigen:
  case M::ListeExport:
  case M::KurzlisteDrucken:
  case M::KurzlisteAnzeigen:
  case M::KurzlisteExport:
    // Only the plain preview of the participant list runs while the course is edited elsewhere.
    if (index != M::ListeAnzeigen && !kurs_nicht_bearbeitet()) return;
    // Each list in the order printer, preview, export.
    Kursliste_ausgeben(index <= M::ListeExport ? 1 : 2, Ziel_Drucker + (index - M::ListeDrucken) % 3);
    return;
  case M::Anwesenheitsliste: {
    // The course ID is copied for the print run, which therefore does not read the form's current
    // course.
    const int64_t id = Aktuelle_Kurs_ID;
    Stammblatt_mit_Rueckfrage(QStringLiteral("Möchten Sie eine Anwesenheitsliste auf ") + Druckername() +
                                  QStringLiteral(" drucken?"),
                              QStringLiteral("Anwesenheitsliste wurde gedruckt."), [id](int& status) {
                                G.Seitenzaehler = 0;
                                Anwesenheitsliste_drucken(id, status);
                              });
    return;
  }
  case M::Einzelschreiben: Vorlagen_zeigen(0, std::abs(Tag_Wert(Eintrag_Tag(e)))); return;
  // The one entry that leaves the switch and goes on below; the others return from inside it.
  case M::Korrektur: break;
  default: return;
  }
  // The correction frame holds the course lock while it is open, so the course is
  // not edited meanwhile at another workstation.
  if (!kurssperre_nehmen()) return;
  Form_aktivieren(Kursmodus::Rahmen, false, false);
  // The lock and the frame mode are already set when the record is read. If reading fails,
  // korrektur_schliessen undoes both, and the error then travels on to Fehler_melden, which wraps
  // the menu call.
  try {
    Korrektur_anzeigen();
  } catch (...) {
    korrektur_schliessen();
    throw;
  }
  rahmen_zeigen(Frame2, 8500, 3900);
  // A disabled field cannot take the focus, so when correcting is not allowed it goes to
  // "&Abbrechen".
  if (Text6[Korrekturfeld::Betrag]->isEnabled()) Text6[Korrekturfeld::Betrag]->setFocus();
  else Command13->setFocus();
}

void Kursbearbeitung::Teilnahme_sollstellen_aus_Liste(QTreeWidgetItem* eintrag) {
  const QString tag = Eintrag_Tag(eintrag);
  const int64_t id = Tag_Wert(tag);
  // Deleted participants and debited enrolments have nothing to debit.
  if (Tag_geloescht(tag) || id >= 0 || !Einzelsollstellung_erlaubt()) return;
  const int64_t tln_id = -id;
  // Debiting works on the enrolment, not on the person, so its ID is looked up from participant
  // and course. Without a hit nothing is debited and only the list is refreshed.
  const int64_t tna_id = Teilnahme_suchen(tln_id, Aktuelle_Kurs_ID);
  if (tna_id > 0) {
    // The fees as the form shows them, not as stored.
    QString intern = textfeld(F::GebuehrIntern)->text(), extern_ = textfeld(F::GebuehrExtern)->text();
    Teilnahme_sollstellen_gesperrt(Aktuelle_Kurs_ID, tln_id, tna_id, Betrag_in_Cent(intern), Betrag_in_Cent(extern_),
                                   textfeld(F::Nummer)->text(), textfeld(F::Bezeichnung)->text());
  }
  // Also after a refusal: debited or removed meanwhile, the list shows it.
  Teilnehmerliste_laden(Aktuelle_Kurs_ID);
}

void Kursbearbeitung::Sollstellungsliste_ausgeben(int ziel) { Kursliste_ausgeben(0, ziel); }

// Describes one list run as a set of callbacks and hands it to Liste_befehlen. art also indexes
// the text and prefix arrays, so it must be 0, 1 or 2. Course ID and number are captured by value
// and stay those of the course shown at the call.
void Kursbearbeitung::Kursliste_ausgeben(int art, int ziel) {
  // art 0 the debit list, 1 the participant list, 2 its short form.
  const int64_t kur_id = Aktuelle_Kurs_ID;
  const QString nummer = textfeld(F::Nummer)->text();
  Listenauftrag a;
  a.eltern = this;
  a.druckfrage = [art] {
    const char* anfang[] = {"Möchten Sie die Sollstellungsliste zu diesem Kurs auf ",
                            "Möchten Sie die Liste der Teilnehmer zu diesem Kurs auf ",
                            "Möchten Sie die Kurzliste der Teilnehmer zu diesem Kurs auf "};
    return QString::fromUtf8(anfang[art]) + Druckername() +
           (art == 0 ? QStringLiteral(" ausgeben?") : QStringLiteral(" drucken?"));
  };
  a.exportfrage = [art] {
    return art == 0 ? QStringLiteral("Möchten Sie die Liste der Sollstellungen zu diesem Kurs exportieren?")
                    : QStringLiteral("Möchten Sie die Liste der Teilnehmer zu diesem Kurs exportieren?");
  };
  a.exportname = [art, nummer] {
    const char* praefix[] = {Praefix_Sollstellung, Praefix_Teilnehmer, Praefix_Teilnehmer_Kurz};
    return Exportdateiname_bilden(QString::fromUtf8(praefix[art]), nummer, G.Tagesdatum);
  };
  a.druckmeldung = art == 0 ? QStringLiteral("Liste wurde gedruckt.")
                            : QStringLiteral("Teilnehmerliste wurde gedruckt.");
  a.exportvorsatz = art == 0 ? QStringLiteral("Sollstellungsliste wurde exportiert. ")
                             : QStringLiteral("Teilnehmerliste wurde exportiert. ");
  // art 1 and 2 are tested by name; 0, the debit list, is what remains.
  a.lauf = [art, kur_id](int z, const QString& pfad) {
    if (art == 1) return Teilnehmerliste_Beitrag(z, kur_id, pfad);
    if (art == 2) return Teilnehmerliste_Kontakt(z, kur_id, pfad);
    return Sollstellungsliste_Kurs(z, kur_id, pfad);
  };
  a.vor_anzeige = [this] {
    G.Anzeige_KursID = 0;
    Rueckkehr_aus_Dialog = true;
  };
  // The preview does not run its opener's re-activation; the form does it here.
  a.nach_anzeige = [this] { aktivieren(); };
  Liste_befehlen(ziel, a);
}

// Fills the correction frame for the selected row and remembers the enrolment in
// Korrektur_Teilnahme_ID, which Korrektur_speichern later writes to. Without a selection the old
// contents stay, so callers check for one first.
void Kursbearbeitung::Korrektur_anzeigen() {
  QTreeWidgetItem* e = nullptr;
  bool gefunden = false;
  ListView_Auswahl(ListView1, e, gefunden);
  if (!gefunden) return;
  const Korrekturanzeige k = Korrektur_lesen(Aktuelle_Kurs_ID, std::abs(Tag_Wert(Eintrag_Tag(e))));
  Korrektur_Teilnahme_ID = k.tna_id;
  Text6[Korrekturfeld::Betrag]->setText(k.betrag);
  Text6[Korrekturfeld::Begruendung]->setText(k.begruendung);
  const QString werte[4] = {k.name, k.strasse, k.plz, k.ort};
  for (int i = 0; i < 4; ++i) {
    Text5[i]->setText(werte[i]);
    Text5[i]->setEnabled(false);
  }
  // Amount, reason and "&OK" are enabled or disabled together, so a correction that may not be
  // changed can still be looked at.
  const bool frei = Korrektur_bearbeitbar(G.Berechtigungen[0], k.sollgestellt, G.Mehrfachsollstellung_erlaubt);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Text6[Korrekturfeld::Betrag], Text6[Korrekturfeld::Begruendung], Command14})
    w->setEnabled(frei);
}

void Kursbearbeitung::Korrektur_speichern() {
  const QString text = Text6[Korrekturfeld::Betrag]->text().trimmed();
  // An empty amount counts as 0 cents. Text that cannot be read as an amount gives an empty
  // optional and is thrown with its field, so that Command14_Click can put the cursor back there.
  const std::optional<int64_t> cent = text.isEmpty() ? std::optional<int64_t>(0) : Cent_aus_Eingabe(text);
  if (!cent) throw Eingabefehler(Meldung_Betrag, Text6[Korrekturfeld::Betrag]);
  // Read again inside the save: removed or debited meanwhile is refused.
  const QString begruendung = Text6[Korrekturfeld::Begruendung]->text();
  const Korrekturergebnis r = Korrektur_schreiben(Korrektur_Teilnahme_ID, *cent, begruendung, G.Berechtigungen[0],
                                                  G.Mehrfachsollstellung_erlaubt);
  // A refusal is shown but not thrown, so Command14_Click goes on, closes the frame and reloads
  // the list with the state that caused it.
  if (r != Korrekturergebnis::Gespeichert) Meldung(Korrektur_Fehlertext(r), Kritisch);
}

void Kursbearbeitung::Command14_Click() {
  try {
    Korrektur_speichern();
  } catch (const Eingabefehler& f) {
    // The frame stays open with the input.
    Meldung(f.meldung(), Kritisch);
    f.feld()->setFocus();
    return;
  }
  // The lock is released before the list is read again. Errors other than Eingabefehler do not get
  // here: the frame stays open and keeps the lock until it is cancelled or saved.
  korrektur_schliessen();
  Teilnehmerliste_laden(Aktuelle_Kurs_ID);
}

void Kursbearbeitung::Command13_Click() { korrektur_schliessen(); }

// The shared way out of the correction after saving, cancelling or a failed opening. Each path has
// to come through here, or the course would remain locked for other workstations.
void Kursbearbeitung::korrektur_schliessen() {
  Frame2->hide();
  sperre_freigeben();
  modus_wiederherstellen();
}

// Picks the mode from the two flags: not being edited gives the view, an existing course under
// edit gives edit mode, and a new one gives the mode for new courses, passed with neither debit
// nor settlement.
void Kursbearbeitung::modus_wiederherstellen() {
  if (!Bearbeitung_aktiv) Form_aktivieren(Kursmodus::Ansicht, Kurs_sollgestellt, Dozent_abgerechnet);
  else if (!Neuanlage) Form_aktivieren(Kursmodus::Bearbeiten, Kurs_sollgestellt, Dozent_abgerechnet);
  else Form_aktivieren(Kursmodus::Neu, false, false);
}

} // namespace velkaro
