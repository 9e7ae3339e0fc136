#pragma once
// A package and an installation of the previous version for the updater's tests.
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Benutzerdatei.h"
#include "core/Textdatei.h"
#include "core/Zeilencodec.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"
#include "updater/Grund.h"
#include "updater/Updatelauf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velkaro::update::test {

inline void schreiben(const QString& pfad, const QByteArray& inhalt) {
  QDir().mkpath(QFileInfo(pfad).absolutePath());
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
  f.write(inhalt);
}

inline QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void kodiert_schreiben(const QString& pfad, const QStringList& texte) {
  QStringList z;
  for (const QString& t : texte) z << Zeile_kodieren(t);
  Ansi_Zeilen_schreiben(pfad, z);
}

// The decoded first line of the installation's version.dat.
inline QString installierte_version(const QString& programmordner) {
  const auto z = Ansi_Zeilen_lesen(programmordner + QStringLiteral("/version.dat"));
  if (!z || z->isEmpty()) return QStringLiteral("<keine>");
  int f = 0;
  const QString t = Zeile_dekodieren(z->front(), f);
  return f ? QStringLiteral("<kaputt>") : t;
}

// An update package in a temporary folder with the Linux program set.
class Paket {
public:
  Paket(const QString& version, int umfang, const QString& servertyp = QStringLiteral("FileServer")) {
    kodiert_schreiben(pfad() + QStringLiteral("update.cfg"),
                      {version, QStringLiteral("U") + QString::number(umfang), servertyp});
    schreiben(pfad() + QStringLiteral("velkaro"), "#!/bin/sh\necho " + version.toUtf8() + "\n");
    QFile::setPermissions(pfad() + QStringLiteral("velkaro"),
                          QFile::permissions(pfad() + QStringLiteral("velkaro")) | QFileDevice::ExeOwner);
    schreiben(pfad() + QStringLiteral("icons/velkaro.png"), "icon");
    schreiben(pfad() + QStringLiteral("vorlagen/Brief.docx"), "brief");
    schreiben(pfad() + QStringLiteral("handbuch/handbuch.pdf"), "%PDF-1.4 handbuch");
    schreiben(pfad() + QStringLiteral("User.dat"), "benutzer des updates\r\n");
    schreiben(pfad() + QStringLiteral("netz.new"), "");
    schreiben(pfad() + QStringLiteral("historie.txt"), "Neu in dieser Version\n");
  }
  QString pfad() const { return dir_.path() + u'/'; }

private:
  QTemporaryDir dir_;
};

// The main database as the previous versions laid it out: fields missing, fields
// narrower, texts under the engine's own case rule, a plain participant index.
inline const char* Altes_Schema = R"(
CREATE TABLE [kursart] (
  [art_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [art_bezeichnung] TEXT(30) COLLATE NOCASE CONSTRAINT [art_bezeichnung] CHECK (length([art_bezeichnung]) <= 30),
  [art_klasse] INTEGER DEFAULT 0
);
CREATE TABLE [kurse] (
  [kur_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [kur_nummer] TEXT(15) COLLATE NOCASE CONSTRAINT [kur_nummer] CHECK (length([kur_nummer]) <= 15),
  [kur_bezeichnung] TEXT(50) COLLATE NOCASE CONSTRAINT [kur_bezeichnung] CHECK (length([kur_bezeichnung]) <= 50),
  [kur_bemerkung] TEXT(50) COLLATE NOCASE CONSTRAINT [kur_bemerkung] CHECK (length([kur_bemerkung]) <= 50),
  [Temp] TEXT(50),
  [kur_gebühr_intern] INTEGER DEFAULT 0
);
CREATE INDEX [kurse_nummer] ON [kurse] ([kur_nummer]);
CREATE TABLE [dozent] (
  [doz_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [doz_name] TEXT(30) COLLATE NOCASE CONSTRAINT [doz_name] CHECK (length([doz_name]) <= 30),
  [doz_bank] TEXT(27) COLLATE NOCASE CONSTRAINT [doz_bank] CHECK (length([doz_bank]) <= 27)
);
CREATE TABLE [teilnehmer] (
  [tln_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [tln_name] TEXT(50) COLLATE NOCASE CONSTRAINT [tln_name] CHECK (length([tln_name]) <= 50),
  [tln_vorname] TEXT(20) COLLATE NOCASE CONSTRAINT [tln_vorname] CHECK (length([tln_vorname]) <= 20),
  [tln_geburtsdatum] TEXT(10) COLLATE NOCASE CONSTRAINT [tln_geburtsdatum] CHECK (length([tln_geburtsdatum]) <= 10),
  [tln_bank] TEXT(27) COLLATE NOCASE CONSTRAINT [tln_bank] CHECK (length([tln_bank]) <= 27),
  [tln_kontoinhaber] TEXT(40) COLLATE NOCASE CONSTRAINT [tln_kontoinhaber] CHECK (length([tln_kontoinhaber]) <= 40),
  [tln_saldo] INTEGER DEFAULT 0
);
CREATE INDEX [teilnehmer_name] ON [teilnehmer] ([tln_name], [tln_vorname]);
CREATE TABLE [teilnahmen] (
  [tna_id] INTEGER PRIMARY KEY AUTOINCREMENT,
  [tna_teilnehmer_id] INTEGER DEFAULT 0,
  [tna_kurs_id] INTEGER DEFAULT 0
);
CREATE INDEX [teilnahmen_kurs] ON [teilnahmen] ([tna_kurs_id]);
CREATE INDEX [teilnahmen_teilnehmer] ON [teilnahmen] ([tna_teilnehmer_id]);
)";

// Rows of one facility, told apart by its number; the participant with the highest key
// is gone, so the key counter is ahead of the rows.
inline QString Alte_Daten(int einrichtung) {
  const QString e = QString::number(einrichtung);
  return QStringLiteral(R"(
INSERT INTO [kursart] VALUES (1, 'Sprachen E%1', 1);
INSERT INTO [kurse] VALUES (1, 'K%1-01', 'Englisch für Anfänger', 'Bemerkung mit genau fünfzig Zeichen ............', 'alt', 12000);
INSERT INTO [kurse] VALUES (2, 'K%1-02', 'Französisch', NULL, NULL, 0);
INSERT INTO [kurse] VALUES (3, 'K%1-03', '', '', '', 500);
INSERT INTO [dozent] VALUES (1, 'Lehmann E%1', 'Sparkasse Musterstadt Süd');
INSERT INTO [teilnehmer] VALUES (1, 'Müller E%1', 'Anna', '01.02.1980', 'Sparkasse Musterstadt Süd', 'Anna Müller', -1500);
INSERT INTO [teilnehmer] VALUES (2, 'Özdemir E%1', '', NULL, '', NULL, 0);
INSERT INTO [teilnehmer] VALUES (3, 'Schulz E%1', 'Jörg', '', NULL, 'Kontoinhaber mit vierzig Zeichen .......', 2500);
INSERT INTO [teilnehmer] VALUES (5, 'Weg', 'Ist', '', '', '', 0);
DELETE FROM [teilnehmer] WHERE [tln_id] = 5;
INSERT INTO [teilnahmen] VALUES (1, 1, 1);
INSERT INTO [teilnahmen] VALUES (2, 2, 1);
INSERT INTO [teilnahmen] VALUES (3, 1, 2);
)")
      .arg(e);
}

// A database file of the 1 KB pages that earlier versions laid out, made by the script.
inline void datenbank_von_frueher(const QString& pfad, const QString& passwort, const QString& skript) {
  Datenbank::schliessen(pfad);
  QFile::remove(pfad);
  velkaro::test::Datei_mit_alten_Seiten(pfad, passwort);
  Datenbank::oeffnen(pfad, passwort)->skript(QStringLiteral("BEGIN;\n") + skript + QStringLiteral("\nCOMMIT;"));
  Datenbank::schliessen(pfad);
}

inline void alte_datenbank(const QString& pfad, const QString& passwort, int einrichtung, const QString& mehr = {}) {
  datenbank_von_frueher(pfad, passwort, QString::fromUtf8(Altes_Schema) + Alte_Daten(einrichtung) + mehr);
}

// Every row of a table over the given fields, values quoted so that Null, '' and
// numbers stay apart.
inline QStringList zeilen(const QString& pfad, const QString& passwort, const QString& tabelle,
                          const QStringList& felder) {
  QStringList teile;
  for (const QString& f : felder) teile << QStringLiteral("quote([%1])").arg(f);
  QStringList z;
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Abfrage q(
        *db, QStringLiteral("SELECT %1 FROM [%2] ORDER BY 1;").arg(teile.join(QStringLiteral(" || '|' || ")), tabelle));
    while (q.naechste()) z << q.text(0);
  }
  Datenbank::schliessen(pfad);
  return z;
}

// The old layout's fields of every table, as the rows to compare before and after.
inline const std::vector<std::pair<QString, QStringList>>& Alte_Felder() {
  static const std::vector<std::pair<QString, QStringList>> f = {
      {QStringLiteral("kursart"),
       {QStringLiteral("art_id"), QStringLiteral("art_bezeichnung"), QStringLiteral("art_klasse")}},
      {QStringLiteral("kurse"),
       {QStringLiteral("kur_id"), QStringLiteral("kur_nummer"), QStringLiteral("kur_bezeichnung"),
        QStringLiteral("kur_bemerkung"), QStringLiteral("kur_gebühr_intern")}},
      {QStringLiteral("dozent"), {QStringLiteral("doz_id"), QStringLiteral("doz_name"), QStringLiteral("doz_bank")}},
      {QStringLiteral("teilnehmer"),
       {QStringLiteral("tln_id"), QStringLiteral("tln_name"), QStringLiteral("tln_vorname"),
        QStringLiteral("tln_geburtsdatum"), QStringLiteral("tln_bank"), QStringLiteral("tln_kontoinhaber"),
        QStringLiteral("tln_saldo")}},
      {QStringLiteral("teilnahmen"),
       {QStringLiteral("tna_id"), QStringLiteral("tna_teilnehmer_id"), QStringLiteral("tna_kurs_id")}},
  };
  return f;
}

inline QStringList alle_zeilen(const QString& pfad, const QString& passwort) {
  QStringList z;
  for (const auto& [tabelle, felder] : Alte_Felder())
    for (const QString& zeile : zeilen(pfad, passwort, tabelle, felder)) z << tabelle + u':' + zeile;
  return z;
}

// The database's schema as the engine keeps it, and its version.
inline QStringList schema(const QString& pfad, const QString& passwort) {
  QStringList s;
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Abfrage q(*db,
              QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY name;"));
    while (q.naechste()) s << q.text(0);
    Abfrage v(*db, QStringLiteral("PRAGMA user_version;"));
    v.naechste();
    s << QStringLiteral("user_version %1").arg(v.zahl(0));
  }
  Datenbank::schliessen(pfad);
  return s;
}

inline int64_t zahl(const QString& pfad, const QString& passwort, const QString& sql) {
  int64_t n = -1;
  {
    auto db = Datenbank::oeffnen(pfad, passwort);
    Abfrage q(*db, sql);
    if (q.naechste()) n = q.zahl(0);
  }
  Datenbank::schliessen(pfad);
  return n;
}

// An installation of the previous version with two facilities holding data (old layout),
// the template facility as laid out now, and version.dat of the given version.
class Alte_Installation {
public:
  // An empty version leaves the installation without version file; ohne_schluessel
  // lays out every database without key, as versions before 07.00.0000 did.
  explicit Alte_Installation(const QString& version = QStringLiteral("07.01.0000"), bool ohne_schluessel = false)
      : inst_(false, 2) {
    Datenbank::alle_schliessen();
    const QString pw = ohne_schluessel ? QString() : passwort();
    for (int e = 1; e <= 2; ++e) alte_datenbank(datenbank(e), pw, e);
    if (ohne_schluessel) {
      alte_datenbank(datenbank(0), pw, 0);
      // Such an installation keeps no password in its settings.
      Installationskennwort_festlegen(programmordner(), QString());
    }
    schreiben(programmordner() + QStringLiteral("user.dat"), "benutzer der installation\r\n");
    if (!version.isEmpty())
      kodiert_schreiben(programmordner() + QStringLiteral("version.dat"),
                        {version, QStringLiteral("reserviert"), QStringLiteral("TerminalServer")});
  }
  ~Alte_Installation() { Datenbank::alle_schliessen(); }
  QString programmordner() const { return QDir(inst_.programmordner()).absolutePath() + u'/'; }
  QString datenbank(int e) const {
    return programmordner() + QStringLiteral("E%1/velkaro.mdb").arg(e, 3, 10, QLatin1Char('0'));
  }
  static QString passwort() { return QString::fromLatin1(velkaro::test::Testinstallation::Passwort); }

private:
  velkaro::test::Testinstallation inst_;
};

// A user of the previous release's user.dat: a readable password as old files kept it,
// or its hash.
struct Alter_Benutzer {
  QString name;
  QString kennwort;
  int ebene;
  int einrichtung; // -1 all
  bool gehasht;
};

// The five users of an office of the previous release, levels 1 to 5.
inline std::vector<Alter_Benutzer> Fuenf_Benutzer() {
  return {{QStringLiteral("Administrator"), QStringLiteral("Chef-2026"), 1, -1, false},
          {QStringLiteral("MEIER"), QStringLiteral("Kurs2026"), 2, -1, true},
          {QStringLiteral("SCHULZ"), QStringLiteral("Abc-1"), 3, 1, false},
          {QStringLiteral("LANGE"), QStringLiteral("Lange-7"), 4, -1, true},
          {QStringLiteral("WEBER"), QStringLiteral("Weber-5"), 5, 1, false}};
}

// user.dat of 24 entries in the current layout, the users first.
inline void Benutzerdatei_schreiben(const QString& programmordner, const std::vector<Alter_Benutzer>& benutzer) {
  QStringList z;
  const auto eintrag = [&z](QString name, QString kennwort, int ebene, int einrichtung) {
    QString e = QString::number(ebene), r = QString::number(einrichtung), l = QStringLiteral("1");
    z << Zeile_verschluesseln(name) << Zeile_verschluesseln(kennwort) << Zeile_verschluesseln(e)
      << Zeile_verschluesseln(r) << Zeile_verschluesseln(l);
  };
  for (const Alter_Benutzer& b : benutzer)
    eintrag(b.name, b.gehasht ? Benutzerkennwort_hash(b.kennwort) : b.kennwort, b.ebene, b.einrichtung);
  for (int i = static_cast<int>(benutzer.size()) + 1; i <= Benutzertabelle::Eintraege; ++i) eintrag({}, {}, 0, 0);
  Ansi_Zeilen_schreiben(programmordner + QStringLiteral("user.dat"), z);
}

// Points the updater at the package and the installation, as the window's run does.
inline void richten(const Paket& p, const Alte_Installation& i) {
  U = Updatezustand{};
  U.Quellordner = p.pfad();
  U.Installationsordner = i.programmordner();
}

} // namespace velkaro::update::test

QT_BEGIN_NAMESPACE
// Readable texts in the tests' failure reports.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
