/*
 * Books payments and corrections for one participant at a time, found by id or through a search by
 * name. Teilnehmer_laden shows the participant and records the id in angezeigt_; editing the id or
 * clearing the form resets it, and Buchung_pruefen lets a booking pass only when it equals the id
 * in the field. aktivieren takes the lock on the booking area before the form can be used.
 * Buchung_speichern checks the entries, locks the participant and writes, then Gebucht_anzeigen
 * lists the booking and clears the form for the next one.
 */
#include "billing/Buchungen.h"

#include "core/Datumsfeld.h"
#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Sperrensatz.h"
#include "core/Fehlerfalle.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"

#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace velkaro {
namespace tl = db::teilnehmer;

namespace {

// Kept while the program runs, across closing and opening the window.
int64_t aktueller_Teilnehmer = 0;

// Positions count from the parent widget, so the values for widgets inside Frame1 and Frame4 start
// at the corner of the frame, not of the window.
void setzen(QWidget* w, int links, int oben, int breite, int hoehe) {
  w->setGeometry(Pixel(links), Pixel(oben), Pixel(breite), Pixel(hoehe));
}

QString Nicht_gefunden(int64_t id) {
  return QStringLiteral("Ein Teilnehmer mit der ID %1 kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe.")
      .arg(id);
}

// Runs a handler for one key of a field before the field's own key handling; the
// handler returns true when it has taken the key.
class Tastenhaken : public QObject {
public:
  // The field passed as parent owns the hook, so both end together. Either handler may be left
  // empty, and its events then pass through untouched.
  Tastenhaken(QObject* eltern, std::function<bool(QKeyEvent*)> taste, std::function<void(QEvent::Type)> fokus = {})
      : QObject(eltern), taste_(std::move(taste)), fokus_(std::move(fokus)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // A true result ends the key here and the field never sees it. Focus events are only observed:
    // false goes back for them, because a field cut off from them would lose its cursor and
    // selection handling.
    if (e->type() == QEvent::KeyPress && taste_) return taste_(static_cast<QKeyEvent*>(e));
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && fokus_) fokus_(e->type());
    return false;
  }

private:
  std::function<bool(QKeyEvent*)> taste_;
  std::function<void(QEvent::Type)> fokus_;
};

bool Eingabetaste(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

// Codes outside 2 to 7 have no default and give an empty text. Callers loop over the same range to
// tell a default from a text the user typed, so a new code here means widening those loops.
QString Buchungstext_Vorgabe(int code) {
  switch (code) {
  case 2: return QStringLiteral("Zahlungseingang");
  case 3: return QStringLiteral("Rücklastschrift");
  case 4: return QStringLiteral("Gebührenkorrektur");
  case 5: return QStringLiteral("Saldokorrektur");
  case 6: return QStringLiteral("Rücküberweisung");
  case 7: return QStringLiteral("Rücklastschriftgebühren");
  default: return {};
  }
}

// Changes text and amount in place. A text is replaced only when it is empty or one of the
// defaults, so typed wording survives a change of type. Going from Zahlungseingang to
// Ruecklastschrift turns "25,00" into "-25,00", and going back removes the minus again.
// Corrections keep the sign as entered, since they may go either way.
void Buchungsart_uebernehmen(int code, QString& text, QString& betrag) {
  if (code < 2 || code > 7) return;
  bool vorgabe = text.isEmpty();
  for (int c = 2; c <= 7; ++c) vorgabe = vorgabe || text == Buchungstext_Vorgabe(c);
  if (vorgabe) text = Buchungstext_Vorgabe(code);
  if (code == Buchungsart::Zahlungseingang && betrag.startsWith(u'-')) betrag.remove(0, 1);
  if ((code == Buchungsart::Ruecklastschrift || code == Buchungsart::Rueckueberweisung ||
       code == Buchungsart::Ruecklastschriftgebuehr) &&
      !betrag.startsWith(u'-'))
    betrag.prepend(u'-');
}

// Returns an empty string when the sign fits. It is needed although Buchungsart_uebernehmen sets
// the sign, because the amount can still be edited after the type was applied. Zero passes here;
// Buchung_pruefen has refused it before.
QString Vorzeichen_pruefen(int code, int64_t cent) {
  if (code == Buchungsart::Zahlungseingang && cent < 0)
    return QStringLiteral("Diese Buchungsart erfordert zwingend einen positiven Buchungsbetrag");
  if ((code == Buchungsart::Ruecklastschrift || code == Buchungsart::Rueckueberweisung ||
       code == Buchungsart::Ruecklastschriftgebuehr) &&
      cent > 0)
    return QStringLiteral("Diese Buchungsart erfordert zwingend einen negativen Buchungsbetrag");
  return {};
}

// Connected from here; the handler checks the level itself.
std::span<const Schreibbefehl<Buchungen>> Buchungen::Schreibbefehle() {
  // Static, because the returned span only points at the table and must stay valid after the call.
  static constexpr Schreibbefehl<Buchungen> befehle[] = {
      {"Command2", [](Buchungen& f) { f.Buchung_speichern(); }, Geldbewegung_Ebene, Geldbewegung_verweigert},
  };
  return befehle;
}

// Widgets are created first, then handlers are attached, as the later steps use the pointers set
// by the earlier ones. The new window holds no lock and its name search is empty; aktivieren
// supplies both.
Buchungen::Buchungen(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Buchungen"));
  setWindowTitle(QStringLiteral("Buchungen"));
  Beschriftungen_anlegen();
  Eingabefelder_anlegen();
  Eingabearten_einrichten();
  Knoepfe_anlegen();
  Suchassistent_anlegen();
  Buchstabenrahmen_anlegen();
  setzen(new QLabel(QStringLiteral("zuletzt erfasste Buchungen"), this), 6600, 1560, 4200, 255);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  setzen(ListView1, 6600, 1860, 4300, 2300);
  Form_initialisieren(this, 11080, 5060);

  // Loading: the types without selection, the list of bookings empty.
  Buchungsarten_in_Combo(Combo1);
  Berichtsliste_einrichten(ListView1, {{"Name", 250}, {"ID", 80}, {"Buchungstext", 290}, {"Betrag", 120}}, 4300 + 350);
  ListView1->headerItem()->setTextAlignment(3, Qt::AlignRight);

  // Has to follow Eingabearten_einrichten: Qt runs the event filter installed last first, so these
  // hooks get a key before any filter placed on the same field earlier.
  Tasten_einrichten();
  Signale_verbinden();
}

void Buchungen::Beschriftungen_anlegen() {
  // In the order of the field rows. Caption i stands at 240 + i * 420, so "Buchungsart " (i = 4)
  // lands at 1920 beside Combo1 and "Buchungstext " (i = 7) at 3180 beside Text1[2].
  const char* beschriftungen[] = {"Datensatz ID ", "Nachname ",      "Vorname ", "Saldo ",
                                  "Buchungsart ",  "Buchungsdatum ", "Betrag ",  "Buchungstext "};
  for (int i = 0; i < 8; ++i) {
    auto* l = new QLabel(QString::fromUtf8(beschriftungen[i]), this);
    setzen(l, 240, 240 + i * 420, 1500, 285);
    // The caption in full in the desktop's font; its trailing blank may reach into the gap.
    l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
  }
}

// The indices do not follow the screen. Text1 holds the id (0), amount (1), text (2) and date (3),
// while Text2 holds the family name (0), first name (1) and balance (2), which are only displayed
// and take no focus.
void Buchungen::Eingabefelder_anlegen() {
  for (int i = 0; i < 4; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
  }
  for (int i = 0; i < 3; ++i) {
    Text2[i] = new QLineEdit(this);
    Text2[i]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
    Text2[i]->setReadOnly(true);
    Text2[i]->setFocusPolicy(Qt::NoFocus);
    Text2[i]->setStyleSheet(QStringLiteral("background-color: #FFFFE0;"));
  }
  Text2[2]->setAlignment(Qt::AlignRight);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  setzen(Text1[0], 1800, 240, 975, 285);
  setzen(Text2[0], 1800, 660, 3000, 285);
  setzen(Text2[1], 1800, 1080, 3000, 285);
  setzen(Text2[2], 1800, 1500, 1500, 285);
  setzen(Combo1, 1800, 1920, 3000, 315);
  setzen(Text1[3], 1800, 2340, 1500, 285);
  setzen(Text1[1], 1800, 2760, 1500, 285);
  setzen(Text1[2], 1800, 3180, 4500, 285);
}

void Buchungen::Eingabearten_einrichten() {
  Eingabefeld_einrichten(Text1[0], QStringLiteral("9"));
  // Five digits, the same width to which the search list pads its ids.
  Text1[0]->setMaxLength(5);
  Eingabefeld_einrichten(Text1[1], QStringLiteral("-32"));
  Text1[1]->setMaxLength(7);
  Text1[1]->setAlignment(Qt::AlignRight);
  Eingabefeld_einrichten(Text1[2], QString());
  Text1[2]->setMaxLength(50);
  Datumsfeld_einrichten(Text1[3], u',');
  Tastensteuerung_einrichten(Combo1);
}

void Buchungen::Knoepfe_anlegen() {
  Command4 = new QPushButton(this);
  Command4->setObjectName(QStringLiteral("Command4"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an entry field
  // would then press one. That is why the buttons created in this class switch it off, above all
  // the one that books.
  Command4->setAutoDefault(false);
  Command4->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  setzen(Command4, 2850, 225, 420, 315);
  Command2 = new QPushButton(QStringLiteral("Buchen"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setAutoDefault(false);
  setzen(Command2, 240, 3720, 1575, 420);
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  setzen(Command1, 1920, 3720, 1575, 420);
  // Tab follows the rows on screen, with the date before the amount, and not the indices of Text1.
  // Each call links a pair, hence the start at 1.
  QWidget* const reihe[] = {Text1[0], Combo1, Text1[3], Text1[1], Text1[2], Command2, Command1};
  for (size_t i = 1; i < std::size(reihe); ++i) setTabOrder(reihe[i - 1], reihe[i]);
}

// The search by name beside the form.
void Buchungen::Suchassistent_anlegen() {
  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  setzen(Frame1, 6600, 120, 4200, 1300);
  setzen(new QLabel(QStringLiteral("Suchassistent"), Frame1), 120, 60, 2000, 255);
  Combo2 = new QComboBox(Frame1);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  setzen(Combo2, 120, 400, 3900, 315);
  Command3 = new QPushButton(QStringLiteral("Suchen"), Frame1);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setAutoDefault(false);
  setzen(Command3, 120, 820, 1200, 360);
}

// The initials of the search, shown over the search when it is started.
void Buchungen::Buchstabenrahmen_anlegen() {
  Frame4 = new QFrame(this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Frame4->setFrameShape(QFrame::Box);
  Frame4->setAutoFillBackground(true);
  // Parked at 20000, beyond the form's width of 11080, until Command3 moves it over Frame1.
  setzen(Frame4, 20000, 120, 4200, 1500);
  // Indices 0 to 25 are the letters A to Z and 26 is "alle". Buchstabe relies on this split and
  // takes the letter from the button's caption.
  for (int i = 0; i < 27; ++i) {
    Command11[i] = new QPushButton(i < 26 ? QString(QChar(u'A' + i)) : QStringLiteral("alle"), Frame4);
    Command11[i]->setObjectName(QStringLiteral("Command11(%1)").arg(i));
    Command11[i]->setAutoDefault(false);
    setzen(Command11[i], 60 + (i % 9) * 450, 60 + (i / 9) * 420, i < 26 ? 420 : 840, 390);
  }
  Command12 = new QPushButton(QStringLiteral("Schließen"), Frame4);
  Command12->setObjectName(QStringLiteral("Command12"));
  Command12->setAutoDefault(false);
  setzen(Command12, 2900, 1080, 1200, 390);
}

// Enter in the id loads the participant; the amount is formatted on entering and
// leaving; the booking type applies its defaults when it is left.
void Buchungen::Tasten_einrichten() {
  Text1[0]->installEventFilter(new Tastenhaken(Text1[0], [this](QKeyEvent* e) {
    if (!Eingabetaste(e)) return false;
    // When the id is unknown, mode 2 drops only the participant on display. The id stays for
    // correction, and amount, text and date are kept as well.
    Fehler_melden([this] {
      if (!Teilnehmer_laden(zahlwert(Text1[0]->text()).ganzzahl(), true, true)) Eingaben_leeren(2);
    });
    return true;
  }));
  // Another id than the one shown: nothing of the former participant stays in view.
  connect(Text1[0], &QLineEdit::textEdited, this, [this] {
    // textEdited reports typing only, not setText. Teilnehmer_laden can therefore write the id
    // into the field without wiping the participant it is about to show.
    angezeigt_.reset();
    for (QLineEdit* t : Text2) t->clear();
  });
  Text1[1]->installEventFilter(new Tastenhaken(Text1[1], {}, [this](QEvent::Type art) {
    if (art == QEvent::FocusIn) Betrag_betreten();
    else Betrag_verlassen();
  }));
  // The text the booking type set is selected on entering, so that what is typed
  // replaces it instead of being added to it (the mouse too places the cursor).
  Text1[2]->installEventFilter(new Tastenhaken(Text1[2], {}, [this](QEvent::Type art) {
    if (art != QEvent::FocusIn) return;
    // The zero timer runs after the mouse click has been handled, which would otherwise undo the
    // selection. By then the focus may have moved on, hence the second check; with the field as
    // context the call is dropped if the field is gone.
    QTimer::singleShot(0, Text1[2], [feld = Text1[2]] {
      bool vorgabe = false;
      for (int c = 2; c <= 7; ++c) vorgabe = vorgabe || feld->text() == Buchungstext_Vorgabe(c);
      if (vorgabe && feld->hasFocus()) feld->selectAll();
    });
  }));
  Combo1->installEventFilter(new Tastenhaken(
      Combo1, [](QKeyEvent* e) { return e->key() == Qt::Key_Backspace; },
      [this](QEvent::Type art) {
        if (art == QEvent::FocusOut) Buchungsart_anwenden();
      }));
}

void Buchungen::Signale_verbinden() {
  connect(Combo1, &QComboBox::activated, this, [this] { Fehler_melden([this] { Buchungsart_anwenden(); }); });
  // activated comes from a choice by the user and not from setCurrentIndex, so Suchliste_fuellen
  // has to load its participant itself. Choosing the current entry again loads it afresh.
  connect(Combo2, &QComboBox::activated, this, [this](int i) {
    aktueller_Teilnehmer = Combo2->itemData(i).toLongLong();
    Fehler_melden([this] { Teilnehmer_laden(aktueller_Teilnehmer, true, false); });
  });
  connect(Command3, &QPushButton::clicked, this, [this] {
    Frame4->move(Frame1->pos());
    // Buchstabe disables this button after a search without a match, so it is enabled anew each
    // time the panel opens.
    Command12->setEnabled(true);
    Frame4->raise();
    Frame4->show();
  });
  for (int i = 0; i < 27; ++i)
    connect(Command11[i], &QPushButton::clicked, this, [this, i] { Fehler_melden([this, i] { Buchstabe(i); }); });
  connect(Command12, &QPushButton::clicked, this, [this] { Frame4->hide(); });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command4, &QPushButton::clicked, this, Gefangen(this, &Buchungen::Teilnehmer_oeffnen));
  connect(Command1, &QPushButton::clicked, this, Gefangen(this, &Buchungen::schliessen));
}

Buchungen::~Buchungen() = default;

// False means the window is not to be used: the user lacks the right, or the area is locked and
// the window was not on screen yet. Otherwise the form is locked, left as it was, or reset for new
// entries.
bool Buchungen::aktivieren() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  // Taken at every activation: the participant form may have given up this user's locks.
  bool ok = false;
  try {
    // An exception leaves ok false and so counts as a refused lock, after its message has been
    // shown.
    ok = sperren_.nehmen(0, Bereich::Buchungen);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  }
  if (!ok) {
    // Refused before it was shown: the message named who holds the area, and a
    // window in which nothing can be done is not opened.
    if (!isVisible()) return false;
    // A window already on screen stays open with its entries disabled; the cancel button is left
    // out of that, so it can still be closed.
    Eingaben_sperren();
    return true;
  }
  // Set by Teilnehmer_oeffnen. Without this branch the reset below would throw away the booking
  // that was being entered when the participant form was opened.
  if (rueckkehr_) {
    // Back from the participant form, which may have given up this user's locks.
    rueckkehr_ = false;
    Text1[0]->setFocus();
    return true;
  }
  // Filling the list also loads and shows the selected participant, so the clearing must come
  // afterwards for the form to start empty. It clears the date too, which is why today's date is
  // set last.
  Fehler_melden([this] { Suchliste_fuellen(false); });
  Eingaben_leeren(0);
  Tagesdatum_auffrischen();
  Text1[3]->setText(G.Tagesdatum);
  return true;
}

// Returns whether there were entries. On success one of them is selected, remembered in
// aktueller_Teilnehmer and shown in the form.
bool Buchungen::Suchliste_fuellen(bool filter, const QString& buchstabe) {
  Sanduhr sanduhr;
  Bedingung b;
  Bedingung_anhaengen(b, QStringLiteral("[Tln_geloescht] = 0 "), 0);
  if (filter) Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), buchstabe, 1);
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [teilnehmer]") + b.klausel + QStringLiteral(" order by [tln_name];"), b.werte);
  // Rows are collected before Combo2 is touched, as only then is it known whether the old list may
  // be discarded. Id 42 appears as "00042  " followed by the name.
  std::vector<std::pair<QString, int64_t>> eintraege;
  while (q.naechste())
    eintraege.emplace_back(QStringLiteral("%1  %2, %3")
                               .arg(q.zahl(tl::tln_id), 5, 10, QChar(u'0'))
                               .arg(q.text(tl::tln_name), q.text(tl::tln_vorname)),
                           q.zahl(tl::tln_id));
  // A letter that matches no name leaves the list as it was; the panel tells the user.
  if (eintraege.empty() && filter) return false;
  const QSignalBlocker sperre(Combo2);
  Combo2->clear();
  int gewaehlt = -1;
  for (const auto& [text, id] : eintraege) {
    Combo2->addItem(text, QVariant::fromValue<qlonglong>(id));
    if (id == aktueller_Teilnehmer && gewaehlt < 0) gewaehlt = Combo2->count() - 1;
  }
  if (eintraege.empty()) return false;
  // The participant chosen last stays selected if the new list contains him; otherwise the first
  // entry takes over and becomes the remembered one.
  if (gewaehlt < 0) gewaehlt = 0;
  Combo2->setCurrentIndex(gewaehlt);
  aktueller_Teilnehmer = Combo2->itemData(gewaehlt).toLongLong();
  Teilnehmer_laden(aktueller_Teilnehmer, true, false);
  return true;
}

// Index 26 searches without a filter. After a search without a match the panel stays open with its
// close button disabled, so the way out is a letter that finds someone, or "alle".
void Buchungen::Buchstabe(int index) {
  const bool filter = index < 26;
  if (Suchliste_fuellen(filter, filter ? Command11[index]->text().trimmed() : QString())) {
    Frame4->hide();
    return;
  }
  Meldung(QStringLiteral("Zu diesem Kriterium existieren keine Datensätze."), Kritisch);
  Command12->setEnabled(false);
}

// With anzeigen false this only tests whether the id exists and leaves the form alone. With
// sperrtest a lock on the participant is reported, but he is still shown; the binding lock is
// taken in Buchung_speichern. False is returned only for an unknown id, after the message.
bool Buchungen::Teilnehmer_laden(int64_t id, bool anzeigen, bool sperrtest) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [Teilnehmer] where [tln_id] = ?;"), {Wert(id)});
  if (!q.naechste()) {
    Meldung(Nicht_gefunden(id), Kritisch);
    return false;
  }
  if (sperrtest) {
    QString meldung;
    if (!Sperre_pruefen(Bereich::Teilnehmer, id, meldung)) Meldung(meldung, Information);
  }
  if (!anzeigen) return true;
  Text1[0]->setText(QString::number(id));
  if (!q.istNull(tl::tln_saldo)) Text2[2]->setText(Betrag_aus_Cent(q.zahl(tl::tln_saldo)));
  Text2[1]->setText(q.text(tl::tln_vorname));
  Text2[0]->setText(q.text(tl::tln_name));
  angezeigt_ = id;
  // The focus goes to what is entered next: the type if none is chosen, otherwise the amount,
  // whose sign and text are then brought into line with the type.
  if (Combo1->currentIndex() < 0) {
    Combo1->setFocus();
  } else {
    Text1[1]->setFocus();
    Buchungsart_anwenden();
  }
  return true;
}

// Reached from several events, often more than once for the same choice. A repeat changes nothing,
// because a sign already right and a default already set stay as they are. Without a chosen type
// the fields are left alone.
void Buchungen::Buchungsart_anwenden() {
  if (Combo1->currentIndex() < 0) return;
  QString text = Text1[2]->text(), betrag = Text1[1]->text();
  Buchungsart_uebernehmen(Combo1->currentData().toInt(), text, betrag);
  Text1[2]->setText(text);
  Text1[1]->setText(betrag);
}

void Buchungen::Betrag_betreten() {
  QString t = Text1[1]->text();
  Text1[1]->setText(Betrag_bereinigen(t));
  // Delayed so that a mouse click does not undo the selection and Teilnehmer_laden, which moves
  // the focus first, has set the sign by then. For "-25,00" five characters from position 1 are
  // selected, so typing replaces the digits and keeps the minus.
  QTimer::singleShot(0, Text1[1], [feld = Text1[1]] {
    const QString t = feld->text();
    if (t.startsWith(u'-')) feld->setSelection(1, t.size() - 1);
    else feld->selectAll();
  });
}

void Buchungen::Betrag_verlassen() { Text1[1]->setText(Betrag_formatieren(Text1[1]->text(), 2)); }

// Stops at the first failing check, reports it and puts the focus on the field concerned. Once it
// returns true, angezeigt_ holds the id in the field and the amount is readable and not zero;
// Buchung_speichern relies on both.
bool Buchungen::Buchung_pruefen() {
  const auto fehler = [](const QString& text, QWidget* fokus) {
    Meldung(text, Kritisch);
    fokus->setFocus();
    return false;
  };
  if (Combo1->currentIndex() < 0) return fehler(QStringLiteral("Bitte wählen Sie die Buchungsart."), Combo1);
  const int64_t id = zahlwert(Text1[0]->text()).ganzzahl();
  if (!Teilnehmer_laden(id, false, false)) {
    Text1[0]->setFocus();
    return false;
  }
  // Booked is only the participant the window shows.
  if (angezeigt_ != id) {
    // Typing 42 and pressing "Buchen" at once ends here: editing the id emptied angezeigt_, which
    // therefore differs from 42. The participant is shown and the booking refused, so the user
    // sees the name before a second press books.
    Teilnehmer_laden(id, true, true);
    return fehler(QStringLiteral("Der Teilnehmer mit der ID %1 wurde erst jetzt angezeigt. Bitte prüfen Sie die "
                                 "Angaben und buchen Sie erneut.")
                      .arg(id),
                  Text1[1]);
  }
  const std::optional<int64_t> cent = Cent_aus_Eingabe(Text1[1]->text());
  if (!cent || *cent == 0) return fehler(QStringLiteral("Bitte erfassen Sie einen Buchungsbetrag."), Text1[1]);
  if (const QString v = Vorzeichen_pruefen(Combo1->currentData().toInt(), *cent); !v.isEmpty())
    return fehler(v, Text1[1]);
  if (Text1[2]->text().isEmpty()) return fehler(QStringLiteral("Bitte erfassen Sie einen Buchungstext."), Text1[2]);
  if (Text1[3]->text().isEmpty()) return fehler(QStringLiteral("Bitte erfassen Sie das Buchungsdatum."), Text1[3]);
  // Saving never relies on the date box having been left.
  if (!Datumsfeld_pruefen(Text1[3])) {
    Text1[3]->setFocus();
    return false;
  }
  return true;
}

void Buchungen::Buchung_speichern() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return;
  Tagesdatum_auffrischen();
  // The amount as the box shows it once left, also when Enter did not leave it.
  Betrag_verlassen();
  if (!Buchung_pruefen()) return;
  // Not empty here, since Buchung_pruefen has just compared it with the id in the field.
  const int64_t id = *angezeigt_;
  Sperrensatz sperre;
  // Taken after all checks and before the write, so a refusal leaves the database unchanged and
  // the entries in place for another try. The window's own lock in sperren_ covers the area, not
  // this participant.
  if (!sperre.nehmen(id, Bereich::Teilnehmer)) return;
  Buchungssatz b;
  b.teilnehmer_id = id;
  b.datum = Text1[3]->text();
  b.betrag = *Cent_aus_Eingabe(Text1[1]->text());
  b.art = Combo1->currentData().toInt();
  b.text = Text1[2]->text();
  Buchung_schreiben(Hauptdatenbank(), b);
  // The booking is stored from here on: what fails now must not read as a failed booking,
  // or it is booked a second time.
  try {
    Gebucht_anzeigen();
  } catch (const std::exception& f) {
    const auto* fehler = dynamic_cast<const Fehler*>(&f);
    Meldung(QStringLiteral("Die Buchung über %1 EUR für den Teilnehmer mit der ID %2 wurde gespeichert. Sie "
                           "konnte aber nicht in der Liste angezeigt werden:\n\n%3")
                .arg(Betrag_aus_Cent(b.betrag))
                .arg(id)
                .arg(fehler ? fehler->meldung() : QString::fromLocal8Bit(f.what())),
            Ausrufezeichen);
  }
}

// The row is read from the entry fields, so it has to be built before Eingaben_leeren empties
// them. nach_dem_Buchen is optional and also runs while they are still filled.
void Buchungen::Gebucht_anzeigen() {
  auto* e = new QTreeWidgetItem(ListView1, {Text2[0]->text() + u' ' + Text2[1]->text(), Text1[0]->text().trimmed(),
                                            Text1[2]->text(), Text1[1]->text()});
  e->setTextAlignment(3, Qt::AlignRight);
  e->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
  ListView1->scrollToItem(e);
  ListView1->setCurrentItem(e);
  if (nach_dem_Buchen) nach_dem_Buchen();
  Eingaben_leeren(1);
}

// Mode 0 clears all entries, mode 1 keeps the date for the next booking, and mode 2 removes only
// the participant on display. The chosen type survives in each mode, and the focus returns to the
// id.
void Buchungen::Eingaben_leeren(int modus) {
  Text2[2]->setText(QStringLiteral("0,00"));
  Text2[0]->clear();
  Text2[1]->clear();
  angezeigt_.reset();
  if (modus == 0 || modus == 1) {
    Text1[0]->clear();
    Text1[1]->setText(QStringLiteral("0,00"));
    Text1[2]->clear();
    // The type is still chosen, so its text and sign are put back at once and a series of the same
    // kind needs only id and amount. With Ruecklastschrift the cleared amount becomes "-0,00".
    Buchungsart_anwenden();
    if (modus == 0) Text1[3]->clear();
  }
  Text1[0]->setFocus();
}

void Buchungen::Eingaben_sperren() {
  for (QLineEdit* t : Text1) {
    t->clear();
    t->setEnabled(false);
  }
  for (QLineEdit* t : Text2) {
    t->clear();
    t->setEnabled(false);
  }
  angezeigt_.reset();
  Combo1->setCurrentIndex(-1);
  for (QWidget* w : std::initializer_list<QWidget*>{Combo1, ListView1, Command3, Combo2, Command2, Command4})
    w->setEnabled(false);
}

void Buchungen::Teilnehmer_oeffnen() {
  const int64_t id = zahlwert(Text1[0]->text()).ganzzahl();
  if (!Teilnehmer_laden(id, false, false)) return;
  G.Datensatz_ID = id;
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Fremdformular;
  // Tells aktivieren to keep the entries when this window becomes active again. It is set only
  // once the id is known to exist, since otherwise no other window opens.
  rueckkehr_ = true;
  Fenster_zeigen(Fensterart::Teilnehmer, this, this);
}

void Buchungen::schliessen() {
  Fehler_melden([this] { sperren_.freigeben(); });
  // The base class is named on purpose: a plain reject() would reach the empty override below and
  // the window would stay open.
  QDialog::reject();
}

// Qt calls this for Escape and also when the window's close button is used, so the empty body
// makes both do nothing.
void Buchungen::reject() {
  // Only "Abbrechen" closes the window.
}

} // namespace velkaro
