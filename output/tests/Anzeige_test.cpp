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

} // namespace

TEST_F(Vorschau, HoechstensNeunzigSeiten) {
  Musterliste liste;
  // Enough rows for 95 pages; the list runs to its end.
  liste.einrichten(Ziel_Anzeige);
  int pro_Seite = 0;
  for (int y = 12 + 20 + 10 + 6; !(y + Musterliste::Platzbedarf > G.Anzeige_Hoehe - 4); y += Musterliste::Zeilenhoehe)
    ++pro_Seite;
  ASSERT_GT(pro_Seite, 0);
  ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 95 * pro_Seite));
  EXPECT_EQ(liste.erste_Zeile_y, 12 + 20 + 10 + 6);
  EXPECT_EQ(G.Seitenzaehler, 91);
  EXPECT_EQ(meldungen.texte(), QStringList{Grenzmeldung});
  EXPECT_EQ(meldungen.meldungen()[0].stil, Information);
  for (int s = 1; s <= 90; ++s) ASSERT_NE(Vorschauseite(s), nullptr) << s;
  EXPECT_EQ(Vorschauseite(91), nullptr);
  EXPECT_EQ(Vorschauseite(0), nullptr);
  EXPECT_EQ(Vorschauseite_Groesse(1), QSize(790, 559));

  G.Anzeige_Auswertung = 0;
  Anzeige fenster;
  fenster.show();
  EXPECT_EQ(fenster.windowTitle(), QStringLiteral("Ausgabeanzeige"));
  EXPECT_EQ(beschriftung(fenster), QStringLiteral("Seite 1 von 90"));
  EXPECT_FALSE(fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->isEnabled());
  EXPECT_FALSE(fenster.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->isVisible());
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

TEST_F(Vorschau, ZweitausendZeilenSpeichernNeunzigSeitenMitDemLogoUndHoerenDannAuf) {
  // The same list without logo, for the size of the stored pages.
  Logo_setzen(QImage());
  Musterliste ohne;
  ASSERT_TRUE(ohne.ausgeben(Ziel_Anzeige, 2000));
  const qint64 umfang_ohne_Logo = Umfang_aller_Seiten();
  Vorschauseiten_freigeben();
  G.Seitenzaehler = 0;

  Logo_setzen(Rotes_Logo());
  Musterliste liste;
  ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 2000));
  EXPECT_EQ(G.Seitenzaehler, 91);
  EXPECT_EQ(meldungen.texte(), (QStringList{Grenzmeldung, Grenzmeldung})); // once per run
  for (int s = 1; s <= 90; ++s) ASSERT_NE(Vorschauseite(s), nullptr) << s;
  // The logo is not copied into the pages.
  EXPECT_LT(Umfang_aller_Seiten(), umfang_ohne_Logo + 90 * 200);

  // ... and still shows on every page, in the head's rectangle: 18 x 13 mm at
  // (right edge - 18, top margin + 4), seen from the canvas origin at (14.1, 14.6) mm.
  const double mm = 56.7 / 15;
  const QPoint mitte(int((217 - 18 + 9 - 800 / 56.7) * mm), int((12 + 4 + 6.5 - 830 / 56.7) * mm));
  for (int s : {1, 45, 90}) {
    const QImage bild = Vorschauseite_als_Bild(s);
    EXPECT_EQ(bild.pixelColor(mitte), QColor(255, 0, 0)) << s;
    EXPECT_EQ(bild.pixelColor(mitte + QPoint(int(10 * mm), 0)), QColor(Qt::white)) << s;
  }

  {
    // The window shows it as well (and releases the pages when it goes).
    Anzeige fenster;
    fenster.show();
    const QImage gezeigt = fenster.findChild<QWidget*>(QStringLiteral("Picture1"))->grab().toImage();
    EXPECT_EQ(gezeigt.pixelColor(mitte), QColor(255, 0, 0));
  }

  // Past the limit every drawing call for the preview returns at once: no canvas opens.
  EXPECT_FALSE(Vorschau_zeichnet());
  G.Seitenzaehler = 91;
  int y = 40;
  Zeilenwerte w;
  w(1, 1) = QStringLiteral("1");
  Zeile_ausgeben(Ziel_Anzeige, liste.sd, w, y, 1, 1, 0);
  EXPECT_GT(y, 40); // the report still moves on
  Text_anzeigen(QStringLiteral("nichts"), 20, 40, 9, Textstil::Normal);
  Linie(Ziel_Anzeige, 20, 40, 100, 40);
  Rechteck_schattieren(Ziel_Anzeige, 20, 40, 10, 10, Qt::gray);
  int band = 0;
  Spaltenkoepfe(Ziel_Anzeige, liste.sd, liste.titel, y, band);
  EXPECT_FALSE(Vorschau_zeichnet());
  EXPECT_GT(Textbreite(Ziel_Anzeige, QStringLiteral("gemessen wird weiter"), 9, Textstil::Normal), 10);
  Logo_setzen(QImage());
}

TEST_F(Vorschau, GrenzeGenauBeimEinundneunzigstenSeitenkopf) {
  Seitenlayout l{195, 275, 20, 12};
  Anzeige_einrichten(Hochformat);
  for (int i = 1; i <= 90; ++i) {
    int y = 0;
    Seitenkopf_Anzeige(Hochformat, l, y);
    EXPECT_EQ(y, 32);
    Seite_speichern(G.Seitenzaehler);
  }
  EXPECT_TRUE(meldungen.meldungen().empty());
  int y = 7;
  Seitenkopf_Anzeige(Hochformat, l, y);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(G.Seitenzaehler, 91);
  Seitenkopf_Anzeige(Hochformat, l, y);
  EXPECT_EQ(G.Seitenzaehler, 91);
  EXPECT_EQ(meldungen.texte(), QStringList{Grenzmeldung});
  Seite_speichern(91); // clears the canvas, stores nothing
  EXPECT_EQ(Vorschauseite(91), nullptr);
  EXPECT_LT(Vorschauseite_Groesse(90).width(), Vorschauseite_Groesse(90).height());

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
  ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 3));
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
  ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 3));
  G.Anzeige_Auswertung = 0;
  Anzeige fenster(&dialog);
  fenster.show();
  EXPECT_EQ(fenster.geometry(), haupt.geometry());
  auto* seite = fenster.findChild<QWidget*>(QStringLiteral("Picture1"));
  EXPECT_EQ(seite->size(), QSize(790, 521)); // 11850 x 7820 twips
  EXPECT_FALSE(fenster.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->isVisible());
  EXPECT_FALSE(fenster.findChild<QScrollBar*>(QStringLiteral("HScroll1"))->isVisible());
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
    ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 3));
    G.Anzeige_Auswertung = 0;
    Anzeige_zeigen(&haupt);
  }
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 2);
  // Escape with the focus on a button ends it too.
  ASSERT_TRUE(liste.ausgeben(Ziel_Anzeige, 3));
  Anzeige fenster;
  fenster.show();
  auto* knopf = fenster.findChild<QPushButton*>(QStringLiteral("Command5"));
  knopf->setFocus();
  QTest::keyClick(knopf, Qt::Key_Escape);
  EXPECT_FALSE(fenster.isVisible());
}

// In a window smaller than the page both orientations scroll to every edge of the page,
// and the buttons neither leave the window nor run into each other.
TEST_F(Vorschau, SeiteDieNichtPasstRollt) {
  QMainWindow haupt;
  haupt.setGeometry(0, 0, 600, 420);
  haupt.show();
  struct Fall {
    int ausrichtung;
    int seitenhoehe; // px of the page that must be reachable
  };
  for (const Fall f : {Fall{Querformat, 521}, Fall{Hochformat, 1042}}) {
    Vorschauseiten_freigeben();
    G.Seitenzaehler = 0;
    Anzeige_einrichten(f.ausrichtung);
    Seitenlayout l{G.Anzeige_Breite, G.Anzeige_Hoehe, 20, 12};
    int y = 0;
    Seitenkopf_Anzeige(f.ausrichtung, l, y);
    Seite_speichern(G.Seitenzaehler);
    Anzeige fenster;
    fenster.show();
    auto* seite = fenster.findChild<QWidget*>(QStringLiteral("Picture1"));
    auto* senkrecht = fenster.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    auto* waagrecht = fenster.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    EXPECT_TRUE(Ganz_sichtbar(seite)) << f.ausrichtung;
    ASSERT_TRUE(Ganz_sichtbar(senkrecht)) << f.ausrichtung;
    ASSERT_TRUE(Ganz_sichtbar(waagrecht)) << f.ausrichtung;
    const double pxProMm = 56.7 / 15;
    const QSize natur = Vorschauseite_Groesse(1);
    // At the scroll bars' ends the page's right edge and the reachable bottom are in view
    // (the portrait bar keeps its designed range of 297 mm less the view and 15 mm).
    EXPECT_GE(seite->width() + waagrecht->maximum() * pxProMm, natur.width()) << f.ausrichtung;
    if (f.ausrichtung == Querformat) EXPECT_GE(seite->height() + senkrecht->maximum() * pxProMm, f.seitenhoehe);
    else EXPECT_EQ(senkrecht->maximum(), std::lround(297 - seite->height() / pxProMm - 15));
    const QRect druck = fenster.findChild<QPushButton*>(QStringLiteral("Command6"))->geometry();
    const QRect letzte = fenster.findChild<QPushButton*>(QStringLiteral("Command3"))->geometry();
    EXPECT_GT(druck.left(), letzte.right()) << f.ausrichtung;
    for (const char* knopf : {"Command1", "Command3", "Command6"})
      EXPECT_TRUE(Ganz_sichtbar(fenster.findChild<QPushButton*>(QString::fromLatin1(knopf)))) << knopf;
    // Scrolled to the end, the page moves by that many millimetres.
    const QImage vorher = seite->grab().toImage();
    waagrecht->setValue(waagrecht->maximum());
    senkrecht->setValue(senkrecht->maximum());
    EXPECT_NE(seite->grab().toImage(), vorher) << f.ausrichtung;
  }
}
