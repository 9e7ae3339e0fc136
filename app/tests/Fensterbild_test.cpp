// The picture tool of scripts/screenshot.sh draws each named window of a demo facility.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int Lauf(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(programm, argumente);
  if (!p.waitForFinished(120000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

TEST(Fensterbild, jedesBenannteFensterWirdGezeichnet) {
  QTemporaryDir ordner;
  const QString demo = ordner.filePath(QStringLiteral("demo"));
  ASSERT_EQ(Lauf(QStringLiteral(VELKARO_EINRICHTEN), {demo, QStringLiteral("--demo")}), 0);
  for (const char* name : {"kursbearbeitung", "kurswahl", "teilnehmer", "dozenten", "listenvorschau"}) {
    const QString bild = ordner.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    ASSERT_EQ(Lauf(QStringLiteral(VELKARO_FENSTERBILD), {demo, QString::fromLatin1(name), bild}), 0) << name;
    const QImage b(bild);
    ASSERT_FALSE(b.isNull()) << name;
    EXPECT_GT(b.width(), 400) << name;
    // A drawn window, not an empty area: many different colours.
    QSet<QRgb> farben;
    for (int y = 0; y < b.height(); y += 4)
      for (int x = 0; x < b.width(); x += 4) farben.insert(b.pixel(x, y));
    EXPECT_GT(farben.size(), 20) << name;
  }
  EXPECT_NE(Lauf(QStringLiteral(VELKARO_FENSTERBILD), {demo, QStringLiteral("gibtesnicht"), ordner.filePath("x.png")}),
            0);
}

TEST(Fensterbild, keinFensterSchneidetBeschriftungOderWertAb) {
  QTemporaryDir ordner;
  const QString demo = ordner.filePath(QStringLiteral("demo"));
  ASSERT_EQ(Lauf(QStringLiteral(VELKARO_EINRICHTEN), {demo, QStringLiteral("--demo")}), 0);
  // Every window of the program, each caption and value measured in the installed font;
  // the tool names what is cut on the error channel and ends with 3.
  const QString bilder = ordner.filePath(QStringLiteral("bilder"));
  EXPECT_EQ(
      Lauf(QStringLiteral(VELKARO_FENSTERBILD), {QStringLiteral("--pruefen"), demo, QStringLiteral("alle"), bilder}), 0);
  const QStringList gezeichnet = QDir(bilder).entryList({QStringLiteral("*.png")});
  EXPECT_GE(gezeichnet.size(), 28) << gezeichnet.join(u' ').toStdString();
  for (const char* name : {"datentraeger", "datenintegritaet", "kurslisten", "einrichtungswahl", "teilnehmer"})
    EXPECT_TRUE(gezeichnet.contains(QString::fromLatin1(name) + QStringLiteral(".png"))) << name;
  // Every lock a window took (the direct debit takes the whole area) was given back:
  // the lock files of the facilities hold their header and nothing else.
  for (const QString& einrichtung : QDir(demo).entryList({QStringLiteral("E0*")}, QDir::Dirs)) {
    if (einrichtung == QStringLiteral("E000")) continue;
    QFile netz(QDir(demo).filePath(einrichtung + QStringLiteral("/netz.dat")));
    if (!netz.open(QIODevice::ReadOnly)) continue;
    QStringList zeilen;
    for (const QByteArray& z : netz.readAll().split('\n'))
      if (!z.trimmed().isEmpty() && z.trimmed() != "[Datensatzsperren]") zeilen << QString::fromLatin1(z.trimmed());
    EXPECT_TRUE(zeilen.isEmpty()) << einrichtung.toStdString() << ": " << zeilen.join(u'|').toStdString();
  }
}

} // namespace
