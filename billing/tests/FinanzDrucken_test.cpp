// The finance overview, the debit proof and the turnover proof on printer, preview and
// export file, over bookings of known sums.
#include "Finanzbestand.h"
#include "billing/FinanzDrucken.h"
#include "core/Codes.h"
#include "core/Texte.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <optional>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Turns the literals from UTF-8 into QString, so that expected rows with umlauts compare equal to
// the lists read from the export.
QStringList L(std::initializer_list<const char*> felder) {
  QStringList l;
  for (const char* f : felder) l << QString::fromUtf8(f);
  return l;
}

// The lines of a printed page with their blanks folded, as pdftotext lays them out.
QStringList Zeilen(const QString& seite) {
  // Empty lines are dropped, so index i + 1 is the next line with text on it, and blanks left by
  // empty table cells shrink to a single one.
  QStringList z;
  for (const QString& zeile : seite.split(u'\n'))
    if (!zeile.trimmed().isEmpty()) z << zeile.simplified();
  return z;
}

// The amounts of the printed line that holds the text and then amounts only; empty when none.
QStringList Betraege_der_Zeile(const QStringList& zeilen, const QString& anfang) {
  // An optional minus, digits without grouping, a comma and two decimals; -40000420,00 matches as
  // well.
  static const QRegularExpression betrag(QStringLiteral("^-?\\d+,\\d\\d$"));
  for (const QString& z : zeilen) {
    // The prefix alone is not enough: "Zahlungseingang" also begins the line "Zahlungseingang
    // Lastschrift 110,00". There the rest starts with a word, so the check for amounts rejects it
    // and the search goes on.
    if (!z.startsWith(anfang + u' ')) continue;
    const QStringList werte = z.mid(anfang.size()).split(u' ', Qt::SkipEmptyParts);
    if (std::all_of(werte.begin(), werte.end(), [](const QString& w) { return betrag.match(w).hasMatch(); }))
      return werte;
  }
  // Callers take value(0) of the result, which yields an empty string here and so fails the
  // comparison without reading out of range.
  return {};
}

// Adds nothing to Finanzbestand; it gives these tests a suite name of their own.
class FinanzDrucken : public Finanzbestand {};

} // namespace

TEST_F(FinanzDrucken, SollstellungsnachweisExportiertGruppenKurseTeilnehmerUndSummen) {
  const auto zeilen = exportieren(Listentyp::Sollstellungsnachweis);
  // Course sums stand only in the last row of a course and group sums only in the last row of a
  // group; the cells before them stay empty. In the English group the courses give -245,00 and
  // -80,00, together -325,00. The total is -20 - 30 - 320 - 50 = -420,00 in debits, and with -5,00
  // in corrections -425,00. The two unknown groups keep separate headings.
  const std::vector<QStringList> erwartet = {
      L({"Titel", "Sollstellungsnachweis"}),
      L({"Zeitraum", "01.01.2024 - 31.01.2024"}),
      L({"", "", "-- Teilnehmer --", "", "", "-- Kurs --", "", "", "-- Kursgruppe --"}),
      L({"ID", "Name", "Sollst.", "Korr.", "Gesamt", "Sollst.", "Korr.", "Gesamt", "Sollst.", "Korr.", "Gesamt"}),
      // A debit whose course is gone, and one whose course group is gone, still count.
      L({"Kursgruppe", "unbekannte Gruppe"}),
      L({"Kurs", "unbekannter Kurs"}),
      L({"3", "Weiß, Jürgen", "-20,00", "0,00", "-20,00", "-20,00", "0,00", "-20,00", "-20,00", "0,00", "-20,00"}),
      L({"Kursgruppe", "unbekannte Gruppe"}),
      L({"Kurs", "24X01 - Töpfern"}),
      L({"4", "Berger, Paul", "-30,00", "0,00", "-30,00", "-30,00", "0,00", "-30,00", "-30,00", "0,00", "-30,00"}),
      L({"Kursgruppe", "(EN) Englisch"}),
      L({"Kurs", "24E01 - Englisch A1"}),
      // The namesakes' bookings alternate by booking id; each keeps one row.
      L({"1", "Müller, Anna", "-120,00", "-15,00", "-135,00", "", "", "", "", "", ""}),
      L({"2", "Müller, Anna", "-120,00", "10,00", "-110,00", "-240,00", "-5,00", "-245,00", "", "", ""}),
      L({"Kurs", "24E02 - Englisch B1"}),
      L({"3", "Weiß, Jürgen", "-80,00", "0,00", "-80,00", "-80,00", "0,00", "-80,00", "-320,00", "-5,00", "-325,00"}),
      L({"Kursgruppe", "Musik"}),
      L({"Kurs", "24M01 - Gitarre"}),
      L({"1", "Müller, Anna", "-50,00", "0,00", "-50,00", "-50,00", "0,00", "-50,00", "-50,00", "0,00", "-50,00"}),
      L({"Gesamtsumme", "", "", "", "", "", "", "", "-420,00", "-5,00", "-425,00"}),
  };
  // The loop indexes both lists with one counter, so a differing length has to end the test first.
  ASSERT_EQ(zeilen.size(), erwartet.size());
  for (size_t i = 0; i < erwartet.size(); ++i) EXPECT_EQ(zeilen[i], erwartet[i]) << "line " << i + 1;
  EXPECT_TRUE(meldungen.meldungen().empty());
}

TEST_F(FinanzDrucken, UmsatznachweisExportiertJeTeilnehmerEineZeileJeBuchungsart) {
  const auto zeilen = exportieren(Listentyp::Umsatznachweis);
  // One row per participant across the courses, sorted by name and then by id. Participant 1 has
  // debits of -120,00 and -50,00 in two courses, shown here as -170,00; participant 3 gets -100,00
  // from -20,00 and -80,00.
  const std::vector<QStringList> erwartet = {
      L({"Titel", "Umsatznachweis"}),
      L({"Zeitraum", "01.01.2024 - 31.01.2024"}),
      L({"ID", "Name", "Sollst.", "Soll.korr.", "Geb.korr.", "Saldokorr.", "Lastschr.", "Zahlungen", "Rücklast.",
         "Rücküberw.", "Rückl.Geb."}),
      // The booking of the unknown type 9 adds nothing.
      L({"4", "Berger, Paul", "-30,00", "0,00", "5,00", "-2,00", "0,00", "0,00", "0,00", "0,00", "0,00"}),
      L({"1", "Müller, Anna", "-170,00", "-15,00", "0,00", "0,00", "0,00", "135,00", "0,00", "-10,00", "0,00"}),
      L({"2", "Müller, Anna", "-120,00", "10,00", "0,00", "0,00", "110,00", "0,00", "0,00", "0,00", "0,00"}),
      L({"3", "Weiß, Jürgen", "-100,00", "0,00", "0,00", "0,00", "0,00", "0,00", "-10,00", "0,00", "-3,00"}),
      L({"Gesamtsumme", "", "-420,00", "-5,00", "5,00", "-2,00", "110,00", "135,00", "-10,00", "-10,00", "-3,00"}),
  };
  ASSERT_EQ(zeilen.size(), erwartet.size());
  for (size_t i = 0; i < erwartet.size(); ++i) EXPECT_EQ(zeilen[i], erwartet[i]) << "line " << i + 1;
}

TEST_F(FinanzDrucken, LeererZeitraumExportiertNurKopfUndNullsummen) {
  // No booking of the facility falls into this period. The list must still be written with its
  // head and a total of 0,00, not left out or ended with an error.
  const auto soll = exportieren(Listentyp::Sollstellungsnachweis, 20240301, 20240331);
  const std::vector<QStringList> soll_erwartet = {
      L({"Titel", "Sollstellungsnachweis"}),
      L({"Zeitraum", "01.03.2024 - 31.03.2024"}),
      L({"", "", "-- Teilnehmer --", "", "", "-- Kurs --", "", "", "-- Kursgruppe --"}),
      L({"ID", "Name", "Sollst.", "Korr.", "Gesamt", "Sollst.", "Korr.", "Gesamt", "Sollst.", "Korr.", "Gesamt"}),
      L({"Gesamtsumme", "", "", "", "", "", "", "", "0,00", "0,00", "0,00"}),
  };
  EXPECT_EQ(soll, soll_erwartet);
  const auto umsatz = exportieren(Listentyp::Umsatznachweis, 20240301, 20240331);
  const std::vector<QStringList> umsatz_erwartet = {
      L({"Titel", "Umsatznachweis"}),
      L({"Zeitraum", "01.03.2024 - 31.03.2024"}),
      L({"ID", "Name", "Sollst.", "Soll.korr.", "Geb.korr.", "Saldokorr.", "Lastschr.", "Zahlungen", "Rücklast.",
         "Rücküberw.", "Rückl.Geb."}),
      L({"Gesamtsumme", "", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}),
  };
  EXPECT_EQ(umsatz, umsatz_erwartet);
}

TEST_F(FinanzDrucken, FinanzuebersichtGedrucktMitSollIstUndVergleich) {
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Finanzuebersicht), 0);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  const QStringList z = Zeilen(seiten[0]);
  EXPECT_TRUE(z.contains(QStringLiteral("Finanzübersicht")));
  EXPECT_TRUE(z.contains(QStringLiteral("Zeitraum 01.01.2024 - 31.01.2024")));
  // Comparing whole lists demands exactly one amount on the line. The last entry adds both
  // sections: -420 - 5 + 5 - 2 = -422 and 110 + 135 - 10 - 10 - 3 = 222, which leaves -200,00.
  const std::pair<const char*, QStringList> erwartet[] = {
      {"Sollstellung Teilnahmegebühr", {"-420,00"}},
      {"Sollstellung Korrekturen", {"-5,00"}},
      {"Gebührenkorrektur", {"5,00"}},
      {"Saldokorrektur", {"-2,00"}},
      {"Zahlungseingang Lastschrift", {"110,00"}},
      {"Zahlungseingang", {"135,00"}},
      {"Rücklastschrift", {"-10,00"}},
      {"Rücküberweisung", {"-10,00"}},
      {"Rücklastschriftgebühr", {"-3,00"}},
      {"Soll-Ist-Vergleich", {"-200,00"}},
  };
  for (const auto& [text, betraege] : erwartet)
    EXPECT_EQ(Betraege_der_Zeile(z, QString::fromUtf8(text)), betraege) << text;
  // The two section totals stand in the inner and the outer column.
  const QStringList summen = z.filter(QRegularExpression(QStringLiteral("^-?\\d+,\\d\\d -?\\d+,\\d\\d$")));
  // The filter keeps lines made of two amounts and nothing else, so a further such line anywhere
  // on the page would fail the test too.
  EXPECT_EQ(summen, QStringList({QStringLiteral("-422,00 -422,00"), QStringLiteral("222,00 222,00")}));
  const int soll = int(z.indexOf(QStringLiteral("Soll-Buchungen")));
  const int ist = int(z.indexOf(QStringLiteral("Ist-Buchungen")));
  // indexOf gives -1 for a heading that is not there. With the first position at least 0 and the
  // second greater, both headings exist and stand in this order.
  EXPECT_GE(soll, 0);
  EXPECT_GT(ist, soll);
}

TEST_F(FinanzDrucken, UebersichtUndNachweiseStimmenUeberein) {
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Finanzuebersicht), 0);
  const QStringList uebersicht = Zeilen(PDF_Seiten(pdf).value(0));
  // The label comes from Buchungsart_Name, so a booking type is looked up on the printed page
  // under the name the program itself uses.
  auto zeile_der_art = [&](int art) { return Betraege_der_Zeile(uebersicht, Buchungsart_Name(art)).value(0); };

  const auto soll = exportieren(Listentyp::Sollstellungsnachweis);
  const QStringList soll_gesamt = soll.back();
  ASSERT_EQ(soll_gesamt.value(0), u"Gesamtsumme");
  // In the total row, cells 8 and 9 are the debit and correction columns of the course group
  // block; the two blocks before it are empty there.
  EXPECT_EQ(soll_gesamt.value(8), zeile_der_art(Buchungsart::SollstellungTeilnahmegebuehr));
  EXPECT_EQ(soll_gesamt.value(9), zeile_der_art(Buchungsart::SollstellungKorrekturen));

  const auto umsatz = exportieren(Listentyp::Umsatznachweis);
  const QStringList umsatz_gesamt = umsatz.back();
  ASSERT_EQ(umsatz_gesamt.value(0), u"Gesamtsumme");
  // Booking type of each amount column, in the order of the list and not of the numbers: cell 2 is
  // type 10, cell 3 type 11, cell 4 type 4, cell 6 type 1. A column moved in the list has to be
  // moved here too.
  const int spalten_arten[] = {10, 11, 4, 5, 1, 2, 3, 6, 7};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(umsatz_gesamt.value(2 + i), zeile_der_art(spalten_arten[i])) << "type " << spalten_arten[i];
  // And the figures are the bookings' own: the sums of the database in the same period.
  Abfrage q(db(), QStringLiteral("select sum([bch_betrag]) from [buchungen] where [bch_bu_art] = 10 and "
                                 "[bch_datum_def] between 20240101 and 20240131;"));
  ASSERT_TRUE(q.naechste());
  // The column holds cents, so -42000 is the -420,00 of the lists. This ties them to the stored
  // bookings; agreeing with one another alone would not show a mistake they share.
  EXPECT_EQ(q.zahl(0), -42000);
}

TEST_F(FinanzDrucken, SollstellungsnachweisGedruckt) {
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Sollstellungsnachweis), 0);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  const QStringList z = Zeilen(seiten[0]);
  // Whole lines are compared, and empty cells leave no trace once blanks are folded. A participant
  // who is not the last of the course therefore shows three amounts, the last of the course six
  // and the last of the group nine.
  for (const char* erwartet :
       {"Sollstellungsnachweis", "Zeitraum 01.01.2024 - 31.01.2024", "-- Teilnehmer -- -- Kurs -- -- Kursgruppe --",
        "ID Name Sollst. Korr. Gesamt Sollst. Korr. Gesamt Sollst. Korr. Gesamt", "Kursgruppe unbekannte Gruppe",
        "Kurs unbekannter Kurs", "Kurs 24X01 - Töpfern", "Kursgruppe (EN) Englisch", "Kurs 24E01 - Englisch A1",
        "1 Müller, Anna -120,00 -15,00 -135,00", "2 Müller, Anna -120,00 10,00 -110,00 -240,00 -5,00 -245,00",
        "3 Weiß, Jürgen -80,00 0,00 -80,00 -80,00 0,00 -80,00 -320,00 -5,00 -325,00", "Kursgruppe Musik",
        "Gesamtsumme -420,00 -5,00 -425,00"})
    EXPECT_TRUE(z.contains(QString::fromUtf8(erwartet))) << erwartet << "\n" << seiten[0].toStdString();
  // Participants 1 and 2 share this name: both appear in one course, and participant 1 again in
  // the guitar course.
  EXPECT_EQ(z.filter(QStringLiteral("Müller, Anna")).size(), 3);
}

TEST_F(FinanzDrucken, UmsatznachweisGedruckt) {
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Umsatznachweis), 0);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 1);
  const QStringList z = Zeilen(seiten[0]);
  // Cells without bookings print 0,00 in this list, so each row carries nine amounts whatever the
  // participant has booked.
  for (const char* erwartet :
       {"Umsatznachweis", "Zeitraum 01.01.2024 - 31.01.2024",
        "ID Name Sollst. Soll.korr. Geb.korr. Saldokorr. Lastschr. Zahlungen Rücklast. Rücküberw. Rückl.Geb.",
        "4 Berger, Paul -30,00 0,00 5,00 -2,00 0,00 0,00 0,00 0,00 0,00",
        "1 Müller, Anna -170,00 -15,00 0,00 0,00 0,00 135,00 0,00 -10,00 0,00",
        "2 Müller, Anna -120,00 10,00 0,00 0,00 110,00 0,00 0,00 0,00 0,00",
        "3 Weiß, Jürgen -100,00 0,00 0,00 0,00 0,00 0,00 -10,00 0,00 -3,00",
        "Gesamtsumme -420,00 -5,00 5,00 -2,00 110,00 135,00 -10,00 -10,00 -3,00"})
    EXPECT_TRUE(z.contains(QString::fromUtf8(erwartet))) << erwartet << "\n" << seiten[0].toStdString();
}

TEST_F(FinanzDrucken, LangeListenBrechenUmMitKopfAufJederSeite) {
  // The ids start at 100 to stay clear of the facility's participants, and the zero-padded numbers
  // keep the names in counting order when sorted as text.
  for (int i = 0; i < 120; ++i) {
    teilnehmer(100 + i, QStringLiteral("Zander %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Eva"));
    buchung(100 + i, 13, 20240115, -1000, 10);
  }
  // Both lists are built from the same added bookings and must break by the same rules, so one
  // loop holds them to equal checks.
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis}) {
    ASSERT_EQ(ausgeben(Ziel_Drucker, typ), 0);
    const QStringList seiten = PDF_Seiten(pdf);
    ASSERT_GT(seiten.size(), 2) << typ;
    const QString titel = typ == Listentyp::Sollstellungsnachweis ? QStringLiteral("Sollstellungsnachweis")
                                                                  : QStringLiteral("Umsatznachweis");
    int zeilen = 0;
    for (int s = 0; s < seiten.size(); ++s) {
      const QStringList z = Zeilen(seiten[s]);
      EXPECT_TRUE(z.contains(titel)) << "page " << s + 1;
      EXPECT_TRUE(z.contains(QStringLiteral("Zeitraum 01.01.2024 - 31.01.2024"))) << "page " << s + 1;
      EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^ID Name Sollst\\. "))).size(), 1) << "page " << s + 1;
      // The word boundary after the number keeps "Seite 1" from matching "Seite 10".
      EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("\\bSeite %1\\b").arg(s + 1))).size(), 1);
      // Rows are counted over the pages and must come to 120, so a row lost at a page break and
      // one printed twice both show up.
      zeilen += int(z.filter(QStringLiteral("Zander ")).size());
    }
    EXPECT_EQ(zeilen, 120);
    const QStringList letzte = Zeilen(seiten.back());
    EXPECT_EQ(letzte.filter(QStringLiteral("Gesamtsumme")).size(), 1);
    // 120 debits of 10,00 added to the facility's 420,00 give 1620,00. The first amount of the
    // total row is the debit sum in both lists, as the empty cells before it disappear.
    EXPECT_EQ(Betraege_der_Zeile(letzte, QStringLiteral("Gesamtsumme")).value(0), u"-1620,00");
  }
  // The preview stores every page it counted.
  {
    // While the recording lives, output meant for the printer goes to the preview. The block ends
    // it before the pages are looked at.
    Vorschauaufnahme aufnahme;
    ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Umsatznachweis), 0);
  }
  ASSERT_GT(G.Seitenzaehler, 2);
  // Pages are numbered from 1 up to the counter, and asking for one beyond it gives null.
  for (int s = 1; s <= G.Seitenzaehler; ++s) EXPECT_NE(Vorschauseite(s), nullptr) << s;
  EXPECT_EQ(Vorschauseite(G.Seitenzaehler + 1), nullptr);
  // The pages outlive the recording that made them, so they have to be released by hand.
  Vorschauseiten_freigeben();
}

// The three finance reports over several pages, printed and previewed: no statement is
// in progress while a page is drawn.
TEST_F(FinanzDrucken, KeineListeHaeltBeimZeichnenEineAbfrageOffen) {
  // Enough rows to take both proofs past two pages, so that page ends fall in the middle of a list
  // and not only at its end.
  for (int i = 0; i < 120; ++i) {
    teilnehmer(100 + i, QStringLiteral("Zander %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Eva"));
    buchung(100 + i, 13, 20240115, -1000, 10);
  }
  // Created after the bookings are in place, so that it watches the reports and not the
  // preparation.
  Anweisungswache wache;
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis, Listentyp::Finanzuebersicht}) {
    for (bool vorschau : {false, true}) {
      // Tells the watch which report is running.
      wache.bericht = QString::number(typ);
      {
        // The optional lets the recording exist for the preview pass alone and still last until
        // ausgeben has returned; declared inside the if, it would end before the output starts.
        std::optional<Vorschauaufnahme> aufnahme;
        if (vorschau) aufnahme.emplace();
        ASSERT_EQ(ausgeben(Ziel_Drucker, typ), 0) << typ << " " << vorschau;
      }
      // The overview fits on one page, so the demand for several pages applies to the two proofs.
      if (typ != Listentyp::Finanzuebersicht) {
        EXPECT_GT(G.Seitenzaehler, 2) << typ << " " << vorschau;
      }
      Vorschauseiten_freigeben();
    }
  }
  // Two proofs, each printed and previewed, make four runs of at least three pages; the overview
  // adds two runs of one page, so at least 14. Without this an empty result below could also mean
  // that the watch was never called.
  EXPECT_GE(wache.seitenenden, 4 * 3 + 2);
  // Compared as text, so that a failure prints the findings themselves.
  EXPECT_EQ(wache.offen.join(u'\n').toStdString(), "");
  EXPECT_TRUE(meldungen.meldungen().empty());
}

TEST_F(FinanzDrucken, VorschauDerDreiListen) {
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis, Listentyp::Finanzuebersicht}) {
    {
      Vorschauaufnahme aufnahme;
      ASSERT_EQ(ausgeben(Ziel_Drucker, typ), 0);
    }
    // The facility's few bookings fit on one page in each of the three reports, in either
    // orientation.
    EXPECT_EQ(G.Seitenzaehler, 1) << typ;
    ASSERT_NE(Vorschauseite(1), nullptr);
    // Portrait for the overview, landscape for the proofs.
    const QSize groesse = Vorschauseite_Groesse(1);
    if (typ == Listentyp::Finanzuebersicht) EXPECT_GT(groesse.height(), groesse.width());
    else EXPECT_GT(groesse.width(), groesse.height());
    // Released in each pass, so that page 1 of the next report cannot be the one left by the
    // previous report.
    Vorschauseiten_freigeben();
  }
  EXPECT_TRUE(meldungen.meldungen().empty());
}

TEST_F(FinanzDrucken, SummenJenseitsVon32BitCent) {
  teilnehmer(50, QStringLiteral("Anders"), QStringLiteral("Gabi"));
  // Each booking fits into 32 bits, but their sum of -4000000000 cents does not, the lower limit
  // being -2147483648. The adding is what gets tested, not the reading of one large value.
  buchung(50, 13, 20240110, -2000000000LL, 10);
  buchung(50, 13, 20240111, -2000000000LL, 10);
  const auto umsatz = exportieren(Listentyp::Umsatznachweis);
  // Index 3 is the first row after title, period and captions, and the new name sorts ahead of the
  // others.
  EXPECT_EQ(umsatz[3].mid(0, 3), L({"50", "Anders, Gabi", "-40000000,00"}));
  EXPECT_EQ(umsatz.back().value(2), u"-40000420,00");
  const auto soll = exportieren(Listentyp::Sollstellungsnachweis);
  // Cell 10 is the last column, debits and corrections together: -40000420,00 and -5,00.
  EXPECT_EQ(soll.back().value(10), u"-40000425,00");
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Finanzuebersicht), 0);
  const QStringList z = Zeilen(PDF_Seiten(pdf).value(0));
  EXPECT_EQ(Betraege_der_Zeile(z, QStringLiteral("Sollstellung Teilnahmegebühr")), QStringList{"-40000420,00"});
}

TEST_F(FinanzDrucken, DatenbankfehlerWirdGemeldetUndNichtsGedruckt) {
  // With the table renamed, the queries on it fail for all three reports.
  db().ausfuehren(QStringLiteral("alter table [buchungen] rename to [buchungen_alt];"));
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis, Listentyp::Finanzuebersicht}) {
    const size_t vorher = meldungen.meldungen().size();
    EXPECT_EQ(ausgeben(Ziel_Drucker, typ), 1) << typ;
    ASSERT_EQ(meldungen.meldungen().size(), vorher + 1);
    EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
    // The reading has to fail before the print job opens its file; started the other way round, it
    // would leave a PDF behind.
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "nothing of a list that could not be read is printed";
  }
  const QString datei = ordner.filePath(QStringLiteral("fehler.dat"));
  // The period is spelled out because the file name comes after it in the parameters.
  EXPECT_EQ(ausgeben(Ziel_Export, Listentyp::Umsatznachweis, Beginn, Ende, datei), 1);
  EXPECT_FALSE(QFileInfo::exists(datei));
}

TEST_F(FinanzDrucken, DruckUndExportfehlerSetzenDenStatus) {
  // The folder does not exist, so the data can be read and the failure comes from opening the
  // output.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/nicht.pdf")));
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis, Listentyp::Finanzuebersicht}) {
    const size_t vorher = meldungen.meldungen().size();
    EXPECT_EQ(ausgeben(Ziel_Drucker, typ), 1) << typ;
    ASSERT_EQ(meldungen.meldungen().size(), vorher + 1) << "the failure is told once";
    EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
  }
  // The overview is left out here because it has no export.
  const QString datei = ordner.filePath(QStringLiteral("fehlt/liste.dat"));
  for (int typ : {Listentyp::Sollstellungsnachweis, Listentyp::Umsatznachweis}) {
    EXPECT_EQ(ausgeben(Ziel_Export, typ, Beginn, Ende, datei), 1) << typ;
    EXPECT_FALSE(QFileInfo::exists(datei));
  }
}

TEST_F(FinanzDrucken, KursgruppeAmSeitenendeWandertMitKursUndZeilenWeiter) {
  for (int g = 0; g < 40; ++g) {
    // Each new group gets one course with one booking and so takes three lines that belong
    // together. With 40 of them over several pages, breaks are bound to come close to such a
    // block.
    gruppe(200 + g, QStringLiteral("Gruppe %1").arg(g, 2, 10, QChar(u'0')), {}, 0, 1);
    kurs(300 + g, QStringLiteral("K%1").arg(g), QStringLiteral("Kurs %1").arg(g), 200 + g);
    buchung(1, 300 + g, 20240115, -100, 10);
  }
  ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Sollstellungsnachweis), 0);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_GT(seiten.size(), 2);
  int gruppen = 0;
  for (int s = 0; s < seiten.size(); ++s) {
    const QStringList z = Zeilen(seiten[s]);
    for (int i = 0; i < z.size(); ++i) {
      // The caption line also contains the word, but begins with dashes and is not counted.
      if (!z[i].startsWith(QStringLiteral("Kursgruppe "))) continue;
      ++gruppen;
      // Its course heading and the course's row follow on the same page.
      ASSERT_LT(i + 2, z.size()) << "page " << s + 1;
      EXPECT_TRUE(z[i + 1].startsWith(QStringLiteral("Kurs "))) << "page " << s + 1 << ": " << z[i + 1].toStdString();
      // An id, a name and an amount at the end: this tells a participant's row from another
      // heading or the total.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ \\S.* -?\\d+,\\d\\d$")).match(z[i + 2]).hasMatch())
          << "page " << s + 1 << ": " << z[i + 2].toStdString();
    }
  }
  // 40 added groups and the four headings of the facility: two unknown groups, English and Musik.
  // A heading repeated on the next page would raise the count.
  EXPECT_EQ(gruppen, 44);
}

TEST_F(FinanzDrucken, GesamtsummeOhnePlatzBeginntEineNeueSeiteMitKopf) {
  bool gefunden = false;
  // The number of rows that fills a page depends on the layout, so the list grows by one row per
  // pass until the total no longer fits. Larger steps could jump over that one length.
  for (int n = 1; n <= 45 && !gefunden; ++n) {
    teilnehmer(400 + n, QStringLiteral("Zander %1").arg(n, 2, 10, QChar(u'0')), QStringLiteral("Eva"));
    // A payment of 1,00 without a course; payments have a column of their own, which makes the
    // expected total easy to follow.
    buchung(400 + n, {}, 20240115, 100, 2);
    ASSERT_EQ(ausgeben(Ziel_Drucker, Listentyp::Umsatznachweis), 0);
    const QStringList seiten = PDF_Seiten(pdf);
    const QStringList letzte = Zeilen(seiten.back());
    // The added names sort last, so a final page without any of them carries no participant row
    // and has to be the total on its own.
    if (seiten.size() < 2 || !letzte.filter(QStringLiteral("Zander ")).isEmpty()) continue;
    gefunden = true;
    // The total alone on the new page, under the head and the caption line.
    EXPECT_TRUE(letzte.contains(QStringLiteral("Umsatznachweis")));
    EXPECT_EQ(letzte.filter(QRegularExpression(QStringLiteral("^ID Name Sollst\\. "))).size(), 1);
    // Amount 5 of the total row is the payments column: 135,00 from the facility and 1,00 per
    // pass, so with n = 30 it would be 165,00.
    EXPECT_EQ(Betraege_der_Zeile(letzte, QStringLiteral("Gesamtsumme")).value(5), Betrag_aus_Cent(13500 + 100 * n));
  }
  // Makes the test fail if the searched length never came up; otherwise the loop could end without
  // having checked anything.
  EXPECT_TRUE(gefunden);
}

TEST_F(FinanzDrucken, AndereBuchungsartImKursZeigtNullOhneDieSummenZuAendern) {
  // Type 4 is the fee correction, for which this list has no column. The participant still gets a
  // row in the course, filled with zeros.
  buchung(4, 12, 20240116, 700, 4);
  const auto zeilen = exportieren(Listentyp::Sollstellungsnachweis);
  const auto kurs = std::find(zeilen.begin(), zeilen.end(), L({"Kurs", "24E02 - Englisch B1"}));
  ASSERT_NE(kurs, zeilen.end());
  // Both rows read below have to exist before the iterator is moved on to them.
  ASSERT_LT(kurs + 2, zeilen.end());
  EXPECT_EQ(*(kurs + 1), L({"4", "Berger, Paul", "0,00", "0,00", "0,00", "", "", "", "", "", ""}));
  // The sums stay in the last row of the course and keep their values; the 7,00 goes into neither
  // the course, the group nor the total.
  EXPECT_EQ(*(kurs + 2), L({"3", "Weiß, Jürgen", "-80,00", "0,00", "-80,00", "-80,00", "0,00", "-80,00", "-320,00",
                            "-5,00", "-325,00"}));
  EXPECT_EQ(zeilen.back(), L({"Gesamtsumme", "", "", "", "", "", "", "", "-420,00", "-5,00", "-425,00"}));
}
