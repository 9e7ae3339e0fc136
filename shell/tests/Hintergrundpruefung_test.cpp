// The day's check of a large database runs while the main window goes on answering:
// its status line says how far the check is and that work can go on, and a
// direct-debit run that needs the result waits for it with the progress shown.
#include "shell/Main.h"

#include "core/Datenbank.h"
#include "core/Datenbankschaden.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace velkaro;

namespace {

// Some 40 MB: the check takes long enough (two key derivations, the copy, the
// integrity check of half a million bookings) that a check in the program's thread
// would stop its events for far longer than any gap allowed below.
void Grosser_Bestand() {
  {
    auto db = Datenbank::oeffnen(G.Datenbankpfad, G.Datenbankpasswort);
    Transaktion t(*db);
    db->ausfuehren(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], [bch_datum_def], "
                                  "[bch_betrag], [bch_bu_art], [bch_text]) "
                                  "with recursive n(i) as (select 0 union all select i + 1 from n where i < 499999) "
                                  "select i % 5000 + 1, '01.09.2026', 20260901 + i % 28, -(i % 90) * 100 - 500, "
                                  "1 + i % 3, 'Kursgebühr ' || (i % 997) from n;"));
    t.bestaetigen();
  }
  Datenbank::alle_schliessen();
}

QString Pruefdatei() {
  return Ansi_Zeilen_lesen(G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei))
      .value_or(QStringList{})
      .join(u'|');
}

struct Beobachtung {
  qint64 laengste_Luecke_ms = 0;
  qint64 dauer_ms = 0;
  QStringList status; // the status line's texts, each once
};

// Runs the program's events until the check has ended, with a timer of 10 ms whose
// longest gap tells how long the events stood still.
Beobachtung Beobachten(Main& fenster) {
  Beobachtung b;
  QElapsedTimer seit_beginn, seit_letztem;
  seit_beginn.start();
  seit_letztem.start();
  QTimer uhr;
  QEventLoop schleife;
  QObject::connect(&uhr, &QTimer::timeout, [&] {
    b.laengste_Luecke_ms = std::max(b.laengste_Luecke_ms, seit_letztem.restart());
    if (b.status.isEmpty() || b.status.back() != fenster.Label1->text()) b.status << fenster.Label1->text();
    if (!Datenbankpruefung_laeuft()) schleife.quit();
  });
  uhr.start(10);
  schleife.exec();
  b.dauer_ms = seit_beginn.elapsed();
  return b;
}

// The main window shown over a large facility whose day's check has begun.
class Hintergrundpruefung : public ::testing::Test {
protected:
  Hintergrundpruefung() {
    test::Testanwendung();
    inst_.emplace();
    rekorder.emplace();
    G.Tagesdatum = QStringLiteral("28.12.2026");
    Grosser_Bestand();
    fenster.emplace();
    fenster->show();
  }
  ~Hintergrundpruefung() override {
    fenster.reset();
    rekorder.reset();
    inst_.reset();
  }
  std::optional<test::Testinstallation> inst_;
  std::optional<test::Meldungsrekorder> rekorder;
  std::optional<Main> fenster;
};

} // namespace

TEST_F(Hintergrundpruefung, DasHauptfensterAntwortetWaehrendDerTaeglichenPruefung) {
  Datenbank_taeglich_pruefen();
  // The sign-on goes on at once; the check runs behind it.
  ASSERT_TRUE(Datenbankpruefung_laeuft());
  EXPECT_TRUE(Pruefdatei().isEmpty());
  const Beobachtung b = Beobachten(*fenster);
  // Long enough that a check in the program's thread would have shown as one gap.
  ASSERT_GT(b.dauer_ms, 400);
  EXPECT_LT(b.laengste_Luecke_ms, 200) << "check of " << b.dauer_ms << " ms";
  ASSERT_GE(b.status.size(), 3) << b.status.join(u'\n').toStdString();
  EXPECT_TRUE(b.status.front().startsWith(u"  Status: Die Datenbank wird geprüft (")) << b.status.front().toStdString();
  EXPECT_TRUE(b.status.front().endsWith(u"%). Sie können währenddessen weiterarbeiten."));
  // The line tells how far it is: its figure rises.
  const auto prozent = [](const QString& t) { return t.section(u'(', 1).section(u' ', 0, 0).toInt(); };
  EXPECT_GT(prozent(b.status[b.status.size() - 2]), prozent(b.status.front()));
  EXPECT_EQ(b.status.back(), u"  Status:");
  // Sound, and recorded for the day.
  EXPECT_EQ(Pruefdatei(), G.Tagesdatum);
  EXPECT_TRUE(rekorder->meldungen().empty()) << rekorder->texte().join(u'\n').toStdString();
  Datenbank::alle_schliessen();
}

TEST_F(Hintergrundpruefung, DerLastschriftlaufWartetMitSichtbaremFortschritt) {
  Datenbank_taeglich_pruefen();
  ASSERT_TRUE(Datenbankpruefung_laeuft());
  // What a person sees while the run waits: the progress window on top, its figure
  // rising, and the main window drawn meanwhile.
  int gesehen = 0, hoechster = -1, erster = -1;
  QTimer uhr;
  QObject::connect(&uhr, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = qobject_cast<QProgressDialog*>(w);
      if (!f || f->objectName() != u"Datenbankpruefung" || !f->isVisible()) continue;
      ++gesehen;
      if (erster < 0) erster = f->value();
      hoechster = std::max(hoechster, f->value());
      EXPECT_TRUE(f->labelText().startsWith(u"Die Datenbank wird geprüft."));
    }
  });
  uhr.start(20);
  // The run's check is the one already running, not a second one.
  int pruefungen = 0;
  Wartung_Eingriff_setzen([&](int schritt) { pruefungen += schritt == 5; });
  EXPECT_TRUE(Datenbank_unbeschaedigt());
  Wartung_Eingriff_setzen({});
  uhr.stop();
  EXPECT_EQ(pruefungen, 0);
  EXPECT_FALSE(Datenbankpruefung_laeuft());
  EXPECT_GE(gesehen, 5);
  EXPECT_GT(hoechster, erster);
  EXPECT_EQ(fenster->Label1->text(), u"  Status:");
  EXPECT_EQ(Pruefdatei(), G.Tagesdatum);
  EXPECT_TRUE(rekorder->meldungen().empty()) << rekorder->texte().join(u'\n').toStdString();
  Datenbank::alle_schliessen();
}
