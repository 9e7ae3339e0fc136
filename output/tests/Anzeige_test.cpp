// The preview: its page store with the 90-page limit and the window that shows it.
#include "Berichtshilfe.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QImage>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Vorschau : public ::testing::Test {
protected:
  void SetUp() override {
    Anwendung();
    G.Seitenzaehler = 0;
    Vorschauseiten_freigeben();
  }
  void TearDown() override { Vorschauseiten_freigeben(); }
  QString beschriftung(Anzeige& a) { return a.findChild<QLabel*>(QStringLiteral("Label1"))->text(); }
  void klicken(Anzeige& a, const char* name) { a.findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

  Testinstallation installation;
  Meldungsrekorder meldungen;
};

const QString Grenzmeldung = QStringLiteral("Es können maximal 90 Seiten angezeigt werden.");

// The sample list run for the preview, as the starters run it: printed and recorded.
bool Aufnehmen(Musterliste& liste, int zeilen) {
  Vorschauaufnahme aufnahme;
  return liste.ausgeben(Ziel_Drucker, zeilen);
}

// Where a rectangle of the printer's drawable area (mm) lies on a page shown at screen size.
QPoint Bildpunkt(int seite, double x, double y) {
  const Gespeicherte_Seite* s = Vorschauseite(seite);
  const QPointF rand = s->rand / s->pxProMm;
  return QPoint(int((rand.x() + x) * Bildschirm_pxProMm), int((rand.y() + y) * Bildschirm_pxProMm));
}

} // namespace

// The preview holds the pages the printout has: as many, with as many rows, the same head
// with the institution's name lines and the same foot; and nothing is printed or written.
TEST_F(Vorschau, ZeigtDieSeitenWieGedruckt) {
  QTemporaryDir ordner;
  const QString druck = ordner.filePath(QStringLiteral("druck.pdf"));
  const QString gezeigt = ordner.filePath(QStringLiteral("vorschau.pdf"));
  Druck_in_PDF_umleiten(druck);
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 200));
  const int gedruckt = G.Seitenzaehler;
  ASSERT_GT(gedruckt, 3);
  const QString papier = ordner.filePath(QStringLiteral("papier.pdf"));
  ASSERT_TRUE(QFile::rename(druck, papier));

  G.Seitenzaehler = 0;
  ASSERT_TRUE(Aufnehmen(liste, 200));
  EXPECT_FALSE(QFile::exists(druck)); // nothing was printed
  EXPECT_EQ(G.Seitenzaehler, gedruckt);
  EXPECT_EQ(Vorschauseite(1)->Format().toSize(), QSize(297, 210));
  ASSERT_EQ(Vorschau_als_PDF(gezeigt), gedruckt);
  EXPECT_EQ(Wortunterschiede(papier, gezeigt).join(u'\n').toStdString(), "");
  const QStringList vorschau = PDF_Seiten(gezeigt);
  ASSERT_EQ(vorschau.size(), gedruckt);
  for (const QString& zeile : {QStringLiteral("Velkaro"), QStringLiteral("Testschule"), QStringLiteral("Zweite Zeile"),
                               QStringLiteral("TESTER an PLATZ1"), QStringLiteral("Seite 1")})
    EXPECT_TRUE(vorschau[0].contains(zeile)) << zeile.toStdString();
  EXPECT_TRUE(meldungen.meldungen().empty()) << meldungen.texte().join(u'|').toStdString();
  Druck_in_PDF_umleiten({});

  // Without a printer a print job writes its own PDF file and says so; the preview neither.
  QTemporaryDir temp;
  G.Tempordner = temp.path() + u'/';
  G.Seitenzaehler = 0;
  ASSERT_TRUE(Aufnehmen(liste, 40));
  EXPECT_GT(G.Seitenzaehler, 1);
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(meldungen.meldungen().empty()) << meldungen.texte().join(u'|').toStdString();
  G.Tempordner.clear();
}

TEST_F(Vorschau, HoechstensNeunzigSeiten) {
  Musterliste liste;
  // Enough rows for more than 90 pages; the list runs to its end.
  ASSERT_TRUE(Aufnehmen(liste, 3500));
  EXPECT_EQ(G.Seitenzaehler, 91);
  EXPECT_EQ(meldungen.texte(), QStringList{Grenzmeldung});
  EXPECT_EQ(meldungen.meldungen()[0].stil, Information);
  for (int s = 1; s <= 90; ++s) ASSERT_NE(Vorschauseite(s), nullptr) << s;
  EXPECT_EQ(Vorschauseite(91), nullptr);
  EXPECT_EQ(Vorschauseite(0), nullptr);

  G.Anzeige_Auswertung = 0;
  Anzeige fenster;
  fenster.show();
  EXPECT_EQ(fenster.windowTitle(), QStringLiteral("Ausgabeanzeige"));
  EXPECT_EQ(beschriftung(fenster), QStringLiteral("Seite 1 von 90"));
  EXPECT_FALSE(fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->isEnabled());
  klicken(fenster, "Command4"); // previous on page 1: stays
  EXPECT_EQ(fenster.aktuelle_Seite(), 1);
  klicken(fenster, "Command5");
  EXPECT_EQ(beschriftung(fenster), QStringLiteral("Seite 2 von 90"));
  klicken(fenster, "Command3");
  EXPECT_EQ(beschriftung(fenster), QStringLiteral("Seite 90 von 90"));
  klicken(fenster, "Command5"); // next on page 90: stays
  EXPECT_EQ(fenster.aktuelle_Seite(), 90);
  klicken(fenster, "Command2");
  EXPECT_EQ(fenster.aktuelle_Seite(), 1);
  fenster.close();
}

namespace {

// A plain red logo, easy to find on a rendered page.
QImage Rotes_Logo() {
  QImage logo(690, 439, QImage::Format_ARGB32);
  logo.fill(QColor(255, 0, 0));
  return logo;
}

qint64 Umfang_aller_Seiten() {
  qint64 n = 0;
  for (int s = 1; s <= Anzeige_Seitenplaetze; ++s)
    if (const Gespeicherte_Seite* seite = Vorschauseite(s)) n += seite->Umfang();
  return n;
}

} // namespace

TEST_F(Vorschau, VieleZeilenSpeichernNeunzigSeitenMitDemLogoUndHoerenDannAuf) {
  // The same list without logo, for the size of the stored pages.
  Logo_setzen(QImage());
  Musterliste ohne;
  ASSERT_TRUE(Aufnehmen(ohne, 3500));
  const qint64 umfang_ohne_Logo = Umfang_aller_Seiten();

  Logo_setzen(Rotes_Logo());
  Musterliste liste;
  Vorschauaufnahme aufnahme;
  ASSERT_TRUE(liste.ausgeben(Ziel_Drucker, 3500));
  EXPECT_EQ(meldungen.texte(), (QStringList{Grenzmeldung, Grenzmeldung})); // once per run
  for (int s = 1; s <= 90; ++s) ASSERT_NE(Vorschauseite(s), nullptr) << s;
  // The logo is not copied into the pages.
  EXPECT_LT(Umfang_aller_Seiten(), umfang_ohne_Logo + 90 * 200);

  // ... and still shows on every page, in the printer head's rectangle: 18 x 13 mm at
  // (right edge - 21, top margin).
  const int R = liste.layout.rechts, oben = liste.layout.oben;
  for (int s : {1, 45, 90}) {
    const QImage bild = Vorschauseite_als_Bild(s);
    EXPECT_EQ(bild.pixelColor(Bildpunkt(s, R - 12, oben + 6.5)), QColor(255, 0, 0)) << s;
    EXPECT_EQ(bild.pixelColor(Bildpunkt(s, R - 12 - 14, oben + 6.5)), QColor(Qt::white)) << s;
  }

  // Past the limit every drawing call returns at once: no page opens, no second word.
  int y = 40;
  Zeilenwerte w;
  w(1, 1) = QStringLiteral("1");
  Zeile_ausgeben(Ziel_Drucker, liste.sd, w, y, 1, 1, 0);
  EXPECT_GT(y, 40); // the report still moves on
  Text_drucken(QStringLiteral("nichts"), 20, 40, 9, Textstil::Normal);
  Linie(Ziel_Drucker, 20, 40, 100, 40);
  int band = 0;
  Spaltenkoepfe(Ziel_Drucker, liste.sd, liste.titel, y, band);
  EXPECT_TRUE(Neue_Seite());
  EXPECT_FALSE(Vorschau_zeichnet());
  EXPECT_GT(Textbreite(Ziel_Drucker, QStringLiteral("gemessen wird weiter"), 9, Textstil::Normal), 10);
  EXPECT_EQ(meldungen.texte().size(), 2);
  EXPECT_EQ(Vorschauseite(91), nullptr);
  Logo_setzen(QImage());
}

TEST_F(Vorschau, GrenzeGenauBeimEinundneunzigstenSeitenkopf) {
  {
    Vorschauaufnahme aufnahme;
    Drucker_einrichten(Hochformat);
    const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 5};
    for (int i = 1; i <= 90; ++i) {
      int y = 0;
      if (i > 1) {
        ASSERT_TRUE(Neue_Seite());
      }
      Seitenkopf_Drucker(Hochformat, l, y);
      EXPECT_EQ(y, 5 + 16);
      EXPECT_TRUE(Vorschau_zeichnet());
    }
    ASSERT_TRUE(Neue_Seite());
    EXPECT_TRUE(meldungen.meldungen().empty());
    int y = 0;
    Seitenkopf_Drucker(Hochformat, l, y);
    EXPECT_EQ(meldungen.texte(), QStringList{Grenzmeldung});
    EXPECT_FALSE(Vorschau_zeichnet());
    ASSERT_TRUE(Neue_Seite());
    Seitenkopf_Drucker(Hochformat, l, y);
    EXPECT_EQ(meldungen.texte(), QStringList{Grenzmeldung});
    ASSERT_TRUE(Druck_beenden());
  }
  EXPECT_EQ(G.Seitenzaehler, 91);
  EXPECT_EQ(Vorschauseite(91), nullptr);
  ASSERT_NE(Vorschauseite(90), nullptr);
  EXPECT_LT(Vorschauseite(90)->Format().width(), Vorschauseite(90)->Format().height());

  // A portrait page scrolls.
  G.Seitenzaehler = 95;
  Anzeige fenster;
  fenster.show();
  EXPECT_EQ(fenster.Seitenanzahl(), 90);
  auto* leiste = fenster.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
  EXPECT_TRUE(leiste->isVisible());
  EXPECT_EQ(leiste->singleStep(), 25);
  EXPECT_EQ(leiste->value(), 0);
}

TEST_F(Vorschau, OhneSeitenUndNachdruck) {
  G.Seitenzaehler = 0;
  G.Anzeige_Auswertung = 10;
  {
    Anzeige fenster;
    fenster.show();
    EXPECT_EQ(beschriftung(fenster), QStringLiteral("Seite 1 von 1"));
    EXPECT_FALSE(fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->isEnabled());
    EXPECT_EQ(G.Seitenzaehler, 1);
  }

  // The single-course statistic is printed again from the preview, counter from 0.
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("n.pdf"));
  Druck_in_PDF_umleiten(pdf);
  int laeufe = 0, zaehler_beim_Lauf = -1;
  Nachdruck_anmelden(10, [&] {
    ++laeufe;
    zaehler_beim_Lauf = G.Seitenzaehler;
  });
  Musterliste liste;
  G.Seitenzaehler = 0;
  ASSERT_TRUE(Aufnehmen(liste, 3));
  Anzeige fenster;
  fenster.show();
  auto* drucken = fenster.findChild<QPushButton*>(QStringLiteral("Command6"));
  EXPECT_TRUE(drucken->isEnabled());
  EXPECT_EQ(drucken->toolTip(), QStringLiteral("Ausdruck der angezeigten Seite auf PDF-Datei ") + pdf);
  meldungen.antworten({AntwortNein});
  drucken->click();
  EXPECT_EQ(laeufe, 0);
  drucken->click();
  EXPECT_EQ(laeufe, 1);
  EXPECT_EQ(zaehler_beim_Lauf, 0);
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[0].text, QStringLiteral("Möchten Sie die angezeigte Auswertung auf PDF-Datei ") +
                                               pdf + QStringLiteral(" ausdrucken?"));
  EXPECT_EQ(meldungen.meldungen()[0].stil, Frage + JaNein);
  EXPECT_NE(Vorschauseite(1), nullptr); // the shown pages stay
  Nachdruck_anmelden(10, {});
  Druck_in_PDF_umleiten({});
}

namespace {

// Whether a child lies wholly inside its window's visible area.
bool Ganz_sichtbar(QWidget* w) {
  const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  return w->isVisible() && w->window()->rect().contains(r);
}

} // namespace

// Opened from a small list dialog the preview still covers the main window, shows a
// landscape page whole and keeps its buttons in sight.
TEST_F(Vorschau, DecktDasHauptfensterNichtDenOeffnendenDialog) {
  QMainWindow haupt;
  haupt.setGeometry(40, 30, 1024, 768);
  haupt.show();
  QDialog dialog(&haupt);
  dialog.setGeometry(300, 200, 488, 441);
  dialog.show();
  Musterliste liste;
  ASSERT_TRUE(Aufnehmen(liste, 3));
  G.Anzeige_Auswertung = 0;
  Anzeige fenster(&dialog);
  fenster.show();
  EXPECT_EQ(fenster.geometry(), haupt.geometry());
  auto* seite = fenster.findChild<QWidget*>(QStringLiteral("Picture1"));
  // The A4 sheet across the window's width.
  EXPECT_GT(seite->width(), 900);
  EXPECT_NEAR(double(seite->width()) / seite->height(), 297.0 / 210, 0.02);
  for (const char* knopf : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"})
    EXPECT_TRUE(Ganz_sichtbar(fenster.findChild<QPushButton*>(QString::fromLatin1(knopf)))) << knopf;
  EXPECT_TRUE(Ganz_sichtbar(seite));
}

// Every preview takes the main window's place and size through the program's road to
// a window, whatever an earlier one was made; Escape ends it as its close button does.
TEST_F(Vorschau, ImmerUeberDemHauptfensterUndEscapeSchliesst) {
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  QMainWindow haupt;
  haupt.setGeometry(40, 30, 1024, 768);
  haupt.show();
  Musterliste liste;
  int gezeigt = 0;
  Modalanzeiger_setzen([&](QDialog& d) {
    d.show();
    EXPECT_EQ(d.geometry(), haupt.geometry()) << gezeigt;
    if (gezeigt++ == 0) d.resize(500, 400);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    return int(QDialog::Rejected);
  });
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Aufnehmen(liste, 3));
    G.Anzeige_Auswertung = 0;
    Anzeige_zeigen(&haupt);
  }
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 2);
  // Escape with the focus on a button ends it too.
  ASSERT_TRUE(Aufnehmen(liste, 3));
  Anzeige fenster;
  fenster.show();
  auto* knopf = fenster.findChild<QPushButton*>(QStringLiteral("Command5"));
  knopf->setFocus();
  QTest::keyClick(knopf, Qt::Key_Escape);
  EXPECT_FALSE(fenster.isVisible());
}

// In a window smaller than the page the sheet narrows to the window's width and scrolls
// to its bottom, in both orientations; the buttons neither leave the window nor run into
// each other.
TEST_F(Vorschau, SeiteDieNichtPasstRollt) {
  QMainWindow haupt;
  haupt.setGeometry(0, 0, 600, 420);
  haupt.show();
  for (const int ausrichtung : {int(Querformat), int(Hochformat)}) {
    {
      Vorschauaufnahme aufnahme;
      Drucker_einrichten(ausrichtung);
      const Seitenlayout l{G.Drucker_Breite, G.Drucker_Hoehe, 12, 5};
      int y = 0;
      Seitenkopf_Drucker(ausrichtung, l, y);
      ASSERT_TRUE(Druck_beenden());
    }
    Anzeige fenster;
    fenster.show();
    auto* seite = fenster.findChild<QWidget*>(QStringLiteral("Picture1"));
    auto* senkrecht = fenster.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    EXPECT_TRUE(Ganz_sichtbar(seite)) << ausrichtung;
    ASSERT_TRUE(Ganz_sichtbar(senkrecht)) << ausrichtung;
    const QSizeF format = Vorschauseite(1)->Format();
    const double pxProMm = seite->width() / format.width();
    EXPECT_LT(pxProMm, Bildschirm_pxProMm) << ausrichtung;
    // At the scroll bar's end the sheet's bottom edge is in view.
    EXPECT_GE(seite->height() + senkrecht->maximum() * pxProMm, format.height() * pxProMm - 1) << ausrichtung;
    EXPECT_EQ(senkrecht->singleStep(), 25);
    const QRect druck = fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->geometry();
    const QRect letzte = fenster.findChild<QPushButton*>(QStringLiteral("Command3"))->geometry();
    EXPECT_GT(druck.left(), letzte.right()) << ausrichtung;
    for (const char* knopf : {"Command1", "Command3", "Command6"})
      EXPECT_TRUE(Ganz_sichtbar(fenster.findChild<QPushButton*>(QString::fromLatin1(knopf)))) << knopf;
    // Scrolled to the end, the page moves.
    const QImage vorher = seite->grab().toImage();
    senkrecht->setValue(senkrecht->maximum());
    EXPECT_NE(seite->grab().toImage(), vorher) << ausrichtung;
  }
}
