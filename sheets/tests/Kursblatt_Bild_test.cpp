// The printed course master sheet rendered to an image and compared with the stored
// reference, so that a moved or lost element shows. VELKARO_REFERENZ_SCHREIBEN=1 writes
// the reference anew (sheets/tests/referenz/kursstammblatt.png).
#include "sheets/StammDrucken.h"
#include "sheets/tests/Stammblatthilfe.h"

#include <QImage>

using namespace velkaro;
using namespace velkaro::test;

namespace {

const QString Referenz = QStringLiteral(VELKARO_QUELLORDNER "/sheets/tests/referenz/kursstammblatt.png");

// The page as the printer got it, at 50 dpi in grey: small enough that the glyphs'
// anti-aliasing of another font build hardly counts, large enough for every line.
QImage Seitenbild(const QString& pdf, const QString& ordner) {
  QProcess p;
  const QString ziel = ordner + QStringLiteral("/seite");
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, ziel});
  p.waitForFinished(30000);
  return QImage(ziel + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

class Kursblattbild : public Stammblatttest {};

TEST_F(Kursblattbild, SeiteWieReferenz) {
  const int64_t klasse = Kursart_anlegen(QStringLiteral("Sprachen"), QStringLiteral("SP"));
  const int64_t gruppe = Kursart_anlegen(QStringLiteral("Französisch"), QStringLiteral("FR"), klasse);
  const int64_t dozent = einfuegen("dozent", {{"doz_anrede", "Frau"},
                                              {"doz_name", "Lefèvre"},
                                              {"doz_vorname", "Claire"},
                                              {"doz_strasse", "Rue 1"},
                                              {"doz_plz", "50667"},
                                              {"doz_ort", "Köln"},
                                              {"doz_telefon", "0221 4711"}});
  const int64_t kurs = einfuegen("kurse", {{"kur_kursart_id", Wert(static_cast<long long>(gruppe))},
                                           {"kur_dozent_id", Wert(static_cast<long long>(dozent))},
                                           {"kur_bezeichnung", "Konversation für Anfänger"},
                                           {"kur_nummer", "27-FR-02"},
                                           {"kur_beginndatum", "04.01.2027"},
                                           {"kur_endedatum", "22.03.2027"},
                                           {"kur_startuhrzeit", "19:00"},
                                           {"kur_endeuhrzeit", "20:30"},
                                           {"kur_ort1", "Raum 12"},
                                           {"kur_anzahl_sitzungen", 12},
                                           {"kur_wochentag", 1},
                                           {"kur_max_teilnehmer", 12},
                                           {"kur_teilnehmer_beginn_intern", 7},
                                           {"kur_teilnehmer_beginn_extern", 2},
                                           {"kur_gebühr_intern", 8500},
                                           {"kur_gebühr_extern", 9500},
                                           {"kur_gebühr_dozent", 36000},
                                           {"kur_gebühr_raum", 4000}});
  for (int i = 0; i < 5; ++i) {
    const int64_t t = einfuegen("teilnehmer", {{"tln_name", "Teilnehmer"}, {"tln_intern_extern", i % 2}});
    einfuegen("teilnahmen", {{"tna_teilnehmer_id", Wert(static_cast<long long>(t))},
                             {"tna_kurs_id", Wert(static_cast<long long>(kurs))},
                             {"tna_korrekturbetrag", i == 0 ? -1000 : 0}});
  }
  int status = 0;
  Kursstammblatt_drucken(kurs, status);
  ASSERT_EQ(status, 0);
  const QImage bild = Seitenbild(pdf, ordner.path());
  ASSERT_FALSE(bild.isNull());
  if (qEnvironmentVariableIntValue("VELKARO_REFERENZ_SCHREIBEN") == 1) {
    ASSERT_TRUE(bild.save(Referenz));
    GTEST_SKIP() << "Referenz geschrieben";
  }
  const QImage referenz = QImage(Referenz).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(referenz.isNull()) << Referenz.toStdString();
  ASSERT_EQ(bild.size(), referenz.size());
  // The footer carries the time of the print: the band below the footer rule (the
  // drawable area's last 4 mm and the margin, about 10 mm of the page) is left out.
  const int unten = bild.height() - int(10 * 50 / 25.4);
  qint64 abweichend = 0, dunkel = 0, gezaehlt = 0;
  for (int y = 0; y < unten; ++y) {
    const uchar* a = bild.constScanLine(y);
    const uchar* b = referenz.constScanLine(y);
    for (int x = 0; x < bild.width(); ++x, ++gezaehlt) {
      if (std::abs(int(a[x]) - int(b[x])) > 64) ++abweichend;
      if (b[x] < 128) ++dunkel;
    }
  }
  EXPECT_GT(dunkel, 3000); // the reference holds the drawn page, not a blank
  EXPECT_LT(abweichend, gezaehlt / 300) << abweichend << " Bildpunkte weichen ab";
}
