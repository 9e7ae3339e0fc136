// Every command of the menu bar and the icon bar on the real main window, at rights
// levels 1, 3 and 5: the window its row opens (with the opening values it sets), the
// question or message it gives, and the menus enabled again afterwards.
#include "billing/FinanzDrucken.h"
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testinstallation.h"
#include "lists/KursListen.h"
#include "lists/Listenabfragen.h"
#include "lists/PersonenWahl.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Main.h"

#include <QAction>
#include <QDialog>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// One command and what it must lead to. An empty fenster means that no window may open; otherwise
// exactly one window of that class must, written with its namespace because it is compared with
// the meta-object's class name. The meldung is searched for as a part of what was said. Where both
// are empty, the row still demands that no window opens, that the program goes on and that the
// menus return.
struct Befehlszeile {
  const char* element;         // menu item, or an icon "Picture1(n)"
  const char* fenster;         // class of the window it opens; empty: none
  const char* meldung;         // part of the message it gives instead (or besides); empty: none
  std::function<bool()> werte; // the opening values it set, checked while the window is open
};

// Takes a plain int because the values of Listenart, Personenwahlart and Kurslistenart are all
// compared with the same global. The record number must have been cleared as well, or the list
// could start from an earlier selection.
bool listen(int art) { return G.Aufrufmodus_Listen == art && G.Datensatz_ID == 0; }

// Built once on the first call and shared by the runs at all levels. The lambdas capture nothing
// and read G only when called, so they see the state at the moment the window is open. The rows
// run from top to bottom on one main window, each starting from the globals its predecessors left;
// MDozent(2) directly after MDozent(1), for instance, has to change the mode from Pflege to Neu
// itself.
const std::vector<Befehlszeile>& Befehle() {
  static const std::vector<Befehlszeile> befehle{
      {"MDatei(1)", "velkaro::Drucker", "", {}},
      {"MDatei(2)", "velkaro::Proginformation", "", {}},
      {"MDatei(3)", "", "handbuch", {}},
      {"MDatei(5)", "velkaro::Einrichtungswahl", "", {}},
      {"MDozent(1)", "velkaro::Dozenten", "",
       [] { return G.Aufrufmodus_Dozenten == Personenaufruf::Pflege && G.Datensatz_ID == 0; }},
      {"MDozent(2)", "velkaro::Dozenten", "",
       [] { return G.Aufrufmodus_Dozenten == Personenaufruf::Neu && G.Datensatz_ID == 0; }},
      {"MDozent(4)", "velkaro::DruckListen", "", [] { return listen(Listenart::Dozenten); }},
      {"MDozent(6)", "velkaro::PersonenWahl", "", [] { return listen(Personenwahlart::Briefe_Dozenten); }},
      {"MTeilnehmer(10)", "velkaro::Teilnehmer", "", [] { return G.Aufrufmodus_Teilnehmer == Personenaufruf::Pflege; }},
      {"MTeilnehmer(20)", "velkaro::Teilnehmer", "", [] { return G.Aufrufmodus_Teilnehmer == Personenaufruf::Neu; }},
      {"MTeilnehmer(24)", "velkaro::Anmeldungen_importieren", "", {}},
      {"MTeilnehmer(26)", "velkaro::Anmeldungen", "", {}},
      {"MTeilnehmer(40)", "velkaro::DruckListen", "", [] { return listen(Listenart::Teilnehmer); }},
      {"MTeilnehmer(50)", "velkaro::WarteListe", "", [] { return G.Datensatz_ID == 0; }},
      {"MTeilnehmer(60)", "", "", {}},
      {"MTeilnehmer(80)", "velkaro::Buchungen", "", {}},
      {"MTeilnehmer(90)", "velkaro::DATA", "", {}},
      {"MTeilnehmer(100)", "velkaro::PersonenWahl", "", [] { return listen(Personenwahlart::Kontoauszuege); }},
      {"MTeilnehmer(120)", "velkaro::PersonenWahl", "", [] { return listen(Personenwahlart::Briefe_Teilnehmer); }},
      {"MTListe(1)", "velkaro::DruckListen", "", [] { return listen(Listenart::Rueckstaende); }},
      {"MTListe(2)", "velkaro::DruckListen", "", [] { return listen(Listenart::Ueberzahlungen); }},
      {"MTListe(3)", "velkaro::DruckListen", "", [] { return listen(Listenart::Offene_Sollstellungen); }},
      {"MKurs(1)", "velkaro::Kurswahl", "", [] { return G.Aufrufmodus_Kurs == Kursaufruf::Normal && G.Kurs_ID == 0; }},
      {"MKurs(2)", "velkaro::Kursbearbeitung", "", [] { return G.Kurs_ID == 0; }},
      {"MKurs(4)", "velkaro::KursListen", "", [] { return listen(Kurslistenart::Kursliste); }},
      {"MKurs(5)", "velkaro::KursListen", "", [] { return listen(Kurslistenart::Freie_Plaetze); }},
      {"MKurs(7)", "velkaro::KursSollstellung", "",
       [] { return G.Aufrufmodus_Kurs == Kursaufruf::Normal && G.Kurs_ID == 0; }},
      {"MStatistik(1)", "velkaro::KursStatistik", "", {}},
      {"MStatistik(3)", "velkaro::FinanzListen", "",
       [] { return G.Aufrufmodus_Listen == Listentyp::Sollstellungsnachweis; }},
      {"MStatistik(4)", "velkaro::FinanzListen", "", [] { return G.Aufrufmodus_Listen == Listentyp::Umsatznachweis; }},
      {"MStatistik(5)", "velkaro::FinanzListen", "", [] { return G.Aufrufmodus_Listen == Listentyp::Finanzuebersicht; }},
      {"MStatistik(7)", "velkaro::DruckListen", "", [] { return listen(Listenart::Rueckstaende); }},
      {"MStatistik(8)", "velkaro::DruckListen", "", [] { return listen(Listenart::Ueberzahlungen); }},
      {"MStatistik(9)", "velkaro::DruckListen", "", [] { return listen(Listenart::Offene_Sollstellungen); }},
      {"MStamm(1)", "velkaro::Stammdaten", "", {}},
      {"MStamm(2)", "", "", {}},
      {"MStamm(3)", "velkaro::Vorlagen", "",
       [] { return G.Empfaenger_vorgegeben == 0 && G.Aufrufmodus_Vorlagen == Personenart::Alle; }},
      {"MStamm(5)", "velkaro::User", "", {}},
      {"MStamm(6)", "velkaro::Passwort", "", {}},
      {"MStamm(8)", "velkaro::Netzwerksperren", "", {}},
      {"MStamm(9)", "velkaro::Benutzersperren", "", {}},
      {"MKursart(1)", "velkaro::Kursart", "",
       [] { return G.Aufrufmodus_Kursart == Kursartaufruf::Bearbeiten && G.Datensatz_ID == 0; }},
      {"MKursart(2)", "velkaro::DruckListen", "", [] { return listen(Listenart::Kursstruktur); }},
      {"MDB(1)", "", "", {}},
      {"MDB(2)", "velkaro::Datenintegritaet", "", {}},
      {"MDB(10)", "velkaro::Sepa_Umstellung", "", {}},
      {"MDBTools(1)", "", "Reperatur der Datenbank jetzt durchführen?", {}},
      {"MDBTools(2)", "", "Komprimierung der Datenbank jetzt durchführen?", {}},
      // The icons call the same commands.
      {"Picture1(0)", "velkaro::Dozenten", "", [] { return G.Aufrufmodus_Dozenten == Personenaufruf::Pflege; }},
      {"Picture1(2)", "velkaro::Proginformation", "", {}},
      {"Picture1(3)", "velkaro::Stammdaten", "", {}},
      {"Picture1(4)", "velkaro::Teilnehmer", "", [] { return G.Aufrufmodus_Teilnehmer == Personenaufruf::Pflege; }},
      {"Picture1(5)", "velkaro::KursStatistik", "", {}},
      {"Picture1(6)", "velkaro::Buchungen", "", {}},
      {"Picture1(7)", "velkaro::Drucker", "", {}},
      {"Picture1(8)", "velkaro::KursSollstellung", "", {}},
      {"Picture1(10)", "velkaro::Vorlagen", "", {}},
      {"Picture1(11)", "velkaro::PersonenWahl", "", [] { return listen(Personenwahlart::Kontoauszuege); }},
      {"Picture1(12)", "velkaro::Kurswahl", "", {}},
      {"Picture1(14)", "velkaro::Passwort", "", {}},
      {"Picture1(15)", "velkaro::Datenintegritaet", "", {}},
      {"Picture1(16)", "velkaro::DATA", "", {}},
      // Leaving, answered No, keeps the program running.
      {"Picture1(1)", "", "verlassen", {}},
      {"MDatei(8)", "", "verlassen", {}},
  };
  return befehle;
}

// The parameter is the rights level at which the whole table is run.
class Menuegang : public ::testing::TestWithParam<int> {};

TEST_P(Menuegang, jederBefehlOeffnetSeinFensterOderSagtWarum) {
  const int ebene = GetParam();
  test::Testanwendung();
  Fenster_anmelden();
  test::Testinstallation inst(true);
  // Both recorders are declared before the main window and so outlive it, since locals are
  // destroyed in reverse order.
  test::Meldungsrekorder rekorder;
  test::Aussenrekorder aussen;
  G.Berechtigungen[0] = ebene;
  G.Berechtigungen[1] = ebene;
  Main haupt;
  haupt.Menue_Berechtigung(ebene, 1);
  haupt.Menue_aktiv();
  // Hidden commands are skipped, so this count guards against a run that passes because it tried
  // almost nothing.
  int gepruefte = 0;
  for (const Befehlszeile& b : Befehle()) {
    const QString name = QString::fromLatin1(b.element);
    QAction* aktion = haupt.Element(name);
    QToolButton* knopf = nullptr;
    // The prefix "Picture1(" has nine characters: for "Picture1(12)" mid(9) leaves "12)", and
    // chopping the last character leaves 12 as the index.
    if (name.startsWith(u"Picture1(")) knopf = haupt.Picture1.at(name.mid(9).chopped(1).toInt());
    // A name in the table that the window does not know ends the run instead of being skipped like
    // a hidden one.
    ASSERT_TRUE(aktion || knopf) << b.element;
    // The main window is never shown here, so isVisible would be false for every button; isHidden
    // tells whether the button itself was hidden. An action carries its own visible flag, which
    // does not depend on a shown window.
    const bool sichtbar = knopf ? !knopf->isHidden() : aktion->isVisible();
    if (!sichtbar) continue; // which ones a level sees is the menu state's test
    ++gepruefte;
    QStringList gezeigt;
    // Starts as true so that a row without a check of opening values passes.
    bool werte_ok = true;
    Modalanzeiger_setzen([&](QDialog& d) {
      gezeigt << QString::fromLatin1(d.metaObject()->className());
      // Checked here and not after the command, because the values matter at the moment the window
      // opens. If a second window opened, its result would replace the first, but the list of
      // class names would then no longer match.
      if (b.werte) werte_ok = b.werte();
      // Nothing else of the main window is reachable while a window is open.
      EXPECT_FALSE(haupt.Element(QStringLiteral("Menü_Datei"))->isEnabled()) << b.element;
      return int(QDialog::Rejected);
    });
    // The recorders collect over all rows, so the positions before the command separate its own
    // messages and outside calls from earlier ones.
    const int vorher = static_cast<int>(rekorder.texte().size());
    const size_t auftraege_vorher = aussen.auftraege().size();
    // A question asked by the command is answered No. The two rows for leaving rely on this: a Yes
    // would end the program in the middle of the run.
    rekorder.antworten({AntwortNein});
    if (knopf) knopf->click();
    else aktion->trigger();
    // The handler refers to gezeigt and werte_ok, which last only for this pass of the loop, so it
    // must be gone before the next one.
    Modalanzeiger_setzen({});
    const QStringList meldungen = rekorder.texte().mid(vorher);
    const QString fenster = QString::fromLatin1(b.fenster);
    if (fenster.isEmpty()) {
      EXPECT_TRUE(gezeigt.isEmpty()) << b.element << " " << gezeigt.join(u',').toStdString();
    } else {
      // Joining the names checks class and number at once: the same window opened twice gives two
      // names with a comma and fails.
      EXPECT_EQ(gezeigt.join(u','), fenster)
          << b.element << " Ebene " << ebene << " " << meldungen.join(u'|').toStdString();
      EXPECT_TRUE(werte_ok) << b.element;
    }
    QString meldung = QString::fromUtf8(b.meldung);
    // The database tools' items, reached although their menu is hidden, refuse.
    if (name.startsWith(u"MDBTools") && !Ebene_erlaubt(ebene, Datenbank_Ebene)) meldung = Berechtigung_verweigert();
    // Outside programs are recorded, not started: their target counts as what they said.
    QStringList gesagt = meldungen;
    // For MDatei(3), which opens no window, the word "handbuch" may thus be found either in a
    // message or in the target of the recorded call.
    for (size_t i = auftraege_vorher; i < aussen.auftraege().size(); ++i) gesagt << aussen.auftraege()[i].ziel;
    // A row without an expected text does not forbid messages; they are printed only when the
    // window check fails.
    if (!meldung.isEmpty()) {
      EXPECT_TRUE(gesagt.join(u'|').contains(meldung)) << b.element << " " << gesagt.join(u'|').toStdString();
    }
    // Checked after each row, so a command that ends the program is named at once and not only
    // noticed at the end.
    EXPECT_FALSE(haupt.beendet()) << b.element;
    EXPECT_TRUE(haupt.Element(QStringLiteral("Menü_Datei"))->isEnabled()) << b.element;
  }
  // The table has 64 rows. Level 1 must reach at least 61 of them, levels 3 and 5 at least 41,
  // which leaves room for the commands hidden from them.
  EXPECT_GT(gepruefte, ebene == 1 ? 60 : 40);
}

// Each level gets its own test with a fresh installation and main window, so nothing carries over
// from one level's run to the next.
INSTANTIATE_TEST_SUITE_P(Ebenen, Menuegang, ::testing::Values(1, 3, 5));

} // namespace

namespace {

// The user change signs the user off and shows the sign-on dialog again.
TEST(Menuegang, benutzerwechselZeigtDieAnmeldung) {
  test::Testanwendung();
  Fenster_anmelden();
  test::Testinstallation inst(true);
  test::Meldungsrekorder rekorder;
  G.Berechtigungen[0] = 1;
  Main haupt;
  haupt.Menue_Berechtigung(1, 1);
  haupt.Menue_aktiv();
  QStringList gezeigt;
  // Rejected stands for a user who cancels the sign-on. The handler only collects class names,
  // since the command may show more than one window.
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << QString::fromLatin1(d.metaObject()->className());
    return int(QDialog::Rejected);
  });
  haupt.Element(QStringLiteral("MDatei(6)"))->trigger();
  Modalanzeiger_setzen({});
  // Calling front on an empty list is undefined, so the test has to stop here if no window came.
  ASSERT_FALSE(gezeigt.isEmpty());
  // Only the first window is fixed; what follows a cancelled sign-on is left open.
  EXPECT_EQ(gezeigt.front(), u"velkaro::Login");
}

} // namespace
