// The finance list dialog: opening state, period rules, checks of the inputs, and the
// three buttons on the facility of known sums.
#include "Finanzbestand.h"
#include "billing/FinanzListen.h"
#include "core/Fenster.h"
#include "core/Meldungen.h"
#include "output/Anzeige.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class FinanzListenTest : public Finanzbestand {
protected:
  // The mode has to be in G before the dialog is built, as it decides which list type is
  // preselected; 0 leaves the type open. The window is made active because the tests check the
  // focus and events that depend on it.
  std::unique_ptr<FinanzListen> oeffnen(int aufrufmodus) {
    G.Aufrufmodus_Listen = aufrufmodus;
    auto d = std::make_unique<FinanzListen>();
    d->show();
    QApplication::setActiveWindow(d.get());
    return d;
  }
  // The folder is joined without a separator, so it has to end with one.
  QString exportpfad(const QString& name) const { return G.Einrichtungsordner + QStringLiteral("Export/") + name; }
  QStringList texte() const { return meldungen.texte(); }
};

TEST_F(FinanzListenTest, OeffnetMitHeutigemMonatQuartalUndJahr) {
  // Set before the dialog opens, since month, quarter and years are derived from it: month 11 lies
  // in the fourth quarter, and the year boxes run from two years before to two years after 2021.
  G.Tagesdatum = QStringLiteral("15.11.2021");
  auto d = oeffnen(Listentyp::Umsatznachweis);
  EXPECT_EQ(d->windowTitle(), u"Finanzlisten");
  EXPECT_EQ(d->Combo4->currentText(), u"Umsatznachweis");
  EXPECT_EQ(d->Combo4->currentData().toInt(), 2);
  EXPECT_TRUE(d->Command4->isEnabled());
  EXPECT_EQ(d->Combo1->currentText(), u"November");
  EXPECT_EQ(d->Combo3->currentText(), u"IV. Quartal");
  EXPECT_EQ(d->Combo3->itemText(1), u"II. Quratal");
  for (QComboBox* jahr : d->Combo2) {
    EXPECT_EQ(jahr->currentText(), u"2021");
    ASSERT_EQ(jahr->count(), 5);
    EXPECT_EQ(jahr->itemText(0), u"2019");
    EXPECT_EQ(jahr->itemText(4), u"2023");
  }
  EXPECT_TRUE(d->Text1[0]->text().isEmpty());
  EXPECT_TRUE(d->Text1[1]->text().isEmpty());
  EXPECT_EQ(d->Zeitraumart(), Zeitraumart::Monat);
  // Only the inputs of the chosen row are open; the focus stands in its first one.
  EXPECT_TRUE(d->Combo1->isEnabled());
  EXPECT_TRUE(d->Combo2[0]->isEnabled());
  EXPECT_FALSE(d->Combo3->isEnabled());
  EXPECT_FALSE(d->Combo2[1]->isEnabled());
  EXPECT_FALSE(d->Combo2[2]->isEnabled());
  EXPECT_FALSE(d->Text1[0]->isEnabled());
  EXPECT_EQ(d->focusWidget(), d->Combo1);
  // Choosing another row has to close the inputs of the old one and open its own.
  d->Option1[3]->setChecked(true);
  EXPECT_FALSE(d->Combo1->isEnabled());
  EXPECT_TRUE(d->Text1[0]->isEnabled());
  EXPECT_TRUE(d->Text1[1]->isEnabled());

  // The finance overview is never exported: its button is off, with the disabled picture.
  auto u = oeffnen(Listentyp::Finanzuebersicht);
  EXPECT_EQ(u->Combo4->currentText(), u"Finanzübersicht");
  EXPECT_FALSE(u->Command4->isEnabled());
  auto* bild = u->findChild<QLabel*>(QStringLiteral("Picture4"));
  ASSERT_NE(bild, nullptr);
  // The picture changes together with the button: number 6 while export is off, 5 while it is
  // possible.
  EXPECT_EQ(bild->property("Bildnummer").toInt(), 6);
  u->Combo4->setCurrentIndex(0);
  EXPECT_TRUE(u->Command4->isEnabled());
  EXPECT_EQ(bild->property("Bildnummer").toInt(), 5);
  u->Combo4->setCurrentIndex(2);
  // Called directly, past the disabled button: the method itself has to refuse the overview,
  // without even asking.
  u->Exportieren();
  EXPECT_TRUE(meldungen.meldungen().empty());
}

struct Zeitraumfall {
  const char* name;
  int art;
  // Counted from zero, so 1 is February or the second quarter.
  int auswahl;        // month or quarter position
  const char* jahr;   // year box of the row
  const char* beginn; // free period
  const char* ende;
  bool angenommen;
  // Read only when the input is accepted; refused cases leave them at 0.
  int32_t von, bis;
  // Null for a free period, which has no year box.
  const char* jahr_danach; // the year box after the check
};

TEST_F(FinanzListenTest, ZeitraumRegeln) {
  // February covers the leap year rule: 1900 can be divided by 100 but not by 400 and has 28 days,
  // 2000 has 29. Two-digit years are completed, and dates may come with commas or without any
  // separator. A period of a single day is allowed, one that ends before it begins is not.
  const Zeitraumfall faelle[] = {
      {"Februar 1900", Zeitraumart::Monat, 1, "1900", "", "", true, 19000201, 19000228, "1900"},
      {"Februar 2000", Zeitraumart::Monat, 1, "2000", "", "", true, 20000201, 20000229, "2000"},
      {"Februar 2024", Zeitraumart::Monat, 1, "2024", "", "", true, 20240201, 20240229, "2024"},
      {"Februar 2023", Zeitraumart::Monat, 1, "2023", "", "", true, 20230201, 20230228, "2023"},
      {"April", Zeitraumart::Monat, 3, "2024", "", "", true, 20240401, 20240430, "2024"},
      {"Dezember", Zeitraumart::Monat, 11, "2024", "", "", true, 20241201, 20241231, "2024"},
      {"II. Quartal", Zeitraumart::Quartal, 1, "2024", "", "", true, 20240401, 20240630, "2024"},
      {"IV. Quartal", Zeitraumart::Quartal, 3, "2023", "", "", true, 20231001, 20231231, "2023"},
      {"Jahr 21", Zeitraumart::Kalenderjahr, 0, "21", "", "", true, 20210101, 20211231, "2021"},
      {"Monat im Jahr 21", Zeitraumart::Monat, 0, "21", "", "", true, 20210101, 20210131, "2021"},
      {"Jahr 3000", Zeitraumart::Kalenderjahr, 0, "3000", "", "", false, 0, 0, "3000"},
      {"Jahr leer", Zeitraumart::Quartal, 0, "", "", "", false, 0, 0, ""},
      {"Zeitraum", Zeitraumart::Zeitraum, 0, "", "1,3,21", "310321", true, 20210301, 20210331, nullptr},
      {"ein Tag", Zeitraumart::Zeitraum, 0, "", "01.12.2021", "01.12.2021", true, 20211201, 20211201, nullptr},
      {"Beginn nach Ende", Zeitraumart::Zeitraum, 0, "", "31.12.2021", "01.12.2021", false, 0, 0, nullptr},
      {"leer", Zeitraumart::Zeitraum, 0, "", "", "", false, 0, 0, nullptr},
      {"Ende falsch", Zeitraumart::Zeitraum, 0, "", "01.02.2024", "30.02.2024", false, 0, 0, nullptr},
  };
  G.Tagesdatum = QStringLiteral("15.11.2021");
  for (const Zeitraumfall& f : faelle) {
    SCOPED_TRACE(f.name);
    // A new dialog for each case, so that no year or date of the previous one carries over.
    auto d = oeffnen(Listentyp::Sollstellungsnachweis);
    // The kinds of period count from 1, the option buttons and year boxes from 0. The free period
    // is button 3 and has no year box at that index, hence the null pointer below.
    d->Option1[f.art - 1]->setChecked(true);
    QComboBox* jahr = f.art == Zeitraumart::Zeitraum ? nullptr : d->Combo2[f.art - 1];
    if (f.art == Zeitraumart::Monat) d->Combo1->setCurrentIndex(f.auswahl);
    if (f.art == Zeitraumart::Quartal) d->Combo3->setCurrentIndex(f.auswahl);
    if (jahr) jahr->setCurrentText(QString::fromUtf8(f.jahr));
    d->Text1[0]->setText(QString::fromUtf8(f.beginn));
    d->Text1[1]->setText(QString::fromUtf8(f.ende));
    const size_t vorher = meldungen.meldungen().size();
    Finanzlistenparameter p{};
    // Neither of the two possible results, so a check that does not set the status is noticed.
    int status = -1;
    // The kind of period is returned for refused input too; whether it was accepted is told by the
    // status alone.
    EXPECT_EQ(d->Eingaben_pruefen(p, status), f.art);
    EXPECT_EQ(status, f.angenommen ? 0 : 1);
    EXPECT_EQ(meldungen.meldungen().size(), vorher + (f.angenommen ? 0 : 1));
    if (jahr && f.jahr_danach) {
      EXPECT_EQ(jahr->currentText(), QString::fromUtf8(f.jahr_danach));
    }
    if (!f.angenommen) {
      EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
      continue;
    }
    // The check has already entered the list type. The period is read after
    // Finanzliste_SQL_bilden, which is called for accepted input only.
    EXPECT_EQ(p[1], Listentyp::Sollstellungsnachweis);
    d->Finanzliste_SQL_bilden(p);
    EXPECT_EQ(p[2], f.von);
    EXPECT_EQ(p[3], f.bis);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[5], 0);
  }
}

TEST_F(FinanzListenTest, AbgewieseneEingabenMitMeldungUndFokus) {
  // One dialog goes through the refusals in turn: each step puts right what was refused before and
  // then breaks the next input, so the message can be traced to a single cause.
  auto d = oeffnen(0);
  Finanzlistenparameter p{};
  int status = 0;
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(texte().back(), u"Bitte definieren Sie den Listentyp.");
  EXPECT_EQ(d->focusWidget(), d->Combo4);

  d->Combo4->setCurrentIndex(1);
  // Index -1 clears the selection, a state the box does not have after opening.
  d->Combo1->setCurrentIndex(-1);
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(texte().back(), u"Bitte definieren Sie dem Auswertemonat.");
  EXPECT_EQ(d->focusWidget(), d->Combo1);

  d->Option1[1]->setChecked(true);
  d->Combo3->setCurrentIndex(-1);
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(texte().back(), u"Bitte definieren Sie das Quartal.");
  EXPECT_EQ(d->focusWidget(), d->Combo3);

  d->Option1[2]->setChecked(true);
  // An allowed list entry is not required here, as the box takes free text; the year is refused
  // for lying outside the accepted range.
  d->Combo2[2]->setCurrentText(QStringLiteral("2101"));
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(texte().back(), G.Meldung_Jahresfehler);
  EXPECT_EQ(d->focusWidget(), d->Combo2[2]);

  d->Option1[3]->setChecked(true);
  // Both date fields are still empty, and the first of them gets the focus.
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(texte().back(), G.Meldung_Datumsfehler);
  EXPECT_EQ(d->focusWidget(), d->Text1[0]);
  d->Text1[0]->setText(QStringLiteral("31.12.2021"));
  d->Text1[1]->setText(QStringLiteral("01.12.2021"));
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(d->focusWidget(), d->Text1[0]);

  // Qt does not let the checked button of an exclusive group be unchecked, so this has to be
  // switched off before no option at all can be chosen.
  d->Option1[3]->setAutoExclusive(false);
  d->Option1[3]->setChecked(false);
  d->Eingaben_pruefen(p, status);
  EXPECT_EQ(texte().back(), u"Bitte definieren Sie den Auswertezeitraum.");
  // One message for each of the seven refusals above: type, month, quarter, year, empty date,
  // reversed period and no period chosen.
  EXPECT_EQ(meldungen.meldungen().size(), 7u);
  for (const auto& m : meldungen.meldungen()) EXPECT_EQ(m.stil, Kritisch);
}

TEST_F(FinanzListenTest, FelderPruefenBeimVerlassenUndEnterGehtWeiter) {
  auto d = oeffnen(Listentyp::Sollstellungsnachweis);
  // A year box takes digits only and completes the year when it is left.
  d->Combo2[0]->setFocus();
  d->Combo2[0]->setCurrentText(QString());
  // Real key events are needed, because setCurrentText does not pass through the filter that drops
  // the letter.
  QTest::keyClicks(d->Combo2[0], QStringLiteral("2a1"));
  EXPECT_EQ(d->Combo2[0]->currentText(), u"21");
  QTest::keyClick(d->Combo2[0], Qt::Key_Return);
  // The year is the last input of the month row, so Enter goes on to the button. Leaving the box
  // is what turns 21 into 2021.
  EXPECT_EQ(d->focusWidget(), d->Command3);
  EXPECT_EQ(d->Combo2[0]->currentText(), u"2021");
  EXPECT_TRUE(meldungen.meldungen().empty());

  d->Combo2[0]->setFocus();
  d->Combo2[0]->setCurrentText(QStringLiteral("1899"));
  // Moving the focus away starts the check, which refuses 1899 and pulls the focus back into the
  // box.
  d->Combo1->setFocus();
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_EQ(texte().back(), G.Meldung_Jahresfehler);
  EXPECT_EQ(d->focusWidget(), d->Combo2[0]);
  // A valid year before moving on; otherwise leaving the box would raise the message again and
  // upset the counts below.
  d->Combo2[0]->setCurrentText(QStringLiteral("2024"));

  // Date fields: "," becomes ".", a short date is completed, a wrong one is refused.
  d->Option1[3]->setChecked(true);
  d->Text1[0]->setFocus();
  // The commas become points and the x is dropped while typing; the day, month and year are filled
  // up when the field is left.
  QTest::keyClicks(d->Text1[0], QStringLiteral("1,2,24x"));
  EXPECT_EQ(d->Text1[0]->text(), u"1.2.24");
  QTest::keyClick(d->Text1[0], Qt::Key_Return);
  EXPECT_EQ(d->focusWidget(), d->Text1[1]);
  EXPECT_EQ(d->Text1[0]->text(), u"01.02.2024");
  QTest::keyClicks(d->Text1[1], QStringLiteral("30.02.2024"));
  QTest::keyClick(d->Text1[1], Qt::Key_Return);
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(texte().back(), G.Meldung_Datumsfehler);
  EXPECT_EQ(d->focusWidget(), d->Text1[1]);
  // A refused date stays as it was typed, so that it can be corrected.
  EXPECT_EQ(d->Text1[1]->text(), u"30.02.2024");
  // Enter in the last input of the row leads to "An&zeigen".
  d->Text1[1]->setText(QStringLiteral("29.02.2024"));
  QTest::keyClick(d->Text1[1], Qt::Key_Return);
  EXPECT_EQ(d->focusWidget(), d->Command3);
  EXPECT_EQ(meldungen.meldungen().size(), 2u);
}

TEST_F(FinanzListenTest, ExportUnterDemNamenDesZeitraums) {
  // The name is made of the list type and both ends of the period. The overview, type 3, gets an
  // empty name because it is not exported.
  EXPECT_EQ(Exportdateiname(Zeitraum(1, 20200101, 20200131)), u"SollNachweis_20200101_20200131.dat");
  EXPECT_EQ(Exportdateiname(Zeitraum(2, 20200101, 20200131)), u"UmsatzNachweis_20200101_20200131.dat");
  EXPECT_TRUE(Exportdateiname(Zeitraum(3, 20200101, 20200131)).isEmpty());

  auto d = oeffnen(Listentyp::Umsatznachweis);
  d->Combo1->setCurrentIndex(0);
  d->Combo2[0]->setCurrentText(QStringLiteral("2024"));
  // No answer is queued, yet the export runs: the recorder agrees to the question by itself.
  d->Command4->click();
  const QString pfad = exportpfad(QStringLiteral("UmsatzNachweis_20240101_20240131.dat"));
  ASSERT_EQ(meldungen.meldungen().size(), 2u) << texte().join(u'|').toStdString();
  EXPECT_EQ(texte()[0], u"Möchten Sie die Finanzliste exportieren?");
  EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
  EXPECT_EQ(texte()[1], QStringLiteral("Die Liste wurde exportiert. ") + Exportmeldung(pfad, 0));
  EXPECT_EQ(meldungen.meldungen()[1].stil, Information);
  const auto zeilen = Exportzeilen(pfad);
  // Title, period, captions, four participants and the total.
  ASSERT_EQ(zeilen.size(), 8u);
  EXPECT_EQ(zeilen.back().value(2), u"-420,00");

  // Declining to overwrite ends without a message; the file stays as it was.
  QFile::resize(pfad, 10);
  // The first answer agrees to the export, the second declines to overwrite. The file was cut to
  // 10 bytes beforehand, so its size shows whether it was written again.
  meldungen.antworten({AntwortJa, AntwortNein});
  d->Command4->click();
  ASSERT_EQ(meldungen.meldungen().size(), 4u);
  EXPECT_TRUE(texte()[3].startsWith(QStringLiteral("Im Exportverzeichnis existiert bereits")));
  EXPECT_EQ(QFileInfo(pfad).size(), 10);

  // A declined question does nothing.
  meldungen.antworten({AntwortNein});
  // The other list type leads to a file name not used so far, which makes its absence proof that
  // nothing was exported.
  d->Combo4->setCurrentIndex(0);
  d->Command4->click();
  EXPECT_EQ(meldungen.meldungen().size(), 5u);
  EXPECT_FALSE(QFileInfo::exists(exportpfad(QStringLiteral("SollNachweis_20240101_20240131.dat"))));
}

TEST_F(FinanzListenTest, DruckenMeldetErfolgNurWennGedruckt) {
  auto d = oeffnen(Listentyp::Sollstellungsnachweis);
  d->Combo1->setCurrentIndex(0);
  d->Combo2[0]->setCurrentText(QStringLiteral("2024"));
  for (int typ = 1; typ <= 3; ++typ) {
    meldungen.antworten({AntwortJa});
    // Removes the PDF of the previous pass, so that the page count below belongs to this one.
    QFile::remove(pdf);
    d->Combo4->setCurrentIndex(typ - 1);
    const size_t vorher = meldungen.meldungen().size();
    d->Command2->click();
    // The question and the report of success, nothing else.
    ASSERT_EQ(meldungen.meldungen().size(), vorher + 2) << typ;
    EXPECT_EQ(texte()[int(vorher)],
              QStringLiteral("Möchten Sie die Finanzliste auf ") + Druckername() + QStringLiteral(" ausgeben?"));
    EXPECT_EQ(texte().back(), u"Liste wurde gedruckt.");
    EXPECT_EQ(PDF_Seiten(pdf).size(), 1) << typ;
  }
  // A declined question prints nothing.
  QFile::remove(pdf);
  meldungen.antworten({AntwortNein});
  d->Command2->click();
  EXPECT_FALSE(QFileInfo::exists(pdf));

  // A failed print job is told as a failure, never as printed.
  Druck_in_PDF_umleiten(ordner.filePath(QStringLiteral("fehlt/nicht.pdf")));
  const size_t vorher = meldungen.meldungen().size();
  d->Command2->click();
  ASSERT_EQ(meldungen.meldungen().size(), vorher + 2);
  EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
  // Looks only at messages added since the click, as the three successful prints before it left
  // the same text.
  EXPECT_FALSE(texte().mid(int(vorher)).contains(QStringLiteral("Liste wurde gedruckt.")));

  // Nor is a list that could not be read.
  Druck_in_PDF_umleiten(pdf);
  // The output path is valid again at this point, so the failure now comes from reading the
  // bookings.
  db().ausfuehren(QStringLiteral("alter table [buchungen] rename to [buchungen_alt];"));
  const size_t danach = meldungen.meldungen().size();
  d->Command2->click();
  ASSERT_EQ(meldungen.meldungen().size(), danach + 2);
  EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
  EXPECT_FALSE(texte().mid(int(danach)).contains(QStringLiteral("Liste wurde gedruckt.")));
  d->Combo4->setCurrentIndex(1);
  d->Command4->click();
  EXPECT_EQ(meldungen.meldungen().back().stil, Kritisch);
  EXPECT_FALSE(QFileInfo::exists(exportpfad(QStringLiteral("UmsatzNachweis_20240101_20240131.dat"))));
}

TEST_F(FinanzListenTest, AnzeigenZeigtDieVorschau) {
  auto d = oeffnen(Listentyp::Finanzuebersicht);
  d->Combo1->setCurrentIndex(0);
  d->Combo2[0]->setCurrentText(QStringLiteral("2024"));
  // Any value other than 0 would do: the callback expects 0, so it shows that the display resets
  // it.
  G.Anzeige_Auswertung = 11;
  int gezeigt = 0;
  // Takes the place of showing the window, which would otherwise wait for a user. The state is
  // checked inside the callback because that is the moment at which the preview would be on
  // screen.
  Modalanzeiger_setzen([&](QDialog& fenster) {
    EXPECT_NE(dynamic_cast<Anzeige*>(&fenster), nullptr);
    EXPECT_EQ(G.Anzeige_Auswertung, 0);
    EXPECT_EQ(G.Seitenzaehler, 1);
    EXPECT_NE(Vorschauseite(1), nullptr);
    ++gezeigt;
    return int(QDialog::Accepted);
  });
  d->Command3->setFocus();
  d->Command3->click();
  // The callback refers to local variables of this test and must not stay registered once they are
  // gone.
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 1);
  // Back in the dialog, the focus stands in the period row again.
  EXPECT_EQ(d->focusWidget(), d->Combo1);
  EXPECT_TRUE(meldungen.meldungen().empty()) << texte().join(u'|').toStdString();
}

} // namespace
