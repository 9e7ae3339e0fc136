// An installation as the previous release laid it out (its main database's template,
// the key in the clear in Installation.ini, six-field sign-on lines, a user file with
// readable and hashed passwords) updated by a package of this build, then signed on
// with this program's sign-on: the morning after for the five users of an office, the
// old key refused, and the way back with the recovery key when the key files are lost.
#include "Updatetest.h"

#include "core/Anmeldung.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "core/Wartung.h"
#include "core/Zugang.h"
#include "updater/Schluesselwechsel.h"

#include <QDirIterator>
#include <QProcess>

using namespace velkaro;
using namespace velkaro::update;
using namespace velkaro::update::test;

namespace {

const QString Alt = Alte_Installation::passwort();

// Rows of the previous release's layout; each balance is the sum of its bookings.
QString Daten(int e) {
  return QStringLiteral(R"(
INSERT INTO [teilnehmer] ([tln_id], [tln_name], [tln_saldo]) VALUES (1, 'Müller E%1', -1500);
INSERT INTO [teilnehmer] ([tln_id], [tln_name], [tln_saldo]) VALUES (2, 'Özdemir E%1', 2500);
INSERT INTO [buchungen] ([bch_id], [bch_teilnehmer_id], [bch_betrag]) VALUES (1, 1, -12000);
INSERT INTO [buchungen] ([bch_id], [bch_teilnehmer_id], [bch_betrag]) VALUES (2, 1, 10500);
INSERT INTO [buchungen] ([bch_id], [bch_teilnehmer_id], [bch_betrag]) VALUES (3, 2, 2500);
PRAGMA user_version = 7070000;
)")
      .arg(e);
}

// The previous release: its template in every facility, version 07.07.0000, the five
// users, a colleague of today and one of yesterday signed on with six-field lines.
struct Vorversion {
  Alte_Installation inst{QStringLiteral("07.07.0000")};
  const QString ordner = inst.programmordner();
  Vorversion() {
    const QString schema = QString::fromUtf8(lesen(QStringLiteral(VELKARO_VORVERSION)));
    for (int e = 0; e <= 2; ++e) datenbank_von_frueher(inst.datenbank(e), Alt, schema + Daten(e));
    Benutzerdatei_schreiben(ordner, Fuenf_Benutzer());
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString gestern = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    Ansi_Zeilen_schreiben(ordner + QStringLiteral("login.dat"),
                          {QStringLiteral("[angemeldete User]"),
                           QStringLiteral("PLATZ2\tSCHULZ\t3\t3\t") + heute + QStringLiteral("\t07:55:00"),
                           QStringLiteral("PLATZ4\tLANGE\t4\t4\t") + gestern + QStringLiteral("\t18:02:00")});
    schreiben(ordner + QStringLiteral("velkaro"), "das Programm der Vorversion\n");
    G.Programmordner = ordner;
  }
  // Every database file of the installation but the unkeyed registrations.
  QStringList datenbanken() const {
    QStringList d;
    QDirIterator it(ordner, {QStringLiteral("*.mdb"), QStringLiteral("*.MDB")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      if (QFileInfo(p).fileName().compare(QLatin1String(Anmeldedatenbank_Datei), Qt::CaseInsensitive) != 0) d << p;
    }
    return d;
  }
};

bool oeffnet(const QString& pfad, const QString& schluessel) {
  Datenbank::alle_schliessen();
  bool ok = true;
  try {
    zahl(pfad, schluessel, QStringLiteral("SELECT count(*) FROM sqlite_master;"));
  } catch (const Fehler&) {
    ok = false;
  }
  Datenbank::alle_schliessen();
  return ok;
}

// The key this program's sign-on unwraps for a login, or the message it shows.
struct Anmeldung {
  QString schluessel;
  QString meldung;
};
Anmeldung anmelden(const QString& name, const QString& kennwort) {
  Benutzertabelle t;
  int f = 0;
  Benutzer_lesen(t, f);
  try {
    const auto treffer = Zugang_pruefen(name, kennwort, t);
    return {treffer ? treffer->schluessel : QString(), treffer ? QString() : QStringLiteral("falsch")};
  } catch (const Fehler& e) {
    return {{}, e.meldung()};
  }
}

Laufwerte aktualisieren(const Paket& p, const Vorversion& v) {
  richten(p, v.inst);
  Laufwerte l;
  Update_durchfuehren(l);
  Datenbank::alle_schliessen();
  G.Programmordner = v.ordner;
  return l;
}

int einrichten(const QStringList& argumente, QString& ausgabe) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(VELKARO_EINRICHTEN), argumente);
  EXPECT_TRUE(p.waitForFinished(120000));
  ausgabe = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

} // namespace

TEST(Vorversion, DasPaketDieserVersionStelltDieInstallationUmUndAlleFuenfWissenAmMorgenDanachWoranSieSind) {
  const Vorversion v;
  Paket paket(Versionstext(Programmversion_Nummer()), 2);
  velkaro::test::Meldungsrekorder rekorder;
  rekorder.eingaben({QStringLiteral("Administrator"), QStringLiteral("Chef-2026")});
  const Laufwerte l = aktualisieren(paket, v);
  const QStringList texte = rekorder.texte();
  ASSERT_EQ(l.GlobalFehler, 0) << texte.join(u'\n').toStdString();
  EXPECT_EQ(texte.back(), QStringLiteral("Das Update wurde ordnungsgemäß installiert."));
  // Before anything changed: who will need a new password.
  EXPECT_EQ(texte.filter(QStringLiteral("MEIER (Stufe 2)\nLANGE (Stufe 4)")).size(), 1) << texte.join(u'\n').toStdString();
  // The colleagues still signed on, yesterday's marked as left over.
  const QStringList angemeldet = texte.filter(QStringLiteral("PLATZ2, SCHULZ"));
  ASSERT_EQ(angemeldet.size(), 2) << texte.join(u'\n').toStdString(); // E001 and E002
  EXPECT_TRUE(angemeldet[0].contains(QStringLiteral("PLATZ4, LANGE")));
  EXPECT_TRUE(angemeldet[0].contains(QStringLiteral("vermutlich übrig geblieben")));

  EXPECT_EQ(installierte_version(v.ordner), Versionstext(Programmversion_Nummer()));
  EXPECT_EQ(lesen(v.ordner + QStringLiteral("velkaro")), lesen(paket.pfad() + QStringLiteral("velkaro")));
  EXPECT_TRUE(Klares_Installationskennwort(v.ordner).isEmpty());
  EXPECT_FALSE(Ini_Abbild(v.ordner + QStringLiteral("Installation.ini"))
                   .wert(QStringLiteral("Datenbank"), QStringLiteral("Neuer_Schluessel"))
                   .has_value());

  // The morning after: the administrator and the readable passwords hold the new key.
  const QString neu = anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026")).schluessel;
  ASSERT_FALSE(neu.isEmpty());
  EXPECT_NE(neu, Alt);
  EXPECT_EQ(anmelden(QStringLiteral("schulz"), QStringLiteral("ABC-1")).schluessel, neu);
  EXPECT_EQ(anmelden(QStringLiteral("WEBER"), QStringLiteral("Weber-5")).schluessel, neu);
  // The others are told whom to ask, by name.
  for (const auto& [name, kennwort] : {std::pair{"MEIER", "Kurs2026"}, std::pair{"LANGE", "Lange-7"}}) {
    const Anmeldung a = anmelden(QString::fromLatin1(name), QString::fromLatin1(kennwort));
    EXPECT_TRUE(a.schluessel.isEmpty()) << name;
    EXPECT_TRUE(a.meldung.contains(QStringLiteral("wenden Sie sich an einen Administrator (Administrator)")))
        << a.meldung.toStdString();
  }
  Benutzertabelle t;
  int f = 0;
  Benutzer_lesen(t, f);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Ist_Kennworthash(t.Namen[i][2])) << i;
  EXPECT_EQ(Benutzer_ohne_Schluessel(t), (QStringList{QStringLiteral("MEIER"), QStringLiteral("LANGE")}));
  // A new password from the user administration gives MEIER the key in one step.
  t.Namen[2][2] = QStringLiteral("Neu-2027");
  Benutzer_mit_Schluesseln_schreiben(t, {{2, QStringLiteral("Neu-2027")}}, neu);
  EXPECT_EQ(anmelden(QStringLiteral("MEIER"), QStringLiteral("neu-2027")).schluessel, neu);

  // Every database, backups included, opens with the new key and no longer with the old.
  const QStringList dateien = v.datenbanken();
  ASSERT_GE(dateien.size(), 7) << dateien.join(u'\n').toStdString(); // 3 facilities, 2 copies each at least
  for (const QString& p : dateien) {
    EXPECT_TRUE(oeffnet(p, neu)) << p.toStdString();
    EXPECT_FALSE(oeffnet(p, Alt)) << p.toStdString();
  }
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(zahl(v.inst.datenbank(e), neu, QStringLiteral("PRAGMA user_version;")), Programmversion_Nummer());
    EXPECT_EQ(zahl(v.inst.datenbank(e), neu,
                   QStringLiteral("SELECT count(*) FROM teilnehmer t WHERE tln_saldo = (SELECT sum(bch_betrag) FROM "
                                  "buchungen b WHERE b.bch_teilnehmer_id = t.tln_id);")),
              2);
  }
  // The six-field sign-on lines are still read, and work in any facility.
  G.Programmordner = v.ordner;
  const auto eintraege = Anmeldungen_lesen();
  ASSERT_EQ(eintraege.size(), 2u);
  EXPECT_TRUE(eintraege[0].einrichtung.isEmpty());

  // The recovery key was shown once, and brings access back when both key files are lost.
  const QStringList notfall = texte.filter(Notfallschluessel_text(neu));
  ASSERT_EQ(notfall.size(), 1);
  EXPECT_FALSE(lesen(v.ordner + QLatin1String(Protokolldatei)).contains(neu.toUtf8()));
  ASSERT_TRUE(QFile::remove(Schluesseldatei()));
  INI_entfernen(QStringLiteral("Wartung"), QStringLiteral("Schluessel"), v.ordner + QStringLiteral("Installation.ini"));
  const Anmeldung verloren = anmelden(QStringLiteral("Administrator"), QStringLiteral("Chef-2026"));
  EXPECT_TRUE(verloren.schluessel.isEmpty());
  EXPECT_TRUE(verloren.meldung.contains(QStringLiteral("fehlen oder sind beschädigt"))) << verloren.meldung.toStdString();
  EXPECT_TRUE(verloren.meldung.contains(QStringLiteral("--notfallschluessel")));

  QTemporaryDir getrennt;
  const QString kennwortdatei = getrennt.filePath(QStringLiteral("wartung"));
  const QString notfalldatei = getrennt.filePath(QStringLiteral("notfall"));
  schreiben(kennwortdatei, "Pflege-Kennwort-2027\n");
  schreiben(notfalldatei, "ABCDE FGHIJ\n");
  QString ausgabe;
  const QStringList aufruf = {v.ordner, QStringLiteral("--wartung"), QStringLiteral("Pflege"),
                              QStringLiteral("--wartung-kennwortdatei"), kennwortdatei,
                              QStringLiteral("--notfallschluessel"), notfalldatei};
  EXPECT_EQ(einrichten(aufruf, ausgabe), 1);
  EXPECT_TRUE(ausgabe.contains(QStringLiteral("Der Notfallschlüssel öffnet die Datenbanken dieser Installation nicht")))
      << ausgabe.toStdString();
  schreiben(notfalldatei, Notfallschluessel_text(neu).toUtf8() + "\n");
  ASSERT_EQ(einrichten(aufruf, ausgabe), 0) << ausgabe.toStdString();
  EXPECT_EQ(anmelden(QStringLiteral("Pflege"), QStringLiteral("Pflege-Kennwort-2027")).schluessel, neu);
}

TEST(Vorversion, NeinUndEineFehlgeschlageneSicherungLassenDasAlteProgrammMitSeinemSchluesselArbeiten) {
  for (const bool nein : {true, false}) {
    SCOPED_TRACE(nein ? "Nein bei den Angemeldeten" : "Sicherung fehlgeschlagen");
    const Vorversion v;
    const QByteArray ini = lesen(v.ordner + QStringLiteral("Installation.ini"));
    Paket paket(Versionstext(Programmversion_Nummer()), 2);
    if (!nein) schreiben(QFileInfo(v.inst.datenbank(2)).absolutePath() + QStringLiteral("/sicherung"), "kein Ordner");
    velkaro::test::Meldungsrekorder rekorder;
    rekorder.eingaben({QStringLiteral("Administrator"), QStringLiteral("Chef-2026")});
    // The run's question, the users without access, E001's sign-ons, then E002's (No) or
    // the question after E002's failed backup (Yes).
    rekorder.antworten({AntwortJa, AntwortJa, AntwortJa, nein ? AntwortNein : AntwortJa});
    const Laufwerte l = aktualisieren(paket, v);
    EXPECT_EQ(l.GlobalFehler, 1);
    // The old program and its key stay; it still opens what it can work with.
    EXPECT_EQ(lesen(v.ordner + QStringLiteral("velkaro")), QByteArray("das Programm der Vorversion\n"));
    EXPECT_EQ(lesen(v.ordner + QStringLiteral("Installation.ini")), ini);
    EXPECT_EQ(installierte_version(v.ordner), QStringLiteral("07.07.0000"));
    EXPECT_EQ(zahl(v.inst.datenbank(2), Alt, QStringLiteral("PRAGMA user_version;")), 7070000);
    for (const QString& p : v.datenbanken()) EXPECT_TRUE(oeffnet(p, Alt)) << p.toStdString();
    // Nobody was hashed out of the change to come.
    Benutzertabelle t;
    int f = 0;
    Benutzer_lesen(t, f);
    EXPECT_FALSE(Ist_Kennworthash(t.Namen[3][2]));
  }
}

TEST(Vorversion, DerWartungszugangStelltEineInstallationDieserVersionAufEinenNeuenSchluesselUm) {
  QTemporaryDir tmp;
  const QString ziel = tmp.filePath(QStringLiteral("velkaro")) + u'/';
  const QString alt_datei = tmp.filePath(QStringLiteral("alt"));
  const QString kennwortdatei = tmp.filePath(QStringLiteral("wartung"));
  schreiben(alt_datei, Alt.toUtf8() + "\n");
  schreiben(kennwortdatei, "Pflege-Kennwort-2027\n");
  QString ausgabe;
  ASSERT_EQ(einrichten({ziel, QStringLiteral("--schluesseldatei"), alt_datei, QStringLiteral("--ohne-handbuch")}, ausgabe),
            0)
      << ausgabe.toStdString();
  const QStringList aufruf = {ziel, QStringLiteral("--wartung"), QStringLiteral("Pflege"),
                              QStringLiteral("--wartung-kennwortdatei"), kennwortdatei};
  // An installation of the previous release: its program knows only the clear key.
  const QByteArray version = lesen(ziel + QStringLiteral("version.dat"));
  kodiert_schreiben(ziel + QStringLiteral("version.dat"),
                    {QStringLiteral("07.07.0000"), QStringLiteral("Velkaro"), QStringLiteral("FileServer")});
  EXPECT_EQ(einrichten(aufruf, ausgabe), 1);
  EXPECT_TRUE(ausgabe.contains(QStringLiteral("Bitte führen Sie zuerst das Update"))) << ausgabe.toStdString();
  EXPECT_EQ(Klares_Installationskennwort(ziel), Alt);
  schreiben(ziel + QStringLiteral("version.dat"), version);

  Benutzerdatei_schreiben(ziel, {{QStringLiteral("MEIER"), QStringLiteral("Kurs2026"), 1, -1, true}});
  ASSERT_EQ(einrichten(aufruf, ausgabe), 0) << ausgabe.toStdString();
  EXPECT_TRUE(ausgabe.contains(QStringLiteral("Ohne Zugang, bis ihnen in der Benutzerverwaltung ein neues Passwort "
                                              "gegeben wird: MEIER (Stufe 1)")))
      << ausgabe.toStdString();
  EXPECT_TRUE(Klares_Installationskennwort(ziel).isEmpty());
  G.Programmordner = ziel;
  const QString neu = Schluessel_fuer_Wartung(QStringLiteral("Pflege-Kennwort-2027"));
  EXPECT_NE(neu, Alt);
  EXPECT_TRUE(ausgabe.contains(Notfallschluessel_text(neu))) << ausgabe.toStdString();
  for (int e = 0; e <= 1; ++e) {
    const QString db = ziel + Einrichtungsname(e) + QStringLiteral("/velkaro.mdb");
    EXPECT_TRUE(oeffnet(db, neu)) << e;
    EXPECT_FALSE(oeffnet(db, Alt)) << e;
    EXPECT_EQ(zahl(db, neu, QStringLiteral("PRAGMA user_version;")), Programmversion_Nummer());
  }
}
