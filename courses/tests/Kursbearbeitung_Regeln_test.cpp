// The course form's rules without a window: the mode table and the cost proposal.
#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Dozentenkosten.h"
#include "courses/Kursmodi.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {
Kurslage lage(int modus, int ebene, bool soll = false, bool abger = false, bool gruppe = false,
              bool dozent = false, bool teilnehmer = false) {
  Kurslage l;
  l.modus = modus;
  l.ebene = ebene;
  l.sollgestellt = soll;
  l.abgerechnet = abger;
  l.gruppe_gewaehlt = gruppe;
  l.dozent_gewaehlt = dozent;
  l.teilnehmer_vorhanden = teilnehmer;
  return l;
}
} // namespace

TEST(Kursmodustabelle, ModusMalRechte) {
  using namespace Kursmodus;
  struct Fall {
    const char* element;
    Kurslage lage;
    bool an;
  };
  const Fall faelle[] = {
      // Viewing: the rights level decides edit, settlement and fee debit.
      {"Command6", lage(Ansicht, 5), false},
      {"Command8", lage(Ansicht, 5), false},
      {"Command16", lage(Ansicht, 5, false, false, false, false, true), false},
      {"Command6", lage(Ansicht, 4), true},
      {"Command8", lage(Ansicht, 4), false},
      {"Command16", lage(Ansicht, 4, false, false, false, false, true), false},
      {"Command6", lage(Ansicht, 3), true},
      {"Command8", lage(Ansicht, 3), true},
      {"Command16", lage(Ansicht, 3, false, false, false, false, true), true},
      {"Command16", lage(Ansicht, 3), false},  // no participants
      {"Command6", lage(Ansicht, 0), false},   // no rights at all
      {"Text1(1)", lage(Ansicht, 1), false},
      {"Text4(0)", lage(Ansicht, 1), false},
      {"Command7", lage(Ansicht, 1), false},
      {"Command11", lage(Ansicht, 1), true},
      {"Command1(0)", lage(Ansicht, 1, false, false, true), true},
      {"Command1(0)", lage(Ansicht, 1), false},
      {"Command1(1)", lage(Ansicht, 1, false, false, false, true), true},
      // Editing: the debited fees and the settled lecturer costs stay shut.
      {"Text4(0)", lage(Bearbeiten, 1, true), false},
      {"Text4(1)", lage(Bearbeiten, 1, true), false},
      {"Text4(2)", lage(Bearbeiten, 1, true), true},
      {"Text4(2)", lage(Bearbeiten, 1, false, true), false},
      {"Text4(3)", lage(Bearbeiten, 1, false, true), false},
      {"Text4(0)", lage(Bearbeiten, 1, false, true), true},
      {"Text4(5)", lage(Bearbeiten, 1, true, true), true},
      {"Text1(1)", lage(Bearbeiten, 5), true},
      {"Command6", lage(Bearbeiten, 1), false},
      {"Command4", lage(Bearbeiten, 1), true},
      {"Command3", lage(Bearbeiten, 1), false},
      {"Command1(0)", lage(Bearbeiten, 1, false, false, true), false},
      // A new course: every amount, no participants yet.
      {"Text4(0)", lage(Neu, 5, true, true), true},
      {"Text4(3)", lage(Neu, 5, true, true), true},
      {"Command4", lage(Neu, 1), false},
      {"Command7", lage(Neu, 1), true},
      {"Command3", lage(Neu, 1), true},
      // A panel over the form: only the statistics.
      {"Command3", lage(Rahmen, 1), true},
      {"Command2", lage(Rahmen, 1), false},
      {"ListView1", lage(Rahmen, 1), false},
      {"Combo1", lage(Rahmen, 1), false},
      // Outside the table.
      {"Command7", lage(3, 1), false},
      {"Command99", lage(Ansicht, 1), false},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Kurs_Freigabe(QString::fromUtf8(f.element), f.lage), f.an)
        << f.element << " Modus " << f.lage.modus << " Ebene " << f.lage.ebene;
}

TEST(Dozentenkosten, VorschlagAusSitzungslaengeUndSaetzen) {
  const Honorarsaetze saetze{0, 2500, 3000, 4550};
  struct Fall {
    const char *start, *ende, *sitzungen;
    int64_t cent;
  };
  const Fall faelle[] = {
      {"08:00", "08:45", "10", 25000}, {"8:00", "9:00", "3", 9000}, {"08:00", "09:30", "2", 9100},
      {"08:00", "08:50", "10", 0},     {"09:00", "08:15", "4", 0},  {"0:00", "0:45", "4", 0},
      {"08:00", "", "4", 0},           {"8.00", "8,45", "2", 5000}, {"08:00", "08:45", "", 0},
      {"08:00", "08:45", "2.5", 5000},  // half to the even neighbour
      {"x", "08:45", "2", 0},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Dozentenkosten(QString::fromUtf8(f.start), QString::fromUtf8(f.ende), QString::fromUtf8(f.sitzungen),
                             saetze),
              f.cent)
        << f.start << "-" << f.ende << " x " << f.sitzungen;
}

TEST(Dozentenkosten, SaetzeDesDozentenNullAlsNullFehlenderBehaeltSie) {
  test::Testinstallation inst(true);
  Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_honorar60] = null where [doz_id] = 2;"));
  Honorarsaetze h{};
  Honorare_laden(1, h);
  EXPECT_EQ(h, (Honorarsaetze{0, 2500, 3200, 4800}));
  Honorare_laden(99, h);  // no such lecturer: the fees stay
  EXPECT_EQ(h, (Honorarsaetze{0, 2500, 3200, 4800}));
  Honorare_laden(2, h);
  EXPECT_EQ(h, (Honorarsaetze{0, 2200, 0, 4500}));
}
