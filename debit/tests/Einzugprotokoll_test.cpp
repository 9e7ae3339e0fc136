/*
 * Checks the text that names a debtor, the layout of the finished protocol and the grouping of
 * amounts. The layout test prints into a PDF, has pdftotext list the words with their positions
 * and compares the total with the page foot. The PDF redirection and the page counter are global,
 * so both are set before each print and the redirection is cleared at the end.
 */
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Einzugprotokoll.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

TEST(Einzugprotokoll, TeilnehmernummerWirdAufgefuelltNieGekuerzt) {
  struct Fall {
    int64_t id;
    const char* vorname; // nullptr: no value
    const char* name;
    const char* text;
  };
  // A missing first name drops the dash too, while an empty one that is present keeps it and
  // leaves two blanks before the name.
  const Fall faelle[] = {
      {42, "Eva", "Meier", "00042 - Eva Meier"},
      {123456, "Eva", "Meier", "123456 - Eva Meier"},
      {7, nullptr, "Meier", "00007 Meier"},
      {7, "", "Meier", "00007 -  Meier"},
      {7, nullptr, nullptr, "00007"},
  };
  for (const Fall& f : faelle) {
    Protokollzeile z;
    z.tln_id = f.id;
    z.vorname_da = f.vorname != nullptr;
    z.vorname = QString::fromUtf8(f.vorname ? f.vorname : "");
    z.name_da = f.name != nullptr;
    z.name = QString::fromUtf8(f.name ? f.name : "");
    EXPECT_EQ(Einzugprotokoll::Teilnehmertext(z), QString::fromUtf8(f.text));
  }
}

// The words of a PDF with their pages and vertical positions (pdftotext -bbox).
struct Wort {
  int seite;
  // Measured from the top of the page, so oben is smaller than unten.
  double oben, unten;
  QString text;
};
std::vector<Wort> Woerter(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // Page tags and words match in document order, so counting the tags gives each word its page,
  // starting at 1.
  static const QRegularExpression wort(QStringLiteral(
      "<page |<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<Wort> w;
  int seite = 0;
  for (auto it = wort.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) ++seite;
    else w.push_back({seite, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return w;
}

// However many rows fill the page, the total block stays above the page's foot.
TEST(Einzugprotokoll, SummenblockBleibtUeberDemSeitenfuss) {
  test::Testanwendung();
  test::Testinstallation inst;
  QTemporaryDir dir;
  int seitenwechsel = 0;
  for (int zeilen = 30; zeilen <= 48; ++zeilen) {
    const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(zeilen));
    Druck_in_PDF_umleiten(pdf);
    G.Seitenzaehler = 0;
    {
      Einzugprotokoll p;
      for (int i = 1; i <= zeilen; ++i) {
        Protokollzeile z;
        z.tln_id = i;
        z.name = QStringLiteral("Name");
        z.kontoinhaber = QStringLiteral("Inhaber");
        z.iban = QStringLiteral("DE02100100100006820101");
        z.bic = QStringLiteral("PBNKDEFFXXX");
        z.cent = 100;
        p.Zeile(z);
      }
      // The total fits the rows of 100 cents each: 30 rows make 3000.
      ASSERT_TRUE(p.abschliessen(zeilen * 100, QStringLiteral("SEPA_20261226_101500.XML"), false));
    }
    const auto w = Woerter(pdf);
    const auto summe = std::find_if(w.begin(), w.end(), [](const Wort& x) { return x.text == u"Gesamtsumme"; });
    // Stops before summe is dereferenced below, also when pdftotext gave no words at all.
    ASSERT_NE(summe, w.end()) << zeilen;
    double fuss = 1e9;
    for (const Wort& x : w)
      if (x.seite == summe->seite && x.text == u"Seite") fuss = x.oben;
    // The total's lower edge must lie more than 3 points above the foot: with the foot at 800,
    // below 797.
    EXPECT_LT(summe->unten + 3, fuss) << zeilen << " Zeilen";
    seitenwechsel = std::max(seitenwechsel, summe->seite);
  }
  Druck_in_PDF_umleiten({});
  EXPECT_EQ(seitenwechsel, 2); // the range crosses the end of the first page
}

TEST(Einzugprotokoll, BetragMitTausenderpunkten) {
  EXPECT_EQ(Betrag_mit_Gruppen(123456), QStringLiteral("1.234,56"));
  EXPECT_EQ(Betrag_mit_Gruppen(5), QStringLiteral("0,05"));
  // This many cents exceed 32 bits, so the amount has to stay 64 bits wide throughout.
  EXPECT_EQ(Betrag_mit_Gruppen(123456789012), QStringLiteral("1.234.567.890,12"));
}

} // namespace
