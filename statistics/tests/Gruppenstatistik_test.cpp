// The statistic over the courses of a group: selection, counters, per-course figures,
// printed (a PDF read back) and in the preview.
#include "statistics/Gruppenstatistik.h"

#include "Statistikbericht.h"
#include "Statistikdaten.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Sets up one group with three courses of 2027 that the selection finds and two courses that it
// must leave out. The three have 2 internal, 1 internal and 1 external, and 3 external enrolments,
// so the totals are 3 internal and 4 external.
class Gruppe : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    pdf = ordner.filePath(QStringLiteral("gruppe.pdf"));
    Druck_in_PDF_umleiten(pdf);
    G.Seitenzaehler = 0;
    // Also hands back the id of the class above the group, which a later test needs as a selection
    // that is refused.
    gruppe = Kursgruppe_anlegen(QStringLiteral("Englisch"), &klasse);
    lehmann = Dozent_anlegen(QStringLiteral("Lehmann"));
    berg = Dozent_anlegen(QStringLiteral("Berg"));
    // Written out of name order: the statistic reads them by name.
    kurse[2] = kurs(QStringLiteral("C-Kurs"), 8);
    kurse[0] = kurs(QStringLiteral("A-Kurs"), 10);
    kurse[1] = kurs(QStringLiteral("B-Kurs"), 12);
    int n = 0;
    // The counter gives each participant a name of their own. Born on 01.05.1990, they are 36 or
    // 37 in 2027, so all fall into the class 31-40.
    auto teilnehmer = [&](int64_t k, bool intern) {
      Kursteilnahme_anlegen(k, Teilnehmer_anlegen(QStringLiteral("T%1").arg(++n), intern, QStringLiteral("01.05.1990")));
    };
    teilnehmer(kurse[0], true);
    teilnehmer(kurse[0], true);
    teilnehmer(kurse[1], true);
    teilnehmer(kurse[1], false);
    for (int i = 0; i < 3; ++i) teilnehmer(kurse[2], false);
    // Outside the selection: another year, another group.
    Kursangaben alt;
    alt.gruppe = gruppe;
    alt.beginn = QStringLiteral("01.02.2025");
    alt.ende = QStringLiteral("30.06.2025");
    // This enrolment has no birth date: if the course slipped into the selection, the total would
    // be 8 instead of 7 and "o.A." would no longer be 0.
    Kursteilnahme_anlegen(Kurs_anlegen(alt), Teilnehmer_anlegen(QStringLiteral("Alt"), true, QString()));
    Kursangaben fremd;
    fremd.gruppe = Kursgruppe_anlegen(QStringLiteral("Französisch"));
    Kurs_anlegen(fremd);
    auswahl.kursgruppe = gruppe;
    auswahl.jahr = 2027;
  }
  void TearDown() override {
    Druck_in_PDF_umleiten({});
    Modalanzeiger_setzen({});
    Vorschauseiten_freigeben();
  }
  int64_t kurs(const QString& name, int sitzungen) {
    Kursangaben a;
    a.bezeichnung = name;
    a.gruppe = gruppe;
    a.sitzungen = sitzungen;
    return Kurs_anlegen(a);
  }
  // Assigns lecturers to the courses A, B, C in this order; at most three ids, since i runs
  // through kurse. Wert() writes an empty field, which is not the same as the id 0. The update
  // goes straight to the table, so an id need not belong to a created lecturer.
  void dozenten(std::initializer_list<Wert> ids) {
    int i = 0;
    for (const Wert& id : ids)
      Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_dozent_id] = ? where [kur_id] = ?;"),
                                  {id, Wert(kurse[i++])});
  }
  // Can be called several times in a test: the old PDF is removed and the page counter reset
  // first, so that a printing that fails cannot pass with earlier pages. The selection must match
  // exactly three courses. The check is an EXPECT because a fatal assertion cannot be used in a
  // function that returns a value; callers therefore test the number of pages themselves.
  QStringList drucken() {
    QFile::remove(pdf);
    G.Seitenzaehler = 0;
    EXPECT_EQ(Gruppenstatistik(Ziel_Drucker, auswahl), 3);
    return PDF_Seiten(pdf);
  }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
  int64_t klasse = 0, gruppe = 0, lehmann = 0, berg = 0;
  int64_t kurse[3] = {};
  Gruppenauswahl auswahl;
};

} // namespace

TEST_F(Gruppe, ZweiSeitenUeberDieKurseDerAuswahl) {
  // Two lecturers in the order first, second, first: the head below shows 3, because changes from
  // course to course are counted, not different people.
  dozenten({Wert(lehmann), Wert(berg), Wert(lehmann)});
  const QStringList seiten = drucken();
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(meldungen.meldungen().empty());
  for (const QString& s : seiten) {
    EXPECT_TRUE(Zeile(s, {"Gruppenstatistik"}));
    EXPECT_TRUE(Zeile(s, {"Kursklasse", "Sprachen"}));
    EXPECT_TRUE(Zeile(s, {"Kursgruppe", "Englisch", "Anzahl Kurse", "3"}));
    EXPECT_TRUE(Zeile(s, {"Jahreszuordnung", "2027", "Anzahl Dozenten", "3"})) << s.toStdString();
    // 10 + 12 + 8 sessions of the three courses.
    EXPECT_TRUE(Zeile(s, {"Anzahl Sitzungen", "30"}));
    // Criteria that were not chosen leave no row in the head.
    EXPECT_FALSE(s.contains(QStringLiteral("Beginndatum")));
    EXPECT_FALSE(s.contains(QStringLiteral("Dozent ")));
  }
  const QString& s1 = seiten[0];
  // Per-course figures divide by 3 courses: 4 / 3 = 1.33 is shown as 1,3. Shares divide by all 7
  // enrolments: 3 / 7 gives 42,9. The head counts are those entered in the courses, 6, 5 and 4
  // each, so they add up to 18, 15 and 12 and are independent of the 7 enrolments.
  const QList<QStringList> zeilen = {{"Anzahl", "pro Kurs", "Anteil (%)"},
                                     {"Interne Teilnehmer", "3", "1,0", "42,9"},
                                     {"Externe Teilnehmer", "4", "1,3", "57,1"},
                                     {"Herkunft unbestimmt", "0", "0,0", "0,0"},
                                     // 7 enrolments in 3 courses: 7 / 3 = 2.33, shown as 2,3.
                                     {"Gesamtanmeldungen", "7", "2,3", "100,0"},
                                     // Head counts 4 + 2 per course at begin.
                                     {"Gesamtteilnehmer", "18", "100,0", "15", "83,3", "12", "66,7"},
                                     {"Gesamt Anzahl", "0", "0", "0", "7", "0", "0", "0", "0", "7"}};
  for (const QStringList& z : zeilen)
    EXPECT_TRUE(Zeile(s1, z)) << z.join(u' ').toStdString() << "\n" << s1.toStdString();
  const QString& s2 = seiten[1];
  // The Soll section belongs to one course with one session length and is left out over several.
  EXPECT_FALSE(s2.contains(QStringLiteral("Solldaten")));
  EXPECT_TRUE(Zeile(s2, {"Finanzstatistik - Istdaten"}));
  // Costs 465,00 per course; fees 3 x 100,00 internal and 4 x 150,00 external.
  EXPECT_TRUE(Zeile(s2, {"Gesamtkosten", "1395,00", "Gesamteinnahmen", "900,00"}));
  EXPECT_TRUE(Zeile(s2, {"verbleibende Kosten", "495,00", "überschüssige Einnahmen", "0,00"}));
  // 1395,00 - 900,00 = 495,00, divided by the 7 enrolments and not by the 18 heads at the
  // beginning: 70,714 becomes 70,71.
  EXPECT_TRUE(Zeile(s2, {"verbl. Kosten pro Teilnehmer", "70,71"}));
}

// Each case lists the lecturer ids of A, B, C. 5, 7, 5 counts three changes, 5, 5, 7 two. An empty
// id adds nothing, so empty, 5, empty gives 1. The id 0 is a value like others: 0, 5, 0 gives 2,
// which fits a comparison that starts at 0, where the first 0 is no change but the last one is.
TEST_F(Gruppe, DozentenZaehlenAlsWechselInNamensfolge) {
  const struct {
    std::initializer_list<Wert> ids;
    const char* anzahl;
  } faelle[] = {{{Wert(5), Wert(7), Wert(5)}, "3"},
                {{Wert(5), Wert(5), Wert(7)}, "2"},
                {{Wert(), Wert(5), Wert()}, "1"},
                {{Wert(0), Wert(5), Wert(0)}, "2"},
                {{Wert(), Wert(), Wert()}, "0"}};
  for (const auto& f : faelle) {
    dozenten(f.ids);
    const QStringList seiten = drucken();
    ASSERT_FALSE(seiten.isEmpty());
    EXPECT_TRUE(Zeile(seiten[0], {"Anzahl Dozenten", f.anzahl})) << f.anzahl << "\n" << seiten[0].toStdString();
  }
}

TEST_F(Gruppe, KopfZeigtDieAuswahl) {
  // Year 0 switches the year criterion off. The date bounds are whole numbers in the form
  // yyyymmdd, and 0 leaves a bound open, which the head shows as "o.A." when the other bound is
  // set.
  auswahl.jahr = 0;
  auswahl.beginn_von = 20270101;
  auswahl.ort = 2;
  auswahl.dozent = lehmann;
  // drucken expects three courses, so all of them must belong to the chosen lecturer.
  dozenten({Wert(lehmann), Wert(lehmann), Wert(lehmann)});
  const QStringList seiten = drucken();
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(Zeile(seiten[0], {"Beginndatum", "01.01.2027 - o.A."}));
  EXPECT_FALSE(seiten[0].contains(QStringLiteral("Endedatum")));
  EXPECT_TRUE(Zeile(seiten[0], {"Veranstaltungsort", "intern"}));
  EXPECT_TRUE(Zeile(seiten[0], {"Dozent", "Lehmann, Jan"}));
  EXPECT_TRUE(Zeile(seiten[0], {"50667 Köln"}));
  EXPECT_TRUE(Zeile(seiten[0], {"Anzahl Dozenten", "1"}));

  // Only an upper bound of the end date; a lecturer without courses finds none.
  auswahl.beginn_von = 0;
  auswahl.ende_bis = 20270630;
  auswahl.dozent = berg;
  // The result is the number of courses found, which is what counts here; no pages are looked at.
  EXPECT_EQ(Gruppenstatistik(Ziel_Export, auswahl), 0);
  auswahl.dozent = 0;
  // Year and lecturer are now both open. The three courses of 2027 end on 31.03.2027 and the older
  // one on 30.06.2025, so all four lie before the bound.
  EXPECT_EQ(Gruppenstatistik(Ziel_Export, auswahl), 4); // the course of 2025 ends before too
}

TEST_F(Gruppe, LeereAuswahlGibtNichtsAusUndSagtEs) {
  auswahl.jahr = 2030;
  EXPECT_EQ(Gruppenstatistik(Ziel_Drucker, auswahl), 0);
  EXPECT_FALSE(QFile::exists(pdf));
  int gezeigt = 0;
  // Counts a window that should not open; the comma expression then returns 0 as the dialog's
  // result.
  Modalanzeiger_setzen([&](QDialog&) { return ++gezeigt, 0; });
  Gruppenstatistik_zeigen(auswahl, nullptr);
  EXPECT_EQ(gezeigt, 0);
  EXPECT_EQ(Vorschauseite(1), nullptr);
  EXPECT_EQ(G.Seitenzaehler, 0);
  // One message from the direct call and one from the preview call, so both ways tell the user.
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  for (const auto& m : meldungen.meldungen()) {
    EXPECT_EQ(m.text, QStringLiteral("Zu diesem Kriterium existieren keine Datensätze."));
    EXPECT_EQ(m.stil, Information);
  }
}

TEST_F(Gruppe, NurFuerKursgruppen) {
  // Only a known class and the id 0 are refused. An id without a row, like 4711, counts as
  // possible, which is what lets the deleted group below still be evaluated.
  const std::pair<int64_t, bool> faelle[] = {{gruppe, true}, {klasse, false}, {0, false}, {4711, true}};
  for (auto [art, moeglich] : faelle) EXPECT_EQ(Gruppenstatistik_moeglich(art), moeglich) << art;
  // A class is refused before any course query.
  auswahl.kursgruppe = klasse;
  EXPECT_EQ(Gruppenstatistik(Ziel_Drucker, auswahl), 0);
  EXPECT_FALSE(QFile::exists(pdf));
  // Exactly one message: the refusal must not be followed by the one about missing records.
  ASSERT_EQ(meldungen.meldungen().size(), 1u);
  EXPECT_TRUE(meldungen.meldungen()[0].text.startsWith(QStringLiteral("Die Gruppenstatistik kann nur")));
  // A group that was deleted still has its courses: "fehlende Angabe".
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kursart] where [art_id] = ?;"), {Wert(gruppe)});
  auswahl.kursgruppe = gruppe;
  const QStringList seiten = drucken();
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(Zeile(seiten[0], {"Kursklasse", "fehlende Angabe"}));
  EXPECT_TRUE(Zeile(seiten[0], {"Kursgruppe", "fehlende Angabe"}));
}

TEST_F(Gruppe, VorschauUndErneuterDruck) {
  int gezeigt = 0;
  const QString vorschau = ordner.filePath(QStringLiteral("vorschau.pdf"));
  // The callback saves the preview before the print button is pressed, so the two PDFs compared
  // below come from the same run.
  Vorschau_drucken_lassen(gezeigt, [&](Anzeige&) { EXPECT_EQ(Vorschau_als_PDF(vorschau), 2); });
  Gruppenstatistik_zeigen(auswahl, nullptr);
  // The preview showed the pages that its print button printed, word for word and place
  // for place.
  EXPECT_EQ(Wortunterschiede(pdf, vorschau).join(u'\n').toStdString(), "");
  EXPECT_EQ(gezeigt, 1);
  EXPECT_EQ(G.Anzeige_Auswertung, 11);
  // No single course is shown, so the course id is 0.
  EXPECT_EQ(G.Anzeige_KursID, 0);
  const QStringList seiten = PDF_Seiten(pdf);
  ASSERT_EQ(seiten.size(), 2);
  EXPECT_TRUE(Zeile(seiten[0], {"Gesamtanmeldungen", "7", "2,3", "100,0"}));
  // The printing numbers its pages from 1 again instead of going on after the two preview pages.
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("Seite 1")));
}
