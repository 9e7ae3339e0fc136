/*
 * Checks how the user file is read and written, using files built from known entries. eintrag
 * supplies the plain values, zeilen encodes them line by line in the older or the current layout,
 * and the tests compare what Benutzer_lesen returns with the same eintrag values. The
 * parameterised test covers complete and cut-off files; the later ones cover a missing file, odd
 * numbers and the way from readable passwords to hashes through Benutzer_schreiben. Each test sets
 * up its own installation before it touches the file.
 */
#include "core/Benutzerdatei.h"

#include "core/Textdatei.h"
#include "core/Zeilencodec.h"
#include "core/tests/support/Testinstallation.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// What a stored entry holds, before the codec.
struct Gespeichert {
  QString name, kennwort;
  int ebene, einrichtung, lesen;
};

// The values follow from the entry number, so a mixed-up entry shows: entry 7 is Nutzer7 with pw7,
// level 7 % 5 + 1 = 3, facility 7 % 11 - 1 = 6 and read flag 1. Levels stay within 1 to 5.
Gespeichert eintrag(int i) {
  // Entry 1 stores a facility and read flag that a complete read must override.
  if (i == 1) return {QStringLiteral("Administrator"), QStringLiteral("chef"), 1, 3, 0};
  return {QStringLiteral("Nutzer%1").arg(i), QStringLiteral("pw%1").arg(i), i % 5 + 1, i % 11 - 1, i % 2};
}

// The first n lines of a file in the current (5 lines per entry) or older (3) layout.
QStringList zeilen(int je_eintrag, int n) {
  QStringList z;
  for (int i = 1; z.size() < n; ++i) {
    const Gespeichert e = eintrag(i);
    QStringList felder = {e.name, e.kennwort, QString::number(e.ebene)};
    if (je_eintrag == 5) felder << QString::number(e.einrichtung) << QString::number(e.lesen);
    for (QString f : felder) z << Zeile_verschluesseln(f);
  }
  // The loop adds whole entries and overshoots; the cut gives the exact count. For 32 lines of 5
  // per entry it builds seven entries, 35 lines, and keeps six full ones plus name and password of
  // the seventh.
  return z.mid(0, n);
}

struct Layoutfall {
  const char* name;
  int je_eintrag; // layout the file is written in
  int zeilen;
  int fehlgeschlagen;
  int volle_eintraege; // entries read completely
  bool alt_gelesen;    // read in the older layout
};

class Benutzerlayout : public ::testing::TestWithParam<Layoutfall> {};

TEST_P(Benutzerlayout, liestEintraegeNachZeilenzahl) {
  const Layoutfall f = GetParam();
  test::Testinstallation inst;
  Ansi_Zeilen_schreiben(Benutzerdatei(), zeilen(f.je_eintrag, f.zeilen));
  Benutzertabelle t;
  // A value the reader must replace: left untouched, it would fail the comparison below in each
  // case.
  int fehlgeschlagen = 99;
  Benutzer_lesen(t, fehlgeschlagen);
  EXPECT_EQ(fehlgeschlagen, f.fehlgeschlagen);
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    SCOPED_TRACE(i);
    // A partly read entry keeps the fields it got; nothing after it is filled.
    if (i == f.volle_eintraege + 1) continue;
    if (i > f.volle_eintraege) {
      EXPECT_TRUE(t.Namen[i][1].isEmpty());
      EXPECT_EQ(t.Ebenen[i], 0);
      continue;
    }
    const Gespeichert e = eintrag(i);
    EXPECT_EQ(t.Namen[i][1], e.name);
    EXPECT_EQ(t.Namen[i][2], e.kennwort);
    EXPECT_EQ(t.Ebenen[i], e.ebene);
    const bool vollstaendig = f.fehlgeschlagen == 0;
    // Tested before the layout, because a complete read gives entry 1 facility -1 and read flag 1
    // in both layouts. After a failed read it keeps the stored 3 and 0.
    if (i == 1 && vollstaendig) {
      EXPECT_EQ(t.Einrichtungen[1], -1);
      EXPECT_EQ(t.Leseflags[1], 1);
    } else if (f.alt_gelesen) {
      EXPECT_EQ(t.Einrichtungen[i], 1);
      EXPECT_EQ(t.Leseflags[i], 0);
    } else {
      EXPECT_EQ(t.Einrichtungen[i], e.einrichtung);
      EXPECT_EQ(t.Leseflags[i], e.lesen);
    }
  }
}

// The line count decides the layout. 31 lines are still read as the older one: ten entries of 3
// and one line over, without an error. 32 lines are read as the current one, six entries of 5 and
// two lines over, and fail as incomplete. 119 lines fail too, with 23 full entries and four lines
// of the last.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Benutzerlayout,
    ::testing::Values(Layoutfall{"aktuell120", 5, 120, 0, 24, false}, Layoutfall{"alt30", 3, 30, 0, 10, true},
                      Layoutfall{"alt31", 3, 31, 0, 10, true}, Layoutfall{"aktuell32", 5, 32, -1, 6, false},
                      Layoutfall{"aktuellKurz119", 5, 119, -1, 23, false}, Layoutfall{"leer", 3, 0, -1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Benutzerdatei, fehlendeDateiGibtKeinenBenutzer) {
  test::Testinstallation inst;
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  EXPECT_EQ(fehlgeschlagen, -1);
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) EXPECT_TRUE(t.Namen[i][1].isEmpty());
}

TEST(Benutzerdatei, zahlOhneZifferLiestSichAlsNull) {
  test::Testinstallation inst;
  QStringList z = zeilen(5, 120);
  QString kein = QStringLiteral("zwei");
  z[5 + 2] = Zeile_verschluesseln(kein); // level of entry 2
  QString gerundet = QStringLiteral(" 2.5");
  z[5 + 3] = Zeile_verschluesseln(gerundet); // facility of entry 2: halves to even
  Ansi_Zeilen_schreiben(Benutzerdatei(), z);
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  // Unchanged, entry 2 would have level 3 and facility 1, so both results can only come from the
  // replaced lines.
  EXPECT_EQ(t.Ebenen[2], 0);
  EXPECT_EQ(t.Einrichtungen[2], 2);
}

TEST(Benutzerdatei, schreibtHundertzwanzigZeilenMitKennworthashUndLiestSieZurueck) {
  test::Testinstallation inst;
  Benutzertabelle t;
  t.Namen[1] = {QString(), QStringLiteral("Administrator"), QStringLiteral("Geheim")};
  t.Ebenen[1] = 1;
  t.Namen[7] = {QString(), QStringLiteral("Müller"), QStringLiteral("Kurs-2026")};
  t.Ebenen[7] = 3;
  t.Einrichtungen[7] = 2;
  t.Leseflags[7] = 1;
  Benutzer_schreiben(t);

  const auto datei = Ansi_Zeilen_lesen(Benutzerdatei());
  ASSERT_TRUE(datei);
  // 24 entries of 5 lines: free entries are written too.
  ASSERT_EQ(datei->size(), 120);
  for (QString zeile : *datei) {
    const QString klar = Zeile_entschluesseln(zeile);
    // Case is ignored here because the password comparison ignores it as well, as "kurs-2026"
    // shows below.
    EXPECT_FALSE(klar.contains(QStringLiteral("Geheim"), Qt::CaseInsensitive));
    EXPECT_FALSE(klar.contains(QStringLiteral("Kurs-2026"), Qt::CaseInsensitive));
  }

  Benutzertabelle gelesen;
  int fehlgeschlagen = 1;
  Benutzer_lesen(gelesen, fehlgeschlagen);
  EXPECT_EQ(fehlgeschlagen, 0);
  EXPECT_EQ(gelesen.Namen, t.Namen); // the writer put the hashes into the table too
  EXPECT_EQ(gelesen.Ebenen, t.Ebenen);
  EXPECT_EQ(gelesen.Leseflags[7], 1);
  EXPECT_EQ(gelesen.Einrichtungen[7], 2);
  EXPECT_EQ(gelesen.Einrichtungen[1], -1);
  EXPECT_TRUE(Ist_Kennworthash(gelesen.Namen[7][2]));
  EXPECT_TRUE(Benutzerkennwort_passt(gelesen.Namen[7][2], QStringLiteral("kurs-2026")));
  EXPECT_FALSE(Benutzerkennwort_passt(gelesen.Namen[7][2], QStringLiteral("Kurs-2027")));
}

TEST(Benutzerdatei, lesbaresKennwortEinerAltenDateiGiltBisZumNaechstenSchreiben) {
  test::Testinstallation inst;
  Ansi_Zeilen_schreiben(Benutzerdatei(), zeilen(3, 30));
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  // The file holds "pw4" in readable form; the match with "PW4" shows that such a password is
  // accepted, whatever its case.
  EXPECT_TRUE(Benutzerkennwort_passt(t.Namen[4][2], QStringLiteral("PW4")));

  Benutzer_schreiben(t);
  const auto datei = Ansi_Zeilen_lesen(Benutzerdatei());
  ASSERT_EQ(datei->size(), 120);
  Benutzertabelle neu;
  Benutzer_lesen(neu, fehlgeschlagen);
  EXPECT_EQ(fehlgeschlagen, 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(Ist_Kennworthash(neu.Namen[i][2])) << i;
    // The older layout has no facility line, so the reader's 1 was written out and comes back;
    // entry 1 is again set to -1.
    EXPECT_EQ(neu.Einrichtungen[i], i == 1 ? -1 : 1);
  }
  EXPECT_TRUE(Benutzerkennwort_passt(neu.Namen[4][2], QStringLiteral("pw4")));
  EXPECT_TRUE(neu.Namen[11][1].isEmpty());
  EXPECT_TRUE(neu.Namen[11][2].isEmpty()); // free entries keep an empty password
}

} // namespace
