/*
 * Tests how a printer is chosen, remembered and shown. The choice lives in G.Druckername and is
 * stored in drucker.dat, one line for each pair of workstation and user. A replaceable function
 * supplies the printer list, so most tests run on two invented printers and need no hardware. The
 * dialog tests then check that the labels follow the selection, what appears when there is no
 * printer, and how a real queue is displayed.
 */
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/tests/support/Druckserver.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "shell/Drucker.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
// The list function is set outside the fixture object and would outlive it, so TearDown() takes it
// back. Setting an empty function means "use the system's printers", which the queue test relies
// on as well.
class DruckerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Druckerliste_setzen([] {
      // The last three numbers are the codes for paper size, tray and print quality. For Etiketten
      // 256 and 4 appear in the dialog as "Benutzerdefiniert" and "manuelle Einzelblättern".
      return std::vector<Druckerinfo>{{"Laser Buero", "HP LaserJet", "usb://1", 9, 7, -4},
                                      {"Etiketten", "Zebra", "lpd://2", 256, 4, 0}};
    });
  }
  void TearDown() override { Druckerliste_setzen({}); }
  // A missing or unreadable file counts as no lines, so the size checks in the tests report it.
  QStringList datei() const { return Ansi_Zeilen_lesen(G.Programmordner + "drucker.dat").value_or(QStringList{}); }
  test::Testinstallation inst;
};
} // namespace

// Workstation and user together are the key. After the heading, a line holds a running number, the
// workstation, the user, a 1, the printer in capitals, and date and time, separated by tabs.
TEST_F(DruckerTest, SpeichernErsetztDieZeileDesPlatzesUndBenutzers) {
  G.Druckername = "Laser Buero";
  Druckerwahl_speichern();
  QStringList z = datei();
  ASSERT_EQ(z.size(), 2);
  EXPECT_EQ(z[0], u"[eingestellte Drucker]");
  EXPECT_TRUE(z[1].startsWith(u"1\tPLATZ1\tTESTER\t1\tLASER BUERO\t26.12.2026\t")) << z[1].toStdString();

  // Another user here, and the same user elsewhere, keep their lines.
  G.Benutzername = "ANDERE";
  G.Druckername = "Etiketten";
  Druckerwahl_speichern();
  G.Benutzername = "TESTER";
  G.Arbeitsplatz = "PLATZ2";
  Druckerwahl_speichern();
  // The same pair in small letters must find the first line. That line is taken out and the new
  // one goes to the end, so the numbers are given afresh: ANDERE becomes 1, PLATZ2 becomes 2 and
  // the changed entry 3. With the heading this makes four lines, not five.
  G.Arbeitsplatz = "platz1";
  G.Benutzername = "tester";
  G.Druckername = "Etiketten";
  Druckerwahl_speichern();
  z = datei();
  ASSERT_EQ(z.size(), 4);
  EXPECT_TRUE(z[1].startsWith(u"1\tPLATZ1\tANDERE\t"));
  EXPECT_TRUE(z[2].startsWith(u"2\tPLATZ2\tTESTER\t"));
  EXPECT_TRUE(z[3].startsWith(u"3\tPLATZ1\tTESTER\t1\tETIKETTEN\t"));
  // Read as raw bytes because the line reader would hide the line ends; four of them show that the
  // last line is closed too.
  QFile roh(G.Programmordner + "drucker.dat");
  ASSERT_TRUE(roh.open(QIODevice::ReadOnly));
  EXPECT_EQ(roh.readAll().count("\r\n"), 4);
}

// The second entry has the right user but the wrong workstation and must be ignored. The name is
// cleared beforehand, so the result can only come from the file or the list.
TEST_F(DruckerTest, VoreinstellenUndWaehlen) {
  test::Meldungsrekorder rekorder;
  Ansi_Zeilen_schreiben(G.Programmordner + "drucker.dat",
                        {"[eingestellte Drucker]", "1\tPLATZ1\tTESTER\t1\tLASER BUERO\t01.01.2026\t10:00:00",
                         "2\tPLATZ9\tTESTER\t1\tETIKETTEN\t01.01.2026\t10:00:00"});
  int fehler = 0;
  G.Druckername.clear();
  Drucker_voreinstellen(fehler);
  EXPECT_EQ(fehler, 0);
  EXPECT_EQ(G.Druckername, u"Laser Buero"); // found without regard to case
  EXPECT_TRUE(rekorder.meldungen().empty());

  // WEG is not in the printer list. That is no error for the program: a usable printer stays set
  // and one message names user and workstation.
  Ansi_Zeilen_schreiben(G.Programmordner + "drucker.dat",
                        {"[eingestellte Drucker]", "1\tPLATZ1\tTESTER\t1\tWEG\t01.01.2026\t10:00:00"});
  Drucker_voreinstellen(fehler);
  EXPECT_EQ(G.Druckername, u"Laser Buero");
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            u"Der voreingestellte Drucker für\n\nBenutzer\tTESTER\nArbeitsplatz\tPLATZ1\n\nexistiert "
            u"nicht mehr. Es wird daher der Standarddrucker weiter verwendet.");
  EXPECT_EQ(rekorder.meldungen()[0].stil, 48);

  bool gefunden = true;
  // Starts above zero so that the reset on a change of printer can be seen.
  G.Seitenzaehler = 5;
  Drucker_waehlen("etiketten", gefunden);
  EXPECT_TRUE(gefunden);
  EXPECT_EQ(G.Druckername, u"Etiketten");
  EXPECT_EQ(G.Seitenzaehler, 0);
  // An unknown name reports false and leaves the printer chosen before in place.
  Drucker_waehlen("PDF", gefunden);
  EXPECT_FALSE(gefunden);
  EXPECT_EQ(G.Druckername, u"Etiketten");
}

// Codes without a name do not all give the same answer: tray 12 and paper 42 yield an empty text,
// tray 15 "nicht definiert" and quality 300 "default".
TEST_F(DruckerTest, Codetabellen) {
  EXPECT_EQ(papierschacht(12), u"");
  EXPECT_EQ(papierschacht(15), u"nicht definiert");
  EXPECT_EQ(papierschacht(4), u"manuelle Einzelblättern");
  EXPECT_EQ(papierformat(42), u"");
  EXPECT_EQ(papierformat(9), u"DIN A4, 210 x 297 mm");
  EXPECT_EQ(papierformat(41), u"Deutsch Legal-Durchschlag, 8 1/2 x 13 Zoll");
  EXPECT_EQ(papierformat(256), u"Benutzerdefiniert");
  EXPECT_EQ(druckqualitaet(300), u"default");
  EXPECT_EQ(druckqualitaet(-4), u"Hohe Auflösung");
}

TEST_F(DruckerTest, Dialog) {
  // This fixture creates no application object for the suite, so the tests that open a dialog ask
  // for it themselves.
  test::Testanwendung();
  G.Druckername = "Etiketten";
  Drucker dlg;
  dlg.show();
  auto* combo = dlg.findChild<QComboBox*>("Combo1");
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentText(), u"Etiketten");
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1(3)")->text(), u"Benutzerdefiniert");
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1(4)")->text(), u"manuelle Einzelblättern");
  EXPECT_FALSE(dlg.findChild<QLabel*>("LabelKeinDrucker")->isVisible());
  // Changing the selection must refresh the labels at once, before OK is pressed.
  combo->setCurrentIndex(0);
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1(1)")->text(), u"HP LaserJet");
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1(5)")->text(), u"Hohe Auflösung");
  dlg.findChild<QPushButton*>("Command2")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(G.Druckername, u"Laser Buero");
  // Heading plus one entry: OK has also written the choice to drucker.dat.
  EXPECT_EQ(datei().size(), 2);

  Druckerliste_setzen([] { return std::vector<Druckerinfo>{}; });
  Drucker leer;
  leer.show();
  EXPECT_TRUE(leer.findChild<QLabel*>("LabelKeinDrucker")->isVisible());
}

// Runs only where Druckerliste() is empty, since otherwise the reports would not go to a PDF file.
// The tooltip of the symbol and the dialog's hint must name the same folder.
TEST_F(DruckerTest, OhneDruckerNennenSymbolUndDialogDiePDFDatei) {
  test::Testanwendung();
  if (!Druckerliste().isEmpty()) GTEST_SKIP() << "this system has a printer";
  // Every job gets its own file in the workstation's temp folder.
  const QString pdf = QStringLiteral("PDF-Datei im Ordner ") + QDir::toNativeSeparators(G.Tempordner);
  // Also when the chosen printer is gone: the tooltip names where the reports go now.
  G.Druckername = QStringLiteral("Laser Buero");
  EXPECT_EQ(Druckersymbol_Tipp(), QStringLiteral("Druckerkonfiguration / aktueller Drucker ") + pdf +
                                      QStringLiteral(" (statt des nicht mehr vorhandenen Druckers Laser Buero)"));
  // With no printer chosen there is nothing to call missing, so the tooltip ends after the folder.
  G.Druckername.clear();
  EXPECT_EQ(Druckersymbol_Tipp(), QStringLiteral("Druckerkonfiguration / aktueller Drucker ") + pdf);
  Druckerliste_setzen([] { return std::vector<Druckerinfo>{}; });
  Drucker dlg;
  dlg.show();
  auto* hinweis = dlg.findChild<QLabel*>("LabelKeinDrucker");
  EXPECT_TRUE(hinweis->isVisible());
  EXPECT_EQ(hinweis->toolTip(), pdf);
  G.Druckername.clear();
}

// With a real printer queue the dialog shows where the queue sends its jobs under
// "Anschluß".
TEST_F(DruckerTest, AnschlussIstDasGeraetDerWarteschlange) {
  test::Testanwendung();
  test::Druckserver server;
  if (!server.laeuft()) GTEST_SKIP() << "kein CUPS-Scheduler: " << server.grund().toStdString();
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Buero_A4"))) << server.grund().toStdString();
  // Takes away the fixture's two invented printers; otherwise the dialog could not list the queue
  // just created.
  Druckerliste_setzen({});
  G.Druckername = QStringLiteral("Buero_A4");
  Drucker dlg;
  dlg.show();
  EXPECT_EQ(dlg.findChild<QComboBox*>("Combo1")->currentText(), u"Buero_A4");
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1(2)")->text(), server.geraet(QStringLiteral("Buero_A4")));
  EXPECT_NE(dlg.findChild<QLabel*>("Label1(2)")->text(), u"Raum 12"); // the queue's location
  G.Druckername.clear();
}
