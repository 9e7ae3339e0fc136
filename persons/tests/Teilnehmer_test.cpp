/*
 * Drives the participant form against a test database: a test sets the call mode and the
 * participant's id in G, opens the form with aktivieren, calls its handlers or sends key and focus
 * events, and then compares controls, messages, locks and stored columns. The order matters, as
 * the form reads its mode and id from G when it is activated. The fixture supplies three
 * participants, helpers that find controls by object name or by field, and a recorder that answers
 * questions with the prepared replies. Table-driven tests cover rights, refused saves and
 * read-only users, and further ones the take-over of registrations, printing and large lists.
 */
#include "core/AussenProgramme.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Fensterregister.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Anweisungsprotokoll.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"
#include "persons/Anmeldungsuebernahme.h"
#include "persons/Mandat.h"
#include "persons/Teilnehmer.h"
#include "persons/tests/Testteilnehmer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace velkaro;
using namespace Qt::Literals::StringLiterals;
using F = Teilnehmerfeld;

namespace {

const QString Frage_Abbruch = QStringLiteral(
    "Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten Sie trotzdem abbrechen?");

// The three participants cover different ground: 42 has a stored mandate and a balance of minus
// one cent, 7 has a letter salutation but neither form of address nor mandate, and 50 is
// soft-deleted and must not turn up.
class TeilnehmerForm : public ::testing::Test {
public:
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    // Bank data are released before and after a test, so none read for one test installation are
    // carried into the next.
    Bankdaten_freigeben();
    // Level 2 may edit; tests about rights set their own level before they open the form.
    G.Berechtigungen[0] = 2;
    Datenbank& db = Hauptdatenbank();
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_strasse], "
                                 "[tln_plz], [tln_ort], [tln_anrede], [tln_zahlungsart], [tln_saldo], "
                                 "[TLn_SEPA_Mandat_Nr], [Tln_SEPA_Mandatsart], [Tln_SEPA_ErstFolgeLS]) values "
                                 "(42, 'Meier', 'Anna', 'Hauptstrasse 5', '50667', 'Köln', 'Frau', 2, -1, "
                                 "'00042.7', 2, 2);"));
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_strasse], "
                                 "[tln_plz], [tln_ort], [tln_briefanrede], [tln_zahlungsart], [tln_saldo]) values "
                                 "(7, 'Zander', 'Bob', 'Weg 1', '12345', 'Bonn', 'Lieber Bob', 3, 12345);"));
    db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_plz], "
                                 "[Tln_geloescht]) values (50, 'Alt', 'Geloescht', '11111', 1);"));
  }
  void TearDown() override { Bankdaten_freigeben(); }

  // A missing control is reported by name, but the null pointer is still returned, so a caller
  // that uses it unchecked stops right there.
  template <class T = QWidget> static T* feld(Teilnehmer& t, const QString& name) {
    T* w = t.findChild<T*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
  static QLineEdit* text(Teilnehmer& t, const char* name) { return feld<QLineEdit>(t, QString::fromUtf8(name)); }
  // isEnabled also takes the parents into account: a control on a disabled page counts as off.
  static bool an(Teilnehmer& t, const char* name) { return feld(t, QString::fromUtf8(name))->isEnabled(); }
  // The controls of the field table, by their field.
  static QLineEdit* text(Teilnehmer& t, Teilnehmerfeld f) { return feld<QLineEdit>(t, Teilnehmerfeld_Name(f)); }
  static QComboBox* auswahl(Teilnehmer& t, Teilnehmerfeld f) { return feld<QComboBox>(t, Teilnehmerfeld_Name(f)); }
  static bool an(Teilnehmer& t, Teilnehmerfeld f) { return feld(t, Teilnehmerfeld_Name(f))->isEnabled(); }
  // The participant list: a view over the form's own model.
  static QTreeView* liste(Teilnehmer& t) { return feld<QTreeView>(t, QStringLiteral("ListView3")); }
  static int zeilen(Teilnehmer& t) { return liste(t)->model()->rowCount(); }
  // With TagRolle the cell gives the participant's id as plain digits, while the displayed first
  // column is padded to five.
  static QString zelle(Teilnehmer& t, int zeile, int spalte, int rolle = Qt::DisplayRole) {
    return liste(t)->model()->index(zeile, spalte).data(rolle).toString();
  }
  static QString gewaehlt(Teilnehmer& t, int spalte) {
    return liste(t)->currentIndex().siblingAtColumn(spalte).data().toString();
  }
  // Moves the current row and nothing more. To show the participant a test calls ListView3_Click
  // afterwards, as a mouse click would.
  static void waehlen(Teilnehmer& t, int zeile) { liste(t)->setCurrentIndex(liste(t)->model()->index(zeile, 0)); }
  static QStringList namen(Teilnehmer& t) {
    QStringList n;
    for (int i = 0; i < zeilen(t); ++i) n << zelle(t, i, 1);
    return n;
  }
  // ASSERT needs a function returning void and leaves just this helper; the calling test goes on
  // after a failure.
  static void oeffnen(Teilnehmer& t) { ASSERT_TRUE(t.aktivieren()); }
  // Types a text key by key, umlauts included.
  static void tippen(QWidget* feld, const QString& text) {
    // The character travels as the text of the event with an unknown key code, so no key has to be
    // found for letters such as "ß".
    for (QChar c : text) {
      QKeyEvent druck(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(feld, &druck);
    }
  }
  // Whether the form has closed itself.
  static std::shared_ptr<bool> beobachten(Teilnehmer& t) {
    // The flag is shared with the connected function, so it stays valid whichever of the two ends
    // first.
    auto zu = std::make_shared<bool>(false);
    QObject::connect(&t, &QDialog::rejected, [zu] { *zu = true; });
    return zu;
  }
  // The form opened from the menu on the participant, already editing it.
  static std::unique_ptr<Teilnehmer> bearbeiten(int64_t id) {
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
    G.Datensatz_ID = id;
    auto t = std::make_unique<Teilnehmer>();
    EXPECT_TRUE(t->aktivieren());
    // The handler of the edit button takes the lock and unlocks the fields; if it refuses, the
    // next check reports it here and not later in the test.
    t->Command4_Click();
    EXPECT_TRUE(t->bearbeitet());
    return t;
  }
  static QString wert(int64_t id, const char* feldname) {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select [%1] from [teilnehmer] where [tln_id] = ?;").arg(feldname),
              {static_cast<long long>(id)});
    // A missing row gets a text of its own, because an empty string can also be a stored empty or
    // null value.
    return q.naechste() ? q.text(0) : QStringLiteral("<keine Zeile>");
  }
  // Fills the entries that pass the checks with cash payment.
  static void gueltig_ausfuellen(Teilnehmer& t) {
    auswahl(t, F::Anrede)->setCurrentIndex(0);
    text(t, F::Nachname)->setText(QStringLiteral("Neu"));
    text(t, F::Vorname)->setText(QStringLiteral("Nina"));
    text(t, F::Strasse)->setText(QStringLiteral("Gasse 2"));
    text(t, F::PLZ)->setText(QStringLiteral("10115"));
    text(t, F::Ort)->setText(QStringLiteral("Berlin"));
    // The payment method is chosen by the value behind the entry, not by its caption. Paying in
    // cash, the participant passes without bank details.
    Combo_auswaehlen(auswahl(t, F::Zahlungsart), Combowahl::Daten, {}, 0, Zahlungsart::Barzahlung);
  }

  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
};

} // namespace

TEST_F(TeilnehmerForm, AnzeigeMitSaldoBuchungenUndTeilnahmen) {
  Datenbank& db = Hauptdatenbank();
  const int64_t art = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], "
                                                  "[art_klasse]) values ('Gesundheit', 'GE', 2);"));
  const int64_t kurs = test::Kurs_einfuegen(db, QStringLiteral("K-1"));
  db.ausfuehren(QStringLiteral("update [kurse] set [kur_kursart_id] = ? where [kur_id] = ?;"),
                {static_cast<long long>(art), static_cast<long long>(kurs)});
  test::Teilnahme_einfuegen(db, 42, kurs, true);
  // No course has the key 999. The participation must still be listed, with placeholders for type,
  // period and course.
  test::Teilnahme_einfuegen(db, 42, 999, true); // its course is gone
  // Amounts are in cents: -1250 appears as -12,50. The two bookings add up to -1, which is Meier's
  // stored balance.
  test::Buchung_einfuegen(db, 42, QStringLiteral("01.03.2026"), 20260301, -1250, QStringLiteral("früh"));
  test::Buchung_einfuegen(db, 42, QStringLiteral("02.03.2026"), 20260302, 1249, QStringLiteral("spät"));

  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  // Without an id the form shows the first participant of its list, here Meier.
  G.Datensatz_ID = 0;
  Teilnehmer t;
  oeffnen(t);
  // Name order; the soft-deleted participant is not listed.
  EXPECT_EQ(namen(t), (QStringList{QStringLiteral("Meier"), QStringLiteral("Zander")}));
  EXPECT_EQ(zelle(t, 0, 0), u"00042");
  EXPECT_EQ(t.teilnehmer_id(), 42);
  EXPECT_EQ(text(t, F::Nachname)->text(), u"Meier");
  EXPECT_EQ(text(t, "Text6")->text(), u"42");
  EXPECT_EQ(auswahl(t, F::Anrede)->currentText(), u"Frau");
  EXPECT_EQ(feld<QLabel>(t, QStringLiteral("Label2"))->text(), u"00042");
  EXPECT_EQ(text(t, F::Mandatsrest)->text(), u"7");
  EXPECT_EQ(auswahl(t, F::Folge)->currentText(), u"Folgelastschrift");
  EXPECT_EQ(auswahl(t, F::Mandatsart)->currentText(), u"Dauermandat");
  auto* saldo = feld<QLabel>(t, QStringLiteral("Label4"));
  EXPECT_EQ(saldo->text(), u"-0,01");
  // A negative balance is red; the positive one of the other participant, further down, is green.
  EXPECT_EQ(saldo->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  auto* buchungen = feld<QTreeWidget>(t, QStringLiteral("ListView1"));
  ASSERT_EQ(buchungen->topLevelItemCount(), 2);
  // The newest booking comes first, so the one entered second is in row 0.
  EXPECT_EQ(buchungen->topLevelItem(0)->text(1), u"spät");
  EXPECT_EQ(buchungen->topLevelItem(1)->text(2), u"-12,50");
  EXPECT_TRUE(buchungen->isEnabled());
  EXPECT_TRUE(an(t, "Command3"));
  auto* teilnahmen = feld<QTreeWidget>(t, QStringLiteral("ListView2"));
  ASSERT_EQ(teilnahmen->topLevelItemCount(), 2);
  EXPECT_EQ(teilnahmen->topLevelItem(0)->text(0), u"Gesundheit");
  EXPECT_EQ(teilnahmen->topLevelItem(0)->text(1), u"01.02.2026 - o.A.");
  EXPECT_EQ(teilnahmen->topLevelItem(1)->text(0), u"---");
  EXPECT_EQ(teilnahmen->topLevelItem(1)->text(1), u"o.A. - o.A.");
  EXPECT_EQ(teilnahmen->topLevelItem(1)->text(2), u"unbkannt");

  // The other participant: no bookings, green balance, letter salutation, first mandate entries.
  waehlen(t, 1);
  // Selecting the row is not enough, the click handler loads the participant. All the parts
  // checked below must change with him, or data of the previous one would remain.
  t.ListView3_Click();
  EXPECT_EQ(saldo->text(), u"123,45");
  EXPECT_EQ(saldo->palette().color(QPalette::WindowText), QColor(0, 192, 0));
  EXPECT_FALSE(buchungen->isEnabled());
  EXPECT_EQ(buchungen->property("Tag").toString(), u"0");
  EXPECT_FALSE(an(t, "Command3"));
  EXPECT_EQ(auswahl(t, F::Anrede)->currentIndex(), -1);
  EXPECT_EQ(auswahl(t, F::Briefanrede)->currentText(), u"Lieber Bob");
  // Zander has no mandate columns filled, so the form offers its starting values: first debit,
  // single mandate and rest 1.
  EXPECT_EQ(auswahl(t, F::Folge)->currentText(), u"Erstlastschrift");
  EXPECT_EQ(auswahl(t, F::Mandatsart)->currentText(), u"Einzelmandat");
  EXPECT_EQ(text(t, F::Mandatsrest)->text(), u"1");
  EXPECT_EQ(auswahl(t, F::Zahlungsart)->currentData().toInt(), 3);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

namespace {
// One row gives the call mode and rights level, then which controls must be enabled after opening.
// The last value applies once editing has begun and is checked just for rows that allow editing.
struct Rechtefall {
  int aufruf;
  int ebene;
  bool aendern, neu, suche, id, loeschen_beim_bearbeiten;
};
class Rechte : public TeilnehmerForm, public ::testing::WithParamInterface<Rechtefall> {};
} // namespace

TEST_P(Rechte, ModusMalRechteImFormular) {
  const Rechtefall& f = GetParam();
  G.Berechtigungen[0] = f.ebene;
  G.Aufrufmodus_Teilnehmer = f.aufruf;
  G.Datensatz_ID = 42;
  Teilnehmer t;
  oeffnen(t);
  EXPECT_EQ(an(t, "Command4"), f.aendern);
  EXPECT_EQ(an(t, "Command7"), f.neu);
  EXPECT_EQ(an(t, "ListView3"), f.suche);
  EXPECT_EQ(an(t, "CmdBuchstaben(12)"), f.suche);
  EXPECT_EQ(an(t, "Text6"), f.id);
  // Opening a form never starts an edit in these modes: the fields and the save button are off,
  // while the button that cancels or closes is on.
  EXPECT_FALSE(an(t, F::Nachname));
  EXPECT_FALSE(an(t, "Command5"));
  EXPECT_TRUE(an(t, "Command1"));
  if (!f.aendern) return;
  t.Command4_Click();
  ASSERT_TRUE(t.bearbeitet());
  EXPECT_TRUE(an(t, F::Nachname));
  EXPECT_TRUE(an(t, F::Zahlungsart));
  EXPECT_TRUE(an(t, "Command5"));
  EXPECT_TRUE(an(t, "Command17"));
  // During an edit the list and the id box are locked, so the participant cannot be swapped under
  // the unsaved entries.
  EXPECT_FALSE(an(t, "ListView3"));
  EXPECT_FALSE(an(t, "Text6"));
  EXPECT_EQ(an(t, "Command6"), f.loeschen_beim_bearbeiten);
}

// In maintenance mode levels 1 and 4 edit, while 5 and 0 just browse. Called from another form,
// the one participant may be changed but not exchanged, added to or deleted. The person selection
// only views, even at level 1.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Rechte,
    ::testing::Values(Rechtefall{Personenaufruf::Pflege, 1, true, true, true, true, true},
                      Rechtefall{Personenaufruf::Pflege, 4, true, true, true, true, true},
                      Rechtefall{Personenaufruf::Pflege, 5, false, false, true, true, false},
                      Rechtefall{Personenaufruf::Pflege, 0, false, false, true, true, false},
                      Rechtefall{Personenaufruf::Fremdformular, 3, true, false, false, false, false},
                      Rechtefall{Personenaufruf::Fremdformular, 5, false, false, false, false, false},
                      Rechtefall{Personenaufruf::Personenwahl, 1, false, false, false, false, false}));

TEST_F(TeilnehmerForm, IdNichtGefundenLaesstDasFormularLeer) {
  // Opened from the course form for a soft-deleted participant.
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Fremdformular;
  G.Datensatz_ID = 50;
  Teilnehmer t;
  oeffnen(t);
  // The soft-deleted row still exists, but it is treated like an unknown id: a message, empty
  // fields and nothing to edit.
  EXPECT_FALSE(t.gezeigt());
  EXPECT_TRUE(text(t, F::Nachname)->text().isEmpty());
  EXPECT_FALSE(an(t, "Command4"));
  EXPECT_EQ(
      rekorder.texte(),
      QStringList{u"Der Teilnehmer mit der ID 50 kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe."_s});
  // Called directly, past the disabled button: the handler itself must refuse when no participant
  // is shown, and must leave no lock behind.
  t.Command4_Click();
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(TeilnehmerForm, SprungPerIdUndNichtGefunden) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  oeffnen(t);
  auto* id = text(t, "Text6");
  id->setFocus();
  id->clear();
  // The "x" is swallowed by the key filter, so "7x" leaves "7".
  QTest::keyClicks(id, "7x");
  EXPECT_EQ(id->text(), u"7");
  QTest::keyClick(id, Qt::Key_Return);
  EXPECT_EQ(t.teilnehmer_id(), 7);
  EXPECT_EQ(text(t, F::Nachname)->text(), u"Zander");
  // The failed look-up must leave participant 7 in place, since the edit that follows works on the
  // one still shown.
  id->setText(QStringLiteral("50"));
  QTest::keyClick(id, Qt::Key_Return);
  EXPECT_EQ(
      rekorder.texte(),
      QStringList{u"Der Teilnehmer mit der ID 50 kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe."_s});
  EXPECT_EQ(t.teilnehmer_id(), 7);
  EXPECT_EQ(text(t, F::Nachname)->text(), u"Zander");
  // The participant still shown is the one edited, and cancelling shows it as stored.
  t.Command4_Click();
  ASSERT_TRUE(t.bearbeitet());
  text(t, F::Mandatsrest)->setText(QStringLiteral("99"));
  auswahl(t, F::Anrede)->setCurrentIndex(1);
  t.Command1_Click();
  EXPECT_FALSE(t.bearbeitet());
  // The typed 99 is gone. As no mandate number is stored for Zander, the box returns to the
  // default 1.
  EXPECT_EQ(text(t, F::Mandatsrest)->text(), u"1");
  EXPECT_EQ(auswahl(t, F::Anrede)->currentIndex(), -1);
  // The id box held the failed 50 before; after cancelling it names the participant shown again.
  EXPECT_EQ(text(t, "Text6")->text(), u"7");
}

// The names carry an apostrophe, which ends a text literal in SQL; letter jump and full-text
// search must cope with it in data and in search text.
TEST_F(TeilnehmerForm, ApostrophInBuchstabenUndVolltextsuche) {
  Datenbank& db = Hauptdatenbank();
  const int64_t obrien = test::Teilnehmer_einfuegen(db, QStringLiteral("O'Brien"), QStringLiteral("Liam"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("Ostermann"), QStringLiteral("Olga"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("Becker"), QStringLiteral("Bri'gitte"));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  oeffnen(t);
  const int64_t gezeigt = t.teilnehmer_id();
  // The handler takes the position in the alphabet: 'O' - 'A' is 14.
  t.CmdBuchstaben_Click('O' - 'A');
  ASSERT_TRUE(liste(t)->currentIndex().isValid());
  EXPECT_EQ(gewaehlt(t, 1), u"O'Brien");
  EXPECT_EQ(t.teilnehmer_id(), gezeigt); // finding does not show

  text(t, "Text7")->setText(QStringLiteral("'bri"));
  t.Command2_Click();
  // Hits move to the top of the list and carry "0" in column 3; the rest stays listed below.
  // "'bri" matches O'Brien but not Bri'gitte, where the apostrophe comes after the letters.
  EXPECT_EQ(zelle(t, 0, 1), u"O'Brien");
  EXPECT_EQ(zelle(t, 0, 3), u"0");
  int treffer = 0;
  for (int i = 0; i < zeilen(t); ++i) treffer += zelle(t, i, 3) == u"0";
  EXPECT_EQ(treffer, 1);
  // Upper case finds the first name Bri'gitte as well: the search ignores case and covers more
  // than the surname.
  text(t, "Text7")->setText(QStringLiteral("BRI'"));
  t.Command2_Click();
  EXPECT_EQ(zelle(t, 0, 1), u"Becker");
  EXPECT_EQ(zelle(t, 0, 0, TagRolle).toLongLong() != obrien, true);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST_F(TeilnehmerForm, SpeichernMitMandatsnummerUndBereinigtenBankfeldern) {
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  text(t, F::Mandatsrest)->setText(QStringLiteral("3"));
  Combo_auswaehlen(auswahl(t, F::Zahlungsart), Combowahl::Daten, {}, 0, Zahlungsart::Ueberweisung);
  // Saving trims the bank's name and writes "oe" for "ö"; the spaces disappear from the IBAN
  // below.
  text(t, F::Bank)->setText(QStringLiteral("  Sparkasse Lörrach  "));
  text(t, F::IBAN)->setText(QStringLiteral("DE89 3704 0044 0532 0130 00"));
  // Forty characters go in and thirty are stored, the size of the column.
  auswahl(t, F::Briefanrede)->setEditText(QString(40, u'x'));
  t.Command5_Click();
  EXPECT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(wert(42, "TLn_SEPA_Mandat_Nr"), u"00042.3");
  EXPECT_EQ(wert(42, "tln_bank"), u"Sparkasse Loerrach");
  EXPECT_EQ(wert(42, "TLn_IBAN"), u"DE89370400440532013000");
  EXPECT_EQ(wert(42, "tln_briefanrede"), QString(30, u'x'));
  EXPECT_EQ(wert(42, "tln_zahlungsart"), u"2");
  // The balance is not an entry of this form, and a save must leave it as it was.
  EXPECT_EQ(wert(42, "tln_saldo"), u"-1");
  // The form shows the name as it was stored, not as it was typed.
  EXPECT_EQ(text(t, F::Bank)->text(), u"Sparkasse Loerrach");
  EXPECT_TRUE(Sperren_lesen().empty());
}

// The save of a shown participant reads his record once, to see whether another
// workstation changed it, writes it and reads his list row; not the record again, nor
// his bookings and courses, nor a window of the list. What it shows is what is stored,
// and the next edit still meets another workstation's change.
TEST_F(TeilnehmerForm, SpeichernLiestDenDatensatzEinmal) {
  test::Buchung_einfuegen(Hauptdatenbank(), 42, QStringLiteral("01.03.2026"), 20260301, -1250, QStringLiteral("früh"));
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  ASSERT_EQ(feld<QTreeWidget>(t, QStringLiteral("ListView1"))->topLevelItemCount(), 1);
  text(t, F::Vorname)->setText(QStringLiteral("Anne"));
  {
    // The log lives in this block alone, so it counts the statements of the save and none from
    // opening the form or from the checks after it.
    test::Anweisungsprotokoll p(Hauptdatenbank().roh());
    t.Command5_Click();
    ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
    EXPECT_EQ(p.anzahl(QStringLiteral("select * from [teilnehmer] where [tln_id] = ?")), 1) << p.alle().join(u'\n').toStdString();
    EXPECT_EQ(p.anzahl(QStringLiteral("update [teilnehmer]")), 1);
    EXPECT_EQ(p.anzahl(QStringLiteral("[buchungen]")), 0);
    EXPECT_EQ(p.anzahl(QStringLiteral("[teilnahmen]")), 0);
    // A " limit " would betray a query for a window of the list, which a save of one row does not
    // need.
    EXPECT_EQ(p.anzahl(QStringLiteral(" limit ")), 0) << p.alle().join(u'\n').toStdString();
  }
  EXPECT_EQ(wert(42, "tln_vorname"), u"Anne");
  EXPECT_EQ(text(t, F::Vorname)->text(), u"Anne");
  EXPECT_EQ(text(t, F::Mandatsrest)->text(), u"7");
  EXPECT_EQ(gewaehlt(t, 2), u"Anne");
  EXPECT_EQ(feld<QTreeWidget>(t, QStringLiteral("ListView1"))->topLevelItemCount(), 1);
  EXPECT_TRUE(Sperren_lesen().empty());

  // A second edit follows without reloading: the state the form compares against must include its
  // own save, or it would take that for another workstation's change.
  t.Command4_Click();
  text(t, F::Ort)->setText(QStringLiteral("Bonn"));
  t.Command5_Click();
  ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(wert(42, "tln_ort"), u"Bonn");
  EXPECT_EQ(wert(42, "tln_vorname"), u"Anne");

  t.Command4_Click();
  // Written past the form, as another workstation would do it, after the edit has begun.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_ort] = 'Aachen' where [tln_id] = 42;"));
  text(t, F::Ort)->setText(QStringLiteral("Trier"));
  t.Command5_Click();
  EXPECT_TRUE(t.bearbeitet());
  // Aachen stays: the refused save wrote nothing, and the form is still editing so that Trier is
  // not lost.
  EXPECT_EQ(wert(42, "tln_ort"), u"Aachen");
  ASSERT_FALSE(rekorder.texte().isEmpty());
  EXPECT_TRUE(rekorder.texte().back().contains(u"an einem anderen Arbeitsplatz geändert"));
}

TEST_F(TeilnehmerForm, AnredeLoeschenFragtWarteplatzLoeschenLeertAuchDieBegruendung) {
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnehmer] set [tln_warte2_text] = 'seit Mai' where [tln_id] = 42;"));
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  auto* anrede = auswahl(t, F::Anrede);
  ASSERT_EQ(anrede->currentText(), u"Frau");
  // No must leave both the salutation and the unsaved mark alone; Yes clears the one and sets the
  // other.
  rekorder.antworten({AntwortNein});
  feld<QPushButton>(t, QStringLiteral("Command17"))->click();
  EXPECT_EQ(anrede->currentText(), u"Frau");
  EXPECT_FALSE(t.ungespeichert());
  rekorder.antworten({AntwortJa});
  feld<QPushButton>(t, QStringLiteral("Command17"))->click();
  EXPECT_EQ(anrede->currentIndex(), -1);
  EXPECT_TRUE(t.ungespeichert());
  EXPECT_EQ(rekorder.texte(), QStringList(2, QStringLiteral("Möchten Sie die eingestellte Anrede löschen?")));

  ASSERT_EQ(text(t, F::Warte2Text)->text(), u"seit Mai");
  // The buttons count from 0, so number 1 belongs to the second waiting place. It empties the
  // explanation too, which would otherwise remain without its group.
  feld<QPushButton>(t, QStringLiteral("Command14(1)"))->click();
  EXPECT_TRUE(text(t, F::Warte2Text)->text().isEmpty());
  anrede->setCurrentIndex(0);
  t.Command5_Click();
  EXPECT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  // The column is checked as well, because an emptied box has to overwrite the old explanation on
  // saving.
  EXPECT_EQ(wert(42, "tln_warte2_text"), QString());
}

TEST_F(TeilnehmerForm, BeschriftungenUndHinweiseDerAusgabeknoepfe) {
  // The form is not activated here: captions and tool tips are there once it is constructed.
  Teilnehmer t;
  const struct {
    const char* name;
    const char* text;
    const char* hinweis;
  } knoepfe[] = {{"Command3", "&Drucken", "Ausdruck des Kontoauszuges"},
                 {"Command8", "&Drucken", "Drucken einer Liste der bisherigen Kursteilnahmen"}};
  for (const auto& k : knoepfe) {
    auto* b = feld<QPushButton>(t, QString::fromUtf8(k.name));
    EXPECT_EQ(b->text(), QString::fromUtf8(k.text)) << k.name;
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(k.hinweis)) << k.name;
  }
  for (const Warteplatz& p : Warteplaetze)
    EXPECT_EQ(text(t, p.text)->toolTip(), u"Begründung/Erläuterung zum Wartekennzeichen")
        << Teilnehmerfeld_Name(p.text).toStdString();
}

// SQLite numbers an AUTOINCREMENT row one above the stored sequence, so 99999 yields 100000, the
// first key with six digits. The sequence row exists because SetUp has already inserted
// participants.
TEST_F(TeilnehmerForm, NeuerTeilnehmerTraegtSeineEigeneIdInDerMandatsnummer) {
  // Keys above 99999 keep every digit in the reference.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [sqlite_sequence] set [seq] = 99999 where [name] = 'teilnehmer';"));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Neu;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  oeffnen(t);
  ASSERT_TRUE(t.neuer_Datensatz());
  // The reference contains the key, which is not known until the row is inserted; the checks below
  // read it from the stored row.
  gueltig_ausfuellen(t);
  text(t, F::Mandatsrest)->setText(QStringLiteral("1"));
  text(t, F::Geburtsdatum)->setText(QStringLiteral("010290")); // not completed by leaving the box
  t.Command5_Click();
  ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(t.teilnehmer_id(), 100000);
  EXPECT_EQ(wert(100000, "TLn_SEPA_Mandat_Nr"), u"100000.1");
  // The save completes the date itself: 010290 becomes 01.02.1990, and the second column gets
  // 19900201, a form that sorts by date.
  EXPECT_EQ(wert(100000, "tln_geburtsdatum"), u"01.02.1990");
  EXPECT_EQ(wert(100000, "tln_geburtsdatum_def"), u"19900201");
  EXPECT_EQ(wert(100000, "tln_saldo"), u"0");
  EXPECT_EQ(wert(100000, "Tln_geloescht"), u"0");
  EXPECT_EQ(wert(100000, "Tln_SEPA_Mandatsart"), u"0");
  EXPECT_EQ(wert(100000, "tln_warte1"), u"0");
  // After the save the form has a stored participant and goes on in maintenance mode.
  EXPECT_EQ(G.Aufrufmodus_Teilnehmer, Personenaufruf::Pflege);
  EXPECT_EQ(feld<QLabel>(t, QStringLiteral("Label2"))->text(), u"100000");
  // Not from a registration: nothing is reported to the workbench.
  EXPECT_EQ(G.Anmeldung_uebernommen, 0);
}

namespace {
// The name ends up in the test's name, so it may contain just letters, digits and underscores.
struct Fokusfall {
  const char* name;
  std::function<void(TeilnehmerForm&, Teilnehmer&)> eingeben;
  Teilnehmerfeld fokus;
  int seite; // the tab page shown afterwards
};
class Pruefung_im_Formular : public TeilnehmerForm, public ::testing::WithParamInterface<Fokusfall> {};
} // namespace

TEST_P(Pruefung_im_Formular, FokusUndSeiteDesFehlers) {
  const Fokusfall& f = GetParam();
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  // All cases start from the same page, whatever page the form opened with.
  feld<QTabWidget>(t, QStringLiteral("TabStrip1"))->setCurrentIndex(4);
  f.eingeben(*this, t);
  t.Command5_Click();
  EXPECT_TRUE(t.bearbeitet());
  QWidget* fokus = feld(t, Teilnehmerfeld_Name(f.fokus));
  // focusWidget is asked of the form itself, so the check holds even if the form is not the active
  // window.
  EXPECT_EQ(t.focusWidget(), fokus) << f.name;
  EXPECT_EQ(feld<QTabWidget>(t, QStringLiteral("TabStrip1"))->currentIndex(), f.seite);
  EXPECT_EQ(wert(42, "tln_plz"), u"50667");
  // One message, not one for each doubtful field: the check stops at the first error and takes the
  // user there.
  EXPECT_EQ(rekorder.meldungen().size(), 1u);
}

// The first case has a postcode of four digits, 5066. In the second each bank entry looks right by
// itself, but the account does not agree with the IBAN.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, Pruefung_im_Formular,
    ::testing::Values(
        Fokusfall{"PLZ", [](auto&, Teilnehmer& t) { TeilnehmerForm::text(t, F::PLZ)->setText(QStringLiteral("5066")); },
                  F::PLZ, Teilnehmerseite::Sonstiges},
        Fokusfall{"Andere_Konten",
                  [](auto&, Teilnehmer& t) {
                    Combo_auswaehlen(TeilnehmerForm::auswahl(t, F::Zahlungsart), Combowahl::Daten, {}, 0,
                                     Zahlungsart::Lastschrift);
                    TeilnehmerForm::text(t, F::Bank)->setText(QStringLiteral("Commerzbank"));
                    TeilnehmerForm::text(t, F::Inhaber)->setText(QStringLiteral("Anna Meier"));
                    TeilnehmerForm::text(t, F::BLZ)->setText(QStringLiteral("37040044"));
                    // One more than the account in the IBAN below, whose last ten digits are
                    // 0532013000.
                    TeilnehmerForm::text(t, F::Konto)->setText(QStringLiteral("532013001"));
                    TeilnehmerForm::text(t, F::IBAN)->setText(QStringLiteral("DE89370400440532013000"));
                    TeilnehmerForm::text(t, F::BIC)->setText(QStringLiteral("COBADEFFXXX"));
                  },
                  F::IBAN, Teilnehmerseite::Abrechnung}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeilnehmerForm, JedeAuswahlMarkiertUndAbbrechenFragt) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 42;
  Teilnehmer t;
  oeffnen(t);
  // Each round starts and ends without an edit, so a mark left by one box cannot help the next to
  // pass.
  for (F name : {F::Zahlungsart, F::Warte2, F::Folge, F::Mandatsart}) {
    t.Command4_Click();
    ASSERT_TRUE(t.bearbeitet());
    EXPECT_FALSE(t.ungespeichert());
    auto* box = auswahl(t, name);
    // The box may be empty in this database; an entry is added so that index 0 exists.
    if (box->count() == 0) box->addItem(QStringLiteral("GE - Gesundheit"), 3);
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so the signal is
    // sent by hand.
    emit box->activated(0);
    EXPECT_TRUE(t.ungespeichert()) << Teilnehmerfeld_Name(name).toStdString();
    rekorder.antworten({AntwortNein});
    t.Command1_Click();
    EXPECT_TRUE(t.bearbeitet()) << Teilnehmerfeld_Name(name).toStdString();
    rekorder.antworten({AntwortJa});
    t.Command1_Click();
    EXPECT_FALSE(t.bearbeitet()) << Teilnehmerfeld_Name(name).toStdString();
  }
  // Four boxes, asked twice each: once answered No, once Yes.
  EXPECT_EQ(rekorder.texte().count(Frage_Abbruch), 8);
  // Typing marks as well, Backspace included.
  t.Command4_Click();
  auto* name = text(t, F::Telefon);
  // Setting a text from code does not mark the record; the key press after it has to do that.
  name->setText(QStringLiteral("0221"));
  name->setFocus();
  name->end(false);
  QTest::keyClick(name, Qt::Key_Backspace);
  EXPECT_TRUE(t.ungespeichert());
}

TEST_F(TeilnehmerForm, SperreNurDieEigeneFreigeben) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 42;
  // The booking window and the course form below hold their own locks at this workstation.
  bool ok = false;
  QString meldung;
  // Locks on other areas are held by the same user at the same workstation, so a release by user
  // alone would take them away too.
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 7, Bereich::Buchungen, ok, meldung);
  ASSERT_TRUE(ok);
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 1, Bereich::Kurse, ok, meldung);
  ASSERT_TRUE(ok);
  // Both locks remain when the test ends, so the test installation is told to expect them.
  inst.Sperre_erwarten(G.Benutzername, Bereich::Buchungen);
  inst.Sperre_erwarten(G.Benutzername, Bereich::Kurse);
  Teilnehmer t;
  oeffnen(t);
  t.Command4_Click();
  ASSERT_TRUE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  // The two prepared locks and the participant's own.
  ASSERT_EQ(Sperren_lesen().size(), 3u);

  // A second workstation is refused while the participant is edited here.
  const QString platz = G.Arbeitsplatz;
  // The second workstation is played within this process by changing the identity in G; the second
  // form is gone before it is changed back.
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  G.Benutzername = QStringLiteral("ANDERE");
  {
    Teilnehmer zweite;
    oeffnen(zweite);
    zweite.Command4_Click();
    EXPECT_FALSE(zweite.bearbeitet());
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    // The refusal names the user who holds the lock.
    EXPECT_TRUE(rekorder.meldungen()[0].text.contains(u"TESTER")) << rekorder.meldungen()[0].text.toStdString();
    EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  }
  // The first form must be TESTER at his own workstation again before it gives back its lock.
  G.Arbeitsplatz = platz;
  G.Benutzername = QStringLiteral("TESTER");

  t.Command1_Click();
  EXPECT_FALSE(t.bearbeitet());
  auto sperren = Sperren_lesen();
  ASSERT_EQ(sperren.size(), 2u);
  EXPECT_EQ(sperren[0].bereich, Bereich::Buchungen);
  EXPECT_EQ(sperren[1].bereich, Bereich::Kurse);
  // Saving, too, leaves them.
  t.Command4_Click();
  t.Command5_Click();
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_EQ(Sperren_lesen().size(), 2u);
}

namespace {
// What a user of rights level 5 tries; the level may also drop while a record is being edited.
struct Lesefall {
  const char* name;
  bool leere_tabelle;
  int verweigerungen; // handlers the case calls
  std::function<void(Teilnehmer&)> versuch;
};
// GoogleTest finds this function by the argument's type and prints the case's name; otherwise it
// would dump the bytes of the structure.
void PrintTo(const Lesefall& f, std::ostream* aus) { *aus << f.name; }
class NurLesen : public TeilnehmerForm, public ::testing::WithParamInterface<Lesefall> {};

// Two refusals are expected from this sequence, one for the new record and one for the save. The
// filling in between works because code can set disabled fields too.
void ausfuellen_und_speichern(Teilnehmer& t) {
  t.Command7_Click();
  NurLesen::gueltig_ausfuellen(t);
  t.Command5_Click();
}
} // namespace

TEST_P(NurLesen, Ebene5BlaettertUndSchreibtNichts) {
  const Lesefall& f = GetParam();
  Datenbank& db = Hauptdatenbank();
  // With all participants soft-deleted the form finds none. An editor would be taken straight to a
  // new record; level 5 must not be.
  if (f.leere_tabelle) db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1;"));
  // A snapshot of keys, names and deletion flags as one text. The inner select sorts by key, so
  // two snapshots differ only if the data do.
  const auto stand = [&] {
    Abfrage q(db, QStringLiteral("select group_concat([tln_id] || ':' || [tln_name] || ':' || [Tln_geloescht], ',') "
                                 "from (select * from [teilnehmer] order by [tln_id]);"));
    return q.naechste() ? q.text(0) : QString();
  };
  const QString vorher = stand();
  G.Berechtigungen[0] = 5;
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = f.leere_tabelle ? 0 : 42;
  Teilnehmer t;
  oeffnen(t);
  // Yes lies ready for two questions: should a handler ask before it refuses, it would get its
  // consent and the checks below would show it.
  rekorder.antworten({AntwortJa, AntwortJa});
  f.versuch(t);
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_FALSE(t.neuer_Datensatz());
  EXPECT_EQ(stand(), vorher);
  EXPECT_TRUE(Sperren_lesen().empty());
  EXPECT_FALSE(an(t, F::Nachname));
  // Each handler refuses, before it asks anything; the double click only shows the row.
  EXPECT_EQ(rekorder.texte(), QStringList(f.verweigerungen, Berechtigung_verweigert()))
      << rekorder.texte().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tabelle, NurLesen,
                         ::testing::Values(Lesefall{"Doppelklick", false, 1,
                                                    [](Teilnehmer& t) {
                                                      auto* l = NurLesen::liste(t);
                                                      l->setCurrentIndex(l->model()->index(0, 0));
                                                      // The double click causes no refusal, as it just
                                                      // shows the row; the single one expected comes from
                                                      // the save.
                                                      t.ListView3_DblClick();
                                                      NurLesen::text(t, F::Nachname)->setText(QStringLiteral("Anders"));
                                                      t.Command5_Click();
                                                    }},
                                           Lesefall{"Aendern", false, 2,
                                                    [](Teilnehmer& t) {
                                                      t.Command4_Click();
                                                      t.Command6_Click();
                                                    }},
                                           Lesefall{"NeuUndSpeichern", false, 2, ausfuellen_und_speichern},
                                           Lesefall{"LeereTabelle", true, 2, ausfuellen_und_speichern}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeilnehmerForm, LoeschenEndgueltigUndVerweigert) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  // Zander has a balance of 12345 and no bookings, and he can be deleted; the booking goes to
  // Meier.
  G.Datensatz_ID = 7;
  test::Buchung_einfuegen(Hauptdatenbank(), 42, QStringLiteral("01.03.2026"), 20260301, -1, QStringLiteral("x"));
  Teilnehmer t;
  oeffnen(t);
  t.Command4_Click();
  rekorder.antworten({AntwortJa});
  t.Command6_Click();
  EXPECT_EQ(rekorder.texte(),
            (QStringList{u"Möchten Sie den Teilnehmer löschen?"_s, u"Der Teilnehmer wurde gelöscht."_s}));
  // The row itself is gone, unlike a soft-deleted participant, whose row remains with its flag.
  EXPECT_EQ(wert(7, "tln_name"), u"<keine Zeile>");
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_EQ(namen(t), QStringList{QStringLiteral("Meier")});
  // The form moves on to a participant who still exists, here the last one left.
  EXPECT_EQ(t.teilnehmer_id(), 42);
  EXPECT_TRUE(Sperren_lesen().empty());

  // Meier owes a cent: refused, still editing under the lock.
  t.Command4_Click();
  rekorder.antworten({AntwortJa});
  t.Command6_Click();
  EXPECT_TRUE(rekorder.texte().last().startsWith(u"Ser Kontosaldo"));
  EXPECT_TRUE(t.bearbeitet());
  // A refused deletion ends nothing: the edit goes on, so its lock must stay.
  EXPECT_EQ(Sperren_lesen().size(), 1u);
  EXPECT_EQ(wert(42, "tln_name"), u"Meier");
}

namespace {
// What the registrations workbench sets before it shows the form.
namespace U = Uebergabeslot;
// Must run before the form is opened. It empties all slots first, so those not named arrive empty,
// and resets the two result fields, so a value found there later comes from the form. Kind "1"
// opens a new record, other kinds open the participant given.
void Anmeldung(std::initializer_list<std::pair<int, const char*>> werte, int64_t tln_id = 0) {
  G.Anmeldungsuebergabe = {};
  for (auto [i, w] : werte) G.Anmeldungsuebergabe[i] = QString::fromUtf8(w);
  G.Aufrufmodus_Teilnehmer = G.Anmeldungsuebergabe[U::Art] == u"1" ? Personenaufruf::Neu : Personenaufruf::Pflege;
  G.Datensatz_ID = tln_id;
  G.Anmeldung_uebernommen = 0;
  G.Anmeldung_Teilnehmer_ID = 0;
}
} // namespace

TEST_F(TeilnehmerForm, UebernahmeNeuerTeilnehmer) {
  Anmeldung({{U::Art, "1"},
             {U::Anrede, "Herrn"},
             {U::Nachname, "Kraus"},
             {U::Vorname, "Karl"},
             {U::TlnNachname, "Kraus"},
             {U::TlnVorname, "Kim"},
             {U::Strasse, "Ring 3"},
             {U::PLZ, "80331"},
             {U::Ort, "München"},
             {U::Geburtstag, "03.04.1980"},
             {U::Telpriv, "089 / 123"},
             {U::EMail, "k@example.org"},
             {U::BIC, "COBADEFFXXX"},
             {U::IBAN, "DE89370400440532013000"},
             {U::Bank, "Commerzbank"},
             {U::Kontoinhaber, "Karl Kraus"},
             {U::Anmeldedatum, "20.12.2026"}});
  Teilnehmer t;
  oeffnen(t);
  ASSERT_TRUE(t.neuer_Datensatz());
  // The form empties the kind once it has used it, so a later activation does not take the same
  // registration over again.
  EXPECT_TRUE(G.Anmeldungsuebergabe[U::Art].isEmpty());
  // The registration says "Herrn"; the form translates it to its own entry "Herr" and picks the
  // matching letter salutation.
  EXPECT_EQ(auswahl(t, F::Anrede)->currentText(), u"Herr");
  EXPECT_EQ(auswahl(t, F::Briefanrede)->currentText(), u"Sehr geehrter Herr");
  EXPECT_EQ(text(t, F::Ort)->text(), u"München");
  // The person registering and the one attending differ, Karl and Kim. The record is Karl's, and
  // Kim is kept as a remark.
  EXPECT_EQ(text(t, F::Bemerkung1)->text(), u"Teilnehmer: Kim Kraus");
  EXPECT_EQ(text(t, F::IBAN)->text(), u"DE89370400440532013000");
  EXPECT_EQ(text(t, F::Mandatsrest)->text(), u"1");
  EXPECT_EQ(auswahl(t, F::Zahlungsart)->currentData().toInt(), 1);
  EXPECT_EQ(auswahl(t, F::Mandatsart)->currentData().toInt(), 2);
  // The taken-over data are unsaved data: cancelling asks.
  EXPECT_TRUE(t.ungespeichert());
  rekorder.antworten({AntwortNein});
  t.Command1_Click();
  EXPECT_TRUE(t.bearbeitet());
  EXPECT_EQ(rekorder.texte(), QStringList{Frage_Abbruch});

  t.Command5_Click();
  ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  // The new key exists from here on; the workbench must be told this key, and the reference must
  // be built from it.
  const int64_t neu = t.teilnehmer_id();
  EXPECT_EQ(G.Anmeldung_uebernommen, 1);
  EXPECT_EQ(G.Anmeldung_Teilnehmer_ID, neu);
  EXPECT_EQ(wert(neu, "tln_ort"), u"München");
  EXPECT_EQ(wert(neu, "TLn_SEPA_Mandat_Nr"), Mandatsnummer_Stamm(neu) + QStringLiteral(".1"));
  // The date of the registration, 20.12.2026, serves as the mandate's date and is stored with the
  // year first.
  EXPECT_EQ(wert(neu, "TLn_SEPA_Mandat_Datum"), u"2026-12-20");

  // A later save of another participant is no take-over.
  G.Anmeldung_uebernommen = 0;
  G.Anmeldung_Teilnehmer_ID = 0;
  // The row is found by its id, as its position depends on the names in the list.
  for (int i = 0; i < zeilen(t); ++i)
    if (zelle(t, i, 0, TagRolle) == u"7") waehlen(t, i);
  t.ListView3_Click();
  t.Command4_Click();
  t.Command5_Click();
  EXPECT_FALSE(t.bearbeitet());
  // The take-over belongs to one save. A form that kept remembering it would report participant 7
  // for Kraus's registration.
  EXPECT_EQ(G.Anmeldung_uebernommen, 0);
  EXPECT_EQ(G.Anmeldung_Teilnehmer_ID, 0);
}

TEST_F(TeilnehmerForm, UebernahmeAktualisiertEinAbweichendesFeld) {
  // The registration differs from Meier only in the town.
  Anmeldung({{U::Art, "2"},
             {U::Anrede, "Frau"},
             {U::Nachname, "Meier"},
             {U::Vorname, "Anna"},
             {U::Strasse, "Hauptstr. 5"},
             {U::PLZ, "50667"},
             {U::Ort, "Kerpen"}},
            42);
  // One answer for one question: the form asks separately for a differing field, and here only the
  // town differs.
  rekorder.antworten({AntwortJa});
  Teilnehmer t;
  oeffnen(t);
  EXPECT_EQ(rekorder.texte(), QStringList{u"Soll die Ort auf 'Kerpen' aktualisiert werden?"_s});
  ASSERT_TRUE(t.bearbeitet());
  EXPECT_TRUE(t.ungespeichert());
  EXPECT_EQ(text(t, F::Ort)->text(), u"Kerpen");
  EXPECT_TRUE(G.Anmeldungsuebergabe[U::Art].isEmpty());
  // The take-over edits the stored participant, so it needs his lock like any other edit.
  EXPECT_EQ(Sperren_lesen().size(), 1u);
  t.Command5_Click();
  ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(wert(42, "tln_ort"), u"Kerpen");
  // "Hauptstr. 5" counts as the same street: it was neither asked about nor written over the
  // stored spelling.
  EXPECT_EQ(wert(42, "tln_strasse"), u"Hauptstrasse 5");
  EXPECT_EQ(G.Anmeldung_uebernommen, 1);
  EXPECT_EQ(G.Anmeldung_Teilnehmer_ID, 42);
}

TEST_F(TeilnehmerForm, UebernahmeOhneAbweichungMeldetNurUndGibtFrei) {
  Anmeldung({{U::Art, "2"},
             {U::Anrede, "Frau"},
             {U::Nachname, "Meier"},
             {U::Vorname, "Anna"},
             {U::Strasse, "Hauptstrasse 5"},
             {U::PLZ, "50667"},
             {U::Ort, "Köln"}},
            42);
  Teilnehmer t;
  oeffnen(t);
  EXPECT_EQ(
      rekorder.texte(),
      QStringList{
          u"Die Anmeldedaten entsprechen dem gespeicherten Datensatz. Eine Aktualisierung ist nicht erforderlich."_s});
  EXPECT_FALSE(t.bearbeitet());
  // Nothing had to be written, but the registration is dealt with, so it is reported with the
  // participant's id all the same.
  EXPECT_EQ(G.Anmeldung_uebernommen, 1);
  EXPECT_EQ(G.Anmeldung_Teilnehmer_ID, 42);
  // With nothing to change the edit is not kept open, and the lock taken for comparing must not
  // remain.
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(TeilnehmerForm, UebernahmeAbgebrochenMeldetNichts) {
  Anmeldung({{U::Art, "2"},
             {U::Nachname, "Meier"},
             {U::Vorname, "Anna"},
             {U::Strasse, "Hauptstrasse 5"},
             {U::PLZ, "50667"},
             {U::Ort, "Kerpen"}},
            42);
  // The first Yes accepts the new town, the second agrees to cancel despite the unsaved data.
  rekorder.antworten({AntwortJa, AntwortJa});
  Teilnehmer t;
  oeffnen(t);
  t.Command1_Click();
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_EQ(wert(42, "tln_ort"), u"Köln");
  // The accepted town was never saved, so the workbench must not regard the registration as taken
  // over.
  EXPECT_EQ(G.Anmeldung_uebernommen, 0);
  EXPECT_EQ(text(t, F::Ort)->text(), u"Köln");
}

TEST_F(TeilnehmerForm, BankdatenImFormular) {
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  // "->" computes from bank code and account and names the bank.
  text(t, F::BLZ)->setText(QStringLiteral("37040044"));
  text(t, F::Konto)->setText(QStringLiteral("532013000"));
  rekorder.antworten({AntwortJa});
  t.Command18_Click();
  // The IBAN is DE, the check digits 89, the bank code 37040044 and the account filled up to ten
  // digits, 0532013000.
  EXPECT_EQ(text(t, F::IBAN)->text(), u"DE89370400440532013000");
  EXPECT_EQ(text(t, F::BIC)->text(), u"COBADEFFXXX");
  EXPECT_EQ(text(t, F::Bank)->text(), u"Commerzbank");
  EXPECT_TRUE(t.ungespeichert());

  // Leaving the IBAN box corrects a BIC of another bank.
  text(t, F::BIC)->setText(QStringLiteral("BYLADEM1001"));
  text(t, F::Bank)->setText(QStringLiteral("Irgendeine"));
  rekorder.antworten({AntwortJa});
  t.Command1_Click(); // Yes to the question: the edit ends unsaved
  EXPECT_FALSE(t.bearbeitet());
  t.Command4_Click();
  text(t, F::IBAN)->setText(QStringLiteral("DE89370400440532013000"));
  text(t, F::BIC)->setText(QStringLiteral("BYLADEM1001"));
  // The texts set by code leave the record unmarked, so the mark checked below comes from the
  // correction of the BIC.
  EXPECT_FALSE(t.ungespeichert());
  // The event is sent straight to the box, so leaving it works without a window that really holds
  // the focus.
  QFocusEvent raus(QEvent::FocusOut);
  QApplication::sendEvent(text(t, F::IBAN), &raus);
  EXPECT_EQ(text(t, F::BIC)->text(), u"COBADEFFXXX");
  EXPECT_EQ(text(t, F::Bank)->text(), u"Commerzbank");
  EXPECT_EQ(rekorder.texte().last(), u"BIC wurde angepasst: COBADEFFXXX");
  EXPECT_TRUE(t.ungespeichert());

  // Leaving the mandate date completes it.
  text(t, F::Mandatsdatum)->setText(QStringLiteral("011226"));
  // This focus loss comes from a change of the active window, as when a message opens. The user
  // has not left the box, so the date must not be completed yet.
  QFocusEvent meldungsfenster(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(text(t, F::Mandatsdatum), &meldungsfenster);
  EXPECT_EQ(text(t, F::Mandatsdatum)->text(), u"011226");
  QApplication::sendEvent(text(t, F::Mandatsdatum), &raus);
  EXPECT_EQ(text(t, F::Mandatsdatum)->text(), u"01.12.2026");

  // Typed keys: digits only in bank code and postcode, a date takes "," for ".".
  for (F f : {F::BLZ, F::PLZ, F::Geburtsdatum}) text(t, f)->clear();
  QTest::keyClicks(text(t, F::BLZ), "37a04");
  EXPECT_EQ(text(t, F::BLZ)->text(), u"3704");
  QTest::keyClicks(text(t, F::PLZ), "5x06");
  EXPECT_EQ(text(t, F::PLZ)->text(), u"506");
  text(t, F::Inhaber)->clear();
  // The "~" and the apostrophe are dropped, while "ö", "ß", "&" and the full stop pass.
  tippen(text(t, F::Inhaber), QStringLiteral("Jörg ~ßO'Neill & Co."));
  EXPECT_EQ(text(t, F::Inhaber)->text(), u"Jörg ßONeill & Co.");
  // Pasted as well: the letters of a name stay.
  text(t, F::Inhaber)->clear();
  QApplication::clipboard()->setText(QStringLiteral("Weiß Großmann, Zoë Dvořák"));
  QTest::keySequence(text(t, F::Inhaber), QKeySequence::Paste);
  EXPECT_EQ(text(t, F::Inhaber)->text(), u"Weiß Großmann, Zoë Dvořák");
  // Typed, "1.2.90x" becomes "1,2,90"; leaving the box then makes 01.02.1990 of it.
  QTest::keyClicks(text(t, F::Geburtsdatum), "1.2.90x");
  EXPECT_EQ(text(t, F::Geburtsdatum)->text(), u"1,2,90");
  QApplication::sendEvent(text(t, F::Geburtsdatum), &raus);
  EXPECT_EQ(text(t, F::Geburtsdatum)->text(), u"01.02.1990");
}

// Every phone box of the table keeps digits, "-" and "/" of what is typed or pasted.
TEST_F(TeilnehmerForm, TelefonfelderTippenUndEinfuegen) {
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  int telefonfelder = 0;
  for (const Teilnehmerfeldzeile& z : Teilnehmerfelder) {
    if (z.taste != Teilnehmertaste::Telefon) continue;
    ++telefonfelder;
    QLineEdit* f = text(t, z.feld);
    f->clear();
    f->setFocus();
    // The "x" disappears while typing. Of the pasted "x+5 (6)" the digits 5 and 6 remain and are
    // added at the caret.
    QTest::keyClicks(f, "0221/12-3x4");
    EXPECT_EQ(f->text(), u"0221/12-34") << z.steuerelement;
    QApplication::clipboard()->setText(QStringLiteral("x+5 (6)"));
    QTest::keySequence(f, QKeySequence::Paste);
    EXPECT_EQ(f->text(), u"0221/12-3456") << z.steuerelement;
  }
  // Guards the loop: if no row carried the phone filter, the checks inside would never run.
  EXPECT_EQ(telefonfelder, 4);
}

TEST_F(TeilnehmerForm, KursformularUeberDasFensterregister) {
  test::Teilnahme_einfuegen(Hauptdatenbank(), 42, test::Kurs_einfuegen(Hauptdatenbank(), QStringLiteral("K-9")), true);
  int aufrufe = 0;
  // Replaces the course form for this test. It activates its opener on the way back, which is
  // where the participant form could reload.
  Fenster_registrieren(Fensterart::Kursbearbeitung, [&](QWidget*, Aktivierbar* reaktivierung) {
    ++aufrufe;
    EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Fremdformular);
    EXPECT_GT(G.Kurs_ID, 0);
    // The return to the form reloads nothing.
    reaktivierung->aktivieren();
    return int(QDialog::Rejected);
  });
  for (int modus : {Personenaufruf::Pflege, Personenaufruf::Fremdformular}) {
    G.Aufrufmodus_Teilnehmer = modus;
    G.Datensatz_ID = 42;
    Teilnehmer t;
    oeffnen(t);
    auto* teilnahmen = feld<QTreeWidget>(t, QStringLiteral("ListView2"));
    ASSERT_EQ(teilnahmen->topLevelItemCount(), 1);
    teilnahmen->setCurrentItem(teilnahmen->topLevelItem(0));
    // Serves as a marker: reloading the participant would put Meier back.
    text(t, F::Nachname)->setText(QStringLiteral("unverändert"));
    t.ListView2_DblClick();
    EXPECT_EQ(text(t, F::Nachname)->text(), u"unverändert");
  }
  // The registered function refers to this test's local counter, so it has to be taken out again.
  Fenster_registrieren(Fensterart::Kursbearbeitung, {});
  // Just the maintenance mode opens the course. In the second round the participant form was
  // itself called from another form and must not open one more.
  EXPECT_EQ(aufrufe, 1);
}

TEST_F(TeilnehmerForm, SortierungNachSpalteUndSucheMitEnter) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  test::Teilnehmer_einfuegen(Hauptdatenbank(), QStringLiteral("meiser"), QStringLiteral("Zoe"));
  Teilnehmer t;
  oeffnen(t);
  // "meiser" in lower case stands between Meier and Zander, so the order ignores case; by
  // character code it would come last.
  EXPECT_EQ(namen(t), (QStringList{u"Meier"_s, u"meiser"_s, u"Zander"_s}));
  t.ListView3_ColumnClick(0);
  // Column 0 sorts by id: 7, 42, then the newly inserted participant.
  EXPECT_EQ(namen(t), (QStringList{u"Zander"_s, u"Meier"_s, u"meiser"_s}));
  // The jump to a letter needs the name order, so it also switches the list back from the sorting
  // by id.
  t.CmdBuchstaben_Click('Z' - 'A');
  EXPECT_EQ(namen(t), (QStringList{u"Meier"_s, u"meiser"_s, u"Zander"_s}));
  EXPECT_EQ(gewaehlt(t, 1), u"Zander");
  auto* such = text(t, "Text7");
  such->setText(QStringLiteral("ZO"));
  QTest::keyClick(such, Qt::Key_Return);
  EXPECT_EQ(namen(t).first(), u"meiser");
}

TEST_F(TeilnehmerForm, GespeicherteWerteErscheinenUngefiltert) {
  // The key filters act on typing only: what is stored is shown as it is.
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnehmer] set [tln_telefon] = '0221 (12) 34', [tln_geburtsdatum] = '01.02.1990', "
                     "[tln_bank] = 'Sparkasse Spree-Neiße (alt)', [tln_plz] = 'D-506' where [tln_id] = 42;"));
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  EXPECT_EQ(text(t, F::Telefon)->text(), u"0221 (12) 34");
  EXPECT_EQ(text(t, F::Geburtsdatum)->text(), u"01.02.1990");
  EXPECT_EQ(text(t, F::Bank)->text(), u"Sparkasse Spree-Neiße (alt)");
  EXPECT_EQ(text(t, F::PLZ)->text(), u"D-506");
  auto* telefon = text(t, F::Telefon);
  telefon->end(false);
  // The "x" is refused and "5-" accepted, while the stored brackets and spaces stay although they
  // could not be typed.
  QTest::keyClicks(telefon, "x5-");
  EXPECT_EQ(telefon->text(), u"0221 (12) 345-");
  EXPECT_TRUE(t.ungespeichert());
}

TEST_F(TeilnehmerForm, AenderungAnDemAnderenArbeitsplatzWirdNichtUeberschrieben) {
  auto form = bearbeiten(42);
  Teilnehmer& t = *form;
  text(t, F::Ort)->setText(QStringLiteral("Hürth"));
  // Meanwhile a booking at another workstation changes the balance.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = -500 where [tln_id] = 42;"));
  // The user changed the town and the other workstation the balance, yet the save is refused: the
  // comparison covers the whole record, not just the edited fields.
  t.Command5_Click();
  EXPECT_TRUE(t.bearbeitet());
  EXPECT_EQ(text(t, F::Ort)->text(), u"Hürth");
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.meldungen()[0].text.startsWith(u"Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz"));
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_EQ(wert(42, "tln_ort"), u"Köln");
  EXPECT_EQ(wert(42, "tln_saldo"), u"-500");
  // The edit remains open with the typed town, and so does its lock.
  EXPECT_EQ(Sperren_lesen().size(), 1u);
}

TEST_F(TeilnehmerForm, OhneTeilnehmerNeuanlageUndAbbrechenSchliesst) {
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1;"));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  // Connected before opening, so that a form closing itself already during activation would be
  // noticed too.
  const auto geschlossen = beobachten(t);
  oeffnen(t);
  EXPECT_EQ(t.teilnehmeranzahl(), 0);
  // With nobody to show, an editor gets a new record at once, and the call mode changes with it.
  EXPECT_TRUE(t.neuer_Datensatz());
  EXPECT_EQ(G.Aufrufmodus_Teilnehmer, Personenaufruf::Neu);
  EXPECT_FALSE(an(t, "ListView3"));
  // There is no participant to return to, so cancelling closes the form. No question comes, as
  // nothing has been entered.
  t.Command1_Click();
  EXPECT_TRUE(*geschlossen);
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST_F(TeilnehmerForm, NeuImPflegemodusAbbrechenBleibtOffen) {
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  const auto geschlossen = beobachten(t);
  oeffnen(t);
  t.Command7_Click();
  EXPECT_TRUE(text(t, F::Nachname)->text().isEmpty());
  EXPECT_FALSE(an(t, "Command4"));
  // In maintenance mode this ends the new record and goes back to browsing; the second call
  // further down closes the form.
  t.Command1_Click();
  EXPECT_FALSE(*geschlossen);
  EXPECT_FALSE(t.bearbeitet());
  EXPECT_EQ(G.Aufrufmodus_Teilnehmer, Personenaufruf::Pflege);
  EXPECT_TRUE(an(t, "Command7"));
  // Browsing, "&Abbrechen" closes at once without a question.
  t.Command1_Click();
  EXPECT_TRUE(*geschlossen);
  EXPECT_TRUE(rekorder.meldungen().empty());
}

TEST_F(TeilnehmerForm, KursartenZeigtDieStrukturNurZumAnsehenUndLaedtDieGruppenNeu) {
  Datenbank& db = Hauptdatenbank();
  db.ausfuehren(QStringLiteral("insert into [kursart] ([art_id], [art_bezeichnung], [art_kürzel], [art_klasse], "
                               "[art_zuordnung]) values (900, 'Sprachen', '', 1, 0), (901, 'Englisch', 'ENG', 0, 900);"));
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [tln_warte1] = 901 where [tln_id] = 42;"));
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 42;
  Teilnehmer t;
  oeffnen(t);
  auto* slot = auswahl(t, F::Warte1);
  ASSERT_TRUE(slot->currentText().endsWith(u"Englisch")) << slot->currentText().toStdString();
  ASSERT_TRUE(an(t, "Command10"));
  int gezeigt = 0;
  // Replaces the course-type window. It adds a group and then activates its opener, so the form
  // has to refresh its waiting places without losing the choice made in them.
  Fenster_registrieren(Fensterart::Kursart, [&](QWidget*, Aktivierbar* oeffner) {
    ++gezeigt;
    EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Teilnehmeransicht);
    // Meanwhile the structure gains a group.
    Hauptdatenbank().ausfuehren(
        QStringLiteral("insert into [kursart] ([art_id], [art_bezeichnung], [art_kürzel], "
                       "[art_klasse], [art_zuordnung]) values (902, 'Französisch', 'FRA', 0, 900);"));
    if (oeffner) oeffner->aktivieren();
    return int(QDialog::Rejected);
  });
  QTest::mouseClick(feld<QPushButton>(t, QStringLiteral("Command10")), Qt::LeftButton);
  Fenster_registrieren(Fensterart::Kursart, {});
  EXPECT_EQ(gezeigt, 1);
  EXPECT_GE(slot->findText(QStringLiteral("Französisch"), Qt::MatchEndsWith), 0);
  // The list was filled anew, but the stored group is still the selected one, and the
  // participant's name is untouched.
  EXPECT_TRUE(slot->currentText().endsWith(u"Englisch")) << slot->currentText().toStdString();
  EXPECT_EQ(text(t, F::Nachname)->text(), u"Meier");
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST_F(TeilnehmerForm, MailAnDenTeilnehmerUeberDasMailprogramm) {
  // Catches calls to outside programs, so no mail program starts, and can be told how such a call
  // ends.
  test::Aussenrekorder aussen;
  G.Einrichtungsnamen[0][1] = QStringLiteral("VHS Lörrach & Umgebung");
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 42;
  Teilnehmer t;
  oeffnen(t);
  auto* mail = feld<QPushButton>(t, QStringLiteral("Command9"));
  // Blanks alone count as no address.
  text(t, F::Email)->setText(QStringLiteral("  "));
  mail->click();
  EXPECT_EQ(rekorder.texte(),
            QStringList{QStringLiteral("Eine EMail kann nicht versendet werden, da keine EMail-Adresse erfaßt ist.")});
  EXPECT_TRUE(aussen.auftraege().empty());
  text(t, F::Email)->setText(QStringLiteral(" anna.meier@beispiel.de "));
  mail->click();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  EXPECT_EQ(aussen.auftraege()[0].art, Aussenauftrag::Art::Mailprogramm);
  // The address arrives without its surrounding blanks, and the institution's name with its "&"
  // goes through the same link function as in the form.
  EXPECT_EQ(aussen.auftraege()[0].ziel,
            Mail_Link(QStringLiteral("anna.meier@beispiel.de"), {}, G.Einrichtungsnamen[0][1]));
  // The system reports that no program is set up; the form must say so instead of staying silent.
  aussen.antworten({AussenKeinProgramm});
  mail->click();
  EXPECT_EQ(rekorder.texte().last(), QStringLiteral("Ihr EMail-Programm konnte nicht korrekt aufgerufen werden, ein "
                                                    "EMail-Direktversand ist nicht möglich."));
  EXPECT_EQ(rekorder.meldungen().back().stil, Information);
}

TEST_F(TeilnehmerForm, KontoauszugUndTeilnahmenAufDemDrucker) {
  Datenbank& db = Hauptdatenbank();
  test::Buchung_einfuegen(db, 42, QStringLiteral("01.03.2026"), 20260301, -1250, QStringLiteral("Gebühr"));
  test::Buchung_einfuegen(db, 42, QStringLiteral("02.03.2026"), 20260302, 1249, QStringLiteral("Zahlung"));
  const int64_t kurs = test::Kurs_einfuegen(db, QStringLiteral("K-7"));
  test::Teilnahme_einfuegen(db, 42, kurs, true);
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("druck.pdf"));
  Druck_in_PDF_umleiten(pdf);
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 42;
  Teilnehmer t;
  oeffnen(t);
  auto* knopf = feld<QPushButton>(t, QStringLiteral("Command3"));
  ASSERT_TRUE(knopf->isEnabled());
  knopf->click();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_EQ(rekorder.texte()[0], QStringLiteral("Möchten Sie einen Kontoauszug auf Drucker ") + Druckername() +
                                     QStringLiteral(" ausgeben?"));
  EXPECT_EQ(rekorder.texte()[1], u"Der Kontoauszug wurde gedruckt.");
  const QString auszug = test::PDF_Seiten(pdf).join(u'\f');
  EXPECT_TRUE(auszug.contains(u"Kontoauszug"));
  EXPECT_TRUE(auszug.contains(u"Meier, Anna"));
  EXPECT_TRUE(auszug.contains(u"aktueller Kontosaldo"));
  feld<QPushButton>(t, QStringLiteral("Command8"))->click();
  // The second list adds a question and a confirmation of its own to the two messages before.
  ASSERT_EQ(rekorder.texte().size(), 4);
  EXPECT_EQ(rekorder.texte()[3], u"Liste der Kursteilnahmen wurde gedruckt.");
  EXPECT_TRUE(test::PDF_Seiten(pdf).join(u'\f').contains(u"K-7"));
  // The folder disappears at the end of the test, so printing must no longer lead there.
  Druck_in_PDF_umleiten({});
}

TEST_F(TeilnehmerForm, GrosserBestandNurFensterweiseNachschlagenUndSpeichern) {
  Datenbank& db = Hauptdatenbank();
  {
    // One transaction for all rows; otherwise SQLite would commit 2000 times.
    Transaktion tr(db);
    for (int i = 0; i < 2000; ++i)
      db.ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname], [tln_strasse], "
                                   "[tln_plz], [tln_ort], [tln_briefanrede], [tln_zahlungsart]) values "
                                   "(?, ?, 'Bob', 'Weg 1', '12345', 'Bonn', 'Lieber Bob', 3);"),
                    {1000 + i, QStringLiteral("Bestand%1").arg(i, 4, 10, QLatin1Char('0'))});
    tr.bestaetigen();
  }
  G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
  G.Datensatz_ID = 0;
  Teilnehmer t;
  oeffnen(t);
  // Opening reads a window of the list, not the table.
  EXPECT_LT(zeilen(t), 500);
  EXPECT_EQ(zelle(t, 0, 1), u"Bestand0000");
  // The look-up by number reaches a participant far down the list.
  auto* id = text(t, "Text6");
  id->setFocus();
  id->setText(QStringLiteral("2990"));
  QTest::keyClick(id, Qt::Key_Return);
  // The ids start at 1000, so 2990 is the row counted 1990 and is named Bestand1990. The zeros in
  // the names keep name order and id order alike.
  EXPECT_EQ(t.teilnehmer_id(), 2990);
  EXPECT_EQ(text(t, F::Nachname)->text(), u"Bestand1990");
  EXPECT_EQ(gewaehlt(t, 0), u"02990");
  EXPECT_LT(zeilen(t), 500);
  // A save changes that one row; the rest of the list stays as it was.
  QStringList vorher;
  for (int i = 0; i < zeilen(t); ++i) vorher << zelle(t, i, 0) + u' ' + zelle(t, i, 1);
  t.Command4_Click();
  // The "a" at the end keeps the row where it is, between Bestand1990 and Bestand1991, so the
  // comparison below can demand an unchanged order.
  text(t, F::Nachname)->setText(QStringLiteral("Bestand1990a"));
  t.Command5_Click();
  ASSERT_FALSE(t.bearbeitet()) << rekorder.texte().join(u'|').toStdString();
  EXPECT_EQ(wert(2990, "tln_name"), u"Bestand1990a");
  QStringList nachher;
  for (int i = 0; i < zeilen(t); ++i) nachher << zelle(t, i, 0) + u' ' + zelle(t, i, 1);
  vorher.replace(vorher.indexOf(u"02990 Bestand1990"_s), u"02990 Bestand1990a"_s);
  EXPECT_EQ(nachher, vorher);
  EXPECT_EQ(gewaehlt(t, 0), u"02990");
}

TEST_F(TeilnehmerForm, JedeZeileDerFeldtabelleIstIhrSteuerelement) {
  Teilnehmer t;
  auto* seiten = feld<QTabWidget>(t, QStringLiteral("TabStrip1"));
  Datenbank& db = Hauptdatenbank();
  QStringList spalten;
  // The query ends with the loop. Column 1 of SQLite's table_info is the column's name.
  for (Abfrage q(db, QStringLiteral("PRAGMA table_info([teilnehmer]);")); q.naechste();) spalten << q.text(1);
  QStringList namen;
  for (const Teilnehmerfeldzeile& z : Teilnehmerfelder) {
    const QString name = QString::fromUtf8(z.steuerelement);
    SCOPED_TRACE(name.toStdString());
    // Controls are looked up by name, so a name used twice would hide one of them.
    EXPECT_FALSE(namen.contains(name));
    namen << name;
    QWidget* w = feld(t, name);
    ASSERT_TRUE(w);
    // Rows of the head area lie outside the tabs; the others must be on the very page the table
    // names.
    EXPECT_EQ(seiten->isAncestorOf(w), z.seite != Teilnehmerseite::Kopf);
    if (z.seite != Teilnehmerseite::Kopf) {
      EXPECT_TRUE(seiten->widget(z.seite)->isAncestorOf(w));
    }
    // A check box carries its caption itself, the other controls have a label with the control as
    // its buddy.
    if (auto* k = qobject_cast<QCheckBox*>(w)) {
      EXPECT_EQ(k->text(), QString::fromUtf8(z.beschriftung));
    } else if (z.beschriftung) {
      // The caption stands beside its control.
      const auto labels = t.findChildren<QLabel*>();
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
        return l->buddy() == w && l->text() == QString::fromUtf8(z.beschriftung);
      }));
    }
    if (z.datenbankfeld) {
      EXPECT_TRUE(spalten.contains(QString::fromUtf8(z.datenbankfeld)));
      // A date needs two columns, the text and beside it the sortable form under the same name
      // with "_def".
      if (z.bindung == Feldbindung::Datum) {
        EXPECT_TRUE(spalten.contains(QString::fromUtf8(z.datenbankfeld) + QStringLiteral("_def")));
      }
    }
    // A box takes as many characters as its column holds.
    QLineEdit* box = qobject_cast<QLineEdit*>(w);
    // A box without free entry has no line edit and gives null, so it is left out of the length
    // check.
    if (auto* c = qobject_cast<QComboBox*>(w)) box = c->lineEdit();
    if (!box) continue;
    const int groesse = z.datenbankfeld ? db.feldgroesse(u"teilnehmer"_s, QString::fromUtf8(z.datenbankfeld)) : 0;
    // The column's size wins; the table's own length applies to fields without a column or with a
    // column of unknown size.
    EXPECT_EQ(box->maxLength(), groesse > 0 ? groesse : z.laenge);
  }
  // Every field has its row.
  for (int f = static_cast<int>(F::Anrede); f <= static_cast<int>(F::Warte3Text); ++f)
    EXPECT_EQ(std::count_if(std::begin(Teilnehmerfelder), std::end(Teilnehmerfelder),
                            [f](const auto& z) { return static_cast<int>(z.feld) == f; }),
              1)
        << f;
}

TEST_F(TeilnehmerForm, EnterFolgtDerFeldtabelle) {
  // The fields follow each other in the table's order, a button beside a field right after it.
  Teilnehmer t;
  QStringList erwartet;
  for (const Teilnehmerfeldzeile& z : Teilnehmerfelder) {
    erwartet << QString::fromUtf8(z.steuerelement);
    // The buttons have no row in the table, so they are inserted behind the field they belong to.
    if (z.feld == F::Anrede) erwartet << u"Command17"_s;
    if (z.feld == F::Mandatsdatum) erwartet << u"Command18"_s;
    if (z.feld == F::Briefanrede) erwartet << u"Command9"_s;
    for (int i = 0; i < 3; ++i)
      if (z.feld == Warteplaetze[i].gruppe) erwartet << u"Command14(%1)"_s.arg(i);
  }
  QStringList kette;
  // The focus chain is a ring, so the walk ends when it is back at the form. Labels, pages and
  // other widgets in between are passed over.
  for (QWidget* w = t.nextInFocusChain(); w != &t; w = w->nextInFocusChain())
    if (erwartet.contains(w->objectName())) kette << w->objectName();
  EXPECT_EQ(kette, erwartet);
}
