// Damage to the database file does not go unseen: the check finds damaged and missing
// pages, a damaged first page, an empty file and an index that lacks a row of its
// table, refuses the runs that depend on it, runs at the first sign-on of a day in a
// facility, and while a finding stands nothing is written into the file. The repair
// rebuilds every index and keeps every row it can read.
#include "core/Buchung.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/tests/support/Beschaedigung.h"
#include "core/tests/support/Kindprozess.h"
#include "core/tests/support/Testinstallation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace velkaro;

namespace {

void Fuellen() { test::Datenbank_fuellen(G.Datenbankpfad, G.Datenbankpasswort); }

struct Schadensfall {
  const char* name;
  test::Schaden art;
};
const Schadensfall Schaeden[] = {{"Ende_fehlt", test::Schaden::Ende_fehlt},
                                 {"Seite_ueberschrieben", test::Schaden::Seite_ueberschrieben},
                                 {"Indexseite_ueberschrieben", test::Schaden::Indexseite_ueberschrieben},
                                 {"Indexzeile_fehlt", test::Schaden::Indexzeile_fehlt},
                                 {"Erste_Seite", test::Schaden::Erste_Seite},
                                 {"Leer", test::Schaden::Leer}};

void Beschaedigen(test::Schaden art) { test::Datenbank_beschaedigen(G.Datenbankpfad, G.Datenbankpasswort, art); }

Buchungssatz Zahlung() {
  Buchungssatz b;
  b.teilnehmer_id = 1;
  b.datum = G.Tagesdatum;
  b.betrag = 2500;
  b.art = 2;
  b.text = QStringLiteral("Zahlung");
  return b;
}

int64_t Buchungszahl() {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [buchungen];"));
  return q.naechste() ? q.zahl(0) : -1;
}

// A booking written or refused; refused means the damage error with its advice.
bool Buchung_verweigert() {
  try {
    Buchung_schreiben(Hauptdatenbank(), Zahlung());
    return false;
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::Beschaedigt) << f.meldung().toStdString();
    EXPECT_TRUE(f.meldung().contains(u"\"Datenbank reparieren\"")) << f.meldung().toStdString();
    return true;
  }
}

QString integritaet_der_Datei() {
  Abfrage q(Hauptdatenbank(), QStringLiteral("PRAGMA integrity_check;"));
  return q.naechste() ? q.text(0) : QString();
}

QStringList Pruefdatei() {
  return Ansi_Zeilen_lesen(G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei)).value_or(QStringList{});
}

} // namespace

TEST(Datenbankpruefung, BeschaedigteDateiVerweigertDieLaeufe) {
  for (const Schadensfall& s : Schaeden) {
    SCOPED_TRACE(s.name);
    test::Testinstallation inst;
    test::Meldungsrekorder rekorder;
    Fuellen();
    EXPECT_TRUE(Datenbank_Befund(G.Datenbankpfad, G.Datenbankpasswort).isEmpty());
    EXPECT_TRUE(Datenbank_unbeschaedigt());
    EXPECT_TRUE(rekorder.meldungen().empty());

    Beschaedigen(s.art);
    const QStringList befund = Datenbank_Befund(G.Datenbankpfad, G.Datenbankpasswort);
    EXPECT_FALSE(befund.isEmpty());
    EXPECT_FALSE(Datenbank_unbeschaedigt());
    ASSERT_EQ(rekorder.meldungen().size(), 1u);
    EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
    const QString text = rekorder.texte()[0];
    for (const QString& teil : {QStringLiteral("Die Prüfung der Datenbank ") + G.Datenbankpfad, befund.value(0),
                                QStringLiteral("\"Datenbank reparieren\""), QStringLiteral("BeforeRepair.MDB"),
                                QStringLiteral("kein Lastschrifteinzug")})
      EXPECT_TRUE(text.contains(teil)) << text.toStdString() << "\n" << teil.toStdString();
    Datenbank::alle_schliessen();
  }
}

TEST(Datenbankpruefung, EinmalAmTagBisDerSchadenBehobenIst) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Fuellen();
  const QString datei = G.Einrichtungsordner + QString::fromLatin1(Pruefdatum_Datei);
  G.Tagesdatum = QStringLiteral("27.12.2026");
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  EXPECT_EQ(Ansi_Zeilen_lesen(datei).value_or(QStringList{}), QStringList{G.Tagesdatum});
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The same day, at this or another workstation: not checked again.
  test::Datenbank_beschaedigen(G.Datenbankpfad);
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  EXPECT_TRUE(rekorder.meldungen().empty());

  // The next day the damage is found, and at every sign-on until it is mended.
  G.Tagesdatum = QStringLiteral("28.12.2026");
  for (size_t anmeldung = 1; anmeldung <= 2; ++anmeldung) {
    Datenbank_taeglich_pruefen();
    Datenbankpruefung_abwarten();
    ASSERT_EQ(rekorder.meldungen().size(), anmeldung);
    EXPECT_TRUE(rekorder.texte().back().startsWith(u"Die Prüfung der Datenbank"));
    // The day is recorded with its finding, never as a sound check.
    const QStringList stand = Ansi_Zeilen_lesen(datei).value_or(QStringList{});
    ASSERT_GE(stand.size(), 2);
    EXPECT_EQ(stand[0], QStringLiteral("28.12.2026"));
  }
  Datenbank::alle_schliessen();
}

TEST(Datenbankpruefung, JederSchadenSperrtJedesSchreibenBisEinePruefungBesteht) {
  for (const Schadensfall& s : Schaeden) {
    SCOPED_TRACE(s.name);
    test::Testinstallation inst;
    test::Meldungsrekorder rekorder;
    G.Tagesdatum = QStringLiteral("28.12.2026");
    Fuellen();
    ASSERT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
    EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
    const int64_t vorher = Buchungszahl();
    Datenbank::alle_schliessen();
    const QString heil = G.Datenbankpfad + QStringLiteral(".heil");
    ASSERT_TRUE(QFile::copy(G.Datenbankpfad, heil));

    Beschaedigen(s.art);
    if (s.art == test::Schaden::Indexzeile_fehlt) {
      // The damage the quick check passes over: the table has a row its index lacks.
      Abfrage q(Hauptdatenbank(), QStringLiteral("PRAGMA quick_check;"));
      ASSERT_TRUE(q.naechste());
      EXPECT_EQ(q.text(0), u"ok");
    }
    Datenbank::alle_schliessen();
    const Pruefergebnis e = Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort);
    EXPECT_EQ(e.stand, Pruefergebnis::Stand::Beschaedigt);
    ASSERT_FALSE(e.befund.isEmpty());
    if (s.art == test::Schaden::Indexzeile_fehlt) {
      EXPECT_TRUE(e.befund.join(u' ').contains(u"buchungen_teilnehmer")) << e.befund.join(u'\n').toStdString();
    }
    // The day is kept with what was found, for every workstation.
    const QStringList stand = Pruefdatei();
    ASSERT_GE(stand.size(), 2);
    EXPECT_EQ(stand[0], G.Tagesdatum);
    EXPECT_EQ(Schadensbefund(G.Datenbankpfad), stand.mid(1));

    // No write gets in, whatever opens the file.
    EXPECT_TRUE(Buchung_verweigert());
    Datenbank::alle_schliessen();

    // The sound file put back: the finding stands until a check has passed.
    ASSERT_TRUE(QFile::remove(G.Datenbankpfad));
    ASSERT_TRUE(QFile::copy(heil, G.Datenbankpfad));
    EXPECT_TRUE(Buchung_verweigert());
    EXPECT_EQ(Buchungszahl(), vorher);
    Datenbank::alle_schliessen();
    EXPECT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
    EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
    EXPECT_TRUE(Schadensbefund(G.Datenbankpfad).isEmpty());
    EXPECT_FALSE(Buchung_verweigert());
    EXPECT_EQ(Buchungszahl(), vorher + 1);
    Datenbank::alle_schliessen();
  }
}

TEST(Datenbankpruefung, EineAnweisungDieAufDenSchadenTrifftSperrtAlleArbeitsplaetze) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  G.Tagesdatum = QStringLiteral("28.12.2026");
  Fuellen();
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  EXPECT_EQ(Pruefdatei(), QStringList{G.Tagesdatum});
  test::Datenbank_beschaedigen(G.Datenbankpfad, test::Schaden::Seite_ueberschrieben);
  // Another workstation reads every participant and meets the damaged page.
  const int kind = test::Im_Kindprozess([] {
    try {
      Abfrage q(Hauptdatenbank(), QStringLiteral("select sum(length([tln_name])) from [teilnehmer];"));
      q.naechste();
      return 1;
    } catch (const DatenbankFehler& f) {
      return f.art() == DatenbankFehler::Art::Beschaedigt ? 0 : 2;
    }
  });
  ASSERT_EQ(kind, 0);
  // This one has not met it itself, and books nothing all the same.
  const QStringList stand = Pruefdatei();
  ASSERT_GE(stand.size(), 2);
  EXPECT_TRUE(Buchung_verweigert());
  // The same day's sign-on checks again while the finding stands.
  Datenbank::alle_schliessen();
  Datenbank_taeglich_pruefen();
  Datenbankpruefung_abwarten();
  ASSERT_EQ(rekorder.meldungen().size(), 1u);
  EXPECT_TRUE(rekorder.texte()[0].startsWith(u"Die Prüfung der Datenbank"));
  Datenbank::alle_schliessen();
}

namespace {
// Rows of the tables the damage touches, read past every index.
std::map<QString, int64_t> Tabellenzeilen() {
  std::map<QString, int64_t> z;
  for (const char* t : {"teilnehmer", "buchungen", "kurse"}) {
    // Not counted by an index, which the engine would take for count(*).
    Abfrage q(Hauptdatenbank(), QStringLiteral("select coalesce(sum(1), 0) from [%1] not indexed;").arg(QLatin1String(t)));
    z[QLatin1String(t)] = q.naechste() ? q.zahl(0) : -1;
  }
  return z;
}
} // namespace

TEST(Datenbankpruefung, DieReparaturBautJedenIndexNeuUndBehaeltJedeLesbareZeile) {
  for (const Schadensfall& s : Schaeden) {
    SCOPED_TRACE(s.name);
    test::Testinstallation inst;
    test::Meldungsrekorder rekorder;
    G.Tagesdatum = QStringLiteral("28.12.2026");
    Fuellen();
    const bool nur_index = s.art == test::Schaden::Indexzeile_fehlt || s.art == test::Schaden::Indexseite_ueberschrieben;
    // The bookings the index damage needs are written with it: counted afterwards, from the table.
    const std::map<QString, int64_t> vorher = nur_index ? std::map<QString, int64_t>{} : Tabellenzeilen();
    Datenbank::alle_schliessen();
    Beschaedigen(s.art);
    ASSERT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Beschaedigt);
    const std::map<QString, int64_t> im_schaden = nur_index ? Tabellenzeilen() : vorher;
    Datenbank::alle_schliessen();
    QFile f(G.Datenbankpfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray beschaedigt = f.readAll();
    f.close();

    int fehler = -1;
    QString ordner = G.Einrichtungsordner;
    DB_reparieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);

    if (s.art == test::Schaden::Erste_Seite || s.art == test::Schaden::Leer) {
      // Nothing can be read: the file stays as it is, the message leads to the backup.
      EXPECT_EQ(fehler, 1);
      ASSERT_EQ(rekorder.meldungen().size(), 1u);
      EXPECT_EQ(rekorder.meldungen()[0].stil, Kritisch);
      EXPECT_TRUE(rekorder.texte()[0].contains(u"spielen Sie die letzte Sicherung der Datenbank ein"))
          << rekorder.texte()[0].toStdString();
      EXPECT_FALSE(rekorder.texte()[0].contains(u"weiteren Benutzer"));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), beschaedigt);
      f.close();
      EXPECT_FALSE(QFile::exists(G.Einrichtungsordner + "BeforeRepair.MDB"));
      EXPECT_TRUE(Buchung_verweigert());
      Datenbank::alle_schliessen();
      continue;
    }
    ASSERT_EQ(fehler, 0) << rekorder.texte().join(u'\n').toStdString();
    EXPECT_TRUE(rekorder.meldungen().empty()) << rekorder.texte().join(u'\n').toStdString();
    const Wartungsbericht& bericht = Letzter_Wartungsbericht();
    EXPECT_GE(bericht.indizes, 8);
    // The unrepaired file is kept as it was.
    QFile sicherung(G.Einrichtungsordner + "BeforeRepair.MDB");
    ASSERT_TRUE(sicherung.open(QIODevice::ReadOnly));
    EXPECT_EQ(sicherung.readAll(), beschaedigt);
    EXPECT_EQ(integritaet_der_Datei(), u"ok");
    const std::map<QString, int64_t> nachher = Tabellenzeilen();
    if (nur_index) {
      // Index damage only: every row is kept, and the report says that no backup is needed.
      EXPECT_EQ(nachher, im_schaden);
      EXPECT_TRUE(bericht.unlesbar.isEmpty()) << bericht.unlesbar.join(u'\n').toStdString();
      EXPECT_TRUE(Wartungsbericht_Text(bericht).contains(u"eine Sicherung muss nicht eingespielt werden"));
    }
    // Each table that lost rows is named with as many as it lost; the others keep all.
    for (const auto& [tabelle, zahl] : vorher) {
      const QStringList zeile = bericht.unlesbar.filter(QRegularExpression(u'^' + tabelle + u':'));
      if (zeile.isEmpty()) {
        EXPECT_EQ(nachher.at(tabelle), zahl) << tabelle.toStdString();
        continue;
      }
      const auto treffer =
          QRegularExpression(QStringLiteral(": (\\d+) Zeilen gelesen, (bis zu )?(\\d+) nicht lesbar")).match(zeile[0]);
      ASSERT_TRUE(treffer.hasMatch()) << zeile[0].toStdString();
      EXPECT_EQ(treffer.captured(1).toLongLong(), nachher.at(tabelle));
      if (treffer.captured(2).isEmpty()) EXPECT_EQ(treffer.captured(3).toLongLong(), zahl - nachher.at(tabelle));
      else EXPECT_GE(treffer.captured(3).toLongLong(), zahl - nachher.at(tabelle));
      EXPECT_TRUE(Wartungsbericht_Text(bericht).contains(u"Bitte spielen Sie die letzte Sicherung ein"));
    }
    // The check passed with the new file: writes are allowed again, and keys are never given twice.
    EXPECT_TRUE(Schadensbefund(G.Datenbankpfad).isEmpty());
    EXPECT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
    const int64_t hoechste = [] {
      Abfrage q(Hauptdatenbank(), QStringLiteral("select max([bch_id]) from [buchungen] not indexed;"));
      return q.naechste() ? q.zahl(0) : 0;
    }();
    EXPECT_FALSE(Buchung_verweigert());
    {
      Abfrage neu(Hauptdatenbank(), QStringLiteral("select max([bch_id]) from [buchungen];"));
      ASSERT_TRUE(neu.naechste());
      EXPECT_GT(neu.zahl(0), hoechste);
    }
    Datenbank::alle_schliessen();
  }
}

// The first write that meets damage (no check has run): the message says that damage
// was met while reading and that nothing was saved, and the finding names the damage.
TEST(Datenbankpruefung, DerErsteSchreibendeDerAufDenSchadenTrifft) {
  test::Testinstallation inst;
  test::Meldungsrekorder rekorder;
  Fuellen();
  const int64_t seite = [] {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select rootpage from sqlite_master where name = 'buchungen';"));
    return q.naechste() ? q.zahl(0) : 0;
  }();
  ASSERT_GT(seite, 1);
  Datenbank::alle_schliessen();
  {
    QFile f(G.Datenbankpfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((seite - 1) * 4096 + 100);
    f.write(QByteArray(600, '\x5a'));
  }
  try {
    Buchung_schreiben(Hauptdatenbank(), Zahlung());
    ADD_FAILURE() << "gebucht";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::Beschaedigt) << f.meldung().toStdString();
    EXPECT_TRUE(f.meldung().startsWith(QStringLiteral("Beim Lesen der Datenbank ") + G.Datenbankpfad +
                                       QStringLiteral(" wurde ein Schaden gefunden")))
        << f.meldung().toStdString();
    EXPECT_TRUE(f.meldung().contains(u"Es wurde nichts gespeichert."));
    EXPECT_FALSE(f.meldung().contains(u"Die Prüfung der Datenbank"));
  }
  const QStringList befund = Schadensbefund(G.Datenbankpfad);
  ASSERT_EQ(befund.size(), 1);
  EXPECT_FALSE(befund[0].contains(u"SQL logic error")) << befund[0].toStdString();
  // The next write is refused before it reads: nothing saved, the damage named.
  Datenbank::alle_schliessen();
  EXPECT_TRUE(Buchung_verweigert());
  Datenbank::alle_schliessen();
}

namespace {

// The file's size as the messages write it.
QString Groesse(int64_t bytes) { return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

// Runs f in a child process whose temporary folder (TMPDIR) is a file system of its own
// with so many KB; what f finds wrong comes back as its lines.
QStringList Mit_kleinem_Temporaerordner(int kilobyte, const std::function<QStringList(const QString& ordner)>& f) {
  const QString ordner = G.Einrichtungsordner + QStringLiteral("tmp");
  const QString bericht = G.Einrichtungsordner + QStringLiteral("bericht.txt");
  if (!QDir().mkpath(ordner)) return {QStringLiteral("kein Ordner")};
  const int kind = test::Im_Kindprozess([&] {
    // A mount namespace of the child's own: the mount is gone with it. Without root, a
    // user namespace gives the right to mount.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 10;
      const auto schreiben = [](const char* datei, const QByteArray& text) {
        QFile d(QString::fromLatin1(datei));
        return d.open(QIODevice::WriteOnly) && d.write(text) == text.size();
      };
      if (!schreiben("/proc/self/setgroups", "deny") ||
          !schreiben("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
          !schreiben("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
        return 11;
    } else if (::unshare(CLONE_NEWNS) != 0) {
      return 12;
    }
    // The mount must not reach the parent's namespace. In a chroot the root is no mount
    // point of its own; there the bound /dev is made private and the mount goes on its
    // shared-memory folder instead.
    QString ziel = ordner;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      if (errno != EINVAL || ::mount(nullptr, "/dev", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 13;
      ziel = QStringLiteral("/dev/shm");
    }
    const QByteArray groesse = "size=" + QByteArray::number(kilobyte) + "k,mode=0700";
    if (::mount("velkaro-test", QFile::encodeName(ziel).constData(), "tmpfs", 0, groesse.constData()) != 0) return 14;
    ::setenv("TMPDIR", QFile::encodeName(ziel).constData(), 1);
    const QStringList fehler = f(ziel);
    QFile d(bericht);
    if (!d.open(QIODevice::WriteOnly) || d.write(fehler.join(u'\n').toUtf8()) < 0) return 15;
    return 0;
  });
  if (kind != 0) return {QStringLiteral("Kindprozess: %1").arg(kind)};
  QFile d(bericht);
  if (!d.open(QIODevice::ReadOnly)) return {QStringLiteral("kein Bericht")};
  const QString text = QString::fromUtf8(d.readAll());
  return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

} // namespace

TEST(Datenbankpruefung, OhnePlatzFuerDieKopieWirdGefragtStattUngeprueftWeiterzumachen) {
  test::Testinstallation inst;
  Fuellen();
  const int64_t groesse = QFileInfo(G.Datenbankpfad).size();
  ASSERT_GT(groesse, 64 * 1024);
  Datenbank::alle_schliessen();
  const QStringList fehler = Mit_kleinem_Temporaerordner(32, [groesse](const QString& ordner) {
    QStringList f;
    const auto pruefen = [&f](bool ok, const QString& was) {
      if (!ok) f << was;
    };
    const Pruefergebnis e = Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort);
    pruefen(e.stand == Pruefergebnis::Stand::Nicht_geprueft, QStringLiteral("Stand"));
    // Both sizes, the folder and the way to another one.
    pruefen(e.grund.contains(ordner) && e.grund.contains(Groesse(groesse)) && e.grund.contains(u"TMPDIR") &&
                e.grund.contains(u"frei sind dort nur 32,8 kB"),
            e.grund);
    // Nothing was written into the folder.
    pruefen(QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
            QStringLiteral("Ordner nicht leer"));
    // Before a run: said and asked; "Nein" keeps the run from starting, "Ja" lets it go.
    for (const int antwort : {AntwortNein, AntwortJa}) {
      test::Meldungsrekorder rekorder;
      rekorder.antworten({antwort});
      const bool weiter = Datenbank_unbeschaedigt();
      pruefen(weiter == (antwort == AntwortJa), QStringLiteral("Antwort %1").arg(antwort));
      pruefen(rekorder.meldungen().size() == 1 && rekorder.meldungen()[0].stil == Frage + JaNein &&
                  rekorder.texte()[0].startsWith(e.grund) && rekorder.texte()[0].endsWith(u"trotzdem fortfahren?"),
              rekorder.texte().join(u'|'));
    }
    // The file is not taken for damaged: writes go on.
    pruefen(Schadensbefund(G.Datenbankpfad).isEmpty(), QStringLiteral("Befund"));
    return f;
  });
  EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u'\n').toStdString();
  // With room enough the copy lies there, and goes with the check.
  const QStringList mit_platz = Mit_kleinem_Temporaerordner(64 * 1024, [](const QString& ordner) {
    QStringList f;
    const Pruefergebnis e = Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort);
    if (e.stand != Pruefergebnis::Stand::Heil) f << QStringLiteral("nicht heil: ") + e.grund + e.befund.join(u' ');
    if (!QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) f << QStringLiteral("Kopie blieb liegen");
    return f;
  });
  EXPECT_TRUE(mit_platz.isEmpty()) << mit_platz.join(u'\n').toStdString();
}

TEST(Datenbankpruefung, KopienGestorbenerProzesseGehenBeimNaechstenStart) {
  test::Testinstallation inst;
  const QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QByteArray vorher = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  // This computer's name as the folders carry it.
  const QString eigene = QFileInfo(Arbeitsordnervorlage(tmp.path(), QString::fromLatin1(Pruefkopie_Stamm))).fileName();
  const QString rechner = eigene.section(u'-', 2, -3);
  ASSERT_FALSE(rechner.isEmpty()) << eigene.toStdString();
  const pid_t tot = ::fork();
  if (tot == 0) ::_exit(0);
  ::waitpid(tot, nullptr, 0);
  struct Fall {
    QString name;
    bool bleibt;
    int alter_tage;
  };
  const Fall faelle[] = {
      {QStringLiteral("velkaro-pruefung-%1-%2-aB3dE6").arg(rechner).arg(tot), false, 0},
      {QStringLiteral("velkaro-pruefung-%1-%2-aB3dE6").arg(rechner).arg(::getpid()), true, 0},
      // Another computer's processes are not this one's to judge.
      {QStringLiteral("velkaro-pruefung-anderer-rechner-%1-aB3dE6").arg(tot), true, 0},
      // Those of earlier versions carry no process: gone once a day old.
      {QStringLiteral("velkaro-pruefung-Xy12Zq"), false, 2},
      {QStringLiteral("velkaro-pruefung-Xy12Zr"), true, 0},
      {QStringLiteral("velkaro-pruefungen-%1-%2-aB3dE6").arg(rechner).arg(tot), true, 0},
  };
  for (const Fall& f : faelle) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath(f.name + QStringLiteral("/inhalt")));
    QFile kopie(tmp.filePath(f.name + QStringLiteral("/pruefung.mdb")));
    ASSERT_TRUE(kopie.open(QIODevice::WriteOnly));
    kopie.write("kopie");
    kopie.close();
    if (f.alter_tage > 0) {
      const timespec zeit{QDateTime::currentDateTime().addDays(-f.alter_tage).toSecsSinceEpoch(), 0};
      const timespec zeiten[2] = {zeit, zeit};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tmp.filePath(f.name)).constData(), zeiten, 0), 0);
    }
  }
  // A link under a dead process's name is never followed.
  const QString ziel = tmp.filePath(QStringLiteral("ziel"));
  ASSERT_TRUE(QDir().mkpath(ziel + QStringLiteral("/inhalt")));
  const QString verweis = QStringLiteral("velkaro-pruefung-%1-%2-LiNk01").arg(rechner).arg(tot);
  ASSERT_TRUE(QFile::link(ziel, tmp.filePath(verweis)));

  Unterbrochenes_beheben();
  for (const Fall& f : faelle) EXPECT_EQ(QFileInfo::exists(tmp.filePath(f.name)), f.bleibt) << f.name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(ziel + QStringLiteral("/inhalt")));
  EXPECT_TRUE(QFileInfo(tmp.filePath(verweis)).isSymLink());
  // The check's own folder carries this process (beside the one planted above).
  Fuellen();
  const QStringList eigene_Muster{QStringLiteral("velkaro-pruefung-%1-%2-*").arg(rechner).arg(::getpid())};
  std::atomic<bool> ende{false}, gesehen{false};
  std::thread spaeher([&] {
    while (!ende && !gesehen) gesehen = QDir(tmp.path()).entryList(eigene_Muster, QDir::Dirs).size() == 2;
  });
  EXPECT_EQ(Datenbank_pruefen(G.Datenbankpfad, G.Datenbankpasswort).stand, Pruefergebnis::Stand::Heil);
  ende = true;
  spaeher.join();
  EXPECT_TRUE(gesehen);
  EXPECT_EQ(QDir(tmp.path()).entryList(eigene_Muster, QDir::Dirs).size(), 1);
  if (vorher.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", vorher);
  Datenbank::alle_schliessen();
}
