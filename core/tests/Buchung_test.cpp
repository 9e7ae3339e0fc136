// Booking types and the one function that writes a booking with its balance.
#include "core/Buchung.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace velkaro;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString. The macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// One row of expected values. Position and code are kept apart because they part company after 7:
// position 8 carries code 10.
struct Typfall {
  int position;
  int code;
  const char* text;
  const char* mit_hinweis;
};

// The positions 10 and -1 lie just outside the list and must give code 0 and an empty text, as the
// blank position 0 does.
TEST(Buchungsarten, TabelleNachListenposition) {
  const Typfall faelle[] = {
      {0, 0, "", ""},
      {1, 1, "Zahlungseingang Lastschrift", "Zahlungseingang Lastschrift"},
      {2, 2, "Zahlungseingang", "Zahlungseingang (+)"},
      {3, 3, "Rücklastschrift", "Rücklastschrift (-)"},
      {4, 4, "Gebührenkorrektur", "Gebührenkorrektur (+/-)"},
      {5, 5, "Saldokorrektur", "Saldokorrektur (+/-)"},
      {6, 6, "Rücküberweisung", "Rücküberweisung (-)"},
      {7, 7, "Rücklastschriftgebühr", "Rücklastschriftgebühr (-)"},
      {8, 10, "Sollstellung Teilnahmegebühr", "Sollstellung Teilnahmegebühr"},
      {9, 11, "Sollstellung Korrekturen", "Sollstellung Korrekturen"},
      {10, 0, "", ""},
      {-1, 0, "", ""},
  };
  for (const Typfall& f : faelle) {
    EXPECT_EQ(Buchungsart_Code(f.position), f.code) << f.position;
    EXPECT_EQ(Buchungsart_Text(f.position, 0), QString::fromUtf8(f.text)) << f.position;
    EXPECT_EQ(Buchungsart_Text(f.position, 1), QString::fromUtf8(f.mit_hinweis)) << f.position;
    // Only exactly 1 switches the hint on.
    EXPECT_EQ(Buchungsart_Text(f.position, 2), QString::fromUtf8(f.text)) << f.position;
  }
}

// The box starts with a selected entry of its own, so a count of 6 shows that filling replaces old
// entries. Entry i stands for i + 2, which covers 2 to 7, where position and code are the same
// number.
TEST(Buchungsarten, AuswahllisteDerHandbuchungen) {
  test::Testanwendung();
  QComboBox box;
  box.addItem(QStringLiteral("alt"));
  box.setCurrentIndex(0);
  Buchungsarten_in_Combo(&box);
  ASSERT_EQ(box.count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(box.itemData(i).toInt(), i + 2);
    EXPECT_EQ(box.itemText(i), Buchungsart_Text(i + 2, 1));
  }
  // A combo box selects the first item added to it while empty, so -1 holds only if the filling
  // leaves the selection cleared.
  EXPECT_EQ(box.currentIndex(), -1);
}

class Buchung : public ::testing::Test {
protected:
  void SetUp() override {
    tln = Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_saldo]) values ('Weiß', 1000);"));
  }
  // The day source is set through a free function and outlasts the fixture object, so it is reset
  // here even when a test breaks off early.
  void TearDown() override { Tagesquelle_setzen({}); }
  // A missing row gives -1, which none of the balances expected here equals, so a lost participant
  // cannot pass for an unchanged one.
  int64_t saldo() {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"),
              {Wert(static_cast<long long>(tln))});
    return q.naechste() ? q.zahl("tln_saldo") : -1;
  }
  int64_t buchungen() {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) as [n] from [buchungen];"));
    q.naechste();
    return q.zahl("n");
  }
  // The sign of the amount is passed on as given, and no course is filled in.
  Buchungssatz satz(int64_t betrag) {
    Buchungssatz b;
    b.teilnehmer_id = tln;
    b.datum = QStringLiteral("03.02.2027");
    b.betrag = betrag;
    b.art = Buchungsart::Zahlungseingang;
    b.text = QStringLiteral("Zahlungseingang");
    return b;
  }

  test::Testinstallation installation;
  int64_t tln = 0;
};

TEST_F(Buchung, SchreibtBuchungUndSaldo) {
  const int64_t id = Buchung_schreiben(Hauptdatenbank(), satz(-2500));
  EXPECT_EQ(saldo(), 1000 - 2500);
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [buchungen] where [bch_id] = ?;"),
            {Wert(static_cast<long long>(id))});
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl("bch_teilnehmer_id"), tln);
  EXPECT_EQ(q.text("bch_datum"), u"03.02.2027");
  // The date is stored twice, as the text given and as a number in the order year, month, day:
  // 03.02.2027 becomes 20270203, which sorts by day.
  EXPECT_EQ(q.zahl("bch_datum_def"), 20270203);
  EXPECT_EQ(q.zahl("bch_betrag"), -2500);
  EXPECT_EQ(q.zahl("bch_bu_art"), 2);
  EXPECT_TRUE(q.istNull("bch_kurs_id"));
}

TEST_F(Buchung, OhneTeilnehmerzeileWirdNichtsGeschrieben) {
  Buchungssatz b = satz(500);
  b.teilnehmer_id = tln + 99;
  EXPECT_THROW(Buchung_schreiben(Hauptdatenbank(), b), Buchungsfehler);
  EXPECT_EQ(buchungen(), 0);
  EXPECT_EQ(saldo(), 1000);
}

// In SQLite, raise(abort) undoes only the failing statement. The balance, already at 1700, returns
// to 1000 only if the booking rolls back its own earlier update too.
TEST_F(Buchung, DatenbankfehlerNachDemSaldoHinterlaesstNichts) {
  // A real failure of the engine on the insert, after the balance has been changed.
  Hauptdatenbank().skript(QStringLiteral("create temp trigger [buchung_scheitert] before insert on [buchungen] "
                                         "begin select raise(abort, 'Platte voll'); end;"));
  EXPECT_THROW(Buchung_schreiben(Hauptdatenbank(), satz(700)), DatenbankFehler);
  Hauptdatenbank().skript(QStringLiteral("drop trigger [buchung_scheitert];"));
  EXPECT_EQ(buchungen(), 0);
  EXPECT_EQ(saldo(), 1000);
}

// The transaction leaves its scope without a commit. The booking must therefore join it rather
// than commit for itself: 1300 is visible inside the block, 1000 again after it.
TEST_F(Buchung, ImRahmenEinerTransaktionFaelltSieMitZurueck) {
  {
    Transaktion t(Hauptdatenbank());
    Buchung_schreiben(Hauptdatenbank(), satz(300));
    EXPECT_EQ(saldo(), 1300);
  }
  EXPECT_EQ(buchungen(), 0);
  EXPECT_EQ(saldo(), 1000);
}

TEST_F(Buchung, HinterEinerWartungNachWenigenSekundenAbgelehnt) {
  const QString pfad = G.Datenbankpfad;
  // Compaction, repair or the updater's backup holds the file, on another workstation
  // or on this one.
  const std::function<std::shared_ptr<void>()> halter[] = {
      [pfad] { return std::make_shared<test::Wartender_Kindprozess>([pfad] { new Wartungssperre(pfad, 0); }); },
      [pfad] { return std::make_shared<Wartungssperre>(pfad, 0); },
  };
  for (const auto& halten : halter) {
    {
      // Taken before the clock starts, so that setting up the holder does not count as waiting
      // time.
      const auto wartung = halten();
      QElapsedTimer uhr;
      uhr.start();
      try {
        Buchung_schreiben(Hauptdatenbank(), satz(-2500));
        ADD_FAILURE() << "booked into a file under maintenance";
      } catch (const DatenbankFehler& f) {
        EXPECT_EQ(f.art(), DatenbankFehler::Art::Belegt);
        EXPECT_TRUE(
            f.meldung().startsWith(QStringLiteral("Die Datenbank ") + pfad + QStringLiteral(" wird gerade gewartet")))
            << f.meldung().toStdString();
      }
      // The lower bound shows that the booking waited for the lock instead of giving up at once,
      // with 100 ms of tolerance. The upper one leaves 3 seconds for a slow machine.
      EXPECT_GE(uhr.elapsed(), Dateisperre::Wartezeit_ms - 100);
      EXPECT_LT(uhr.elapsed(), Dateisperre::Wartezeit_ms + 3000);
      EXPECT_EQ(buchungen(), 0);
      EXPECT_EQ(saldo(), 1000);
    }
    // Once maintenance is over, the same booking goes through.
    Buchung_schreiben(Hauptdatenbank(), satz(-2500));
    EXPECT_EQ(buchungen(), 1);
    EXPECT_EQ(saldo(), 1000 - 2500);
    // Back to no bookings and a balance of 1000, because the second holder is checked against the
    // same starting values.
    Hauptdatenbank().ausfuehren(QStringLiteral("delete from [buchungen];"));
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = 1000;"));
  }
}

TEST_F(Buchung, TagesdatumKommtVonDerUhr) {
  G.Tagesdatum = QStringLiteral("25.12.2026");
  Tagesquelle_setzen([] { return QStringLiteral("27.12.2026"); });
  Tagesdatum_auffrischen();
  EXPECT_EQ(G.Tagesdatum, u"27.12.2026");
  // An empty source means the system clock, which the last check compares against.
  Tagesquelle_setzen({});
  Tagesdatum_auffrischen();
  EXPECT_EQ(G.Tagesdatum, QDate::currentDate().toString(u"dd.MM.yyyy"));
}

} // namespace
