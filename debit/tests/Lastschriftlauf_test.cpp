#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugslauf.h"
#include "core/tests/support/Druckserver.h"
#include "debit/tests/Einzugsbestand.h"
#include "output/Ausgabe.h"
#include "output/tests/Berichtshilfe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <QXmlStreamReader>

#include <vector>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// What a bank file holds, read back element by element.
struct Gruppe {
  QString seqtp, anzahl, summe, faellig;
  QStringList namen, betraege, mandate;
};
struct Dateiinhalt {
  QString anzahl, summe, nachricht;
  std::vector<Gruppe> gruppen;
};

Dateiinhalt lesen(const QString& pfad) {
  QFile f(pfad);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
  QXmlStreamReader x(&f);
  Dateiinhalt d;
  QStringList pfadteile;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      pfadteile << x.name().toString();
      if (x.name() == u"PmtInf") d.gruppen.emplace_back();
    } else if (x.isEndElement()) {
      pfadteile.removeLast();
    } else if (x.isCharacters() && !x.isWhitespace()) {
      const QString p = pfadteile.join(u'/'), t = x.text().toString();
      const QString kopf = QStringLiteral("Document/CstmrDrctDbtInitn/GrpHdr/");
      const QString pmt = QStringLiteral("Document/CstmrDrctDbtInitn/PmtInf/");
      if (p == kopf + QStringLiteral("NbOfTxs")) d.anzahl = t;
      else if (p == kopf + QStringLiteral("CtrlSum")) d.summe = t;
      else if (p == kopf + QStringLiteral("MsgId")) d.nachricht = t;
      else if (p == pmt + QStringLiteral("NbOfTxs")) d.gruppen.back().anzahl = t;
      else if (p == pmt + QStringLiteral("CtrlSum")) d.gruppen.back().summe = t;
      else if (p == pmt + QStringLiteral("PmtTpInf/SeqTp")) d.gruppen.back().seqtp = t;
      else if (p == pmt + QStringLiteral("ReqdColltnDt")) d.gruppen.back().faellig = t;
      else if (p == pmt + QStringLiteral("DrctDbtTxInf/Dbtr/Nm")) d.gruppen.back().namen << t;
      else if (p == pmt + QStringLiteral("DrctDbtTxInf/InstdAmt")) d.gruppen.back().betraege << t;
      else if (p == pmt + QStringLiteral("DrctDbtTxInf/DrctDbtTx/MndtRltdInf/MndtId")) d.gruppen.back().mandate << t;
    }
  }
  EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
  return d;
}

bool enthaelt(const Meldungsrekorder& r, const QString& teil) {
  for (const QString& t : r.texte())
    if (t.contains(teil)) return true;
  return false;
}

QStringList Sperrbereiche() {
  QStringList b;
  for (const Sperreintrag& e : Sperren_lesen()) b << QStringLiteral("%1:%2").arg(e.benutzer).arg(e.bereich);
  return b;
}

// Types a text key by key, umlauts included (QTest's key names know ASCII only).
void tippen(QWidget* feld, const QString& text) {
  for (QChar c : text) {
    QKeyEvent druck(QEvent::KeyPress,
                    c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown),
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(feld, &druck);
    QKeyEvent los(QEvent::KeyRelease, druck.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(feld, &los);
  }
}

class Lastschriftlauf : public Einzugsbestand {
protected:
  // Every bank file a run wrote, whatever became of it, passes both schemas.
  void TearDown() override {
    for (const QString& f : Bankdateien())
      if (f.startsWith(QStringLiteral("SEPA_")) && !f.endsWith(QStringLiteral(".html"))) Schemagueltig(Dateipfad(f));
    Einzugsbestand::TearDown();
  }
  // The fixture of a run: a first, a follow-up and a single debit, and participants
  // who take no part.
  void Schuldner_der_drei_Gruppen() {
    Schuldnerdaten a;
    a.name = QStringLiteral("Müller");
    a.vorname = QStringLiteral("Jürgen");
    a.inhaber = QStringLiteral("Jürgen Müller-Weiß");
    a.saldo = -12345;
    a.iban = QString::fromLatin1(IBAN_Commerzbank); // stored with blanks
    a.bic = QString::fromLatin1(BIC_Commerzbank);
    a.mandat = QStringLiteral("M 0001");
    erst_ = Schuldner_anlegen(a);
    Schuldnerdaten b;
    b.name = QStringLiteral("Berger");
    b.inhaber = QStringLiteral("Paul Berger");
    b.folge = 2;
    b.saldo = -5000;
    b.iban = QString::fromLatin1(IBAN_ING);
    b.bic = QString::fromLatin1(BIC_ING);
    b.mandat = QStringLiteral("M-0002");
    folge_ = Schuldner_anlegen(b);
    Schuldnerdaten c;
    c.name = QStringLiteral("Adam");
    c.mandatsart = 1;
    c.saldo = -2550;
    c.mandat = QStringLiteral("00007.K-1");
    einmal_ = Schuldner_anlegen(c);
    Schuldnerdaten bar; // pays in cash
    bar.name = QStringLiteral("Bar");
    bar.zahlungsart = 3;
    bar_ = Schuldner_anlegen(bar);
    Schuldnerdaten ohne; // no mandate date: passed over
    ohne.name = QStringLiteral("Ohne");
    ohne.mandat_datum.reset();
    ohne_ = Schuldner_anlegen(ohne);
  }

  // The database refuses every booking of this participant, as a full disk would.
  static void Buchung_verweigern(int64_t tln) {
    Hauptdatenbank().skript(QStringLiteral("create trigger [kaputt] before insert on [buchungen] when "
                                           "new.[bch_teilnehmer_id] = %1 begin select raise(abort, 'Platte voll'); "
                                           "end;")
                                .arg(tln));
  }
  QString Dateipfad(const QString& name) const { return G.Bankdateiordner + name; }

  int64_t erst_ = 0, folge_ = 0, einmal_ = 0, bar_ = 0, ohne_ = 0;
};

TEST_F(Lastschriftlauf, DreiGruppenSchemagueltigMitProtokollBegleitzettelUndVerbuchung) {
  Schuldner_der_drei_Gruppen();
  Meldungsrekorder r;
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  // Saturday 26.12.2026: Monday 28.12. is the first bank business day, one more is Tuesday.
  EXPECT_EQ(d.Text3[0]->text(), QStringLiteral("29.12.2026"));
  EXPECT_EQ(d.Text3[1]->text(), QStringLiteral("29.12.2026"));
  EXPECT_TRUE(Sperrbereiche().contains(QStringLiteral("TESTER:4")));
  d.Text3[1]->setText(QStringLiteral("30.12.2026"));
  {
    // The protocol (one page) and the note (two) are drawn with no statement in progress.
    Anweisungswache wache;
    d.Command2_Click();
    EXPECT_EQ(wache.seitenenden, 3);
    EXPECT_EQ(wache.offen.join(u'\n').toStdString(), "");
    EXPECT_EQ(r.bei_laufender_Anweisung(), QStringList{});
  }

  const QStringList dateien = Bankdateien();
  ASSERT_EQ(dateien.size(), 2) << dateien.join(u' ').toStdString();
  const QString name = d.Bankdatei();
  EXPECT_TRUE(name.startsWith(QStringLiteral("SEPA_20261226_")) && name.endsWith(QStringLiteral(".XML")));
  EXPECT_TRUE(dateien.contains(name));
  EXPECT_TRUE(dateien.contains(Bankdatei_Ansicht(name)));
  Schemagueltig(Dateipfad(name));

  const Dateiinhalt x = lesen(Dateipfad(name));
  EXPECT_EQ(x.anzahl, QStringLiteral("3"));
  EXPECT_EQ(x.summe, QStringLiteral("198.95"));
  ASSERT_EQ(x.gruppen.size(), 3u);
  const char* seqtp[] = {"FRST", "RCUR", "OOFF"};
  const char* summen[] = {"123.45", "50.00", "25.50"};
  const char* faellig[] = {"2026-12-29", "2026-12-30", "2026-12-29"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(x.gruppen[i].seqtp, QLatin1String(seqtp[i]));
    EXPECT_EQ(x.gruppen[i].anzahl, QStringLiteral("1"));
    EXPECT_EQ(x.gruppen[i].summe, QLatin1String(summen[i]));
    EXPECT_EQ(x.gruppen[i].betraege, QStringList{QLatin1String(summen[i])});
    EXPECT_EQ(x.gruppen[i].faellig, QLatin1String(faellig[i]));
  }
  // Umlauts and ß spelled out, mandate references compacted.
  EXPECT_EQ(x.gruppen[0].namen, QStringList{QStringLiteral("Juergen Mueller-Weiss")});
  EXPECT_EQ(x.gruppen[0].mandate, QStringList{QStringLiteral("M0001")});

  // The protocol: one row per debtor in the order of the file, padded numbers, the total.
  const QString protokoll = Druck("Einzugprotokoll");
  EXPECT_TRUE(protokoll.contains(QStringLiteral("DATA-Einzugprotokoll")));
  const qsizetype z1 = protokoll.indexOf(QStringLiteral("%1 - Jürgen Müller").arg(erst_, 5, 10, QChar(u'0')));
  const qsizetype z2 = protokoll.indexOf(QStringLiteral("%1 - Eva Berger").arg(folge_, 5, 10, QChar(u'0')));
  const qsizetype z3 = protokoll.indexOf(QStringLiteral("%1 - Eva Adam").arg(einmal_, 5, 10, QChar(u'0')));
  EXPECT_TRUE(z1 >= 0 && z1 < z2 && z2 < z3) << protokoll.toStdString();
  EXPECT_TRUE(protokoll.contains(QStringLiteral("DE89370400440532013000")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("123,45")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("Gesamtsumme     ( Archivdatei: ") + name + QStringLiteral(" )")) ||
              protokoll.contains(QStringLiteral("( Archivdatei: ") + name + QStringLiteral(" )")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("198,95")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("Bar")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("fehlerbehaftet")));

  const QString zettel = Druck("Begleitzettel");
  for (const QString& t :
       {QStringLiteral("DISKETTEN - BEGLEITZETTEL"), QStringLiteral("Orginal"), QStringLiteral("Kopie"),
        QStringLiteral("SEPA.XML / ") + name, QStringLiteral("Commerzbank Köln"), QStringLiteral("Testschule"),
        QStringLiteral("Musterstadt, den 26.12.2026"), QStringLiteral("198,95"), QString::fromLatin1(Glaeubiger)})
    EXPECT_TRUE(zettel.contains(t)) << t.toStdString();
  EXPECT_EQ(gedruckt_, (QStringList{QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel")}));
  // The readable view was opened.
  ASSERT_EQ(aussen_.auftraege().size(), 1u);
  EXPECT_TRUE(aussen_.auftraege()[0].ziel.endsWith(Bankdatei_Ansicht(name)));

  // Posted: the balances are 0, one type-1 booking each, the mandates moved on.
  EXPECT_TRUE(enthaelt(r, QStringLiteral("wurden als gezahlt verbucht")));
  EXPECT_EQ(fenster_, QStringList{QStringLiteral("DATA_Kopie")});
  for (const auto& [id, betrag] : {std::pair{erst_, 12345}, {folge_, 5000}, {einmal_, 2550}}) {
    EXPECT_EQ(Saldo(id), 0);
    EXPECT_EQ(Zahl(QStringLiteral("select sum([bch_betrag]) from [buchungen] where [bch_teilnehmer_id] = ? and "
                                  "[bch_bu_art] = 1 and [bch_datum] = '26.12.2026' and [bch_datum_def] = 20261226;"),
                   {Wert(id)}),
              betrag);
  }
  EXPECT_EQ(Text(QStringLiteral("select [bch_text] from [buchungen] where [bch_teilnehmer_id] = ?;"), {Wert(erst_)}),
            QStringLiteral("Lastschrift IBAN:DE89370400440532013000"));
  EXPECT_EQ(Zahl(QStringLiteral("select [Tln_SEPA_ErstFolgeLS] from [teilnehmer] where [tln_id] = ?;"), {Wert(erst_)}),
            2);
  EXPECT_EQ(Zahl(QStringLiteral("select [tln_zahlungsart] from [teilnehmer] where [tln_id] = ?;"), {Wert(erst_)}), 1);
  EXPECT_EQ(Zahl(QStringLiteral("select [tln_zahlungsart] from [teilnehmer] where [tln_id] = ?;"), {Wert(einmal_)}), 2);
  EXPECT_EQ(
      Text(QStringLiteral("select [TLn_SEPA_letzte_Mandat_Nr] from [teilnehmer] where [tln_id] = ?;"), {Wert(einmal_)}),
      QStringLiteral("00007.K-1"));
  EXPECT_EQ(Text(QStringLiteral("select [TLn_SEPA_letzte_Mandat_Datum] from [teilnehmer] where [tln_id] = ?;"),
                 {Wert(einmal_)}),
            QStringLiteral("2025-03-01"));
  EXPECT_EQ(Saldo(bar_), -1000);
  EXPECT_EQ(Saldo(ohne_), -1000);
  EXPECT_EQ(Buchungen(), 3);
  // The lock of the run is given back.
  EXPECT_FALSE(Sperrbereiche().contains(QStringLiteral("TESTER:4")));
}

TEST_F(Lastschriftlauf, AbgelehnterSchuldnerMarkiertProtokollUndDateiOhneVerbuchung) {
  Schuldnerdaten gut;
  gut.name = QStringLiteral("Gut");
  gut.saldo = -700;
  const int64_t g = Schuldner_anlegen(gut);
  Schuldnerdaten schlecht;
  schlecht.name = QStringLiteral("Zorn");
  schlecht.saldo = -300;
  schlecht.mandat = QStringLiteral("M#17"); // not in the SEPA character set
  const int64_t s = Schuldner_anlegen(schlecht);
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();

  EXPECT_TRUE(enthaelt(r, QStringLiteral("Bei der SEPA-Dateierstellung ist ein Fehler aufgetreten: \n\nfalsche "
                                         "MandantsID - M#17\n\nZahlungspflichtiger\tEva Meier\nMandat\t\tM#17")));
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Während der Datei-Erstellung zum Lastschrifteinzug trat ein Fehler auf.")));
  EXPECT_FALSE(enthaelt(r, QStringLiteral("Sollen die überwiesenen Posten")));
  // The refusal is shown in the middle of the protocol, with no statement in progress.
  EXPECT_EQ(r.bei_laufender_Anweisung(), QStringList{});
  // The file holds the accepted debit only and carries the mark, which is never offered.
  const QString name = d.Bankdatei();
  EXPECT_EQ(name, Bankdatei_fehlerhaft(name.left(name.indexOf(QStringLiteral(".XML")) + 4)));
  for (const QString& f : Bankdateien()) EXPECT_FALSE(Bankdatei_anbietbar(f)) << f.toStdString();
  Schemagueltig(Dateipfad(name));
  const Dateiinhalt x = lesen(Dateipfad(name));
  EXPECT_EQ(x.anzahl, QStringLiteral("1"));
  EXPECT_EQ(x.summe, QStringLiteral("7.00"));

  const QString protokoll = Druck("Einzugprotokoll");
  EXPECT_TRUE(protokoll.contains(QStringLiteral("#%1 - Eva Zorn").arg(s, 5, 10, QChar(u'0'))));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("%1 - Eva Gut").arg(g, 5, 10, QChar(u'0'))));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("die Datei ist fehlerbehaftet (siehe #)")));
  EXPECT_EQ(gedruckt_, QStringList{QStringLiteral("Einzugprotokoll")});
  EXPECT_TRUE(aussen_.auftraege().empty());
  EXPECT_EQ(Buchungen(), 0);
  EXPECT_EQ(Saldo(g), -700);
}

TEST_F(Lastschriftlauf, FehlerInDerVerbuchungLaesstNichtsGebucht) {
  Schuldner_der_drei_Gruppen();
  // The database refuses the booking of the second debtor of the file.
  Buchung_verweigern(folge_);
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Die Lastschriften konnten nicht verbucht werden; es wurde nichts verbucht.")));
  EXPECT_FALSE(enthaelt(r, QStringLiteral("wurden als gezahlt verbucht")));
  EXPECT_TRUE(fenster_.isEmpty());
  EXPECT_EQ(Buchungen(), 0);
  EXPECT_EQ(Saldo(erst_), -12345);
  EXPECT_EQ(Zahl(QStringLiteral("select [Tln_SEPA_ErstFolgeLS] from [teilnehmer] where [tln_id] = ?;"), {Wert(erst_)}),
            1);
  EXPECT_EQ(Zahl(QStringLiteral("select [tln_zahlungsart] from [teilnehmer] where [tln_id] = ?;"), {Wert(einmal_)}), 1);
  // The file of a run that is not posted is not offered for the bank.
  EXPECT_TRUE(d.Bankdatei().endsWith(QStringLiteral(".nicht_verbucht")));
  for (const QString& f : Bankdateien()) EXPECT_FALSE(Bankdatei_anbietbar(f)) << f.toStdString();
}

// A failure after the first batch has committed: what was booked stays booked, the
// user is told how much, and the file goes to the bank with exactly those debits (and
// new papers); the rest stays open for the next run.
TEST_F(Lastschriftlauf, FehlerNachDemErstenStapelKuerztDieDatei) {
  Schuldner_der_drei_Gruppen();
  const Verbuchungsstapel vorher = Verbuchungsstapel_Grenzen();
  Verbuchungsstapel_Grenzen() = {1, 60000};
  Buchung_verweigern(folge_);
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  Verbuchungsstapel_Grenzen() = vorher;
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Die Verbuchung wurde unterbrochen. Verbucht: 1 von 3 Lastschriften.")))
      << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(Buchungen(), 1);
  EXPECT_EQ(Saldo(erst_), 0);
  EXPECT_EQ(Saldo(folge_), -5000);
  EXPECT_EQ(Saldo(einmal_), -2550);
  const QString name = d.Bankdatei();
  EXPECT_TRUE(Bankdatei_anbietbar(name)) << name.toStdString();
  EXPECT_TRUE(Bankdatei_verbucht(Dateipfad(name)));
  const Dateiinhalt x = lesen(Dateipfad(name));
  EXPECT_EQ(x.anzahl, QStringLiteral("1"));
  EXPECT_EQ(x.summe, QStringLiteral("123.45"));
  EXPECT_EQ(gedruckt_.count(QStringLiteral("Begleitzettel")), 2);
}

TEST_F(Lastschriftlauf, AbgelehnteVerbuchungMarkiertDieDatei) {
  Schuldner_der_drei_Gruppen();
  Meldungsrekorder r;
  r.antworten({AntwortJa, AntwortNein});
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Achtung, die Posten wurden nicht verbucht.")));
  EXPECT_EQ(Buchungen(), 0);
  EXPECT_TRUE(d.Bankdatei().endsWith(QStringLiteral(".XML.nicht_verbucht")));
  EXPECT_TRUE(QFile::exists(Dateipfad(d.Bankdatei())));
  for (const QString& f : Bankdateien()) EXPECT_FALSE(Bankdatei_anbietbar(f)) << f.toStdString();
}

TEST_F(Lastschriftlauf, SeitherGeaenderteUndGeloeschteTeilnehmerWerdenGemeldetNichtGebucht) {
  Schuldner_der_drei_Gruppen();
  Schuldnerdaten u;
  u.name = QStringLiteral("Umsteiger");
  u.vorname = QStringLiteral("Uwe");
  const int64_t umsteiger = Schuldner_anlegen(u);
  std::vector<QString> texte;
  Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
    texte.push_back(text);
    if (text.contains(QStringLiteral("Sollen die überwiesenen Posten"))) {
      // Between the file and the posting another booking changed one balance, and one
      // participant was deleted.
      Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = -1 where [tln_id] = ?;"),
                                  {Wert(folge_)});
      Hauptdatenbank().ausfuehren(QStringLiteral("delete from [teilnehmer] where [tln_id] = ?;"), {Wert(einmal_)});
      // and one now pays by bank transfer.
      Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_zahlungsart] = 2 where [tln_id] = ?;"),
                                  {Wert(umsteiger)});
    }
    return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
  });
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  Meldungsantworter_setzen({});
  EXPECT_EQ(Saldo(erst_), 0);
  EXPECT_EQ(Saldo(folge_), -1);
  EXPECT_EQ(Saldo(umsteiger), -1000);
  EXPECT_EQ(Buchungen(), 1);
  const auto gemeldet = std::find_if(texte.begin(), texte.end(), [](const QString& t) {
    return t.contains(QStringLiteral("geändert oder gelöscht"));
  });
  ASSERT_NE(gemeldet, texte.end());
  // Each with what becomes of him: only the changed one is left to a next run.
  EXPECT_TRUE(gemeldet->contains(QStringLiteral("%1 - Eva Berger (geändert): ein nächster Lauf zieht ein")
                                     .arg(folge_, 5, 10, QChar(u'0'))))
      << gemeldet->toStdString();
  EXPECT_TRUE(gemeldet->contains(
      QStringLiteral("%1 - Eva Adam (gelöscht): wird nicht eingezogen.").arg(einmal_, 5, 10, QChar(u'0'))));
  EXPECT_TRUE(gemeldet->contains(QStringLiteral("%1 - Uwe Umsteiger (zahlt nun per Überweisung): wird nicht "
                                                "eingezogen, auch von keinem weiteren Lauf")
                                     .arg(umsteiger, 5, 10, QChar(u'0'))))
      << gemeldet->toStdString();
}

TEST_F(Lastschriftlauf, ZweiterLaufAusDemselbenDialogNimmtDieSperreNeuOderWirdAbgewiesen) {
  Schuldnerdaten a;
  Schuldner_anlegen(a);
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  ASSERT_EQ(Buchungen(), 1);
  EXPECT_FALSE(Sperrbereiche().contains(QStringLiteral("TESTER:4")));

  // A second run takes the lock again for its time ...
  Schuldnerdaten b;
  b.name = QStringLiteral("Zweiter");
  Schuldner_anlegen(b);
  QStringList waehrend;
  Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
    if (text.contains(QStringLiteral("Sollen die überwiesenen Posten"))) waehrend = Sperrbereiche();
    return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
  });
  d.Command2_Click();
  EXPECT_TRUE(waehrend.contains(QStringLiteral("TESTER:4")));
  EXPECT_EQ(Buchungen(), 2);
  Meldungsantworter_setzen({});

  // ... and is refused while another run holds it.
  bool ok = false;
  QString meldung;
  Sperre_setzen(QStringLiteral("ANDERE"), 2, 0, Bereich::Gebuehreneinzug, ok, meldung);
  ASSERT_TRUE(ok);
  Schuldnerdaten c;
  c.name = QStringLiteral("Dritter");
  Schuldner_anlegen(c);
  const QStringList vorher = Bankdateien();
  Meldungsrekorder r2;
  d.Command2_Click();
  EXPECT_TRUE(enthaelt(r2, QStringLiteral("Der Gebühreneinzug wird bereits durchgeführt und ist gesperrt durch")));
  EXPECT_EQ(Buchungen(), 2);
  EXPECT_EQ(Bankdateien(), vorher);
}

// While another workstation runs the debit the dialog is not opened; the message says who.
TEST_F(Lastschriftlauf, GesperrterEinzugOeffnetDenDialogNicht) {
  bool ok = false;
  QString meldung;
  G.Arbeitsplatz = QStringLiteral("PLATZ2");
  Sperre_setzen(QStringLiteral("ANDERE"), 2, 0, Bereich::Gebuehreneinzug, ok, meldung);
  G.Arbeitsplatz = QStringLiteral("PLATZ1");
  ASSERT_TRUE(ok);
  Meldungsrekorder r;
  DATA d;
  fenster_.clear();
  Modal_zeigen(d);
  EXPECT_EQ(fenster_, QStringList{});
  ASSERT_EQ(r.texte().size(), 1u) << r.texte().join(u'|').toStdString();
  EXPECT_TRUE(r.texte()[0].contains(QStringLiteral("gesperrt durch"))) << r.texte()[0].toStdString();
  EXPECT_TRUE(r.texte()[0].contains(QStringLiteral("ANDERE"))) << r.texte()[0].toStdString();
}

// The dialog gives back the run's lock and no other lock of the user here: after a
// run, on Abbrechen, and when it goes without either.
TEST_F(Lastschriftlauf, GibtNurDieEigeneSperreZurueck) {
  Schuldner_anlegen(Schuldnerdaten{});
  bool ok = false;
  QString meldung;
  Sperre_setzen(G.Benutzername, G.Benutzernummer, 0, Bereich::Stammdaten, ok, meldung);
  ASSERT_TRUE(ok);
  inst_->Sperre_erwarten(G.Benutzername, Bereich::Stammdaten);
  const QStringList nur_stammdaten{QStringLiteral("TESTER:5")};
  Meldungsrekorder r;
  {
    DATA d;
    ASSERT_TRUE(d.aktivieren());
    EXPECT_EQ(Sperrbereiche(), (QStringList{QStringLiteral("TESTER:5"), QStringLiteral("TESTER:4")}));
    d.Command2_Click();
    ASSERT_EQ(Buchungen(), 1) << r.texte().join(u'\n').toStdString();
    EXPECT_EQ(Sperrbereiche(), nur_stammdaten);
    ASSERT_TRUE(d.aktivieren());
    d.Command1_Click();
    EXPECT_EQ(Sperrbereiche(), nur_stammdaten);
    ASSERT_TRUE(d.aktivieren());
    EXPECT_EQ(Sperrbereiche().size(), 2);
  }
  EXPECT_EQ(Sperrbereiche(), nur_stammdaten);
}

TEST_F(Lastschriftlauf, UnschreibbareBankdateiIstEinFehlerOhneVerbuchung) {
  Schuldner_der_drei_Gruppen();
  // The bank-file folder cannot be made: a file stands in its place.
  QDir(G.Bankdateiordner).removeRecursively();
  QString ordner = G.Bankdateiordner;
  ordner.chop(1);
  QFile stoerer(ordner);
  ASSERT_TRUE(stoerer.open(QIODevice::WriteOnly));
  stoerer.close();
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Fehler beim Abschluss der SEPA-Datei!")));
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Während der Datei-Erstellung zum Lastschrifteinzug trat ein Fehler auf.")));
  EXPECT_FALSE(enthaelt(r, QStringLiteral("Sollen die überwiesenen Posten")));
  EXPECT_EQ(Buchungen(), 0);
  EXPECT_TRUE(d.Bankdatei().isEmpty());
  EXPECT_EQ(gedruckt_, QStringList{QStringLiteral("Einzugprotokoll")});
  EXPECT_FALSE(Sperrbereiche().contains(QStringLiteral("TESTER:4")));
}

TEST_F(Lastschriftlauf, OhneSchuldnerKeineDateiUndKeinDruck) {
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_TRUE(enthaelt(
      r, QStringLiteral("Es konnten keine Posten zur Verarbeitung gefunden werden. Verbuchung nocht möglich.")));
  EXPECT_TRUE(Bankdateien().isEmpty());
  EXPECT_TRUE(gedruckt_.isEmpty());
  EXPECT_FALSE(QFile::exists(druckordner_ + QStringLiteral("laufend.pdf")));
}

TEST_F(Lastschriftlauf, FaelligkeitenPruefungVorDemStart) {
  Schuldner_anlegen(Schuldnerdaten{});
  struct Fall {
    const char* erst;
    const char* folge;
    int antwort;         // the answer to the first question
    const char* meldung; // the last message before the run would start; nullptr: it starts
    int fokus;           // the due-date field that gets the focus, -1 none
  };
  const Fall faelle[] = {
      {"30.12.2026", "25.12.2026", AntwortNein, "Die SEPA-Fälligkeiten dürfen nicht in der Vergangenheit liegen", 0},
      {"06.01.2027", "29.12.2026", AntwortNein,
       "Achtung, das Fälligkeitsdatum der Erstlastschriften liegt mehr als 10 Tage in der Zukunft. Ist das so gewollt?",
       0},
      {"05.01.2027", "29.12.2026", AntwortNein, nullptr, -1}, // 10 days: no question, the start question
      {"29.12.2026", "30.12.2026", AntwortNein,
       "Achtung, das Fälligkeitsdatum der Erstlastschriften liegt vor dem Fälligkeitsdatum der Folgelasschriften. Ist das so gewollt?",
       1},
      // A closing day is questioned; so is a due date with no bank business day before it.
      {"01.01.2027", "29.12.2026", AntwortNein,
       "Achtung, das Fälligkeitsdatum der Erstlastschriften fällt nicht auf einen Bankarbeitstag. Ist das so gewollt?",
       0},
      {"29.12.2026", "28.12.2026", AntwortNein,
       "Achtung, das Fälligkeitsdatum der Folgelastschriften liegt nicht mindestens einen Bankarbeitstag in der Zukunft. Ist das so gewollt?",
       1},
      {"", "29.12.2026", AntwortNein,
       "Sie haben das Datum nicht korrekt erfaßt. Bitte nehmen Sie Ihre Eingabe im Format TT.MM.JJJJ vor.", 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.erst + std::string(" / ") + f.folge);
    Meldungsrekorder r;
    r.antworten({f.antwort});
    DATA d;
    d.show();
    d.aktivieren();
    d.Text3[0]->setText(QString::fromUtf8(f.erst));
    d.Text3[1]->setText(QString::fromUtf8(f.folge));
    d.Command2_Click();
    ASSERT_FALSE(r.texte().isEmpty());
    EXPECT_EQ(r.texte().last(),
              f.meldung ? QString::fromUtf8(f.meldung)
                        : QStringLiteral("Möchten Sie mit dem Lastschrifteinzug der Teilnahmegebühren beginnen?"));
    if (f.fokus >= 0) {
      EXPECT_EQ(d.focusWidget(), d.Text3[f.fokus]);
    }
    EXPECT_TRUE(Bankdateien().isEmpty());
  }
}

TEST_F(Lastschriftlauf, TastenDerEingabefelder) {
  Meldungsrekorder r;
  DATA d;
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.aktivieren();
  EXPECT_EQ(d.focusWidget(), d.Command1);
  // Due dates take digits and "." ("," becomes "."); leaving the field completes the date.
  d.Text3[0]->setFocus();
  d.Text3[0]->clear();
  QTest::keyClicks(d.Text3[0], QStringLiteral("4,1 a.27"));
  EXPECT_EQ(d.Text3[0]->text(), QStringLiteral("4.1.27"));
  QTest::keyClick(d.Text3[0], Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(d.focusWidget(), d.Text3[1]);
  EXPECT_EQ(d.Text3[0]->text(), QStringLiteral("04.01.2027"));
  // A date that is none is refused when the field is left, and the focus goes back.
  d.Text3[1]->clear();
  QTest::keyClicks(d.Text3[1], QStringLiteral("32.12.2026"));
  QTest::keyClick(d.Text3[1], Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(r.texte().last(), G.Meldung_Datumsfehler);
  EXPECT_EQ(d.focusWidget(), d.Text3[1]);
  // The purpose prefix takes the characters of the bank files only; Enter moves on.
  d.Text3[1]->setText(QStringLiteral("30.12.2026"));
  d.Text2->setFocus();
  d.Text2->clear();
  tippen(d.Text2, QStringLiteral("Kurs#1 ß!ä"));
  EXPECT_EQ(d.Text2->text(), QStringLiteral("Kurs1 ä"));
  QTest::keyClick(d.Text2, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(d.focusWidget(), d.Command2);
  // Every activation sets the prefix back.
  d.aktivieren();
  EXPECT_EQ(d.Text2->text(), QStringLiteral("KURSTEILNAHMEGEBUEHR"));
}

// A dialog left open over midnight: it proposes from the day it opens, and a run takes
// its day when it starts, for the checks, the file, the note and the posting alike.
TEST_F(Lastschriftlauf, TagesdatumBeimOeffnenUndBeimStartNeu) {
  Schuldnerdaten a;
  a.mandat_datum = QDate(2026, 12, 28); // given on the day of the run
  const int64_t id = Schuldner_anlegen(a);
  G.Tagesdatum = QStringLiteral("20.12.2026"); // the day the program was started
  Meldungsrekorder r;
  DATA d;
  EXPECT_EQ(d.Text3[0]->text(), QStringLiteral("29.12.2026")); // from 26.12.2026
  ASSERT_TRUE(d.aktivieren());
  Tagesquelle_setzen([] { return QStringLiteral("28.12.2026"); });
  d.Command2_Click();
  Tagesquelle_setzen([] { return QStringLiteral("26.12.2026"); });
  for (const QString& t : r.texte()) EXPECT_FALSE(t.contains(QStringLiteral("Fehler"))) << t.toStdString();
  EXPECT_TRUE(d.Bankdatei().startsWith(QStringLiteral("SEPA_20261228_"))) << d.Bankdatei().toStdString();
  QFile f(Dateipfad(d.Bankdatei()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("<CreDtTm>2026-12-28T"));
  EXPECT_TRUE(Druck("Begleitzettel").contains(QStringLiteral("Musterstadt, den 28.12.2026")));
  EXPECT_EQ(Text(QStringLiteral(
                     "select [bch_datum] || ' ' || [bch_datum_def] from [buchungen] where [bch_teilnehmer_id] = ?;"),
                 {Wert(id)}),
            QStringLiteral("28.12.2026 20261228"));
}

} // namespace

namespace {

QString Erste_Datei(const QString& ordner, const QString& muster) {
  const QStringList d = QDir(ordner).entryList({muster}, QDir::Files, QDir::Name);
  return d.size() == 1 ? ordner + d[0] : QString();
}

qsizetype Erste_Meldung_mit(const Meldungsrekorder& r, const QString& teil) {
  const QStringList t = r.texte();
  for (qsizetype i = 0; i < t.size(); ++i)
    if (t[i].contains(teil)) return i;
  return -1;
}

} // namespace

// Without a printer the protocol and the transmittal note of a run are two PDF files of
// their own: the protocol, the only list of who was debited, is never replaced.
TEST_F(Lastschriftlauf, OhneDruckerProtokollUndBegleitzettelInEigenenDateien) {
  Einzugsdruck_beobachten({});
  Druck_in_PDF_umleiten({});
  if (!Druckerliste().isEmpty()) GTEST_SKIP() << "this system has a printer";
  Schuldner_der_drei_Gruppen();
  Meldungsrekorder r;
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  d.Command2_Click();
  const QString protokoll = Erste_Datei(G.Tempordner, QStringLiteral("DATA-Einzugprotokoll_20261226_*.pdf"));
  const QString zettel = Erste_Datei(G.Tempordner, QStringLiteral("Diskettenbegleitzettel_20261226_*.pdf"));
  ASSERT_FALSE(protokoll.isEmpty());
  ASSERT_FALSE(zettel.isEmpty());
  const QString p = PDF_Text(protokoll), z = PDF_Text(zettel);
  EXPECT_TRUE(p.contains(QStringLiteral("DATA-Einzugprotokoll")));
  EXPECT_TRUE(p.contains(QStringLiteral("198,95")));
  EXPECT_FALSE(p.contains(QStringLiteral("BEGLEITZETTEL")));
  EXPECT_TRUE(z.contains(QStringLiteral("DISKETTEN - BEGLEITZETTEL")));
  EXPECT_FALSE(z.contains(QStringLiteral("Archivdatei")));
  // Each named to the user, before the posting is offered.
  const qsizetype frage = Erste_Meldung_mit(r, QStringLiteral("als gezahlt verbucht werden?"));
  const qsizetype p_meldung = Erste_Meldung_mit(r, QDir::toNativeSeparators(protokoll));
  const qsizetype z_meldung = Erste_Meldung_mit(r, QDir::toNativeSeparators(zettel));
  EXPECT_TRUE(p_meldung >= 0 && p_meldung < z_meldung && z_meldung < frage) << r.texte().join(u'\n').toStdString();
  EXPECT_TRUE(enthaelt(r, QStringLiteral("wurden als gezahlt verbucht")));
}

// A printer queue that takes no jobs: the run shows the print errors and says, before it
// offers the posting, that the protocol and the note were not printed.
TEST_F(Lastschriftlauf, AbweisenderDruckerWirdVorDerVerbuchungGemeldet) {
  Druckserver server;
  if (!server.laeuft()) GTEST_SKIP() << "kein CUPS-Scheduler: " << server.grund().toStdString();
  ASSERT_TRUE(server.Warteschlange_anlegen(QStringLiteral("Kasse"))) << server.grund().toStdString();
  ASSERT_TRUE(server.Befehl(QStringLiteral("cupsreject"), {QStringLiteral("Kasse")}));
  Einzugsdruck_beobachten({});
  Druck_in_PDF_umleiten({});
  G.Druckername = QStringLiteral("Kasse");
  Schuldner_der_drei_Gruppen();
  Meldungsrekorder r;
  DATA d;
  ASSERT_TRUE(d.aktivieren());
  d.Command2_Click();
  G.Druckername.clear();
  const QString abgewiesen = QStringLiteral("Der Drucker\n\nKasse\n\nnimmt zur Zeit keine Druckaufträge an.");
  const QStringList texte = r.texte();
  EXPECT_EQ(texte.filter(abgewiesen).size(), 2) << texte.join(u'\n').toStdString();
  const qsizetype warnung = Erste_Meldung_mit(
      r, QStringLiteral("Achtung: das Einzugprotokoll und der Diskettenbegleitzettel wurden nicht gedruckt"));
  const qsizetype frage = Erste_Meldung_mit(r, QStringLiteral("als gezahlt verbucht werden?"));
  EXPECT_GE(warnung, 0) << texte.join(u'\n').toStdString();
  EXPECT_LT(warnung, frage);
  EXPECT_LT(Erste_Meldung_mit(r, abgewiesen), warnung);
  // The question says what was made and what was not printed.
  ASSERT_GE(frage, 0);
  EXPECT_TRUE(r.texte()[frage].contains(
      QStringLiteral("wurde erstellt; weder das Einzugprotokoll noch der zugehörige Diskettenbegleitzettel wurde "
                     "gedruckt.")))
      << r.texte()[frage].toStdString();
  EXPECT_FALSE(r.texte()[frage].contains(QStringLiteral("Diskettenbegleitzettel wurde erstellt")));
  EXPECT_TRUE(server.Auftraege(QStringLiteral("Kasse"), 0).empty());
}

TEST(Verbuchungsfrage, SagtWasGedrucktWurdeUndWasNicht) {
  const QString p = QStringLiteral("das Einzugprotokoll"), z = QStringLiteral("der Diskettenbegleitzettel");
  const QString kopf = QStringLiteral("Die Datenträgeraustausch-Datei \n\nDATEI.XML\n\n");
  const QString frage = QStringLiteral(" Sollen die überwiesenen Posten jetzt als gezahlt verbucht werden?");
  const struct {
    QStringList nicht;
    const char* mitte;
  } faelle[] = {
      {{}, "und der zugehörige Diskettenbegleitzettel wurde erstellt."},
      {{z}, "wurde erstellt und das Einzugprotokoll gedruckt; der zugehörige Diskettenbegleitzettel wurde nicht "
            "gedruckt."},
      {{p}, "und der zugehörige Diskettenbegleitzettel wurde erstellt; das Einzugprotokoll wurde nicht gedruckt."},
      {{p, z}, "wurde erstellt; weder das Einzugprotokoll noch der zugehörige Diskettenbegleitzettel wurde gedruckt."},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(Verbuchungsfrage(QStringLiteral("DATEI.XML"), f.nicht), kopf + QString::fromUtf8(f.mitte) + frage);
}
