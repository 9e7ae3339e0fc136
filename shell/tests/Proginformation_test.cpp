/*
 * Builds the information dialog under different installation states and reads its labels by object
 * name. The dialog takes in the version data and the logo while it is constructed, so each test
 * prepares the files and settings first and then creates a new dialog. The version test runs once
 * without a server entry and once with a local directory in its place.
 */
#include "core/AussenProgramme.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Proginformation.h"
#include "shell/Symbole.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;

TEST(Proginformation, ZeigtVersionUndAbfrage) {
  test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  {
    // No version server is entered yet, so both version labels show the fallback text, and Label9
    // stays in the green style.
    Proginformation ohneNetz;
    EXPECT_EQ(ohneNetz.findChild<QLabel*>("Label9")->text(), u"Version k.A.");
    EXPECT_EQ(ohneNetz.findChild<QLabel*>("Label10")->text(), u"Version k.A.");
    EXPECT_TRUE(ohneNetz.findChild<QLabel*>("Label9")->styleSheet().contains("0, 128, 0"));
    EXPECT_EQ(ohneNetz.findChild<QLabel*>("lblVersion")->text(), "Version " + Programmversion_Text());
    EXPECT_EQ(ohneNetz.findChild<QLabel*>("lblDescription")->text(), u"Kurs-Verwaltungssoftware  -  mehrplatzfähig");
  }
  // One revision behind the latest version, but above the minimum.
  const QString server = G.Programmordner + "server/";
  QDir().mkpath(server + "versioncheck");
  // The first line is the latest version, the second the minimum. If the program were 7.1.3, the
  // first line would be 7.1.4: Label9 turns to 128, 0, 0 for being behind, while Label10 keeps 0,
  // 128, 0 because 7.0.0 is reached.
  Ansi_Zeilen_schreiben(server + "versioncheck/Velkaro.QVT", {QStringLiteral("%1.%2.%3")
                                                                  .arg(Programmversion_Haupt())
                                                                  .arg(Programmversion_Neben())
                                                                  .arg(Programmversion_Revision() + 1),
                                                              "7.0.0"});
  INI_schreiben("Internet", "Versionsserver", "file://" + server, Installationsdatei());
  Proginformation box;
  EXPECT_TRUE(box.findChild<QLabel*>("Label9")->styleSheet().contains("128, 0, 0"));
  EXPECT_TRUE(box.findChild<QLabel*>("Label10")->styleSheet().contains("0, 128, 0"));
  EXPECT_EQ(box.findChild<QLabel*>("Label10")->text(), u"Version 7.0.0");

  // Answers the external call in place of a real program, reporting that none was found. The empty
  // responder set after the click keeps this answer out of later tests.
  Aussenantworter_setzen([](const Aussenauftrag&) { return static_cast<int>(AussenKeinProgramm); });
  box.findChild<QPushButton*>("cmdSysInfo")->click();
  Aussenantworter_setzen({});
  // Comparing the whole list also proves that building the two dialogs raised no message, and it
  // makes the access to entry 0 below valid.
  ASSERT_EQ(rekorder.texte(), QStringList{"System-Informationen sind augenblicklich nicht verfügbar."});
  EXPECT_EQ(rekorder.meldungen()[0].stil, 0);
}

TEST(Proginformation, ZeigtDasProgrammlogoOhneEigenesLogo) {
  test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  // Both images are brought to the same format, because QImage treats different formats as unequal
  // even when the pixels look alike.
  const QImage erwartet =
      Programmlogo().scaledToWidth(120, Qt::SmoothTransformation).toImage().convertToFormat(QImage::Format_ARGB32);
  {
    Proginformation box;
    const QPixmap bild = box.findChild<QLabel*>("Image1")->pixmap();
    // Two null images would compare equal, so the picture has to be present before the comparison
    // means anything.
    ASSERT_FALSE(bild.isNull());
    EXPECT_EQ(bild.toImage().convertToFormat(QImage::Format_ARGB32), erwartet);
  }
  // The installation's own logo.png takes its place.
  QImage eigenes(60, 30, QImage::Format_RGB32);
  eigenes.fill(Qt::red);
  ASSERT_TRUE(eigenes.save(G.Programmordner + "logo.png"));
  Proginformation box;
  const QImage bild = box.findChild<QLabel*>("Image1")->pixmap().toImage();
  // A 60 x 30 picture scaled to width 120 becomes 120 x 60, so pixel (60, 30) lies in its middle,
  // away from the edges.
  EXPECT_EQ(bild.width(), 120);
  EXPECT_EQ(QColor(bild.pixel(60, 30)), QColor(Qt::red));
}
