// Several workstations and several Unix users on one program directory: the OS lock
// of a shared file that another process holds, two users who share an installation
// through their group, and the database's maintenance lock that a user cannot take.
#include "core/Anmeldung.h"
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;

namespace {

QByteArray Inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Belegung {
  const char* datei;
  std::function<QString()> pfad;      // the shared file
  std::function<QString()> versuch;   // the operation; its message, "" when it went through
};

} // namespace

TEST(Dateisperre, WartetNurEinigeSekundenAufEinenAnderenProzess) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Sperre_aufheben(G.Benutzername, 1, 0, {});
  bool angemeldet = true, ok = false;
  Anmeldung_verwalten(angemeldet, G.Benutzername, 1, ok, {});
  ASSERT_TRUE(ok);
  const QString ini = G.Einrichtungsordner + QStringLiteral("Velkaro.ini");
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "0", ini);

  const Belegung faelle[] = {
      {"netz.dat", [] { return G.Einrichtungsordner + QStringLiteral("netz.dat"); },
       [] {
         bool ok2 = false;
         QString meldung;
         try {
           Sperre_setzen(G.Benutzername, 1, 4, 3, ok2, meldung, false);
         } catch (const Sperrzeitfehler& f) {
           return f.meldung();
         }
         return ok2 ? QString() : meldung;
       }},
      {"login.dat", [] { return G.Programmordner + QStringLiteral("login.dat"); },
       [&rekorder] {
         const size_t vorher = rekorder.meldungen().size();
         const QString eigener = G.Benutzername;
         G.Benutzername = QStringLiteral("GAST");
         bool anmelden = true, ok2 = false;
         Anmeldung_verwalten(anmelden, G.Benutzername, 0, ok2, {});
         G.Benutzername = eigener;
         return ok2 ? QString() : rekorder.meldungen().size() > vorher ? rekorder.texte().back() : QStringLiteral("?");
       }},
      {"Velkaro.ini", [ini] { return ini; },
       [ini] {
         try {
           INI_schreiben("Einstellungen", "Mehrfachsollstellung", "1", ini);
         } catch (const Sperrzeitfehler& f) {
           return f.meldung();
         }
         return QString();
       }},
  };
  for (const Belegung& fall : faelle) {
    SCOPED_TRACE(fall.datei);
    const QString pfad = fall.pfad();
    const QByteArray vorher = Inhalt(pfad);
    ASSERT_FALSE(vorher.isEmpty());
    {
      // Another workstation holds the file and does not let go.
      test::Wartender_Kindprozess halter([pfad] { new Dateisperre(pfad); });
      QElapsedTimer uhr;
      uhr.start();
      const QString meldung = fall.versuch();
      const qint64 ms = uhr.elapsed();
      EXPECT_GE(ms, Dateisperre::Wartezeit_ms - 100);
      EXPECT_LT(ms, Dateisperre::Wartezeit_ms + 3000);
      EXPECT_TRUE(meldung.contains(QStringLiteral("Die Datei ") + pfad + QStringLiteral(" wird gerade von einem anderen Arbeitsplatz bearbeitet")))
          << meldung.toStdString();
      EXPECT_EQ(Inhalt(pfad), vorher);  // nothing half-written
    }
    // Once it is free, the same operation goes through.
    EXPECT_EQ(fall.versuch(), QString());
    EXPECT_NE(Inhalt(pfad), vorher);
  }
}

namespace {

constexpr gid_t Gruppe = 4711;
constexpr uid_t Anna = 4801, Bert = 4802, Carl = 4803;

// An installation as an administrator lays it out for a group: the program directory
// belongs to the group and the group may write in it; nobody else may.
class Geteilte_Installation : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as several users";
    ASSERT_TRUE(basis_.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(basis_.path()).constData(), 0755), 0);
    const QString prog = basis_.path() + QStringLiteral("/programm");
    const QByteArray p = QFile::encodeName(prog);
    ASSERT_EQ(::mkdir(p.constData(), 0700), 0);
    ASSERT_EQ(::chown(p.constData(), 0, Gruppe), 0);
    ASSERT_EQ(::chmod(p.constData(), 0775), 0);

    Datenbank::alle_schliessen();
    G = Global{};
    Installationsvorgaben v;
    v.programmordner = prog;
    v.passwort = QString::fromLatin1(test::Testinstallation::Passwort);
    v.namen = {QStringLiteral("Gemeinsame Schule"), QString()};
    Installation_anlegen(v);
    test::Testzustand_setzen(prog, basis_.path() + QStringLiteral("/profil/"));
  }
  void TearDown() override { Datenbank::alle_schliessen(); }

  // One user's program: enters the facility, locks, signs on, writes settings and
  // the database. 0 when all went well.
  static int Arbeiten(uid_t uid, const QString& login, int runde) {
    return test::Im_Kindprozess(
        [&] {
          Meldungsantworter_setzen([](const QString& text, int, const QString&) {
            std::fprintf(stderr, "Meldung: %s\n", qPrintable(text));
            return static_cast<int>(AntwortJa);  // takes its own earlier sign-on over
          });
          G.Benutzername = login;
          G.Benutzernummer = static_cast<int>(uid);
          G.Arbeitsplatz = QStringLiteral("PLATZ_") + login;
          Einrichtung_einrichten(1);
          bool ok = false, anmelden = true;
          QString meldung;
          if (runde == 1) {
            Sperre_setzen(login, G.Benutzernummer, uid, 3, ok, meldung, false);
            if (!ok) return 10;
          } else {
            Sperre_aufheben(login, G.Benutzernummer, 0, {});
          }
          Anmeldung_verwalten(anmelden, login, G.Benutzernummer, ok, {});
          if (!ok) return 11;
          INI_schreiben(QStringLiteral("Einstellungen"), login + QString::number(runde), QStringLiteral("ja"),
                        G.Einrichtungsordner + QStringLiteral("Velkaro.ini"));
          Hauptdatenbank().einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"),
                                     {login + QString::number(runde)});
          return 0;
        },
        uid, Gruppe);
  }

  static QStringList Namen_in_der_Datenbank() {
    QStringList namen;
    Abfrage q(Hauptdatenbank(), QStringLiteral("select [tln_name] from [teilnehmer] order by [tln_id];"));
    while (q.naechste()) namen << q.text(0);
    return namen;
  }

  QTemporaryDir basis_;
};

} // namespace

TEST_F(Geteilte_Installation, ZweiBenutzerArbeitenMitDenselbenDateien) {
  const QString prog = G.Programmordner, einr = prog + QStringLiteral("E001/");
  ASSERT_EQ(Arbeiten(Anna, QStringLiteral("ANNA"), 1), 0);
  // A lock file that another user left without write right for the group: still locks.
  ASSERT_EQ(::chmod(QFile::encodeName(prog + QStringLiteral("login.dat.lck")).constData(), 0644), 0);
  ASSERT_EQ(Arbeiten(Bert, QStringLiteral("BERT"), 1), 0);
  // Anna rewrites what Bert wrote last.
  ASSERT_EQ(Arbeiten(Anna, QStringLiteral("ANNA"), 2), 0);
  // A facility folder that one user fills from the template is the other's to work in.
  const QString e2 = prog + QStringLiteral("E002");
  ASSERT_EQ(test::Im_Kindprozess(
                [&] {
                  if (!Ordnerpfad_anlegen(e2)) return 30;
                  Ordnerinhalt_kopieren(prog + QStringLiteral("E000"), e2);
                  return 0;
                },
                Bert, Gruppe),
            0);
  ASSERT_EQ(test::Im_Kindprozess(
                [&] {
                  Datenbank::oeffnen(e2 + QStringLiteral("/velkaro.mdb"), G.Datenbankpasswort)
                      ->einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values ('E2');"));
                  return 0;
                },
                Anna, Gruppe),
            0);
  Einrichtung_einrichten(1);

  const auto sperren = Sperren_lesen();
  ASSERT_EQ(sperren.size(), 1u);
  EXPECT_EQ(sperren[0].benutzer, u"BERT");
  const auto anmeldungen = Anmeldungen_lesen();
  ASSERT_EQ(anmeldungen.size(), 2u);
  EXPECT_EQ(anmeldungen[0].benutzer, u"BERT");
  EXPECT_EQ(anmeldungen[1].benutzer, u"ANNA");
  for (const char* s : {"ANNA1", "BERT1", "ANNA2"})
    EXPECT_EQ(INI_lesen("Einstellungen", s, {}, einr + "Velkaro.ini"), u"ja") << s;
  EXPECT_EQ(Namen_in_der_Datenbank(), (QStringList{"ANNA1", "BERT1", "ANNA2"}));

  struct Erwartet {
    QString pfad;
    bool vertraulich;
  };
  for (const Erwartet& e : {Erwartet{prog + "Installation.ini", true}, Erwartet{prog + "login.dat", false},
                            Erwartet{einr + "netz.dat", false}, Erwartet{einr + "netz.dat.lck", false},
                            Erwartet{einr + "Velkaro.ini", false}, Erwartet{einr + "Velkaro.ini.lck", false},
                            Erwartet{einr + "velkaro.mdb", false}, Erwartet{einr + "velkaro.mdb.lck", false},
                            Erwartet{prog + "E000/velkaro.mdb", false}, Erwartet{einr + "daten", false},
                            Erwartet{einr + "Anmeldungen/Archiv", false}, Erwartet{e2, false},
                            Erwartet{e2 + "/velkaro.mdb", false}, Erwartet{e2 + "/Stamm.dat", false}}) {
    SCOPED_TRACE(e.pfad.toStdString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(e.pfad).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, Gruppe);
    EXPECT_TRUE(st.st_mode & S_IRGRP);
    EXPECT_TRUE(st.st_mode & S_IWGRP);
    EXPECT_FALSE(st.st_mode & S_IWOTH);
    if (e.vertraulich) { EXPECT_FALSE(st.st_mode & S_IRWXO); }
  }
  // Every file was replaced by its users' own scratch files, and none is left.
  EXPECT_TRUE(QDir(prog).entryList({"*.new"}, QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(einr).entryList({"*.new"}, QDir::Files).isEmpty());
}

TEST_F(Geteilte_Installation, OhneWartungssperreWirdNichtGeschrieben) {
  ASSERT_EQ(Arbeiten(Anna, QStringLiteral("ANNA"), 1), 0);
  Einrichtung_einrichten(1);
  const QByteArray sperrdatei = QFile::encodeName(G.Datenbankpfad + QStringLiteral(".lck"));
  ASSERT_EQ(::chown(sperrdatei.constData(), 0, 0), 0);
  struct Fall {
    mode_t rechte;
    bool geschrieben;
  };
  for (const Fall& fall : {Fall{0644, true}, Fall{0600, false}}) {
    SCOPED_TRACE(fall.rechte);
    ASSERT_EQ(::chmod(sperrdatei.constData(), fall.rechte), 0);
    const int rc = test::Im_Kindprozess(
        [] {
          try {
            Hauptdatenbank().einfuegen(QStringLiteral("insert into [teilnehmer] ([tln_name]) values (?);"),
                                       {QStringLiteral("CARL")});
            return 0;
          } catch (const DatenbankFehler& f) {
            std::fprintf(stderr, "%s\n", qPrintable(f.meldung()));
            return f.meldung().contains(G.Datenbankpfad + QStringLiteral(".lck")) ? 20 : 21;
          }
        },
        Carl, Gruppe);
    EXPECT_EQ(rc, fall.geschrieben ? 0 : 20);
    EXPECT_EQ(Namen_in_der_Datenbank().count(QStringLiteral("CARL")), 1);
  }
}
