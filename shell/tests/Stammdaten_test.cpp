#include "core/Global.h"
#include "core/Sperren.h"
#include "core/Stammdaten.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Stammdaten.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {
class StammdatenTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    Stammdatenfeld w;
    const char* werte[] = {"",
                           "alt 1",
                           "alt 2",
                           "Schulstraße 5",
                           "12345",
                           "Musterstadt",
                           "0123",
                           "0124",
                           "Petra Lehmann",
                           "SPARKASSE",
                           "12030000",
                           "202051",
                           "VHS MUSTERSTADT",
                           "Divers",
                           "JA",
                           "frei 15",
                           "kurse@example.org",
                           "DE02120300000000202051",
                           "BYLADEM1001",
                           "DE98ZZZ09999999999",
                           "frei 20"};
    for (int k = 1; k <= 20; ++k) w[k] = QString::fromUtf8(werte[k]);
    Stammdaten_schreiben(G.Einrichtungsordner, w);
    bool fehlt = false;
    Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
  }
  QLineEdit* text(Stammdaten& f, int i) { return f.findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i)); }
  QPushButton* knopf(Stammdaten& f, const char* n) { return f.findChild<QPushButton*>(n); }
  // Shown, in edit mode, with an "x" typed into the street.
  void mit_eingabe(Stammdaten& f) {
    f.aktivieren();
    f.show();
    knopf(f, "Command1")->click();
    text(f, 2)->setFocus();
    QTest::keyClicks(text(f, 2), "x");
  }

  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
};
} // namespace

TEST_F(StammdatenTest, AnzeigeUndRechte) {
  G.Berechtigungen[0] = 3;
  Stammdaten f;
  f.aktivieren();
  EXPECT_EQ(text(f, 0)->text(), u"Testschule"); // name lines of the facility, not of the file
  EXPECT_FALSE(text(f, 0)->isEnabled());
  EXPECT_FALSE(text(f, 2)->isEnabled());
  EXPECT_FALSE(knopf(f, "Command1")->isEnabled());
  EXPECT_EQ(f.findChild<QComboBox*>("Combo1")->currentIndex(), -1);     // "Divers"
  EXPECT_EQ(f.findChild<QComboBox*>("Combo2")->currentText(), u"Nein"); // "JA" is not "Ja"
  G.Berechtigungen[0] = 2;
  f.aktivieren();
  EXPECT_TRUE(knopf(f, "Command1")->isEnabled());
  G.Berechtigungen[0] = 0; // no access at all
  f.aktivieren();
  EXPECT_FALSE(knopf(f, "Command1")->isEnabled());
}

// Every row of the field table has its control under its name and caption and its width,
// and shows and writes its own line of stamm.dat: boxes 0 to 11 the lines 1 to 12, the
// lists 13 and 14, boxes 12 to 15 the lines 16 to 19.
TEST_F(StammdatenTest, FeldtabelleStimmtMitFormularUndStammdatei) {
  const auto zeile_der_box = [](int box) { return box <= 11 ? box + 1 : box + 4; };
  // A value of line k that every box's character filter keeps: digits for the
  // postcode, telephone and bank numbers, capitals elsewhere.
  const auto wert = [](char art, int k) {
    namespace Z = Stammzeile;
    const bool ziffern = k == Z::PLZ || k == Z::Telefon || k == Z::Telefax || k == Z::BLZ || k == Z::Kontonummer;
    return ziffern ? QString::number(art == 'W' ? 900 + k : 800 + k) : QString(QChar(art)) + QChar(u'A' + k);
  };
  for (int k = 1; k <= Stammzeile::Anzahl; ++k) G.Stammdatenwerte[k] = wert('W', k);
  G.Stammdatenwerte[Stammzeile::Anrede_Ansprechpartner] = QStringLiteral("Frau");
  G.Stammdatenwerte[Stammzeile::SEPA_Automatik] = QStringLiteral("Ja");
  Stammdaten f;
  ASSERT_EQ(Stammdaten::Felder().size(), 18u);
  for (const Stammdaten::Zeile& z : Stammdaten::Felder()) {
    const QString name = QString::fromUtf8(z.steuerelement);
    QWidget* w = f.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << z.steuerelement;
    if (z.beschriftung) {
      bool beschriftet = false;
      for (QLabel* l : f.findChildren<QLabel*>())
        beschriftet = beschriftet || (l->buddy() == w && l->text() == QString::fromUtf8(z.beschriftung));
      EXPECT_TRUE(beschriftet) << z.steuerelement;
    }
    if (auto* t = qobject_cast<QLineEdit*>(w)) {
      EXPECT_EQ(t->maxLength(), z.laenge) << z.steuerelement;
      const int box = name.mid(6, name.size() - 7).toInt();
      EXPECT_EQ(static_cast<int>(z.feld), zeile_der_box(box)) << z.steuerelement;
    }
  }
  for (int box = 0; box <= 15; ++box) {
    EXPECT_EQ(text(f, box)->text(), wert('W', zeile_der_box(box))) << box;
    text(f, box)->setText(wert('N', zeile_der_box(box)));
  }
  EXPECT_EQ(f.findChild<QComboBox*>("Combo1")->currentText(), u"Frau");
  EXPECT_EQ(f.findChild<QComboBox*>("Combo2")->currentText(), u"Ja");
  f.findChild<QComboBox*>("Combo1")->setCurrentIndex(0);
  f.findChild<QComboBox*>("Combo2")->setCurrentIndex(0);
  f.Stammdaten_speichern();
  const auto zeilen = Ansi_Zeilen_lesen(G.Einrichtungsordner + "Stamm.dat");
  ASSERT_TRUE(zeilen);
  ASSERT_EQ(zeilen->size(), 20);
  for (int k = 1; k <= 20; ++k) {
    const QString erwartet = k == 13              ? QStringLiteral("Herr")
                             : k == 14            ? QStringLiteral("Nein")
                             : k == 15 || k == 20 ? wert('W', k)
                                                  : wert('N', k);
    EXPECT_EQ(zeilen->at(k - 1), erwartet) << k;
  }
}

// The boxes' keys: Enter moves on and Escape back without marking anything, the paste
// key puts in what the box keeps and marks the input unsaved.
TEST_F(StammdatenTest, TastenDerEingabefelder) {
  G.Berechtigungen[0] = 1;
  Stammdaten f;
  f.aktivieren();
  f.show();
  knopf(f, "Command1")->click();
  ASSERT_TRUE(f.bearbeitet());
  EXPECT_EQ(f.focusWidget(), text(f, 2));
  QTest::keyClick(text(f, 2), Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), text(f, 3));
  QTest::keyClick(text(f, 3), Qt::Key_Escape);
  EXPECT_EQ(f.focusWidget(), text(f, 2));
  EXPECT_FALSE(f.ungespeichert());
  text(f, 8)->setFocus();
  text(f, 8)->clear();
  QApplication::clipboard()->setText(QStringLiteral("Spk-1 ö"));
  QTest::keyClick(text(f, 8), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(text(f, 8)->text(), u"SPK ");
  EXPECT_TRUE(f.ungespeichert());
}

TEST_F(StammdatenTest, PruefungInDerReihenfolge) {
  G.Berechtigungen[0] = 1;
  Stammdaten f;
  f.aktivieren();
  f.show();
  knopf(f, "Command1")->click();
  ASSERT_TRUE(f.bearbeitet());
  const struct {
    int feld;
    const char* wert;
    const char* meldung;
    int fokus;
  } faelle[] = {
      {2, "", "Die Strasse wurde fehlerhaft erfaßt.", 2},
      {3, "1234", "Die Postleitzahl ist fehlerhaft.", 3},
      {4, "", "Der Ort wurde fehlerhaft erfaßt.", 4},
      {8, "", "Die Bezeichnung Ihrer Bank wurde fehlerhaft erfaßt.", 8},
      {9, "1203000", "Die Bankleitzahl Ihrer Bank ist fehlerhaft.", 9},
      {10, "", "Die Kontonummer Ihrer Bankverbindung wurde fehlerhaft erfaßt.", 10},
      // The bank-data check of the direct debit shows its own message; the focus is the form's.
      {9, "12345678", "Die erfasste Bankleitzahl existiert nicht", 9},
      {13, "DE02 1203 0000 0000 2020 51",
       "Sowohl IBAN und BIC wie auch KtoNr. und BLZ sind gültig, kennzeichnen jedoch unterschiedliche "
       "Konten. Bitte gleichen Sie die Daten ab.",
       13},
      {11, "", "Bitte erfassen Sie den Kontoinhaber.", 11},
      {2, "   ", nullptr, 0}, // blanks only pass
  };
  for (const auto& c : faelle) {
    f.Stammdaten_anzeigen();
    if (c.feld >= 0) text(f, c.feld)->setText(QString::fromUtf8(c.wert));
    const size_t vorher = rekorder.meldungen().size();
    int fehler = -1;
    f.PlausiKontrolle(fehler);
    EXPECT_EQ(fehler, c.meldung ? 1 : 0) << c.feld << c.wert;
    if (c.meldung) {
      ASSERT_EQ(rekorder.meldungen().size(), vorher + 1);
      EXPECT_EQ(rekorder.meldungen().back().text, QString::fromUtf8(c.meldung));
      EXPECT_EQ(rekorder.meldungen().back().stil, 16);
    } else {
      EXPECT_EQ(rekorder.meldungen().size(), vorher);
    }
    if (c.meldung) {
      EXPECT_EQ(f.focusWidget(), text(f, c.fokus)) << c.fokus;
    }
  }
}

TEST_F(StammdatenTest, AendernUnterSperreUndSpeichern) {
  G.Berechtigungen[0] = 1;
  // Another workstation holds the master data.
  G.Arbeitsplatz = "PLATZ2";
  bool ok = false;
  QString meldung;
  Sperre_setzen("ANDERE", 2, 0, 5, ok, meldung);
  ASSERT_TRUE(ok);
  G.Arbeitsplatz = "PLATZ1";
  {
    Stammdaten f;
    f.aktivieren();
    knopf(f, "Command1")->click();
    EXPECT_FALSE(f.bearbeitet());
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_EQ(rekorder.meldungen()[0].stil, 16);
    EXPECT_FALSE(text(f, 2)->isEnabled());
  }
  Sperren_alle_loeschen();

  Stammdaten f;
  f.aktivieren();
  f.show();
  knopf(f, "Command1")->click();
  ASSERT_TRUE(f.bearbeitet());
  ASSERT_EQ(Sperren_lesen().size(), 1u);
  // Typed text is filtered as the bank files need it.
  text(f, 8)->clear();
  text(f, 8)->setFocus();
  QTest::keyClicks(text(f, 8), "Spk 1,x");
  text(f, 8)->insert(QStringLiteral(" ä2b")); // pasted text gets through the same filter
  EXPECT_EQ(text(f, 8)->text(), u"SPK X B");
  EXPECT_TRUE(f.ungespeichert());
  text(f, 3)->clear();
  QTest::keyClicks(text(f, 3), "12a34-5");
  EXPECT_EQ(text(f, 3)->text(), u"12345");
  f.findChild<QComboBox*>("Combo1")->setCurrentIndex(1);

  knopf(f, "cmdApply")->click();
  EXPECT_FALSE(f.ungespeichert());
  EXPECT_TRUE(f.bearbeitet()); // the lock stays held after saving
  EXPECT_EQ(Sperren_lesen().size(), 1u);
  const auto zeilen = Ansi_Zeilen_lesen(G.Einrichtungsordner + "Stamm.dat");
  ASSERT_TRUE(zeilen);
  ASSERT_EQ(zeilen->size(), 20);
  EXPECT_EQ(zeilen->at(0), u"Testschule");
  EXPECT_EQ(zeilen->at(8), u"SPK X B");
  EXPECT_EQ(zeilen->at(12), u"Frau");
  EXPECT_EQ(zeilen->at(13), u"Nein");
  EXPECT_EQ(zeilen->at(14), u"frei 15");
  EXPECT_EQ(zeilen->at(19), u"frei 20");
  EXPECT_EQ(G.Stammdatenwerte[Stammzeile::Bank], u"SPK X B");

  // Cancel after saving releases the lock and stays open; a second cancel closes.
  knopf(f, "cmdCancel")->click();
  EXPECT_TRUE(Sperren_lesen().empty());
  EXPECT_TRUE(f.isVisible());
  knopf(f, "cmdCancel")->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(rekorder.meldungen().size(), 1u); // no question: nothing unsaved
}

TEST_F(StammdatenTest, AbbrechenMitUngespeichertenDaten) {
  G.Berechtigungen[0] = 1;
  Stammdaten f;
  mit_eingabe(f);
  rekorder.antworten({AntwortNein});
  knopf(f, "cmdCancel")->click();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].text,
            u"Sie haben Daten erfasst, die noch nicht gespeichert sind. Möchten Sie trotzdem abbrechen?");
  EXPECT_TRUE(f.bearbeitet());
  EXPECT_EQ(Sperren_lesen().size(), 1u);
  knopf(f, "cmdCancel")->click(); // Yes this time
  EXPECT_FALSE(f.bearbeitet());
  EXPECT_TRUE(Sperren_lesen().empty());
  // The edits are discarded: the form shows what is stored again.
  EXPECT_EQ(text(f, 2)->text(), u"Schulstraße 5");
  EXPECT_EQ(G.Stammdatenwerte[Stammzeile::Strasse], u"Schulstraße 5");
  EXPECT_FALSE(text(f, 2)->isEnabled());

  // A later change writes only what is stored or newly typed.
  knopf(f, "Command1")->click();
  ASSERT_TRUE(f.bearbeitet());
  text(f, 4)->setFocus();
  text(f, 4)->selectAll();
  QTest::keyClicks(text(f, 4), "Neustadt");
  knopf(f, "cmdOK")->click();
  EXPECT_FALSE(f.isVisible());
  const auto zeilen = Ansi_Zeilen_lesen(G.Einrichtungsordner + "Stamm.dat");
  ASSERT_TRUE(zeilen);
  EXPECT_EQ(zeilen->at(2), u"Schulstraße 5");
  EXPECT_EQ(zeilen->at(4), u"Neustadt");
  EXPECT_TRUE(Sperren_lesen().empty());
}

namespace {
// Puts a directory in place of a file of the facility, so that no rewrite of it can
// succeed (the tests run as root, so file permissions would not stop one).
struct Unschreibbar {
  explicit Unschreibbar(const QString& name) : pfad(G.Einrichtungsordner + name) {
    QFile::rename(pfad, pfad + ".weg");
    QDir().mkpath(pfad + "/belegt");
  }
  ~Unschreibbar() { zurueck(); }
  void zurueck() {
    if (!QFileInfo(pfad).isDir()) return;
    QDir(pfad).removeRecursively();
    QFile::rename(pfad + ".weg", pfad);
  }
  QString pfad;
};
} // namespace

TEST_F(StammdatenTest, SchreibfehlerWerdenGemeldetUndNichtsGehtVerloren) {
  G.Berechtigungen[0] = 1;
  Stammdaten f;
  f.aktivieren();
  f.show();
  {
    // The lock cannot be written: "Ändern" reports it and the form stays in view mode.
    Unschreibbar netz("netz.dat");
    knopf(f, "Command1")->click();
    EXPECT_FALSE(f.bearbeitet());
    EXPECT_FALSE(text(f, 2)->isEnabled());
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  }
  knopf(f, "Command1")->click();
  ASSERT_TRUE(f.bearbeitet());
  text(f, 2)->setFocus();
  text(f, 2)->selectAll();
  QTest::keyClicks(text(f, 2), "Neue Straße 1");
  const QByteArray vorher = [] {
    QFile d(G.Einrichtungsordner + "Stamm.dat");
    return d.open(QIODevice::ReadOnly) ? d.readAll() : QByteArray();
  }();
  ASSERT_FALSE(vorher.isEmpty());
  {
    Unschreibbar stamm("Stamm.dat");
    for (const char* k : {"cmdApply", "cmdOK"}) {
      const size_t n = rekorder.meldungen().size();
      knopf(f, k)->click();
      ASSERT_EQ(rekorder.meldungen().size(), n + 1) << k;
      EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
      EXPECT_TRUE(rekorder.meldungen().back().text.endsWith(u"Die Stammdaten wurden nicht gespeichert."));
      // Nothing saved: memory as the file, the form in edit mode with the input and the lock.
      EXPECT_EQ(G.Stammdatenwerte[Stammzeile::Strasse], u"Schulstraße 5") << k;
      EXPECT_TRUE(f.isVisible()) << k;
      EXPECT_TRUE(f.bearbeitet()) << k;
      EXPECT_TRUE(f.ungespeichert()) << k;
      EXPECT_TRUE(text(f, 2)->isEnabled()) << k;
      EXPECT_EQ(text(f, 2)->text(), u"Neue Straße 1") << k;
      EXPECT_EQ(Sperren_lesen().size(), 1u) << k;
    }
    stamm.zurueck();
    QFile d(G.Einrichtungsordner + "Stamm.dat");
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.readAll(), vorher);
  }
  {
    // The lock cannot be released: "Abbrechen" reports it, the lock and the input stay.
    Unschreibbar netz("netz.dat");
    const size_t n = rekorder.meldungen().size();
    rekorder.antworten({AntwortJa});
    knopf(f, "cmdCancel")->click();
    ASSERT_EQ(rekorder.meldungen().size(), n + 2); // the question, then the failure
    EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
    EXPECT_TRUE(f.bearbeitet());
    EXPECT_EQ(text(f, 2)->text(), u"Neue Straße 1");
  }
  EXPECT_EQ(Sperren_lesen().size(), 1u);
  knopf(f, "cmdOK")->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(G.Stammdatenwerte[Stammzeile::Strasse], u"Neue Straße 1");
  EXPECT_TRUE(Sperren_lesen().empty());
}

namespace {
QStringList sperren() {
  QStringList s;
  for (const Sperreintrag& e : Sperren_lesen())
    s << QStringLiteral("%1@%2#%3").arg(e.benutzer, e.arbeitsplatz).arg(e.bereich);
  return s;
}
void sperre_setzen(const char* benutzer, const char* platz, int bereich, int64_t satz) {
  const QString wer = G.Benutzername, wo = G.Arbeitsplatz;
  G.Benutzername = QString::fromLatin1(benutzer);
  G.Arbeitsplatz = QString::fromLatin1(platz);
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, satz, bereich, ok, meldung);
  G.Benutzername = wer;
  G.Arbeitsplatz = wo;
  ASSERT_TRUE(ok) << meldung.toStdString();
}
} // namespace

// OK and Abbrechen give back every lock of the user at this workstation, not only the
// master data's; the locks of others and of other workstations stay.
TEST_F(StammdatenTest, OkUndAbbrechenGebenAlleEigenenSperrenHierFrei) {
  G.Berechtigungen[0] = 1;
  for (const char* k : {"cmdOK", "cmdCancel"}) {
    Sperren_alle_loeschen();
    sperre_setzen("TESTER", "PLATZ1", 3, 4);
    sperre_setzen("TESTER", "PLATZ2", 2, 8);
    sperre_setzen("ANDERE", "PLATZ1", 1, 9);
    Stammdaten f;
    f.aktivieren();
    f.show();
    knopf(f, "Command1")->click();
    ASSERT_TRUE(f.bearbeitet()) << k;
    ASSERT_EQ(sperren().size(), 4) << k;
    knopf(f, k)->click();
    EXPECT_EQ(sperren(), (QStringList{"TESTER@PLATZ2#2", "ANDERE@PLATZ1#1"})) << k;
  }
  EXPECT_TRUE(rekorder.meldungen().empty());
}

// The close box asks once about unsaved input; the form's lock goes with the form.
TEST_F(StammdatenTest, SchliessfeldFragtEinmal) {
  G.Berechtigungen[0] = 1;
  {
    Stammdaten f;
    mit_eingabe(f);
    rekorder.antworten({AntwortNein, AntwortJa});
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(rekorder.meldungen().size(), 1u);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(rekorder.meldungen().size(), 2u);
    EXPECT_EQ(G.Stammdatenwerte[3], u"Schulstraße 5"); // nothing saved
  }
  EXPECT_TRUE(Sperren_lesen().empty());
}
