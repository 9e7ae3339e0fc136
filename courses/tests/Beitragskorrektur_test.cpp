#include "courses/Beitragskorrektur.h"

#include "core/tests/support/Testinstallation.h"
#include "courses/Teilnahmen.h"
#include "courses/tests/Teilnahmen_hilfe.h"

#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

TEST(Korrekturregeln, RechteSollstellungUndMehrfachsollstellung) {
  struct Fall {
    int rechte;
    bool sollgestellt, mehrfach, bearbeitbar;
  };
  const std::vector<Fall> faelle = {
      {1, false, false, true}, {4, false, false, true}, {5, false, false, false}, {0, false, false, false},
      {1, true, false, false}, {4, true, false, false}, {1, true, true, true},    {4, true, true, true},
      {5, true, true, false},  {5, false, true, false}, {3, false, true, true},   {0, true, true, false},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Korrektur_bearbeitbar(f.rechte, f.sollgestellt, f.mehrfach), f.bearbeitbar)
        << f.rechte << f.sollgestellt << f.mehrfach;
}

class Korrektur : public ::testing::Test {
protected:
  Testinstallation inst;
  int64_t kurs = Kurs_anlegen(QStringLiteral("K1"));
  int64_t eva = Person_anlegen({.name = "Meier", .vorname = "Eva", .strasse = "Markt 1"});
  int64_t tna = (Teilnahme_anlegen(eva, kurs), Teilnahme_suchen(eva, kurs));
};

TEST_F(Korrektur, ZeigtPersonUndBetragUndSchreibtZurueck) {
  auto k = Korrektur_lesen(kurs, eva);
  EXPECT_EQ(k.name, u"Meier, Eva");
  EXPECT_EQ(k.strasse, u"Markt 1");
  EXPECT_EQ(k.plz, u"53111");
  EXPECT_EQ(k.ort, u"Bonn");
  EXPECT_EQ(k.tna_id, tna);
  EXPECT_EQ(k.betrag, u"0,00");
  EXPECT_EQ(k.begruendung, u"");
  EXPECT_FALSE(k.sollgestellt);

  EXPECT_EQ(Korrektur_schreiben(tna, -500, QStringLiteral("Ermäßigung"), 4, false), Korrekturergebnis::Gespeichert);
  k = Korrektur_lesen(kurs, eva);
  EXPECT_EQ(k.betrag, u"-5,00");
  EXPECT_EQ(k.begruendung, u"Ermäßigung");
  // A vanished participant reads as "unbekannt"; no enrolment leaves nothing to save.
  const auto fremd = Korrektur_lesen(kurs, 4711);
  EXPECT_EQ(fremd.name, u"unbekannt");
  EXPECT_EQ(fremd.strasse, u"");
  EXPECT_EQ(fremd.tna_id, 0);
  EXPECT_EQ(fremd.betrag, u"0,00");
}

TEST_F(Korrektur, InzwischenSollgestelltOderEntferntWirdAbgelehnt) {
  struct Fall {
    bool sollgestellt;
    bool mehrfach;
    int rechte;
    Korrekturergebnis ergebnis;
  };
  const std::vector<Fall> faelle = {
      {false, false, 4, Korrekturergebnis::Gespeichert},
      {true, false, 1, Korrekturergebnis::Gesperrt},
      {true, true, 1, Korrekturergebnis::Gespeichert},
      {false, false, 5, Korrekturergebnis::Gesperrt},
  };
  int64_t betrag = 100;
  for (const Fall& f : faelle) {
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnahmen] set [tna_sollstellung] = ?, "
                                               "[tna_korrekturbetrag] = 0 where [tna_id] = ?;"),
                                {f.sollgestellt, tna});
    EXPECT_EQ(Korrektur_schreiben(tna, ++betrag, QStringLiteral("neu"), f.rechte, f.mehrfach), f.ergebnis);
    Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnahmen] where [tna_id] = ?;"), {tna});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(q.zahl("tna_korrekturbetrag"), f.ergebnis == Korrekturergebnis::Gespeichert ? betrag : 0);
    // The debit marks stay as they are.
    EXPECT_EQ(q.ja("tna_sollstellung"), f.sollgestellt);
  }
  EXPECT_EQ(Korrektur_Fehlertext(Korrekturergebnis::Gesperrt),
            u"Diese Teilnahme wurde inzwischen sollgestellt. Die Beitragskorrektur kann nicht mehr "
            u"geändert werden. Aktion abgebrochen.");
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [teilnahmen] where [tna_id] = ?;"), {tna});
  EXPECT_EQ(Korrektur_schreiben(tna, 1, QString(), 1, false), Korrekturergebnis::TeilnahmeFehlt);
  EXPECT_EQ(Korrektur_schreiben(0, 1, QString(), 1, false), Korrekturergebnis::TeilnahmeFehlt);
  EXPECT_EQ(Korrektur_Fehlertext(Korrekturergebnis::TeilnahmeFehlt),
            u"Beim Speichern der Korrektur trat ein Fehler auf. Wiederholen Sie Ihre Eingabe.");
}
