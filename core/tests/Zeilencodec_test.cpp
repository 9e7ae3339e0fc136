#include "core/Ansi.h"
#include "core/Zeilencodec.h"

#include <gtest/gtest.h>

using namespace velkaro;

TEST(Zeilencodec, HinUndZurueck) {
  QString leer;
  EXPECT_TRUE(Zeile_verschluesseln(leer).isEmpty());
  EXPECT_TRUE(Zeile_entschluesseln(leer).isEmpty());

  // Every character of the code page, umlauts included, comes back unchanged.
  QString alle;
  for (int c = 32; c < 256; ++c) alle.append(ansiZeichen(c));
  QString z = alle;
  const QString gespeichert = Zeile_verschluesseln(z);
  EXPECT_EQ(z, gespeichert);
  EXPECT_NE(gespeichert, alle);
  for (QChar c : gespeichert) {
    EXPECT_GE(ansiCode(c), 32); // never a line break inside a stored line
    EXPECT_NE(c, u'\n');
  }
  EXPECT_EQ(Zeile_entschluesseln(z), alle);
}

TEST(Zeilencodec, PasswortErkennen) {
  EXPECT_FALSE(Zeile_ist_verschluesselt(QStringLiteral("ab")));
  EXPECT_FALSE(Zeile_ist_verschluesselt(QStringLiteral("geheim")));
  EXPECT_FALSE(Zeile_ist_verschluesselt(QStringLiteral("~~~~")));
  QString p = QStringLiteral(" Geheim!");
  Zeile_verschluesseln(p);
  EXPECT_TRUE(Zeile_ist_verschluesselt(p));
  QString kurz = QStringLiteral("ab");
  Zeile_verschluesseln(kurz);
  EXPECT_FALSE(Zeile_ist_verschluesselt(kurz)); // one or two characters stay as they are
}
