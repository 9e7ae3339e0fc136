// The course form hands its course, its lecturer and one or all of its participants
// to the template register, on the demo installation.
#include "core/Fenster.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Seriendruckdaten.h"
#include "templates/Vorlagen.h"

#include <QAction>
#include <QFile>
#include <QLabel>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Fixture for tests that click a control of the course form and look at the state the template
// dialog finds. The dialog never waits for a user: a handler installed by aufrufen reads the
// globals and closes it again.
class Kursvorlagen : public Kursformulartest {
protected:
  // The handler set in aufrufen refers to locals of that call, so it is dropped before another
  // test can open a dialog.
  void TearDown() override { Modalanzeiger_setzen({}); }
  // Shows what the register got: the hand-over, the recipients they give and its text.
  struct Aufruf {
    // The start values differ from what the tests expect: -1 here, and true for alte_datei. If the
    // dialog never appears, the checks fail instead of passing on defaults.
    int vorgegeben = -1, modus = -1;
    std::array<int64_t, 4> uebergabe{};
    size_t empfaenger = 0;
    QString hinweis;
    bool alte_datei = true;
  };
  // The click must open exactly one modal dialog. Everything is read inside the handler, while the
  // dialog is still open, because the globals are only sure to hold the hand-over then.
  Aufruf aufrufen(const std::function<void()>& klick, int empfaengerart = 10) {
    // A recipients file left from an earlier run.
    QFile f(Empfaengerdatei());
    // Opening for writing is enough to create the empty file. The handler then sees whether the
    // form removed it before showing the dialog.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Aufruf a;
    int gezeigt = 0;
    Modalanzeiger_setzen([&](QDialog& d) {
      ++gezeigt;
      auto* v = dynamic_cast<Vorlagen*>(&d);
      EXPECT_NE(v, nullptr);
      a.alte_datei = QFile::exists(Empfaengerdatei());
      a.vorgegeben = G.Empfaenger_vorgegeben;
      a.modus = G.Aufrufmodus_Vorlagen;
      for (int i = 0; i < 4; ++i) a.uebergabe[i] = G.Vorlagenuebergabe[i];
      // EXPECT_NE does not leave the handler, so a dialog of another type still needs this check.
      if (v) a.hinweis = v->Label3->text();
      int fehlend = 0;
      a.empfaenger = Empfaenger_bestimmen(30, empfaengerart, fehlend).size();
      return int(QDialog::Rejected);
    });
    klick();
    EXPECT_EQ(gezeigt, 1);
    return a;
  }
  // First column of the first row, or -1 without a row, which no count can equal.
  int64_t anzahl(const char* sql, int64_t wert) {
    Abfrage q(Hauptdatenbank(), QString::fromUtf8(sql), {static_cast<long long>(wert)});
    return q.naechste() ? q.zahl(0) : -1;
  }
};

TEST_F(Kursvorlagen, WordKnopfUebergibtDenGanzenKurs) {
  auto f = oeffnen(3);
  auto* knopf = f->findChild<QPushButton*>(QStringLiteral("Command15"));
  ASSERT_TRUE(knopf);
  EXPECT_TRUE(knopf->isEnabled());
  // Without a chosen lecturer the form is expected to hand over 0.
  const int64_t dozent = f->Combo2->currentIndex() >= 0 ? f->Combo2->currentData().toLongLong() : 0;
  const Aufruf a = aufrufen([&] { knopf->click(); });
  EXPECT_FALSE(a.alte_datei);
  EXPECT_EQ(a.vorgegeben, 1);
  EXPECT_EQ(a.modus, 30);
  // Slot 1 is 0 because no single participant is meant; slot 3 carries course 3. The single letter
  // below has it the other way round: slot 0 is 0 and slot 1 holds the participant.
  EXPECT_EQ(a.uebergabe, (std::array<int64_t, 4>{31, 0, dozent, 3}));
  EXPECT_TRUE(a.hinweis.startsWith(QStringLiteral("Empfänger: die Teilnehmer des Kurses")));
  EXPECT_EQ(static_cast<int64_t>(a.empfaenger),
            anzahl("select count(*) from [teilnahmen] inner join [teilnehmer] on [tln_id] = [tna_teilnehmer_id] "
                   "where [tna_kurs_id] = ? and [Tln_geloescht] = 0;",
                   3));
  // Without this, a course with no participants would satisfy the comparison above with 0 on both
  // sides.
  EXPECT_GT(a.empfaenger, 0u);
  EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'|').toStdString();
}

TEST_F(Kursvorlagen, EinzelschreibenAusDemTeilnehmermenue) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [tln_id] from [teilnehmer] where [tln_name] = 'Weiß' and [tln_vorname] = 'Sabine';"));
  ASSERT_TRUE(q.naechste());
  const int64_t sabine = q.zahl(0);
  EXPECT_TRUE(f->Pop_Tln1[17]->isEnabled());
  const Aufruf a = aufrufen([&] { f->Pop_Tln1[17]->trigger(); });
  EXPECT_EQ(a.modus, 30);
  EXPECT_EQ(a.uebergabe[0], 0);
  EXPECT_EQ(a.uebergabe[1], sabine);
  EXPECT_EQ(a.uebergabe[3], 3);
  EXPECT_EQ(a.empfaenger, 1u);
  EXPECT_TRUE(a.hinweis.startsWith(QStringLiteral("Empfänger: ein Teilnehmer des Kurses")));
}

} // namespace
