#include "shell/Main.h"

#include "core/Anmeldung.h"
#include "core/Codes.h"
#include "core/Einrichtung.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"
#include "shell/Benutzerdatei.h"
#include "shell/Einrichtungswahl.h"
#include "shell/Login.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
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
  void dazu(Dialogschritt schritt) {
    schritte_.push_back(std::move(schritt));
    if (schritte_.size() == 1) warten(500);
  }
  bool fertig() const { return schritte_.empty(); }

private:
  void warten(int rest) {
    QTimer::singleShot(10, [this, rest] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Each step closes its dialog, so the next modal one is the next dialog.
      if (dialog && dialog->isVisible() && !schritte_.empty()) {
        Dialogschritt schritt = std::move(schritte_.front());
        schritte_.pop_front();
        schritt(*dialog);
      }
      if (schritte_.empty()) return;
      if (rest > 0) warten(rest - 1);
      else if (dialog) dialog->reject();  // a dialog that never came right must not hang the test
    });
  }
  std::deque<Dialogschritt> schritte_;
};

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

struct Start {
  explicit Start(int einrichtungen = 1) : inst(false, einrichtungen) {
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
    t.Einrichtungen[4] = -1;  // level 0 everywhere
    Benutzer_schreiben(t);
    alter_Ordner = QDir::currentPath();
    QDir::setCurrent(inst.programmordner());
    // Nobody is signed on and no facility entered before the program starts.
    G.Einrichtung_Nr = 0;
    G.Berechtigungen.fill(0);
    G.Benutzername.clear();
  }
  ~Start() { QDir::setCurrent(alter_Ordner); }

  // Another user's lock and sign-on at another workstation, and a stale lock of
  // KURSLEITER here, as an earlier run that ended abnormally leaves it.
  void fremde_und_alte_Eintraege() {
    bool ok = false;
    QString meldung;
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    G.Benutzername = QStringLiteral("ANDERE");
    bool ja = true;
    Anmeldung_verwalten(ja, G.Benutzername, 7, ok, {});
    Sperre_setzen(G.Benutzername, 7, 11, Bereich::Teilnehmer, ok, meldung, false);
    G.Arbeitsplatz = QStringLiteral("PLATZ1");
    Sperre_setzen(QStringLiteral("KURSLEITER"), 2, 12, Bereich::Kurse, ok, meldung, false);
    G.Benutzername.clear();
    G.Einrichtung_Nr = 0;
    G.Berechtigungen.fill(0);
  }

  void starten() {
    fenster.Form_Load();
    fenster.show();
    fenster.Form_Activate();
    EXPECT_TRUE(fahrer.fertig());
  }

  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation inst;
  test::Meldungsrekorder meldungen;
  Dialogfahrer fahrer;
  QString alter_Ordner;
  Main fenster;
};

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
  s.fahrer.dazu(anmelden("kursleiter", "GEHEIM"));
  s.starten();

  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_TRUE(s.fenster.windowTitle().startsWith(QStringLiteral("Velkaroplan")));
  EXPECT_EQ(s.fenster.size(), QSize(1024, 768));
  EXPECT_EQ(s.fenster.Text1[0]->text(), QStringLiteral("KURSLEITER"));
  EXPECT_EQ(s.fenster.Text1[1]->text(), QStringLiteral("PLATZ1"));
  EXPECT_EQ(s.fenster.Text1[2]->text(), QStringLiteral("2"));
  EXPECT_EQ(s.fenster.Label1->text(), QStringLiteral("  Status:"));
  EXPECT_EQ(G.Einrichtung_Nr, 1);
  EXPECT_TRUE(G.SEPA_aktiv);
  EXPECT_FALSE(s.fenster.Element(QStringLiteral("MStamm(5)"))->isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("MKursart(1)"))->isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  EXPECT_TRUE(s.fenster.Picture1[1]->isEnabled());
  EXPECT_EQ(anmeldungen(), QStringList({"ANDERE@PLATZ2", "KURSLEITER@PLATZ1"}));
  EXPECT_EQ(sperren(), QStringList({"ANDERE@PLATZ2"}));  // the stale lock of this user here is gone
  const QString ini = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
  EXPECT_EQ(INI_lesen(QStringLiteral("FTP_Export"), QStringLiteral("Veroeffentlichung_bis_Vorgabe"), {}, ini),
            QStringLiteral("31.12.2099"));
  EXPECT_EQ(INI_lesen(QStringLiteral("PDF2Mail"), QStringLiteral("Pause_mSek"), {}, ini), QStringLiteral("0"));

  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 3, Bereich::Dozenten, ok, meldung, false);
  ASSERT_TRUE(ok);
  s.fenster.close();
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
  s.meldungen.antworten({AntwortNein});
  s.fenster.Picture1_Click(1);  // the exit icon
  EXPECT_FALSE(s.fenster.beendet());
  EXPECT_TRUE(s.fenster.isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
  EXPECT_TRUE(s.fenster.Picture1[1]->isEnabled());
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ADMINISTRATOR@PLATZ1")});

  s.meldungen.antworten({AntwortNein});
  EXPECT_FALSE(s.fenster.close());  // the window's close box
  EXPECT_TRUE(s.fenster.isVisible());
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("Menü_Datei"))->isEnabled());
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
  ASSERT_TRUE(QDir(e2).removeRecursively());
  s.fahrer.dazu(anmelden("Zweite", "zweite"));
  s.fahrer.dazu([](QDialog& d) {
    auto& wahl = dynamic_cast<Einrichtungswahl&>(d);
    ASSERT_EQ(wahl.List1->count(), 1);
    EXPECT_TRUE(wahl.List1->item(0)->text().startsWith(QStringLiteral("002     ")));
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
  s.fenster.Picture1_Click(3);  // the master-data icon
  Modalanzeiger_setzen({});
  // Nothing yet behind the course item; the structure editor opens editable.
  ASSERT_EQ(gezeigt.size(), 5);
  EXPECT_EQ(gezeigt[3], u"velkaro::Kursart");
  EXPECT_EQ(G.Aufrufmodus_Kursart, 0);
  EXPECT_TRUE(s.fenster.Image1->isVisible());
}

TEST(Start, benutzerwechselRaeumtDieEintraegeDesVorigenAuf) {
  Start s;
  s.fahrer.dazu(anmelden("Kursleiter", "geheim"));
  s.starten();
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 4, Bereich::Kurse, ok, meldung, false);
  ASSERT_EQ(sperren(), QStringList{QStringLiteral("KURSLEITER@PLATZ1")});

  s.fahrer.dazu(anmelden("Administrator", "adm1n"));
  s.fenster.Element(QStringLiteral("MDatei(6)"))->trigger();
  EXPECT_TRUE(s.fahrer.fertig());
  ASSERT_FALSE(s.fenster.beendet());
  EXPECT_EQ(s.fenster.Text1[0]->text(), QStringLiteral("ADMINISTRATOR"));
  EXPECT_TRUE(s.fenster.Element(QStringLiteral("MStamm(5)"))->isVisible());
  EXPECT_EQ(anmeldungen(), QStringList{QStringLiteral("ADMINISTRATOR@PLATZ1")});
  EXPECT_TRUE(sperren().isEmpty());
}

} // namespace
