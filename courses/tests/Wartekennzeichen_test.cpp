/*
 * Checks how a person's three waiting slots are read and cleared by group number. Each test sets
 * up its own installation, creates persons and compares what the read and clear functions return.
 * The first also looks at the stored slots, so a change to a neighbouring slot would show.
 */
#include "courses/Wartekennzeichen.h"

#include "core/tests/support/Testinstallation.h"
#include "courses/tests/Teilnahmen_hilfe.h"

#include <array>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {
// Reads the slots straight from the table rather than through the functions under test.
std::array<std::pair<int64_t, QString>, 3> plaetze(int64_t tln_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {tln_id});
  q.naechste();
  return {{{q.zahl("tln_warte1"), q.text("tln_warte1_text")},
           {q.zahl("tln_warte2"), q.text("tln_warte2_text")},
           {q.zahl("tln_warte3"), q.text("tln_warte3_text")}}};
}
} // namespace

TEST(Wartekennzeichen, ZweiSlotsDerselbenGruppeNurDerErsteZaehlt) {
  Testinstallation inst;
  const int64_t p = Person_anlegen(
      {.warte1 = 3, .warte2 = 7, .warte3 = 7, .text1 = "Englisch", .text2 = "Yoga morgens", .text3 = "Yoga abends"});
  const auto w = Wartebegruendung_lesen(7, p);
  EXPECT_EQ(w.teilnehmer, u"Meier, Eva");
  EXPECT_EQ(w.plz_ort, u"53111 Bonn");
  EXPECT_EQ(w.erlaeuterung, u"Yoga morgens");

  // Slots 2 and 3 both hold group 7: one call empties slot 2, number and text together, and slot 3
  // does not move up.
  EXPECT_TRUE(Wartekennzeichen_loeschen(p, 7));
  const auto s = plaetze(p);
  EXPECT_EQ(s[0], (std::pair<int64_t, QString>{3, QStringLiteral("Englisch")}));
  EXPECT_EQ(s[1], (std::pair<int64_t, QString>{0, QString()}));
  EXPECT_EQ(s[2], (std::pair<int64_t, QString>{7, QStringLiteral("Yoga abends")}));
  EXPECT_EQ(Wartebegruendung_lesen(7, p).erlaeuterung, u"Yoga abends");
  // No slot for the group: the name and place without a reason, nothing cleared.
  EXPECT_FALSE(Wartekennzeichen_loeschen(p, 99));
  EXPECT_EQ(plaetze(p), s);
  EXPECT_EQ(Wartebegruendung_lesen(99, p).erlaeuterung, u"");
}

TEST(Wartekennzeichen, PlzUndOrtEinzelnUndFehlendePerson) {
  Testinstallation inst;
  const int64_t nurOrt = Person_anlegen({.plz = nullptr, .ort = "Bonn"});
  const int64_t nurPlz = Person_anlegen({.plz = "53111", .ort = nullptr});
  EXPECT_EQ(Wartebegruendung_lesen(1, nurOrt).plz_ort, u"Bonn");
  // The blank belongs to the postcode: it stays when the town is missing, and a town alone gets
  // none in front.
  EXPECT_EQ(Wartebegruendung_lesen(1, nurPlz).plz_ort, u"53111 ");
  const auto leer = Wartebegruendung_lesen(1, 4711);
  EXPECT_EQ(leer.teilnehmer, u"");
  EXPECT_EQ(leer.plz_ort, u"");
  EXPECT_EQ(leer.erlaeuterung, u"");
  EXPECT_FALSE(Wartekennzeichen_loeschen(4711, 1));
}
