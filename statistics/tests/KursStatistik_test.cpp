// The statistics dialog: the selection it reads from its boxes, the courses it lists
// for a node, and the group and class statistics it starts.
#include "statistics/KursStatistik.h"

#include "Statistikbericht.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// With a year chosen the start range is left out: 2026 together with 01.01.2020 is accepted and
// gives beginn_von 0. A date without leading zeros such as 1.2.2026 is read as 20260201. Refused
// are a year that is no number (20x6), a day the calendar lacks (31.02.2026) and a range that ends
// before it begins.
TEST(Statistikauswahl, ausDenEingaben) {
  struct Fall {
    const char* jahr;
    const char* beginn_von;
    const char* beginn_bis;
    bool gueltig;
    int jahr_ergebnis;
    int32_t von;
  };
  for (const Fall& f :
       {Fall{"alle", "", "", true, 0, 0}, Fall{"2026", "01.01.2020", "", true, 2026, 0},
        Fall{"alle", "1.2.2026", "", true, 0, 20260201}, Fall{"20x6", "", "", false, 0, 0},
        Fall{"alle", "31.02.2026", "", false, 0, 0}, Fall{"alle", "01.03.2026", "01.02.2026", false, 0, 0}}) {
    Statistikeingaben e;
    e.jahr = QString::fromLatin1(f.jahr);
    e.beginn_von = QString::fromLatin1(f.beginn_von);
    e.beginn_bis = QString::fromLatin1(f.beginn_bis);
    QString fehler;
    const auto a = Statistikauswahl(e, 7, true, fehler);
    ASSERT_EQ(a.has_value(), f.gueltig) << f.jahr << " " << f.beginn_von;
    if (!a) {
      EXPECT_FALSE(fehler.isEmpty());
      continue;
    }
    EXPECT_EQ(a->kursklasse, 7);
    EXPECT_EQ(a->kursgruppe, 0);
    EXPECT_EQ(a->jahr, f.jahr_ergebnis);
    EXPECT_EQ(a->beginn_von, f.von);
  }
}

// The nodes looked up lie below a root, so the search has to be recursive; without that flag
// findItems looks at the top level alone.
QTreeWidgetItem* Knoten(QTreeWidget* baum, const QString& text) {
  const auto treffer = baum->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return treffer.isEmpty() ? nullptr : treffer.front();
}

// The numbers come in display order, so comparing them checks the order of the list as well as its
// contents.
QStringList Kursnummern(const KursStatistik& d) {
  QStringList n;
  for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i) n << d.ListView1->topLevelItem(i)->text(0);
  return n;
}

TEST(KursStatistikDialog, listetDieKurseDesKnotensUndStartetGruppenUndKlassenstatistik) {
  Testanwendung();
  Testinstallation inst(true);
  Meldungsrekorder rekorder;
  QTemporaryDir ordner;
  const QString pdf = ordner.filePath(QStringLiteral("klasse.pdf"));
  Druck_in_PDF_umleiten(pdf);
  G.Kurs_ID = 2;
  KursStatistik d;
  ASSERT_TRUE(d.aktivieren());
  // The root lists every course and offers no group statistic; the last course stays chosen.
  EXPECT_EQ(Kursnummern(d), (QStringList{"27-ENG-01", "27-YOG-01", "27-SPA-01"}));
  ASSERT_NE(d.ListView1->currentItem(), nullptr);
  EXPECT_EQ(d.ListView1->currentItem()->text(0), u"27-SPA-01");
  EXPECT_FALSE(d.Command2->isEnabled());

  d.TreeView1->setCurrentItem(Knoten(d.TreeView1, QStringLiteral("ENG - Englisch")));
  EXPECT_EQ(Kursnummern(d), QStringList{"27-ENG-01"});
  EXPECT_TRUE(d.Command2->isEnabled());
  EXPECT_EQ(d.Command2->text(), u"&Gruppenstatistik");

  d.TreeView1->setCurrentItem(Knoten(d.TreeView1, QStringLiteral("Sprachen")));
  EXPECT_EQ(Kursnummern(d), (QStringList{"27-ENG-01", "27-SPA-01"}));
  EXPECT_EQ(d.Command2->text(), u"&Klassenstatistik");
  // A year without courses empties the list and the statistic is not offered.
  d.Combo1->setCurrentText(QStringLiteral("2025"));
  // Setting the text by code does not emit returnPressed, so the test raises the signal itself in
  // place of the Enter key.
  d.Combo1->lineEdit()->returnPressed();
  EXPECT_TRUE(Kursnummern(d).isEmpty());
  EXPECT_FALSE(d.Command2->isEnabled());
  d.Combo1->setCurrentText(QStringLiteral("2027"));
  d.Combo1->lineEdit()->returnPressed();
  // Sprachen is still the chosen node, so its two courses return with the year.
  EXPECT_EQ(Kursnummern(d).size(), 2);

  int gezeigt = 0;
  // Takes the place of the modal loop: the dialog is counted and turned down at once, so the click
  // returns without anyone closing a window.
  Modalanzeiger_setzen([&](QDialog&) {
    ++gezeigt;
    EXPECT_EQ(G.Anzeige_Auswertung, 12);
    return int(QDialog::Rejected);
  });
  d.Command2->click();
  // The callback refers to the local counter, so it is removed before that goes out of scope.
  Modalanzeiger_setzen({});
  EXPECT_EQ(gezeigt, 1);
  // The same statistic, 12, now goes to the printer, which the redirection set above turns into
  // klasse.pdf.
  d.StatistikAufruf(12, Ziel_Drucker);
  Druck_in_PDF_umleiten({});
  const QStringList seiten = PDF_Seiten(pdf);
  // A fatal check, since seiten[0] is read right after it.
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("Klassenstatistik")));
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("Sprachen")));
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

} // namespace
