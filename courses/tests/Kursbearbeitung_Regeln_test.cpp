// The course form's rules without a window: the mode table and the cost proposal.
#include "core/Datenbank.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Dozentenkosten.h"
#include "courses/Kursmodi.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {
// The flags come in a fixed order, so a row that needs a late one spells out those before it:
// lage(Ansicht, 3, false, false, false, false, true) is level 3 viewing a course that has
// participants.
Kurslage lage(int modus, int ebene, bool soll = false, bool abger = false, bool gruppe = false, bool dozent = false,
              bool teilnehmer = false) {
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

// A lower level number grants more: when viewing, 5 allows none of the three actions, 4 adds
// editing, and 3 adds settlement and fee debit. Level 0 is the exception and grants no editing.
TEST(Kursmodustabelle, ModusMalRechte) {
  using namespace Kursmodus;
  using G = Kursmodusgruppe;
  // Turns a single field into the group it belongs to, so that fields and buttons can stand in the
  // same table.
  const auto Feld = Kursfeld_Gruppe;
  struct Fall {
    Kursmodusgruppe gruppe;
    Kurslage lage;
    bool an;
  };
  // Many rows differ from a neighbour in one input only. In edit mode soll shuts GebuehrIntern but
  // leaves Dozentenkosten open, and abger does the opposite. An unknown mode or group must give
  // false, so nothing is enabled by accident.
  const Fall faelle[] = {
      // Viewing: the rights level decides edit, settlement and fee debit.
      {G::Aendern, lage(Ansicht, 5), false},
      {G::Abrechnung, lage(Ansicht, 5), false},
      {G::Sollstellung, lage(Ansicht, 5, false, false, false, false, true), false},
      {G::Aendern, lage(Ansicht, 4), true},
      {G::Abrechnung, lage(Ansicht, 4), false},
      {G::Sollstellung, lage(Ansicht, 4, false, false, false, false, true), false},
      {G::Aendern, lage(Ansicht, 3), true},
      {G::Abrechnung, lage(Ansicht, 3), true},
      {G::Sollstellung, lage(Ansicht, 3, false, false, false, false, true), true},
      {G::Sollstellung, lage(Ansicht, 3), false}, // no participants
      {G::Aendern, lage(Ansicht, 0), false},      // no rights at all
      {Feld(Kursfeld::Nummer), lage(Ansicht, 1), false},
      {Feld(Kursfeld::GebuehrIntern), lage(Ansicht, 1), false},
      {G::Speichern, lage(Ansicht, 1), false},
      {G::Ausgaben, lage(Ansicht, 1), true},
      {G::Gruppendetails, lage(Ansicht, 1, false, false, true), true},
      {G::Gruppendetails, lage(Ansicht, 1), false},
      {G::Dozentendetails, lage(Ansicht, 1, false, false, false, true), true},
      // Editing: the debited fees and the settled lecturer costs stay shut.
      {Feld(Kursfeld::GebuehrIntern), lage(Bearbeiten, 1, true), false},
      {Feld(Kursfeld::GebuehrExtern), lage(Bearbeiten, 1, true), false},
      {Feld(Kursfeld::Dozentenkosten), lage(Bearbeiten, 1, true), true},
      {Feld(Kursfeld::Dozentenkosten), lage(Bearbeiten, 1, false, true), false},
      {Feld(Kursfeld::Fahrtkosten), lage(Bearbeiten, 1, false, true), false},
      {Feld(Kursfeld::GebuehrIntern), lage(Bearbeiten, 1, false, true), true},
      {Feld(Kursfeld::Verpflegung), lage(Bearbeiten, 1, true, true), true},
      {Feld(Kursfeld::Nummer), lage(Bearbeiten, 5), true},
      {G::Aendern, lage(Bearbeiten, 1), false},
      {G::Teilnehmerknoepfe, lage(Bearbeiten, 1), true},
      {G::Statistik, lage(Bearbeiten, 1), false},
      {G::Gruppendetails, lage(Bearbeiten, 1, false, false, true), false},
      // A new course: every amount, no participants yet.
      {Feld(Kursfeld::GebuehrIntern), lage(Neu, 5, true, true), true},
      {Feld(Kursfeld::Fahrtkosten), lage(Neu, 5, true, true), true},
      {G::Teilnehmerknoepfe, lage(Neu, 1), false},
      {G::Speichern, lage(Neu, 1), true},
      {G::Statistik, lage(Neu, 1), true},
      // A panel over the form: only the statistics.
      {G::Statistik, lage(Rahmen, 1), true},
      {G::Abbrechen, lage(Rahmen, 1), false},
      {G::Teilnehmerliste, lage(Rahmen, 1), false},
      {Feld(Kursfeld::Gruppe), lage(Rahmen, 1), false},
      // Outside the table.
      {G::Speichern, lage(3, 1), false},
      {static_cast<Kursmodusgruppe>(99), lage(Ansicht, 1), false},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Kurs_Freigabe(f.gruppe, f.lage), f.an)
        << static_cast<int>(f.gruppe) << " Modus " << f.lage.modus << " Ebene " << f.lage.ebene;
}

// The length of a meeting picks the rate, and the rate is multiplied by the number of meetings. No
// database is needed, since the rates are passed in.
TEST(Dozentenkosten, VorschlagAusSitzungslaengeUndSaetzen) {
  // Amounts in cents; the last three are the rates for 45, 60 and 90 minutes.
  const Honorarsaetze saetze{0, 2500, 3000, 4550};
  struct Fall {
    const char *start, *ende, *sitzungen;
    int64_t cent;
  };
  // 08:00 to 08:45 is 45 minutes, so 10 x 2500 = 25000; 08:00 to 09:30 is 90 minutes, so 2 x 4550
  // = 9100. A length without a rate (50 minutes), an end before the start, a start at 0:00 and a
  // missing or unreadable entry all give 0. "2.5" meetings count as 2, hence 5000 and not 7500.
  const Fall faelle[] = {
      {"08:00", "08:45", "10", 25000}, {"8:00", "9:00", "3", 9000}, {"08:00", "09:30", "2", 9100},
      {"08:00", "08:50", "10", 0},     {"09:00", "08:15", "4", 0},  {"0:00", "0:45", "4", 0},
      {"08:00", "", "4", 0},           {"8.00", "8,45", "2", 5000}, {"08:00", "08:45", "", 0},
      {"08:00", "08:45", "2.5", 5000}, // half to the even neighbour
      {"x", "08:45", "2", 0},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(
        Dozentenkosten(QString::fromUtf8(f.start), QString::fromUtf8(f.ende), QString::fromUtf8(f.sitzungen), saetze),
        f.cent)
        << f.start << "-" << f.ende << " x " << f.sitzungen;
}

TEST(Dozentenkosten, SaetzeDesDozentenNullAlsNullFehlenderBehaeltSie) {
  // This test has no fixture, so it sets up its own installation, which must exist before the main
  // database is used.
  test::Testinstallation inst(true);
  Hauptdatenbank().ausfuehren(QStringLiteral("update [dozent] set [doz_honorar60] = null where [doz_id] = 2;"));
  // The same object goes through all three calls without a reset, so each check also shows what
  // became of the previous values.
  Honorarsaetze h{};
  Honorare_laden(1, h);
  EXPECT_EQ(h, (Honorarsaetze{0, 2500, 3200, 4800}));
  Honorare_laden(99, h); // no such lecturer: the fees stay
  EXPECT_EQ(h, (Honorarsaetze{0, 2500, 3200, 4800}));
  // The 60-minute rate set to Null above must replace the 3200 of lecturer 1 with 0. If it were
  // skipped, one lecturer would be charged at another's rate.
  Honorare_laden(2, h);
  EXPECT_EQ(h, (Honorarsaetze{0, 2200, 0, 4500}));
}
