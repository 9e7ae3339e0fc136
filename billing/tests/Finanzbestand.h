#pragma once
// What the finance list tests share: a facility with courses, participants and bookings of
// known sums, and reading printed and exported lists back.
#include "billing/FinanzDrucken.h"
#include "core/Ansi.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velkaro::test {

// An export file's lines, each split at its TABs; checks the code page's line ends.
inline std::vector<QStringList> Exportzeilen(const QString& pfad) {
  QFile f(pfad);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  std::vector<QStringList> zeilen;
  for (const QString& z : ausAnsi(bytes).split(QStringLiteral("\r\n"))) zeilen.push_back(z.split(u'\t'));
  if (!zeilen.empty() && zeilen.back() == QStringList{QString()}) zeilen.pop_back();
  return zeilen;
}

inline Finanzlistenparameter Zeitraum(int listentyp, int32_t beginn, int32_t ende) {
  Finanzlistenparameter p{};
  p[1] = listentyp;
  p[2] = beginn;
  p[3] = ende;
  return p;
}

// January 2024 in one facility:
//   course group "(EN) Englisch": course 24E01 "Englisch A1" with the namesakes Anna Müller
//   (ids 1 and 2, their bookings alternating by booking id), course 24E02 "Englisch B1"
//   with Jürgen Weiß (3); group "Musik" (no short name): 24M01 "Gitarre" with Anna Müller
//   (1); course 24X01 "Töpfern" of a group that no longer exists with Paul Berger (4); and
//   a debit of Jürgen Weiß for a course that no longer exists.
// Sums per booking type in January (cents): 10: -42000, 11: -500, 4: 500, 5: -200,
// 1: 11000, 2: 13500, 3: -1000, 6: -1000, 7: -300; one booking of the unknown type 9 and
// one on each side of the month. Every balance is the sum of its bookings.
class Finanzbestand : public ::testing::Test {
protected:
  static constexpr int32_t Beginn = 20240101, Ende = 20240131;

  void SetUp() override {
    Testanwendung();
    ASSERT_TRUE(ordner.isValid());
    pdf = ordner.filePath(QStringLiteral("druck.pdf"));
    Druck_in_PDF_umleiten(pdf);
    G.Seitenzaehler = 0;
    fuellen();
  }
  void TearDown() override { Druck_in_PDF_umleiten({}); }

  Datenbank& db() { return Hauptdatenbank(); }

  void gruppe(int id, const QString& name, const QString& kuerzel, int klasse, int zuordnung) {
    db().ausfuehren(QStringLiteral("insert into [kursart] ([art_id], [art_bezeichnung], [art_kürzel], [art_klasse], "
                                   "[art_zuordnung]) values (?, ?, ?, ?, ?);"),
                    {id, name, kuerzel, klasse, zuordnung});
  }
  void kurs(int id, const QString& nummer, const QString& name, int gruppe) {
    db().ausfuehren(QStringLiteral("insert into [kurse] ([kur_id], [kur_nummer], [kur_bezeichnung], "
                                   "[kur_kursart_id]) values (?, ?, ?, ?);"),
                    {id, nummer, name, gruppe});
  }
  void teilnehmer(int id, const QString& name, const QString& vorname) {
    db().ausfuehren(QStringLiteral("insert into [teilnehmer] ([tln_id], [tln_name], [tln_vorname]) values (?, ?, ?);"),
                    {id, name, vorname});
  }
  // A booking with its change of the balance, in one transaction as every booking is written.
  void buchung(int teilnehmer, Wert kurs, int32_t datum, long long betrag, int art) {
    Transaktion t(db());
    const QString text = QStringLiteral("%1.%2.%3")
                             .arg(datum % 100, 2, 10, QChar(u'0'))
                             .arg(datum / 100 % 100, 2, 10, QChar(u'0'))
                             .arg(datum / 10000);
    db().einfuegen(
        QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], [bch_datum], "
                       "[bch_datum_def], [bch_betrag], [bch_bu_art], [bch_text]) values (?, ?, ?, ?, ?, ?, ?);"),
        {teilnehmer, kurs, text, long(datum), betrag, art, QStringLiteral("Testbuchung")});
    db().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = [tln_saldo] + ? where [tln_id] = ?;"),
                    {betrag, teilnehmer});
    t.bestaetigen();
  }

  void fuellen() {
    gruppe(1, QStringLiteral("Sprachen"), {}, 1, 0);
    gruppe(2, QStringLiteral("Englisch"), QStringLiteral("EN"), 0, 1);
    gruppe(3, QStringLiteral("Musik"), {}, 0, 1);
    kurs(11, QStringLiteral("24E01"), QStringLiteral("Englisch A1"), 2);
    kurs(12, QStringLiteral("24E02"), QStringLiteral("Englisch B1"), 2);
    kurs(13, QStringLiteral("24M01"), QStringLiteral("Gitarre"), 3);
    kurs(14, QStringLiteral("24X01"), QStringLiteral("Töpfern"), 77);
    teilnehmer(1, QStringLiteral("Müller"), QStringLiteral("Anna"));
    teilnehmer(2, QStringLiteral("Müller"), QStringLiteral("Anna"));
    teilnehmer(3, QStringLiteral("Weiß"), QStringLiteral("Jürgen"));
    teilnehmer(4, QStringLiteral("Berger"), QStringLiteral("Paul"));
    // The namesakes' bookings alternate by booking id.
    buchung(1, 11, 20240105, -12000, 10);
    buchung(2, 11, 20240105, -12000, 10);
    buchung(1, 11, 20240106, -1500, 11);
    buchung(2, 11, 20240106, 1000, 11);
    buchung(3, 12, 20240110, -8000, 10);
    buchung(1, 13, 20240112, -5000, 10);
    buchung(4, 14, 20240115, -3000, 10);
    buchung(3, 99, 20240131, -2000, 10);
    buchung(1, {}, 20240120, 13500, 2);
    buchung(2, {}, 20240120, 11000, 1);
    buchung(3, {}, 20240121, -1000, 3);
    buchung(3, {}, 20240121, -300, 7);
    buchung(4, {}, 20240101, 500, 4);
    buchung(4, {}, 20240122, -200, 5);
    buchung(1, {}, 20240123, -1000, 6);
    buchung(4, {}, 20240124, 999, 9);
    buchung(1, 11, 20231231, -9999, 10);
    buchung(3, {}, 20240201, 7777, 2);
  }

  // Runs a proof or the overview to a target; the status it leaves.
  int ausgeben(int ziel, int listentyp, int32_t beginn = Beginn, int32_t ende = Ende, const QString& datei = {}) {
    G.Seitenzaehler = 0;
    const Finanzlistenparameter p = Zeitraum(listentyp, beginn, ende);
    int status = 0;
    if (listentyp == Listentyp::Sollstellungsnachweis)
      Sollstellungsnachweis_ausgeben(ziel, p, Finanzliste_Auswahl(listentyp), status, datei);
    else if (listentyp == Listentyp::Umsatznachweis)
      Umsatznachweis_ausgeben(ziel, p, Finanzliste_Auswahl(listentyp), status, datei);
    else Finanzuebersicht_ausgeben(ziel, p, status);
    return status;
  }

  // A proof written to an export file, read back.
  std::vector<QStringList> exportieren(int listentyp, int32_t beginn = Beginn, int32_t ende = Ende) {
    const QString datei = ordner.filePath(QStringLiteral("liste.dat"));
    EXPECT_EQ(ausgeben(Ziel_Export, listentyp, beginn, ende, datei), 0);
    return Exportzeilen(datei);
  }

  Testinstallation installation;
  Meldungsrekorder meldungen;
  QTemporaryDir ordner;
  QString pdf;
};

} // namespace velkaro::test
