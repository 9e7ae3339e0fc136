// The course form's participant list, person selection, fee correction and waiting
// reason, driven through their controls on the demo installation.
#include "core/Codes.h"
#include "core/Fensterregister.h"
#include "core/Listenfueller.h"
#include "core/Sperren.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"
#include "courses/tests/Teilnahmen_hilfe.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {
QStringList texte(QTreeWidget* liste) {
  QStringList t;
  for (int i = 0; i < liste->topLevelItemCount(); ++i) t << liste->topLevelItem(i)->text(0);
  return t;
}
} // namespace

class Teilnahmenformular : public Kursformulartest {
protected:
  void SetUp() override {
    Kursformulartest::SetUp();
    G.Berechtigungen[0] = 1;
    G.Mehrfachsollstellung_erlaubt = false;
    spa_anmeldung = Anmeldung_anlegen(QStringLiteral("27-SPA-01"), 3);
    // Spanisch (course 2, group 4): Schäfer enrolled; a waiting person and a deleted one.
    wartend = Person_anlegen({.name = "Adler", .vorname = "Ida", .warte2 = 4, .text2 = "Urlaub bis März"});
    geloescht = Person_anlegen({.name = "Alt", .vorname = "Otto", .geloescht = true});
  }
  // Course 2 in edit mode with the person selection open.
  std::unique_ptr<Kursbearbeitung> auswahl_oeffnen() {
    auto f = oeffnen(2, 1);
    EXPECT_TRUE(f->Bearbeitung_aktiv);
    f->Command4->click();
    EXPECT_TRUE(f->Frame1->isVisible());
    return f;
  }
  int64_t spa_anmeldung = 0, wartend = 0, geloescht = 0;
};

TEST_F(Teilnahmenformular, ListeZeigtTagsBilderUndAnzahl) {
  Sollstellen(3, 3);
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_id] = 3;"));
  auto f = oeffnen(3);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
  auto* e = f->ListView1->topLevelItem(0);
  EXPECT_EQ(e->text(0), u"Weiß, Sabine");
  EXPECT_EQ(e->text(1), u"-10,00");
  EXPECT_EQ(Eintrag_Tag(e), u"3\t1");
  EXPECT_EQ(bild(e), 3);
  EXPECT_EQ(f->textfeld(Kursfeld::Belegt)->text(), u"1");
  // Marked deleted: no record to open, no menu.
  e->setSelected(true);
  f->ListView1_Kontextmenue();
  EXPECT_FALSE(f->PopUp_Teilnehmer1->isVisible());
  f->ListView1_DblClick();
  EXPECT_TRUE(rekorder.texte().isEmpty());

  auto g = oeffnen(2);
  ASSERT_EQ(g->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(Eintrag_Tag(g->ListView1->topLevelItem(0)), u"-2");
  EXPECT_EQ(bild(g->ListView1->topLevelItem(0)), 1);
}

TEST_F(Teilnahmenformular, AuswahlOhneGeloeschteUndMitWartebild) {
  auto f = auswahl_oeffnen();
  EXPECT_FALSE(f->ListView1->isEnabled()); // the rest of the form is shut meanwhile
  EXPECT_FALSE(f->Command7->isEnabled());
  EXPECT_FALSE(f->Command19->isEnabled());
  EXPECT_EQ(f->Aktuelle_Kursgruppe, 4);
  const QStringList alle = texte(f->ListView2);
  EXPECT_TRUE(alle.contains(u"Adler"_qs));
  EXPECT_FALSE(alle.contains(u"Alt"_qs));
  EXPECT_EQ(alle.size(), 4); // three demo participants and the waiting one
  auto* adler = eintrag(f->ListView2, QStringLiteral("Adler"));
  EXPECT_EQ(bild(adler), 2);
  EXPECT_EQ(Eintrag_Tag(adler), QString::number(-wartend));

  f->Command9[0]->click(); // "A"
  EXPECT_EQ(texte(f->ListView2), QStringList{u"Adler"_qs});
  f->Command9[26]->click(); // "Alle"
  EXPECT_EQ(f->ListView2->topLevelItemCount(), 4);
  f->Command12->click(); // "Warteliste"
  EXPECT_EQ(texte(f->ListView2), QStringList{u"Adler"_qs});
  f->Text9->clear();
  f->Command21->click();
  EXPECT_EQ(rekorder.texte(), QStringList{u"Bitte erfassn Sie einen Suchttext."_qs});
  EXPECT_EQ(f->ListView2->topLevelItemCount(), 1); // unchanged
  // Enter in the search box searches; a double quote is not typed.
  f->Text9->setFocus();
  QTest::keyClicks(f->Text9, QStringLiteral("sc\"h"));
  EXPECT_EQ(f->Text9->text(), u"sch");
  QTest::keyClick(f->Text9, Qt::Key_Return);
  EXPECT_EQ(texte(f->ListView2), QStringList{u"Schäfer"_qs});

  waehlen(f->ListView2, QStringLiteral("Schäfer"));
  EXPECT_TRUE(f->Command19->isEnabled());
  f->Command10->click();
  EXPECT_FALSE(f->Frame1->isVisible());
  EXPECT_TRUE(f->Command7->isEnabled());
  EXPECT_TRUE(f->ListView1->isEnabled());
}

TEST_F(Teilnahmenformular, AufnehmenMitWartekennzeichenUndAnmeldemarke) {
  auto f = auswahl_oeffnen();
  // Müller (id 1) has a registration for this course.
  const int64_t anmeldung = Anmeldung_anlegen(QStringLiteral("27-SPA-01"), 1);
  waehlen(f->ListView2, QStringLiteral("Müller"));
  f->Command19->click();
  EXPECT_EQ(texte(f->ListView1), (QStringList{u"Müller, Anna"_qs, u"Schäfer, Jürgen"_qs}));
  EXPECT_EQ(f->textfeld(Kursfeld::Belegt)->text(), u"2");
  EXPECT_EQ(Anmeldung_Kennzeichen(anmeldung), 1);
  EXPECT_EQ(Anmeldung_Kennzeichen(spa_anmeldung), -1);
  // Again from the same selection: refused.
  f->Command19->click();
  EXPECT_EQ(rekorder.texte().value(0),
            u"Diese Person ist schon Teilnehmer an diesem Kurs. Eine Übernahme ist nicht möglich.");
  EXPECT_EQ(Teilnahmen_zaehlen(2), 2);

  // The waiting person: the question, Yes clears the slot and the mark in the list.
  rekorder.antworten({AntwortJa});
  waehlen(f->ListView2, QStringLiteral("Adler"));
  f->Command19->click();
  ASSERT_EQ(rekorder.texte().size(), 2);
  EXPECT_TRUE(rekorder.texte()[1].startsWith(u"Sie haben einen Teilnehmer mit Wartekennzeichen gewählt."));
  auto* adler = eintrag(f->ListView2, QStringLiteral("Adler"));
  EXPECT_EQ(Eintrag_Tag(adler), QString::number(wartend));
  EXPECT_EQ(bild(adler), 1);
  {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {wartend});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(q.zahl("tln_warte2"), 0);
    EXPECT_EQ(q.text("tln_warte2_text"), u"");
  }
  EXPECT_EQ(Teilnahmen_zaehlen(2), 3);
  // No waiting reason is offered for it any more.
  f->ListView2_Kontextmenue();
  EXPECT_FALSE(f->PopUp_Teilnehmer2->isVisible());
}

TEST_F(Teilnahmenformular, VollerKursNeinBehaeltDasWartekennzeichen) {
  auto f = auswahl_oeffnen();
  f->textfeld(Kursfeld::MaxTeilnehmer)->setText(QStringLiteral("1")); // maximum 1, one enrolled
  rekorder.antworten({AntwortNein});
  waehlen(f->ListView2, QStringLiteral("Adler"));
  f->Command19->click();
  // The maximum question only: who was not enrolled keeps waiting.
  EXPECT_EQ(
      rekorder.texte(),
      QStringList{
          u"Sie haben die maximale Anzahl an Teilnehmern überschritten. Möchten Sie trotzdem diesen Teilnehmer hinzufügen?"_qs});
  EXPECT_EQ(Teilnahmen_zaehlen(2), 1);
  EXPECT_EQ(Eintrag_Tag(eintrag(f->ListView2, QStringLiteral("Adler"))), QString::number(-wartend));
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [tln_warte2] from [teilnehmer] where [tln_id] = ?;"), {wartend});
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), 4);
}

// Three workstations have the same course open, each showing the count it read then;
// in turn each takes the last place under the course lock. "Än&dern" reads the count
// anew, and the enrolment counts again when it writes: the first fills the course, the
// others are asked and, with No, take nobody.
TEST_F(Teilnahmenformular, DreiArbeitsplaetzeVergebenDenLetztenPlatzEinmal) {
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_max_teilnehmer] = 2 where [kur_id] = 2;"));
  const QString plaetze[] = {QStringLiteral("PLATZ1"), QStringLiteral("PLATZ2"), QStringLiteral("PLATZ3")};
  const QString namen[] = {QStringLiteral("Berg"), QStringLiteral("Cramer"), QStringLiteral("Dorn")};
  for (const QString& n : namen) Person_anlegen({.name = Wert(n)});
  std::vector<std::unique_ptr<Kursbearbeitung>> formulare;
  for (const QString& p : plaetze) {
    G.Arbeitsplatz = p;
    formulare.push_back(oeffnen(2));
  }
  for (auto& f : formulare) EXPECT_EQ(f->textfeld(Kursfeld::Belegt)->text(), u"1");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    G.Arbeitsplatz = plaetze[i];
    Kursbearbeitung& f = *formulare[i];
    const auto vorher = rekorder.meldungen().size();
    if (i > 0) rekorder.antworten({AntwortNein});
    f.Command6->click();
    ASSERT_TRUE(f.Bearbeitung_aktiv);
    EXPECT_EQ(f.textfeld(Kursfeld::Belegt)->text(), i == 0 ? u"1"_qs : u"2"_qs);
    f.Command4->click();
    waehlen(f.ListView2, namen[i]);
    f.Command19->click();
    f.Command10->click();
    f.Command7->click();
    EXPECT_FALSE(f.Bearbeitung_aktiv);
    const QStringList neu = rekorder.texte().mid(int(vorher));
    EXPECT_EQ(neu, i == 0 ? QStringList{}
                          : QStringList{u"Sie haben die maximale Anzahl an Teilnehmern überschritten. Möchten Sie "
                                        u"trotzdem diesen Teilnehmer hinzufügen?"_qs});
    EXPECT_EQ(Teilnahmen_zaehlen(2), 2);
  }
  EXPECT_TRUE(Sperren_lesen().empty());
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
}

TEST_F(Teilnahmenformular, WartebegruendungZeigenUndSchliessen) {
  auto f = auswahl_oeffnen();
  waehlen(f->ListView2, QStringLiteral("Adler"));
  f->ListView2_Kontextmenue();
  EXPECT_TRUE(f->PopUp_Teilnehmer2->isVisible());
  f->PopUp_Teilnehmer2->hide();
  f->Pop_Tln2[1]->trigger();
  EXPECT_TRUE(f->Frame4->isVisible());
  EXPECT_EQ(f->Text7[1]->text(), u"Adler, Ida");
  EXPECT_EQ(f->Text7[2]->text(), u"53111 Bonn");
  EXPECT_EQ(f->Text7[0]->text(), u"Urlaub bis März");
  f->Command9[26]->click(); // a refill hides it
  EXPECT_FALSE(f->Frame4->isVisible());
  f->Pop_Tln2[1]->trigger();
  f->Command17->click();
  EXPECT_FALSE(f->Frame4->isVisible());
}

TEST_F(Teilnahmenformular, EntfernenNurUngebuchtMitMeldungUndMarke) {
  Anmeldedatenbank().ausfuehren(QStringLiteral("update [Anmeldungen] set [Uebernahme_in_Kurs] = 1;"));
  Hauptdatenbank().ausfuehren(
      QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id]) values (1, 2);"));
  auto f = oeffnen(2, 1);
  // Debited since the list was read at this workstation: the delete refuses.
  Sollstellen(1, 2);
  waehlen(f->ListView1, QStringLiteral("Müller, Anna"));
  f->Command5->click();
  EXPECT_EQ(rekorder.texte().value(1), u"Diese Teilnahme wurde bereits sollgestellt, eine Löschung ist nicht möglich.");
  EXPECT_EQ(Teilnahmen_zaehlen(2), 2);
  // The list now knows it: refused before the question.
  waehlen(f->ListView1, QStringLiteral("Müller, Anna"));
  f->Command5->click();
  EXPECT_EQ(rekorder.texte().size(), 3);
  EXPECT_EQ(rekorder.meldungen()[2].stil, Kritisch);

  rekorder.antworten({AntwortNein});
  waehlen(f->ListView1, QStringLiteral("Schäfer, Jürgen"));
  f->Command5->click();
  EXPECT_EQ(Teilnahmen_zaehlen(2), 2);
  // The registration names the stored course number, whatever is typed meanwhile.
  const int64_t schaefer = Anmeldung_anlegen(QStringLiteral("27-SPA-01"), 2, true);
  f->textfeld(Kursfeld::Nummer)->setText(QStringLiteral("27-SPA-99"));
  waehlen(f->ListView1, QStringLiteral("Schäfer, Jürgen"));
  f->Command5->click();
  EXPECT_EQ(rekorder.texte().last(), u"Der Teilnehmer wurde entfernt.");
  EXPECT_EQ(Anmeldung_Kennzeichen(schaefer), 0);
  EXPECT_EQ(texte(f->ListView1), QStringList{u"Müller, Anna"_qs});
  EXPECT_EQ(f->textfeld(Kursfeld::Belegt)->text(), u"1");
  // The registration of Weiß (3) stays marked; it is not Schäfer's.
  EXPECT_EQ(Anmeldung_Kennzeichen(spa_anmeldung), 1);
}

TEST_F(Teilnahmenformular, KorrekturRahmenHaeltDieKurssperreUndSpeichert) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->ListView1_Kontextmenue();
  EXPECT_TRUE(f->PopUp_Teilnehmer1->isVisible());
  f->PopUp_Teilnehmer1->hide();
  // Every entry has its output now: the fee debit, the debit, participant and
  // attendance lists and the single letter.
  for (int i : {3, 5, 7, 9, 11, 14, 15, 17}) EXPECT_TRUE(f->Pop_Tln1[i]->isEnabled()) << i;
  EXPECT_TRUE(f->Pop_Tln1[2]->isEnabled());
  f->Pop_Tln1[2]->trigger();
  ASSERT_TRUE(f->Frame2->isVisible());
  EXPECT_EQ(f->Text5[0]->text(), u"Weiß, Sabine");
  EXPECT_EQ(f->Text5[1]->text(), u"Gartenweg 3");
  // The focus is on the amount, shown for typing; leaving it shows two decimals.
  EXPECT_EQ(fokus(*f), u"Text6(0)");
  EXPECT_EQ(f->Text6[0]->text(), u"-10");
  f->Text6[1]->setFocus();
  EXPECT_EQ(f->Text6[0]->text(), u"-10,00");
  EXPECT_EQ(f->Text6[1]->text(), u"Ermäßigung Studentin");
  EXPECT_TRUE(f->Text6[0]->isEnabled());
  EXPECT_FALSE(f->ListView1->isEnabled());
  // Another workstation cannot edit the course meanwhile.
  {
    QString meldung;
    EXPECT_FALSE(Sperre_pruefen(Bereich::Kurse, 3, meldung));
  }
  // Typed, not left: the save reads the box itself.
  f->Text6[0]->setText(QStringLiteral("12,5"));
  f->Text6[1]->setText(QStringLiteral("Nachzahlung"));
  f->Command14->click();
  EXPECT_FALSE(f->Frame2->isVisible());
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(1), u"12,50");
  EXPECT_TRUE(f->ListView1->isEnabled());
  EXPECT_TRUE(Sperren_lesen().empty());
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnahmen] where [tna_id] = 3;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl("tna_korrekturbetrag"), 1250);
  EXPECT_EQ(q.text("tna_begründung_korrektur"), u"Nachzahlung");
}

TEST_F(Teilnahmenformular, KorrekturNachFremderSollstellungWirdAbgelehnt) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->Pop_Tln1[2]->trigger();
  ASSERT_TRUE(f->Text6[0]->isEnabled());
  Sollstellen(3, 3); // the fee debit at another workstation
  f->Text6[0]->setText(QStringLiteral("5,00"));
  f->Command14->click();
  EXPECT_EQ(
      rekorder.texte(),
      QStringList{
          u"Diese Teilnahme wurde inzwischen sollgestellt. Die Beitragskorrektur kann nicht mehr geändert werden. Aktion abgebrochen."_qs});
  EXPECT_FALSE(f->Frame2->isVisible());
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [tna_korrekturbetrag] from [teilnahmen] where [tna_id] = 3;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), -1000);
  // Now debited: shown, not editable; Abbrechen closes and frees the lock.
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->Pop_Tln1[2]->trigger();
  EXPECT_FALSE(f->Text6[0]->isEnabled());
  EXPECT_FALSE(f->Command14->isEnabled());
  f->Command13->click();
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Teilnahmenformular, KorrekturUnterFremderSperreOeffnetNicht) {
  bool ok = false;
  QString meldung;
  Sperre_setzen(QStringLiteral("ANDERER"), 2, 3, Bereich::Kurse, ok, meldung);
  ASSERT_TRUE(ok);
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->Pop_Tln1[2]->trigger();
  EXPECT_FALSE(f->Frame2->isVisible());
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(f->ListView1->isEnabled());
}

TEST_F(Teilnahmenformular, DoppelklickOeffnetDenTeilnehmer) {
  int64_t gezeigt = -1;
  int modus = -1;
  Fenster_registrieren(Fensterart::Teilnehmer, [&](QWidget*, Aktivierbar* oeffner) {
    gezeigt = G.Datensatz_ID;
    modus = G.Aufrufmodus_Teilnehmer;
    if (oeffner) oeffner->aktivieren();
    return int(QDialog::Accepted);
  });
  auto f = oeffnen(2);
  const QString vorher = f->textfeld(Kursfeld::Bezeichnung)->text();
  waehlen(f->ListView1, QStringLiteral("Schäfer, Jürgen"));
  f->ListView1_DblClick();
  EXPECT_EQ(gezeigt, 2);
  EXPECT_EQ(modus, 5);
  EXPECT_FALSE(f->Rueckkehr_aus_Dialog);
  EXPECT_EQ(f->textfeld(Kursfeld::Bezeichnung)->text(), vorher);
  // Not while the course is edited.
  gezeigt = -1;
  f->Command6->click();
  waehlen(f->ListView1, QStringLiteral("Schäfer, Jürgen"));
  f->ListView1_DblClick();
  EXPECT_EQ(gezeigt, -1);
  Fenster_registrieren(Fensterart::Teilnehmer, {});
}

TEST_F(Teilnahmenformular, KorrekturbetragNimmtNurBetragstasten) {
  auto f = oeffnen(3);
  waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
  f->Pop_Tln1[2]->trigger();
  QLineEdit* betrag = f->Text6[0];
  struct Fall {
    const char* tasten;
    const char* ergebnis;
  };
  for (const Fall fall : {Fall{"12.5", "12,5"}, Fall{"1,2,3", "1,23"}, Fall{"-5-a", "-5"}, Fall{"12345", "1234"},
                          Fall{"1234,56", "1234,56"}, Fall{"7", "7"}}) {
    betrag->clear();
    betrag->setFocus();
    QTest::keyClicks(betrag, QString::fromLatin1(fall.tasten));
    EXPECT_EQ(betrag->text(), QString::fromLatin1(fall.ergebnis)) << fall.tasten;
  }
  // Leaving the box with 7 shows 7,00; OK stores 700.
  f->Text6[1]->setFocus();
  EXPECT_EQ(betrag->text(), u"7,00");
  f->Command14->click();
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [tna_korrekturbetrag] from [teilnahmen] where [tna_id] = 3;"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), 700);
}

TEST_F(Teilnahmenformular, LeserechteSehenDieKorrekturOhneSieZuAendern) {
  for (const int ebene : {5, 4}) {
    G.Berechtigungen[0] = ebene;
    auto f = oeffnen(3);
    // The single fee debit is not even shown to readers.
    EXPECT_EQ(f->Pop_Tln1[3]->isVisible(), ebene <= 4) << ebene;
    waehlen(f->ListView1, QStringLiteral("Weiß, Sabine"));
    f->Pop_Tln1[2]->trigger();
    ASSERT_TRUE(f->Frame2->isVisible());
    EXPECT_EQ(f->Text6[1]->text(), u"Ermäßigung Studentin");
    EXPECT_EQ(f->Text6[0]->isEnabled(), ebene <= 4) << ebene;
    EXPECT_EQ(f->Command14->isEnabled(), ebene <= 4) << ebene;
    EXPECT_EQ(fokus(*f), ebene <= 4 ? u"Text6(0)"_qs : u"Command13"_qs);
    f->Command13->click();
    EXPECT_FALSE(f->Frame2->isVisible());
  }
}
