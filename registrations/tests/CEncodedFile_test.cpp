/*
 * Checks how CEncodedFile tells a file's encoding from its leading bytes and turns the rest into
 * text. A table writes raw bytes to disk, runs them through Load and compares path, encoding
 * number and text. Two further tests cover the way back through Save, byte for byte, and the
 * exception for a file that is missing.
 */
#include "registrations/CEncodedFile.h"

#include "registrations/tests/Anmeldetestdaten.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {
// Takes int so that values above 127, such as 0xEF, can stand beside characters without a
// narrowing error.
QByteArray bytes(std::initializer_list<int> b) {
  QByteArray a;
  for (int c : b) a.append(char(c));
  return a;
}
struct Fall {
  const char* name;
  QByteArray datei;
  long encoding;
  QString text;
};
} // namespace

class Kodierung : public ::testing::TestWithParam<Fall> {};

TEST_P(Kodierung, ErkenntMarkeUndText) {
  QTemporaryDir dir;
  const QString pfad = dir.filePath(QStringLiteral("a.csv"));
  Datei_schreiben(pfad, GetParam().datei);
  CEncodedFile f;
  f.Load(pfad);
  EXPECT_EQ(f.Path, pfad);
  EXPECT_EQ(f.Encoding, GetParam().encoding);
  EXPECT_EQ(f.Text, GetParam().text);
}

// FF FE 00 00 also begins with the two-byte mark FF FE, so the longer mark has to win; FF FE 00 is
// too short for it and gives 3. Of the four bytes 00 01 F6 00 just F600 is kept.
INSTANTIATE_TEST_SUITE_P(
    Marken, Kodierung,
    ::testing::Values(
        Fall{"Utf8MitMarke", bytes({0xEF, 0xBB, 0xBF, 'K', 0xC3, 0xB6, 'l', 'n'}), 1, QStringLiteral("Köln")},
        Fall{"AnsiOhneMarke", bytes({'K', 0xF6, 'l', 'n', 0x80}), 0, QStringLiteral("Köln€")},
        Fall{"Utf8OhneMarke", bytes({'K', 0xC3, 0xB6, 'l', 'n'}), 0, QStringLiteral("Köln")},
        Fall{"Utf16LE", bytes({0xFF, 0xFE, 'K', 0, 0xF6, 0, 'l', 0}), 3, QStringLiteral("Köl")},
        Fall{"Utf16BEUngeradeLetztesByteFaellt", bytes({0xFE, 0xFF, 0, 'K', 0, 0xF6, 0}), 2, QStringLiteral("Kö")},
        Fall{"Vierbytig_BE_nur_untere16Bit", bytes({0, 0, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}), 4,
             QString(QChar(0xF600))},
        Fall{"Vierbytig_LE_vor_Utf16LE", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0xDF, 0, 0, 0, 1}), 5,
             QStringLiteral("Aß")},
        Fall{"NurMarke", bytes({0xFE, 0xFF}), 2, QString()}, Fall{"Leer", QByteArray(), 0, QString()},
        Fall{"KuerzerAlsVierbyteMarke", bytes({0xFF, 0xFE, 0}), 3, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Kodierung, LadenUndSpeichernGibtDieDateiByteGleichZurueck) {
  QTemporaryDir dir;
  const QString text = QStringLiteral("Grüße;Straße\r\nÄ€");
  for (long art : {1L, 2L, 3L, 4L, 5L}) {
    const QString pfad = dir.filePath(QStringLiteral("k%1.txt").arg(art));
    const QByteArray original = CEncodedFile::kodieren(text, art);
    Datei_schreiben(pfad, original);
    CEncodedFile f;
    f.Load(pfad);
    ASSERT_EQ(f.Encoding, art);
    ASSERT_EQ(f.Text, text);
    // Emptied first, so that the comparison below sees what Save wrote and not the bytes left from
    // before.
    Datei_schreiben(pfad, "");
    f.Save();
    QFile zurueck(pfad);
    ASSERT_TRUE(zurueck.open(QIODevice::ReadOnly));
    EXPECT_EQ(zurueck.readAll(), original) << art;
  }
}

TEST(Kodierung, FehlendeDateiIstEinDateifehler) {
  CEncodedFile f;
  EXPECT_THROW(f.Load(QStringLiteral("/nicht/da.csv")), DateiFehler);
}
