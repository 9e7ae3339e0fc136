#include "core/Datenbank.h"
#include "core/Listenfueller.h"
#include "core/tests/support/Testinstallation.h"
#include "persons/Teilnehmerliste.h"
#include "persons/tests/Testteilnehmer.h"

#include <gtest/gtest.h>

using namespace velkaro;

TEST(Teilnehmerliste, NurNichtGeloeschteNachNameUndVorname) {
  test::Testinstallation inst;
  Datenbank& db = Hauptdatenbank();
  const int64_t obrien = test::Teilnehmer_einfuegen(db, QStringLiteral("O'Brien"), QStringLiteral("Liam"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("meier"), QStringLiteral("Zoe"));
  test::Teilnehmer_einfuegen(db, QStringLiteral("Meier"), QStringLiteral("Anna"));
  const int64_t weg = test::Teilnehmer_einfuegen(db, QStringLiteral("Alt"), QStringLiteral("Weg"));
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = ?;"),
                {static_cast<long long>(weg)});
  auto zeilen = Teilnehmerliste_laden(db);
  ASSERT_EQ(zeilen.size(), 3u);
  EXPECT_EQ(zeilen[0].vorname, u"Anna");
  EXPECT_EQ(zeilen[1].vorname, u"Zoe");
  EXPECT_EQ(zeilen[2].id, obrien);

  // A condition's values are bound, an apostrophe included.
  Bedingung b;
  Bedingung_anhaengen(b, QStringLiteral("[tln_name] = ? "), 0, {QStringLiteral("O'Brien")});
  zeilen = Teilnehmerliste_laden(db, &b);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].name, u"O'Brien");
}

TEST(Teilnehmerliste, SuchregelnUndNummer) {
  EXPECT_EQ(Teilnehmer_Nr(42), u"00042");
  EXPECT_EQ(Teilnehmer_Nr(123456), u"123456");
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Meier"), QString(), QStringLiteral("mei")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Kurz"), QStringLiteral("Meinhard"), QStringLiteral("EIN")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("Müller"), QString(), QStringLiteral("ÜLL")));
  EXPECT_TRUE(Volltext_trifft(QStringLiteral("O'Brien"), QString(), QStringLiteral("'b")));
  EXPECT_FALSE(Volltext_trifft(QStringLiteral("Meier"), QStringLiteral("Anna"), QStringLiteral("x")));
  EXPECT_TRUE(Name_beginnt_mit(QStringLiteral("Schulz"), QStringLiteral("sch")));
  EXPECT_FALSE(Name_beginnt_mit(QStringLiteral("Asch"), QStringLiteral("sch")));
  // The letter buttons compare exactly: "A" is not "a", and no button reaches "Ö".
  EXPECT_TRUE(Name_beginnt_mit_Buchstabe(QStringLiteral("Anna"), u'A'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QStringLiteral("anna"), u'A'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QStringLiteral("Özil"), u'O'));
  EXPECT_FALSE(Name_beginnt_mit_Buchstabe(QString(), u'A'));
}
