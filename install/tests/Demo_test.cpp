#include "core/Ansi.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "debit/Bankdaten.h"
#include "install/Demo.h"
#include "templates/Seriendruckdaten.h"
#include "templates/Wordanbindung.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testinstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace velkaro {
namespace {

QString Tabelleninhalt(Datenbank& db, const QString& tabelle) {
  QStringList zeilen;
  Abfrage q(db, QStringLiteral("select * from [%1] order by 1;").arg(tabelle));
  while (q.naechste()) {
    QStringList felder;
    for (int i = 0; i < q.spaltenanzahl(); ++i) felder << q.text(i);
    zeilen << felder.join(u'|');
  }
  return zeilen.join(u'\n');
}

TEST(Demo, derselbeJahrgangErgibtDieselbenDaten) {
  QStringList inhalte;
  for (int lauf = 0; lauf < 2; ++lauf) {
    test::Testinstallation inst;
    Demo_erzeugen(inst.einrichtungsordner(), QString::fromLatin1(test::Testinstallation::Passwort), 2026);
    Datenbank& db = Hauptdatenbank();
    QString alles;
    for (const char* t : {"kursart", "kurse", "dozent", "teilnehmer", "teilnahmen", "buchungen"})
      alles += Tabelleninhalt(db, QString::fromLatin1(t));
    inhalte << alles;
  }
  EXPECT_FALSE(inhalte[0].isEmpty());
  EXPECT_EQ(inhalte[0], inhalte[1]);
}

TEST(Demo, einGlaubwuerdigerJahrgang) {
  test::Testinstallation inst;
  const Demoumfang u = Demo_erzeugen(inst.einrichtungsordner(), QString::fromLatin1(test::Testinstallation::Passwort),
                                     2026);
  Datenbank& db = Hauptdatenbank();
  EXPECT_EQ(u.teilnehmer, 300);
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from teilnehmer;")), 300);
  EXPECT_GE(
      test::Zahl(QStringLiteral("select count(*) from kurse where kur_beginndatum_def between 20260101 and 20261231;")),
      35);
  // Groups under classes, courses in groups, lecturers qualified for their course's group.
  EXPECT_EQ(
      test::Zahl(QStringLiteral("select count(*) from kursart g where art_klasse = 0 and not exists "
                                "(select 1 from kursart k where k.art_id = g.art_zuordnung and k.art_klasse = 1);")),
      0);
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from kurse where kur_kursart_id not in "
                                      "(select art_id from kursart where art_klasse = 0);")),
            0);
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from kurse k join dozent d on d.doz_id = k.kur_dozent_id "
                                      "where '/' || d.doz_kursarten || '/' not like '%/' || k.kur_kursart_id || '/%';")),
            0);
  // No course over its maximum, some full; debited enrolments carry their booking.
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from kurse where kur_max_teilnehmer < "
                                      "(select count(*) from teilnahmen where tna_kurs_id = kur_id);")),
            0);
  EXPECT_GT(test::Zahl(QStringLiteral("select count(*) from kurse where kur_max_teilnehmer = "
                                      "(select count(*) from teilnahmen where tna_kurs_id = kur_id);")),
            0);
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from teilnahmen t where tna_sollstellung = 1 and not exists "
                                      "(select 1 from buchungen where bch_teilnehmer_id = t.tna_teilnehmer_id "
                                      "and bch_kurs_id = t.tna_kurs_id and bch_bu_art = 10);")),
            0);
  // Balances are the sums of the bookings; some are open, some paid.
  EXPECT_EQ(test::Zahl(QStringLiteral(
                "select count(*) from teilnehmer t where tln_saldo <> "
                "(select coalesce(sum(bch_betrag), 0) from buchungen where bch_teilnehmer_id = t.tln_id);")),
            0);
  EXPECT_GT(test::Zahl(QStringLiteral("select count(*) from teilnehmer where tln_saldo < 0;")), 10);
  EXPECT_GT(test::Zahl(QStringLiteral("select count(*) from buchungen where bch_bu_art in (1, 2);")), 100);
  EXPECT_GT(u.wartende, 0);
  // Every IBAN and BIC passes the bank check, every direct-debit payer has a mandate.
  int geprueft = 0;
  for (const char* sql :
       {"select TLn_IBAN, Tln_BIC from teilnehmer where TLn_IBAN <> '';", "select Doz_IBAN, Doz_BIC from dozent;"}) {
    Abfrage q(db, QString::fromLatin1(sql));
    while (q.naechste()) {
      EXPECT_EQ(IBAN_BIC_pruefen(q.text(0), q.text(1)), 0) << q.text(0).toStdString();
      ++geprueft;
    }
  }
  EXPECT_GT(geprueft, 200);
  EXPECT_EQ(test::Zahl(QStringLiteral("select count(*) from teilnehmer where tln_zahlungsart = 1 and "
                                      "(TLn_SEPA_Mandat_Nr = '' or TLn_SEPA_Mandat_Nr is null or TLn_IBAN = '');")),
            0);
  // Two letter templates, registered and in the template folder, using only fields the merge fills.
  ASSERT_EQ(u.vorlagen, 2);
  {
    Abfrage q(db, QStringLiteral("select [vorl_dateiname], [vorl_kategorie] from [vorlagen] order by [vorl_id];"));
    int n = 0;
    while (q.naechste()) {
      ++n;
      const QString datei = inst.einrichtungsordner() + QStringLiteral("/vorlagen/") + q.text(0);
      const QStringList felder = Seriendruckfelder(Docx_lesen(datei));
      EXPECT_GE(felder.size(), 8) << datei.toStdString();
      const QStringList angeboten = Seriendruckfelder_angeboten(10, q.zahl(1) == 30);
      for (const QString& f : felder) EXPECT_TRUE(angeboten.contains(f, Qt::CaseInsensitive)) << f.toStdString();
    }
    EXPECT_EQ(n, 2);
  }
  // Their letters come out on A4 with German margins, as Word reads the page set-up.
  for (const QString& datei :
       QDir(inst.einrichtungsordner() + QStringLiteral("/vorlagen")).entryList({QStringLiteral("*.docx")})) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import docx, sys\n"
                            "s = docx.Document(sys.argv[1]).sections[-1]\n"
                            "print(' '.join(str(round(x.mm)) for x in (s.page_width, s.page_height, s.top_margin, "
                            "s.right_margin, s.bottom_margin, s.left_margin)))"),
             inst.einrichtungsordner() + QStringLiteral("/vorlagen/") + datei});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("210 297 25 20 20 25"))
        << datei.toStdString() << p.readAllStandardError().toStdString();
  }
  // The registrations waiting: the website's header and 21 fields, for courses that exist.
  const QDir anmeldungen(inst.einrichtungsordner() + QStringLiteral("/Anmeldungen"));
  const QStringList dateien = anmeldungen.entryList({QStringLiteral("*.csv")}, QDir::Files);
  ASSERT_EQ(dateien.size(), u.anmeldedateien);
  ASSERT_GE(dateien.size(), 5);
  for (const QString& name : dateien) {
    QFile f(anmeldungen.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList zeilen = ausAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 2) << name.toStdString();
    EXPECT_TRUE(zeilen[0].startsWith(QStringLiteral("KursNummer;KursBezeichnung;Created;")));
    const QStringList felder = zeilen[1].split(u';');
    ASSERT_EQ(felder.size(), 21);
    Abfrage q(db, QStringLiteral("select count(*) from kurse where kur_nummer = ?;"), {felder[0]});
    ASSERT_TRUE(q.naechste());
    EXPECT_EQ(q.zahl(0), 1) << felder[0].toStdString();
  }
}

} // namespace
} // namespace velkaro
