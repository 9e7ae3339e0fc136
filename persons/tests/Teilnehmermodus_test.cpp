#include "persons/Teilnehmermodus.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

using namespace velkaro;
using G_ = Teilnehmergruppe;

namespace {
// Which groups are on: one letter per group in the order of Teilnehmergruppe
// (I id, S search, E inputs, A cancel, D edit, P save, L delete, N new, K classes,
// B sheet, V templates, X salutation, T lists); "-" off.
struct Fall {
  int modus;
  int ebene;
  int anzahl;
  int aufruf;
  bool gezeigt;
  const char* erwartet;
};
QString schaltung(const Fall& f) {
  const char zeichen[] = "ISEADPLNKBVXT";
  Teilnehmerlage lage{f.modus, f.ebene, f.anzahl, f.aufruf, f.gezeigt, true};
  QString s;
  for (int g = 0; g <= static_cast<int>(G_::Listen); ++g) {
    const auto an = Teilnehmer_Schaltung(static_cast<G_>(g), lage);
    s += an ? (*an ? QChar(zeichen[g]) : QChar(u'-')) : QChar(u'?');
  }
  return s;
}
} // namespace

class Modus_mal_Rechte : public ::testing::TestWithParam<Fall> {};

TEST_P(Modus_mal_Rechte, Gruppen) {
  const Fall& f = GetParam();
  EXPECT_EQ(schaltung(f), QString::fromLatin1(f.erwartet))
      << "Modus " << f.modus << " Ebene " << f.ebene << " Anzahl " << f.anzahl;
}

INSTANTIATE_TEST_SUITE_P(Tabelle, Modus_mal_Rechte,
                         ::testing::Values(
                             // Mode 0: levels 1 to 4 edit and add, level 5 only searches.
                             Fall{0, 1, 3, 0, true, "IS-AD--NKBV-T"}, Fall{0, 4, 3, 0, true, "IS-AD--NKBV-T"},
                             Fall{0, 5, 3, 0, true, "IS-A----KBV-T"},
                             // Outside 1..5 a level gives no right to change anything.
                             Fall{0, 0, 3, 0, true, "IS-A----KBV-T"}, Fall{0, -1, 3, 0, true, "IS-A----KBV-T"},
                             Fall{0, 6, 3, 0, true, "IS-A----KBV-T"},
                             // An empty list: no search, no edit, but new.
                             Fall{0, 2, 0, 0, false, "I--A---NKBV-T"},
                             // Nothing shown (an id that was not found): nothing to edit.
                             Fall{0, 2, 3, 0, false, "IS-A---NKBV-T"},
                             // Editing, and editing a participant opened for another form: no delete.
                             Fall{1, 2, 3, 0, true, "--EA-PL----X-"}, Fall{1, 2, 3, 5, true, "--EA-P-----X-"},
                             Fall{2, 2, 3, -1, false, "--EA-P-----X-"},
                             // Opened for another form: edit without search; level 5 may not.
                             Fall{5, 3, 3, 5, true, "---AD---KBV-T"}, Fall{5, 5, 3, 5, true, "---A----KBV-T"},
                             Fall{5, 3, 3, 5, false, "---A----KBV-T"},
                             // The person selection only shows.
                             Fall{10, 1, 3, 10, true, "---A-----BV--"},
                             // Another mode changes nothing.
                             Fall{-1, 1, 3, -1, true, "?????????????"}));

TEST(Modus_mal_Rechte, ListenNachIhrenEigenenZeilen) {
  Teilnehmerlage lage{0, 1, 3, 0, true, false};
  EXPECT_EQ(Teilnehmer_Schaltung(G_::Listen, lage), false);
  lage.liste_hat_zeilen = true;
  EXPECT_EQ(Teilnehmer_Schaltung(G_::Listen, lage), true);
  lage.modus = 10;
  EXPECT_EQ(Teilnehmer_Schaltung(G_::Listen, lage), false);
}

TEST(Modus_mal_Rechte, Bearbeitungsrecht) {
  const std::vector<std::pair<int, bool>> faelle = {{-1, false}, {0, false}, {1, true},
                                                    {4, true},   {5, false}, {6, false}};
  for (auto [ebene, recht] : faelle) EXPECT_EQ(Teilnehmer_bearbeitbar(ebene), recht) << ebene;
}
