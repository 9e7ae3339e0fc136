// The manual booking window: its sign rules, saving with the balance, and its lock.
#include "billing/Buchungen.h"

#include "Testdaten.h"
#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Fensterregister.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Testinstallation.h"
#include "core/Wartung.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// One case feeds two independent checks: the amount text before and after the type is chosen, and
// the sign test on cent. The two need not match, so a case can show a text being turned while the
// unturned amount is refused.
struct Vorzeichenfall {
  int code;
  const char* betrag_vorher;
  const char* betrag_nachher; // after choosing the type
  int64_t cent;
  bool erlaubt;
};

TEST(Buchungsarten, VorzeichenregelnDerHandbuchung) {
  // Code 2 wants a positive amount, codes 3, 6 and 7 a negative one, and 4 and 5 take both signs.
  // An empty amount under code 3 becomes a lone minus, ready for the digits to follow.
  const Vorzeichenfall faelle[] = {
      {2, "-25,00", "25,00", -2500, false}, {2, "25,00", "25,00", 2500, true}, {3, "25,00", "-25,00", 2500, false},
      {3, "-25,00", "-25,00", -2500, true}, {3, "", "-", -2500, true},         {3, "0,00", "-0,00", -100, true},
      {4, "-3,00", "-3,00", -300, true},    {4, "3,00", "3,00", 300, true},    {5, "-3,00", "-3,00", -300, true},
      {5, "3,00", "3,00", 300, true},       {6, "7,00", "-7,00", 700, false},  {6, "-7,00", "-7,00", -700, true},
      {7, "5,00", "-5,00", 500, false},     {7, "-5,00", "-5,00", -500, true},
  };
  for (const Vorzeichenfall& f : faelle) {
    // The text starts empty for each case, so the default of the code has to appear in it.
    QString text, betrag = QString::fromLatin1(f.betrag_vorher);
    Buchungsart_uebernehmen(f.code, text, betrag);
    EXPECT_EQ(betrag, QString::fromLatin1(f.betrag_nachher)) << f.code << " " << f.betrag_vorher;
    EXPECT_EQ(text, Buchungstext_Vorgabe(f.code));
    EXPECT_EQ(Vorzeichen_pruefen(f.code, f.cent).isEmpty(), f.erlaubt) << f.code << " " << f.cent;
  }
  // One cent on the wrong side is enough for the refusal, and the wording depends on the
  // direction.
  EXPECT_EQ(Vorzeichen_pruefen(2, -1), u"Diese Buchungsart erfordert zwingend einen positiven Buchungsbetrag");
  EXPECT_EQ(Vorzeichen_pruefen(6, 1), u"Diese Buchungsart erfordert zwingend einen negativen Buchungsbetrag");
}

// "Rücklastschrift" is itself a default, that of code 3, so code 2 may replace it. "Beleg 4711" is
// not and survives the change of type, while an empty text is filled.
TEST(Buchungsarten, VorgabetextErsetztNurVorgabetexte) {
  QString text = QStringLiteral("Rücklastschrift"), betrag = QStringLiteral("-1,00");
  Buchungsart_uebernehmen(2, text, betrag);
  EXPECT_EQ(text, u"Zahlungseingang");
  EXPECT_EQ(betrag, u"1,00");
  text = QStringLiteral("Beleg 4711");
  Buchungsart_uebernehmen(7, text, betrag);
  EXPECT_EQ(text, u"Beleg 4711");
  text.clear();
  Buchungsart_uebernehmen(7, text, betrag);
  // The default of code 7 ends in "gebühren", unlike the type's name.
  EXPECT_EQ(text, u"Rücklastschriftgebühren");
}

// Gives each test a new installation with two participants and a recorder for the messages. The
// helpers move the focus and press keys as a user would, because the window applies a type, loads
// a participant or formats an amount in response to that, not to a changed value alone.
class BuchungenTest : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    // Balances are in cents: 1000 shows as 10,00 in the window.
    tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")}, {"tln_saldo", 1000}});
    zweiter = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Berger")}});
  }
  // Handlers registered by a test refer to its local variables, so they must not stay behind once
  // the test has ended.
  void TearDown() override { Fenster_registrieren(Fensterart::Teilnehmer, {}); }
  // Activating comes first because it takes the window's lock; focus changes work reliably only
  // once the window is active. A failed ASSERT leaves just this helper, not the calling test.
  void oeffnen(Buchungen& b) {
    ASSERT_TRUE(b.aktivieren());
    b.show();
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
  }
  // Looks the entry up by its code, so the order of the list does not matter.
  void art(Buchungen& b, int code) {
    b.Combo1->setFocus();
    b.Combo1->setCurrentIndex(b.Combo1->findData(code));
    b.Text1[3]->setFocus(); // leaving the list applies the type
  }
  // Return is what loads the participant; digits alone leave the window without one. Selecting all
  // first makes the new id replace the old one.
  void teilnehmer(Buchungen& b, int64_t id) {
    b.Text1[0]->setFocus();
    b.Text1[0]->selectAll();
    QTest::keyClicks(b.Text1[0], QString::number(id));
    QTest::keyClick(b.Text1[0], Qt::Key_Return);
  }
  // Call it after art, since the type decides the sign: with code 3 chosen, "25" becomes "-25,00"
  // on leaving the field. Events are processed before typing so that work queued on entering the
  // field is done by then.
  void betrag(Buchungen& b, const QString& text) {
    b.Text1[1]->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(b.Text1[1], text);
    b.Text1[2]->setFocus();
  }
  int64_t buchungen() { return Zahl(QStringLiteral("select count(*) from [buchungen];")); }
  // Gives each lock as user@workstation#area, so one comparison shows both who holds it and that
  // no other lock is left.
  QStringList sperren() {
    QStringList s;
    for (const Sperreintrag& e : Sperren_lesen())
      s << e.benutzer + u'@' + e.arbeitsplatz + u'#' + QString::number(e.bereich);
    return s;
  }

  // Declared before the recorder, so it is built first and torn down last; both exist before SetUp
  // creates the participants.
  Testinstallation installation;
  Meldungsrekorder meldungen;
  int64_t tln = 0, zweiter = 0;
};

TEST_F(BuchungenTest, RuecklastschriftSenktDenSaldo) {
  // Opened on the day after the program started.
  G.Tagesdatum = QStringLiteral("25.12.2026");
  Tagesquelle_setzen([] { return QStringLiteral("26.12.2026"); });
  Buchungen b;
  oeffnen(b);
  // The date source goes back right after opening, so the 26th expected below must have been taken
  // while the window was activated.
  Tagesquelle_setzen({});
  EXPECT_EQ(sperren(), QStringList{u"TESTER@PLATZ1#8"_qs});
  EXPECT_EQ(b.Text1[3]->text(), G.Tagesdatum);
  EXPECT_EQ(b.Combo2->count(), 2);
  art(b, 3);
  teilnehmer(b, tln);
  EXPECT_EQ(b.Text2[0]->text(), u"Adler");
  EXPECT_EQ(b.Text2[2]->text(), u"10,00");
  betrag(b, QStringLiteral("25"));
  EXPECT_EQ(b.Text1[1]->text(), u"-25,00");
  EXPECT_EQ(b.Text1[2]->text(), u"Rücklastschrift");
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_TRUE(meldungen.texte().isEmpty()) << meldungen.texte().join(u'|').toStdString();
  // 10,00 less 25,00 leaves -15,00, that is -1500 cents.
  EXPECT_EQ(Saldo(tln), 1000 - 2500);
  // Joins the whole row into one text. The date is stored twice, as shown and as a sortable
  // yyyymmdd, and "-" stands for a booking without a course.
  EXPECT_EQ(Text(QStringLiteral("select [bch_betrag] || ' ' || [bch_bu_art] || ' ' || [bch_text] || ' ' || "
                                "[bch_datum] || ' ' || [bch_datum_def] || ' ' || coalesce([bch_kurs_id], '-') "
                                "from [buchungen];")),
            u"-2500 3 Rücklastschrift 26.12.2026 20261226 -");
  ASSERT_EQ(b.ListView1->topLevelItemCount(), 1);
  // SetUp sets the surname alone; the first name is a default of Teilnehmer_anlegen.
  EXPECT_EQ(b.ListView1->topLevelItem(0)->text(0), u"Adler Eva");
  EXPECT_EQ(b.ListView1->topLevelItem(0)->text(3), u"-25,00");
  // Type and date stay for the next booking; the participant's lock is gone.
  EXPECT_EQ(b.Combo1->currentData().toInt(), 3);
  EXPECT_EQ(b.Text1[3]->text(), u"26.12.2026");
  EXPECT_TRUE(b.Text1[0]->text().isEmpty());
  EXPECT_EQ(b.Text2[2]->text(), u"0,00");
  // The reset amount keeps the minus of the type that stays chosen, so the next return debit can
  // be typed without a sign.
  EXPECT_EQ(b.Text1[1]->text(), u"-0,00");
  EXPECT_EQ(b.Text1[2]->text(), u"Rücklastschrift");
  EXPECT_EQ(sperren(), QStringList{u"TESTER@PLATZ1#8"_qs});
  QTest::mouseClick(b.Command1, Qt::LeftButton);
  EXPECT_TRUE(sperren().isEmpty());
}

// The text the booking type set is replaced by what is typed over it, whether the field
// is reached by Enter or by a click; a text of one's own is added to.
TEST_F(BuchungenTest, VorgabetextWirdBeimUeberschreibenErsetzt) {
  Buchungen b;
  oeffnen(b);
  art(b, 2);
  ASSERT_EQ(b.Text1[2]->text(), u"Zahlungseingang");
  betrag(b, QStringLiteral("5"));
  QApplication::processEvents();
  QTest::keyClicks(b.Text1[2], QStringLiteral("Bar"));
  EXPECT_EQ(b.Text1[2]->text(), u"Bar");
  // "Bar" was typed by hand, so the new type leaves it alone.
  art(b, 5);
  ASSERT_EQ(b.Text1[2]->text(), u"Bar");
  b.Text1[2]->setText(QStringLiteral("Saldokorrektur"));
  b.Text1[3]->setFocus();
  // The click lands near the start of the field. If the text were not replaced as a whole,
  // "Storno" would be inserted and both words would remain.
  QTest::mouseClick(b.Text1[2], Qt::LeftButton, {}, QPoint(4, b.Text1[2]->height() / 2));
  QApplication::processEvents();
  QTest::keyClicks(b.Text1[2], QStringLiteral("Storno"));
  EXPECT_EQ(b.Text1[2]->text(), u"Storno");
  b.Text1[3]->setFocus();
  QTest::mouseClick(b.Text1[2], Qt::LeftButton);
  QApplication::processEvents();
  // Puts the cursor at the end without a selection, so the addition follows the text of one's own.
  b.Text1[2]->end(false);
  QTest::keyClicks(b.Text1[2], QStringLiteral(" 1"));
  EXPECT_EQ(b.Text1[2]->text(), u"Storno 1");
  QTest::mouseClick(b.Command1, Qt::LeftButton);
}

TEST_F(BuchungenTest, BuchtNurDenAngezeigtenTeilnehmer) {
  Buchungen b;
  oeffnen(b);
  art(b, 2);
  teilnehmer(b, tln);
  betrag(b, QStringLiteral("10"));
  // Another id typed without Enter: the former participant's data are gone from view.
  b.Text1[0]->setFocus();
  b.Text1[0]->selectAll();
  QTest::keyClicks(b.Text1[0], QString::number(zweiter));
  EXPECT_TRUE(b.Text2[0]->text().isEmpty());
  EXPECT_FALSE(b.angezeigt().has_value());
  // The first press loads the participant typed in and reports, but books nothing, so the user
  // sees whom the amount will go to before pressing again.
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(buchungen(), 0);
  ASSERT_FALSE(meldungen.texte().isEmpty());
  // Now shown, the next press books him and nobody else.
  EXPECT_EQ(b.Text2[0]->text(), u"Berger");
  // The amount of 10,00 is still in the field and goes to the second participant; the first one
  // keeps his 1000.
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(Saldo(zweiter), 1000);
  EXPECT_EQ(Saldo(tln), 1000);
}

TEST_F(BuchungenTest, DatumWirdBeimSpeichernGeprueftUndNormalisiert) {
  Buchungen b;
  oeffnen(b);
  art(b, 5);
  teilnehmer(b, tln);
  betrag(b, QStringLiteral("-3"));
  // Set directly, without passing through the field, so the check has to happen on saving. Commas
  // may separate the parts, but February has no 31st day.
  b.Text1[3]->setText(QStringLiteral("31,02,2027"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(buchungen(), 0);
  ASSERT_FALSE(meldungen.texte().isEmpty());
  EXPECT_EQ(meldungen.texte().last(), G.Meldung_Datumsfehler);
  // Six digits are read as day, month and year: 010227 is stored as 01.02.2027 and as 20270201.
  b.Text1[3]->setText(QStringLiteral("010227"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(Text(QStringLiteral("select [bch_datum] || ' ' || [bch_datum_def] || ' ' || [bch_betrag] from [buchungen];")),
            u"01.02.2027 20270201 -300");
}

TEST_F(BuchungenTest, DatenbankfehlerHinterlaesstNichtsUndBehaeltDieEingabe) {
  Buchungen b;
  oeffnen(b);
  art(b, 2);
  teilnehmer(b, tln);
  betrag(b, QStringLiteral("40"));
  // Makes the insert into the bookings fail inside the transaction. The unchanged balance then
  // shows that booking and balance are written together or not at all. A temp trigger exists for
  // this connection only.
  Hauptdatenbank().skript(QStringLiteral("create temp trigger [scheitert] before insert on [buchungen] "
                                         "begin select raise(abort, 'Netzwerk getrennt'); end;"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  Hauptdatenbank().skript(QStringLiteral("drop trigger [scheitert];"));
  EXPECT_EQ(buchungen(), 0);
  EXPECT_EQ(Saldo(tln), 1000);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_TRUE(meldungen.texte()[0].contains(u"Netzwerk getrennt"));
  // The input stays for another try, while the participant's lock is released even after the
  // failure.
  EXPECT_EQ(b.Text1[1]->text(), u"40,00");
  EXPECT_EQ(b.ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(sperren(), QStringList{u"TESTER@PLATZ1#8"_qs});
}

// Each step mends one lack and presses again, so the next message shows which check follows: type,
// participant, amount, text, date. Code 4 accepts both signs and keeps the sign rule out of it.
TEST_F(BuchungenTest, PruefungInDerReihenfolge) {
  Buchungen b;
  oeffnen(b);
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(meldungen.texte().last(), u"Bitte wählen Sie die Buchungsart.");
  art(b, 4);
  // Set without Return, so the press itself has to look the participant up.
  b.Text1[0]->setText(QStringLiteral("777"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(meldungen.texte().last(),
            u"Ein Teilnehmer mit der ID 777 kann nicht gefunden werden. Bitte korrigieren Sie Ihre Eingabe.");
  teilnehmer(b, tln);
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie einen Buchungsbetrag.");
  betrag(b, QStringLiteral("1"));
  b.Text1[2]->clear();
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie einen Buchungstext.");
  b.Text1[2]->setText(QStringLiteral("Korrektur"));
  b.Text1[3]->clear();
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(meldungen.texte().last(), u"Bitte erfassen Sie das Buchungsdatum.");
  EXPECT_EQ(buchungen(), 0);
}

TEST_F(BuchungenTest, ZweiterArbeitsplatzWirdAbgewiesen) {
  // Stays open for the whole test and so keeps area 8 for the first workstation.
  Buchungen erster;
  oeffnen(erster);
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  G.Benutzername = QStringLiteral("ZWEITER");
  // Refused with the name of who holds the area; the window is not opened.
  Buchungen b;
  bool gezeigt = false;
  // Stands in for showing the dialog, so the test does not block and notices if the refused window
  // gets that far.
  Modalanzeiger_setzen([&](QDialog&) {
    gezeigt = true;
    return int(QDialog::Rejected);
  });
  Modal_zeigen(b);
  Modalanzeiger_setzen({});
  EXPECT_FALSE(gezeigt);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_TRUE(meldungen.texte()[0].contains(u"TESTER"));
  EXPECT_TRUE(meldungen.texte()[0].contains(u"PLATZ1"));
}

TEST_F(BuchungenTest, NachDemTeilnehmerformularWiederGesperrt) {
  Buchungen b;
  oeffnen(b);
  bool geoeffnet = false;
  // The participant form, on its way out, gives up every lock of its user here.
  Fenster_registrieren(Fensterart::Teilnehmer, [&](QWidget*, Aktivierbar* oeffner) {
    // The window hands the participant over through these globals, so they are read while the form
    // is being opened.
    geoeffnet = G.Datensatz_ID == tln && G.Aufrufmodus_Teilnehmer == Personenaufruf::Fremdformular;
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {});
    // The lock of area 8 has just gone with the others; the window gets it back only through this
    // call.
    if (oeffner) oeffner->aktivieren();
    return 0;
  });
  b.Text1[0]->setText(QString::number(tln));
  QTest::mouseClick(b.Command4, Qt::LeftButton);
  EXPECT_TRUE(geoeffnet);
  EXPECT_EQ(sperren(), QStringList{u"TESTER@PLATZ1#8"_qs});
  EXPECT_TRUE(b.Command2->isEnabled());
  // Meanwhile another workstation opened its booking window: this one is refused now.
  Fenster_registrieren(Fensterart::Teilnehmer, [&](QWidget*, Aktivierbar* oeffner) {
    Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, {});
    // Sperre_setzen is given the user but no workstation, so the global one is switched for the
    // moment of the foreign lock and put back before the window is activated again.
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    bool ok = false;
    QString m;
    Sperre_setzen(QStringLiteral("ZWEITER"), 2, 0, Bereich::Buchungen, ok, m);
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    if (oeffner) oeffner->aktivieren();
    return 0;
  });
  QTest::mouseClick(b.Command4, Qt::LeftButton);
  // Without its lock the window stays open but can no longer book.
  EXPECT_FALSE(b.Command2->isEnabled());
  ASSERT_FALSE(meldungen.texte().isEmpty());
  EXPECT_TRUE(meldungen.texte().last().contains(u"ZWEITER"));
}

TEST_F(BuchungenTest, BuchstabensucheUndGeloeschteTeilnehmer) {
  const int64_t weg = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Cäsar")}});
  // The row stays in the table and is merely marked, so the lists leave it out while its id can
  // still be found.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                              {Wert(weg)});
  Buchungen b;
  oeffnen(b);
  EXPECT_EQ(b.Combo2->count(), 2);
  QTest::mouseClick(b.Command3, Qt::LeftButton);
  EXPECT_TRUE(b.Frame4->isVisible());
  QTest::mouseClick(b.Command11[2], Qt::LeftButton); // "C": only the deleted one
  EXPECT_EQ(meldungen.texte().last(), u"Zu diesem Kriterium existieren keine Datensätze.");
  EXPECT_TRUE(b.Frame4->isVisible());
  EXPECT_FALSE(b.Command12->isEnabled());
  // A single hit closes the letter panel, narrows the list to it and shows the participant at
  // once.
  QTest::mouseClick(b.Command11[1], Qt::LeftButton); // "B"
  EXPECT_FALSE(b.Frame4->isVisible());
  EXPECT_EQ(b.Combo2->count(), 1);
  EXPECT_EQ(b.Text2[0]->text(), u"Berger");
  // A deleted participant's id typed in is booked all the same.
  art(b, 2);
  teilnehmer(b, weg);
  betrag(b, QStringLiteral("5"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(Saldo(weg), 500);
}

} // namespace

// A step after the commit that fails never reads as a failed booking.
TEST_F(BuchungenTest, NachDerBuchungGescheitertesMeldetSieAlsGespeichert) {
  Buchungen b;
  oeffnen(b);
  // Runs once the booking is committed, so the exception can no longer undo it: the row and the
  // balance of 3500 stand.
  b.nach_dem_Buchen = [] {
    throw DatenbankFehler(DatenbankFehler::Art::Sonstiges,
                          QStringLiteral("Datenbankfehler: database disk image is malformed"));
  };
  art(b, 2);
  teilnehmer(b, tln);
  betrag(b, QStringLiteral("25"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(buchungen(), 1);
  EXPECT_EQ(Saldo(tln), 1000 + 2500);
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  const QString text = meldungen.texte()[0];
  // An exclamation, not a critical message, and its text begins with the saved amount; a user who
  // took it for a failure would book the 25,00 a second time.
  EXPECT_EQ(meldungen.meldungen()[0].stil, Ausrufezeichen);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Die Buchung über 25,00 EUR für den Teilnehmer mit der ID %1 wurde "
                                             "gespeichert.")
                                  .arg(tln)))
      << text.toStdString();
  EXPECT_TRUE(text.contains(u"database disk image is malformed"));
}

// An index that lacks a booking, found by the day's check: "Buchen" stores nothing.
TEST_F(BuchungenTest, BeschaedigteDatenbankNimmtKeineBuchung) {
  // Forces a scan of the table itself, since a count taken through the damaged index could miss
  // the row.
  const auto zeilen = [] { return Zahl(QStringLiteral("select count(*) from [buchungen] not indexed;")); };
  Datenbank_beschaedigen(G.Datenbankpfad, G.Datenbankpasswort, test::Schaden::Indexzeile_fehlt);
  Datenbank_taeglich_pruefen();
  // The check does not finish within the call that starts it, so the test waits before counting
  // its message.
  Datenbankpruefung_abwarten();
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  // Counted after the damage, so that rows left by that step belong to the starting value.
  const int64_t vorher = zeilen();
  Buchungen b;
  oeffnen(b);
  art(b, 2);
  teilnehmer(b, tln);
  betrag(b, QStringLiteral("25"));
  QTest::mouseClick(b.Command2, Qt::LeftButton);
  EXPECT_EQ(zeilen(), vorher);
  EXPECT_EQ(Saldo(tln), 1000);
  EXPECT_EQ(b.ListView1->topLevelItemCount(), 0);
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[1].stil, Kritisch);
  EXPECT_TRUE(meldungen.texte()[1].startsWith(u"Es wurde nichts gespeichert.")) << meldungen.texte()[1].toStdString();
  // The message names the damaged index, which shows that the refusal rests on the check's
  // finding.
  EXPECT_TRUE(meldungen.texte()[1].contains(u"buchungen_teilnehmer"));
  // The amount stays for the booking once the database is mended.
  EXPECT_EQ(b.Text1[1]->text(), u"25,00");
}
