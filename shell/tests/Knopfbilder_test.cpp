#include "core/Formhilfen.h"
#include "courses/Kursbearbeitung.h"
#include "shell/Fensteranmeldung.h"
#include "core/tests/support/Testinstallation.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
// How many pixels of the picture are drawn (not transparent).
int gezeichnet(const QImage& b) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) n += qAlpha(b.pixel(x, y)) > 0;
  return n;
}
} // namespace

TEST(Knopfbilder, BildknoepfeDesKursformularsZeigenIhreBilder) {
  test::Testanwendung();
  test::Testinstallation installation;
  Fenster_anmelden();
  Kursbearbeitung k;
  QList<QImage> bilder;
  for (const char* name : {"Command8", "Command16", "Command3"}) {
    auto* knopf = k.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(knopf, nullptr) << name;
    EXPECT_TRUE(knopf->text().isEmpty()) << name;
    const QImage an = knopf->icon().pixmap(knopf->iconSize(), QIcon::Normal).toImage();
    const QImage aus = knopf->icon().pixmap(knopf->iconSize(), QIcon::Disabled).toImage();
    // A picture that fills a good part of its square, greyed while the button is off.
    EXPECT_GT(gezeichnet(an), an.width() * an.height() / 2) << name;
    EXPECT_NE(an, aus) << name;
    EXPECT_GE(knopf->minimumWidth(), knopf->iconSize().width()) << name;
    for (const QImage& b : bilder) EXPECT_NE(b, an) << name;
    bilder << an;
  }
}
