// The updater, a real process, ended by SIGKILL at every step of its run on an
// installation of the previous version with a colleague still signed on, then run
// again: the second run finishes what the first began, the change of the key included,
// and nothing of the data is lost. Until the new program is in place, the old one keeps
// the key it knows.
#include "Updatetest.h"

#include "core/Global.h"
#include "core/Wartung.h"
#include "core/Zugang.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

// The bookings as the previous versions kept them; each balance is the sum of its bookings.
const char* Alte_Buchungen = R"(
CREATE TABLE [buchungen] (
  [bch_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [bch_teilnehmer_id] INTEGER DEFAULT 0,
  [bch_kurs_id] INTEGER,
  [bch_datum] TEXT(10) COLLATE NOCASE CONSTRAINT [bch_datum] CHECK (length([bch_datum]) <= 10),
  [bch_datum_def] INTEGER DEFAULT 0,
  [bch_betrag] INTEGER DEFAULT 0,
  [bch_bu_art] INTEGER DEFAULT 0,
  [bch_text] TEXT(50) COLLATE NOCASE CONSTRAINT [bch_text] CHECK (length([bch_text]) <= 50)
);
CREATE INDEX [buchungen_teilnehmer] ON [buchungen] ([bch_teilnehmer_id]);
INSERT INTO [buchungen] VALUES (1, 1, 1, '01.09.2026', 20260901, -12000, 10, 'Sollstellung Teilnahmegebühr');
INSERT INTO [buchungen] VALUES (2, 1, 1, '15.09.2026', 20260915, 10500, 1, 'Lastschrift IBAN:DE02120300000000202051');
INSERT INTO [buchungen] VALUES (3, 3, 2, '01.09.2026', 20260901, 2500, 2, 'Zahlungseingang');
)";

const QString Altschluessel = Alte_Installation::passwort();
// A package of this build.
const int64_t Paketversion = Programmversion_Nummer();
// The old program's placeholder in the installation.

QString datenbank(const QString& ordner, int e) {
  return ordner + QStringLiteral("E%1/velkaro.mdb").arg(e, 3, 10, QLatin1Char('0'));
}

// The old installation and the package, laid out once; every run works on a copy.
const QByteArray Altes_Programm = "das Programm der Vorversion\n";

struct Altbestand {
  Paket paket{Versionstext(Paketversion), 2};
  Alte_Installation inst;
  const QString ordner = inst.programmordner();
  std::array<QStringList, 3> zeilen; // the rows of E001 and E002 before the update
  QString db(int e) const { return datenbank(ordner, e); }
  Altbestand() {
    Benutzerdatei_schreiben(ordner, Fuenf_Benutzer());
    schreiben(ordner + QStringLiteral("velkaro"), Altes_Programm);
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    Ansi_Zeilen_schreiben(ordner + QStringLiteral("login.dat"),
                          {QStringLiteral("[angemeldete User]"),
                           QStringLiteral("PLATZ2\tSCHULZ\t3\t3\t") + heute + QStringLiteral("\t07:55:00")});
    for (int e = 1; e <= 2; ++e) {
      Datenbank::oeffnen(db(e), Altschluessel)->skript(QString::fromUtf8(Alte_Buchungen));
      Datenbank::schliessen(db(e));
      zeilen[e] = alle_zeilen(db(e), Altschluessel) << buchungen(db(e), Altschluessel);
    }
  }
  static QStringList buchungen(const QString& db, const QString& schluessel) {
    return velkaro::update::test::zeilen(db, schluessel, QStringLiteral("buchungen"),
                      {QStringLiteral("bch_id"), QStringLiteral("bch_teilnehmer_id"), QStringLiteral("bch_kurs_id"),
                       QStringLiteral("bch_datum"), QStringLiteral("bch_betrag"), QStringLiteral("bch_bu_art"),
                       QStringLiteral("bch_text")});
  }
};

// A copy of the old installation of its own.
struct Kopie {
  QTemporaryDir dir;
  QString ordner;
  explicit Kopie(const Altbestand& a) : ordner(dir.path() + QStringLiteral("/programm/")) {
    Datenbank::alle_schliessen();
    Ordnerpfad_anlegen(ordner);
    Ordnerinhalt_kopieren(a.ordner, ordner);
  }
};

std::unique_ptr<QProcess> starten(const Altbestand& a, const Kopie& k, long halt) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p->setProcessEnvironment(env);
  p->start(QStringLiteral(VELKARO_UPDATEKIND), {a.paket.pfad(), k.ordner, QString::number(halt),
                                               QStringLiteral("Administrator"), QStringLiteral("Chef-2026")});
  return p;
}

struct Ende {
  bool getoetet;
  int code;
  long schritte;
  QString meldungen;
};

Ende abwarten(QProcess& p) {
  EXPECT_TRUE(p.waitForFinished(300'000));
  const bool getoetet = p.exitStatus() == QProcess::CrashExit;
  return {getoetet, getoetet ? -1 : p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLong(),
          QString::fromUtf8(p.readAllStandardError())};
}

// The key the administrator's login unwraps now.
QString schluessel_von(const Kopie& k) {
  G.Programmordner = k.ordner;
  try {
    return Schluessel_fuer_Benutzer(1, QStringLiteral("Chef-2026"));
  } catch (const Fehler&) {
    return {};
  }
}

// Where a run was cut off: while the old program is in place, the key it knows stands
// in Installation.ini and opens every facility.
void nach_abbruch(const Kopie& k) {
  if (lesen(k.ordner + QStringLiteral("velkaro")) != Altes_Programm) return;
  EXPECT_EQ(Klares_Installationskennwort(k.ordner), Altschluessel);
  for (int e = 0; e <= 2; ++e)
    EXPECT_GE(zahl(datenbank(k.ordner, e), Altschluessel, QStringLiteral("PRAGMA user_version;")), 0) << e;
}

// What every run that went through must leave, however often it was cut off before.
void pruefen(const Altbestand& a, const Kopie& k, const Ende& ende) {
  EXPECT_FALSE(ende.getoetet);
  EXPECT_EQ(ende.code, 0) << ende.meldungen.toStdString();
  EXPECT_TRUE(ende.meldungen.trimmed().endsWith(QStringLiteral("Das Update wurde ordnungsgemäß installiert.\n---")))
      << ende.meldungen.toStdString();
  // The key changed once the new program was in place: the old one opens nothing.
  EXPECT_TRUE(Klares_Installationskennwort(k.ordner).isEmpty());
  const QString neu = schluessel_von(k);
  ASSERT_FALSE(neu.isEmpty());
  ASSERT_NE(neu, Altschluessel);
  for (int e = 0; e <= 2; ++e)
    EXPECT_EQ(zahl(datenbank(k.ordner, e), neu, QStringLiteral("PRAGMA user_version;")), Paketversion) << e;
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    const QString db = datenbank(k.ordner, e);
    EXPECT_EQ(alle_zeilen(db, neu) << Altbestand::buchungen(db, neu), a.zeilen[e]);
    EXPECT_EQ(zahl(db, neu,
                   QStringLiteral("SELECT count(*) FROM teilnehmer t WHERE tln_saldo <> (SELECT ifnull(sum(bch_betrag), "
                                  "0) FROM buchungen b WHERE b.bch_teilnehmer_id = t.tln_id);")),
              0);
    // The copy of the state before the update is the old one, not one of a later attempt.
    const QString sicherung = Sicherungsordner(QFileInfo(db).absolutePath()) + QLatin1String(Sicherung_vor_Update);
    EXPECT_EQ(zahl(sicherung, neu, QStringLiteral("PRAGMA user_version;")), 0)
        << lesen(k.ordner + QLatin1String(Protokolldatei)).toStdString();
    EXPECT_EQ(alle_zeilen(sicherung, neu) << Altbestand::buchungen(sicherung, neu), a.zeilen[e]);
    // A compaction that a kill cut off was done by the next run.
    const QString ordner = Sicherungsordner(QFileInfo(db).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(ordner + QLatin1String(Sicherung_vor_Komprimierung)));
    EXPECT_FALSE(QFileInfo::exists(ordner + QLatin1String(Komprimierung_offen)));
    Datenbank::alle_schliessen();
    EXPECT_THROW(zahl(db, Altschluessel, QStringLiteral("PRAGMA user_version;")), Fehler);
    Datenbank::alle_schliessen();
  }
  QDirIterator alle(k.ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  static const QRegularExpression arbeitsdatei(QStringLiteral("\\.[A-Za-z0-9_-]+\\.\\d+\\.\\d+\\.new(-journal)?$"));
  while (alle.hasNext()) {
    const QString datei = alle.next();
    EXPECT_FALSE(arbeitsdatei.match(datei).hasMatch()) << datei.toStdString();
    EXPECT_FALSE(datei.endsWith(QStringLiteral("-journal"))) << datei.toStdString();
  }
  EXPECT_EQ(installierte_version(k.ordner), Versionstext(Paketversion));
  EXPECT_EQ(lesen(k.ordner + QStringLiteral("velkaro")), lesen(a.paket.pfad() + QStringLiteral("velkaro")));
  EXPECT_TRUE(lesen(k.ordner + QLatin1String(Protokolldatei))
                  .contains("Das Update wurde ordnungsgemäß installiert."));
}

} // namespace

TEST(Updateabbruch, EveryStepEndedByKillIsFinishedByTheNextRun) {
  // The number of steps of a run that goes through.
  long schritte = 0;
  const Altbestand a;
  {
    const Kopie k(a);
    auto p = starten(a, k, 0);
    const Ende ende = abwarten(*p);
    pruefen(a, k, ende);
    schritte = ende.schritte;
  }
  // Two old facilities, each copied, converted, upgraded and compacted, then the files
  // and version.dat.
  ASSERT_GE(schritte, 18);
  constexpr long Gleichzeitig = 4;
  for (long erster = 1; erster <= schritte; erster += Gleichzeitig) {
    std::vector<std::unique_ptr<Kopie>> kopien;
    std::vector<std::unique_ptr<QProcess>> laeufe;
    for (long n = erster; n < erster + Gleichzeitig && n <= schritte; ++n) {
      kopien.push_back(std::make_unique<Kopie>(a));
      laeufe.push_back(starten(a, *kopien.back(), n));
    }
    for (std::size_t i = 0; i < laeufe.size(); ++i) {
      const Ende ende = abwarten(*laeufe[i]);
      EXPECT_TRUE(ende.getoetet) << "Schritt " << erster + static_cast<long>(i) << ": " << ende.meldungen.toStdString();
      {
        SCOPED_TRACE(testing::Message() << "nach dem Abbruch bei Schritt " << erster + static_cast<long>(i));
        nach_abbruch(*kopien[i]);
      }
      laeufe[i] = starten(a, *kopien[i], 0);
    }
    for (std::size_t i = 0; i < laeufe.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "Schritt " << erster + static_cast<long>(i));
      pruefen(a, *kopien[i], abwarten(*laeufe[i]));
    }
  }
}
