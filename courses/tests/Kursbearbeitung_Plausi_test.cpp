// The validation before a course is stored: each case stops at another rule.
#include "courses/tests/Kursbearbeitung_hilfe.h"

#include <functional>
#include <vector>

using namespace velkaro;

namespace {
// Adds nothing to the shared fixture. The base's members are built anew for each test, so each one
// starts with its own demo installation and an empty message recorder.
class PlausiTest : public test::Kursformulartest {};

// One row spoils a form that gueltig_ausfuellen has just made valid, so the rule under test is the
// one that stops the validation.
struct Fall {
  // Names the row in the trace; 101 and 102 also make the loop expect the time message.
  int regel;
  std::function<void(Kursbearbeitung&)> aendern;
  const char* meldung; // the start of the message; nullptr: none (a question answered No)
  const char* fokus;   // the control that gets the focus; "" the focus stays
  int seite;           // the tab page shown afterwards (1..4), 0: not changed
  int antwort = 0;     // the answer to the question; 0: none asked
};

// Puts the text in without moving the focus, so the box's leaving code has not run when the
// validation reads it.
void setzen(QLineEdit* t, const char* text) { t->setText(QString::fromUtf8(text)); }
} // namespace

TEST_F(PlausiTest, JederFallHaeltAnSeinerRegel) {
  // Both texts are known only at run time, so the rows carry "" in their place and the loop picks
  // the right one.
  const QString datumsfehler = G.Meldung_Datumsfehler, zeitfehler = G.Meldung_Zeitfehler;
  const Fall faelle[] = {
      {1, [](auto& f) { f.Combo1->setCurrentIndex(-1); }, "Bitte definieren Sie zu diesem Kurs die Kursgruppe.",
       "Combo1", 0},
      {2, [](auto& f) { f.Combo2->setCurrentIndex(-1); }, "Bitte legen Sie den Dozenten", "Combo2", 0},
      {3, [](auto& f) { setzen(f.textfeld(Kursfeld::Beginn), ""); }, "Zu dem Kurszeitraum fehlt das Anfangsdatum.",
       "Text1(2)", 0},
      {4, [](auto& f) { setzen(f.textfeld(Kursfeld::Ende), ""); }, "Zu dem Kurszeitraum fehlt das Enddatum.",
       "Text1(3)", 0},
      {5, [](auto& f) { setzen(f.textfeld(Kursfeld::Bezeichnung), ""); },
       "Die Kursbezeichnung muß unbedingt erfasst werden.", "Text1(5)", 0},
      {6, [](auto& f) { setzen(f.textfeld(Kursfeld::Beginn), "30.02.2027"); }, "Sie haben das Datum nicht korrekt",
       "Text1(2)", 0},
      {7, [](auto& f) { setzen(f.textfeld(Kursfeld::Ende), "1.13.27"); }, "Sie haben das Datum nicht korrekt",
       "Text1(3)", 0},
      // Typed, not yet left: 1.4.27 lies after 31.03.2027.
      {8, [](auto& f) { setzen(f.textfeld(Kursfeld::Beginn), "1.4.27"); }, "Das Enddatum des Kurses kann nicht vor",
       "Text1(3)", 0},
      {9, [](auto& f) { setzen(f.textfeld(Kursfeld::Ende), "1.3.2027"); },
       "Fallen der Kursbeginn und das Kursende auf einen Tag", "Text2(2)", 1},
      {10, [](auto& f) { setzen(f.textfeld(Kursfeld::Startzeit), ""); }, "Bitte erfassen Sie die Anfangszeit",
       "Text2(0)", 1},
      {11, [](auto& f) { setzen(f.textfeld(Kursfeld::Endzeit), ""); }, "Bitte erfassen Sie die Endzeit", "Text2(1)", 1},
      {101, [](auto& f) { setzen(f.textfeld(Kursfeld::Startzeit), "25:00"); }, "", "Text2(0)", 1},
      {102, [](auto& f) { setzen(f.textfeld(Kursfeld::Endzeit), "19:75"); }, "", "Text2(1)", 1},
      // "18" is read as 18:00 and equals the start.
      {12, [](auto& f) { setzen(f.textfeld(Kursfeld::Endzeit), "18"); }, "Der Endzeit der Veranstaltung kann nicht vor",
       "Text2(1)", 1},
      {103,
       [](auto& f) {
         // The end is a real date, so only the start, 31 February, can bring the date message.
         setzen(f.textfeld(Kursfeld::Ab), "31.02.2027");
         setzen(f.textfeld(Kursfeld::Bis), "01.03.2027");
       },
       "", "Text1(6)", 4},
      {104,
       [](auto& f) {
         // The mirror of the row above: a valid start, and an end on 32 January.
         setzen(f.textfeld(Kursfeld::Ab), "01.02.2027");
         setzen(f.textfeld(Kursfeld::Bis), "32.01.2027");
       },
       "", "Text1(7)", 4},
      {13,
       [](auto& f) {
         // The short form is read as 2 March 2027, one day after the end, so the period runs
         // backwards.
         setzen(f.textfeld(Kursfeld::Ab), "2.3.27");
         setzen(f.textfeld(Kursfeld::Bis), "01.03.2027");
       },
       "Der Endzeit der Veröffentlichung kann nicht vor", "Text1(6)", 4},
      {14, [](auto& f) { setzen(f.textfeld(Kursfeld::Bis), "01.03.2027"); },
       "Der Veröffentlichungszeitraum muss vollständig", "Text1(6)", 4},
      {15, [](auto& f) { setzen(f.textfeld(Kursfeld::Sitzungen), ""); }, "Bitte erfassen Sie die Anzahl der Sitzungen.",
       "Text2(2)", 1},
      {16, [](auto& f) { setzen(f.textfeld(Kursfeld::Sitzungen), "41"); },
       "Ein Kurs kann maximal aus 40 Sitzungen bestehen.", "Text2(2)", 1},
      {17, [](auto& f) { setzen(f.textfeld(Kursfeld::MaxTeilnehmer), "0"); }, "Bitte erfassen Sie die maximale Anzahl",
       "Text3(6)", 3},
      {18, [](auto& f) { setzen(f.textfeld(Kursfeld::GebuehrExtern), "0"); }, nullptr, "Text4(1)", 2, AntwortNein},
      {19, [](auto& f) { setzen(f.textfeld(Kursfeld::Dozentenkosten), ""); }, nullptr, "Text4(2)", 2, AntwortNein},
      {20,
       [](auto& f) {
         // The place is filled in so that rule 21 has nothing to object to and the question about
         // the room costs is what remains.
         f.Check1->setChecked(true);
         setzen(f.textfeld(Kursfeld::Ort1), "Halle");
       },
       nullptr, "Text4(4)", 2, AntwortNein},
      {21,
       [](auto& f) {
         // The reverse of rule 20: room costs are given, so no question comes up, and the missing
         // place stops the validation.
         f.Check1->setChecked(true);
         setzen(f.textfeld(Kursfeld::Raumkosten), "10");
       },
       "Bei einer externen Veranstaltung muß der Durchführungsort erfaßt werden.", "Text2(3)", 1},
      // Another course's number in other letters: refused, the focus stays.
      {22, [](auto& f) { setzen(f.textfeld(Kursfeld::Nummer), "27-eng-01"); }, "Diese Kursnummer existiert bereits.",
       "", 0},
  };
  // Each row gets a new form, but all rows share one installation. That works because no row
  // stores a course.
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.regel);
    auto f = oeffnen(0);
    gueltig_ausfuellen(*f);
    fall.aendern(*f);
    // The third page with the focus in Text3(0) is the starting point. A row with page 0 or focus
    // "" expects to find exactly this again, so an unwanted jump shows up.
    f->TabStrip1->setCurrentIndex(2);
    f->textfeld(Kursfeld::BeginnIntern)->setFocus();
    // The recorder keeps the messages of earlier rows, so only growth beyond this count proves
    // that this row raised one.
    const size_t vorher = rekorder.meldungen().size();
    if (fall.antwort) rekorder.antworten({fall.antwort});
    int fehler = 0;
    f->PlausiKontrolle(fehler);
    EXPECT_EQ(fehler, 1);
    // Has to be an ASSERT: back() on an empty list would be undefined.
    ASSERT_GT(rekorder.meldungen().size(), vorher);
    const auto& letzte = rekorder.meldungen().back();
    if (fall.meldung) {
      EXPECT_EQ(letzte.stil, Kritisch);
      // Rules 101 and 102 expect the time message, a filled text is taken as it stands, and an
      // empty one means the date message, as in 103 and 104.
      const QString erwartet = fall.regel == 101 || fall.regel == 102 ? zeitfehler
                               : *fall.meldung                        ? QString::fromUtf8(fall.meldung)
                                                                      : datumsfehler;
      EXPECT_TRUE(letzte.text.startsWith(erwartet)) << letzte.text.toStdString();
    } else {
      // The style is the icon plus the buttons, so this also rules out an error box after the No.
      EXPECT_EQ(letzte.stil, Frage + JaNein); // the question was the last box
    }
    EXPECT_EQ(fokus(*f).toStdString(), *fall.fokus ? fall.fokus : "Text3(0)");
    // The tab index counts from 0 and seite from 1: index 2 is page 3.
    EXPECT_EQ(f->TabStrip1->currentIndex() + 1, fall.seite ? fall.seite : 3);
    // The demo courses take the ids up to 3, so a course stored by mistake would appear as 4.
    EXPECT_EQ(gespeichert(4, "kur_id"), u"<keine Zeile>"); // nothing stored
  }
}

// One form passes through validation, save and renewed editing, because what is tested is how long
// the answers to the cost questions are remembered.
TEST_F(PlausiTest, GueltigerKursOhneMeldungUndFragenBisZumNaechstenAendern) {
  auto f = oeffnen(0);
  gueltig_ausfuellen(*f);
  int fehler = 0;
  f->PlausiKontrolle(fehler);
  EXPECT_EQ(fehler, 0);
  EXPECT_TRUE(rekorder.meldungen().empty());

  // Zero costs: each question once, a Yes holds for the next validation.
  f->textfeld(Kursfeld::GebuehrExtern)->setText(QStringLiteral("0,00"));
  // No answer is queued for the two questions, yet fehler stays 0: the recorder's own answer
  // counts as Yes.
  f->textfeld(Kursfeld::Dozentenkosten)->setText(QStringLiteral("0,00"));
  f->PlausiKontrolle(fehler);
  EXPECT_EQ(fehler, 0);
  ASSERT_EQ(rekorder.meldungen().size(), 2u);
  f->PlausiKontrolle(fehler);
  EXPECT_EQ(rekorder.meldungen().size(), 2u);
  // The course's own number is no duplicate; an empty one is none either.
  f->textfeld(Kursfeld::Nummer)->clear();
  f->PlausiKontrolle(fehler);
  EXPECT_EQ(fehler, 0);

  // "Ändern" of a stored course asks again.
  f->textfeld(Kursfeld::Nummer)->setText(QStringLiteral("27-NEU-01"));
  f->Command7_Click();
  ASSERT_GT(f->Aktuelle_Kurs_ID, 3);
  EXPECT_EQ(gespeichert(f->Aktuelle_Kurs_ID, "kur_nummer"), u"27-NEU-01");
  f->Command6_Click();
  ASSERT_TRUE(f->Bearbeitung_aktiv);
  f->PlausiKontrolle(fehler);
  EXPECT_EQ(fehler, 0);
  // Two questions from before the save and two after Command6_Click. The save itself added none,
  // since the earlier answers still held.
  EXPECT_EQ(rekorder.meldungen().size(), 4u);
  f->Command2_Click();
}
