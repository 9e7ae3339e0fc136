/*
 * Runs the program's start end to end against a test installation: sign-on, choice and entry of a
 * facility, user change, windows opened from the menu, and leaving. A Start object writes the user
 * table, makes the installation the current directory and owns the main window. Answers to modal
 * dialogs are queued in its Dialogfahrer before the call that opens them, because that call
 * returns only once they are closed. Outcomes are read from the window, from the shared G, from
 * the recorded messages and from the sign-on and lock entries. G, the current directory, the mount
 * table and the modal handler are shared by the whole process, so what a test changes there can
 * reach the next one.
 */
#include "shell/Main.h"

#include "core/Anmeldung.h"
#include "core/Benutzersperren.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Fenster.h"
#include "core/Freigabe.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Wartung.h"
#include "core/tests/support/Testinstallation.h"
#include "core/Benutzerdatei.h"
#include "shell/Einrichtungswahl.h"
#include "shell/Login.h"
#include "shell/Startlauf.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace velkaro;

namespace {

using Dialogschritt = std::function<void(QDialog&)>;

// Drives the modal dialogs of the start in the order they come up, each as a user
// would: the dialog really runs its own event loop.
class Dialogfahrer {
public:
  // Only the step that finds the queue empty starts the polling; steps added while it runs are
  // picked up by the same chain. That chain has about five seconds (500 polls, 10 ms apart) for
  // all of its steps together. The timers fire only inside an event loop, which is why a step can
  // be queued long before its dialog exists.
  void dazu(Dialogschritt schritt) {
    schritte_.push_back(std::move(schritt));
    if (schritte_.size() == 1) warten(500);
  }
  // True once the last step has been taken off the queue. It tells that enough dialogs came up,
  // not what the steps achieved in them.
  bool fertig() const { return schritte_.empty(); }

private:
  // Single shots that re-arm themselves; rest is the number of polls still allowed after this one.
  void warten(int rest) {
    QTimer::singleShot(10, [this, rest] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Each step closes its dialog, so the next modal one is the next dialog.
      if (dialog && dialog->isVisible() && !schritte_.empty()) {
        Dialogschritt schritt = std::move(schritte_.front());
        schritte_.pop_front();
        // The next poll is armed only after the step has returned. A step whose click opened a
        // further modal dialog directly would wait in it with no timer left to drive it.
        schritt(*dialog);
      }
      // Ends the chain with the last step. The next call of dazu finds the queue empty again and
      // starts a new chain with the full count.
      if (schritte_.empty()) return;
      if (rest > 0) warten(rest - 1);
      else if (dialog) dialog->reject(); // a dialog that never came right must not hang the test
    });
  }
  std::deque<Dialogschritt> schritte_;
};

// The step keeps the two pointers, not copies of the text, so the strings must outlive it; string
// literals do. If another dialog than the sign-on is up, the reference cast throws std::bad_cast.
Dialogschritt anmelden(const char* name, const char* kennwort) {
  return [=](QDialog& d) {
    auto& login = dynamic_cast<Login&>(d);
    login.txtUserName->setText(QString::fromUtf8(name));
    login.txtPassword->setText(QString::fromUtf8(kennwort));
    login.cmdOK->click();
  };
}

Dialogschritt abbrechen() {
  return [](QDialog& d) { d.reject(); };
}

// Common ground of the tests: an installation with six users, a window that is built but not yet
// started, and the recorder and driver that stand in for the person at the screen.
struct Start {
  explicit Start(int einrichtungen = 1) : inst(false, einrichtungen) {
    // The index is the user number, counted from 1. Each name entry holds the sign-on name second
    // and the password third. Kursleiter, for example, is user 2 with level 2 in facility 1, and
    // Zweite is user 3 with level 3 in facility 2 only.
    Benutzertabelle t;
    t.Namen[1] = {QString(), QStringLiteral("Administrator"), QStringLiteral("adm1n")};
    t.Ebenen[1] = 1;
    t.Namen[2] = {QString(), QStringLiteral("Kursleiter"), QStringLiteral("geheim")};
    t.Ebenen[2] = 2;
    t.Einrichtungen[2] = 1;
    t.Namen[3] = {QString(), QStringLiteral("Zweite"), QStringLiteral("zweite")};
    t.Ebenen[3] = 3;
    t.Einrichtungen[3] = 2;
    t.Namen[4] = {QString(), QStringLiteral("Niemand"), QStringLiteral("niemand")};
    t.Einrichtungen[4] = -1; // level 0 everywhere
    t.Namen[5] = {QString(), QStringLiteral("Dritte"), QStringLiteral("dritte")};
    t.Ebenen[5] = 2;
    t.Einrichtungen[5] = 3; // a facility the test installations do not have
    t.Namen[6] = {QString(), QStringLiteral("Leser"), QStringLiteral("leser")};
    t.Ebenen[6] = 2;
    t.Einrichtungen[6] = 1;
    t.Leseflags[6] = 1; // reads every other facility (level 5)
    Benutzer_schreiben(t);
    alter_Ordner = QDir::currentPath();
    // The start looks for its installation in the current directory, so this must be set before
    // Form_Load runs.
    QDir::setCurrent(inst.programmordner());
    // Nobody is signed on and no facility entered before the program starts.
    G.Einrichtung_Nr = 0;
    G.Berechtigungen.fill(0);
    G.Benutzername.clear();
  }
  // The body of a destructor runs before the members are destroyed, so the process has left the
  // installation's folder by the time inst goes.
  ~Start() { QDir::setCurrent(alter_Ordner); }

  // Another user's lock and sign-on at another workstation, and a stale lock of
  // KURSLEITER here, as an earlier run that ended abnormally leaves it.
  void fremde_und_alte_Eintraege() {
    bool ok = false;
    QString meldung;
    // The workstation is not a parameter of the calls below; it is taken from G. It is therefore
    // PLATZ2 for the other user's two entries and PLATZ1 again for the stale lock.
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    G.Benutzername = QStringLiteral("ANDERE");
    bool ja = true;
    Anmeldung_verwalten(ja, G.Benutzername, 7, ok, {});
    Sperre_setzen(G.Benutzername, 7, 11, Bereich::Teilnehmer, ok, meldung);
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    Sperre_setzen(QStringLiteral("KURSLEITER"), 2, 12, Bereich::Kurse, ok, meldung);
    // Back to the state the constructor left, so that the start does not find a user already
    // signed on.
    G.Benutzername.clear();
    G.Einrichtung_Nr = 0;
    G.Berechtigungen.fill(0);
  }

  // Makes the calls of a program start by hand and returns when the start's dialogs are done. Each
  // dialog needs its step queued beforehand, since polling stops with the last step. A step left
  // over means that an expected dialog never came up.
  void starten() {
    fenster.Form_Load();
    fenster.show();
    fenster.Form_Activate();
    EXPECT_TRUE(fahrer.fertig());
  }

  // The order of the members matters: a QApplication must exist before Main, a widget, is built.
  // Destruction runs backwards, so the window goes while the driver, the recorder and the
  // installation still exist.
  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder meldungen;
  Dialogfahrer fahrer;
  QString alter_Ordner;
  Main fenster;
};

// Gives each sign-on as user@workstation in the order it is read. The tests compare whole lists,
// so an extra entry fails them as well as a missing one.
QStringList anmeldungen() {
  QStringList a;
  for (const Anmeldeeintrag& e : Anmeldungen_lesen()) a << e.benutzer + u'@' + e.arbeitsplatz;
  return a;
}

QStringList sperren() {
  QStringList s;
  for (const Sperreintrag& e : Sperren_lesen()) s << e.benutzer + u'@' + e.arbeitsplatz;
  return s;
}

TEST(Start, meldetAnZeigtHauptfensterUndRaeumtBeimVerlassenAuf) {
  Start s;
  s.fremde_und_alte_Eintraege();
  // Name and password are typed in another case than the table holds them (Kursleiter, geheim):
  // the sign-on accepts both, and the window then shows the name in capitals.
  s.fahrer.dazu(anmelden("kursleiter", "GEHEIM"));
  s.starten();

  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_TRUE(s.fenster.windowTitle().startsWith(QStringLiteral("Velkaroplan")));
  EXPECT_EQ(s.fenster.size(), QSize(1024, 768));
  EXPECT_EQ(s.fenster.Text1[0]->text(), QStringLiteral("KURSLEITER"));
  EXPECT_EQ(s.fenster.Text1[1]->text(), QStringLiteral("PLATZ1"));
  EXPECT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("2"));
  // The day's check runs behind the sign-on and tells so in the status line until it ends.
  if (Datenbankpruefung_laeuft()) {
    EXPECT_TRUE(s.fenster.Label1->text().startsWith(u"  Status: Die Datenbank wird geprüft ("))
        << s.fenster.Label1->text().toStdString();
  }
  // Without this wait the status line could still carry the text of the running check when it is
  // compared next.
  Datenbankpruefung_abwarten();
  EXPECT_EQ(s.fenster.Label1->text(), QStringLiteral("  Status:"));
  EXPECT_EQ(G.Einrichtung_Nr, 1);
  EXPECT_TRUE(G.SEPA_aktiv);
  // Hidden for level 2; the same item is visible to the administrator in the user change test.
  EXPECT_FALSE(s.fenster.Element(QStringLiteral("MStamm(5)"))->isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("MKursart(1)"))->isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  EXPECT_TRUE(s.fenster.Picture1[1]->isEnabled());
  EXPECT_EQ(anmeldungen(), QStringList({"ANDERE@PLATZ2", "KURSLEITER@PLATZ1"}));
  EXPECT_EQ(sperren(), QStringList({"ANDERE@PLATZ2"})); // the stale lock of this user here is gone
  const QString ini = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
  EXPECT_EQ(INI_lesen(QStringLiteral("FTP_Export"), QStringLiteral("Veroeffentlichung_bis_Vorgabe"), {}, ini),
            QStringLiteral("31.12.2099"));
  EXPECT_EQ(INI_lesen(QStringLiteral("PDF2Mail"), QStringLiteral("Pause_mSek"), {}, ini), QStringLiteral("0"));

  bool ok = false;
  QString meldung;
  // A lock still held when the window closes, so that the empty place in the list at the end
  // proves that leaving removes it.
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 3, Bereich::Dozenten, ok, meldung);
  ASSERT_TRUE(ok);
  s.fenster.close();
  // No answer was prepared, and the window closes all the same: the recorder's own reply counts as
  // consent here.
  ASSERT_EQ(s.meldungen.texte(), QStringList{QStringLiteral("Möchten Sie Velkaro jetzt verlassen?")});
  EXPECT_EQ(s.meldungen.meldungen().back().stil, Frage + JaNein);
  EXPECT_TRUE(s.fenster.beendet());
  EXPECT_FALSE(s.fenster.isVisible());
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ANDERE@PLATZ2")});
  EXPECT_EQ(sperren(), QStringList{QStringLiteral("ANDERE@PLATZ2")});
}

TEST(Start, neinAufDieFrageLaesstDasProgrammOffen) {
  Start s;
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.starten();
  // The question comes up inside the click, so its answer has to be ready before it.
  s.meldungen.antworten({AntwortNein});
  s.fenster.Picture1_Click(1); // the exit icon
  EXPECT_FALSE(s.fenster.beendet());
  EXPECT_TRUE(s.fenster.isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  EXPECT_TRUE(s.fenster.Picture1[1]->isEnabled());
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ADMINISTRATOR@PLATZ1")});

  s.meldungen.antworten({AntwortNein});
  // close() returns false when the window refuses the close event, which is what a no must lead
  // to.
  EXPECT_FALSE(s.fenster.close()); // the window's close box
  EXPECT_TRUE(s.fenster.isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  // One question for each of the two attempts, not a second one from the same attempt.
  EXPECT_EQ(s.meldungen.texte().size(), 2);
}

TEST(Start, abgebrochenesAnmeldenBeendetOhneEintrag) {
  Start s;
  s.fahrer.dazu(abbrechen());
  s.starten();
  EXPECT_TRUE(s.fenster.beendet());
  EXPECT_TRUE(anmeldungen().isEmpty());
}

TEST(Start, ohneBerechtigteEinrichtungEndetDasProgrammUndDieAnmeldungGeht) {
  Start s(2);
  s.fahrer.dazu(anmelden("Niemand", "niemand"));
  s.fahrer.dazu([](QDialog& d) {
    auto& wahl = dynamic_cast<Einrichtungswahl&>(d);
    // With two facilities the choice is shown even to a user who may enter neither. It lists only
    // permitted ones, so it is empty, cannot be confirmed, and cancelling is the only way out.
    EXPECT_EQ(wahl.List1->count(), 0);
    EXPECT_FALSE(wahl.Command1->isEnabled());
    wahl.Command2->click();
  });
  s.starten();
  EXPECT_TRUE(s.fenster.beendet());
  EXPECT_TRUE(anmeldungen().isEmpty());
}

TEST(Start, abgebrocheneWahlNimmtErsteBerechtigteUndFuelltFehlendeOrdnerAusDerVorlage) {
  Start s(2);
  const QString e2 = s.inst.programmordner() + QStringLiteral("E002");
  // The facility still counts as installed but has lost its folder; the start has to fill it again
  // when it enters the facility.
  ASSERT_TRUE(QDir(e2).removeRecursively());
  s.fahrer.dazu(anmelden("Zweite", "zweite"));
  s.fahrer.dazu([](QDialog& d) {
    auto& wahl = dynamic_cast<Einrichtungswahl&>(d);
    ASSERT_EQ(wahl.List1->count(), 1);
    EXPECT_TRUE(wahl.List1->item(0)->text().startsWith(QStringLiteral("002     ")));
    // Cancelling does not end the program as long as a permitted facility exists. Zweite has level
    // 0 in facility 1, so facility 2 is the first permitted one.
    wahl.Command2->click();
  });
  s.starten();
  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_EQ(G.Einrichtung_Nr, 2);
  EXPECT_EQ(G.Einrichtungsordner, e2 + u'/');
  EXPECT_TRUE(QFile::exists(e2 + QStringLiteral("/velkaro.mdb")));
  EXPECT_TRUE(QFile::exists(e2 + QStringLiteral("/Stamm.dat")));
  EXPECT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("3"));
}

TEST(Start, fensterAusDemMenueSchaltenDieMenuesDanachWiederEin) {
  Start s;
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.starten();
  QStringList gezeigt;
  // From here on windows are handed to this function instead of running their own loop. It is set
  // after the start because the sign-on is answered through the driver. The menu has to be checked
  // in here, as it is switched off only while a window is up.
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << QString::fromLatin1(d.metaObject()->className());
    EXPECT_FALSE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
    EXPECT_FALSE(s.fenster.Picture1[1]->isEnabled());
    return int(QDialog::Rejected);
  });
  for (const char* punkt : {"MStamm(8)", "MStamm(9)", "MDatei(2)", "MKurs(1)", "MKursart(1)"}) {
    s.fenster.Element(QString::fromUtf8(punkt))->trigger();
    EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled()) << punkt;
    EXPECT_TRUE(s.fenster.Picture1[1]->isEnabled()) << punkt;
  }
  s.fenster.Picture1_Click(3); // the master-data icon
  // The function refers to locals of this test, so it must be taken out before they go.
  Modalanzeiger_setzen({});
  // The course item opens the overview; the structure editor opens editable.
  ASSERT_EQ(gezeigt.size(), 6);
  // Five menu items and one icon make six windows. Index 3 is MKurs(1) and index 4 is MKursart(1),
  // in the order of the loop.
  EXPECT_EQ(gezeigt[3], u"velkaro::Kurswahl");
  EXPECT_EQ(gezeigt[4], u"velkaro::Kursart");
  EXPECT_EQ(G.Aufrufmodus_Kursart, Kursartaufruf::Bearbeiten);
  EXPECT_TRUE(s.fenster.Image1->isVisible());
}

TEST(Start, benutzerwechselRaeumtDieEintraegeDesVorigenAuf) {
  Start s;
  s.fahrer.dazu(anmelden("Kursleiter", "geheim"));
  s.starten();
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 4, Bereich::Kurse, ok, meldung);
  // Makes sure the lock exists first; otherwise the empty list at the end would prove nothing.
  ASSERT_EQ(sperren(), QStringList{QStringLiteral("KURSLEITER@PLATZ1")});

  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  // The user change shows the sign-on dialog within this call, so its step is queued above.
  s.fenster.Element(QStringLiteral("MDatei(6)"))->trigger();
  EXPECT_TRUE(s.fahrer.fertig());
  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_EQ(s.fenster.Text1[0]->text(), QStringLiteral("ADMINISTRATOR"));
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("MStamm(5)"))->isVisible());
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ADMINISTRATOR@PLATZ1")});
  EXPECT_TRUE(sperren().isEmpty());
}

// Level 0 is no access: a sign-on never enters such a facility, whether there is
// one facility, two, or a facility kept from before a user change.
struct Ebene0Fall {
  const char* name;
  int einrichtungen;
  const char* vorher; // signed on first (and facility 1 chosen), then the user changes; or null
  const char* nutzer;
  const char* kennwort;
  int einrichtung; // entered; 0: the program ends with its message
  const char* ebene;
};

class OhneZugang : public ::testing::TestWithParam<Ebene0Fall> {};

// Brings a user to the point where a facility is entered, either by a fresh start or by a user
// change after f.vorher has worked in facility 1, and then compares the result with the row of the
// table.
TEST_P(OhneZugang, keineEinrichtungMitEbene0) {
  const Ebene0Fall& f = GetParam();
  Start s(f.einrichtungen);
  auto wahl_bestaetigen = [](QDialog& d) { dynamic_cast<Einrichtungswahl&>(d).Command1->click(); };
  auto wahl_abbrechen = [](QDialog& d) { dynamic_cast<Einrichtungswahl&>(d).Command2->click(); };
  if (f.vorher) {
    // The password is fixed, so of the users in the table only Kursleiter can stand in f.vorher.
    s.fahrer.dazu(anmelden(f.vorher, "geheim"));
    // With a single facility no choice comes up, and a step queued for it would be left over.
    if (f.einrichtungen > 1) s.fahrer.dazu(wahl_bestaetigen);
    s.starten();
    ASSERT_FALSE(s.fenster.beendet());
    ASSERT_EQ(G.Einrichtung_Nr, 1);
  }
  s.fahrer.dazu(anmelden(f.nutzer, f.kennwort));
  // Cancelling leaves the choice to the program, which is the case to be tested: it must take a
  // permitted facility or none. For Kursleiter followed by Zweite it may not keep facility 1,
  // where Zweite has level 0, and has to enter 2.
  if (f.einrichtungen > 1) s.fahrer.dazu(wahl_abbrechen);
  if (f.vorher) {
    s.fenster.Element(QStringLiteral("MDatei(6)"))->trigger();
    EXPECT_TRUE(s.fahrer.fertig());
  } else {
    s.starten();
  }
  if (f.einrichtung == 0) {
    EXPECT_TRUE(s.fenster.beendet());
    EXPECT_EQ(s.meldungen.texte(), QStringList{Meldung_keine_Einrichtung});
    EXPECT_TRUE(anmeldungen().isEmpty());
  } else {
    ASSERT_FALSE(s.fenster.beendet());
    EXPECT_EQ(G.Einrichtung_Nr, f.einrichtung);
    EXPECT_EQ(s.fenster.Text1[2]->text(), QString::fromUtf8(f.ebene));
    EXPECT_EQ(G.Einrichtungsordner, s.inst.programmordner() + Einrichtungsname(f.einrichtung) + u'/');
  }
  // No directory for a facility the installation does not have.
  for (int e = f.einrichtungen + 1; e <= 10; ++e)
    EXPECT_FALSE(QDir(s.inst.programmordner() + Einrichtungsname(e)).exists()) << e;
}

// Dritte has a level only in facility 3, which neither one nor two facilities include, so that
// user ends like one without access. The last argument turns the name of a row into the name of
// its test, so the names must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tabelle, OhneZugang,
    ::testing::Values(Ebene0Fall{"EineEinrichtungOhneZugang", 1, nullptr, "Zweite", "zweite", 0, ""},
                      Ebene0Fall{"EineEinrichtungNurAndereNummer", 1, nullptr, "Dritte", "dritte", 0, ""},
                      Ebene0Fall{"ZweiEinrichtungenNirgends", 2, nullptr, "Niemand", "niemand", 0, ""},
                      Ebene0Fall{"ZweiEinrichtungenNurFremdeNummer", 2, nullptr, "Dritte", "dritte", 0, ""},
                      Ebene0Fall{"ZweiEinrichtungenZweite", 2, nullptr, "Zweite", "zweite", 2, "3"},
                      Ebene0Fall{"WechselBehaeltNichtDieEinrichtungOhneZugang", 2, "Kursleiter", "Zweite", "zweite", 2,
                                 "3"},
                      Ebene0Fall{"WechselZuNiemandEndet", 2, "Kursleiter", "Niemand", "niemand", 0, ""},
                      Ebene0Fall{"WechselEineEinrichtung", 1, "Kursleiter", "Zweite", "zweite", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The sign-on list shows the level the user works with in the facility entered.
TEST(Start, anmeldelisteZeigtDieEbeneDesHauptfensters) {
  Start s(2);
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.fahrer.dazu([](QDialog& d) { dynamic_cast<Einrichtungswahl&>(d).Command1->click(); });
  s.starten();
  ASSERT_FALSE(s.fenster.beendet());
  ASSERT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("1"));
  {
    // The block ends the life of this list before the user changes below.
    Benutzersperren liste;
    liste.aktivieren();
    ASSERT_EQ(liste.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(liste.ListView1->topLevelItem(0)->text(0), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(liste.ListView1->topLevelItem(0)->text(2), QStringLiteral("1"));
  }
  // A user change to a user of level 2: his entry carries 2, as the main window.
  s.fahrer.dazu(anmelden("Kursleiter", "geheim"));
  s.fahrer.dazu([](QDialog& d) { dynamic_cast<Einrichtungswahl&>(d).Command1->click(); });
  s.fenster.Element(QStringLiteral("MDatei(6)"))->trigger();
  ASSERT_TRUE(s.fahrer.fertig());
  ASSERT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("2"));
  const auto eintraege = Anmeldungen_lesen();
  // One entry, not two: the user change has removed the administrator's.
  ASSERT_EQ(eintraege.size(), 1u);
  EXPECT_EQ(eintraege[0].benutzer, QStringLiteral("KURSLEITER"));
  EXPECT_EQ(eintraege[0].berechtigung, QStringLiteral("2"));
}

TEST(Start, anmeldelisteFolgtDemEinrichtungswechsel) {
  Start s(2);
  s.fahrer.dazu(anmelden("Leser", "leser"));
  s.fahrer.dazu([](QDialog& d) { dynamic_cast<Einrichtungswahl&>(d).Command1->click(); });
  s.starten();
  ASSERT_EQ(G.Einrichtung_Nr, 1);
  ASSERT_EQ(Anmeldungen_lesen().at(0).berechtigung, QStringLiteral("2"));
  s.fahrer.dazu([](QDialog& d) {
    auto& wahl = dynamic_cast<Einrichtungswahl&>(d);
    // Row 1 is facility 2. Leser has level 2 in facility 1 only; the read flag gives level 5 in
    // the others, so both the window and the sign-on entry must go from 2 to 5.
    wahl.List1->setCurrentRow(1);
    wahl.Command1->click();
  });
  s.fenster.Element(QStringLiteral("MDatei(5)"))->trigger();
  ASSERT_TRUE(s.fahrer.fertig());
  EXPECT_EQ(G.Einrichtung_Nr, 2);
  EXPECT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("5"));
  EXPECT_EQ(Anmeldungen_lesen().at(0).berechtigung, QStringLiteral("5"));
  // The entry names the facility now worked in, so the updater asks only about it.
  EXPECT_EQ(Anmeldungen_lesen().at(0).einrichtung, QStringLiteral("2"));
}

// Started elsewhere than in an installation, the program says so instead of asking
// for a password that cannot be right.
TEST(Start, ausserhalbEinerInstallationNenntDerStartDenOrdner) {
  Start s;
  QTemporaryDir leer;
  // Has to follow the construction of s, which sets the current directory itself. No step is
  // queued, because the start must end before it asks for a password.
  QDir::setCurrent(leer.path());
  s.fenster.Form_Load();
  s.fenster.show();
  s.fenster.Form_Activate();
  EXPECT_TRUE(s.fenster.beendet());
  ASSERT_EQ(s.meldungen.meldungen().size(), 1u);
  EXPECT_EQ(s.meldungen.meldungen()[0].stil, Kritisch);
  // The canonical path is compared because the temporary path may contain links, which the current
  // directory reports resolved.
  EXPECT_EQ(s.meldungen.texte()[0],
            QStringLiteral("Im Ordner %1/ liegt keine Velkaro-Installation: die Dateien Installation.ini "
                           "und user.dat fehlen. Bitte starten Sie Velkaro im Programmordner einer "
                           "Installation.")
                .arg(QDir(leer.path()).canonicalPath()));
  EXPECT_FALSE(QFile::exists(leer.path() + QStringLiteral("/login.dat")));
}

// On a share whose locks stay on each workstation the program does not sign on at all.
TEST(Start, aufEinerFreigabeMitOrtsgebundenenSperrenEndetDerStart) {
  Start s;
  const QString prog = QDir(s.inst.programmordner()).canonicalPath();
  // Two rows in the form of Linux's mountinfo: a local root and, on the program folder, an sshfs
  // mount. That form writes a blank in a path as \040. The replacement works on a copy, since it
  // changes the string in place and prog is to stay as it is.
  Einhaengetabelle_vorgeben(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                           "2 1 0:50 / %1 rw - fuse.sshfs kurse@server:/srv rw,user_id=0\n")
                                .arg(QString(prog).replace(u' ', QStringLiteral("\\040"))));
  s.fenster.Form_Load();
  s.fenster.show();
  s.fenster.Form_Activate();
  // Takes the preset table away before the first ASSERT, which could leave the test early and pass
  // the table on to the next one.
  Einhaengetabelle_vorgeben(std::nullopt);
  EXPECT_TRUE(s.fenster.beendet());
  ASSERT_EQ(s.meldungen.meldungen().size(), 1u);
  EXPECT_EQ(s.meldungen.meldungen()[0].stil, Kritisch);
  for (const char* teil : {"kurse@server:/srv", "fuse.sshfs", "nicht über sshfs"})
    EXPECT_TRUE(s.meldungen.texte()[0].contains(QString::fromUtf8(teil))) << s.meldungen.texte()[0].toStdString();
  EXPECT_TRUE(Anmeldungen_lesen().empty());
}

// A facility that a link puts on such a share ends the sign-on when it is entered, and
// the sign-on entry goes with it.
TEST(Start, eineEinrichtungAufEinerFreigabeMitOrtsgebundenenSperrenBeendetDieAnmeldung) {
  Start s;
  QTemporaryDir anderswo;
  const QString prog = QDir(s.inst.programmordner()).canonicalPath();
  const QString ziel = QDir(anderswo.path()).canonicalPath() + QStringLiteral("/E001");
  ASSERT_TRUE(QDir().rename(prog + QStringLiteral("/E001"), ziel));
  ASSERT_TRUE(QFile::link(ziel, prog + QStringLiteral("/E001")));
  // The mount lies on the target of the link, not on the link's own path, so it is found only if
  // the link is resolved. The program folder stays on the local root, which lets the sign-on
  // succeed and the refusal come when the facility is entered.
  Einhaengetabelle_vorgeben(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                           "2 1 0:50 / %1 rw - nfs server:/e001 rw,vers=3,local_lock=posix\n")
                                .arg(QString(ziel).replace(u' ', QStringLiteral("\\040"))));
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.starten();
  Einhaengetabelle_vorgeben(std::nullopt);
  EXPECT_TRUE(s.fenster.beendet());
  ASSERT_FALSE(s.meldungen.meldungen().empty());
  EXPECT_TRUE(s.meldungen.texte().back().contains(u"local_lock=posix")) << s.meldungen.texte().join(u'|').toStdString();
  EXPECT_TRUE(Anmeldungen_lesen().empty());
}

} // namespace

TEST(Start, sollstellungUndBuchungenAusMenueUndSymbolen) {
  Start s;
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.starten();
  QStringList gezeigt;
  Modalanzeiger_setzen([&](QDialog& d) {
    gezeigt << QString::fromLatin1(d.metaObject()->className());
    EXPECT_FALSE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
    return int(QDialog::Rejected);
  });
  // Leftovers as another window's call would leave them. The menu item must reset both, or the
  // window would open for course 17 in the wrong mode.
  G.Kurs_ID = 17;
  G.Aufrufmodus_Kurs = Kursaufruf::Fremdformular;
  s.fenster.Element(QStringLiteral("MKurs(7)"))->trigger();
  EXPECT_EQ(G.Kurs_ID, 0);
  EXPECT_EQ(G.Aufrufmodus_Kurs, Kursaufruf::Normal);
  s.fenster.Element(QStringLiteral("MTeilnehmer(80)"))->trigger();
  s.fenster.Picture1_Click(8); // "Soll"
  s.fenster.Picture1_Click(6); // "Geld"
  Modalanzeiger_setzen({});
  // MKurs(7), MTeilnehmer(80), icon 8 and icon 6 in this order: each of the two windows is reached
  // once by menu and once by icon.
  EXPECT_EQ(gezeigt, (QStringList{"velkaro::KursSollstellung", "velkaro::Buchungen", "velkaro::KursSollstellung",
                                  "velkaro::Buchungen"}));
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  // The booking window gave its lock back when it went.
  EXPECT_TRUE(sperren().isEmpty());
}

// A facility whose database has another layout than this program's is refused before
// anything fails in it: an older one names the updater, a newer one the newer program.
struct Standfall {
  // Layout number of the database, with two digits for the middle part and four for the last:
  // 7010000 appears in the message as 07.01.0000.
  int64_t version;
  const char* teil;
};
class Fremder_Datenbankstand : public ::testing::TestWithParam<Standfall> {};

TEST_P(Fremder_Datenbankstand, wirdBeiDerWahlDerEinrichtungAbgewiesen) {
  const Standfall f = GetParam();
  Start s;
  {
    const QString db = s.inst.einrichtungsordner() + QStringLiteral("/velkaro.mdb");
    Datenbank::oeffnen(db, QString::fromLatin1(test::Testinstallation::Passwort))
        ->skript(QStringLiteral("PRAGMA user_version = %1;").arg(f.version));
    // Leaves no connection of the test open, so the start opens the changed file itself.
    Datenbank::alle_schliessen();
  }
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.starten();
  EXPECT_TRUE(s.fenster.beendet());
  ASSERT_EQ(s.meldungen.texte().size(), 1) << s.meldungen.texte().join(u'\n').toStdString();
  EXPECT_EQ(s.meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_TRUE(s.meldungen.texte()[0].startsWith(QStringLiteral("Die Datenbank der Einrichtung E001 ")));
  EXPECT_TRUE(s.meldungen.texte()[0].contains(QString::fromUtf8(f.teil))) << s.meldungen.texte()[0].toStdString();
  // Nobody works there under this sign-on.
  EXPECT_EQ(anmeldungen(), QStringList());
}

// Zero is what SQLite reports for a database whose user_version was never set. The number 7010000
// stands twice because each row checks one fragment, and that message must hold both.
INSTANTIATE_TEST_SUITE_P(Start, Fremder_Datenbankstand,
                         ::testing::Values(Standfall{0, "einer früheren Version"},
                                           Standfall{7010000, "auf dem Stand 07.01.0000"},
                                           Standfall{7010000, "VLUpdate"},
                                           Standfall{7090000, "neueren Programmversion 07.09.0000"}));

// With several facilities the choice stays open for another one.
TEST(Start, eineAlteEinrichtungLaesstDieWahlEinerAnderen) {
  Start s(2);
  {
    const QString db = s.inst.programmordner() + QStringLiteral("/E001/velkaro.mdb");
    Datenbank::oeffnen(db, QString::fromLatin1(test::Testinstallation::Passwort))
        ->skript(QStringLiteral("PRAGMA user_version = 7010000;"));
    Datenbank::alle_schliessen();
  }
  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  // Both attempts belong to one step: the refusal leaves the same dialog open, and a step is used
  // up once it has run.
  s.fahrer.dazu([](QDialog& d) {
    auto& wahl = dynamic_cast<Einrichtungswahl&>(d);
    wahl.List1->setCurrentRow(0);
    wahl.Command1->click();
    // Refused: the dialog is still there for the second facility.
    EXPECT_TRUE(wahl.isVisible());
    wahl.List1->setCurrentRow(1);
    wahl.Command1->click();
  });
  s.starten();
  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_EQ(G.Einrichtung_Nr, 2);
  ASSERT_EQ(s.meldungen.texte().size(), 1) << s.meldungen.texte().join(u'\n').toStdString();
  EXPECT_TRUE(s.meldungen.texte()[0].contains(QStringLiteral("VLUpdate")));
  // The refusal cost only the facility; the sign-on made before it still stands.
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ADMINISTRATOR@PLATZ1")});
}
