// Several workstations and several Unix users on one program directory: the OS lock
// of a shared file that another process, program or thread holds, two users who share an installation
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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace velkaro;

namespace {

QByteArray Inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a file's lock until destroyed.
using Halter = std::function<std::shared_ptr<void>(const QString& pfad)>;

// Another workstation through the program's own lock.
std::shared_ptr<void> Anderer_Arbeitsplatz(const QString& pfad) {
  return std::make_shared<test::Wartender_Kindprozess>([pfad] { new Dateisperre(pfad); });
}

// Another program with a plain fcntl lock, as SQLite takes them and as a workstation
// on the file server's own path meets those of the NFS clients.
std::shared_ptr<void> Fcntl_Sperre(const QString& pfad) {
  return std::make_shared<test::Wartender_Kindprozess>([pfad] {
    const int fd = ::open(QFile::encodeName(pfad + QStringLiteral(".lck")).constData(), O_RDWR | O_CREAT, 0600);
    struct flock bereich {};
    bereich.l_type = F_WRLCK;
    bereich.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &bereich) != 0) std::abort();
  });
}

// Another thread of this program.
class Faden {
public:
  explicit Faden(const QString& pfad)
      : faden_([this, pfad] {
          Dateisperre sperre(pfad);
          gehalten_.set_value();
          ende_.get_future().wait();
        }) {
    gehalten_.get_future().wait();
  }
  ~Faden() {
    ende_.set_value();
    faden_.join();
  }

private:
  std::promise<void> gehalten_, ende_;
  std::thread faden_;
};

std::shared_ptr<void> Anderer_Faden(const QString& pfad) { return std::make_shared<Faden>(pfad); }

struct Belegung {
  const char* datei;
  std::function<QString()> pfad;    // the shared file
  std::function<QString()> versuch; // the operation; its message, "" when it went through
  Halter halter;
};

} // namespace

TEST(Dateisperre, WartetNurEinigeSekundenAufEinenAnderenProzess) {
  test::Testinstallation inst;
  // The lock file is one of the files a held lock must not block.
  inst.Sperre_erwarten(G.Benutzername, 3);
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
           Sperre_setzen(G.Benutzername, 1, 4, 3, ok2, meldung);
         } catch (const Sperrzeitfehler& f) {
           return f.meldung();
         }
         return ok2 ? QString() : meldung;
       },
       Anderer_Arbeitsplatz},
      {"login.dat", [] { return G.Programmordner + QStringLiteral("login.dat"); },
       [&rekorder] {
         const size_t vorher = rekorder.meldungen().size();
         const QString eigener = G.Benutzername;
         G.Benutzername = QStringLiteral("GAST");
         bool anmelden = true, ok2 = false;
         Anmeldung_verwalten(anmelden, G.Benutzername, 0, ok2, {});
         G.Benutzername = eigener;
         return ok2 ? QString() : rekorder.meldungen().size() > vorher ? rekorder.texte().back() : QStringLiteral("?");
       },
       Fcntl_Sperre},
      {"Velkaro.ini", [ini] { return ini; },
       [ini] {
         try {
           INI_schreiben("Einstellungen", "Mehrfachsollstellung", "1", ini);
         } catch (const Sperrzeitfehler& f) {
           return f.meldung();
         }
         return QString();
       },
       Anderer_Faden},
  };
  for (const Belegung& fall : faelle) {
    SCOPED_TRACE(fall.datei);
    const QString pfad = fall.pfad();
    const QByteArray vorher = Inhalt(pfad);
    ASSERT_FALSE(vorher.isEmpty());
    {
      // Somebody holds the file and does not let go.
      const auto halter = fall.halter(pfad);
      QElapsedTimer uhr;
      uhr.start();
      const QString meldung = fall.versuch();
      const qint64 ms = uhr.elapsed();
      EXPECT_GE(ms, Dateisperre::Wartezeit_ms - 100);
      EXPECT_LT(ms, Dateisperre::Wartezeit_ms + 3000);
      EXPECT_TRUE(meldung.contains(QStringLiteral("Die Datei ") + pfad +
                                   QStringLiteral(" wird gerade von einem anderen Arbeitsplatz bearbeitet")))
          << meldung.toStdString();
      EXPECT_EQ(Inhalt(pfad), vorher); // nothing half-written
    }
    // Once it is free, the same operation goes through.
    EXPECT_EQ(fall.versuch(), QString());
    EXPECT_NE(Inhalt(pfad), vorher);
  }
}

// Threads of two processes change one shared file by turns: never two at once, and
// no change lost.
TEST(Dateisperre, HoechstensEinHalterUnterFaedenUndProzessen) {
  QTemporaryDir dir;
  const QString pfad = dir.filePath(QStringLiteral("zaehler.dat"));
  const auto lesen = [&pfad] {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : -1;
  };
  const auto schreiben = [&pfad](int stand) {
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray::number(stand)) > 0;
  };
  ASSERT_TRUE(schreiben(0));
  constexpr int Faeden = 4, Runden = 50;
  const auto arbeiten = [&] {
    std::atomic<int> drin{0}, zugleich{0};
    std::vector<std::thread> faeden;
    for (int f = 0; f < Faeden; ++f)
      faeden.emplace_back([&] {
        for (int r = 0; r < Runden; ++r) {
          try {
            Dateisperre sperre(pfad);
            if (drin.fetch_add(1) != 0) ++zugleich;
            // Read and written in place, so that two at once would lose a count.
            if (!schreiben(lesen() + 1)) ++zugleich;
            drin.fetch_sub(1);
          } catch (const Fehler&) {
            ++zugleich;
          }
          // Between two changes a workstation does other work.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
    for (std::thread& f : faeden) f.join();
    return zugleich.load();
  };
  const pid_t kind = ::fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) ::_exit(arbeiten() == 0 ? 0 : 1);
  EXPECT_EQ(arbeiten(), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(kind, &status, 0), kind);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(lesen(), 2 * Faeden * Runden);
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
            return static_cast<int>(AntwortJa); // takes its own earlier sign-on over
          });
          G.Benutzername = login;
          G.Benutzernummer = static_cast<int>(uid);
          G.Arbeitsplatz = QStringLiteral("PLATZ_") + login;
          Einrichtung_einrichten(1);
          bool ok = false, anmelden = true;
          QString meldung;
          if (runde == 1) {
            Sperre_setzen(login, G.Benutzernummer, uid, 3, ok, meldung);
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

  // Others may enter the folders, but read no file: they hold personal data.
  for (const QString& pfad :
       {prog + "Installation.ini", prog + "login.dat", einr + "netz.dat", einr + "netz.dat.lck", einr + "Velkaro.ini",
        einr + "Velkaro.ini.lck", einr + "velkaro.mdb", einr + "velkaro.mdb.lck", einr + "Anmeldungen.mdb",
        prog + "E000/velkaro.mdb", einr + "daten", einr + "Anmeldungen/Archiv", e2, e2 + "/velkaro.mdb",
        e2 + "/Anmeldungen.mdb", e2 + "/Stamm.dat"}) {
    SCOPED_TRACE(pfad.toStdString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pfad).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, Gruppe);
    EXPECT_TRUE(st.st_mode & S_IRGRP);
    EXPECT_TRUE(st.st_mode & S_IWGRP);
    EXPECT_FALSE(st.st_mode & S_IWOTH);
    if (S_ISREG(st.st_mode)) {
      EXPECT_FALSE(st.st_mode & S_IRWXO);
    }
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

// A folder the program creates in a shared one is the group's and closed to others:
// they may not even list the names of the letters and archives in it.
TEST(Geteilter_Ordner, neueOrdnerSindFuerAndereZu) {
  QTemporaryDir basis;
  velkaro::test::Geteilter_Ordner(basis.path());
  const QString tief = basis.filePath(QStringLiteral("Mailausgang/2026"));
  ASSERT_TRUE(velkaro::Ordnerpfad_anlegen(tief));
  for (const QString& o : {basis.filePath(QStringLiteral("Mailausgang")), tief}) {
    EXPECT_EQ(velkaro::test::Rechte(o) & 07, 0) << o.toStdString();
    EXPECT_EQ(velkaro::test::Rechte(o) & 070, 070) << o.toStdString();
  }
}
